import QtQuick
import Orivex.Theme
import Orivex.Input

// The input bar: empty, with text, with each kind of pending attachment, all
// four together, and with a photo still being prepared (send disabled).
Rectangle {
    id: page
    implicitWidth: 2 * 420 + 3 * Theme.spacing4
    implicitHeight: Math.max(left.implicitHeight, right.implicitHeight) + 2 * Theme.spacing4
    color: Theme.palette.surface2
    property bool ready: false

    component Caption: Text {
        font: Theme.bodyScaleNeg1Regular
        color: Theme.palette.onSurface3
        textFormat: Text.PlainText
        topPadding: Theme.spacing3
    }
    component Model: OrivexMultiModalViewModel {
        isMultiModalEnabled: true
        isPDFFileUploadEnabled: true
        isVideoUploadEnabled: true
        isAudioUploadEnabled: true
    }

    Model { id: empty }
    Model { id: typed }
    Model { id: photo }
    Model { id: video }
    Model { id: pdf }
    Model { id: audio }
    Model { id: all }
    Model { id: preparing }

    Column {
        id: left
        x: Theme.spacing4
        y: Theme.spacing4
        width: 420
        Caption { text: "Empty" }
        OrivexInteractionContent { width: parent.width; multiModalViewModel: empty }
        Caption { text: "Plain field (no attachments offered), with text" }
        OrivexInteractionContent { width: parent.width; inputText: "What is the status of my order?" }
        Caption { text: "With text" }
        OrivexInteractionContent { width: parent.width; multiModalViewModel: typed; inputText: "Can you summarise the attached report for me?" }
        Caption { text: "Photo" }
        OrivexInteractionContent { width: parent.width; multiModalViewModel: photo }
        Caption { text: "Video" }
        OrivexInteractionContent { width: parent.width; multiModalViewModel: video; inputText: "Here is the clip" }
        Caption { text: "Voice mode on, response loading" }
        OrivexInteractionContent { width: parent.width; multiModalViewModel: empty; enableVoice: true; responseLoading: true }
    }
    Column {
        id: right
        x: 420 + 2 * Theme.spacing4
        y: Theme.spacing4
        width: 420
        Caption { text: "PDF" }
        OrivexInteractionContent { width: parent.width; multiModalViewModel: pdf }
        Caption { text: "Audio" }
        OrivexInteractionContent { width: parent.width; multiModalViewModel: audio }
        Caption { text: "All four" }
        OrivexInteractionContent { width: parent.width; multiModalViewModel: all; inputText: "Everything at once" }
        Caption { text: "A 12-megapixel camera photo, compressed" }
        OrivexInteractionContent { width: parent.width; multiModalViewModel: preparing; inputText: "From the camera" }
        Caption { text: "Response loading" }
        OrivexInteractionContent { width: parent.width; responseLoading: true; inputText: "Next question" }
    }

    Component.onCompleted: {
        photo.pickImageFile("qrc:/gallery/fixtures/landscape.png")
        // A still stands in for the clip: its "first frame" is the picture.
        video.pickVideoFile("qrc:/gallery/fixtures/landscape.png")
        pdf.pickDocument("qrc:/gallery/fixtures/report.pdf")
        audio.pickDocument("qrc:/gallery/fixtures/voice-note.wav")
        all.pickImageFile("qrc:/gallery/fixtures/landscape.png")
        all.pickVideoFile("qrc:/gallery/fixtures/landscape.png")
        all.pickDocument("qrc:/gallery/fixtures/report.pdf")
        all.pickDocument("qrc:/gallery/fixtures/voice-note.wav")
        preparing.pickImageFile("qrc:/gallery/fixtures/camera-photo.jpg")
        readyTimer.start()
    }
    // The picture is taken once every attachment is prepared.
    Timer {
        id: readyTimer
        interval: 50
        repeat: true
        onTriggered: {
            if (photo.isPreparingAttachment || video.isPreparingAttachment || pdf.isPreparingAttachment || audio.isPreparingAttachment
                    || all.isPreparingAttachment || preparing.isPreparingAttachment)
                return
            stop()
            page.ready = true
        }
    }
}
