import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Forms

// One field of a messaging-channel form: its label, the input its type
// calls for and its validation error. The field edits one string, `value`;
// every change is reported through `valueEdited` (the form stores it and
// clears the field's error).
//
// `field` is one entry of OrivexFormViewModel.sortedFields.
Item {
    id: root

    required property var field
    required property string value
    property string error: ""
    property bool hasError: false
    required property bool readOnly
    required property OrivexFormViewModel viewModel

    signal valueEdited(string newValue)

    function focusInput() {
        if (loader.item instanceof FormTextField)
            loader.item.forceActiveFocus()
    }

    QtObject {
        id: _private
        readonly property string control: root.field.control
        readonly property bool checkboxLike: root.field.isCheckboxLike
        readonly property color starColor: root.hasError ? Theme.palette.onError1 : Theme.palette.onSurface2
        readonly property color inlineStarColor: root.readOnly ? Theme.palette.onDisabled1
                                                               : (root.hasError ? Theme.palette.error1
                                                                                : Theme.palette.onSurface2)
        // The item that had the keyboard when the option menu opened.
        property Item keyboardOwner: null

        // The menu closed, and the keyboard it had was left on no control
        // (not taken by a press outside it): it goes back to the control
        // that had it when the menu opened (a field typed into before a tap
        // opened the menu) when that still shows, else to `opener`.
        function giveKeyboardBack(opener) {
            const owner = keyboardOwner
            keyboardOwner = null
            const focused = opener.Window.activeFocusItem
            let parked = !focused
            for (let item = opener.parent; item && !parked; item = item.parent)
                parked = item === focused
            if (!parked)
                return
            let ownerIsScope = false
            for (let item = opener.parent; item && owner && !ownerIsScope; item = item.parent)
                ownerIsScope = item === owner
            const target = owner && !ownerIsScope && owner.visible && owner.enabled ? owner : opener
            if (target.visible && target.enabled)
                target.forceActiveFocus(Qt.PopupFocusReason)
        }
        function checked() {
            if (control === "yesNo")
                return root.value === root.field.yesValue
            return root.value.toLowerCase() === "true"
        }
        function toggle() {
            if (root.readOnly)
                return
            const now = !checked()
            if (control === "yesNo")
                root.valueEdited(now ? root.field.yesValue : root.field.noValue)
            else
                root.valueEdited(now ? "true" : "false")
        }
    }

    objectName: "form_field_" + root.field.name
    implicitWidth: 280
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 0

        Row {
            id: labelRow
            visible: !_private.checkboxLike
            spacing: Theme.spacing1
            bottomPadding: Theme.spacing1
            Text {
                text: root.field.label
                textFormat: Text.PlainText
                color: Theme.palette.onSurface2
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
            Text {
                visible: root.field.isRequired
                text: "*"
                color: _private.starColor
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
        }

        Loader {
            id: loader
            width: parent.width
            sourceComponent: {
                switch (_private.control) {
                case "checkbox":
                case "yesNo":
                    return checkboxInput
                case "multiSelect":
                    return multiSelectList
                case "menu":
                    return optionMenu
                case "date":
                    return dateInput
                default:
                    return textInput
                }
            }
        }

        Text {
            objectName: "form_field_error_" + root.field.name
            width: parent.width
            topPadding: 2
            wrapMode: Text.Wrap
            text: root.error
            textFormat: Text.PlainText
            opacity: root.hasError ? 1 : 0
            color: Theme.palette.error1
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }

    Component {
        id: textInput
        FormTextField {
            objectName: "form_field_input_" + root.field.name
            text: root.value
            hasError: root.hasError
            isReadOnly: root.readOnly
            placeholderText: root.readOnly ? "" : root.field.placeholder
            inputMethodHints: root.field.inputMethodHints
            Accessible.name: root.field.label
            onTextEdited: {
                const cut = root.viewModel.truncatedValue(root.field.name, text)
                if (cut !== text)
                    text = cut
                root.valueEdited(cut)
            }
        }
    }

    Component {
        id: checkboxInput
        Row {
            spacing: Theme.spacing3
            bottomPadding: 3
            // Only the box takes the tap (and the keyboard); the label does not.
            KeyboardButton {
                id: checkboxButton
                readonly property bool isChecked: _private.checked()
                objectName: "form_field_checkbox_" + root.field.name
                implicitWidth: 22
                implicitHeight: 22
                enabled: !root.readOnly
                focusRadius: Theme.radiusBorder1
                Accessible.role: Accessible.CheckBox
                Accessible.name: root.field.label
                Accessible.checked: checkboxButton.isChecked
                Accessible.checkable: true
                onClicked: _private.toggle()
                background: FormCheckboxSquare {
                    checked: checkboxButton.isChecked
                    isReadOnly: root.readOnly
                }
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.spacing1
                Text {
                    text: root.field.label
                    textFormat: Text.PlainText
                    color: root.readOnly ? Theme.palette.onDisabled1 : Theme.palette.onSurface2
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                Text {
                    visible: root.field.isRequired
                    text: "*"
                    color: _private.inlineStarColor
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
            }
        }
    }

    Component {
        id: multiSelectList
        Column {
            spacing: Theme.spacing2
            topPadding: 6
            bottomPadding: 6
            Repeater {
                model: root.field.options
                delegate: KeyboardButton {
                    id: optionRow
                    required property var modelData
                    readonly property bool selected: root.viewModel.selectedValues(root.value).indexOf(modelData.value) >= 0
                    objectName: "form_field_option_" + root.field.name + "_" + modelData.value
                    implicitWidth: optionContent.implicitWidth
                    implicitHeight: optionContent.implicitHeight
                    enabled: !root.readOnly
                    focusRadius: Theme.radiusBorder1
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: modelData.label
                    Accessible.checked: selected
                    Accessible.checkable: true
                    Accessible.description: Theme.localized(selected ? "QX_FORM_MULTISELECT_SELECTED"
                                                                     : "QX_FORM_MULTISELECT_UNSELECTED")
                    onClicked: root.valueEdited(root.viewModel.toggledSelection(root.value, optionRow.modelData.value))
                    Row {
                        id: optionContent
                        spacing: Theme.spacing3
                        FormCheckboxSquare {
                            checked: optionRow.selected
                            isReadOnly: root.readOnly
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: optionRow.modelData.label
                            textFormat: Text.PlainText
                            color: root.readOnly ? Theme.palette.onDisabled1 : Theme.palette.onSurface2
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }
    }

    Component {
        id: optionMenu
        Item {
            implicitHeight: box.implicitHeight + 6
            readonly property var chosen: {
                const options = root.field.options
                for (let i = 0; i < options.length; ++i)
                    if (options[i].value === root.value)
                        return options[i]
                return null
            }
            FormFieldBox {
                id: box
                objectName: "form_field_menu_" + root.field.name
                y: 3
                width: parent.width
                text: parent.chosen ? parent.chosen.label : (root.readOnly ? "" : root.field.placeholder)
                textColor: parent.chosen ? (root.readOnly ? Theme.palette.onDisabled1 : Theme.palette.onSurface1)
                                         : Theme.palette.onSurface3
                iconName: root.readOnly ? "" : "utility/down"
                hasError: root.hasError
                isReadOnly: root.readOnly
                Accessible.role: Accessible.ComboBox
                Accessible.name: root.field.label
                onTapped: menu.open()
            }
            // Arrows move through the options, Return, Enter or Space choose
            // one; Escape closes the menu. The keyboard goes back to the box.
            Menu {
                id: menu
                objectName: "form_field_menu_popup_" + root.field.name
                y: box.y + box.height
                width: box.width
                onAboutToShow: _private.keyboardOwner = box.Window.activeFocusItem
                onClosed: _private.giveKeyboardBack(box)
                Repeater {
                    model: root.field.options
                    delegate: MenuItem {
                        required property var modelData
                        objectName: "form_field_menu_item_" + modelData.value
                        text: modelData.label
                        Accessible.name: modelData.label
                        checkable: true
                        checked: modelData.value === root.value
                        onTriggered: root.valueEdited(modelData.value)
                    }
                }
            }
        }
    }

    Component {
        id: dateInput
        Item {
            id: dateItem
            implicitHeight: dateBox.implicitHeight + 6
            readonly property date shown: root.viewModel.shownDate(root.field.name, root.value)
            Component.onCompleted: {
                if (root.value === "")
                    root.valueEdited(root.viewModel.isoDateText(root.viewModel.shownDate(root.field.name, "")))
            }
            FormFieldBox {
                id: dateBox
                objectName: "form_field_date_" + root.field.name
                y: 3
                width: parent.width
                text: root.viewModel.dateDisplayText(root.field.name, root.value)
                textColor: root.readOnly ? Theme.palette.onDisabled1 : Theme.palette.onSurface1
                iconName: "utility/event"
                iconColor: root.readOnly ? Theme.palette.onDisabled1 : Theme.palette.onSurface3
                hasError: root.hasError
                isReadOnly: root.readOnly
                Accessible.role: Accessible.Button
                Accessible.name: Theme.localizedWithFormat("QX_ACCESSIBILITY_DATE_PICKER_NAMED", [root.field.label])
                Accessible.description: root.field.isRequired ? Theme.localized("QX_FORM_REQUIRED_FIELD") : ""
                onTapped: {
                    calendar.show(dateItem.shown)
                    popover.open()
                }
            }
            // The calendar takes the keyboard when it opens; Escape closes it
            // unchanged and gives the keyboard back to the box.
            OrivexPopup {
                id: popover
                objectName: "form_field_date_popup_" + root.field.name
                y: dateBox.y + dateBox.height + Theme.spacing1
                // Kept inside the window: moved up where it would pass the
                // bottom edge.
                margins: Theme.spacing2
                width: Math.min(380, Math.max(340, root.width))
                padding: 12
                modal: false
                background: Rectangle {
                    radius: 16
                    color: Theme.palette.surface1
                    border.width: 1
                    border.color: Theme.palette.border1
                }
                CalendarView {
                    id: calendar
                    anchors.fill: parent
                    showsTime: root.field.isDateAndTime
                    // A pick closes the calendar: the keyboard moves over the
                    // days first and picks with Return or Space.
                    movesPick: false
                    onPicked: function (picked) {
                        root.valueEdited(root.viewModel.isoDateText(picked))
                        popover.close()
                    }
                }
                onOpened: calendar.takeFocus()
            }
        }
    }
}
