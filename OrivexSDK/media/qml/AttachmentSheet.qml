import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Media

// One attachment of a message in a sheet over most of the window: the
// attachment modal with Done and the viewer of the attachment's kind. Done,
// Escape or a press outside close it.
OrivexPopup {
    id: root

    // The attachment shown.
    property KestrinAttachmentViewModel viewModel: null

    objectName: "orivex_attachment_sheet"
    parent: Overlay.overlay
    visible: true
    x: 0
    y: parent ? Math.max(0, parent.height * 0.06) : 0
    width: parent ? parent.width : 390
    height: parent ? parent.height - y : 700
    modal: true
    padding: 0
    background: Rectangle {
        color: Theme.palette.surfaceContainer1
        radius: 12
    }
    contentItem: AttachmentModalView {
        viewModel: root.viewModel
        onDismissRequested: root.close()
    }
}
