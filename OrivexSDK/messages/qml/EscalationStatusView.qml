import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Messages

// Where a hand-off to a human agent stands: a compact card for the chat list
// or a detailed card with queue and agent sections and, while queued, the
// cancel and refresh buttons. Platform colours, English texts; the status is
// only read. `escalation` is a value made by StatusRows.escalationValue().
Item {
    id: root

    required property var escalation
    property bool showQueueDetails: true
    property bool isCompact: true
    // Receives StatusRow.Cancel or StatusRow.Refresh; without one taps do nothing.
    property var actionHandler: null

    readonly property int state_: root.escalation.state
    readonly property string statusText: StatusRows.escalationStatusText(root.state_, _private.agentName)
    readonly property bool isActive: StatusRows.escalationIsActive(root.state_)
    readonly property string accessibilityDescription: StatusRows.escalationAccessibilityDescription(root.escalation)

    signal actionTriggered(int action)

    QtObject {
        id: _private
        readonly property var queueInfo: root.escalation.queueInfo
        readonly property var agentInfo: root.escalation.agentInfo
        readonly property var agentName: agentInfo !== undefined ? agentInfo.agentName : undefined
        readonly property bool hasMessage: root.escalation.message !== undefined && root.escalation.message !== ""
        readonly property bool showsQueue: root.showQueueDetails && queueInfo !== undefined
        readonly property bool hasPosition: showsQueue && queueInfo.position !== undefined
        readonly property bool hasWait: showsQueue && queueInfo.estimatedWaitTime !== undefined
        readonly property string waitText: hasWait ? StatusRows.formattedWaitTime(queueInfo.estimatedWaitTime) : ""
        readonly property bool isHuman: agentInfo !== undefined && agentInfo.agentType === "human"
        readonly property string agentDisplayName: agentName !== undefined ? agentName : "Agent"
        readonly property color statusColor: StatusRows.systemColor(StatusRows.escalationColorName(root.state_), Theme.dark)
        readonly property color secondary: StatusRows.systemColor("secondary", Theme.dark)
        readonly property color primary: StatusRows.systemColor("primary", Theme.dark)
        readonly property color blue: StatusRows.systemColor("blue", Theme.dark)
        property real pulse: 1
        property real progress: 0
        function act(action) {
            root.actionTriggered(action)
            const handler = root.actionHandler
            if (typeof handler === "function")
                handler(action)
        }
    }

    objectName: "escalationStatusView"
    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    Loader {
        id: loader
        width: root.width
        sourceComponent: root.isCompact ? compact : detailed
    }

    // The symbol pulses between 1 and 1.2 while the hand-off is under way.
    component StatusSymbol: Icon {
        name: StatusRows.escalationSymbol(root.state_)
        color: _private.statusColor
        scale: root.isActive ? _private.pulse : 1
        Accessible.ignored: true
    }

    SequentialAnimation {
        running: root.isActive && root.isCompact && root.visible
        loops: Animation.Infinite
        NumberAnimation { target: _private; property: "pulse"; from: 1; to: 1.2; duration: 1500; easing.type: Easing.InOutQuad }
        NumberAnimation { target: _private; property: "pulse"; from: 1.2; to: 1; duration: 1500; easing.type: Easing.InOutQuad }
    }

    Component {
        id: compact
        Rectangle {
            objectName: "escalationCompact"
            implicitWidth: compactColumn.implicitWidth + 16
            implicitHeight: compactColumn.implicitHeight + 16
            radius: 6
            color: StatusRows.systemColor("secondaryBackground", Theme.dark)
            border.width: 1
            border.color: Qt.rgba(_private.statusColor.r, _private.statusColor.g, _private.statusColor.b, 0.2)
            Accessible.role: Accessible.StaticText
            Accessible.name: root.accessibilityDescription

            Column {
                id: compactColumn
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 4
                Row {
                    width: parent.width
                    spacing: 8
                    StatusSymbol { size: 14; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 22 - 8 - (dots.visible ? dots.width + 8 : 0)
                        spacing: 1
                        Text {
                            objectName: "escalationStatusText"
                            width: parent.width
                            text: root.statusText
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: _private.statusColor
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "escalationMessage"
                            visible: _private.hasMessage
                            width: parent.width
                            text: _private.hasMessage ? root.escalation.message : ""
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                            color: _private.secondary
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                    Row {
                        id: dots
                        objectName: "escalationProgressDots"
                        visible: root.isActive
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Repeater {
                            model: 3
                            delegate: Rectangle {
                                id: dot
                                required property int index
                                width: 4
                                height: 4
                                radius: 2
                                color: _private.statusColor
                                SequentialAnimation on scale {
                                    running: root.isActive && root.visible
                                    loops: Animation.Infinite
                                    PauseAnimation { duration: 200 * dot.index }
                                    NumberAnimation { from: dot.index === 1 ? 0.7 : (dot.index === 0 ? 1.3 : 0.7); to: dot.index === 1 ? 0.7 : (dot.index === 0 ? 0.7 : 1.3); duration: 600; easing.type: Easing.InOutQuad }
                                    NumberAnimation { from: dot.index === 1 ? 0.7 : (dot.index === 0 ? 0.7 : 1.3); to: dot.index === 1 ? 0.7 : (dot.index === 0 ? 1.3 : 0.7); duration: 600; easing.type: Easing.InOutQuad }
                                }
                            }
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: Math.max(queueRow.visible ? queueRow.implicitHeight : 0,
                                     agentRow.visible ? agentRow.implicitHeight : 0)
                    opacity: 0.8
                    Row {
                        id: queueRow
                        visible: _private.showsQueue
                        spacing: 4
                        Row {
                            visible: _private.hasPosition
                            spacing: 2
                            Icon { name: "utility/list"; size: 11; color: _private.statusColor; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                objectName: "escalationPosition"
                                text: _private.hasPosition ? Theme.localizedWithFormat("QX_ESCALATION_POSITION_COMPACT", [_private.queueInfo.position]) : ""
                                textFormat: Text.PlainText
                                font.family: Theme.fontFamily
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: _private.primary
                            }
                        }
                        Row {
                            visible: _private.hasWait
                            spacing: 2
                            Icon { name: "utility/clock"; size: 11; color: _private.statusColor; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                objectName: "escalationWait"
                                text: _private.waitText
                                textFormat: Text.PlainText
                                font.family: Theme.fontFamily
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: _private.primary
                            }
                        }
                    }
                    Row {
                        id: agentRow
                        visible: _private.agentInfo !== undefined
                        anchors.right: parent.right
                        spacing: 3
                        Icon { name: _private.isHuman ? "utility/user" : "utility/magicwand"; size: 11; color: _private.blue; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            objectName: "escalationAgent"
                            text: _private.agentDisplayName
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: _private.primary
                        }
                    }
                }
            }
        }
    }

    Component {
        id: detailed
        Rectangle {
            objectName: "escalationDetailed"
            implicitWidth: detailColumn.implicitWidth + 20
            implicitHeight: detailColumn.implicitHeight + 20
            radius: 8
            color: StatusRows.systemColor("secondaryBackground", Theme.dark)
            border.width: 1
            border.color: Qt.rgba(_private.statusColor.r, _private.statusColor.g, _private.statusColor.b, 0.3)

            Column {
                id: detailColumn
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 6
                Row {
                    width: parent.width
                    spacing: 8
                    StatusSymbol { size: 20; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 28 - (busy.visible ? busy.width + 8 : 0)
                        spacing: 2
                        Text {
                            objectName: "escalationStatusText"
                            width: parent.width
                            text: root.statusText
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            font.weight: Font.Medium
                            color: _private.primary
                            wrapMode: Text.Wrap
                        }
                        Text {
                            objectName: "escalationMessage"
                            visible: _private.hasMessage
                            width: parent.width
                            text: _private.hasMessage ? root.escalation.message : ""
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                            color: _private.secondary
                            wrapMode: Text.Wrap
                        }
                    }
                    BusyIndicator {
                        id: busy
                        objectName: "escalationActivity"
                        visible: root.isActive
                        running: visible
                        width: 24
                        height: 24
                        scale: 0.8
                        palette.dark: _private.statusColor
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Rectangle {
                    objectName: "escalationQueueSection"
                    visible: _private.showsQueue
                    width: parent.width
                    height: visible ? queueColumn.implicitHeight + 16 : 0
                    radius: 6
                    color: StatusRows.systemColor("tertiaryBackground", Theme.dark)
                    Column {
                        id: queueColumn
                        x: 8
                        y: 8
                        width: parent.width - 16
                        spacing: 4
                        Text {
                            text: Theme.localized("QX_ESCALATION_QUEUE_INFORMATION")
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: _private.secondary
                        }
                        Item {
                            width: parent.width
                            height: Math.max(positionItem.implicitHeight, waitItem.implicitHeight)
                            DetailItem {
                                id: positionItem
                                visible: _private.hasPosition
                                symbol: "utility/list"
                                label: Theme.localized("QX_ESCALATION_POSITION")
                                value: _private.hasPosition ? String(_private.queueInfo.position) : ""
                                valueName: "escalationPosition"
                            }
                            DetailItem {
                                id: waitItem
                                anchors.right: parent.right
                                visible: _private.hasWait
                                symbol: "utility/clock"
                                label: Theme.localized("QX_ESCALATION_WAIT_TIME")
                                value: _private.waitText
                                valueName: "escalationWait"
                            }
                        }
                    }
                }
                Rectangle {
                    objectName: "escalationAgentSection"
                    visible: _private.agentInfo !== undefined
                    width: parent.width
                    height: visible ? agentColumn.implicitHeight + 16 : 0
                    radius: 6
                    color: StatusRows.systemColor("tertiaryBackground", Theme.dark)
                    Column {
                        id: agentColumn
                        x: 8
                        y: 8
                        width: parent.width - 16
                        spacing: 4
                        Text {
                            text: Theme.localized("QX_ESCALATION_AGENT_INFORMATION")
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: _private.secondary
                        }
                        Row {
                            spacing: 8
                            Icon { name: _private.isHuman ? "utility/user" : "utility/magicwand"; size: 17; color: _private.blue; anchors.verticalCenter: parent.verticalCenter }
                            Column {
                                spacing: 1
                                Text {
                                    objectName: "escalationAgent"
                                    text: _private.agentDisplayName
                                    textFormat: Text.PlainText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 15
                                    font.weight: Font.Medium
                                    color: _private.primary
                                }
                                Text {
                                    objectName: "escalationAgentType"
                                    text: _private.agentInfo !== undefined ? StatusRows.agentTypeText(_private.agentInfo.agentType) : ""
                                    textFormat: Text.PlainText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 11
                                    color: _private.secondary
                                }
                            }
                        }
                    }
                }
                Item {
                    visible: root.state_ === StatusRow.Queued
                    width: parent.width
                    height: visible ? cancelButton.implicitHeight : 0
                    CardButton {
                        id: cancelButton
                        objectName: "escalationCancelButton"
                        text: Theme.localized("QX_ESCALATION_CANCEL_REQUEST")
                        tint: StatusRows.systemColor("red", Theme.dark)
                        prominent: false
                        onClicked: _private.act(StatusRow.Cancel)
                    }
                    CardButton {
                        objectName: "escalationRefreshButton"
                        anchors.right: parent.right
                        text: Theme.localized("QX_ESCALATION_REFRESH_STATUS")
                        tint: StatusRows.systemColor("blue", Theme.dark)
                        prominent: true
                        onClicked: _private.act(StatusRow.Refresh)
                    }
                }
            }
        }
    }

    // A bordered (tinted fill) or prominent (solid fill) capsule button.
    component CardButton: KeyboardButton {
        id: button
        property color tint
        property bool prominent: false
        implicitWidth: buttonLabel.implicitWidth + 24
        implicitHeight: 32
        focusRadius: 8
        Accessible.name: button.text
        background: Rectangle {
            radius: 8
            color: button.prominent ? button.tint : Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.15)
        }
        Text {
            id: buttonLabel
            anchors.centerIn: parent
            text: button.text
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Medium
            color: button.prominent ? "white" : button.tint
        }
    }

    component DetailItem: Row {
        id: detail
        property string symbol
        property string label
        property string value
        property string valueName
        spacing: 6
        Icon { name: detail.symbol; size: 12; color: _private.statusColor; anchors.verticalCenter: parent.verticalCenter }
        Column {
            spacing: 2
            Text {
                text: detail.label
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 11
                color: _private.secondary
            }
            Text {
                objectName: detail.valueName
                text: detail.value
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Medium
                color: _private.primary
            }
        }
    }
}
