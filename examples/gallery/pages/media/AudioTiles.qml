import QtQuick
import Orivex.Theme
import Orivex.Media

// The audio tile (measured clip, failed download) and the input bar's
// audio preview (with and without a length).
Rectangle {
    implicitWidth: 600
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        spacing: Theme.spacing4

        Row {
            spacing: Theme.spacing4
            AudioAttachmentView {
                fileName: "Voice note from Ada.wav"
                audioData: MediaUtils.resourceBytes("qrc:/gallery/fixtures/voice-note.wav")
            }
            AudioAttachmentView {
                fileName: "An audio clip with a rather long file name for the tile.wav"
                audioData: MediaUtils.resourceBytes("qrc:/gallery/fixtures/voice-note.wav")
            }
        }
        Row {
            spacing: Theme.spacing4
            AudioAttachmentPreviewView {
                fileName: "meeting-notes.wav"
                audioData: MediaUtils.resourceBytes("qrc:/gallery/fixtures/voice-note.wav")
            }
            AudioAttachmentPreviewView {
                fileName: "recording-without-bytes.m4a"
            }
        }
    }
}
