import QtQuick
import Orivex.Theme

// Three sparkle stars (10, 12, 10) that pulse one after another, 0.15 s
// apart, shrinking to 0.6 and back in 0.4 s each way, for as long as shown.
Row {
    id: root

    spacing: 2
    Accessible.ignored: true

    Repeater {
        model: [10, 12, 10]
        delegate: Item {
            id: star
            required property int index
            required property var modelData
            width: modelData
            height: 12

            Text {
                id: glyph
                anchors.centerIn: parent
                text: "\u2726"
                color: Theme.palette.accent1
                font.pixelSize: star.modelData + 2
                font.family: Theme.bodyScale2Regular.family

                SequentialAnimation on scale {
                    running: root.visible
                    loops: 1
                    PauseAnimation { duration: 150 * star.index }
                    SequentialAnimation {
                        loops: Animation.Infinite
                        NumberAnimation { from: 1.0; to: 0.6; duration: 400; easing.type: Easing.OutQuad }
                        NumberAnimation { from: 0.6; to: 1.0; duration: 400; easing.type: Easing.InQuad }
                    }
                }
            }
        }
    }
}
