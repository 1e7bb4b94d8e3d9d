import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// The agent selector sheet with more agents than fit: the header stays, the
// list scrolls inside the window.
Item {
    id: page
    implicitWidth: 400
    implicitHeight: 720
    property bool ready: false

    OrivexChatPreview {
        id: preview
        agents: [
            { agentId: "m1", label: "Sales Assistant", description: "Accounts, opportunities and meetings", isDefault: true },
            { agentId: "m2", label: "Service Assistant", description: "Cases, entitlements and knowledge articles for your customers" },
            { agentId: "m3", label: "Field Scheduler", description: "Technician visits and work orders" },
            { agentId: "m4", label: "Billing Helper", description: "Invoices, payments and refunds" },
            { agentId: "m5", label: "Marketing Planner", description: "Campaigns, segments and journeys" },
            { agentId: "m6", label: "HR Assistant", description: "Leave, benefits and onboarding" },
            { agentId: "m7", label: "IT Help Desk", description: "Passwords, devices and access requests" },
            { agentId: "m8", label: "Travel Desk", description: "Trips, bookings and expense policy" },
            { agentId: "m9", label: "Legal Review", description: "Contracts and clauses" },
            { agentId: "m10", label: "Analytics Guide", description: "" }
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
