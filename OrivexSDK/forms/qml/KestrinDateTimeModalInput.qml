import QtQuick
import Orivex.Theme
import Orivex.Forms

// The field of one date or one time: a caption, the value in words and a
// trailing icon. A tap (or Return on the focused field) opens the picker in a
// bottom sheet (DateTimePickerSheet); Done stores the picked date in the
// model. While a value is set, the clear icon (a Tab stop of its own, or
// Delete on the field) removes it.
// Read-only: greyed, no icon, taps do nothing.
Item {
    id: root

    required property KestrinDateTimeModalViewModel viewModel
    property bool isReadOnly: false
    readonly property real minimumHeight: 48
    readonly property int labelLineLimit: 3
    readonly property real datePickerSheetEstimatedHeight: 550
    readonly property real timePickerSheetEstimatedHeight: 300
    readonly property bool isModalPresented: _private.sheet !== null

    function presentPicker() {
        if (root.isReadOnly || _private.sheet !== null)
            return
        _private.sheet = root.SheetPresenter.present(pickerSheet, {
            viewModel: root.viewModel,
            headerLabel: _private.captionText
        })
    }

    QtObject {
        id: _private
        // The picker presented from this field, while it shows.
        property QtObject sheet: null
        readonly property bool isDate: root.viewModel.inputType === KestrinDateTimeModalViewModel.Date
        readonly property string captionText: root.viewModel.hasLabel
                                              ? root.viewModel.label
                                              : Theme.localized(isDate ? "QX_DATE_SELECT" : "QX_TIME_SELECT")
        readonly property color fieldBackground: root.isReadOnly ? Theme.palette.disabledContainer1
                                                                 : Theme.palette.surface1
        readonly property bool showsClearButton: root.viewModel.hasValue && !root.isReadOnly
    }

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: Theme.spacing2

        KestrinTextView {
            objectName: "kestrin-modal-input-caption"
            width: parent.width
            text: _private.captionText
            maximumLineCount: root.labelLineLimit
            font: Theme.bodyScale2Regular
            foregroundColor: Theme.palette.onSurface3
            backgroundColor: _private.fieldBackground
        }

        Rectangle {
            id: field
            objectName: _private.isDate ? "marvane_date_picker_input" : "marvane_time_picker_input"
            width: parent.width
            height: root.minimumHeight
            radius: 12
            color: _private.fieldBackground
            border.width: root.isModalPresented ? 2 : (root.isReadOnly ? 0 : 1)
            border.color: root.isModalPresented ? Theme.palette.accent1 : Theme.palette.onSurface3
            Accessible.role: Accessible.Button
            Accessible.name: _private.captionText + " " + root.viewModel.formattedValue
            // Tab reaches the field; Return, Enter or Space opens the picker,
            // Delete or Backspace clears a set value.
            activeFocusOnTab: !root.isReadOnly
            Keys.onPressed: (event) => {
                switch (event.key) {
                case Qt.Key_Return:
                case Qt.Key_Enter:
                case Qt.Key_Space:
                    event.accepted = true
                    root.presentPicker()
                    break
                case Qt.Key_Delete:
                case Qt.Key_Backspace:
                    if (_private.showsClearButton) {
                        event.accepted = true
                        root.viewModel.clearValue()
                    }
                    break
                }
            }

            FocusRing { controlRadius: field.radius }

            Text {
                objectName: "kestrin-modal-input-text"
                anchors.left: parent.left
                anchors.leftMargin: Theme.spacing3
                anchors.right: icon.left
                anchors.rightMargin: Theme.spacing2
                anchors.verticalCenter: parent.verticalCenter
                text: root.viewModel.formattedValue
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.palette.onSurface3
                font: Theme.bodyScale2Regular
            }

            Item {
                id: icon
                visible: !root.isReadOnly
                width: 24
                height: 24
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacing3
                anchors.verticalCenter: parent.verticalCenter
                Icon {
                    anchors.centerIn: parent
                    visible: !_private.showsClearButton
                    name: _private.isDate ? "utility/event" : "utility/clock"
                    size: 16
                    color: Theme.palette.onSurface3
                    Accessible.ignored: true
                }
                // A stop of its own after the field; Return or Space clears
                // as a tap does, and the keyboard goes back to the field. A
                // tap leaves the keyboard where it is and opens no sheet.
                KeyboardButton {
                    id: clear
                    objectName: "kestrin-modal-input-clear"
                    anchors.fill: parent
                    visible: _private.showsClearButton
                    focusPolicy: Qt.TabFocus
                    focusRadius: width / 2
                    Accessible.name: Theme.localized("QX_ACCESSIBILITY_CLEAR_TEXT")
                    onClicked: {
                        // Off the glyph before it hides with the value.
                        if (clear.activeFocus)
                            field.forceActiveFocus(Qt.TabFocusReason)
                        root.viewModel.clearValue()
                    }
                    Icon {
                        anchors.centerIn: parent
                        name: "utility/clear"
                        size: 16
                        color: Theme.palette.onSurface3
                    }
                }
            }

            TapHandler {
                onTapped: root.presentPicker()
            }
        }
    }

    // The picker exists only while shown; where the field's holder presents
    // sheets (SheetPresenter, the chat's list), it is the holder's and stays,
    // with the day or time being picked, while the list lets this field go.
    // Done stores the pick in the model, which writes the answer.
    Component {
        id: pickerSheet
        DateTimePickerSheet {}
    }
    SheetPresenter.onSheetClosed: _private.sheet = null
}
