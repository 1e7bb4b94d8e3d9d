import QtQuick
import Orivex.Theme
import Orivex.Messages

// A participant joined, left or is shown: a centred line between two rules
// (full layout, theme colours) or a role badge, action arrow and caption
// (compact layout, platform colours). `participant` is a value made by
// StatusRows.participantValue(). The accepted-but-unused inputs of the
// public row (animation, role switch, interaction callback) are kept.
Item {
    id: root

    required property var participant
    property int action: StatusRow.Joined
    property bool showAnimation: false
    property bool isCompact: false
    property bool showRole: true
    property bool showTimestamp: false
    property var interactionHandler: null

    readonly property int role: root.participant.participantRole
    readonly property string statusText: StatusRows.participantStatusText(root.role, root.participant.participantName, root.action)

    objectName: "participantStatusView"
    implicitWidth: root.isCompact ? compactRow.implicitWidth : 320
    implicitHeight: root.isCompact ? compactRow.implicitHeight : fullText.implicitHeight

    Item {
        id: full
        visible: !root.isCompact
        anchors.fill: parent
        Rectangle {
            objectName: "participantRuleLeading"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 1
            color: Theme.palette.onSurface3
        }
        Text {
            id: fullText
            objectName: "participantStatusText"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - 2 * (44 + 12))
            text: root.statusText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: 16
            color: Theme.palette.onSurface1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            objectName: "participantRuleTrailing"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 1
            color: Theme.palette.onSurface3
        }
    }

    Row {
        id: compactRow
        objectName: "participantCompact"
        visible: root.isCompact
        spacing: 6
        Accessible.role: Accessible.StaticText
        Accessible.name: StatusRows.participantAccessibilityLabel(root.participant, root.action, root.showTimestamp)
        Item {
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                objectName: "participantRoleSymbol"
                name: StatusRows.participantSymbol(root.role)
                size: 14
                color: StatusRows.systemColor(StatusRows.participantColorName(root.role), Theme.dark)
            }
            Rectangle {
                objectName: "participantOnlineDot"
                visible: root.action !== StatusRow.Left
                width: 8
                height: 8
                radius: 4
                x: 7 + 6 - 4
                y: 7 - 6 - 4
                color: StatusRows.systemColor("green", Theme.dark)
            }
        }
        Icon {
            objectName: "participantActionSymbol"
            visible: root.action !== StatusRow.Status
            anchors.verticalCenter: parent.verticalCenter
            name: root.action === StatusRow.Joined ? "utility/forward" : "utility/back"
            size: 11
            color: StatusRows.systemColor(root.action === StatusRow.Joined ? "green" : "gray", Theme.dark)
        }
        Text {
            objectName: "participantCompactText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.statusText
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 11
            color: StatusRows.systemColor("secondary", Theme.dark)
        }
    }
}
