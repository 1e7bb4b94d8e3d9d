import QtQuick
import Orivex.Theme

// A circular progress indicator: a three-quarter arc turning in `color`.
Item {
    id: root

    property color color: Theme.palette.onSurface2
    property real lineWidth: Math.max(2, width / 12)
    property bool running: true

    implicitWidth: 24
    implicitHeight: 24
    visible: root.running
    Accessible.role: Accessible.Indicator
    Accessible.name: Theme.localized("QX_ACCESSIBILITY_IN_PROGRESS")

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = root.lineWidth
            ctx.lineCap = "round"
            ctx.strokeStyle = root.color
            const r = Math.min(width, height) / 2 - root.lineWidth
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.running && root.visible
        }
    }
    onColorChanged: canvas.requestPaint()
    onWidthChanged: canvas.requestPaint()
}
