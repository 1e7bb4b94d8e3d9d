import QtQuick

// The outline of a chat bubble filled with `fillColor`: 18-point corners; a
// user's bubble has a small tail at its bottom-right corner that reaches 4
// points past the right edge.
// Everything is plain rectangles, drawn in the same frame as the text the
// bubble holds. The tail is not a QtQuick.Shapes path on purpose: under the
// software scene graph a Shape that a clipping ancestor (the message list)
// hides completely is painted unclipped, so a bubble scrolled just out of the
// list left its tail over the bar above it.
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

    // The tail squares the bottom-right corner the rounded body leaves open
    // and ends in a short flick out past the edge. It clips to its own box,
    // which keeps the flick from showing below the bubble's bottom.
    Item {
        objectName: "orivex_bubble_tail"
        visible: root.isFromUser && root.height >= root.r
        x: root.width - root.r
        y: root.height - root.r
        width: root.r + 5
        height: root.r
        clip: true

        // The body's edge bends in to a notch 4 points inside it...
        Rectangle {
            width: root.r
            height: root.r - 6
            radius: 4
            color: root.fillColor
            antialiasing: true
        }
        Rectangle {
            y: root.r - 7
            width: root.r - 3
            height: 7
            color: root.fillColor
        }
        // ...below which the flick, a thin pill tilted upwards, runs out to
        // its tip 4 points past the edge and 2 above the bottom.
        Rectangle {
            x: root.r - 7.85
            y: root.r - 2.35
            width: 12
            height: 3
            radius: 1.5
            rotation: -15
            color: root.fillColor
            antialiasing: true
        }
    }
}
