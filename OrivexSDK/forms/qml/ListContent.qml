import QtQuick
import Orivex.Theme

// The first `limit` views of `components` stacked, a 1-point divider between
// two rows.
Column {
    id: root

    property var components: []
    property int limit: 3

    spacing: 0
    width: parent ? parent.width : implicitWidth

    // One entry per shown row: a list that grows gains rows and keeps the
    // ones it has (a count as model would make every row anew).
    ListModel {
        id: rows
    }
    QtObject {
        id: _private
        readonly property int shown: Math.max(0, Math.min(root.limit, root.components.length))
        onShownChanged: syncRows()
        function syncRows() {
            while (rows.count > shown)
                rows.remove(rows.count - 1)
            while (rows.count < shown)
                rows.append({ position: rows.count })
        }
    }
    Component.onCompleted: _private.syncRows()

    Repeater {
        model: rows
        delegate: Column {
            id: row
            required property int index
            width: root.width
            Loader {
                width: parent.width
                sourceComponent: root.components[row.index]
            }
            Rectangle {
                objectName: "record_list_divider"
                visible: row.index < _private.shown - 1
                width: parent.width
                height: 1
                color: Theme.palette.surfaceContainer3
                Accessible.ignored: true
            }
        }
    }
}
