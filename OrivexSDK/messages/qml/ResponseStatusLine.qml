import QtQuick
import Orivex.Theme

// While the agent works: its latest progress text followed by the sparkle
// stars; a status longer than two lines is cut with the stars below it.
//
// A line starts in the cut form. While cut, a probe measures the full status:
// once it fits in two lines the line switches to the flowing form for good,
// so a later, longer status wraps over more lines instead of jumping back.
// Only a new line starts cut again.
Item {
    id: root

    property string status: ""

    readonly property var items: root.status.split(" ").filter(w => w.length > 0)
    // The cut form is showing.
    readonly property bool isTruncated: root.status !== "" && _private.isTruncated

    implicitHeight: visible ? (root.isTruncated ? cutColumn.implicitHeight : flow.implicitHeight) + 2 : 0
    objectName: "marvane_response_status"
    Accessible.name: root.status !== "" ? root.status : Theme.localized("QX_A11Y_PROCESSING")

    QtObject {
        id: _private
        // Cleared once, when the probe finds the status fits two lines.
        property bool isTruncated: true
        // The probe has laid its text out (its line count means something).
        property bool completed: false
    }
    Component.onCompleted: _private.completed = true

    // The probe: the full status at the line's width, without a line limit.
    Text {
        id: probe
        visible: false
        width: root.width
        text: root.status
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 16
        font.family: Theme.bodyScale2Regular.family
        readonly property bool fits: _private.completed && root.width > 0 && probe.text === root.status && probe.lineCount <= 2
        // Latched: once the status fits, the flowing form stays.
        onFitsChanged: if (probe.fits) _private.isTruncated = false
    }

    Column {
        id: cutColumn
        y: 2
        visible: root.isTruncated
        spacing: 8
        Text {
            id: cut
            objectName: "statusCutText"
            width: root.width
            text: root.status
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.palette.onSurface1
            font.pixelSize: 16
            font.family: Theme.bodyScale2Regular.family
        }
        ProgressIndicator {}
    }

    // Word by word, bottom-aligned in each row, the stars after the last word.
    WrapLayout {
        id: flow
        objectName: "statusFlow"
        y: 2
        visible: !root.isTruncated
        width: root.width
        horizontalSpacing: 3.5
        verticalSpacing: 1.0
        Repeater {
            model: root.items
            delegate: Text {
                required property var modelData
                objectName: "statusWord"
                text: modelData
                textFormat: Text.PlainText
                color: Theme.palette.onSurface1
                font.pixelSize: 16
                font.family: Theme.bodyScale2Regular.family
            }
        }
        ProgressIndicator {
            objectName: "statusSparkles"
            leftPadding: 2.5
            bottomPadding: 2.5
        }
    }
}
