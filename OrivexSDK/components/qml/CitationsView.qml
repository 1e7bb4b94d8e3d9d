import QtQuick
import Orivex.Theme

// The collapsed citations row under a reply ("N sources" and a chevron); a
// tap reports "user_expand_citations" through the view model, loads the
// cited records and opens the sheet of citations below the row.
Item {
    id: root
    // The message's OrivexCitationsViewModel.
    required property QtObject viewModel
    readonly property int count: viewModel && viewModel.citations ? viewModel.citations.length : 0
    readonly property bool sheetOpen: viewModel ? viewModel.isSheetPresenting : false

    objectName: "citationsView"
    implicitWidth: 320
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.width

        Item {
            objectName: "marvane_citations"
            width: parent.width
            height: titleRow.implicitHeight + 2 * Theme.spacing3
            Accessible.role: Accessible.Button
            Accessible.name: title.text
            Row {
                id: titleRow
                x: Theme.spacing3
                y: Theme.spacing3
                width: parent.width - 2 * Theme.spacing3
                Text {
                    id: title
                    width: parent.width - chevron.width
                    text: Theme.localizedWithFormat("QX_CITATIONS_TITLE_COUNT", [root.count])
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.palette.onSurface1
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                }
                Icon {
                    id: chevron
                    name: root.sheetOpen ? "utility/chevrondown" : "utility/chevronright"
                    size: Theme.iconXSmall
                    color: Theme.palette.onSurface3
                }
            }
            MouseArea {
                objectName: "citationsTap"
                anchors.fill: parent
                onClicked: {
                    if (root.viewModel.startLoadingCitationRecords)
                        root.viewModel.startLoadingCitationRecords()
                    else
                        root.viewModel.isSheetPresenting = true
                }
            }
        }

        // The sheet: one row per citation; a tap opens it and closes the sheet.
        Rectangle {
            objectName: "citationsSheet"
            visible: root.sheetOpen
            width: parent.width
            height: visible ? sheet.implicitHeight : 0
            radius: Theme.radiusBorder2
            color: Theme.palette.surface1
            border.width: Theme.border1
            border.color: Theme.palette.border1
            Column {
                id: sheet
                width: parent.width
                topPadding: Theme.spacing2
                bottomPadding: Theme.spacing2
                Text {
                    x: Theme.spacing3
                    text: Theme.localized("QX_CITATIONS_TITLE")
                    textFormat: Text.PlainText
                    color: Theme.palette.onSurface1
                    font: Theme.bodyScaleBaseSemibold
                }
                Repeater {
                    model: root.viewModel ? root.viewModel.citations : []
                    delegate: Item {
                        required property var modelData
                        required property int index
                        width: sheet.width
                        height: 54
                        Row {
                            x: Theme.spacing3
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: Theme.spacing2
                            RecordIcon {
                                objectType: modelData.type === "record" ? "R" : "L"
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Column {
                                Text {
                                    text: modelData.label !== "" ? modelData.label : modelData.value
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    width: sheet.width - 3 * Theme.spacing3 - 20
                                    color: Theme.palette.onSurface1
                                    font: Theme.bodyScaleBaseRegular
                                }
                                Text {
                                    text: modelData.type === "record" ? modelData.recordId : modelData.value
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    width: sheet.width - 3 * Theme.spacing3 - 20
                                    color: Theme.palette.onSurface3
                                    font: Theme.bodyScaleNeg1Regular
                                }
                            }
                        }
                        MouseArea {
                            objectName: "citationRow_" + index
                            anchors.fill: parent
                            onClicked: root.viewModel.openCitationAt(index)
                        }
                    }
                }
            }
        }
    }
}
