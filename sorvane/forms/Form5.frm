' The progress window of the data migration: no border or title bar, not in
' the task bar, a light grey panel with the phase, a bar and a counter.
' Start-up keys its pure red parts out.
Begin Form Form5
    Caption = "数据迁移进度"
    BorderStyle = 0
    ControlBox = False
    MaxButton = False
    MinButton = False
    ShowInTaskbar = False
    Width = 6750
    Height = 2085
    StartUpPosition = 1
    Font = Font("Tahoma", 8.25)

    Begin Label Label1
        Caption = "正在迁移数据主体部分"
        Left = 1680
        Top = 240
        Width = 3420
        Height = 315
        Font = Font("宋体", 15.75, Bold, Charset=134)
        ForeColor = &H00FFFFFF&
        Alignment = 2
        BackStyle = 0
    End
    Begin Label Label2
        Caption = ""
        Left = 240
        Top = 840
        Width = 6195
        Height = 705
        BackColor = &H80000005&
        BorderStyle = 1
    End
    Begin Label Label3
        Caption = ""
        Left = 248
        Top = 848
        Width = 0
        Height = 675
        BackColor = &H00E0E0E0&
    End
    Begin Label Label4
        Caption = "0/0"
        Left = 3135
        Top = 1080
        AutoSize = True
        Alignment = 2
        BackStyle = 0
    End
End
