import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// The agent selector sheet over the chat, three agents, the current marked.
Item {
    id: page
    implicitWidth: 400
    implicitHeight: 720
    property bool ready: false

    OrivexChatPreview {
        id: preview
        agents: [
            { agentId: "a1", label: "Sales Assistant", description: "Accounts, opportunities and meetings", isDefault: true },
            { agentId: "a2", label: "Service Assistant", description: "Cases, entitlements and knowledge articles for your customers" },
            { agentId: "a3", label: "Field Scheduler", description: "" }
        ]
        script: ["Hi", "Hello! How can I help with your accounts today?"]
        onReadyChanged: if (ready) Qt.callLater(() => { chat.item.openAgentSelector(); page.ready = true })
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
