import QtQuick
import QtQuick.Shapes

// The outline of a chat bubble filled with `fillColor`: 18-point corners; a
// user's bubble has a small tail at its bottom-right corner that reaches 4
// points past the right edge.
Shape {
    id: root

    property bool isFromUser: false
    property color fillColor: "transparent"

    readonly property real r: 18
    readonly property real w: width
    readonly property real h: height

    layer.enabled: true
    layer.samples: 4

    ShapePath {
        strokeWidth: -1
        strokeColor: "transparent"
        fillColor: root.fillColor
        startX: root.r
        startY: 0

        PathLine { x: root.w - root.r; y: 0 }
        PathQuad { x: root.w; y: root.r; controlX: root.w; controlY: 0 }
        PathLine { x: root.w; y: root.h - root.r }
        // The tail (user) or a plain corner.
        PathQuad {
            x: root.isFromUser ? root.w - 4 : root.w - root.r
            y: root.isFromUser ? root.h - 6 : root.h
            controlX: root.w
            controlY: root.isFromUser ? root.h - 6 : root.h
        }
        PathQuad {
            x: root.isFromUser ? root.w + 4 : root.w - root.r
            y: root.isFromUser ? root.h - 2 : root.h
            controlX: root.isFromUser ? root.w - 2 : root.w - root.r
            controlY: root.isFromUser ? root.h - 2 : root.h
        }
        PathQuad {
            x: root.isFromUser ? root.w - 6 : root.w - root.r
            y: root.h
            controlX: root.isFromUser ? root.w + 2 : root.w - root.r
            controlY: root.h
        }
        PathLine { x: root.r; y: root.h }
        PathQuad { x: 0; y: root.h - root.r; controlX: 0; controlY: root.h }
        PathLine { x: 0; y: root.r }
        PathQuad { x: root.r; y: 0; controlX: 0; controlY: 0 }
    }
}
