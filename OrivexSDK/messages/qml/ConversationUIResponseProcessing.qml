import QtQuick
import Orivex.Theme
import Orivex.Messages

// The agent's interim entry while it works: avatar, agent name and the four
// processing stages fading in one after another, each finishing as the next
// starts. After a reset a single step with only its indicator is shown.
// Inside a chat row, whose header already shows the avatar and name, set
// `showsAgent` false: only the steps are drawn. A stage takes room in the
// list once it starts, so the list (and whatever is sized from it) grows
// stage by stage instead of holding blank lines for the stages to come.
Item {
    id: root

    property bool showsAgent: true
    property bool sessionReset: false
    property real stageDuration: 5.0
    property real finishingStageDuration: 5.0

    QtObject {
        id: _private
        property bool startAnimation: false
        readonly property string agentName: Theme.localized("QX_BOT_NAME")
        readonly property var stages: ["QX_PROCESSING_ANALYZING", "QX_PROCESSING_NEXT_STEPS",
                                       "QX_PROCESSING_WORKING", "QX_PROCESSING_FINISHING"]
    }

    objectName: "marvane_processing"
    implicitWidth: 360
    implicitHeight: content.implicitHeight + 2
    Accessible.role: Accessible.Grouping
    Accessible.name: _private.agentName

    Row {
        id: content
        y: 2
        width: root.width
        spacing: 12
        OrivexVaelinAvatar {
            visible: root.showsAgent
            Accessible.ignored: true
        }
        Column {
            spacing: 4
            Text {
                objectName: "processingAgentName"
                visible: root.showsAgent
                text: _private.agentName
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Medium
                color: Theme.palette.onSurface1
                topPadding: -1
            }
            Column {
                objectName: "processingSteps"
                spacing: 4
                Component.onCompleted: _private.startAnimation = true
                Repeater {
                    model: root.sessionReset ? 1 : _private.stages.length
                    delegate: ProgressRow {
                        id: step
                        required property int index
                        readonly property string stageText: Theme.localized(_private.stages[root.sessionReset ? 0 : step.index])
                        objectName: "processingStep" + step.index
                        description: root.sessionReset ? "" : step.stageText
                        accessibilityLabel: (root.sessionReset || step.index === 0)
                                            ? _private.agentName + ", " + step.stageText : step.stageText
                        delay: root.sessionReset ? 5.0 : step.index * root.stageDuration
                        duration: root.sessionReset ? 1.0
                                  : (step.index === 3 ? root.finishingStageDuration : root.stageDuration)
                        hideOnCompletion: false
                        isVisible: root.visible
                        // Each stage fades in as its step starts.
                        opacity: root.sessionReset || step.isAnimating ? 1 : 0
                        visible: root.sessionReset || step.isAnimating
                        Behavior on opacity { NumberAnimation { duration: 350 } }
                    }
                }
            }
        }
    }
}
