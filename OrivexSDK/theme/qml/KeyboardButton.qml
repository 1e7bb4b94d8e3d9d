import QtQuick
import QtQuick.Controls

// A button the keyboard reaches: Tab stops at it; Space (the button's own),
// Return and Enter press it; a focus ring marks it while it has the focus.
// Give it a spoken name with Accessible.name.
AbstractButton {
    id: root

    // The corner radius of the control, for the focus ring around it.
    property real focusRadius: 0

    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Keys.onReturnPressed: (event) => { event.accepted = true; root.clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; root.clicked() }

    FocusRing { controlRadius: root.focusRadius }
}
