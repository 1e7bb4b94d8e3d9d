import QtQuick
import QtQuick.Dialogs

// Lets the user choose files of the allowed types. `completed` always
// carries a list of URLs, in the order the dialog gives them; cancelling
// is an empty list, never a failure. Nothing is opened here.
Item {
    id: root

    // Name filters such as "PDF (*.pdf)" and "Audio (*.mp3 *.m4a *.wav)".
    property var allowedContentTypes: ["PDF (*.pdf)"]
    property bool allowsMultipleSelection: false
    // The folder the dialog shows first; empty leaves the dialog's choice.
    property url folder

    signal completed(var urls)

    function open() {
        if (String(root.folder) !== "")
            dialog.currentFolder = root.folder
        dialog.open()
    }

    FileDialog {
        id: dialog
        objectName: "orivex_document_picker_dialog"
        fileMode: root.allowsMultipleSelection ? FileDialog.OpenFiles : FileDialog.OpenFile
        nameFilters: root.allowedContentTypes
        onAccepted: {
            const list = []
            for (let i = 0; i < selectedFiles.length; ++i)
                list.push(selectedFiles[i])
            root.completed(list)
        }
        onRejected: root.completed([])
    }
}
