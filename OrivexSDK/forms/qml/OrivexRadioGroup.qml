import QtQuick
import Orivex.Theme
import Orivex.Forms

// A single choice among the options of a reply. A tap, while the message is
// editable and the choice not confirmed, selects the option and writes its
// entry; nothing is sent until the message's next answer.
Item {
    id: root

    required property OrivexRadioGroupViewModel viewModel
    required property ChatMessageFormData formData

    readonly property bool locked: !root.formData || root.formData.readOnly || root.formData.didConfirmChoice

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
            visible: root.viewModel.label !== ""
            width: parent.width
            text: root.viewModel.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.onSurface1
            font: Theme.bodyScale2Semibold
        }

        Repeater {
            model: root.viewModel.listItems
            delegate: Rectangle {
                id: option
                required property var modelData
                required property int index
                readonly property bool chosen: modelData.id === root.viewModel.selectedListItemId
                objectName: "radio_option_" + index
                width: column.width
                height: Math.max(44, header.implicitHeight + 2 * Theme.spacing3)
                radius: 12
                color: Theme.palette.surface1
                border.width: option.chosen ? 2 : 1
                border.color: option.chosen ? Theme.palette.accent1 : Theme.palette.border1
                opacity: root.locked && !option.chosen ? 0.6 : 1.0
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.header
                Accessible.checked: option.chosen

                Rectangle {
                    id: dot
                    x: Theme.spacing3
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    radius: 10
                    color: Theme.palette.surface1
                    border.width: option.chosen ? 6 : 1
                    border.color: option.chosen ? Theme.palette.accent1 : Theme.palette.onSurface3
                }
                Text {
                    id: header
                    anchors.left: dot.right
                    anchors.leftMargin: Theme.spacing3
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spacing3
                    anchors.verticalCenter: parent.verticalCenter
                    text: option.modelData.header
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.palette.onSurface1
                    font: Theme.bodyScale2Regular
                }
                TapHandler {
                    onTapped: root.viewModel.select(option.modelData.id, root.formData)
                }
            }
        }
    }
}
