import QtQuick
import QtTest
import QtQuick.Controls
import Orivex.Theme
import Orivex.Forms
import "../support/qml/ItemTree.js" as ItemTree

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
