import QtQuick
import Orivex.Theme
import Orivex.Forms

// The inline inputs of a reply: text and number inputs (empty, filled,
// read-only), checkboxes, a radio group and button choices (editable and
// confirmed).
Rectangle {
    id: page
    implicitWidth: 2 * 400 + 3 * Theme.spacing4
    implicitHeight: Math.max(left.implicitHeight, right.implicitHeight) + 2 * Theme.spacing4
    color: Theme.palette.surface2

    ChatMessageFormData { id: editable }
    ChatMessageFormData { id: locked; readOnly: true; didConfirmChoice: true }

    readonly property var options: [
        { "id": "std", "data": { "title": "Standard shipping (3–5 days)" } },
        { "id": "exp", "data": { "title": "Express shipping (next day)" } },
        { "id": "pick", "data": { "title": "Pick up in store" } }
    ]

    Column {
        id: left
        x: Theme.spacing4
        y: Theme.spacing4
        width: 400
        spacing: Theme.spacing2

        OrivexEditText {
            width: parent.width
            formData: editable
            viewModel: OrivexFormsFactory.inputModel("marvane/editText",
                                                     { "label": "Subject", "esType": "Case", "property": "Subject" }, 0)
        }
        OrivexEditText {
            width: parent.width
            formData: editable
            viewModel: OrivexFormsFactory.inputModel("marvane/editText",
                                                     { "label": "Description", "value": "The printer on floor 3 jams",
                                                       "esType": "Case", "property": "Description" }, 1)
        }
        OrivexInputNumber {
            width: parent.width
            formData: editable
            viewModel: OrivexFormsFactory.inputModel("marvane/inputNumber",
                                                     { "label": "Quantity", "value": "12.5", "esType": "Order",
                                                       "property": "Quantity" }, 2)
        }
        OrivexEditText {
            width: parent.width
            formData: locked
            viewModel: OrivexFormsFactory.inputModel("marvane/editText",
                                                     { "label": "Read-only after the reply", "value": "Sent text",
                                                       "esType": "Case", "property": "Subject" }, 3)
        }
        OrivexCheckbox {
            width: parent.width
            formData: editable
            viewModel: OrivexFormsFactory.inputModel("marvane/checkBox",
                                                     { "label": "Email me a copy", "checked": true, "name": "copy",
                                                       "esType": "Case", "property": "SendCopy" }, 4)
        }
        OrivexCheckbox {
            width: parent.width
            formData: editable
            viewModel: OrivexFormsFactory.inputModel("marvane/checkBox",
                                                     { "label": "Mark as urgent", "name": "urgent",
                                                       "esType": "Case", "property": "Urgent" }, 5)
        }
        OrivexCheckbox {
            width: parent.width
            formData: locked
            viewModel: OrivexFormsFactory.inputModel("marvane/checkBox",
                                                     { "label": "Read-only and checked", "checked": true,
                                                       "name": "ro", "esType": "Case", "property": "X" }, 6)
        }
    }

    Column {
        id: right
        x: 400 + 2 * Theme.spacing4
        y: Theme.spacing4
        width: 400
        spacing: Theme.spacing3

        OrivexRadioGroup {
            width: parent.width
            formData: editable
            viewModel: OrivexFormsFactory.inputModel("marvane/radioGroup",
                                                     { "label": "How should we ship it?", "value": page.options,
                                                       "name": "ship", "esType": "Order", "property": "Shipping",
                                                       "replied": [ { "type": "Order", "property": "Shipping",
                                                                      "value": "exp" } ] }, 7)
        }
        OrivexButtonChoice {
            formData: editable
            screenWidth: 375
            viewModel: OrivexFormsFactory.inputModel("marvane/button",
                                                     { "value": [ { "id": "yes", "data": { "title": "Yes, book it" } },
                                                                  { "id": "later", "data": { "title": "Remind me later" } },
                                                                  { "id": "no", "data": { "title": "No thanks" } } ],
                                                       "name": "b1", "esType": "", "property": "" }, 8)
        }
        OrivexButtonChoice {
            formData: locked
            screenWidth: 375
            viewModel: OrivexFormsFactory.inputModel("marvane/button",
                                                     { "value": [ { "id": "yes", "data": { "title": "Yes, book it" } },
                                                                  { "id": "no", "data": { "title": "No thanks" } } ],
                                                       "name": "b2", "property": "p",
                                                       "replied": [ { "type": "", "property": "p", "value": "yes" } ] }, 9)
        }
    }
}
