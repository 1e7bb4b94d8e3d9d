import QtQuick
import Orivex.Theme

// While the agent works: its latest progress text followed by the sparkle
// stars; a status longer than two lines is cut with the stars below it.
Item {
    id: root

    property string status: ""

    readonly property var items: root.status.split(" ").filter(w => w.length > 0)

    implicitHeight: visible ? (cut.visible ? cutColumn.implicitHeight : flow.implicitHeight) + 2 : 0
    objectName: "marvane_response_status"
    Accessible.name: root.status !== "" ? root.status : Theme.localized("QX_A11Y_PROCESSING")

    QtObject {
        id: _private
        // The status needs more than two lines at this width.
        readonly property bool truncated: probe.lineCount > 2
    }

    Text {
        id: probe
        visible: false
        width: root.width
        text: root.status
        wrapMode: Text.Wrap
        font.pixelSize: 16
        font.family: Theme.bodyScale2Regular.family
    }

    Column {
        id: cutColumn
        y: 2
        visible: cut.visible
        spacing: 8
        Text {
            id: cut
            visible: root.status !== "" && _private.truncated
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

    Flow {
        id: flow
        y: 2
        visible: !cut.visible
        width: root.width
        spacing: 3.5
        Repeater {
            model: root.items
            delegate: Text {
                required property var modelData
                text: modelData
                textFormat: Text.PlainText
                color: Theme.palette.onSurface1
                font.pixelSize: 16
                font.family: Theme.bodyScale2Regular.family
            }
        }
        ProgressIndicator {
            topPadding: 6
            leftPadding: 2.5
        }
    }
}
