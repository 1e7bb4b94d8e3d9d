// A rich-text table (RichTextTable) whose cells hold the former rows;
// kept for bench_link_stepping only.

import QtQuick
import Orivex.Theme

// A table of parsed rich text: cells share the width of their row, all cells
// of a row take the row's height; a grey line around each cell and a dark one
// around the table when the table's style asks for a border.
Rectangle {
    id: root
    property var rows: []
    property bool hasBorder: false
    property color textColor: Theme.palette.onSurface1
    property real baseFontSize: 16
    signal linkActivated(string link)

    objectName: "richTextTable"
    implicitWidth: width
    implicitHeight: grid.implicitHeight + (hasBorder ? 2 : 0)
    color: "transparent"
    border.width: hasBorder ? 1 : 0
    border.color: Theme.palette.onSurface1

    Column {
        id: grid
        x: root.hasBorder ? 1 : 0
        y: x
        width: root.width - 2 * x
        spacing: 0
        Repeater {
            model: root.rows
            delegate: Row {
                id: tableRow
                required property var modelData
                readonly property int cellCount: Math.max(1, modelData.length)
                readonly property real cellWidth: (grid.width - (cellCount - 1) * Theme.spacing1) / cellCount
                property real rowHeight: 0
                spacing: Theme.spacing1
                Repeater {
                    id: cells
                    model: tableRow.modelData
                    delegate: Rectangle {
                        required property var modelData
                        width: tableRow.cellWidth
                        height: Math.max(cellBlocks.contentHeight + 4, tableRow.rowHeight)
                        color: "transparent"
                        border.width: root.hasBorder ? 1 : 0
                        border.color: Theme.palette.border2
                                                // By URL: the cells' blocks may hold tables again.
                        Loader {
                            id: cellBlocks
                            x: 2
                            y: 2
                            width: parent.width - 4
                            readonly property real contentHeight: item ? (item as Item).implicitHeight : 0
                            source: Qt.resolvedUrl("FormerRichTextBlocks.qml")
                            onLoaded: {
                                item.width = Qt.binding(() => cellBlocks.width)
                                item.model = parent.modelData
                                item.textColor = Qt.binding(() => root.textColor)
                                item.baseFontSize = Qt.binding(() => root.baseFontSize)
                                item.linkActivated.connect(root.linkActivated)
                            }
                            onContentHeightChanged: tableRow.rowHeight = Math.max(tableRow.rowHeight, contentHeight + 4)
                        }
                    }
                }
            }
        }
    }
}
