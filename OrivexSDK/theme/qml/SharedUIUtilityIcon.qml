import QtQuick
import Orivex.Theme

// An icon at a given size, tinted with `color` when one is given (else the
// tint of its surroundings, `inheritedColor`).
Icon {
    id: root

    property real iconSize: Theme.iconXxSmall
    property color tint: "transparent"
    property bool hasTint: false
    property color inheritedColor: Theme.palette.contrastTertiary

    size: root.iconSize
    color: root.hasTint ? root.tint : root.inheritedColor
}
