' The maintenance controls on a small window: intrinsic stand-ins for the
' text boxes, the option button and the zelbuttons, and a few controls of
' other subsystems that a running import must keep from starting.
Begin Form Main
    Caption = "maintenance"
    ScaleMode = 3
    Width = 8000
    Height = 6000
    Begin CheckBox Option8
        Left = 120
        Top = 120
        Width = 900
        Height = 300
        Value = 1
    End
    Begin TextBox Text6
        Left = 120
        Top = 480
        Width = 900
        Height = 300
    End
    Begin CommandButton Command6
        Left = 1200
        Top = 480
        Width = 900
        Height = 300
    End
    Begin TextBox Text7
        Left = 120
        Top = 840
        Width = 900
        Height = 300
    End
    Begin CommandButton Command7
        Left = 1200
        Top = 840
        Width = 900
        Height = 300
    End
    Begin CommandButton Command8(0)
        Left = 120
        Top = 1200
        Width = 900
        Height = 300
    End
    Begin TextBox Text26
        Left = 120
        Top = 1560
        Width = 900
        Height = 300
    End
    Begin CommandButton Command26
        Left = 1200
        Top = 1560
        Width = 900
        Height = 300
    End
    Begin CommandButton Command8(1)
        Left = 120
        Top = 1920
        Width = 900
        Height = 300
    End
    Begin CommandButton zelbutton13
        Left = 120
        Top = 2280
        Width = 900
        Height = 300
    End
    Begin CommandButton Command12
        Left = 1200
        Top = 2280
        Width = 900
        Height = 300
    End
    Begin CommandButton Command20
        Left = 120
        Top = 2640
        Width = 900
        Height = 300
    End
    Begin CommandButton Command1
        Left = 1200
        Top = 2640
        Width = 900
        Height = 300
    End
    Begin CommandButton zelbutton1
        Left = 120
        Top = 3000
        Width = 900
        Height = 300
    End
    Begin ListBox List2
        Left = 1200
        Top = 3000
        Width = 900
        Height = 300
    End
End
