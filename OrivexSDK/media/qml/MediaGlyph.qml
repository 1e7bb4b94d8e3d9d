import QtQuick
import QtQuick.Shapes

// Play and pause glyphs of the media controls, drawn as shapes.
Item {
    id: root

    property string glyph: "play"
    property color color: "black"
    property real size: 14

    implicitWidth: root.size
    implicitHeight: root.size

    Shape {
        anchors.fill: parent
        visible: root.glyph === "play"
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            fillColor: root.color
            strokeColor: "transparent"
            startX: root.size * 0.18; startY: root.size * 0.08
            PathLine { x: root.size * 0.92; y: root.size * 0.5 }
            PathLine { x: root.size * 0.18; y: root.size * 0.92 }
            PathLine { x: root.size * 0.18; y: root.size * 0.08 }
        }
    }

    Row {
        anchors.centerIn: parent
        visible: root.glyph === "pause"
        spacing: root.size * 0.2
        Repeater {
            model: 2
            Rectangle {
                width: root.size * 0.28
                height: root.size * 0.86
                radius: width / 4
                color: root.color
            }
        }
    }
}
