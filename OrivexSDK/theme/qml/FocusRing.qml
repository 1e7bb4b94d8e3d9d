import QtQuick
import Orivex.Theme

// The visible mark of keyboard focus: a 2-point accent outline just outside
// its parent, shown while `target` (its parent unless given) has the active
// focus that came by key (KeyboardFocus.visual: Tab, Shift+Tab or a
// shortcut; a tap or a call shows none). Put it inside the control it marks;
// it takes no input.
Rectangle {
    id: root

    // The corner radius of the control it surrounds.
    property real controlRadius: 0
    // The item whose keyboard focus it marks.
    property Item target: parent

    objectName: "orivex_focus_ring"
    anchors.fill: parent
    anchors.margins: -3
    radius: controlRadius > 0 ? controlRadius + 3 : 0
    color: "transparent"
    border.width: 2
    border.color: Theme.palette.accent1
    visible: root.target !== null && root.target.KeyboardFocus.visual
    z: 1000
}
