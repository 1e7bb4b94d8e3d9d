import QtQuick
import Orivex.Theme
import Orivex.Forms

// A secure form with every field input (text, number, checkbox, yes/no,
// option menu, multi-select, date), editable with errors, and read-only
// after a server error came back with the submit note.
Rectangle {
    id: page
    implicitWidth: 2 * 420 + 3 * Theme.spacing4
    implicitHeight: 1020
    color: Theme.palette.surface2

    readonly property var fixture: ({
        "formId": "secure-1",
        "form": {
            "type": "secure",
            "description": "We need a few details before we can update your booking.",
            "fields": [
                { "identifier": "name", "name": "Name", "label": "Full name", "type": "text", "order": 1,
                  "isRequired": true, "isHidden": false, "maxLength": 0 },
                { "identifier": "guests", "name": "Guests", "label": "Guests", "type": "number", "order": 2,
                  "isRequired": false, "isHidden": false, "maxLength": 0 },
                { "identifier": "terms", "name": "Terms", "label": "I accept the terms", "type": "checkbox",
                  "order": 3, "isRequired": true, "isHidden": false, "maxLength": 0 },
                { "identifier": "news", "name": "News", "label": "Send me news", "type": "choiceList", "order": 4,
                  "isRequired": false, "isHidden": false, "maxLength": 0,
                  "options": [ { "label": "Yes", "value": "Y" }, { "label": "No", "value": "N" } ] },
                { "identifier": "room", "name": "Room", "label": "Room type", "type": "choiceList", "order": 5,
                  "isRequired": false, "isHidden": false, "maxLength": 0,
                  "options": [ { "label": "Single", "value": "S" }, { "label": "Double", "value": "D" },
                               { "label": "Suite", "value": "X" } ] },
                { "identifier": "extras", "name": "Extras", "label": "Extras", "type": "multiSelect", "order": 6,
                  "isRequired": false, "isHidden": false, "maxLength": 0,
                  "options": [ { "label": "Breakfast", "value": "breakfast" }, { "label": "Parking", "value": "parking" },
                               { "label": "Late checkout", "value": "late" } ] },
                { "identifier": "arrival", "name": "Arrival", "label": "Arrival", "type": "datePicker", "order": 7,
                  "isRequired": true, "isHidden": false, "maxLength": 0, "isDateAndTime": true,
                  "startDate": "2026-03-04T14:00:00Z" }
            ]
        }
    })

    Row {
        x: Theme.spacing4
        y: Theme.spacing4
        spacing: Theme.spacing4

        OrivexForm {
            width: 420
            height: page.height - 2 * Theme.spacing4
            formData: ChatMessageFormData { isSecureForm: true }
            viewModel: OrivexFormsFactory.formViewModel(page.fixture, null)
            Component.onCompleted: {
                formData.setValue("Guests", "2.5")
                formData.setValue("Room", "D")
                formData.setValue("Extras", "breakfast,late")
                formData.setValue("News", "Y")
                viewModel.submit(formData)
            }
        }

        OrivexForm {
            width: 420
            height: page.height - 2 * Theme.spacing4
            formData: ChatMessageFormData {
                isSecureForm: true
                readOnly: true
                serverErrors: ["rejected"]
            }
            viewModel: OrivexFormsFactory.formViewModel(page.fixture, null)
            Component.onCompleted: {
                formData.setValue("Name", "Ada Lovelace")
                formData.setValue("Guests", "2")
                formData.setValue("Terms", "true")
                formData.setValue("Room", "X")
                formData.setValue("Extras", "parking")
                formData.setValue("News", "N")
            }
        }
    }
}
