import QtQuick
import Orivex.Theme
import Orivex.Media

// The PDF viewer screen, the image viewer screen and the audio attachment
// modal.
Rectangle {
    implicitWidth: 3 * 360 + 4 * Theme.spacing4
    implicitHeight: 600 + 2 * Theme.spacing4
    color: Theme.palette.surface2
    // The PDF view renders its pages on worker threads; give it a moment.
    property bool ready: false
    Timer { interval: 1500; running: true; onTriggered: parent.ready = true }

    Row {
        x: Theme.spacing4
        y: Theme.spacing4
        spacing: Theme.spacing4
        OrivexPDFViewerScreen {
            width: 360
            height: 600
            pdfName: "Quarterly report.pdf"
            pdfURL: "qrc:/gallery/fixtures/report.pdf"
        }
        OrivexImageViewerScreen {
            width: 360
            height: 600
            image: "qrc:/gallery/fixtures/landscape.png"
        }
        AttachmentModalView {
            width: 360
            height: 600
            viewModel: MediaUtils.createAttachment({ url: "https://files.example.test/memo.wav",
                                                     mimeType: "audio/wav", enableAudio: true,
                                                     data: MediaUtils.resourceBytes("qrc:/gallery/fixtures/voice-note.wav") })
        }
    }
}
