import QtQuick
import Orivex.Components

// "marvane/chatResponseProcessing" and "marvane/chatReset" in a chat row: the
// processing stages, a new one every 5 seconds, the last one running until the
// answer replaces the row; a reset shows the single reset step. No property is
// read. The row's header already shows the agent's avatar and name, so only
// the steps are drawn here, inset by the card padding on every edge.
ComponentViewBase {
    id: root
    objectName: "chatResponseProcessingView"
    readonly property real padding: 12
    implicitWidth: processing.implicitWidth + 2 * root.padding
    implicitHeight: processing.implicitHeight + 2 * root.padding

    ConversationUIResponseProcessing {
        id: processing
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        showsAgent: false
        sessionReset: root.component !== null && root.component !== undefined
                      && root.component.definition === "marvane/chatReset"
        stageDuration: 5.0
        finishingStageDuration: Infinity
    }
}
