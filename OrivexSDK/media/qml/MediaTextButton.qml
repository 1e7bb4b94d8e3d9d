import QtQuick
import QtQuick.Controls
import Orivex.Theme

// A text button of the media navigation bars.
KeyboardButton {
    id: root

    property color textColor: Theme.palette.accent1

    implicitWidth: root.implicitContentWidth + 8
    implicitHeight: 44
    focusRadius: Theme.radiusBorder2
    Accessible.name: root.text

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        color: root.textColor
        opacity: root.pressed ? 0.6 : 1
        font.family: Theme.bodyScale2Regular.family
        font.pixelSize: 17
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }
}
