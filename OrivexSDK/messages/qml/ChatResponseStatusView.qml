import QtQuick
import Orivex.Components

// "marvane/chatResponseStatus" in a chat row: the status line over the text
// property "text" (absent or of another type: no status yet).
ComponentViewBase {
    id: root
    objectName: "chatResponseStatusView"
    implicitWidth: statusLine.implicitWidth
    implicitHeight: statusLine.implicitHeight

    ResponseStatusLine {
        id: statusLine
        width: root.width
        status: typeof root.componentProperties.text === "string" ? root.componentProperties.text : ""
    }
}
