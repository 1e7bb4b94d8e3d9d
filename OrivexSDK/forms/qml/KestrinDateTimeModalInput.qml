import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Forms

// The field of one date or one time: a caption, the value in words and a
// trailing icon. A tap (or Return on the focused field) opens the picker in a
// bottom sheet; Done stores the picked date in the model. While a value is
// set, the clear icon (a Tab stop of its own, or Delete on the field)
// removes it.
// Read-only: greyed, no icon, taps do nothing.
Item {
    id: root

    required property KestrinDateTimeModalViewModel viewModel
    property bool isReadOnly: false
    readonly property real minimumHeight: 48
    readonly property int labelLineLimit: 3
    readonly property real datePickerSheetEstimatedHeight: 550
    readonly property real timePickerSheetEstimatedHeight: 300
    readonly property bool isModalPresented: sheet.opened

    function presentPicker() {
        if (root.isReadOnly)
            return
        sheet.open()
    }

    QtObject {
        id: _private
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
            border.width: sheet.opened ? 2 : (root.isReadOnly ? 0 : 1)
            border.color: sheet.opened ? Theme.palette.accent1 : Theme.palette.onSurface3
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

    OrivexPopup {
        id: sheet
        parent: Overlay.overlay
        modal: true
        width: parent ? parent.width : root.width
        height: Math.min(parent ? parent.height : 600, picker.implicitHeight)
        x: 0
        y: parent ? parent.height - height : 0
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            color: Theme.palette.surface1
            radius: 16
        }
        Flickable {
            anchors.fill: parent
            contentHeight: picker.implicitHeight
            clip: true
            interactive: contentHeight > height
            KestrinDateTimePicker {
                id: picker
                width: parent.width
                dateMode: _private.isDate
                headerLabel: _private.captionText
                onConfirmed: function (picked) {
                    if (_private.isDate)
                        root.viewModel.confirmDate(picked.getFullYear(), picked.getMonth() + 1, picked.getDate())
                    else
                        root.viewModel.confirmTime(picked.getHours(), picked.getMinutes())
                    sheet.close()
                }
                onClosed: sheet.close()
            }
        }
        onAboutToShow: picker.start(root.viewModel.pendingStart())
        onOpened: picker.takeFocus()
    }
}
