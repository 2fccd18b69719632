' The picture viewer: one record's preview picture at its own size; the
' window fits the picture. Measures in twips.
Begin Form Form3
    Caption = "图片浏览"
    BorderStyle = 1
    MaxButton = False
    Width = 5505
    Height = 3315
    StartUpPosition = 2
    Begin Image Image1
        Stretch = False
        Left = 0
        Top = 0
        Width = 4740
        Height = 2520
    End
End
