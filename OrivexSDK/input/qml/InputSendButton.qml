import QtQuick
import Orivex.Theme

// The round send button: 32 points, accent1 (onDisabled2 while it cannot
// send) with the arrow-up glyph at 16 points. refuse() shows that a send
// asked for while it cannot send (Ctrl+Return) did not go: a short shake.
Item {
    id: root

    property bool awaitingResponse: false
    // Sends refused so far; each one shook the button.
    readonly property int refusals: _private.refusals
    signal clicked()

    function refuse() {
        _private.refusals++
        shake.restart()
    }

    QtObject {
        id: _private
        property int refusals: 0
    }

    transform: Translate { id: offset }

    SequentialAnimation {
        id: shake
        objectName: "orivex_send_refused"
        NumberAnimation { target: offset; property: "x"; to: -4; duration: 50 }
        NumberAnimation { target: offset; property: "x"; to: 4; duration: 80 }
        NumberAnimation { target: offset; property: "x"; to: -2; duration: 60 }
        NumberAnimation { target: offset; property: "x"; to: 0; duration: 50 }
    }

    objectName: "marvaneSend"
    Accessible.role: Accessible.Button
    Accessible.name: Theme.localized("QX_SUBMIT")
    enabled: !root.awaitingResponse
    implicitWidth: 32
    implicitHeight: 32

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.awaitingResponse ? Theme.palette.onDisabled2 : Theme.palette.accent1
    }
    Icon {
        anchors.centerIn: parent
        name: "utility/arrowup"
        size: Theme.iconXxSmall
        color: Theme.palette.onAccent1
    }
    TapHandler {
        onTapped: root.clicked()
    }

    activeFocusOnTab: root.visible || root.activeFocus
    Keys.onSpacePressed: (event) => { event.accepted = true; if (root.enabled) root.clicked() }
    Keys.onReturnPressed: (event) => { event.accepted = true; if (root.enabled) root.clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; if (root.enabled) root.clicked() }
    FocusRing { controlRadius: root.width / 2 }
}
