import QtQuick
import Orivex.Theme

// The chat-status banner of a row: its text between two short rules.
Item {
    id: root

    required property string title
    property real lineWidth: 44

    implicitHeight: visible ? label.implicitHeight + 2 * Theme.spacing2 : 0
    objectName: "chatStatusBanner"

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: label.left
        anchors.rightMargin: Theme.spacing2
        width: root.lineWidth
        height: 1
        color: Theme.palette.border1
    }
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 2 * (root.lineWidth + Theme.spacing3))
        text: root.title
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.palette.onSurface2
        font: Theme.bodyScale1Regular
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: label.right
        anchors.leftMargin: Theme.spacing2
        width: root.lineWidth
        height: 1
        color: Theme.palette.border1
    }
}
