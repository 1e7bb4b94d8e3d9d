import QtQuick
import Orivex.Theme
import Orivex.Forms

// A pre-chat form empty, after a submit with a validation error and while its
// answer is being sent, and a secure form waiting for the server.
Rectangle {
    id: page
    implicitWidth: 4 * 380 + 5 * Theme.spacing4
    implicitHeight: 700
    color: Theme.palette.surface2

    function fixture(type, withMetadata) {
        const form = {
            "type": type,
            "fields": [
                { "identifier": "first", "name": "FirstName", "label": "First Name", "type": "text", "order": 1,
                  "isRequired": true, "isHidden": false, "maxLength": 40 },
                { "identifier": "last", "name": "LastName", "label": "Last Name", "type": "text", "order": 2,
                  "isRequired": true, "isHidden": false, "maxLength": 80 },
                { "identifier": "email", "name": "Email", "label": "Email", "type": "email", "order": 3,
                  "isRequired": true, "isHidden": false, "maxLength": 0 },
                { "identifier": "phone", "name": "Phone", "label": "Phone", "type": "phone", "order": 4,
                  "isRequired": false, "isHidden": false, "maxLength": 0, "prefixText": "+1" }
            ]
        }
        if (withMetadata)
            form.secureFormMetadata = { "formTitle": { "title": "Verify your identity" } }
        return { "formId": "form-" + type, "form": form }
    }

    Row {
        x: Theme.spacing4
        y: Theme.spacing4
        spacing: Theme.spacing4

        OrivexForm {
            width: 380
            height: page.height - 2 * Theme.spacing4
            formData: ChatMessageFormData {}
            viewModel: OrivexFormsFactory.formViewModel(page.fixture("preChat", false), null)
        }

        OrivexForm {
            id: withError
            width: 380
            height: page.height - 2 * Theme.spacing4
            formData: ChatMessageFormData {}
            viewModel: OrivexFormsFactory.formViewModel(page.fixture("preChat", false), null)
            Component.onCompleted: {
                formData.setValue("FirstName", "Ada")
                formData.setValue("LastName", "Lovelace")
                formData.setValue("Email", "ada.lovelace")
                viewModel.submit(formData)
            }
        }

        OrivexForm {
            width: 380
            height: page.height - 2 * Theme.spacing4
            formData: ChatMessageFormData {}
            viewModel: OrivexFormsFactory.formViewModel(page.fixture("preChat", false), null)
            Component.onCompleted: {
                formData.setValue("FirstName", "Ada")
                formData.setValue("LastName", "Lovelace")
                formData.setValue("Email", "ada@example.com")
                formData.setValue("Phone", "555 0100")
                // An answer of the message is on its way.
                formData.tryBeginSubmission()
            }
        }

        OrivexForm {
            width: 380
            height: page.height - 2 * Theme.spacing4
            formData: ChatMessageFormData { isSecureForm: true }
            viewModel: OrivexFormsFactory.formViewModel(page.fixture("secure", true), null)
            Component.onCompleted: {
                formData.setValue("FirstName", "Ada")
                formData.setValue("LastName", "Lovelace")
                formData.setValue("Email", "ada@example.com")
                viewModel.submit(formData)
            }
        }
    }
}
