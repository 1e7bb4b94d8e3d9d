import QtQuick
import Orivex.Theme
import Orivex.Messages

// The wait banner (with and without its second line), the chat status
// banner in its two styles and the error bubble, one and several lines.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 32
    color: Theme.palette.surface1

    Column {
        id: column
        y: 16
        width: parent.width
        spacing: 14
        EstimatedWaitBanner {
            width: column.width
            primaryText: "Estimated wait time: <b>5 minutes</b>"
        }
        EstimatedWaitBanner {
            width: column.width
            primaryText: "You're <b>#2</b> in the queue. We'll connect you with the next available agent."
            secondaryText: "Queue updated just now"
        }
        ChatStatusComponent {
            width: column.width
            message: "This response couldn't be verified.\nGenerating a new response..."
            style: MessageRow.GeneralMessage
        }
        ChatStatusComponent {
            width: column.width
            message: "Conversation ended"
            style: MessageRow.SessionNotification
        }
        ConversationUIResponseError {
            x: 16
            width: column.width - 32
            error: "Something went wrong."
        }
        ConversationUIResponseError {
            x: 16
            width: column.width - 32
            text: "We couldn't reach the service. Check your connection, then try sending your message again."
        }
    }
}
