import QtQuick
import Orivex.Theme
import Orivex.Messages

// One timed step: its text with an in-progress indicator that becomes a
// green check mark. The step starts `delay` seconds after the row appears and
// completes `duration` seconds later; an infinite duration never completes.
// With hideOnCompletion the row shows only while its step runs. A screen
// reader hears the text when the step starts, while the creator is visible.
Row {
    id: root

    required property string description
    property string accessibilityLabel: root.description
    property real delay: 0
    property real duration: Infinity
    property bool hideOnCompletion: false
    // The creator's visibility; only gates the announcement.
    property bool isVisible: true

    readonly property bool isAnimating: _private.isAnimating
    readonly property bool animationComplete: _private.animationComplete

    QtObject {
        id: _private
        property bool isAnimating: false
        property bool animationComplete: false
        // Milliseconds a Timer can hold; anything longer never arrives.
        readonly property real maxInterval: 2147483647
    }

    spacing: 8
    // The line keeps its height without a text: the positioner skips an empty
    // (zero-width) label, and the indicator hangs from the label's baseline.
    height: Math.max(label.implicitHeight, label.baselineOffset + 1)
    opacity: !root.hideOnCompletion ? 1 : (_private.animationComplete ? 0 : (_private.isAnimating ? 1 : 0))

    Component.onCompleted: {
        const start = Math.max(0, root.delay) * 1000
        if (isFinite(start) && start <= _private.maxInterval) {
            startTimer.interval = start
            startTimer.start()
        }
        const end = (Math.max(0, root.delay) + Math.max(0, root.duration)) * 1000
        if (isFinite(end) && end <= _private.maxInterval) {
            endTimer.interval = end
            endTimer.start()
        }
    }

    Timer {
        id: startTimer
        onTriggered: {
            _private.isAnimating = true
            if (PlatformFeedback.screenReaderRunning && root.isVisible)
                PlatformFeedback.announce(root.description)
        }
    }
    Timer {
        id: endTimer
        onTriggered: _private.animationComplete = true
    }

    Text {
        id: label
        objectName: "progressRowText"
        text: root.description
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 16
        color: Theme.palette.onSurface1
        Accessible.role: Accessible.StaticText
        Accessible.name: root.accessibilityLabel
    }
    ProgressIndicator {
        objectName: "progressRowIndicator"
        visible: !_private.animationComplete
        anchors.bottom: label.baseline
        anchors.bottomMargin: -1
        Accessible.ignored: true
    }
    Icon {
        objectName: "progressRowCheck"
        visible: _private.animationComplete
        name: "utility/check"
        size: Theme.iconXxSmall
        color: Theme.hex("#2E844A")
        anchors.bottom: label.baseline
        anchors.bottomMargin: -0.16 * height
        Accessible.ignored: true
    }
}
