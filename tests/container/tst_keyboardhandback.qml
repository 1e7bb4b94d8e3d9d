import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// In the chat, the keyboard never rests on a control that hides, is
// disabled or goes away while it holds it: it goes at once to the stop that
// opened what went, or to the message field (into the form's sheet while
// one covers the chat), and no key typed next is lost. A tap leaves it where
// it was.
Item {
    id: window
    width: 400
    height: 700
    visible: true

    OrivexChatPreview {
        id: preview
        script: ["Hi", "Hello there."]
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: preview.viewModel !== null
        sourceComponent: Component {
            ConversationUIContainer {
                viewModel: preview.viewModel
            }
        }
    }

    TestCase {
        id: testCase
        name: "ChatKeyboardHandback"
        when: windowShown && preview.ready

        function container() { return loader.item }
        function field() { return findChild(container(), "marvaneMessage") }
        function focused() { return window.Window.activeFocusItem }
        function named(item) { return item ? item.objectName + " (\"" + item.Accessible.name + "\")" : "nothing" }
        function type(text) {
            for (const key of text)
                keyClick(key)
        }
        // The keyboard rests on a control that shows, can be used and says
        // what it is.
        function verifyRests() {
            const item = focused()
            verify(item !== null, "the keyboard went nowhere")
            verify(item.visible && item.enabled, "the keyboard rests on " + named(item) + ", visible " + item.visible
                                                 + ", enabled " + item.enabled)
            verify(String(item.Accessible.name) !== "", "the keyboard rests on " + item + ", which has no name")
        }

        function init() {
            // A stop that hides with the keyboard stays one until the
            // keyboard has moved on: Qt refuses to take it out of the chain.
            failOnWarning(/Cannot set activeFocusOnTab/)
            tryVerify(() => field() !== null && field().visible)
            field().text = ""
        }

        // Text typed before and after a toast closes lands in the field
        // together: a tap on its close leaves the keyboard in the field, and
        // Return on its close (reached by key) gives the keyboard back to the
        // field as the toast hides, with the keyboard's ring.
        function test_1_toastClosedLosesNoTypedKey_data() {
            return [
                { tag: "closed by a tap", byKey: false },
                { tag: "closed by Return on its close", byKey: true }
            ]
        }
        function test_1_toastClosedLosesNoTypedKey(data) {
            const toast = findChild(container(), "orivexToast")
            const close = findChild(toast, "toastClose")
            mouseClick(field())
            verify(field().activeFocus)
            type("ab")
            preview.viewModel.multiModalViewModel.showToast("Could not send", ToastStyle.Error)
            tryVerify(() => toast.visible)
            if (data.byKey) {
                close.forceActiveFocus(Qt.TabFocusReason)
                verify(findChild(close, "orivex_focus_ring").visible)
                keyClick(Qt.Key_Return)
            } else {
                mouseClick(close)
                verify(!findChild(close, "orivex_focus_ring").visible)
            }
            verify(!toast.visible)
            type("cd")
            compare(field().text, "abcd")
            verify(field().activeFocus, "the keyboard is on " + named(focused()))
            compare(findChild(container(), "orivex_input_focus_ring").visible, data.byKey)
        }

        // The attachment button that held the keyboard goes once a PDF is
        // attached: the keyboard is in the field at once, and Tab goes on
        // from there.
        function test_2_attachmentButtonGoneLeavesTheKeyboardWithTheField() {
            const attachments = preview.viewModel.multiModalViewModel
            attachments.isMultiModalEnabled = true
            attachments.isPDFFileUploadEnabled = true
            let plus = null
            tryVerify(() => (plus = findChild(container(), "orivex_attachment_button")) !== null && plus.visible)
            plus.forceActiveFocus(Qt.TabFocusReason)
            attachments.pickDocument(Qt.resolvedUrl("../media/report.pdf"))
            tryVerify(() => attachments.pdf.present, 10000)
            verify(!plus.visible)
            verify(field().activeFocus, "the keyboard is on " + named(focused()))
            type("x")
            compare(field().text, "x")
            keyClick(Qt.Key_Tab)
            verifyRests()
            verify(focused() !== field())
            attachments.clearAttachments()
            tryVerify(() => plus.visible)
        }

        readonly property var secureForm: ({
            "type": "secure", "title": "Card details",
            "secureFormMetadata": { "formTitle": { "title": "Payment details" } },
            "fields": [ { "identifier": "name", "name": "Name", "label": "Name on the card", "type": "text",
                          "order": 1, "isRequired": false, "isHidden": false, "maxLength": 0 } ]
        })

        // A secure form open over the chat, its Submit shown.
        function openSecureForm() {
            verify(preview.receiveForm(secureForm))
            let form = null
            tryVerify(() => (form = preview.latestFormData()) !== null && !form.readOnly, 20000)
            form.openModal()
            const sheet = findChild(container(), "orivex_active_form_sheet")
            tryVerify(() => sheet.visible)
            let submit = null
            tryVerify(() => (submit = findChild(sheet, "submitButton")) !== null && submit.visible)
            return { form: form, sheet: sheet, submit: submit, cancel: findChild(container(), "secure_form_cancel") }
        }

        function closeForm(form) {
            form.dismissWithoutCompletion()
            tryVerify(() => !findChild(container(), "orivex_active_form_sheet").visible)
        }

        // While a secure form is sent, its Cancel and Submit are gone: the
        // keyboard that one of them held rests on the sheet, which names the
        // form, and neither Return nor Tab reaches the hidden Cancel (which
        // would close the form in mid-flight).
        function test_3_submissionHidesTheFormsControls_data() {
            return [
                { tag: "Cancel held it, Submit tapped", onCancel: true },
                { tag: "Return on Submit", onCancel: false }
            ]
        }
        function test_3_submissionHidesTheFormsControls(data) {
            const shown = openSecureForm()
            const activeForm = preview.viewModel.activeForm
            try {
                verify(shown.cancel.visible)
                if (data.onCancel) {
                    shown.cancel.forceActiveFocus(Qt.TabFocusReason)
                    mouseClick(shown.submit)
                } else {
                    shown.submit.forceActiveFocus(Qt.TabFocusReason)
                    keyClick(Qt.Key_Return)
                }
                tryVerify(() => activeForm.activeFormIsSubmitting, 10000)
                verify(!shown.cancel.visible)
                verifyRests()
                compare(focused(), shown.sheet)
                compare(shown.sheet.Accessible.name, activeForm.activeFormTitle)
                keyClick(Qt.Key_Return)
                verify(activeForm.activeFormOpen)
                verify(activeForm.activeFormIsSubmitting)
                for (let i = 0; i < 3; ++i) {
                    keyClick(Qt.Key_Tab)
                    verifyRests()
                }
            } finally {
                closeForm(shown.form)
            }
        }

        // A suggestion chosen by Return goes with the others: the keyboard is
        // in the field once they have gone, with its ring, and what is typed
        // next lands there.
        function test_4_chosenSuggestionLeavesTheKeyboardWithTheField() {
            preview.viewModel.recommendedUtterances = ["Who is attending?", "Draft an agenda"]
            let chip = null
            tryVerify(() => (chip = findChild(container(), "orivex_recommended_utterance_1")) !== null
                            && chip.visible, 20000)
            chip.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryVerify(() => field().activeFocus, 5000, "the keyboard is on " + named(focused()))
            verify(findChild(container(), "orivex_input_focus_ring").visible)
            type("x")
            compare(field().text, "x")
        }
    }
}
