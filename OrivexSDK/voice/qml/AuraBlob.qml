import QtQuick

// One soft disc of the aura: a disc of diameter min(frameWidth,
// frameHeight) in `color`, softened outwards by `blur` (the item is 4 * blur
// larger than its frame on each axis), drawn once; the aura moves, scales
// and turns it.
Canvas {
    id: root

    property color color: "transparent"
    property real frameWidth: 0
    property real frameHeight: 0
    property real blur: 8

    width: frameWidth + 4 * blur
    height: frameHeight + 4 * blur

    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onBlurChanged: requestPaint()
    renderStrategy: Canvas.Immediate

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const r = Math.min(root.frameWidth, root.frameHeight) / 2
        const outer = r + 2 * root.blur
        if (outer <= 0)
            return
        const c = root.color
        const g = ctx.createRadialGradient(width / 2, height / 2, 0, width / 2, height / 2, outer)
        g.addColorStop(0, Qt.rgba(c.r, c.g, c.b, 1))
        g.addColorStop(Math.max(0, (r - root.blur) / outer), Qt.rgba(c.r, c.g, c.b, 0.95))
        g.addColorStop(r / outer, Qt.rgba(c.r, c.g, c.b, 0.5))
        g.addColorStop(1, Qt.rgba(c.r, c.g, c.b, 0))
        ctx.fillStyle = g
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, outer, 0, 2 * Math.PI)
        ctx.fill()
    }
}
