import QtQuick
import QtQuick.Dialogs
import Orivex.Theme

// Lets the user choose files of the allowed types. `completed` always
// carries a list of URLs, in the order the dialog gives them; cancelling
// is an empty list, never a failure. Nothing is opened here.
//
// The dialog's columns (name, size, date) need `minimumDialogWidth`: in a
// narrower window (a phone-sized chat) it opens in a window of its own,
// closed with it; closing that window cancels.
Item {
    id: root

    // Name filters such as "PDF (*.pdf)" and "Audio (*.mp3 *.m4a *.wav)".
    property var allowedContentTypes: ["PDF (*.pdf)"]
    property bool allowsMultipleSelection: false
    // The folder the dialog shows first; empty leaves the dialog's choice.
    property url folder
    property real minimumDialogWidth: 560
    // The title of the dialog and of its own window.
    property string title: Theme.localized("QX_UPLOAD_FILE")
    readonly property bool opensOwnWindow: _private.ownWindow

    signal completed(var urls)

    function open() {
        if (String(root.folder) !== "")
            dialog.currentFolder = root.folder
        const host = root.Window.window
        _private.ownWindow = !host || host.width < root.minimumDialogWidth
        if (_private.ownWindow) {
            dialogWindow.transientParent = host
            dialogWindow.show()
            dialogWindow.requestActivate()
        }
        dialog.open()
    }

    QtObject {
        id: _private
        property bool ownWindow: false

        function finish(urls) {
            if (ownWindow) {
                ownWindow = false
                dialogWindow.close()
            }
            root.completed(urls)
        }
    }

    Window {
        id: dialogWindow
        objectName: "orivex_document_picker_window"
        title: root.title
        width: Math.max(root.minimumDialogWidth, 640)
        height: 480
        minimumWidth: root.minimumDialogWidth
        minimumHeight: 360
        flags: Qt.Dialog
        modality: Qt.ApplicationModal
        color: Theme.palette.surface1
        // The window's own close button cancels the choice.
        onClosing: if (_private.ownWindow) dialog.reject()
    }

    FileDialog {
        id: dialog
        objectName: "orivex_document_picker_dialog"
        parentWindow: _private.ownWindow ? dialogWindow : root.Window.window
        title: root.title
        fileMode: root.allowsMultipleSelection ? FileDialog.OpenFiles : FileDialog.OpenFile
        nameFilters: root.allowedContentTypes
        onAccepted: {
            const list = []
            for (let i = 0; i < selectedFiles.length; ++i)
                list.push(selectedFiles[i])
            _private.finish(list)
        }
        onRejected: _private.finish([])
    }
}
