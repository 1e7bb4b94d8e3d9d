import QtQuick
import Orivex.Theme

// Three dots lit one after another every 0.35 s, then 0.25 s with none lit
// (after a fade of 0.35 s), for as long as the indicator is shown.
Row {
    id: root

    property real phaseDuration: 0.35
    property real cyclePause: 0.25
    readonly property int animationPhase: _private.phase

    spacing: 2
    objectName: "typingIndicator"

    QtObject {
        id: _private
        property int phase: 0
    }

    Timer {
        id: phaseTimer
        interval: root.phaseDuration * 1000
        repeat: true
        running: root.visible
        onRunningChanged: if (running) _private.phase = 0
        onTriggered: {
            const next = (_private.phase + 1) % 3
            if (next !== 0) {
                _private.phase = next
                return
            }
            stop()
            _private.phase = -1
            restart.start()
        }
    }
    Timer {
        id: restart
        interval: (root.phaseDuration + root.cyclePause) * 1000
        onTriggered: if (root.visible) { _private.phase = 0; phaseTimer.start() }
    }

    Repeater {
        model: 3
        delegate: Rectangle {
            required property int index
            readonly property bool active: _private.phase === index
            width: 6
            height: 6
            radius: 3
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            color: Theme.palette.onSurface3
            opacity: active ? 1.0 : 0.6
            scale: active ? 1.2 : 1.0
            Behavior on scale { NumberAnimation { duration: root.phaseDuration * 1000; easing.type: Easing.InOutQuad } }
            Behavior on opacity { NumberAnimation { duration: root.phaseDuration * 1000; easing.type: Easing.InOutQuad } }
        }
    }
}
