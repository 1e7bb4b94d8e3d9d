import QtQuick
import Orivex.Theme
import Orivex.Forms

// Date, time and date-time inputs (empty, chosen, read-only) and the picker
// sheet in its date and time modes.
Rectangle {
    id: page
    implicitWidth: 400 + 2 * 380 + 4 * Theme.spacing4
    implicitHeight: Math.max(inputs.implicitHeight, 560) + 2 * Theme.spacing4
    color: Theme.palette.surface2

    ChatMessageFormData { id: editable }
    ChatMessageFormData { id: locked; readOnly: true }

    // The inputs sit in a message, on the message's surface.
    Rectangle {
        width: 400 + 2 * Theme.spacing4
        height: parent.height
        color: Theme.palette.surface1
    }

    Column {
        id: inputs
        x: Theme.spacing4
        y: Theme.spacing4
        width: 400
        spacing: 0

        OrivexDatePicker {
            width: parent.width
            formData: editable
            viewModel: OrivexFormsFactory.inputModel("marvane/datePicker",
                                                     { "label": "Preferred date", "name": "d", "esType": "Event",
                                                       "property": "Date" }, 0)
        }
        OrivexDatePicker {
            width: parent.width
            formData: editable
            viewModel: OrivexFormsFactory.inputModel("marvane/datePicker",
                                                     { "label": "Start date", "value": "2026-03-04", "name": "d2",
                                                       "esType": "Event", "property": "Start" }, 1)
        }
        OrivexTimePicker {
            width: parent.width
            formData: editable
            viewModel: OrivexFormsFactory.inputModel("marvane/timePicker",
                                                     { "value": "09:30:00.000Z", "name": "t", "esType": "Event",
                                                       "property": "Time" }, 2)
        }
        OrivexDateTimePicker {
            width: parent.width
            formData: editable
            viewModel: OrivexFormsFactory.inputModel("marvane/dateTimePicker",
                                                     { "label": "Appointment", "value": "2026-03-04T09:30:00.000Z",
                                                       "name": "dt", "esType": "Event", "property": "When" }, 3)
        }
        OrivexDatePicker {
            width: parent.width
            formData: locked
            viewModel: OrivexFormsFactory.inputModel("marvane/datePicker",
                                                     { "label": "Read-only", "value": "2026-03-04", "name": "d3",
                                                       "esType": "Event", "property": "Start" }, 4)
        }
    }

    KestrinDateTimePicker {
        x: 400 + 2 * Theme.spacing4
        y: Theme.spacing4
        width: 380
        dateMode: true
        headerLabel: "Start date"
        selectedDateTime: new Date(2026, 2, 4, 9, 30)
    }

    KestrinDateTimePicker {
        x: 400 + 380 + 3 * Theme.spacing4
        y: Theme.spacing4
        width: 380
        dateMode: false
        headerLabel: Theme.localized("QX_TIME_SELECT")
        selectedDateTime: new Date(2026, 2, 4, 9, 30)
    }
}
