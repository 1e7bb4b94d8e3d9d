import QtQuick
import Orivex.Theme
import Orivex.Messages

// Who is composing a message: one line per entry (typing text and dots), in
// the order given. Every entry counts as typing; keeping only active typists
// is the caller's task. `typingIndicators` is a list of values made by
// StatusRows.typingValue().
Item {
    id: root

    required property var typingIndicators
    property bool showParticipantNames: true

    objectName: "typingIndicatorView"
    implicitWidth: column.implicitWidth + 20
    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: StatusRows.typingAccessibilityLabel(root.typingIndicators)

    Column {
        id: column
        x: 20
        width: root.width - 20
        spacing: 4
        Repeater {
            model: root.typingIndicators
            delegate: Row {
                id: line
                required property var modelData
                readonly property string typingText: StatusRows.typingText(line.modelData.participantName)
                objectName: "typingLine_" + line.modelData.participantId
                spacing: 8
                Accessible.role: Accessible.StaticText
                Accessible.name: line.typingText
                Text {
                    objectName: "typingText"
                    visible: root.showParticipantNames
                    anchors.verticalCenter: parent.verticalCenter
                    text: line.typingText
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    color: Theme.palette.onSurface1
                }
                TypingIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    phaseDuration: 0.35
                    cyclePause: 0.25
                }
            }
        }
    }
}
