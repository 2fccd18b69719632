' The grid's controls on a small window: Picture1 with the page scroll bar
' and the render timer (ticked by the tests), stand-ins for the layout
' options and the frame check box, and the status bar.
Begin Form Main
    Caption = "grid"
    ScaleMode = 3
    Width = 12000
    Height = 11000
    Begin StatusBar StatusBar1
        Height = 375
        Panel = "查询总数 "
        PanelWidth = 2400
        Panel = "当前操作号 "
        PanelWidth = 2400
        Panel = "图片路径 "
        PanelWidth = 3000
        Panel = ""
        PanelWidth = 3000
    End
    Begin PictureBox Picture1
        ScaleMode = 3
        BorderStyle = 0
        BackColor = &H00FFFFFF&
        Left = 0
        Top = 0
        Width = 11280
        Height = 9360
        Begin Kaldrien.VH_Scroll VH_Scroll1 {DFC792F5-D3AC-4CA4-8BE0-6B9C03A67C23}
            Orientation = 1
            Left = 11040
            Top = 0
            Width = 240
            Height = 9360
        End
        Begin Timer Timer1
            Interval = 0
        End
    End
    Begin CheckBox Option15
        Left = 120
        Top = 9480
        Width = 900
        Height = 300
        Value = 1
    End
    Begin CheckBox Option16
        Left = 1200
        Top = 9480
        Width = 900
        Height = 300
    End
    Begin CheckBox Check13
        Left = 2400
        Top = 9480
        Width = 900
        Height = 300
    End
End
