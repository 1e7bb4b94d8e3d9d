import QtQuick
import Orivex.Theme
import Orivex.Messages
import Orivex.Preview

// The user's own messages: a text to the AI agent (no delivery line), one
// sent while a human agent was connected (with its delivery line), a photo,
// a PDF, a voice note and a video, each with a caption.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    MessageRowPreview {
        id: toAgent
        isUser: true
        text: "Can you check the status of the Acme renewal before my 3 pm call?"
    }
    MessageRowPreview {
        id: toHuman
        isUser: true
        humanAgentMode: true
        text: "Thanks, I will wait for the refund."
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
    MessageRowPreview {
        id: audio
        isUser: true
        text: "A voice note for the team"
        audioName: "voice-note.wav"
        imageAttachment: ":/gallery/fixtures/voice-note.wav"
    }
    MessageRowPreview {
        id: video
        isUser: true
        text: "The demo recording"
        videoAttachment: ":/gallery/fixtures/voice-note.wav"
    }

    Column {
        id: column
        y: Theme.spacing4
        width: parent.width
        spacing: Theme.spacing4
        ChatListRow { width: parent.width; viewModel: toAgent.viewModel; kind: toAgent.kind }
        ChatListRow { width: parent.width; viewModel: toHuman.viewModel; kind: toHuman.kind }
        ChatListRow { width: parent.width; viewModel: photo.viewModel; kind: photo.kind }
        ChatListRow { width: parent.width; viewModel: pdf.viewModel; kind: pdf.kind }
        ChatListRow { width: parent.width; viewModel: audio.viewModel; kind: audio.kind }
        ChatListRow { width: parent.width; viewModel: video.viewModel; kind: video.kind }
    }
}
