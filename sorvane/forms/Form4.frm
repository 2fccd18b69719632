' The synchronisation window: peers, scan, the folder lists of both sides,
' the merge log and the run's progress. Places in twips.
Begin Form Form4
    Caption = "数据同步设置   进行同步时请勿进行其他操作"
    BorderStyle = 1
    MaxButton = False
    Width = 9930
    Height = 8580
    StartUpPosition = 2
    Font = Font("Tahoma", 8.25)
    Begin Label Label6
        Left = 240
        Top = 120
        Width = 1800
        Height = 255
    End
    Begin Label Label5
        Left = 240
        Top = 360
        Width = 1725
        Height = 255
        Caption = ""
    End
    Begin Label Label2
        Left = 5880
        Top = 120
        Width = 3900
        Height = 435
        Caption = "同步是不可逆转的 同步前请先对数据库进行备份"
        WordWrap = True
    End
    Begin Label Label1(0)
        Left = 240
        Top = 720
        Width = 860
        Height = 255
        Caption = "用户列表"
    End
    Begin Kaldrien.Qd_Frame Qd_Frame1 {351F824E-4D0A-45A1-B129-FF90B47AF12E}
        Left = 240
        Top = 980
        Width = 3135
        Height = 1500
        Caption = ""
        Font = Font("宋体", 10.5, Bold, Charset=134)
    End
    Begin ListBox List1
        Left = 240
        Top = 1080
        Width = 3135
        Height = 1395
    End
    Begin Sorvane.zelbutton Command3 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Left = 2400
        Top = 600
        Width = 975
        Height = 375
        Caption = "扫描"
        ButtonStyle = 13
        BackColor = 0
        PictureEffectOnOver = 0
        PictureEffectOnDown = 0
        CaptionEffects = 0
        TooltipBackColor = 0
        Font = Font("Tahoma", 8.25)
    End
    Begin Label Label1(1)
        Left = 240
        Top = 2715
        Width = 240
        Height = 255
        Caption = "IP"
    End
    Begin Kaldrien.Qd_ComboBox_Text Text1 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
        Left = 480
        Top = 2640
        Width = 1095
        Height = 330
        Text = ""
        BackColor = 16777215
        Font = Font("宋体", 9, Charset=134)
    End
    Begin Label Label1(2)
        Left = 1680
        Top = 2715
        Width = 460
        Height = 255
        Caption = "名称"
    End
    Begin Kaldrien.Qd_ComboBox_Text Text2 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
        Left = 2160
        Top = 2640
        Width = 1215
        Height = 330
        Text = ""
        BackColor = 16777215
        Font = Font("宋体", 9, Charset=134)
    End
    Begin Sorvane.zelbutton Command1 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Left = 240
        Top = 3120
        Width = 3135
        Height = 495
        Caption = "添加"
        ButtonStyle = 13
        BackColor = 0
        PictureEffectOnOver = 0
        PictureEffectOnDown = 0
        CaptionEffects = 0
        TooltipBackColor = 0
        Font = Font("Tahoma", 8.25)
    End
    Begin Frame Frame1
        Left = 240
        Top = 3720
        Width = 3135
        Height = 1455
        Caption = "同步对象"
        Begin Tessavo.nxOptionButton Option1 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
            Left = 120
            Top = 300
            Width = 2535
            Height = 255
            Caption = "只同步本地"
            Group = 1
            BackColor = 15790320
            Font = Font("Tahoma", 9)
            Value = 1
        End
        Begin Tessavo.nxOptionButton Option2 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
            Left = 120
            Top = 660
            Width = 2535
            Height = 255
            Caption = "只同步远程"
            Group = 1
            BackColor = 15790320
            Font = Font("Tahoma", 9)
            Enabled = False
        End
        Begin Tessavo.nxOptionButton Option3 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
            Left = 120
            Top = 1020
            Width = 2535
            Height = 255
            Caption = "两者都进行同步"
            Group = 1
            BackColor = 15790320
            Font = Font("Tahoma", 9)
            Enabled = False
        End
    End
    Begin Frame Frame3
        Left = 240
        Top = 5280
        Width = 3135
        Height = 1215
        Caption = "权限设置"
        Begin Tessavo.nxOptionButton Option4 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
            Left = 120
            Top = 360
            Width = 2535
            Height = 255
            Caption = "以本地为主导"
            Group = 2
            BackColor = 15790320
            Font = Font("Tahoma", 9)
            Value = 1
        End
        Begin Tessavo.nxOptionButton Option5 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
            Left = 120
            Top = 720
            Width = 2535
            Height = 255
            Caption = "以远程为主导"
            Group = 2
            BackColor = 15790320
            Font = Font("Tahoma", 9)
            Enabled = False
        End
    End
    Begin Frame Frame2
        Left = 240
        Top = 6600
        Width = 3135
        Height = 1815
        Caption = "设置同步内容"
        Begin Tessavo.nxCheck Check1 {37054797-C686-4B56-BF0B-807CFF3129C0}
            Left = 120
            Top = 300
            Width = 2535
            Height = 255
            Caption = "模型名称"
            BackColor = 15790320
            Font = Font("Tahoma", 9)
            Enabled = False
        End
        Begin Tessavo.nxCheck Check2 {37054797-C686-4B56-BF0B-807CFF3129C0}
            Left = 120
            Top = 660
            Width = 2535
            Height = 255
            Caption = "风格"
            BackColor = 15790320
            Font = Font("Tahoma", 9)
            Enabled = False
        End
        Begin Tessavo.nxCheck Check3 {37054797-C686-4B56-BF0B-807CFF3129C0}
            Left = 120
            Top = 1020
            Width = 2535
            Height = 255
            Caption = "类型"
            BackColor = 15790320
            Font = Font("Tahoma", 9)
            Enabled = False
        End
        Begin Tessavo.nxCheck Check4 {37054797-C686-4B56-BF0B-807CFF3129C0}
            Left = 120
            Top = 1380
            Width = 2535
            Height = 255
            Caption = "搜索关键词"
            BackColor = 15790320
            Font = Font("Tahoma", 9)
            Value = 1
        End
    End
    Begin Frame Frame4
        Left = 3600
        Top = 480
        Width = 6135
        Height = 7095
        Caption = "同步路径"
        Begin Tessavo.nxOptionButton Option6 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
            Left = 120
            Top = 360
            Width = 1560
            Height = 255
            Caption = "自动校准路径"
            Group = 3
            BackColor = 15790320
            Font = Font("Tahoma", 9)
            Enabled = False
        End
        Begin Tessavo.nxOptionButton Option7 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
            Left = 1680
            Top = 360
            Width = 1560
            Height = 255
            Caption = "使用指定路径"
            Group = 3
            BackColor = 15790320
            Font = Font("Tahoma", 9)
            Value = 1
        End
        Begin Label Label3(0)
            Left = 120
            Top = 840
            Width = 460
            Height = 255
            Caption = "本地"
        End
        Begin Kaldrien.Qd_ComboBox_Text Text3 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            Left = 600
            Top = 810
            Width = 5415
            Height = 330
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
        End
        Begin Label Label4
            Left = 120
            Top = 1320
            Width = 460
            Height = 255
            Caption = "远端"
        End
        Begin Kaldrien.Qd_ComboBox_Text Text4 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            Left = 600
            Top = 1260
            Width = 5415
            Height = 330
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
        End
        Begin Sorvane.zelbutton zelbutton1 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
            Left = 5040
            Top = 1920
            Width = 975
            Height = 375
            Caption = "获取路径"
            ButtonStyle = 13
            BackColor = 0
            PictureEffectOnOver = 0
            PictureEffectOnDown = 0
            CaptionEffects = 0
            TooltipBackColor = 0
            Font = Font("Tahoma", 8.25)
        End
        Begin Label Label3(1)
            Left = 120
            Top = 2160
            Width = 460
            Height = 255
            Caption = "本地"
        End
        Begin Kaldrien.Qd_Frame Qd_Frame2 {351F824E-4D0A-45A1-B129-FF90B47AF12E}
            Left = 120
            Top = 2295
            Width = 5895
            Height = 1500
            Caption = ""
            Font = Font("宋体", 10.5, Bold, Charset=134)
        End
        Begin ListBox List2
            Left = 120
            Top = 2400
            Width = 5895
            Height = 1395
        End
        Begin Label Label9(0)
            Left = 120
            Top = 3960
            Width = 460
            Height = 255
            Caption = "远端"
        End
        Begin Kaldrien.Qd_Frame Qd_Frame3(0) {351F824E-4D0A-45A1-B129-FF90B47AF12E}
            Left = 120
            Top = 4100
            Width = 5895
            Height = 1500
            Caption = ""
            Font = Font("宋体", 10.5, Bold, Charset=134)
        End
        Begin ListBox List3
            Left = 120
            Top = 4200
            Width = 5895
            Height = 1395
        End
        Begin Label Label9(1)
            Left = 120
            Top = 5760
            Width = 860
            Height = 255
            Caption = "同步数据"
        End
        Begin Kaldrien.Qd_Frame Qd_Frame3(1) {351F824E-4D0A-45A1-B129-FF90B47AF12E}
            Left = 120
            Top = 6030
            Width = 5895
            Height = 915
            Caption = ""
            Font = Font("宋体", 10.5, Bold, Charset=134)
        End
        Begin ListBox List4
            Left = 120
            Top = 6120
            Width = 5895
            Height = 810
        End
    End
    Begin Sorvane.zelbutton Command2 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Left = 3600
        Top = 7800
        Width = 2535
        Height = 615
        Caption = "进行同步"
        ButtonStyle = 13
        BackColor = 0
        PictureEffectOnOver = 0
        PictureEffectOnDown = 0
        CaptionEffects = 0
        TooltipBackColor = 0
        Font = Font("Tahoma", 8.25)
    End
    Begin Frame Frame5
        Left = 6480
        Top = 7680
        Width = 3255
        Height = 735
        Caption = "同步进度"
        Begin Label Label7
            Left = 120
            Top = 360
            Width = 2955
            Height = 225
            Caption = ""
            BorderStyle = 1
            BackStyle = 0
        End
        Begin Label Label10
            Left = 130
            Top = 370
            Width = 15
            Height = 195
            Caption = ""
            BackColor = &H0080C0FF&
        End
        Begin Label Label8
            Left = 1320
            Top = 360
            Width = 1575
            Height = 225
            Caption = ""
            Alignment = 2
            BackStyle = 0
        End
    End
    Begin Timer Timer1
        Enabled = False
        Interval = 0
    End
End
