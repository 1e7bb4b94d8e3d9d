import QtQuick
import Orivex.Theme
import Orivex.Input

// The input bar while dictation runs: the dictated text in the field and the
// dictation strip with its stop button below.
Rectangle {
    id: page
    implicitWidth: 420 + 2 * Theme.spacing4
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface2

    OrivexMultiModalViewModel {
        id: model
        isMultiModalEnabled: true
    }

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: 420
        spacing: Theme.spacing4
        OrivexInteractionContent {
            id: bar
            width: parent.width
            multiModalViewModel: model
            isTranscribing: true
        }
    }
    // The transcriber reports while dictation runs.
    Component.onCompleted: bar.transcript = "What time does the store on Main Street close tonight"
}
