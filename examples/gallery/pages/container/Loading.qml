import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// The chat screen before it is bound to its conversation.
Item {
    implicitWidth: 400
    implicitHeight: 520
    readonly property bool ready: preview.ready

    OrivexChatPreview {
        id: preview
        scenario: "loading"
    }

    Loader {
        anchors.fill: parent
        active: preview.viewModel !== null
        sourceComponent: ConversationUIContainer {
            viewModel: preview.viewModel
        }
    }
}
