import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Forms
import "../support/qml/ItemTree.js" as ItemTree

// A pre-chat form filled in, validated in field order with the first error
// shown, and submitted.
Item {
    id: host
    width: 420
    height: 900

    property var fixture: ({
        "formId": "pre-1",
        "form": {
            "type": "preChat",
            "fields": [
                { "identifier": "email-id", "name": "Email", "label": "Email", "type": "email", "order": 2,
                  "isRequired": true, "isHidden": false, "maxLength": 0 },
                { "identifier": "first-id", "name": "FirstName", "label": "First Name", "type": "text", "order": 1,
                  "isRequired": true, "isHidden": false, "maxLength": 5 },
                { "identifier": "agree-id", "name": "Agree", "label": "I agree", "type": "checkbox", "order": 3,
                  "isRequired": false, "isHidden": false, "maxLength": 0 }
            ]
        }
    })

    Component {
        id: formComponent
        OrivexForm {
            width: host.width
            height: host.height
            formData: ChatMessageFormData {}
            viewModel: OrivexFormsFactory.formViewModel(host.fixture, null)
        }
    }

    TestCase {
        name: "PreChatForm"
        when: windowShown
        visible: true

        function makeForm() {
            const form = createTemporaryObject(formComponent, host)
            verify(form)
            verify(form.viewModel)
            // The first text field takes the focus once the form is shown.
            tryVerify(() => ItemTree.first(form, "form_field_input_FirstName").activeFocus)
            return form
        }

        function typeInto(field, text) {
            mouseClick(field)
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function test_emptyFormShowsFieldsInOrderAndFocusesFirstTextField() {
            const form = makeForm()
            const first = ItemTree.first(form, "form_field_FirstName")
            const email = ItemTree.first(form, "form_field_Email")
            verify(first && email)
            verify(first.mapToItem(form, 0, 0).y < email.mapToItem(form, 0, 0).y)
            verify(ItemTree.first(form, "form_required_note").visible)
            tryVerify(() => ItemTree.first(form, "form_field_input_FirstName").activeFocus)
            verify(!ItemTree.first(form, "form_submission_error").visible)
        }

        function test_validationShowsFirstErrorInFieldOrder() {
            const form = makeForm()
            let submits = 0
            const submit = ItemTree.first(form, "submitButton")
            mouseClick(submit)
            // Both required fields are empty; the form's own order puts Email first.
            tryCompare(form.viewModel.fieldErrors, "Email", Theme.localized("QX_FORM_VALIDATION_ERROR"))
            compare(form.viewModel.fieldErrors["FirstName"], undefined)
            const error = ItemTree.first(form, "form_field_error_Email")
            compare(error.text, Theme.localized("QX_FORM_VALIDATION_ERROR"))
            compare(error.opacity, 1)
            compare(ItemTree.first(form, "form_field_error_FirstName").opacity, 0)
            verify(!form.formData.isPreChatFormSubmitted)

            // Editing the field removes its error at once.
            typeInto(ItemTree.first(form, "form_field_input_Email"), "ada")
            compare(form.formData.stringValue("Email"), "ada")
            compare(form.viewModel.fieldErrors["Email"], undefined)
            compare(error.opacity, 0)

            mouseClick(submit)
            tryCompare(form.viewModel.fieldErrors, "Email", Theme.localized("QX_FORM_EMAIL_ERROR"))
        }

        function test_maxLengthCutsTypedText() {
            const form = makeForm()
            const first = ItemTree.first(form, "form_field_input_FirstName")
            typeInto(first, "Adalbert")
            compare(first.text, "Adalb")
            compare(form.formData.stringValue("FirstName"), "Adalb")
        }

        function test_filledFormSubmits() {
            const form = makeForm()
            let dismissed = 0
            typeInto(ItemTree.first(form, "form_field_input_FirstName"), "Ada")
            typeInto(ItemTree.first(form, "form_field_input_Email"), "ada@example.com")
            mouseClick(ItemTree.first(form, "form_field_checkbox_Agree"))
            compare(form.formData.stringValue("Agree"), "true")

            mouseClick(ItemTree.first(form, "submitButton"))
            tryVerify(() => form.formData.isPreChatFormSubmitted)
            compare(Object.keys(form.viewModel.fieldErrors).length, 0)
            const data = form.formData.data
            verify(data["_message_FirstName"] !== undefined)
            verify(data["_message_Email"] !== undefined)
            verify(data["_message_Agree"] !== undefined)
            compare(form.formData.stringValue("FirstName"), "Ada")
            // A second tap finds the form submitted but, without a lock from
            // the message, it is still allowed: the answer entries are rebuilt.
            mouseClick(ItemTree.first(form, "submitButton"))
            tryVerify(() => !form.viewModel.submitting)
        }

        function test_tapsWhileAnAnswerIsSentAreIgnored() {
            const form = makeForm()
            verify(form.formData.tryBeginSubmission())
            verify(ItemTree.first(form, "submitButton_busy").visible)
            mouseClick(ItemTree.first(form, "submitButton"))
            compare(Object.keys(form.viewModel.fieldErrors).length, 0)
            verify(!form.formData.isPreChatFormSubmitted)
            form.formData.endSubmission()
            mouseClick(ItemTree.first(form, "submitButton"))
            tryVerify(() => Object.keys(form.viewModel.fieldErrors).length === 1)
        }

        function test_readOnlyFormIsLocked() {
            const form = makeForm()
            form.formData.readOnly = true
            const label = ItemTree.first(form, "submitButton")
            verify(!label.enabled)
            verify(!ItemTree.first(form, "form_field_input_FirstName").enabled)
            mouseClick(label)
            compare(Object.keys(form.viewModel.fieldErrors).length, 0)
        }

        function test_serverErrorShowsOneMessageAndSubmitClearsIt() {
            const form = makeForm()
            form.formData.serverErrors = ["server text that is never shown"]
            const error = ItemTree.first(form, "form_submission_error")
            verify(error.visible)
            compare(error.text, Theme.localized("QX_FORM_SUBMISSION_ERROR_MESSAGE"))
            mouseClick(ItemTree.first(form, "submitButton"))
            verify(!error.visible)
        }
    }
}
