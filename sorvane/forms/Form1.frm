' Sorvane's main window: tab strip, four tab panels, list-button row,
' preview grid, info panel, option row and status bar. The window measures
' its children in pixels; every place here is in twips.
Begin Form Form1
    Caption = "Sorvane V1.0.0.4"
    BorderStyle = 1
    MaxButton = False
    ScaleMode = 3
    Left = 2310
    Top = 1545
    ' The inside holds the regions down to 10575 and the status bar's 375
    ' under them; with a 3-pixel frame the outer width is 18105.
    ClientWidth = 18015
    ClientHeight = 10950
    StartUpPosition = 0
    Font = Font("Tahoma", 8.25)

    Begin StatusBar StatusBar1
        Height = 375
        Panel = "查询总数 "
        PanelWidth = 2400
        Panel = "当前操作号 "
        PanelWidth = 2400
        Panel = "图片路径 "
        PanelWidth = 6600
        Panel = ""
        PanelWidth = 6600
    End

    ' ---- tab strip
    Begin Sorvane.zelbutton cmdProperties(0) {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Left = 120
        Top = 120
        Width = 855
        Height = 495
        Caption = "查询"
        ButtonStyle = 8
        ColorScheme = 3
        BackColor = 16777152
        Font = Font("Tahoma", 8.25)
    End
    Begin Sorvane.zelbutton cmdProperties(1) {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Left = 960
        Top = 120
        Width = 855
        Height = 495
        Caption = "数据"
        ButtonStyle = 8
        ColorScheme = 3
        BackColor = 16777152
        Font = Font("Tahoma", 8.25)
    End
    Begin Sorvane.zelbutton cmdProperties(2) {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Left = 1800
        Top = 120
        Width = 855
        Height = 495
        Caption = "浏览"
        ButtonStyle = 8
        ColorScheme = 3
        BackColor = 16777152
        Font = Font("Tahoma", 8.25)
    End
    Begin Sorvane.zelbutton cmdProperties(3) {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Left = 2640
        Top = 120
        Width = 840
        Height = 495
        Caption = "其他"
        ButtonStyle = 8
        ColorScheme = 3
        BackColor = 16777152
        Font = Font("Tahoma", 8.25)
    End

    Begin Kaldrien.Qd_Frame Qd_Frame1(0) {351F824E-4D0A-45A1-B129-FF90B47AF12E}
        Left = 120
        Top = 600
        Width = 3375
        Height = 9975
        Caption = ""
        Font = Font("宋体", 10.5, Bold, Charset=134)
    End

    ' ---- panel 0: the search form
    Begin Frame PicProps(0)
        Caption = ""
        BorderStyle = 0
        Left = 120
        Top = 600
        Width = 3375
        Height = 9975
        Begin Frame Frame1(0)
            Caption = "模型风格"
            Left = 120
            Top = 240
            Width = 3135
            Height = 1155
            Begin Tessavo.nxCheck Check1 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 120
                Top = 240
                Width = 735
                Height = 255
                Caption = "欧式"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check2 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 840
                Top = 240
                Width = 735
                Height = 255
                Caption = "美式"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check3 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 1560
                Top = 240
                Width = 735
                Height = 255
                Caption = "古典"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check4 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 2280
                Top = 240
                Width = 735
                Height = 255
                Caption = "现代"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check5 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 120
                Top = 540
                Width = 735
                Height = 255
                Caption = "中式"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check7 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 840
                Top = 540
                Width = 735
                Height = 255
                Caption = "全部"
                Value = 1
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Kaldrien.Qd_ComboBox_Text Combo8 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Left = 120
                Top = 810
                Width = 2895
                Height = 300
                ComboxText = 0
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
            End
        End
        Begin Frame Frame1(1)
            Caption = "模型类型"
            Left = 120
            Top = 1440
            Width = 3135
            Height = 1155
            Begin Tessavo.nxCheck Check8 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 120
                Top = 240
                Width = 735
                Height = 255
                Caption = "家具"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check9 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 840
                Top = 240
                Width = 735
                Height = 255
                Caption = "装饰"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check10 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 1560
                Top = 240
                Width = 735
                Height = 255
                Caption = "灯具"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check11 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 2280
                Top = 240
                Width = 735
                Height = 255
                Caption = "厨卫"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check12 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 120
                Top = 540
                Width = 735
                Height = 255
                Caption = "电器"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check14 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 840
                Top = 540
                Width = 735
                Height = 255
                Caption = "全部"
                Value = 1
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Kaldrien.Qd_ComboBox_Text Combo9 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Left = 120
                Top = 810
                Width = 2895
                Height = 300
                ComboxText = 0
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
            End
        End
        Begin Frame Frame3
            Caption = "模型复杂度"
            Left = 120
            Top = 2640
            Width = 3135
            Height = 855
            Begin Tessavo.nxCheck Check15 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 120
                Top = 360
                Width = 735
                Height = 255
                Caption = "简单"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check16 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 840
                Top = 360
                Width = 735
                Height = 255
                Caption = "一般"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check17 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 1560
                Top = 360
                Width = 735
                Height = 255
                Caption = "复杂"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check18 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 2280
                Top = 360
                Width = 735
                Height = 255
                Caption = "全部"
                Value = 1
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
        End
        Begin Frame Frame1(2)
            Caption = "模型装载日期"
            Left = 120
            Top = 3600
            Width = 3135
            Height = 1125
            Begin Label Label5
                Caption = "起始"
                Left = 120
                Top = 300
                Width = 495
                Height = 255
            End
            Begin Kaldrien.Qd_ComboBox_Text Text1 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Left = 600
                Top = 240
                Width = 1575
                Height = 300
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Label Label6
                Caption = "结束"
                Left = 120
                Top = 720
                Width = 495
                Height = 255
            End
            Begin Kaldrien.Qd_ComboBox_Text Text2 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Left = 600
                Top = 660
                Width = 1575
                Height = 300
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxCheck Check19 {37054797-C686-4B56-BF0B-807CFF3129C0}
                Left = 2280
                Top = 480
                Width = 735
                Height = 255
                Caption = "忽略"
                Value = 1
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
        End
        Begin Frame Frame2
            Caption = "模型设计日期"
            Visible = False
            Left = 120
            Top = 3600
            Width = 3135
            Height = 1125
            Begin Kaldrien.Qd_ComboBox_Text Text3 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Enabled = False
                Left = 600
                Top = 240
                Width = 1575
                Height = 300
                Text = "2012-1-1"
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Kaldrien.Qd_ComboBox_Text Text4 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Enabled = False
                Left = 600
                Top = 660
                Width = 1575
                Height = 300
                Text = "2013-1-1"
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
            End
        End
        Begin Frame Frame1(4)
            Caption = "查询模型名字"
            Left = 120
            Top = 4785
            Width = 3135
            Height = 1095
            Begin Tessavo.nxOptionButton Option13 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
                Left = 120
                Top = 300
                Width = 735
                Height = 255
                Caption = "精准"
                Group = 1
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxOptionButton Option14 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
                Left = 960
                Top = 300
                Width = 735
                Height = 255
                Caption = "模糊"
                Group = 1
                Value = 1
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Kaldrien.Qd_ComboBox_Text Text24 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Left = 120
                Top = 660
                Width = 2895
                Height = 330
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
            End
        End
        Begin Frame Frame1(5)
            Caption = "查询关键字"
            Left = 120
            Top = 6000
            Width = 3135
            Height = 1575
            Begin Tessavo.nxOptionButton Option1 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
                Left = 120
                Top = 270
                Width = 975
                Height = 255
                Caption = "精准查询"
                Group = 2
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxOptionButton Option2 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
                Left = 1080
                Top = 270
                Width = 975
                Height = 255
                Caption = "模糊查询"
                Group = 2
                Value = 1
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxOptionButton Option3 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
                Left = 2160
                Top = 270
                Width = 855
                Height = 255
                Caption = "多项"
                Group = 2
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Kaldrien.Qd_ComboBox_Text Qd_ComboBox_Text2 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Left = 120
                Top = 600
                Width = 855
                Height = 330
                ComboxText = 0
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Kaldrien.Qd_ComboBox_Text Qd_ComboBox_Text3 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Left = 960
                Top = 600
                Width = 855
                Height = 330
                ComboxText = 0
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Kaldrien.Qd_ComboBox_Text Combo1 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Left = 1800
                Top = 600
                Width = 1215
                Height = 330
                ComboxText = 0
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Kaldrien.Qd_ComboBox_Text Text5 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Left = 120
                Top = 1080
                Width = 2895
                Height = 330
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
            End
        End
        Begin Frame Frame21
            Caption = "查询文件名"
            Left = 120
            Top = 7665
            Width = 3135
            Height = 915
            Begin Tessavo.nxOptionButton Option20 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
                Left = 120
                Top = 240
                Width = 735
                Height = 255
                Caption = "精准"
                Group = 3
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxOptionButton Option21 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
                Left = 960
                Top = 240
                Width = 735
                Height = 255
                Caption = "模糊"
                Group = 3
                Value = 1
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Kaldrien.Qd_ComboBox_Text Text25 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Left = 120
                Top = 540
                Width = 2895
                Height = 300
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
            End
        End
        Begin Frame Frame20
            Caption = "显示内容"
            Left = 120
            Top = 8625
            Width = 3135
            Height = 735
            Begin Tessavo.nxOptionButton Option17 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
                Left = 120
                Top = 330
                Width = 735
                Height = 255
                Caption = "材质"
                Group = 4
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxOptionButton Option18 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
                Left = 960
                Top = 330
                Width = 735
                Height = 255
                Caption = "模型"
                Group = 4
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
            Begin Tessavo.nxOptionButton Option19 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
                Left = 1800
                Top = 330
                Width = 735
                Height = 255
                Caption = "全部"
                Group = 4
                Value = 1
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
            End
        End
        Begin Sorvane.zelbutton Command1 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
            Left = 120
            Top = 9480
            Width = 3135
            Height = 450
            Caption = "搜索"
            ButtonStyle = 13
            Font = Font("Tahoma", 8.25)
        End
    End

    ' ---- panel 1: imports, unloading, path rewrite, sync, migration, reset
    Begin Frame PicProps(1)
        Caption = ""
        BorderStyle = 0
        Left = 8880
        Top = 840
        Width = 3375
        Height = 9975
        Begin Frame Frame1(6)
            Caption = "添加模型"
            Left = 120
            Top = 240
            Width = 3135
            Height = 2295
            Begin Tessavo.nxOptionButton Option7 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
                Caption = "单文件"
                Group = 5
                Enabled = False
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
                Left = 120
                Top = 300
                Width = 1095
                Height = 255
            End
            Begin Tessavo.nxOptionButton Option8 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
                Caption = "多个文件"
                Group = 5
                Value = 1
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
                Left = 1320
                Top = 300
                Width = 1095
                Height = 255
            End
            Begin Label Label7
                Caption = "图片文件夹"
                Left = 120
                Top = 630
                Width = 1455
                Height = 255
            End
            Begin Kaldrien.Qd_ComboBox_Text Text6 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
                Left = 120
                Top = 870
                Width = 2175
                Height = 330
            End
            Begin Sorvane.zelbutton Command6 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
                Caption = "..."
                ButtonStyle = 9
                ColorScheme = 2
                BackColor = 14800597
                ShowFocusRect = True
                Font = Font("Tahoma", 8.25)
                Left = 2400
                Top = 870
                Width = 615
                Height = 330
            End
            Begin Label Label8
                Caption = "模型文件夹"
                Left = 120
                Top = 1230
                Width = 1455
                Height = 255
            End
            Begin Kaldrien.Qd_ComboBox_Text Text7 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
                Left = 120
                Top = 1470
                Width = 2175
                Height = 330
            End
            Begin Sorvane.zelbutton Command7 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
                Caption = "..."
                ButtonStyle = 9
                ColorScheme = 2
                BackColor = 14800597
                ShowFocusRect = True
                Font = Font("Tahoma", 8.25)
                Left = 2400
                Top = 1470
                Width = 615
                Height = 330
            End
            Begin Sorvane.zelbutton Command8(0) {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
                Caption = "写入数据库"
                ButtonStyle = 13
                Font = Font("Tahoma", 8.25)
                Left = 120
                Top = 1860
                Width = 2895
                Height = 375
            End
        End
        Begin Frame Frame1(7)
            Caption = "添加材质"
            Left = 120
            Top = 2640
            Width = 3135
            Height = 1215
            Begin Kaldrien.Qd_ComboBox_Text Text26 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
                Left = 120
                Top = 300
                Width = 2175
                Height = 330
            End
            Begin Sorvane.zelbutton Command26 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
                Caption = "..."
                ButtonStyle = 9
                ColorScheme = 2
                BackColor = 14800597
                ShowFocusRect = True
                Font = Font("Tahoma", 8.25)
                Left = 2400
                Top = 300
                Width = 615
                Height = 330
            End
            Begin Sorvane.zelbutton Command8(1) {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
                Caption = "写入数据库"
                ButtonStyle = 13
                Font = Font("Tahoma", 8.25)
                Left = 120
                Top = 720
                Width = 2895
                Height = 375
            End
        End
        Begin Frame Frame1(8)
            Caption = "数据卸载"
            Left = 120
            Top = 3960
            Width = 3135
            Height = 1575
            Begin Label Label9
                Caption = "按文件夹卸载"
                Left = 120
                Top = 300
                Width = 1455
                Height = 255
            End
            Begin Kaldrien.Qd_ComboBox_Text Text8 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
                Left = 120
                Top = 540
                Width = 2175
                Height = 330
            End
            Begin Sorvane.zelbutton Command9 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
                Caption = "..."
                ButtonStyle = 9
                ColorScheme = 2
                BackColor = 14800597
                ShowFocusRect = True
                Font = Font("Tahoma", 8.25)
                Left = 2400
                Top = 540
                Width = 615
                Height = 330
            End
            Begin Label Label10
                Caption = "按文件名卸载"
                Left = 120
                Top = 900
                Width = 1455
                Height = 255
            End
            Begin Kaldrien.Qd_ComboBox_Text Text9 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
                Left = 120
                Top = 1140
                Width = 2175
                Height = 330
            End
            Begin Sorvane.zelbutton Command10 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
                Caption = "..."
                ButtonStyle = 9
                ColorScheme = 2
                BackColor = 14800597
                ShowFocusRect = True
                Font = Font("Tahoma", 8.25)
                Left = 2400
                Top = 1140
                Width = 615
                Height = 330
            End
        End
        Begin Frame Frame11
            Caption = "路径批量修改"
            Left = 120
            Top = 5640
            Width = 3135
            Height = 2055
            Begin Label Label11
                Caption = "原始路径"
                Left = 120
                Top = 300
                Width = 1455
                Height = 255
            End
            Begin Kaldrien.Qd_ComboBox_Text Text11 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
                Left = 120
                Top = 540
                Width = 2175
                Height = 330
            End
            Begin Sorvane.zelbutton Command14 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
                Caption = "..."
                ButtonStyle = 9
                ColorScheme = 2
                BackColor = 14800597
                ShowFocusRect = True
                Font = Font("Tahoma", 8.25)
                Left = 2400
                Top = 540
                Width = 615
                Height = 330
            End
            Begin Label Label12
                Caption = "修改后路径"
                Left = 120
                Top = 900
                Width = 1455
                Height = 255
            End
            Begin Kaldrien.Qd_ComboBox_Text Text10 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
                Text = ""
                BackColor = 16777215
                Font = Font("宋体", 9, Charset=134)
                Left = 120
                Top = 1140
                Width = 2175
                Height = 330
            End
            Begin Sorvane.zelbutton Command13 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
                Caption = "..."
                ButtonStyle = 9
                ColorScheme = 2
                BackColor = 14800597
                ShowFocusRect = True
                Font = Font("Tahoma", 8.25)
                Left = 2400
                Top = 1140
                Width = 615
                Height = 330
            End
            Begin Sorvane.zelbutton Command15 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
                Caption = "一键修改路径"
                ButtonStyle = 13
                Font = Font("Tahoma", 8.25)
                Left = 120
                Top = 1560
                Width = 2895
                Height = 375
            End
        End
        Begin Sorvane.zelbutton Command11 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
            Caption = "数据同步"
            ButtonStyle = 13
            Font = Font("Tahoma", 8.25)
            Left = 120
            Top = 7920
            Width = 3135
            Height = 450
        End
        Begin Sorvane.zelbutton zelbutton13 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
            Caption = "数据迁移"
            ButtonStyle = 13
            Font = Font("Tahoma", 8.25)
            Left = 120
            Top = 8520
            Width = 1500
            Height = 450
        End
        Begin Sorvane.zelbutton Command12 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
            Caption = "重置数据库"
            ButtonStyle = 13
            Font = Font("Tahoma", 8.25)
            Left = 1755
            Top = 8520
            Width = 1500
            Height = 450
        End
    End

    ' ---- panel 2: saved folders
    Begin Frame PicProps(2)
        Caption = ""
        BorderStyle = 0
        Left = 5280
        Top = 600
        Width = 3375
        Height = 9975
        Begin Sorvane.zelbutton Command24 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
            Caption = "添加路径"
            ButtonStyle = 13
            Font = Font("Tahoma", 8.25)
            Left = 120
            Top = 240
            Width = 1455
            Height = 375
        End
        Begin Sorvane.zelbutton Command23 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
            Caption = "删除路径"
            ButtonStyle = 13
            Font = Font("Tahoma", 8.25)
            Left = 1800
            Top = 240
            Width = 1455
            Height = 375
        End
        Begin ListBox List2
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 720
            Width = 3135
            Height = 9030
        End
        Begin ListBox List1
            Visible = False
            Left = 720
            Top = 5640
            Width = 2655
            Height = 300
        End
    End

    ' ---- panel 3: help and contact
    Begin Frame PicProps(3)
        Caption = ""
        BorderStyle = 0
        Left = 1440
        Top = 1560
        Width = 3375
        Height = 9975
        Begin Label Label3(0)
            Caption = "联系人：Sorvane 开发组"
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 8400
            Width = 3135
            Height = 255
        End
        Begin Label Label3(1)
            Caption = "电子邮箱：support@sorvane.example"
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 8760
            Width = 3135
            Height = 255
        End
        Begin Label Label4
            Caption = "www.sorvane.example"
            BackStyle = 0
            AutoSize = True
            ForeColor = &H00C00000&
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 9120
        End
        Begin Sorvane.zelbutton Command25 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
            Caption = "帮助文件"
            ButtonStyle = 13
            Font = Font("Tahoma", 8.25)
            Left = 120
            Top = 9480
            Width = 1575
            Height = 345
        End
        Begin Image Image1
            Stretch = True
            Left = 1800
            Top = 9480
            Width = 1455
            Height = 375
        End
    End

    ' ---- list-button row and the recent-days slider
    Begin Sorvane.zelbutton zelbutton7 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Caption = "打开"
        ButtonStyle = 13
        Font = Font("Tahoma", 8.25)
        Left = 3600
        Top = 120
        Width = 1035
        Height = 735
    End
    Begin Sorvane.zelbutton zelbutton12 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Caption = ""
        ButtonStyle = 13
        Font = Font("Tahoma", 8.25)
        Left = 4680
        Top = 120
        Width = 315
        Height = 735
    End
    Begin Sorvane.zelbutton zelbutton1 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Caption = "收藏"
        ButtonStyle = 13
        Font = Font("Tahoma", 8.25)
        Left = 5040
        Top = 120
        Width = 1335
        Height = 735
    End
    Begin Sorvane.zelbutton zelbutton8 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Caption = "+"
        ButtonStyle = 13
        Font = Font("Tahoma", 8.25)
        Left = 6360
        Top = 135
        Width = 375
        Height = 375
    End
    Begin Sorvane.zelbutton zelbutton9 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Caption = "-"
        ButtonStyle = 13
        Font = Font("Tahoma", 8.25)
        Left = 6360
        Top = 480
        Width = 375
        Height = 375
    End
    Begin Sorvane.zelbutton zelbutton4 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Caption = "常用"
        ButtonStyle = 13
        Font = Font("Tahoma", 8.25)
        Left = 6840
        Top = 120
        Width = 1215
        Height = 735
    End
    Begin Sorvane.zelbutton zelbutton10 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Caption = "+"
        ButtonStyle = 13
        Font = Font("Tahoma", 8.25)
        Left = 8040
        Top = 135
        Width = 375
        Height = 375
    End
    Begin Sorvane.zelbutton zelbutton11 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Caption = "-"
        ButtonStyle = 13
        Font = Font("Tahoma", 8.25)
        Left = 8040
        Top = 480
        Width = 375
        Height = 375
    End
    Begin Sorvane.zelbutton zelbutton2 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Caption = "最近使用"
        ButtonStyle = 13
        Font = Font("Tahoma", 8.25)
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
    Begin Sorvane.zelbutton zelbutton5 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Caption = "显示材质"
        ButtonStyle = 13
        Font = Font("Tahoma", 8.25)
        Left = 10080
        Top = 120
        Width = 1575
        Height = 735
    End
    Begin Sorvane.zelbutton zelbutton6 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Caption = "显示模型"
        ButtonStyle = 13
        Font = Font("Tahoma", 8.25)
        Left = 11760
        Top = 120
        Width = 1455
        Height = 735
    End
    Begin Sorvane.zelbutton zelbutton3 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
        Caption = "全部显示"
        ButtonStyle = 13
        Font = Font("Tahoma", 8.25)
        Left = 13320
        Top = 120
        Width = 1575
        Height = 735
    End

    ' ---- preview grid
    Begin Kaldrien.Qd_Frame Qd_Frame1(1) {351F824E-4D0A-45A1-B129-FF90B47AF12E}
        Caption = ""
        Font = Font("宋体", 10.5, Bold, Charset=134)
        Left = 3540
        Top = 840
        Width = 11400
        Height = 9480
    End
    Begin PictureBox Picture1
        ScaleMode = 3
        BorderStyle = 0
        BackColor = &H00FFFFFF&
        Left = 3600
        Top = 900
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
            Interval = 10
        End
        Begin Timer Timer2
            Interval = 10
        End
        Begin Timer Timer3
            Interval = 10
        End
        Begin Timer Timer5
            Interval = 10
            Enabled = False
        End
    End

    ' ---- info panel
    Begin Frame Frame12
        Caption = ""
        BorderStyle = 0
        Left = 15000
        Top = 120
        Width = 3015
        Height = 10455
        Begin Kaldrien.Qd_Frame Qd_Frame1(3) {351F824E-4D0A-45A1-B129-FF90B47AF12E}
            Caption = "信息"
            Font = Font("宋体", 9.75, Charset=134)
            Left = 0
            Top = 0
            Width = 3015
            Height = 10455
        End
        Begin Kaldrien.Qd_Frame Qd_Frame1(4) {351F824E-4D0A-45A1-B129-FF90B47AF12E}
            Caption = ""
            Font = Font("宋体", 10.5, Bold, Charset=134)
            Left = 240
            Top = 130
            Width = 2535
            Height = 1925
        End
        Begin PictureBox Picture2
            BorderStyle = 0
            Left = 240
            Top = 240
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
        Begin Label Label13(0)
            Caption = "ID"
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 2220
            Width = 735
            Height = 255
        End
        Begin Kaldrien.Qd_ComboBox_Text Text12 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            ComboxText = 0
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 840
            Top = 2160
            Width = 1935
            Height = 330
        End
        Begin Label Label13(1)
            Caption = "名称"
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 2700
            Width = 735
            Height = 255
        End
        Begin Kaldrien.Qd_ComboBox_Text Text13 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 840
            Top = 2640
            Width = 1935
            Height = 330
        End
        Begin Label Label13(2)
            Caption = "类型"
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 3180
            Width = 735
            Height = 255
        End
        Begin Kaldrien.Qd_ComboBox_Text Text14 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            ComboxText = 0
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 840
            Top = 3120
            Width = 1935
            Height = 330
        End
        Begin Label Label13(3)
            Caption = "风格"
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 3660
            Width = 735
            Height = 255
        End
        Begin Kaldrien.Qd_ComboBox_Text Text15 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            ComboxText = 0
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 840
            Top = 3600
            Width = 1935
            Height = 330
        End
        Begin Label Label13(4)
            Caption = "复杂度"
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 4140
            Width = 735
            Height = 255
        End
        Begin Kaldrien.Qd_ComboBox_Text Text16 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            ComboxText = 0
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 840
            Top = 4080
            Width = 1935
            Height = 330
        End
        Begin Label Label13(5)
            Caption = "评分值"
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 4620
            Width = 735
            Height = 255
        End
        Begin Kaldrien.Qd_ComboBox_Text Text17 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            ComboxText = 0
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 840
            Top = 4560
            Width = 1935
            Height = 330
        End
        Begin Label Label13(6)
            Caption = "加入日"
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 5100
            Width = 735
            Height = 255
        End
        Begin Kaldrien.Qd_ComboBox_Text Text18 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 840
            Top = 5040
            Width = 1935
            Height = 330
        End
        Begin Label Label13(7)
            Caption = "生产日"
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 5580
            Width = 735
            Height = 255
        End
        Begin Kaldrien.Qd_ComboBox_Text Text19 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 840
            Top = 5520
            Width = 1935
            Height = 330
        End
        Begin Label Label13(8)
            Caption = "版本"
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 6060
            Width = 735
            Height = 255
        End
        Begin Kaldrien.Qd_ComboBox_Text Text20 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            ComboxText = 0
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 840
            Top = 6000
            Width = 1935
            Height = 330
        End
        Begin Frame Frame7
            Caption = ""
            Left = 120
            Top = 6360
            Width = 2655
            Height = 615
            Begin Tessavo.nxCheck Check21(0) {37054797-C686-4B56-BF0B-807CFF3129C0}
                Caption = "材质"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
                Left = 120
                Top = 240
                Width = 735
                Height = 255
            End
            Begin Tessavo.nxCheck Check21(1) {37054797-C686-4B56-BF0B-807CFF3129C0}
                Caption = "收藏"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
                Left = 960
                Top = 240
                Width = 735
                Height = 255
            End
            Begin Tessavo.nxCheck Check21(2) {37054797-C686-4B56-BF0B-807CFF3129C0}
                Caption = "常用"
                BackColor = 15790320
                Font = Font("宋体", 9, Charset=134)
                Left = 1800
                Top = 240
                Width = 735
                Height = 255
            End
        End
        Begin Kaldrien.Qd_ComboBox_Text Qd_ComboBox_Text4 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            ComboxText = 0
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 7005
            Width = 855
            Height = 330
        End
        Begin Kaldrien.Qd_ComboBox_Text Qd_ComboBox_Text5 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            ComboxText = 0
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 960
            Top = 7005
            Width = 855
            Height = 330
        End
        Begin Kaldrien.Qd_ComboBox_Text Qd_ComboBox_Text1 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            ComboxText = 0
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 1800
            Top = 7005
            Width = 975
            Height = 330
        End
        Begin Kaldrien.Qd_Frame Qd_Frame1(5) {351F824E-4D0A-45A1-B129-FF90B47AF12E}
            Caption = ""
            Font = Font("宋体", 10.5, Bold, Charset=134)
            Left = 120
            Top = 7260
            Width = 2415
            Height = 1095
        End
        Begin TextBox Text21
            MultiLine = True
            ScrollBars = 2
            Text = ""
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 7370
            Width = 2655
            Height = 975
        End
        Begin Label Label14
            Caption = "图片路径"
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 8520
            Width = 855
            Height = 255
        End
        Begin Sorvane.zelbutton Command18 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
            Caption = "..."
            ButtonStyle = 9
            ColorScheme = 2
            BackColor = 14800597
            ShowFocusRect = True
            Font = Font("Tahoma", 8.25)
            Left = 2040
            Top = 8400
            Width = 735
            Height = 330
        End
        Begin Kaldrien.Qd_ComboBox_Text Text22 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 8760
            Width = 2655
            Height = 330
        End
        Begin Label Label15
            Caption = "模型路径"
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 9240
            Width = 855
            Height = 255
        End
        Begin Tessavo.nxCheck nxCheck1 {37054797-C686-4B56-BF0B-807CFF3129C0}
            Caption = "指定"
            ToolTipText = "当添加的模型和其他模型混合在一起的情况勾选"
            BackColor = 15790320
            Font = Font("宋体", 9, Charset=134)
            Left = 960
            Top = 9200
            Width = 855
            Height = 255
        End
        Begin Sorvane.zelbutton Command19 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
            Caption = "..."
            ButtonStyle = 9
            ColorScheme = 2
            BackColor = 14800597
            ShowFocusRect = True
            Font = Font("Tahoma", 8.25)
            Left = 2040
            Top = 9120
            Width = 735
            Height = 330
        End
        Begin Kaldrien.Qd_ComboBox_Text Text23 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}
            Text = ""
            BackColor = 16777215
            Font = Font("宋体", 9, Charset=134)
            Left = 120
            Top = 9480
            Width = 2655
            Height = 330
        End
        Begin Sorvane.zelbutton Command20 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
            Caption = "添加"
            ButtonStyle = 13
            Font = Font("Tahoma", 8.25)
            Left = 120
            Top = 9960
            Width = 735
            Height = 375
        End
        Begin Sorvane.zelbutton Command21 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
            Caption = "修改"
            ButtonStyle = 13
            Font = Font("Tahoma", 8.25)
            Left = 1080
            Top = 9960
            Width = 735
            Height = 375
        End
        Begin Sorvane.zelbutton Command22 {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}
            Caption = "删除"
            ButtonStyle = 13
            Font = Font("Tahoma", 8.25)
            Left = 2040
            Top = 9960
            Width = 735
            Height = 375
        End
    End

    ' ---- option row
    Begin Label Label16
        Caption = "显示模式"
        Font = Font("宋体", 9, Charset=134)
        Left = 3600
        Top = 10350
        Width = 855
        Height = 255
    End
    Begin Tessavo.nxOptionButton Option15 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
        Caption = "3X3"
        Group = 6
        Value = 1
        BackColor = 15790320
        Font = Font("宋体", 9, Charset=134)
        Left = 4440
        Top = 10320
        Width = 735
        Height = 255
    End
    Begin Tessavo.nxOptionButton Option16 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
        Caption = "2X2"
        Group = 6
        BackColor = 15790320
        Font = Font("宋体", 9, Charset=134)
        Left = 5160
        Top = 10320
        Width = 735
        Height = 255
    End
    Begin Line Line1
        X1 = 6000
        Y1 = 10320
        X2 = 6000
        Y2 = 10575
    End
    Begin Label Label17
        Caption = "鼠标右击"
        Font = Font("宋体", 9, Charset=134)
        Left = 6120
        Top = 10350
        Width = 855
        Height = 255
    End
    Begin Tessavo.nxOptionButton Option11 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
        Caption = "自制浏览"
        Group = 7
        BackColor = 15790320
        Font = Font("宋体", 9, Charset=134)
        Left = 6960
        Top = 10320
        Width = 1215
        Height = 255
    End
    Begin Tessavo.nxOptionButton Option12 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
        Caption = "系统默认"
        Group = 7
        BackColor = 15790320
        Font = Font("宋体", 9, Charset=134)
        Left = 8160
        Top = 10320
        Width = 1215
        Height = 255
    End
    Begin Line Line2
        X1 = 9480
        Y1 = 10320
        X2 = 9480
        Y2 = 10575
    End
    Begin Label Label18
        Caption = "鼠标双击"
        Font = Font("宋体", 9, Charset=134)
        Left = 9600
        Top = 10350
        Width = 855
        Height = 255
    End
    Begin Tessavo.nxOptionButton Option9 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
        Caption = "打开文件夹"
        Group = 8
        BackColor = 15790320
        Font = Font("宋体", 9, Charset=134)
        Left = 10440
        Top = 10320
        Width = 1335
        Height = 255
    End
    Begin Tessavo.nxOptionButton Option10 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}
        Caption = "打开模型"
        Group = 8
        BackColor = 15790320
        Font = Font("宋体", 9, Charset=134)
        Left = 11760
        Top = 10320
        Width = 1215
        Height = 255
    End
    Begin Line Line3
        X1 = 13200
        Y1 = 10320
        X2 = 13200
        Y2 = 10575
    End
    Begin Tessavo.nxCheck Check6 {37054797-C686-4B56-BF0B-807CFF3129C0}
        Caption = "美化"
        BackColor = 15790320
        Font = Font("宋体", 9, Charset=134)
        Left = 13320
        Top = 10320
        Width = 735
        Height = 255
    End
    Begin Tessavo.nxCheck Check13 {37054797-C686-4B56-BF0B-807CFF3129C0}
        Caption = "选框"
        BackColor = 15790320
        Font = Font("宋体", 9, Charset=134)
        Left = 14160
        Top = 10320
        Width = 735
        Height = 255
    End
End
