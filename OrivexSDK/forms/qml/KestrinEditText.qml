import QtQuick
import Orivex.Theme
import Orivex.Forms

// A single-line input of a reply: an optional label above a rounded field
// with a clear button. A number input refuses text that is not numeric; every
// change writes the input's entry into the message's form data. Tab reaches
// the input (the field's accent border marks it) and then the clear button;
// clearing from the keyboard leaves the keyboard in the emptied input.
Item {
    id: root

    required property KestrinEditTextViewModel viewModel
    required property ChatMessageFormData formData
    property real minimumHeight: 48
    property int labelLineLimit: 3

    readonly property bool readOnly: root.formData ? root.formData.readOnly : false

    QtObject {
        id: _private
        readonly property bool focused: input.activeFocus
        readonly property color borderColor: focused ? Theme.palette.accent1 : Theme.palette.onSurface3
        readonly property real borderWidth: focused ? 2 : (root.readOnly ? 0 : 1)
        readonly property color fillColor: root.readOnly ? Theme.palette.onDisabled2 : Theme.palette.surfaceContainer1
        readonly property color textColor: root.readOnly ? Theme.palette.onDisabled1 : Theme.palette.onSurface1
        readonly property bool showsClearButton: root.viewModel.value !== "" && !root.readOnly

        function edited(previous, current) {
            root.viewModel.value = current
            root.viewModel.handleValueChange(previous, current, root.formData)
            if (input.text !== root.viewModel.value)
                input.text = root.viewModel.value
        }
    }

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: Theme.spacing2

        KestrinTextView {
            objectName: "edit_text_label"
            visible: root.viewModel.hasLabel
            width: parent.width
            text: root.viewModel.label
            maximumLineCount: root.labelLineLimit
            font: Theme.bodyScale2Regular
            foregroundColor: Theme.palette.onSurface1
            backgroundColor: _private.fillColor
        }

        Rectangle {
            objectName: "edit_text_field"
            width: parent.width
            height: Math.max(root.minimumHeight, input.implicitHeight + 2 * Theme.spacing3)
            radius: 12
            color: _private.fillColor
            border.width: _private.borderWidth
            border.color: _private.borderColor

            // As high as the field, so that its box holds the field's border
            // (the mark of the keyboard); the text stays in the middle.
            TextInput {
                id: input
                objectName: "edit_text_input"
                anchors.left: parent.left
                anchors.leftMargin: Theme.spacing3
                anchors.right: clear.visible ? clear.left : parent.right
                anchors.rightMargin: Theme.spacing3
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                verticalAlignment: TextInput.AlignVCenter
                text: root.viewModel.value
                enabled: !root.readOnly
                activeFocusOnTab: true
                color: _private.textColor
                selectionColor: Theme.palette.accent1
                selectedTextColor: Theme.palette.onAccent1
                font: Theme.bodyScale2Regular
                clip: true
                inputMethodHints: root.viewModel.inputType === KestrinEditTextViewModel.Number
                                  ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
                Accessible.role: Accessible.EditableText
                Accessible.name: root.viewModel.label
                onTextEdited: _private.edited(root.viewModel.value, text)
            }

            // A tap leaves the keyboard where it is.
            KeyboardButton {
                id: clear
                objectName: "edit_text_clear"
                visible: _private.showsClearButton
                width: 24
                height: 24
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacing3
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.TabFocus
                focusRadius: width / 2
                Accessible.name: Theme.localized("QX_ACCESSIBILITY_CLEAR_TEXT")
                onClicked: {
                    const fromKeyboard = clear.activeFocus
                    input.text = ""
                    _private.edited(root.viewModel.value, "")
                    if (fromKeyboard)
                        input.forceActiveFocus(Qt.TabFocusReason)
                }
                Icon {
                    anchors.centerIn: parent
                    name: "utility/clear"
                    size: 16
                    color: Theme.palette.onSurface3
                }
            }

            TapHandler {
                enabled: !root.readOnly
                onTapped: input.forceActiveFocus()
            }
        }
    }
}
