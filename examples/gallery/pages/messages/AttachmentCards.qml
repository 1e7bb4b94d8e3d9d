import QtQuick
import Orivex.Theme
import Orivex.Messages
import Orivex.Preview

// Files in an agent answer: a PDF card, and an image thumbnail.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    MessageRowPreview {
        id: pdf
        text: "I prepared the renewal summary:"
        pdfName: "Acme-Renewal-Summary.pdf"
    }
    MessageRowPreview {
        id: image
        text: "And the pipeline chart:"
        imageAttachment: ":/gallery/fixtures/landscape.png"
    }

    Column {
        id: column
        y: Theme.spacing4
        width: parent.width
        spacing: Theme.spacing6
        ChatListRow { width: parent.width; viewModel: pdf.viewModel; kind: pdf.kind; rowId: pdf.rowId }
        ChatListRow { width: parent.width; viewModel: image.viewModel; kind: image.kind; rowId: image.rowId }
    }
}
