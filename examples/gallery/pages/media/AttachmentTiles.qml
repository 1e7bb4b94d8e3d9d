import QtQuick
import Orivex.Theme
import Orivex.Media

// Attachment tiles of every kind: image (loaded and without a provider),
// PDF first page with its name, video, audio and a generic file.
Rectangle {
    implicitWidth: 680
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1
    property bool ready: pdf.item !== null

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        spacing: Theme.spacing4

        Row {
            spacing: Theme.spacing4
            KestrinAttachmentView {
                viewModel: MediaUtils.createAttachment({ url: "qrc:/gallery/fixtures/landscape.png",
                                                         mimeType: "image/png", fileName: "landscape.png" })
                imageSource: galleryImageSource
            }
            KestrinAttachmentView {
                viewModel: MediaUtils.createAttachment({ url: "https://files.example.test/photo.jpg",
                                                         mimeType: "image/jpeg" })
            }
            Item {
                id: pdf
                property var item: pdfTile
                width: pdfTile.implicitWidth
                height: pdfTile.implicitHeight
                KestrinAttachmentView {
                    id: pdfTile
                    viewModel: MediaUtils.createAttachment({ url: "qrc:/gallery/fixtures/report.pdf",
                                                             mimeType: "application/pdf",
                                                             fileName: "Q3 quarterly business review.pdf" })
                }
            }
        }
        Row {
            spacing: Theme.spacing4
            KestrinAttachmentView {
                viewModel: MediaUtils.createAttachment({ url: "https://files.example.test/demo.mp4",
                                                         mimeType: "video/mp4", fileName: "product-demo.mp4",
                                                         enableVideo: true })
            }
            KestrinAttachmentView {
                viewModel: MediaUtils.createAttachment({ url: "https://files.example.test/contract.docx",
                                                         mimeType: "application/msword" })
            }
            KestrinAttachmentView {
                viewModel: MediaUtils.createAttachment({ url: "https://files.example.test/archive",
                                                         mimeType: "application/zip" })
            }
        }
        KestrinAttachmentView {
            viewModel: MediaUtils.createAttachment({ url: "https://files.example.test/voice-note.wav",
                                                     mimeType: "audio/wav", fileName: "Voice note from Ada.wav",
                                                     data: MediaUtils.resourceBytes("qrc:/gallery/fixtures/voice-note.wav"),
                                                     enableAudio: true })
        }
    }
}
