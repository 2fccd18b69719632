' The main window's controls that the synchronisation uses: the folder-list
' timer and the button that opens the synchronisation window.
Begin Form SyncMain
    Caption = "sync main"
    Width = 4000
    Height = 3000
    Begin CommandButton Command11
        Caption = "数据同步"
        Left = 120
        Top = 120
        Width = 1500
        Height = 450
    End
    Begin Timer Timer5
        Interval = 10
        Enabled = False
    End
End
