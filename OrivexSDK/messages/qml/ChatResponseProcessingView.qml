import QtQuick
import Orivex.Components

// "marvane/chatResponseProcessing" and "marvane/chatReset" in a chat row: the
// processing stages, a new one every 5 seconds, the last one running until the
// answer replaces the row; a reset shows the single reset step. No property is
// read.
ComponentViewBase {
    id: root
    objectName: "chatResponseProcessingView"
    implicitWidth: processing.implicitWidth
    implicitHeight: processing.implicitHeight

    ConversationUIResponseProcessing {
        id: processing
        width: root.width
        sessionReset: root.component !== null && root.component !== undefined
                      && root.component.definition === "marvane/chatReset"
        stageDuration: 5.0
        finishingStageDuration: Infinity
    }
}
