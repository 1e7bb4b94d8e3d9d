import QtQuick
import Orivex.Theme
import Orivex.Components

// "marvane/recordSelector": a radio list of records; the choice goes into the
// message's form data under "recordInfo". Read-only greys it out; a confirmed
// choice leaves only the chosen record.
BuiltComponentView {
    id: root
    objectName: "recordSelectorView"

    readonly property OrivexRecordSelectorViewModel model: built
    readonly property bool readOnly: formData ? formData.readOnly : false
    readonly property bool confirmed: readOnly && formData && formData.didConfirmChoice && model && model.selectedId !== ""

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 2 * Theme.spacing3

    onStateArrived: settle(ComponentRouting.makeRecordSelector(component, viewProvider))
    // Each state's model appears as the first one did: it restores the
    // choice already in the form data (the user's, kept across states).
    onModelChanged: if (model) model.appear(formData)

    Column {
        id: column
        objectName: "marvane_record_selector"
        x: Theme.spacing3
        y: Theme.spacing3
        width: root.width - 2 * Theme.spacing3

        Repeater {
            model: root.model && root.model.loading ? root.model.placeholderIds : []
            delegate: Column {
                width: column.width
                required property int index
                spacing: Theme.spacing3
                bottomPadding: Theme.spacing3
                Row {
                    spacing: Theme.spacing2
                    Rectangle { width: 20; height: 20; radius: 10; color: Theme.palette.surfaceContainer3 }
                    Column {
                        spacing: Theme.spacing2
                        Row {
                            spacing: Theme.spacing2
                            Rectangle { width: 20; height: 20; radius: 10; color: Theme.palette.surfaceContainer3 }
                            Rectangle { width: 89; height: 16; radius: 8; color: Theme.palette.surfaceContainer3 }
                        }
                        Rectangle { width: 232; height: 20; radius: 10; color: Theme.palette.surfaceContainer3 }
                    }
                }
            }
        }

        Repeater {
            model: root.model && !root.model.loading ? root.model.records : []
            delegate: Column {
                id: rowItem
                required property var modelData
                required property int index
                readonly property bool selected: root.model.selectedId === rowItem.modelData.id
                visible: !root.confirmed || selected
                width: column.width
                spacing: Theme.spacing3
                bottomPadding: Theme.spacing3

                Item {
                    objectName: "marvane_record_selector_item"
                    width: parent.width
                    height: rowContent.implicitHeight

                    Row {
                        id: rowContent
                        width: parent.width
                        spacing: Theme.spacing3
                        Rectangle {
                            objectName: "marvane_record_selector_item_radio_button"
                            width: Theme.iconXSmall
                            height: Theme.iconXSmall
                            radius: width / 2
                            color: "transparent"
                            border.width: rowItem.selected ? 6 : 1.5
                            border.color: rowItem.selected ? (root.readOnly ? Theme.palette.onDisabled1 : Theme.palette.accent1)
                                                           : Theme.palette.onSurface3
                        }
                        Column {
                            width: parent.width - Theme.iconXSmall - Theme.spacing3
                            spacing: Theme.spacing1
                            Row {
                                visible: rowItem.modelData.objectType !== ""
                                spacing: Theme.spacing2
                                OrivexRecordIcon {
                                    objectName: "marvane_record_selector_item_object_icon"
                                    iconUrl: rowItem.modelData.iconUrl
                                    iconColor: root.model.iconColorOf(rowItem.modelData.id)
                                    imageSource: root.viewProvider ? root.viewProvider.imageSource : null
                                }
                                Text {
                                    text: rowItem.modelData.objectType
                                    textFormat: Text.PlainText
                                    color: root.readOnly ? Theme.palette.onDisabled1 : Theme.palette.onSurface1
                                    font: Theme.bodyScaleNeg1Regular
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                            Text {
                                id: title
                                objectName: "marvane_record_selector_item_title"
                                width: parent.width
                                text: rowItem.modelData.name !== "" ? ComponentRouting.decodeEntities(rowItem.modelData.name) : rowItem.modelData.id
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: root.readOnly ? Theme.palette.onDisabled1 : Theme.palette.onSurface1
                                font: Theme.bodyScale1Semibold
                            }
                        }
                    }
                    // The row's radio: a stop of its own, Return and Space
                    // choose it as a tap does.
                    KeyboardButton {
                        objectName: "recordSelectorRow_" + rowItem.modelData.id
                        anchors.fill: parent
                        enabled: !root.readOnly
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: title.text
                        Accessible.checked: rowItem.selected
                        onClicked: root.model.select(rowItem.modelData.id)
                    }
                }
                Rectangle {
                    visible: !root.confirmed && rowItem.index < root.model.records.length - 1
                    width: parent.width
                    height: Theme.border1
                    color: Theme.palette.border1
                }
            }
        }
    }
}
