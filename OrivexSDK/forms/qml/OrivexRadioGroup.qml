import QtQuick
import Orivex.Theme
import Orivex.Forms

// A single choice among the options of a reply: a titled list of rows, one
// outlined card with inset dividers. A tap, while the message is editable and
// the choice not confirmed, selects the option and writes its entry; nothing
// is sent until the message's next answer. A read-only list is greyed and
// loses its outline.
Item {
    id: root

    required property OrivexRadioGroupViewModel viewModel
    required property ChatMessageFormData formData

    readonly property bool readOnly: !root.formData || root.formData.readOnly
    readonly property bool locked: root.readOnly || root.formData.didConfirmChoice

    QtObject {
        id: _private
        readonly property real listRadius: Theme.radiusBorder2
        readonly property real outlineRadius: 12
        // Rows whose id is the last option's id close the list without a divider.
        readonly property var lastId: {
            const items = root.viewModel.listItems
            return items.length > 0 ? items[items.length - 1].id : undefined
        }
    }

    objectName: "marvane_radiogroup_content"
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 2 * Theme.spacing3

    Column {
        id: column
        x: Theme.spacing3
        y: Theme.spacing3
        width: root.width - 2 * Theme.spacing3
        spacing: Theme.spacing2

        Text {
            objectName: "radio_group_label"
            visible: root.viewModel.label !== ""
            width: parent.width
            text: root.viewModel.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.onSurface1
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Medium
        }

        Rectangle {
            id: list
            objectName: "radio_group_list"
            width: parent.width
            height: rows.implicitHeight
            visible: root.viewModel.listItems.length > 0
            radius: _private.listRadius
            color: root.readOnly ? Theme.palette.disabledContainer1 : Theme.palette.surface1

            Column {
                id: rows
                width: parent.width
                spacing: 0

                Repeater {
                    model: root.viewModel.listItems
                    delegate: Item {
                        id: option
                        required property var modelData
                        required property int index
                        readonly property bool chosen: modelData.id === root.viewModel.selectedListItemId
                        width: rows.width
                        height: row.height + (divider.visible ? divider.height : 0)

                        OrivexRadioButtonRow {
                            id: row
                            objectName: "radio_option_" + option.index
                            width: parent.width
                            item: option.modelData
                            isSelected: option.chosen
                            isDisabled: root.readOnly
                            onSelect: root.viewModel.select(option.modelData.id, root.formData)
                        }
                        Rectangle {
                            id: divider
                            objectName: "radio_option_divider"
                            anchors.top: row.bottom
                            x: Theme.spacing4
                            width: parent.width - 2 * Theme.spacing4
                            height: 1
                            visible: option.modelData.id !== _private.lastId
                            color: root.readOnly ? Theme.palette.onDisabled1 : Theme.palette.border1
                        }
                    }
                }
            }

            Rectangle {
                objectName: "radio_group_outline"
                anchors.fill: parent
                visible: !root.readOnly
                radius: _private.outlineRadius
                color: "transparent"
                border.width: 1
                border.color: Theme.palette.onSurface3
            }
        }
    }
}
