' The listings' controls on a small window: Kaldrien's text boxes, intrinsic
' stand-ins for the check boxes, option buttons, preset list and zelbuttons.
Begin Form Main
    Caption = "listings"
    ScaleMode = 3
    Width = 16000
    Height = 12000
    Begin CheckBox Check1
        Left = 120
        Top = 120
        Width = 600
        Height = 300
    End
    Begin CheckBox Check2
        Left = 720
        Top = 120
        Width = 600
        Height = 300
    End
    Begin CheckBox Check3
        Left = 1320
        Top = 120
        Width = 600
        Height = 300
    End
    Begin CheckBox Check4
        Left = 1920
        Top = 120
        Width = 600
        Height = 300
    End
    Begin CheckBox Check5
        Left = 2520
        Top = 120
        Width = 600
        Height = 300
    End
    Begin Kaldrien.Qd_ComboBox_Text Combo8 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
        Text = ""
        Left = 120
        Top = 480
        Width = 1500
        Height = 300
    End
    Begin CheckBox Check7
        Left = 1800
        Top = 480
        Width = 600
        Height = 300
        Value = 1
    End
    Begin CheckBox Check8
        Left = 120
        Top = 840
        Width = 600
        Height = 300
    End
    Begin CheckBox Check9
        Left = 720
        Top = 840
        Width = 600
        Height = 300
    End
    Begin CheckBox Check10
        Left = 1320
        Top = 840
        Width = 600
        Height = 300
    End
    Begin CheckBox Check11
        Left = 1920
        Top = 840
        Width = 600
        Height = 300
    End
    Begin CheckBox Check12
        Left = 2520
        Top = 840
        Width = 600
        Height = 300
    End
    Begin Kaldrien.Qd_ComboBox_Text Combo9 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
        Text = ""
        Left = 120
        Top = 1200
        Width = 1500
        Height = 300
    End
    Begin CheckBox Check14
        Left = 1800
        Top = 1200
        Width = 600
        Height = 300
        Value = 1
    End
    Begin CheckBox Check15
        Left = 2400
        Top = 1200
        Width = 600
        Height = 300
        Value = 0
    End
    Begin CheckBox Check16
        Left = 2400
        Top = 1200
        Width = 600
        Height = 300
        Value = 0
    End
    Begin CheckBox Check17
        Left = 2400
        Top = 1200
        Width = 600
        Height = 300
        Value = 0
    End
    Begin CheckBox Check18
        Left = 2400
        Top = 1200
        Width = 600
        Height = 300
        Value = 1
    End
    Begin CheckBox Check19
        Left = 2400
        Top = 1200
        Width = 600
        Height = 300
        Value = 1
    End
    Begin Kaldrien.Qd_ComboBox_Text Text1 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
        Text = ""
        Left = 2400
        Top = 1560
        Width = 1500
        Height = 300
    End
    Begin Kaldrien.Qd_ComboBox_Text Text2 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
        Text = ""
        Left = 2400
        Top = 1560
        Width = 1500
        Height = 300
    End
    Begin CheckBox Option13
        Left = 120
        Top = 1560
        Width = 600
        Height = 300
    End
    Begin CheckBox Option14
        Left = 720
        Top = 1560
        Width = 600
        Height = 300
        Value = 1
    End
    Begin Kaldrien.Qd_ComboBox_Text Text24 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
        Text = ""
        Left = 1320
        Top = 1560
        Width = 1500
        Height = 300
    End
    Begin CheckBox Option1
        Left = 120
        Top = 1920
        Width = 600
        Height = 300
    End
    Begin CheckBox Option2
        Left = 720
        Top = 1920
        Width = 600
        Height = 300
        Value = 1
    End
    Begin CheckBox Option3
        Left = 1320
        Top = 1920
        Width = 600
        Height = 300
    End
    Begin ComboBox Combo1
        Left = 120
        Top = 2280
        Width = 1500
        Height = 300
    End
    Begin Kaldrien.Qd_ComboBox_Text Text5 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
        Text = ""
        Left = 1800
        Top = 2280
        Width = 1500
        Height = 300
    End
    Begin CheckBox Option20
        Left = 120
        Top = 2640
        Width = 600
        Height = 300
    End
    Begin CheckBox Option21
        Left = 720
        Top = 2640
        Width = 600
        Height = 300
        Value = 1
    End
    Begin Kaldrien.Qd_ComboBox_Text Text25 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
        Text = ""
        Left = 1320
        Top = 2640
        Width = 1500
        Height = 300
    End
    Begin CheckBox Option17
        Left = 120
        Top = 3000
        Width = 600
        Height = 300
    End
    Begin CheckBox Option18
        Left = 720
        Top = 3000
        Width = 600
        Height = 300
    End
    Begin CheckBox Option19
        Left = 1320
        Top = 3000
        Width = 600
        Height = 300
        Value = 1
    End
    Begin CommandButton Command1
        Caption = "搜索"
        Left = 120
        Top = 3360
        Width = 3135
        Height = 450
    End
    Begin CommandButton zelbutton1
        Caption = "收藏"
        Left = 5040
        Top = 120
        Width = 1335
        Height = 735
    End
    Begin CommandButton zelbutton4
        Caption = "常用"
        Left = 6840
        Top = 120
        Width = 1215
        Height = 735
    End
    Begin CommandButton zelbutton2
        Caption = "最近使用"
        Left = 8520
        Top = 120
        Width = 1455
        Height = 570
    End
    Begin AlphaImage aicAlphaImage1
        Left = 8520
        Top = 600
        Width = 1455
        Height = 375
    End
    Begin AlphaImage aicAlphaImage2
        Left = 8520
        Top = 675
        Width = 255
        Height = 255
    End
    Begin CommandButton zelbutton5
        Caption = "显示材质"
        Left = 10080
        Top = 120
        Width = 1575
        Height = 735
    End
    Begin CommandButton zelbutton6
        Caption = "显示模型"
        Left = 11760
        Top = 120
        Width = 1455
        Height = 735
    End
    Begin CommandButton zelbutton3
        Caption = "全部显示"
        Left = 13320
        Top = 120
        Width = 1575
        Height = 735
    End
    Begin CommandButton zelbutton7
        Caption = "打开"
        Left = 3600
        Top = 120
        Width = 900
        Height = 735
    End
    Begin CommandButton zelbutton12
        Left = 4560
        Top = 120
        Width = 300
        Height = 735
    End
    Begin CommandButton Command24
        Caption = "添加路径"
        Left = 3600
        Top = 1200
        Width = 1455
        Height = 375
    End
    Begin CommandButton Command23
        Caption = "删除路径"
        Left = 5280
        Top = 1200
        Width = 1455
        Height = 375
    End
    Begin ListBox List2
        Left = 3600
        Top = 1800
        Width = 3135
        Height = 3000
    End
    Begin ListBox List1
        Left = 4200
        Top = 6720
        Width = 2655
        Height = 300
        Visible = False
    End
    Begin CommandButton Command25
        Caption = "帮助文件"
        Left = 120
        Top = 9480
        Width = 1575
        Height = 345
    End
    Begin Label Label4
        Caption = "https://sorvane.example/"
        BackStyle = 0
        Left = 120
        Top = 9120
        Width = 3000
        Height = 300
    End
    Begin Image Image1
        Left = 1800
        Top = 9480
        Width = 1455
        Height = 375
    End
End
