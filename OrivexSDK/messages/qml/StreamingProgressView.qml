import QtQuick
import Orivex.Theme
import Orivex.Messages

// The progress text the agent streams, followed by the in-progress stars,
// uncovered from left to right when it arrives and again for every new text.
// The cover starts at the launcher's last written width.
Item {
    id: root

    required property string message
    property real maskWidth: 300

    readonly property bool isUnmasking: _private.isUnmasking

    QtObject {
        id: _private
        property bool isUnmasking: false
        property bool animate: true
    }

    objectName: "streamingProgressView"
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Component.onCompleted: _private.isUnmasking = true
    onMessageChanged: {
        _private.animate = false
        _private.isUnmasking = false
        _private.animate = true
        _private.isUnmasking = true
    }

    Item {
        objectName: "streamingCover"
        clip: true
        height: row.implicitHeight
        width: Math.max(0, root.width - (_private.isUnmasking ? 0 : root.maskWidth))
        Behavior on width {
            enabled: _private.animate
            NumberAnimation { duration: 1000; easing.type: Easing.InOutQuad }
        }
        Row {
            id: row
            width: root.width
            spacing: 8
            Text {
                id: progressText
                objectName: "marvane_streaming_progress_text"
                width: Math.min(implicitWidth, row.width - indicator.width - 8)
                text: root.message
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 16
                // The bar's literal text colour is for a light bar; a dark
                // bar takes the theme's text colour so the text stays legible.
                color: Theme.dark ? Theme.palette.onSurface1 : Theme.hex("#181818")
            }
            ProgressIndicator {
                id: indicator
                anchors.bottom: progressText.baseline
                anchors.bottomMargin: -1
                Accessible.ignored: true
            }
        }
    }
}
