import QtQuick.Controls

// A tab stop that a tap and Space press, with no focus ring and no spoken
// name: a fault for the keyboard-reach survey to find.
AbstractButton {
    focusPolicy: Qt.StrongFocus
}
