import QtQuick
import Orivex.Theme

// A plain text block stretched to the available width, leading-aligned and
// wrapping. `lineSpacing` adds space between lines; undefined leaves the
// font's own spacing (0 is applied). `maximumLineCount` limits the lines, the
// last one elided.
Rectangle {
    id: root

    property string text: ""
    property font font: Theme.bodyScale1Regular
    property var lineSpacing: undefined
    property color foregroundColor: Theme.palette.onSurface1
    property color backgroundColor: "transparent"
    property alias maximumLineCount: label.maximumLineCount

    objectName: "kestrinTextView"
    color: root.backgroundColor
    width: parent ? parent.width : implicitWidth
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    FontMetrics {
        id: metrics
        font: root.font
    }

    Text {
        id: label
        objectName: "kestrinTextViewText"
        width: root.width
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        font: root.font
        color: root.foregroundColor
        lineHeightMode: root.lineSpacing === undefined ? Text.ProportionalHeight : Text.FixedHeight
        lineHeight: root.lineSpacing === undefined ? 1.0 : metrics.height + root.lineSpacing
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
