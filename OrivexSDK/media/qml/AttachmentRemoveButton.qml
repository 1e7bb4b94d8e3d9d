import QtQuick
import QtQuick.Controls
import Orivex.Theme

// The round remove control laid over a preview's top-trailing corner: a
// 12-point close glyph on a 20-point circle, 6 points inside the corner.
KeyboardButton {
    id: root

    // White or black, whichever stands out on the circle in this palette.
    property color glyphColor: Theme.readableOn(Theme.palette.onSurface3)

    anchors.top: parent.top
    anchors.right: parent.right
    anchors.topMargin: Theme.spacing1 + 2
    anchors.rightMargin: Theme.spacing1 + 2
    implicitWidth: 20
    implicitHeight: 20
    padding: 0
    focusRadius: 10
    Accessible.name: Theme.localized("QX_REMOVE")

    background: Rectangle {
        radius: width / 2
        color: Theme.palette.onSurface3
        border.width: 1.5
        border.color: Theme.palette.onSurface3
    }
    contentItem: Item {
        Icon {
            objectName: "orivex_remove_glyph"
            anchors.centerIn: parent
            name: "utility/close"
            size: Theme.iconXxxSmall
            color: root.glyphColor
        }
    }
}
