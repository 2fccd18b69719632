' The upkeep's controls on a small window: intrinsic stand-ins for the
' text boxes, check boxes and buttons of the main window.
Begin Form Main
    Caption = "upkeep"
    ScaleMode = 3
    Width = 12000
    Height = 9000
    Begin TextBox Text1
        Left = 120
        Top = 120
        Width = 1500
        Height = 300
    End
    Begin TextBox Text2
        Left = 1920
        Top = 120
        Width = 1500
        Height = 300
    End
    Begin TextBox Text5
        Left = 3720
        Top = 120
        Width = 1500
        Height = 300
    End
    Begin TextBox Text8
        Left = 5520
        Top = 120
        Width = 1500
        Height = 300
    End
    Begin TextBox Text9
        Left = 120
        Top = 480
        Width = 1500
        Height = 300
    End
    Begin TextBox Text10
        Left = 1920
        Top = 480
        Width = 1500
        Height = 300
    End
    Begin TextBox Text11
        Left = 3720
        Top = 480
        Width = 1500
        Height = 300
    End
    Begin TextBox Text12
        Left = 5520
        Top = 480
        Width = 1500
        Height = 300
    End
    Begin TextBox Text13
        Left = 120
        Top = 840
        Width = 1500
        Height = 300
    End
    Begin TextBox Text14
        Left = 1920
        Top = 840
        Width = 1500
        Height = 300
    End
    Begin TextBox Text15
        Left = 3720
        Top = 840
        Width = 1500
        Height = 300
    End
    Begin TextBox Text16
        Left = 5520
        Top = 840
        Width = 1500
        Height = 300
    End
    Begin TextBox Text17
        Left = 120
        Top = 1200
        Width = 1500
        Height = 300
    End
    Begin TextBox Text18
        Left = 1920
        Top = 1200
        Width = 1500
        Height = 300
    End
    Begin TextBox Text19
        Left = 3720
        Top = 1200
        Width = 1500
        Height = 300
    End
    Begin TextBox Text20
        Left = 5520
        Top = 1200
        Width = 1500
        Height = 300
    End
    Begin TextBox Text21
        Left = 120
        Top = 1560
        Width = 1500
        Height = 300
    End
    Begin TextBox Text22
        Left = 1920
        Top = 1560
        Width = 1500
        Height = 300
    End
    Begin TextBox Text23
        Left = 3720
        Top = 1560
        Width = 1500
        Height = 300
    End
    Begin TextBox Qd_ComboBox_Text1
        Left = 5520
        Top = 1560
        Width = 1500
        Height = 300
    End
    Begin TextBox Qd_ComboBox_Text2
        Left = 120
        Top = 1920
        Width = 1500
        Height = 300
    End
    Begin TextBox Qd_ComboBox_Text3
        Left = 1920
        Top = 1920
        Width = 1500
        Height = 300
    End
    Begin TextBox Qd_ComboBox_Text4
        Left = 3720
        Top = 1920
        Width = 1500
        Height = 300
    End
    Begin TextBox Qd_ComboBox_Text5
        Left = 5520
        Top = 1920
        Width = 1500
        Height = 300
    End
    Begin CommandButton Command9
        Left = 120
        Top = 3000
        Width = 1400
        Height = 300
    End
    Begin CommandButton Command10
        Left = 1620
        Top = 3000
        Width = 1400
        Height = 300
    End
    Begin CommandButton Command12
        Left = 3120
        Top = 3000
        Width = 1400
        Height = 300
    End
    Begin CommandButton Command13
        Left = 4620
        Top = 3000
        Width = 1400
        Height = 300
    End
    Begin CommandButton Command14
        Left = 6120
        Top = 3000
        Width = 1400
        Height = 300
    End
    Begin CommandButton Command15
        Left = 120
        Top = 3360
        Width = 1400
        Height = 300
    End
    Begin CommandButton Command18
        Left = 1620
        Top = 3360
        Width = 1400
        Height = 300
    End
    Begin CommandButton Command19
        Left = 3120
        Top = 3360
        Width = 1400
        Height = 300
    End
    Begin CommandButton Command20
        Left = 4620
        Top = 3360
        Width = 1400
        Height = 300
    End
    Begin CommandButton Command21
        Left = 6120
        Top = 3360
        Width = 1400
        Height = 300
    End
    Begin CommandButton Command22
        Left = 120
        Top = 3720
        Width = 1400
        Height = 300
    End
    Begin CommandButton zelbutton8
        Left = 1620
        Top = 3720
        Width = 1400
        Height = 300
    End
    Begin CommandButton zelbutton9
        Left = 3120
        Top = 3720
        Width = 1400
        Height = 300
    End
    Begin CommandButton zelbutton10
        Left = 4620
        Top = 3720
        Width = 1400
        Height = 300
    End
    Begin CommandButton zelbutton11
        Left = 6120
        Top = 3720
        Width = 1400
        Height = 300
    End
    Begin CheckBox Check21(0)
        Left = 120
        Top = 4500
        Width = 600
        Height = 300
    End
    Begin CheckBox Check21(1)
        Left = 820
        Top = 4500
        Width = 600
        Height = 300
    End
    Begin CheckBox Check21(2)
        Left = 1520
        Top = 4500
        Width = 600
        Height = 300
    End
    Begin CheckBox nxCheck1
        Left = 2220
        Top = 4500
        Width = 600
        Height = 300
    End
End
