import QtQuick
import Orivex.Theme

// The first `limit` views of `components` stacked, a 1-point divider between
// two rows. Rows are added and dropped at the end as `components` grows and
// shrinks, so the views shown before stay.
Column {
    id: root

    property var components: []
    property int limit: 3

    spacing: 0
    width: parent ? parent.width : implicitWidth

    function syncRows() {
        const wanted = Math.max(0, Math.min(root.limit, root.components.length))
        while (rows.count < wanted)
            rows.append({})
        if (rows.count > wanted)
            rows.remove(wanted, rows.count - wanted)
    }
    onComponentsChanged: syncRows()
    onLimitChanged: syncRows()
    Component.onCompleted: syncRows()

    ListModel {
        id: rows
    }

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
                visible: row.index < Math.min(root.limit, root.components.length) - 1
                width: parent.width
                height: 1
                color: Theme.palette.surfaceContainer3
                Accessible.ignored: true
            }
        }
    }
}
