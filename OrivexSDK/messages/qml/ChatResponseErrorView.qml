import QtQuick
import Orivex.Components

// "marvane/chatResponseError" in a chat row: the error bubble over the
// component's text properties "error" and "text" (another type counts as
// absent).
ComponentViewBase {
    id: root
    objectName: "chatResponseErrorView"
    implicitWidth: bubble.implicitWidth
    implicitHeight: bubble.implicitHeight

    ConversationUIResponseError {
        id: bubble
        width: root.width
        text: typeof root.componentProperties.text === "string" ? root.componentProperties.text : undefined
        error: typeof root.componentProperties.error === "string" ? root.componentProperties.error : undefined
    }
}
