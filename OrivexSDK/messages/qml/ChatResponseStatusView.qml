import QtQuick
import Orivex.Components

// "marvane/chatResponseStatus" in a chat row: the status line over the text
// property "text" (absent or of another type: no status yet), inset by the
// card padding on every edge.
ComponentViewBase {
    id: root
    objectName: "chatResponseStatusView"
    readonly property real padding: 12
    implicitWidth: statusLine.implicitWidth + 2 * root.padding
    implicitHeight: statusLine.implicitHeight + 2 * root.padding

    ResponseStatusLine {
        id: statusLine
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        status: typeof root.componentProperties.text === "string" ? root.componentProperties.text : ""
    }
}
