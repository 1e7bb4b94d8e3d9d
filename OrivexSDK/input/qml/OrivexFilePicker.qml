import QtQuick
import QtQuick.Dialogs

// The kit's default picker: a file dialog per request. Any object with the
// same function and signals can stand in (tests hand in files this way).
// open(kind, nameFilters): kind is "image" (photo library) or "document".
Item {
    id: root

    // The folder the dialog shows first; empty leaves the dialog's choice.
    property url folder

    signal picked(string kind, url fileUrl)
    signal cancelled(string kind)

    function open(kind, nameFilters) {
        _private.kind = kind
        dialog.nameFilters = nameFilters
        if (String(root.folder) !== "")
            dialog.currentFolder = root.folder
        dialog.open()
    }

    QtObject {
        id: _private
        property string kind: ""
    }

    FileDialog {
        id: dialog
        objectName: "orivex_file_picker_dialog"
        fileMode: FileDialog.OpenFile
        onAccepted: root.picked(_private.kind, dialog.selectedFile)
        onRejected: root.cancelled(_private.kind)
    }
}
