import QtQuick
import Orivex.Theme
import Orivex.Messages

// The escalation row: compact cards in every state, then the detailed card
// while queued (with its buttons) and once connected.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 32
    color: Theme.palette.surface1

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10
        Repeater {
            model: [
                { state: StatusRow.Requested, message: "Looking for someone who can help" },
                { state: StatusRow.Queued, queueInfo: { position: 3, estimatedWaitTime: 300 } },
                { state: StatusRow.Assigned, agentInfo: { agentName: "Jordan Lee", agentType: "human" },
                  queueInfo: { position: 1, estimatedWaitTime: 45 } },
                { state: StatusRow.Connected, agentInfo: { agentName: "Jordan Lee", agentType: "human" } },
                { state: StatusRow.Completed },
                { state: StatusRow.Failed, message: "No agents are available right now" },
                { state: StatusRow.Cancelled }
            ]
            delegate: EscalationStatusView {
                required property var modelData
                width: column.width
                escalation: modelData
            }
        }
        EscalationStatusView {
            width: column.width
            isCompact: false
            escalation: ({ state: StatusRow.Queued, message: "All agents are busy. Thanks for waiting.",
                           queueInfo: { position: 2, estimatedWaitTime: 420 },
                           agentInfo: { agentType: "bot router" } })
        }
        EscalationStatusView {
            width: column.width
            isCompact: false
            escalation: ({ state: StatusRow.Connected, agentInfo: { agentName: "Jordan Lee", agentType: "human" } })
        }
    }
}
