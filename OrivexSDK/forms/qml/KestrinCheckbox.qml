import QtQuick
import Orivex.Theme
import Orivex.Forms

// The shared checkbox widget: an optional heading (with "*" when required),
// then a box and its text, in a bordered container when `showBorder`. A tap
// on the box or the text (or Return or Space on it) flips the model's state;
// read-only ignores taps and is no keyboard stop.
Item {
    id: root

    required property KestrinCheckboxViewModel viewModel
    property bool isReadOnly: false

    QtObject {
        id: _private
        readonly property bool on: root.viewModel.isChecked
        readonly property bool enabled: !root.isReadOnly
    }

    implicitWidth: 320
    implicitHeight: column.implicitHeight + Theme.spacing3

    Column {
        id: column
        width: parent.width
        spacing: Theme.spacing2

        Row {
            x: Theme.spacing3
            topPadding: Theme.spacing1
            width: parent.width - 2 * Theme.spacing3
            spacing: Theme.spacing1
            Text {
                visible: root.viewModel.hasLabel && root.viewModel.isRequired
                text: "*"
                color: Theme.palette.error1
                font.family: Theme.fontFamily
                font.pixelSize: 16
            }
            KestrinTextView {
                objectName: "kestrin_checkbox_heading"
                visible: root.viewModel.hasLabel
                width: parent.width - Theme.spacing4
                text: root.viewModel.label
                maximumLineCount: 3
                font: Theme.bodyScale2Regular
                lineSpacing: 22
                foregroundColor: Theme.palette.onSurface1
                backgroundColor: Theme.palette.surface1
            }
        }

        KeyboardButton {
            id: boxRow
            objectName: "kestrin_checkbox_row"
            x: Theme.spacing3
            width: parent.width - 2 * Theme.spacing3
            height: Math.max(32, valueText.implicitHeight) + 2 * Theme.spacing3
            enabled: _private.enabled
            focusRadius: 12
            Accessible.role: Accessible.CheckBox
            Accessible.name: root.viewModel.value
            Accessible.checked: _private.on
            Accessible.checkable: true
            onClicked: root.viewModel.isChecked = !root.viewModel.isChecked

            background: Rectangle {
                radius: 12
                color: root.viewModel.showBorder ? (root.isReadOnly ? Theme.palette.disabledContainer1
                                                                    : Theme.palette.surface1)
                                                 : "transparent"
                border.width: root.viewModel.showBorder ? 1 : 0
                border.color: root.isReadOnly ? Theme.palette.disabledContainer1 : Theme.palette.onSurface3
            }

            Rectangle {
                id: box
                objectName: "kestrin_checkbox_box"
                x: Theme.spacing3
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: Theme.radiusBorder1
                color: _private.on && _private.enabled ? Theme.palette.accent1 : Theme.palette.surface1
                border.width: 1
                border.color: _private.on ? Theme.palette.accent1 : Theme.palette.onSurface3
                Icon {
                    anchors.centerIn: parent
                    visible: _private.on
                    name: "utility/check"
                    size: 14
                    color: _private.enabled ? Theme.palette.onAccent1 : Theme.palette.accent1
                }
            }
            Text {
                id: valueText
                anchors.left: box.right
                anchors.leftMargin: Theme.spacing3
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacing3
                anchors.verticalCenter: parent.verticalCenter
                text: root.viewModel.value
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                color: root.isReadOnly ? Theme.palette.onDisabled1 : Theme.palette.onSurface1
                font.family: Theme.fontFamily
                font.pixelSize: 16
            }
        }
    }
}
