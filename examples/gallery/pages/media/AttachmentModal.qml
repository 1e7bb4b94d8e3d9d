import QtQuick
import Orivex.Theme
import Orivex.Media

// The attachment sheet for a PDF, an image and an unsupported file.
Rectangle {
    implicitWidth: 3 * 360 + 4 * Theme.spacing4
    implicitHeight: 560 + 2 * Theme.spacing4
    color: Theme.palette.surface2
    // The PDF view renders its pages on worker threads; give it a moment.
    property bool ready: false
    Timer { interval: 1500; running: true; onTriggered: parent.ready = true }

    Row {
        x: Theme.spacing4
        y: Theme.spacing4
        spacing: Theme.spacing4
        AttachmentModalView {
            width: 360
            height: 560
            viewModel: MediaUtils.createAttachment({ url: "qrc:/gallery/fixtures/report.pdf",
                                                     mimeType: "application/pdf", fileName: "Quarterly report.pdf" })
        }
        AttachmentModalView {
            width: 360
            height: 560
            viewModel: MediaUtils.createAttachment({ url: "qrc:/gallery/fixtures/landscape.png",
                                                     mimeType: "image/png" })
        }
        AttachmentModalView {
            width: 360
            height: 560
            viewModel: MediaUtils.createAttachment({ url: "https://files.example.test/budget.xlsx",
                                                     mimeType: "application/vnd.ms-excel" })
        }
    }
}
