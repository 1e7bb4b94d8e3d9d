import QtQuick
import Orivex.Theme
import Orivex.Messages

// A system message in each of the four looks, with a time line and a
// dismiss button where the chat shows them.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 32
    color: Theme.palette.surface1

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12
        SystemMessageView {
            width: column.width
            style: SystemMessageStyle.Subtle
            isDismissible: true
            message: ({ id: "s1", message: "You're back online.", severity: StatusRow.Success,
                        statusType: StatusRow.ConnectionStatus, timestamp: 1767225600000 })
        }
        SystemMessageView {
            width: column.width
            style: SystemMessageStyle.Prominent
            showTimestamp: true
            message: ({ id: "s2", message: "You're in the queue. An agent will be with you shortly.",
                        severity: StatusRow.Info, statusType: StatusRow.QueueStatus, timestamp: 1767225600000 })
        }
        SystemMessageView {
            width: column.width
            style: SystemMessageStyle.Minimal
            message: ({ id: "s3", message: "The connection is unstable.", severity: StatusRow.Warning,
                        statusType: StatusRow.ConnectionStatus, timestamp: 1767225600000 })
        }
        SystemMessageView {
            width: column.width
            style: SystemMessageStyle.Badge
            isDismissible: true
            showTimestamp: true
            message: ({ id: "s4", message: "The service is unavailable. Try again later.",
                        severity: StatusRow.Error, statusType: StatusRow.ServiceAvailability, timestamp: 1767225600000 })
        }
    }
}
