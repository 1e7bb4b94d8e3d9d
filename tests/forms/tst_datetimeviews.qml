import QtQuick
import QtTest
import QtQuick.Controls
import Orivex.Theme
import Orivex.Forms
import "../support/qml/ItemTree.js" as ItemTree
import "../support/qml/KeyboardReach.js" as KeyboardReach

// Date and time inputs: the picker sheet, Done, close and the clear icon; a
// secure form's submission view; a form date field filled on appearance.
Item {
    id: host
    width: 420
    height: 900

    Component {
        id: datePicker
        OrivexDatePicker {
            width: host.width
            formData: ChatMessageFormData {}
            viewModel: OrivexFormsFactory.inputModel("marvane/datePicker",
                                                     { "label": "Start", "value": "2026-03-04", "name": "start",
                                                       "esType": "Event", "property": "StartDate" }, 0)
        }
    }
    Component {
        id: dateTimePicker
        OrivexDateTimePicker {
            width: host.width
            formData: ChatMessageFormData {}
            viewModel: OrivexFormsFactory.inputModel("marvane/dateTimeStringPicker",
                                                     { "label": "When", "name": "when", "esType": "Event",
                                                       "property": "Start" }, 0)
        }
    }
    Component {
        id: dateTimePickerWith
        OrivexDateTimePicker {
            property var properties: ({})
            width: host.width
            formData: ChatMessageFormData {}
            viewModel: OrivexFormsFactory.inputModel("marvane/dateTimePicker", properties, 0)
        }
    }
    Component {
        id: secureForm
        OrivexForm {
            width: host.width
            height: host.height
            formData: ChatMessageFormData { isSecureForm: true }
            viewModel: OrivexFormsFactory.formViewModel({
                "formId": "s1",
                "form": { "type": "secure", "fields": [
                    { "identifier": "d", "name": "Arrival", "label": "Arrival", "type": "datePicker", "order": 1,
                      "isRequired": true, "isHidden": false, "maxLength": 0, "startDate": "2026-03-04T14:00:00Z" } ] }
            })
        }
    }

    TestCase {
        id: testCase
        name: "DateTimeViews"
        when: windowShown
        visible: true

        function overlayItem(name) {
            return ItemTree.first(host.Overlay.overlay, name)
        }

        function test_pickADayWithDoneWritesTheEntry() {
            const view = createTemporaryObject(datePicker, host)
            compare(Object.keys(view.formData.data).length, 0) // the initial value is not written
            mouseClick(ItemTree.first(view, "marvane_date_picker_input"))
            let day = null
            tryVerify(() => (day = overlayItem("calendar_day_2026_3_18")) !== null && day.visible)
            mouseClick(day)
            mouseClick(overlayItem("marvane_date_picker_done_button"))
            tryVerify(() => view.formData.data["start"] !== undefined)
            compare(view.viewModel.value.getDate(), 18)
            tryVerify(() => !overlayItem("marvane_date_picker_modal") || !overlayItem("marvane_date_picker_modal").visible)

            // Clearing keeps the entry written before.
            mouseClick(ItemTree.first(view, "kestrin-modal-input-clear"))
            verify(!view.viewModel.hasValue)
            verify(view.formData.data["start"] !== undefined)
        }

        function test_closeKeepsTheValue() {
            const view = createTemporaryObject(datePicker, host)
            mouseClick(ItemTree.first(view, "marvane_date_picker_input"))
            let day = null
            tryVerify(() => (day = overlayItem("calendar_day_2026_3_20")) !== null && day.visible)
            mouseClick(day)
            mouseClick(overlayItem("marvane_date_picker_close_button"))
            compare(view.viewModel.value.getDate(), 4)
            compare(Object.keys(view.formData.data).length, 0)
        }

        // The whole pick by keyboard: Tab to the field, Return opens the
        // sheet with the days holding the keyboard, arrows and Page Down move
        // the day, Tab reaches Done, Return stores it, and the keyboard goes
        // back to the field.
        function test_keyboardPicksADate() {
            const view = createTemporaryObject(datePicker, host)
            const field = ItemTree.first(view, "marvane_date_picker_input")
            verify(field.activeFocusOnTab)
            field.forceActiveFocus(Qt.TabFocusReason)
            verify(ItemTree.first(field, "orivex_focus_ring").visible)
            keyClick(Qt.Key_Return)
            let days = null
            tryVerify(() => (days = overlayItem("calendar_days")) !== null && days.activeFocus)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_PageDown)
            compare(Object.keys(view.formData.data).length, 0) // nothing stored before Done
            keyClick(Qt.Key_Tab)
            const done = overlayItem("marvane_date_picker_done_button")
            verify(done.activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => view.formData.data["start"] !== undefined)
            compare(view.viewModel.value.getMonth(), 3) // April
            compare(view.viewModel.value.getDate(), 13)
            tryVerify(() => field.activeFocus)

            // Delete on the field clears the value.
            keyClick(Qt.Key_Delete)
            verify(!view.viewModel.hasValue)
        }

        // Back-Tab from the days reaches the month arrows, then the close
        // icon; Return on them steps the month and drops the pending day.
        function test_keyboardStepsTheMonthAndCloses() {
            const view = createTemporaryObject(datePicker, host)
            ItemTree.first(view, "marvane_date_picker_input").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            let days = null
            tryVerify(() => (days = overlayItem("calendar_days")) !== null && days.activeFocus)
            compare(days.month, 2)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(overlayItem("calendar_next_month").activeFocus)
            keyClick(Qt.Key_Return)
            compare(days.month, 3)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(overlayItem("calendar_previous_month").activeFocus)
            keyClick(Qt.Key_Enter)
            keyClick(Qt.Key_Enter)
            compare(days.month, 1)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            const close = overlayItem("marvane_date_picker_close_button")
            verify(close.activeFocus)
            verify(close.Accessible.name.length > 0)
            keyClick(Qt.Key_Return)
            tryVerify(() => !overlayItem("marvane_date_picker_modal") || !overlayItem("marvane_date_picker_modal").visible)
            compare(view.viewModel.value.getDate(), 4)
            compare(Object.keys(view.formData.data).length, 0)
        }

        // The time wheels: the hour wheel holds the keyboard when the sheet
        // opens, Down turns it, Tab moves to the minutes.
        function test_keyboardTurnsTheTimeWheels() {
            const view = createTemporaryObject(dateTimePicker, host)
            view.viewModel.timeViewModel.confirmTime(8, 15)
            ItemTree.first(view, "marvane_time_picker_input").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            let hours = null
            tryVerify(() => (hours = overlayItem("calendar_hours")) !== null && hours.activeFocus)
            compare(hours.Accessible.name, Theme.localized("QX_ACCESSIBILITY_HOURS"))
            keyClick(Qt.Key_Down)
            tryCompare(hours, "currentIndex", 9)
            keyClick(Qt.Key_Tab)
            const minutes = overlayItem("calendar_minutes")
            verify(minutes.activeFocus)
            keyClick(Qt.Key_Up)
            tryCompare(minutes, "currentIndex", 14)
            keyClick(Qt.Key_Tab)
            verify(overlayItem("marvane_time_picker_done_button").activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(view.viewModel.timeViewModel, "hasValue", true)
            tryVerify(() => view.viewModel.value.getHours() === 9 && view.viewModel.value.getMinutes() === 14, 5000,
                      "picked " + view.viewModel.value)
        }

        // A drag or a tap on a wheel leaves the keyboard where it was.
        function test_dragOnAWheelLeavesTheKeyboard() {
            const view = createTemporaryObject(dateTimePicker, host)
            view.viewModel.timeViewModel.confirmTime(8, 15)
            ItemTree.first(view, "marvane_time_picker_input").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            let hours = null
            tryVerify(() => (hours = overlayItem("calendar_hours")) !== null && hours.activeFocus)
            const minutes = overlayItem("calendar_minutes")
            tryVerify(() => minutes.width > 0 && !minutes.moving)
            // Dragged once the sheet stands still: a sheet still sliding in
            // under the pointer turns the wheel the other way.
            KeyboardReach.settleGeometry(testCase, minutes)
            mouseDrag(minutes, minutes.width / 2, minutes.height / 2, 0, -minutes.height / 3 - 8)
            // The wheel turns; a quick drag flicks it, round the wrap too.
            tryVerify(() => !minutes.moving && minutes.currentIndex !== 15, 5000, "the wheel did not turn")
            verify(hours.activeFocus, "the keyboard went to " + hours.Window.activeFocusItem)
            mouseClick(minutes, minutes.width / 2, minutes.height / 2)
            wait(0)
            verify(hours.activeFocus, "the keyboard went to " + hours.Window.activeFocusItem)
        }

        function test_readOnlyFieldDoesNotOpen() {
            const view = createTemporaryObject(datePicker, host)
            view.formData.readOnly = true
            mouseClick(ItemTree.first(view, "marvane_date_picker_input"))
            wait(0)
            const modal = overlayItem("marvane_date_picker_modal")
            verify(!modal || !modal.visible)
        }

        function test_timeBeforeDateLandsOnToday() {
            const view = createTemporaryObject(dateTimePicker, host)
            view.viewModel.timeViewModel.confirmTime(8, 15)
            verify(view.viewModel.hasValue)
            const today = new Date()
            compare(view.viewModel.value.getFullYear(), today.getFullYear())
            compare(view.viewModel.value.getHours(), 8)
            compare(view.viewModel.value.getMinutes(), 15)
            verify(view.formData.data["when"] !== undefined)
        }

        function test_dateTimeLabelAboveTheInputs() {
            const plain = createTemporaryObject(dateTimePickerWith, host, { properties: { "name": "when" } })
            verify(!ItemTree.first(plain, "marvane_datetimepicker_label").visible)
            compare(ItemTree.first(plain, "marvane_datepicker_content").mapToItem(plain, 0, 0).y, 12)

            const longLabel = "Which day and hour suit you best for the visit of our technician, who needs about two "
                       + "hours on site and will call you half an hour before arriving at the address you gave?"
            const labelled = createTemporaryObject(dateTimePickerWith, host, { properties: { "label": longLabel } })
            const label = ItemTree.first(labelled, "marvane_datetimepicker_label")
            verify(label.visible)
            compare(label.mapToItem(labelled, 0, 0).y, 12)
            compare(label.width, labelled.width - 24)
            compare(label.color, Theme.palette.surface1)
            const text = label.children[0]
            compare(text.text, longLabel)
            compare(text.color, Theme.palette.onSurface3)
            compare(text.font, Theme.bodyScale2Regular)
            compare(text.lineCount, 2) // cut after two lines
            verify(text.truncated)
            const date = ItemTree.first(labelled, "marvane_datepicker_content")
            const time = ItemTree.first(labelled, "marvane_timepicker_content")
            compare(date.mapToItem(labelled, 0, 0).y, 12 + label.height + 12)
            compare(time.mapToItem(labelled, 0, 0).y, date.mapToItem(labelled, 0, 0).y + date.height + 12)
        }

        function test_secureFormShowsSubmissionViewWhileSending() {
            const form = createTemporaryObject(secureForm, host)
            // The empty date field took its start date on appearance.
            tryCompare(form.formData, "data", form.formData.data)
            compare(form.formData.stringValue("Arrival"), "2026-03-04T14:00:00Z")
            mouseClick(ItemTree.first(form, "submitButton"))
            tryCompare(form.formData, "submissionKind", SubmissionKind.Submitting)
            verify(form.showsSubmissionView)
            verify(ItemTree.first(form, "form_submission_progress").visible)
            compare(form.formData.serverErrors.length, 0)
        }
    }
}
