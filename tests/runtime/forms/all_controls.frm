' A window with every intrinsic control, used by the form runtime's tests.
Begin Form Form1
    Caption = "测试窗体"
    BorderStyle = 1
    MaxButton = False
    Left = 1500
    Top = 1200
    Width = 9000
    Height = 7500
    ScaleMode = 3
    BackColor = &H00C0C0C0&
    Font = Font("Tahoma", 8.25)
    Begin CommandButton cmdTab(0)
        Caption = "&Alpha"
        Left = 120
        Top = 120
        Width = 855
        Height = 495
        TabIndex = 1
    End
    Begin CommandButton cmdTab(1)
        Caption = "Beta"
        Left = 960
        Top = 120
        Width = 855
        Height = 495
        TabIndex = 0
    End
    Begin Frame Frame1
        Caption = "&Group"
        Left = 120
        Top = 750
        Width = 3000
        Height = 2250
        TabIndex = 2
        Begin TextBox Text1
            Text = "hello"
            Left = 150
            Top = 300
            Width = 2000
            Height = 330
            MaxLength = 8
            TabIndex = 3
        End
        Begin CheckBox Check1
            Caption = "&Check"
            Left = 150
            Top = 750
            Width = 2000
            Height = 330
            Value = 1
            TabIndex = 4
        End
        Begin TextBox Text2
            MultiLine = True
            Text = "a\r\nb"
            Left = 150
            Top = 1200
            Width = 2000
            Height = 900
            TabIndex = 9
        End
    End
    Begin PictureBox Picture1
        Left = 3300
        Top = 750
        Width = 3000
        Height = 2250
        ScaleMode = 1
        BorderStyle = 0
        BackColor = &H0000FF00&
        TabIndex = 5
        Begin Label Label1
            Caption = "&Name"
            Left = 150
            Top = 150
            Width = 1500
            Height = 300
            BackColor = &H00FF0000&
            TabIndex = 6
        End
        Begin ListBox List1
            Left = 150
            Top = 600
            Width = 2000
            Height = 900
            List = "one"
            List = "two"
            List = "three"
            ItemData = 11
            ItemData = 22
            TabIndex = 7
        End
        Begin Image Image1
            Left = 2250
            Top = 150
            Width = 300
            Height = 300
        End
    End
    Begin ComboBox Combo1
        Left = 120
        Top = 3150
        Width = 2000
        Height = 315
        List = "x"
        List = "y"
        Text = "x"
        TabIndex = 8
    End
    Begin Label lblArr(0)
        Caption = "zero"
        Left = 3300
        Top = 3150
        Width = 900
        Height = 300
        BackStyle = 0
    End
    Begin Label lblArr(1)
        Caption = "one"
        Left = 4350
        Top = 3150
        Width = 900
        Height = 300
        BackColor = &H000000FF&
    End
    Begin Line Line1
        X1 = 120
        Y1 = 3750
        X2 = 3120
        Y2 = 3750
        BorderColor = &H00FF00FF&
    End
    Begin Timer Timer1
        Interval = 10
        Enabled = False
    End
    Begin CommandButton cmdOk
        Caption = "OK"
        Default = True
        Left = 4500
        Top = 4050
        Width = 1000
        Height = 400
        TabIndex = 10
    End
    Begin CommandButton cmdCancel
        Caption = "Cancel"
        Cancel = True
        Left = 5600
        Top = 4050
        Width = 1000
        Height = 400
        TabIndex = 11
    End
    Begin AlphaImage Knob
        Left = 3300
        Top = 3750
        Width = 255
        Height = 255
    End
    Begin No.SuchControl Missing1 {0BADC0DE-0000-4000-8000-000000000001}
        Value = 1
    End
    Begin StatusBar StatusBar1
        Panel = "ready"
        PanelWidth = 1500
        Panel = ""
    End
End
