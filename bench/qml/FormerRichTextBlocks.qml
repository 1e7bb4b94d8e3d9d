// The rich-text rows (RichTextBlocks) with the link stepper as it was before;
// kept for bench_link_stepping only.

import QtQuick
import Orivex.Theme

// Lays out parsed rich-text rows (OrivexRichTextViewModel rows or a table cell's
// rows): one row per chunk, a list prefix before list items, tables as grids.
// Tab steps through the links of each row as through an answer's.
Column {
    id: root
    property var model: []
    property color textColor: Theme.palette.onSurface1
    property real baseFontSize: 16
    signal linkActivated(string link)

    spacing: Theme.spacing1

    Repeater {
        model: root.model
        delegate: Item {
            id: rowItem
            required property var model
            // A row of the view model (roles) or of a cell's list (maps).
            readonly property var row: rowItem.model.modelData !== undefined ? rowItem.model.modelData : rowItem.model
            width: root.width
            // A row with nothing to draw (an emptied list item) takes no room.
            visible: rowItem.row.kind === "table" || rowItem.row.html !== ""
            implicitWidth: rowItem.row.kind === "table" ? tableLoader.implicitWidth : flowRow.implicitWidth
            height: !visible ? 0 : rowItem.row.kind === "table" ? tableLoader.implicitHeight : flowRow.implicitHeight

            Row {
                id: flowRow
                visible: rowItem.row.kind !== "table"
                width: parent.width
                spacing: rowItem.row.prefix ? Theme.spacing1 : 0
                Text {
                    id: prefixText
                    visible: rowItem.row.prefix !== ""
                    text: rowItem.row.prefix
                    textFormat: Text.PlainText
                    color: root.textColor
                    font.family: Theme.fontFamily
                    font.pixelSize: root.baseFontSize
                }
                Text {
                    objectName: "richTextFlow"
                    width: flowRow.width - (prefixText.visible ? prefixText.implicitWidth + flowRow.spacing : 0)
                    text: rowItem.row.html
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    color: root.textColor
                    linkColor: Theme.palette.accent1
                    font.family: Theme.fontFamily
                    font.pixelSize: root.baseFontSize
                    Accessible.role: Accessible.StaticText
                    Accessible.name: rowItem.row.plain !== undefined ? rowItem.row.plain : ""
                    onLinkActivated: link => root.linkActivated(link)
                    // The link the keyboard is on, or "".
                    readonly property alias focusedLink: links.focusedLink
                    FormerLinkStepper {
                        id: links
                        html: rowItem.row.html
                    }
                }
            }
            Loader {
                id: tableLoader
                active: rowItem.row.kind === "table"
                width: parent.width
                sourceComponent: FormerRichTextTable {
                    rows: rowItem.row.rows
                    hasBorder: rowItem.row.hasBorder
                    textColor: root.textColor
                    baseFontSize: root.baseFontSize
                    onLinkActivated: link => root.linkActivated(link)
                }
            }
        }
    }
}
