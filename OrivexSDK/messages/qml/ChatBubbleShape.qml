import QtQuick
import QtQuick.Shapes

// The outline of a chat bubble filled with `fillColor`: 18-point corners; a
// user's bubble has a small tail at its bottom-right corner that reaches 4
// points past the right edge.
// The body is a plain rounded rectangle, drawn in the same frame as the text
// it holds; only the tail is a path (no layer, so it has no frame of delay
// either).
Item {
    id: root

    property bool isFromUser: false
    property color fillColor: "transparent"

    readonly property real r: 18

    Rectangle {
        objectName: "orivex_bubble_body"
        anchors.fill: parent
        radius: Math.min(root.r, height / 2)
        color: root.fillColor
        antialiasing: true
    }

    // The tail fills the bottom-right corner the rounded body leaves open and
    // curls out past the edge.
    Shape {
        objectName: "orivex_bubble_tail"
        visible: root.isFromUser && root.height >= root.r
        x: root.width - root.r
        y: root.height - root.r
        width: root.r + 4
        height: root.r

        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillColor: root.fillColor
            startX: 0
            startY: 0

            PathLine { x: root.r; y: 0 }
            PathQuad { x: root.r - 4; y: root.r - 6; controlX: root.r; controlY: root.r - 6 }
            PathQuad { x: root.r + 4; y: root.r - 2; controlX: root.r - 2; controlY: root.r - 2 }
            PathQuad { x: root.r - 6; y: root.r; controlX: root.r + 2; controlY: root.r }
            PathLine { x: 0; y: root.r }
            PathLine { x: 0; y: 0 }
        }
    }
}
