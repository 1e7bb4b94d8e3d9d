import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Components
import Orivex.Forms

// The content of the citations sheet: the title and a close button, a rule,
// and a scrolling list with one entry per citation: placeholder rows while
// the cited records are looked up, then tappable items (header with the
// record's icon and object type or the external-link header, body text, and
// the citation's number in front when the reply shows inline numbers). Each
// item is a keyboard stop: Return and Space open it as a tap does.
Item {
    id: root

    required property CitationsSheetModel sheetModel
    // The tallest the sheet may grow; the list scrolls beyond it.
    property real maximumHeight: 560

    signal closeRequested()

    QtObject {
        id: _private
        readonly property real rowPaddingH: 16
        readonly property real rowPaddingV: 12
        readonly property real rowSpacing: 4
        readonly property real headerSpacing: 8
        readonly property real iconSide: 20
        readonly property real headerTextSize: 14
        readonly property real bodyTextSize: 16
        readonly property real newWindowSize: 16
        readonly property int linkGlyph: 65
        readonly property real listHeight: Math.max(0, Math.min(list.implicitHeight,
                                                                root.maximumHeight - header.implicitHeight - 1))

        // Scrolls the list so that the entry the keyboard is on shows whole.
        function reveal(entry) {
            const top = entry.mapToItem(list, 0, 0).y
            if (top < flick.contentY)
                flick.contentY = top
            else if (top + entry.height > flick.contentY + flick.height)
                flick.contentY = Math.min(top + entry.height - flick.height,
                                          Math.max(0, flick.contentHeight - flick.height))
        }
    }

    objectName: "marvane_citations_sheet"
    implicitWidth: 390
    implicitHeight: header.implicitHeight + 1 + _private.listHeight
    Accessible.role: Accessible.Pane
    Accessible.name: Theme.localized("QX_CITATIONS_TITLE")

    Column {
        id: column
        width: root.width
        spacing: 0

        OrivexSheetHeader {
            id: header
            width: parent.width
            title: Theme.localized("QX_CITATIONS_TITLE")
            onCloseRequested: root.closeRequested()
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.palette.border1
        }

        Flickable {
            id: flick
            objectName: "citationsScroll"
            width: parent.width
            height: _private.listHeight
            contentWidth: width
            contentHeight: list.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: flick.contentHeight > flick.height + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            Column {
                id: list
                width: flick.width
                spacing: 0

                Repeater {
                    objectName: "citationStencils"
                    model: root.sheetModel.loading ? root.sheetModel.entries : []
                    delegate: Column {
                        id: stencilRow
                        required property var modelData
                        width: list.width
                        Item {
                            objectName: "marvane_citation_loading_stencil"
                            width: parent.width
                            height: stencil.implicitHeight + 2 * _private.rowPaddingV
                            Column {
                                id: stencil
                                x: _private.rowPaddingH
                                y: _private.rowPaddingV
                                spacing: _private.rowSpacing
                                Row {
                                    spacing: _private.headerSpacing
                                    Rectangle {
                                        width: 20; height: 20; radius: 10
                                        color: Theme.palette.surfaceContainer3
                                    }
                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 72; height: 14; radius: height / 2
                                        color: Theme.palette.surfaceContainer3
                                    }
                                }
                                Rectangle {
                                    width: 180; height: 16; radius: height / 2
                                    color: Theme.palette.surfaceContainer3
                                }
                            }
                        }
                        ItemDivider { visible: stencilRow.modelData.divider }
                    }
                }

                Repeater {
                    id: items
                    objectName: "citationItems"
                    model: root.sheetModel.loading ? [] : root.sheetModel.entries
                    delegate: Column {
                        id: entry
                        required property var modelData
                        required property int index
                        readonly property bool numbered: modelData.number >= 0
                        width: list.width

                        Row {
                            width: parent.width
                            spacing: 0
                            Text {
                                id: numberText
                                objectName: "citationNumber"
                                visible: entry.numbered
                                leftPadding: _private.rowPaddingH
                                y: item.y + _private.rowPaddingV + (headerRow.height - height) / 2
                                text: entry.numbered ? String(entry.modelData.number) : ""
                                textFormat: Text.PlainText
                                color: Theme.palette.onSurface1
                                font.family: Theme.fontFamily
                                font.pixelSize: _private.bodyTextSize
                                font.bold: true
                            }
                            Rectangle {
                                id: item
                                objectName: "marvane_citation"
                                width: parent.width - (entry.numbered ? numberText.width : 0)
                                height: content.implicitHeight + 2 * _private.rowPaddingV
                                color: Theme.palette.surface1
                                Accessible.role: Accessible.Button
                                Accessible.name: body.text
                                Accessible.onPressAction: root.sheetModel.open(entry.index)
                                activeFocusOnTab: true
                                Keys.onReturnPressed: (event) => { event.accepted = true; root.sheetModel.open(entry.index) }
                                Keys.onEnterPressed: (event) => { event.accepted = true; root.sheetModel.open(entry.index) }
                                Keys.onSpacePressed: (event) => { event.accepted = true; root.sheetModel.open(entry.index) }
                                onActiveFocusChanged: if (activeFocus) _private.reveal(item)

                                // Inside the entry: the list clips at its edges.
                                FocusRing { anchors.margins: 2 }

                                Column {
                                    id: content
                                    x: _private.rowPaddingH
                                    y: _private.rowPaddingV
                                    width: parent.width - 2 * _private.rowPaddingH
                                    spacing: _private.rowSpacing

                                    Row {
                                        id: headerRow
                                        objectName: "marvane_citation_header"
                                        width: parent.width
                                        spacing: _private.headerSpacing
                                        readonly property bool recordForm: entry.modelData.recordForm

                                        OrivexRecordIcon {
                                            visible: headerRow.recordForm
                                            anchors.verticalCenter: parent.verticalCenter
                                            iconUrl: entry.modelData.iconUrl
                                            iconColor: entry.modelData.iconColor
                                            imageSource: root.sheetModel.imageSource
                                        }
                                        Rectangle {
                                            objectName: "citationLinkIcon"
                                            visible: !headerRow.recordForm
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: _private.iconSide
                                            height: _private.iconSide
                                            radius: 4
                                            color: Theme.customIconBackground(_private.linkGlyph)
                                            Text {
                                                anchors.fill: parent
                                                text: Theme.glyphAt(_private.linkGlyph)
                                                font.family: Theme.customIconFontFamily
                                                font.pixelSize: _private.iconSide
                                                color: "white"
                                                horizontalAlignment: Text.AlignHCenter
                                                verticalAlignment: Text.AlignVCenter
                                                textFormat: Text.PlainText
                                            }
                                        }
                                        Text {
                                            id: headerText
                                            objectName: "citationHeaderText"
                                            visible: text !== ""
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: Math.min(implicitWidth, parent.width - _private.iconSide
                                                            - 2 * _private.headerSpacing - _private.newWindowSize)
                                            text: headerRow.recordForm ? entry.modelData.objectType
                                                                       : Theme.localized("QX_CITATIONS_EXTERNAL_LINK")
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            color: Theme.palette.onSurface1
                                            font.family: Theme.fontFamily
                                            font.pixelSize: _private.headerTextSize
                                        }
                                        Item {
                                            visible: !headerRow.recordForm
                                            width: Math.max(0, headerRow.width - _private.iconSide
                                                            - headerText.width - _private.newWindowSize
                                                            - 3 * _private.headerSpacing)
                                            height: 1
                                        }
                                        Icon {
                                            objectName: "citationNewWindow"
                                            visible: !headerRow.recordForm
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: "utility/new_window"
                                            size: _private.newWindowSize
                                            color: Theme.palette.onSurface3
                                        }
                                    }

                                    Text {
                                        id: body
                                        objectName: "marvane_citation_body"
                                        width: parent.width
                                        text: entry.modelData.body
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        color: Theme.palette.onSurface1
                                        font.family: Theme.fontFamily
                                        font.pixelSize: _private.bodyTextSize
                                    }
                                }

                                MouseArea {
                                    objectName: "citationTap"
                                    anchors.fill: parent
                                    onClicked: root.sheetModel.open(entry.index)
                                }
                            }
                        }
                        ItemDivider { visible: entry.modelData.divider }
                    }
                }
            }
        }
    }

    component ItemDivider: Item {
        objectName: "marvane_citation_item_divider"
        width: list.width
        height: 1
        Rectangle {
            x: 16
            width: parent.width - 32
            height: 1
            color: Theme.palette.border1
        }
    }
}
