import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Messages
import Orivex.Preview

// The chat screen whose session could not start.
Item {
    implicitWidth: 400
    implicitHeight: 520
    readonly property bool ready: preview.ready && preview.viewModel.containerState === ContainerState.Error

    OrivexChatPreview {
        id: preview
        scenario: "error"
    }

    Loader {
        anchors.fill: parent
        active: preview.viewModel !== null
        sourceComponent: ConversationUIContainer {
            viewModel: preview.viewModel
        }
    }
}
