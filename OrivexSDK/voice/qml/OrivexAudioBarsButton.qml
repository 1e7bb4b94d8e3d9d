import QtQuick
import Orivex.Theme

// The round sound-bars button that leads into the live voice mode. Up to
// three bars; bounces once when it appears and when a touch begins, and
// optionally moves the bars at random while shown. Its touch area is at
// least 44 x 44.
KeyboardButton {
    id: root

    // [{ height: 6.72, color: ... }, ...]; only the first three are drawn.
    property var barConfigurations: [{ height: 6.72, color: Theme.palette.onSurface3 },
                                     { height: 9.6, color: Theme.palette.onSurface3 },
                                     { height: 7.68, color: Theme.palette.onSurface3 }]
    property color circleColor: Theme.palette.surfaceContainer3
    // "clear" (outline in circleColor) or "button" (fillColor with borderColor).
    property string backgroundStyle: "clear"
    property color fillColor: Theme.palette.surfaceContainer1
    property color borderColor: Theme.palette.border1
    property real buttonSize: 32
    property bool showAppearanceAnimation: true
    property bool showPermanentAnimation: false
    property bool showTapAnimation: true

    readonly property var barScales: _private.barScales
    readonly property bool permanentTimerRunning: permanent.running
    // A bounce is under way (its bars have not all settled yet).
    readonly property bool bouncing: _private.bouncingBars > 0

    objectName: "orivexVoiceButton"
    implicitWidth: Math.max(44, root.buttonSize)
    implicitHeight: Math.max(44, root.buttonSize)
    focusRadius: width / 2
    Accessible.name: Theme.localized("QX_VOICE_ASSISTANT_BUTTON")
    Accessible.description: Theme.localized("QX_VOICE_ASSISTANT_HINT")

    QtObject {
        id: _private
        property var barScales: [1.0, 1.0, 1.0]
        property bool touchBounced: false
        property int bouncingBars: 0

        function setScale(i, value) {
            if (i < 0 || i >= barScales.length)
                return
            const next = barScales.slice()
            next[i] = value
            barScales = next
        }
        function bounce(delay) {
            for (let i = 0; i < barScales.length; ++i) {
                if (bounceTimer.createObject(root, { index: i, interval: Math.max(1, delay + i * 100) }))
                    ++bouncingBars
            }
        }
        function stop() {
            permanent.stop()
            barScales = [1.0, 1.0, 1.0]
        }
        function appear() {
            if (root.showAppearanceAnimation)
                bounce(500)
            if (root.showPermanentAnimation) {
                stop()
                permanent.start()
            }
        }
    }

    Component {
        id: bounceTimer
        Timer {
            property int index
            property bool settling: false
            running: true
            onTriggered: {
                if (!settling) {
                    _private.setScale(index, 1.3)
                    settling = true
                    interval = 300
                    start()
                } else {
                    _private.setScale(index, 1.0)
                    _private.bouncingBars = Math.max(0, _private.bouncingBars - 1)
                    destroy()
                }
            }
        }
    }

    Timer {
        id: permanent
        interval: 300
        repeat: true
        onTriggered: _private.barScales = [0.6 + Math.random() * 0.8, 0.6 + Math.random() * 0.8, 0.6 + Math.random() * 0.8]
    }

    // Appearing (also again after being hidden, as in the input bar when
    // voice is switched on) bounces the bars; disappearing stops them.
    Component.onCompleted: if (root.visible) _private.appear()
    onVisibleChanged: root.visible ? _private.appear() : _private.stop()
    Component.onDestruction: _private.stop()

    onPressedChanged: {
        if (root.pressed && !_private.touchBounced) {
            _private.touchBounced = true
            if (root.showTapAnimation)
                _private.bounce(0)
        } else if (!root.pressed) {
            _private.touchBounced = false
        }
    }

    // One sound bar, the index-th of barConfigurations.
    component SoundBar: Item {
        id: bar
        required property int index
        width: 2
        height: root.barConfigurations[bar.index].height
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        Rectangle {
            width: 2
            height: parent.height
            radius: 1
            color: root.barConfigurations[bar.index].color
            transform: Scale {
                origin.y: root.barConfigurations[bar.index].height
                yScale: bar.index < _private.barScales.length ? _private.barScales[bar.index] : 1.0
                Behavior on yScale { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
            }
        }
    }

    contentItem: Item {
        scale: root.pressed ? 0.95 : 1.0
        opacity: root.pressed ? 0.7 : 1.0
        Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.InOutQuad } }
        Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.InOutQuad } }

        Rectangle {
            objectName: "orivexVoiceButtonCircle"
            anchors.centerIn: parent
            width: root.buttonSize
            height: root.buttonSize
            radius: width / 2
            color: root.backgroundStyle === "button" ? root.fillColor : "transparent"
            border.width: 1
            border.color: root.backgroundStyle === "button" ? root.borderColor : root.circleColor
        }
        Row {
            anchors.centerIn: parent
            spacing: 4
            Repeater {
                objectName: "orivexVoiceButtonBars"
                model: Math.min(root.barConfigurations.length, 3)
                SoundBar {}
            }
        }
    }
    background: Item {}
}
