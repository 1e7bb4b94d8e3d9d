import QtQuick
import Orivex.Theme
import Orivex.Messages

// The user's own messages: a plain text bubble with its delivery line, a
// photo with a caption, and a PDF with a caption.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    MessageRowPreview {
        id: plain
        isUser: true
        text: "Can you check the status of the Acme renewal before my 3 pm call?"
        properties: ({ isDelivered: true, isRead: true })
    }
    MessageRowPreview {
        id: photo
        isUser: true
        text: "Here is the whiteboard from this morning"
        imageAttachment: ":/gallery/fixtures/landscape.png"
    }
    MessageRowPreview {
        id: pdf
        isUser: true
        text: "And the signed quote"
        pdfName: "Acme-Quote-2026.pdf"
    }

    Column {
        id: column
        y: Theme.spacing4
        width: parent.width
        spacing: Theme.spacing4
        ChatListRow { width: parent.width; viewModel: plain.viewModel; kind: plain.kind }
        ChatListRow { width: parent.width; viewModel: photo.viewModel; kind: photo.kind }
        ChatListRow { width: parent.width; viewModel: pdf.viewModel; kind: pdf.kind }
    }
}
