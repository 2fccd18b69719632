' The pointer side's controls on a small window: the grid's picture box with
' Kaldrien's scroll bar and the two timers, the info panel (intrinsic text and
' check boxes stand in for Kaldrien's and Tessavo's) and the mouse options.
Begin Form Main
    Caption = "viewer host"
    ScaleMode = 3
    Width = 18000
    Height = 11000
    Begin PictureBox Picture1
        ScaleMode = 3
        BorderStyle = 0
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
        Begin Timer Timer2
            Interval = 10
        End
        Begin Timer Timer3
            Interval = 10
        End
    End
    Begin PictureBox Picture2
        BorderStyle = 0
        Left = 11400
        Top = 0
        Width = 2535
        Height = 1815
        Begin Image Image2
            Stretch = True
            Left = 0
            Top = 0
            Width = 2535
            Height = 1815
        End
    End
    Begin TextBox Text12
        Text = ""
        Left = 11400
        Top = 2000
        Width = 2400
        Height = 300
    End
    Begin TextBox Text13
        Text = ""
        Left = 11400
        Top = 2320
        Width = 2400
        Height = 300
    End
    Begin TextBox Text14
        Text = ""
        Left = 11400
        Top = 2640
        Width = 2400
        Height = 300
    End
    Begin TextBox Text15
        Text = ""
        Left = 11400
        Top = 2960
        Width = 2400
        Height = 300
    End
    Begin TextBox Text16
        Text = ""
        Left = 11400
        Top = 3280
        Width = 2400
        Height = 300
    End
    Begin TextBox Text17
        Text = ""
        Left = 11400
        Top = 3600
        Width = 2400
        Height = 300
    End
    Begin TextBox Text18
        Text = ""
        Left = 11400
        Top = 3920
        Width = 2400
        Height = 300
    End
    Begin TextBox Text19
        Text = ""
        Left = 11400
        Top = 4240
        Width = 2400
        Height = 300
    End
    Begin TextBox Text20
        Text = ""
        Left = 11400
        Top = 4560
        Width = 2400
        Height = 300
    End
    Begin TextBox Text21
        MultiLine = True
        Text = ""
        Left = 11400
        Top = 4880
        Width = 2400
        Height = 300
    End
    Begin TextBox Text22
        Text = ""
        Left = 11400
        Top = 5200
        Width = 2400
        Height = 300
    End
    Begin TextBox Text23
        Text = ""
        Left = 11400
        Top = 5520
        Width = 2400
        Height = 300
    End
    Begin CheckBox Check21(0)
        Left = 11400
        Top = 6200
        Width = 500
        Height = 300
    End
    Begin CheckBox Check21(1)
        Left = 11920
        Top = 6200
        Width = 500
        Height = 300
    End
    Begin CheckBox Check21(2)
        Left = 12440
        Top = 6200
        Width = 500
        Height = 300
    End
    Begin CheckBox nxCheck1
        Left = 12960
        Top = 6200
        Width = 500
        Height = 300
    End
    Begin CheckBox Option9
        Left = 13480
        Top = 6200
        Width = 500
        Height = 300
    End
    Begin CheckBox Option10
        Left = 14000
        Top = 6200
        Width = 500
        Height = 300
    End
    Begin CheckBox Option11
        Left = 14520
        Top = 6200
        Width = 500
        Height = 300
    End
    Begin CheckBox Option12
        Left = 15040
        Top = 6200
        Width = 500
        Height = 300
    End
End
