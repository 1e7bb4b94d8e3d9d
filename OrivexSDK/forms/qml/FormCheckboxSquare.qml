import QtQuick
import Orivex.Theme

// The 22-point box of a form field's checkbox inputs.
Rectangle {
    id: root

    property bool checked: false
    property bool isReadOnly: false

    implicitWidth: 22
    implicitHeight: 22
    radius: Theme.radiusBorder1
    color: root.isReadOnly ? Theme.palette.onDisabled2 : (root.checked ? Theme.palette.accent1 : Theme.palette.surface1)
    border.width: 1
    border.color: !root.isReadOnly && root.checked ? Theme.palette.accent1 : Theme.palette.onSurface3

    Icon {
        anchors.centerIn: parent
        name: "utility/check"
        size: 14
        visible: root.checked
        color: root.isReadOnly ? Theme.palette.onDisabled1 : Theme.palette.surface1
    }
}
