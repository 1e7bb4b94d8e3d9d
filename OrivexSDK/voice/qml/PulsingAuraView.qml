import QtQuick
import Orivex.Theme
import Orivex.Voice

// The voice screen's aura: per colour one layer of four blobs and eight
// wisps in endless slow motion (each element glides linearly between its
// poses at phase 0 and 360, 6 s each way), scaled by the agent's speech
// level (1 + 0.5 * sqrt(level), eased out over 0.5 s), around a circle with
// the avatar. The error state hides the aura and shows a breathing disc.
Item {
    id: root

    property color background: Theme.palette.surface1
    property color circleContent: Theme.palette.surface1
    property string imageName: "avatar"
    property url image
    property color imageColor: Theme.palette.accent8
    property var auraColors: []
    property real auraPulseSize: 1.0
    property AudioLevelProvider audioLevel: null
    property bool isErrorState: false
    property color circleErrorColor: Theme.palette.onDisabled1
    property real circleSizeRatio: 0.5

    readonly property real audioReactiveScale: _private.audioReactiveScale
    readonly property real circleDiameter: _private.c
    readonly property real phase: _private.phase

    QtObject {
        id: _private
        readonly property real m: Math.min(root.width, root.height)
        readonly property real c: m * root.circleSizeRatio
        readonly property real a: 1.25 * c
        readonly property real baseAuraPulseSize: root.auraPulseSize
        property real audioReactiveScale: 1.0
        property real phase: 0
        property real errorPulsePhase: 0
        readonly property real deg: Math.PI / 180

        function levelChanged() {
            audioReactiveScale = root.audioLevel ? root.audioLevel.scaleForLevel(root.audioLevel.audioLevel) : 1.0
        }

        // A pose is [scale x, scale y, offset x, offset y, rotation in
        // degrees, opacity].
        // Pose of blob j of layer i, of size s, at phase p (degrees).
        function blobPose(i, j, s, p) {
            const th = (p + 45 * j + 30 * i) * deg
            return [1 + 0.3 * Math.sin(0.6 * th), 1 + 0.4 * Math.cos(0.8 * th),
                    0.15 * s * Math.cos(j * Math.PI / 2 + 0.2 * th), 0.15 * s * Math.sin(j * Math.PI / 2 + 0.3 * th),
                    90 * j + 0.1 * p, 1]
        }
        // Pose of wisp k of a layer of size s at phase p.
        function wispPose(k, s, p) {
            const g = 1.618033988749 * k
            const v = 1 + 0.5 * Math.sin(2.39996 * k)
            const G = 37.5 * g
            const a = (p * v + G) * deg
            const u = 2 * Math.cos(0.9 * a) + 3.5 * Math.sin(0.4 * a)
            const t1 = (45 * k + u) * deg
            const t4 = (90 + 45 * k + u) * deg
            const phi = 15 * Math.cos(1.4 * a + 1.3 * k) + 25 * Math.sin(0.2 * G + 0.7 * a) + 8 * Math.sin(0.5 * G + 2.8 * a)
            const t3 = t1 + phi * deg
            const B = 1 + 0.3 * Math.sin(0.09 * p + g) + 0.2 * Math.cos(0.6 * a) + 0.12 * (Math.sin(0.5 * a) + 0.6 * Math.cos(0.7 * a))
            const R = 0.45 * s + 0.3 * s * B
            const D = Math.pow(R / s, 1.8)
            const s1 = 0.55 * Math.sin(0.15 * G + 1.6 * a)
            const s2 = 0.25 * Math.sin(5.7 * a + 1.7 * k)
            const L = R * 0.12 * Math.sin(0.8 * a) * D
            const J = 1.4 * 0.22 * s * D * (0.35 * Math.cos(0.08 * G + 2.4 * a) + s1 + 0.15 * Math.sin(4.1 * a + 1.1 * k))
            const x = 0.45 * s * Math.cos(t1) + 0.3 * s * B * Math.cos(t3) + L * Math.cos(1.2 * a) + J * Math.cos(t4)
            const y = 0.45 * s * Math.sin(t1) + 0.3 * s * B * Math.sin(t3) + L * Math.sin(1.2 * a) + J * Math.sin(t4)
            const sx = 0.35 + 0.15 * Math.sin(0.4 * G + 0.11 * p * v) + 0.08 * Math.cos(2.1 * k + 0.27 * p)
            const sy = (1.6 + 0.35 * Math.sin(0.25 * G + 0.09 * p * v) + 0.2 * Math.cos(0.14 * p + 1.7 * k))
                     * (1.5 + 1.5 * Math.sin(0.7 * a * v) + 0.9 * Math.sin(0.1 * G + 1.9 * a) + 0.5 * Math.sin(0.2 * G + 3.4 * a)
                        + s2 + 0.15 * Math.cos(2.3 * k + 7.3 * a))
            const r = 0.6 * (15 * Math.cos(1.4 * a + 1.3 * k) + 25 * Math.sin(0.2 * G + 0.7 * a)) + 12 * Math.sin(0.85 * a)
                    + 10 * s2 + 22 * s1 + 0.18 * p * v + 45 * k + u + 18 * Math.sin(0.6 * a + 0.3 * G) + 9 * Math.cos(0.9 * k + 1.2 * a)
            return [sx, sy, x, y, r, 0.82 + 0.12 * Math.sin(2.7 * a + 0.3 * G)]
        }
        function mix(p0, p1, t) {
            return p0.map((v, n) => v + (p1[n] - v) * t)
        }
    }

    Connections {
        target: root.audioLevel
        function onAudioLevelChanged() { _private.levelChanged() }
    }
    onAudioLevelChanged: _private.levelChanged()
    onIsErrorStateChanged: {
        phaseMotion.stop()
        _private.phase = 0
        _private.errorPulsePhase = 0
        if (!root.isErrorState)
            restart.start()
    }
    Component.onCompleted: {
        _private.levelChanged()
        start.start()
    }

    Timer { id: start; interval: 200; onTriggered: phaseMotion.start() }
    Timer { id: restart; interval: 250; onTriggered: phaseMotion.start() }

    SequentialAnimation {
        id: phaseMotion
        loops: Animation.Infinite
        NumberAnimation { target: _private; property: "phase"; from: 0; to: 360; duration: 6000 }
        NumberAnimation { target: _private; property: "phase"; from: 360; to: 0; duration: 6000 }
    }

    Rectangle {
        anchors.fill: parent
        color: root.background
    }

    Item {
        id: aura
        objectName: "orivex_aura_group"
        width: 1.1 * _private.a
        height: width
        anchors.centerIn: parent
        opacity: root.isErrorState ? 0 : 1
        scale: _private.audioReactiveScale
        Behavior on scale { NumberAnimation { duration: 500; easing.type: Easing.OutQuad } }
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

        Repeater {
            model: root.auraColors.length
            Item {
                id: auraLayer
                required property int index
                objectName: "orivex_aura_layer_" + index
                readonly property real size: (0.8 + 0.15 * index) * _private.a * _private.baseAuraPulseSize
                readonly property real blur: 8 + 4 * index
                width: size
                height: size
                anchors.centerIn: parent
                opacity: 0.7 - 0.15 * index

                Repeater {
                    model: 4
                    AuraBlob {
                        id: blob
                        required property int index
                        // A pose, as _private makes them.
                        readonly property list<real> pose: _private.mix(_private.blobPose(auraLayer.index, blob.index, auraLayer.size, 0),
                                                                        _private.blobPose(auraLayer.index, blob.index, auraLayer.size, 360),
                                                                        _private.phase / 360)
                        frameWidth: 0.7 * auraLayer.size
                        frameHeight: 0.9 * auraLayer.size
                        blur: auraLayer.blur
                        x: (auraLayer.width - width) / 2
                        y: (auraLayer.height - height) / 2
                        // Scale, then offset, then rotation about the frame's centre: the
                        // rotation also turns the offset.
                        transform: [
                            Scale { origin.x: blob.width / 2; origin.y: blob.height / 2; xScale: blob.pose[0]; yScale: blob.pose[1] },
                            Translate { x: blob.pose[2]; y: blob.pose[3] },
                            Rotation { origin.x: blob.width / 2; origin.y: blob.height / 2; angle: blob.pose[4] }
                        ]
                        color: root.auraColors[blob.index % root.auraColors.length]
                    }
                }
                Repeater {
                    model: 8
                    AuraBlob {
                        id: wisp
                        required property int index
                        // A pose, as _private makes them.
                        readonly property list<real> pose: _private.mix(_private.wispPose(wisp.index, auraLayer.size, 0),
                                                                        _private.wispPose(wisp.index, auraLayer.size, 360),
                                                                        _private.phase / 360)
                        frameWidth: 0.1 * auraLayer.size
                        frameHeight: 1.2 * auraLayer.size
                        blur: auraLayer.blur
                        x: (auraLayer.width - width) / 2
                        y: (auraLayer.height - height) / 2
                        opacity: wisp.pose[5]
                        // Scale, then offset, then rotation about the frame's centre: the
                        // rotation also turns the offset.
                        transform: [
                            Scale { origin.x: wisp.width / 2; origin.y: wisp.height / 2; xScale: wisp.pose[0]; yScale: wisp.pose[1] },
                            Translate { x: wisp.pose[2]; y: wisp.pose[3] },
                            Rotation { origin.x: wisp.width / 2; origin.y: wisp.height / 2; angle: wisp.pose[4] }
                        ]
                        color: root.auraColors[wisp.index % root.auraColors.length]
                    }
                }
            }
        }
    }

    Item {
        id: circle
        objectName: "orivex_aura_circle"
        readonly property real d0: root.isErrorState ? 0.7 * _private.c : _private.c
        width: d0
        height: d0
        anchors.centerIn: parent
        Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

        Rectangle {
            objectName: "orivex_aura_error_disc"
            anchors.centerIn: parent
            readonly property real factor: 0.95 + 0.1 * _private.errorPulsePhase
            width: parent.width * factor
            height: width
            radius: width / 2
            color: root.circleErrorColor
            opacity: root.isErrorState ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 300 } }
            SequentialAnimation {
                running: root.isErrorState
                loops: Animation.Infinite
                NumberAnimation { target: _private; property: "errorPulsePhase"; from: 0; to: 1; duration: 1000; easing.type: Easing.InOutQuad }
                NumberAnimation { target: _private; property: "errorPulsePhase"; from: 1; to: 0; duration: 1000; easing.type: Easing.InOutQuad }
            }
        }

        Item {
            anchors.fill: parent
            opacity: root.isErrorState ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: 300 } }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: root.circleContent
            }
            Image {
                objectName: "orivex_aura_image"
                anchors.centerIn: parent
                width: 0.44 * parent.width
                height: width
                fillMode: Image.PreserveAspectFit
                source: SessionImages.source(String(root.image) !== "" ? root.image
                      : root.imageName !== "" ? "qrc:/orivex/images/" + root.imageName + ".png" : "")
                sourceSize.width: 256
                sourceSize.height: 256
            }
        }
    }
}
