import QtQuick
import Orivex.Theme

// The bubble in place of a failed answer: the error icon level with the
// middle of the first line of the error text, on the error container colour.
// `error` is shown in preference to `text`; with neither nothing is drawn.
// The error colour is used for the text and icon only where it reads on the
// container (4.5:1); a palette whose pair falls short gets the readable ink.
Item {
    id: root

    property var text: undefined
    property var error: undefined

    readonly property bool hasContent: _private.shown !== undefined && _private.shown !== null

    QtObject {
        id: _private
        readonly property var shown: (root.error !== undefined && root.error !== null) ? root.error : root.text
        readonly property color ink: Theme.contrastRatio(Theme.palette.error1, Theme.palette.errorContainer1) >= 4.5
                                     ? Theme.palette.error1 : Theme.readableOn(Theme.palette.errorContainer1)
    }

    objectName: "marvane_response"
    visible: root.hasContent
    implicitWidth: 360
    implicitHeight: root.hasContent ? bubble.height : 0

    Rectangle {
        id: bubble
        objectName: "card_error"
        width: root.width
        height: message.implicitHeight + 24
        radius: 12
        color: Theme.palette.errorContainer1

        Icon {
            objectName: "errorIcon"
            x: 12
            // Centre of the first line of the text.
            y: 12 + (metrics.height - height) / 2
            name: "utility/error"
            size: 20
            color: _private.ink
            Accessible.ignored: true
        }
        FontMetrics {
            id: metrics
            font: message.font
        }
        KestrinTextView {
            id: message
            objectName: "marvane_message_error"
            x: 12 + 20 + 8
            y: 12
            width: parent.width - x - 24
            text: root.hasContent ? String(_private.shown) : ""
            font: Theme.bodyScale2Regular
            lineSpacing: 2
            foregroundColor: _private.ink
            backgroundColor: Theme.palette.errorContainer1
        }
    }
}
