import QtQuick
import Orivex.Theme

// The navigation bar over a full-screen attachment viewer: 52 points high
// with a hairline under it and the title centred, `titleInset` kept free on
// each side for the buttons its owner places on it as children.
Rectangle {
    id: root

    property alias title: titleText.text
    property alias titleName: titleText.objectName
    property real titleInset: 80

    width: parent ? parent.width : 0
    height: 52
    color: Theme.palette.surface1
    z: 1

    Text {
        id: titleText
        anchors.centerIn: parent
        width: parent.width - 2 * root.titleInset
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font.family: Theme.bodyScale2Semibold.family
        font.pixelSize: 17
        font.weight: Font.DemiBold
        color: Theme.palette.onSurface1
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.palette.border1
    }
}
