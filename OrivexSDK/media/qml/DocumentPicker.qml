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
        // The folder the last open read again (see rereadFolder) is the
        // same folder.
        if (String(root.folder) !== "" && !_private.sameFolder(root.folder, dialog.currentFolder))
            dialog.currentFolder = root.folder
        const host = root.Window.window
        _private.ownWindow = !host || host.width < root.minimumDialogWidth
        if (_private.ownWindow) {
            dialogWindow.transientParent = host
            dialogWindow.show()
            dialogWindow.requestActivate()
        }
        dialog.open()
        // A dialog that moved to another window since it last opened is
        // still being moved when open() returns: its folder changes once
        // it has settled (Qt's dialog crashes when it changes before).
        // In its own window closed and shown anew it is read as it was:
        // Qt's dialog crashes when its folder changes there, at once or
        // later, and its filters are in place from the last open.
        const window = dialog.parentWindow
        if (_private.openedIn === null || (_private.openedIn === window && !_private.windowShownAnew))
            _private.rereadFolder()
        else if (_private.openedIn !== window)
            Qt.callLater(_private.rereadFolder)
        _private.openedIn = window
        _private.windowShownAnew = false
    }

    QtObject {
        id: _private
        property bool ownWindow: false
        // The window the dialog last opened in.
        property QtObject openedIn: null
        // The dialog's own window was closed since it last opened there.
        property bool windowShownAnew: false

        function withoutSlash(folder) {
            const text = String(folder)
            return text.endsWith("/") && !text.endsWith(":///") ? text.slice(0, -1) : text
        }

        function sameFolder(a, b) {
            return withoutSlash(a) === withoutSlash(b)
        }

        // The dialog's folder list starts reading its folder while the
        // dialog is still taking its name filters, and on a large folder it
        // can keep the listing it read without them (every file shown under
        // the filter). Once the dialog is open, with its filters in place,
        // the folder is read again: the same folder, named with or without
        // its trailing slash, which the list takes as a new folder. At once
        // where it can (see open()), so that the first read is dropped and
        // the listing comes as soon as without this; and only while the
        // dialog shows: Qt's dialog crashes when the folder of a closed
        // dialog whose own window was closed changes.
        function rereadFolder() {
            const folder = String(dialog.currentFolder)
            if (!dialog.visible || folder === "" || folder.endsWith(":///"))
                return
            dialog.currentFolder = folder === withoutSlash(folder) ? folder + "/" : withoutSlash(folder)
        }

        function finish(urls) {
            if (ownWindow) {
                ownWindow = false
                windowShownAnew = true
                const host = dialogWindow.transientParent
                dialogWindow.close()
                // The window the picker was opened from takes the keyboard
                // back: where no window manager hands it back, it would stay
                // nowhere and the next keys typed would be lost.
                if (host)
                    host.requestActivate()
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
