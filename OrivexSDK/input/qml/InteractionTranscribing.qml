import QtQuick
import Orivex.Theme
import Orivex.Input

// The strip shown while dictation runs: one pulsing stop button. A tap, or
// Return, Enter or Space while it has the keyboard, emits `stopRequested`
// first, then reports "Stop Recording".
Rectangle {
    id: root

    property OrivexInteractionController controller: null

    signal stopRequested()

    // Gives the stop button the keyboard (for `reason`), also before the
    // strip shows: the microphone that starts dictation from the keyboard
    // hides as the strip comes.
    function focusStop(reason) { stopButton.forceActiveFocus(reason) }

    objectName: "marvane_transcribing"
    implicitHeight: Math.max(64, stopRow.implicitHeight) + 1
    color: Theme.palette.accent3

    QtObject {
        id: _private
        property real opaqueValue: 1.0

        function stop() {
            root.stopRequested()
            if (root.controller)
                root.controller.reportButton("voice", "Stop Recording")
        }
    }

    SequentialAnimation {
        running: root.visible
        loops: Animation.Infinite
        onRunningChanged: if (!running) _private.opaqueValue = 1.0
        NumberAnimation { target: _private; property: "opaqueValue"; to: 0.2; duration: 2000; easing.type: Easing.OutQuad }
        NumberAnimation { target: _private; property: "opaqueValue"; to: 1.0; duration: 2000; easing.type: Easing.InQuad }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.palette.border1
    }

    Item {
        id: stopButton
        objectName: "marvane_stop_transcribing"
        Accessible.role: Accessible.Button
        Accessible.name: Theme.localized("QX_STOP_TRANSCRIBING")
        y: 1
        width: parent.width
        height: parent.height - 1
        Row {
            id: stopRow
            anchors.centerIn: parent
            spacing: Theme.spacing2
            opacity: _private.opaqueValue
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "utility/stop"
                size: Theme.iconXSmall
                color: Theme.palette.accent1
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Theme.localized("QX_STOP_TRANSCRIBING")
                textFormat: Text.PlainText
                font.family: Theme.bodyScale2Regular.family
                font.pixelSize: 16
                font.weight: Font.Medium
                color: Theme.palette.accent1
            }
        }
        TapHandler { onTapped: _private.stop() }
        activeFocusOnTab: visible || activeFocus
        Keys.onReturnPressed: (event) => { event.accepted = true; _private.stop() }
        Keys.onEnterPressed: (event) => { event.accepted = true; _private.stop() }
        Keys.onSpacePressed: (event) => { event.accepted = true; _private.stop() }
        Accessible.onPressAction: _private.stop()
        // Inside the strip, which spans the window's width; steady while
        // the button's content pulses.
        FocusRing {
            anchors.margins: Theme.spacing1
            controlRadius: Theme.radiusBorder2
        }
    }
}
