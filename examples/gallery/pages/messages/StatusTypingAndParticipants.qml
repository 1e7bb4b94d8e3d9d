import QtQuick
import Orivex.Theme
import Orivex.Messages

// Typing lines (named and unnamed) and participant rows in both layouts.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 32
    color: Theme.palette.surface1

    Column {
        id: column
        y: 16
        width: parent.width
        spacing: 14
        TypingIndicatorView {
            width: column.width
            typingIndicators: [{ participantId: "p1", participantName: "Jordan" }, { participantId: "p2" }]
        }
        ParticipantStatusView {
            x: 16
            width: column.width - 32
            participant: ({ participantRole: StatusRow.Agent, participantName: "Jordan Lee", timestamp: 0 })
            action: StatusRow.Joined
        }
        ParticipantStatusView {
            x: 16
            width: column.width - 32
            participant: ({ participantRole: StatusRow.Agent, timestamp: 0 })
            action: StatusRow.Left
        }
        Repeater {
            model: [
                { role: StatusRow.EndUser, action: StatusRow.Joined },
                { role: StatusRow.Agent, name: "Jordan Lee", action: StatusRow.Joined },
                { role: StatusRow.Supervisor, name: "Sam", action: StatusRow.Left },
                { role: StatusRow.Chatbot, action: StatusRow.Status }
            ]
            delegate: ParticipantStatusView {
                required property var modelData
                x: 24
                isCompact: true
                participant: modelData.name !== undefined
                             ? { participantRole: modelData.role, participantName: modelData.name, timestamp: 0 }
                             : { participantRole: modelData.role, timestamp: 0 }
                action: modelData.action
            }
        }
    }
}
