import QtQuick
import Orivex.Theme

// The 44 x 44 "more" glyph button; each tap flips `showingMoreOptions`,
// which the owner reads (or follows through `toggled`) to open its menu.
Item {
    id: root

    property bool showingMoreOptions: false
    signal toggled(bool showing)

    objectName: "marvane_more_button"
    implicitWidth: 44
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: Theme.localized("QX_SHOW_CONVERSATION_OPTIONS")
    Accessible.onPressAction: mouseArea.toggle()

    Icon {
        anchors.centerIn: parent
        name: "utility/threedots"
        size: Theme.iconXSmall
        color: Theme.palette.onSurface3
        opacity: mouseArea.pressed ? 0.7 : 1.0
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        function toggle() {
            root.showingMoreOptions = !root.showingMoreOptions
            root.toggled(root.showingMoreOptions)
        }
        onClicked: toggle()
    }

    activeFocusOnTab: (root.visible && root.enabled) || root.activeFocus
    Keys.onSpacePressed: (event) => { event.accepted = true; mouseArea.toggle() }
    Keys.onReturnPressed: (event) => { event.accepted = true; mouseArea.toggle() }
    FocusRing { controlRadius: root.width / 2 }
}
