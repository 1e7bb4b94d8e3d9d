import QtQuick
import Orivex.Theme

// The visible mark of keyboard focus: a 2-point accent outline just outside
// its parent, shown while the parent has the active focus. Put it inside the
// control it marks; it takes no input.
Rectangle {
    id: root

    // The corner radius of the control it surrounds.
    property real controlRadius: 0

    objectName: "orivex_focus_ring"
    anchors.fill: parent
    anchors.margins: -3
    radius: controlRadius > 0 ? controlRadius + 3 : 0
    color: "transparent"
    border.width: 2
    border.color: Theme.palette.accent1
    visible: parent && parent.activeFocus
    z: 1000
}
