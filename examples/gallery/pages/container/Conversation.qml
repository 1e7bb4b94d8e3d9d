import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// The chat screen with a few answered questions and suggestions.
Item {
    id: page
    implicitWidth: 400
    implicitHeight: 720
    // Rows measure themselves over a few frames after the last answer; the
    // picture waits until the list has shown its newest row for a moment.
    readonly property bool showsNewest: preview.ready && chat.item !== null && chat.item.showsNewest
    property bool ready: false
    Timer {
        interval: 300
        running: page.showsNewest && !page.ready
        onTriggered: page.ready = page.showsNewest
    }

    OrivexChatPreview {
        id: preview
        agents: [
            { agentId: "a1", label: "Sales Assistant", description: "Accounts, opportunities and meetings", isDefault: true },
            { agentId: "a2", label: "Service Assistant", description: "Cases and knowledge articles" }
        ]
        script: [
            "When is my next meeting with Acme?", "Thursday at 10:00 AM in the Harbor View conference room.",
            "Who is attending?", "Ana Ruiz (VP Operations), Ben Okafor (IT lead) and Chloe Martin from Acme, plus you and Dev from our side.",
            "Draft an agenda", "Here is a draft:\n1. Welcome and introductions\n2. Rollout status\n3. Pricing for the second phase\n4. Next steps and owners"
        ]
        suggestions: ["Email the agenda to attendees", "Show open opportunities"]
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
