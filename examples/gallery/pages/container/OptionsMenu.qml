import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// The chat screen with the conversation options open.
Item {
    implicitWidth: 400
    implicitHeight: 560
    property bool ready: false

    OrivexChatPreview {
        id: preview
        script: ["Summarise case 00042", "The customer was charged twice in March; a refund is pending approval."]
        ended: true
        onReadyChanged: if (ready) {
            preview.offerBotOptions(["Talk to a billing specialist", "Check refund status"])
            Qt.callLater(() => chat.item.openOptions())
        }
    }

    id: page

    // Ready once the agent's options have loaded into the open menu.
    Connections {
        target: preview.viewModel ? preview.viewModel.optionsViewModel : null
        function onBotOptionsChanged() { Qt.callLater(() => { page.ready = true }) }
    }

    Loader {
        id: chat
        anchors.fill: parent
        active: preview.viewModel !== null
        sourceComponent: ConversationUIContainer {
            viewModel: preview.viewModel
        }
    }
}
