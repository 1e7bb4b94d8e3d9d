import QtQuick
import QtQuick.Controls

// A button the keyboard reaches: Tab stops at it; Space (the button's own),
// Return and Enter press it (a checkable one toggles, as a tap does); a
// focus ring marks it while the keyboard is on it by key. A tap presses it
// and leaves the keyboard where it was. Give it a spoken name with
// Accessible.name.
AbstractButton {
    id: root

    // The corner radius of the control, for the focus ring around it.
    property real focusRadius: 0

    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Keys.onReturnPressed: (event) => { event.accepted = true; _private.press() }
    Keys.onEnterPressed: (event) => { event.accepted = true; _private.press() }

    QtObject {
        id: _private
        function press() {
            if (root.checkable)
                root.toggle()
            root.clicked()
        }
    }

    FocusRing { controlRadius: root.focusRadius }
}
