import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Container
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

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

    // Stands in for the window of a picker's dialog, which takes the
    // keyboard while it shows.
    Window {
        id: dialogWindow
        objectName: "dialogWindow"
        width: 300
        height: 200
        title: "Dialog"
    }

    // The sheets' picker: opens its dialog's window, and answers as the
    // test says.
    QtObject {
        id: dialogPicker
        signal picked(string kind, url fileUrl)
        signal cancelled(string kind)
        function open(kind, nameFilters) {
            dialogWindow.show()
            dialogWindow.requestActivate()
        }
    }

    // The sheets' camera: a sheet with its shutter that answers as the test
    // says.
    Component {
        id: cameraComponent
        Rectangle {
            signal completed(bool succeeded, var jpegData, int error)
            color: "black"
            KeyboardButton {
                objectName: "shutter"
                anchors.centerIn: parent
                width: 68
                height: 68
                Accessible.name: "Take photo"
                onClicked: parent.completed(false, undefined, 1)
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

        // A toast raised while "+" holds the keyboard (a file refused),
        // closed by Return on its close (reached by key) or hidden by its
        // time-out: the keyboard is back on "+", with its ring; in the field
        // when "+" went meanwhile (a PDF attached).
        function test_1b_toastGivesTheKeyboardBackToWhatHadIt_data() {
            return [
                { tag: "Return on its close", timeOut: false, attach: false },
                { tag: "its time-out", timeOut: true, attach: false },
                { tag: "its time-out after \"+\" went", timeOut: true, attach: true }
            ]
        }
        function test_1b_toastGivesTheKeyboardBackToWhatHadIt(data) {
            const toast = findChild(container(), "orivexToast")
            const close = findChild(toast, "toastClose")
            tryVerify(() => !toast.visible, 5000)
            const attachments = preview.viewModel.multiModalViewModel
            attachments.isMultiModalEnabled = true
            attachments.isPDFFileUploadEnabled = true
            const plus = shownPlus()
            plus.forceActiveFocus(Qt.TabFocusReason)
            attachments.showToast("The file is too large", ToastStyle.Error)
            tryVerify(() => toast.visible)
            close.forceActiveFocus(Qt.TabFocusReason)
            if (data.attach) {
                attachments.pickDocument(Qt.resolvedUrl("../media/report.pdf"))
                tryVerify(() => attachments.pdf.present, 10000)
                verify(!plus.visible)
                verify(close.activeFocus)
            }
            if (data.timeOut)
                tryVerify(() => !toast.visible, 5000)
            else
                keyClick(Qt.Key_Return)
            verify(!toast.visible)
            const expected = data.attach ? field() : plus
            tryVerify(() => expected.activeFocus, 5000, "the keyboard is on " + named(focused()))
            verify(expected.KeyboardFocus.visual)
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

        // Gives the chat's window the keyboard back from the dialog's.
        function backFromTheDialog() {
            dialogWindow.close()
            window.Window.window.requestActivate()
            tryVerify(() => window.Window.window.active && focused() !== null, 5000)
        }

        // The sheets' own picker and camera while a test puts in its own.
        property var ownPicker: null
        property Component ownCamera: null
        function sheets() { return findChild(container(), "orivex_multimodal_sheets") }
        // Puts back what a test changed: the dialog's window, the pickers,
        // the attachments, an open form.
        function cleanup() {
            if (dialogWindow.visible)
                backFromTheDialog()
            if (ownPicker !== null) {
                sheets().picker = ownPicker
                sheets().cameraCaptureComponent = ownCamera
                ownPicker = null
                ownCamera = null
            }
            const attachments = preview.viewModel.multiModalViewModel
            attachments.clearAttachments()
            attachments.isAudioUploadEnabled = false
            const plus = findChild(container(), "orivex_attachment_button")
            if (plus)
                plus.enabled = true
            if (preview.viewModel.activeForm.activeFormOpen)
                closeForm(preview.viewModel.activeForm.activeFormData)
        }

        // The attachment button, once it shows.
        function shownPlus() {
            tryVerify(() => findChild(container(), "orivex_attachment_button") !== null
                            && findChild(container(), "orivex_attachment_button").visible)
            return findChild(container(), "orivex_attachment_button")
        }
        // The dialog's window takes the keyboard.
        function awayToTheDialog() {
            dialogWindow.show()
            dialogWindow.requestActivate()
            tryVerify(() => dialogWindow.active && focused() === null, 5000)
        }

        // A choice of the attachment menu made by keyboard: the file or photo
        // is picked in a dialog's window while it holds the keyboard, or the
        // camera answers while another window holds it. When the chat's
        // window gets the keyboard back, it is in the message field when the
        // file hid "+", else on "+" that opened the dialog, with the ring as
        // "+" had it, and what is typed next lands in the field.
        function test_5_theKeyboardComesBackFromAPickersDialog_data() {
            return [
                { tag: "document picker, a PDF", option: "uploadFile", kind: "document",
                  file: "../media/report.pdf", slot: "pdf", hidesPlus: true },
                { tag: "document picker, a sound", option: "uploadFile", kind: "document", audio: true,
                  file: "../input/fixtures/voice-note.wav", slot: "audio", hidesPlus: true },
                { tag: "photo library, a photo", option: "photoLibrary", kind: "image",
                  file: "../input/fixtures/photo.jpg", slot: "image", hidesPlus: false },
                { tag: "camera", option: "takePhoto", camera: true, hidesPlus: false }
            ]
        }
        function test_5_theKeyboardComesBackFromAPickersDialog(data) {
            const attachments = preview.viewModel.multiModalViewModel
            const sheets = testCase.sheets()
            ownPicker = sheets.picker
            ownCamera = sheets.cameraCaptureComponent
            sheets.picker = dialogPicker
            sheets.cameraCaptureComponent = cameraComponent
            attachments.isMultiModalEnabled = true
            attachments.isPDFFileUploadEnabled = true
            attachments.isAudioUploadEnabled = data.audio === true
            const plus = shownPlus()
            const menu = findChild(container(), "marvane_action_list")
            mouseClick(field())
            type("ab")
            plus.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryVerify(() => menu.menuOpen)
            for (let i = 0; i < 3 && focused().option !== data.option; ++i)
                keyClick(Qt.Key_Down)
            compare(focused().option, data.option)
            keyClick(Qt.Key_Return)
            if (data.camera) {
                tryVerify(() => sheets.cameraItem !== null && findChild(sheets.cameraItem, "shutter") !== null)
                const shutter = findChild(sheets.cameraItem, "shutter")
                verify(shutter.visible)
                shutter.forceActiveFocus(Qt.TabFocusReason)
                awayToTheDialog()
                sheets.cameraItem.completed(false, undefined, 1)
                verify(!sheets.showingCameraCapture)
                verify(!shutter.visible)
            } else {
                tryVerify(() => dialogWindow.active && focused() === null, 5000)
                dialogPicker.picked(data.kind, Qt.resolvedUrl(data.file))
                tryVerify(() => attachments[data.slot].present, 10000)
                compare(plus.visible, !data.hidesPlus)
            }
            backFromTheDialog()
            const expected = data.hidesPlus ? field() : plus
            verify(expected.activeFocus, "the keyboard is on " + named(focused()))
            verify(expected.KeyboardFocus.visual, "the keyboard came back without its ring")
            if (data.hidesPlus) {
                type("cd")
                compare(field().text, "abcd")
            } else {
                keyClick(Qt.Key_Tab)
                verifyRests()
            }
        }

        // The chat's window loses the keyboard while "+" holds it, and "+"
        // hides (a PDF picked meanwhile) or is disabled: the keyboard comes
        // back to the field, unmarked when "+" had it by a call.
        function test_6_aHolderGoneWhileAnotherWindowHasTheKeyboard_data() {
            return [
                { tag: "hidden", disable: false },
                { tag: "disabled", disable: true }
            ]
        }
        function test_6_aHolderGoneWhileAnotherWindowHasTheKeyboard(data) {
            const attachments = preview.viewModel.multiModalViewModel
            attachments.isMultiModalEnabled = true
            attachments.isPDFFileUploadEnabled = true
            const plus = shownPlus()
            mouseClick(field())
            plus.forceActiveFocus(Qt.OtherFocusReason)
            verify(!plus.KeyboardFocus.visual)
            awayToTheDialog()
            if (data.disable) {
                plus.enabled = false
            } else {
                attachments.pickDocument(Qt.resolvedUrl("../media/report.pdf"))
                tryVerify(() => attachments.pdf.present, 10000)
                verify(!plus.visible)
            }
            backFromTheDialog()
            verify(field().activeFocus, "the keyboard is on " + named(focused()))
            verify(!findChild(container(), "orivex_input_focus_ring").visible)
            type("z")
            compare(field().text, "z")
        }

        // A secure form opened and closed by pointer alone takes the keyboard
        // and gives it back with no ring; opened and closed by keys, the ring
        // shows in the form and on the link again.
        function test_7_aFormOpenedAndClosedByPointerShowsNoRing_data() {
            return [
                { tag: "by pointer", byKey: false },
                { tag: "by keyboard", byKey: true }
            ]
        }
        function test_7_aFormOpenedAndClosedByPointerShowsNoRing(data) {
            const earlier = preview.latestFormData()
            verify(preview.receiveForm(secureForm))
            tryVerify(() => preview.latestFormData() !== earlier && !preview.latestFormData().readOnly, 20000)
            const form = preview.latestFormData()
            const list = findChild(container(), "orivex_message_list")
            const linkOf = () => ItemTree.first(list, item => item.objectName === "marvane_formlink_content"
                                                              && item.visible && item.formData === form)
            tryVerify(() => {
                list.positionViewAtEnd()
                return linkOf() !== null
            }, 20000)
            const link = linkOf()
            const sheet = findChild(container(), "orivex_active_form_sheet")
            const inSheet = () => focused() !== null
                                  && ItemTree.first(sheet, item => item === focused()) !== null
            const ringShows = () => ItemTree.first(container(), item => item.visible
                                                   && (item.objectName === "orivex_focus_ring"
                                                       || item.objectName === "orivex_input_focus_ring"))
            mouseClick(field())
            type("ab")
            if (data.byKey) {
                link.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Return)
            } else {
                mouseClick(link)
            }
            tryVerify(() => sheet.visible)
            tryVerify(inSheet, 5000, "the keyboard is on " + named(focused()))
            compare(focused().KeyboardFocus.visual, data.byKey)
            compare(ringShows() !== null, data.byKey)
            if (data.byKey) {
                keyClick(Qt.Key_Escape)
                tryVerify(() => !sheet.visible)
                tryVerify(() => link.activeFocus, 5000, "the keyboard is on " + named(focused()))
                verify(link.KeyboardFocus.visual)
            } else {
                const cancel = findChild(container(), "secure_form_cancel")
                verify(cancel.visible)
                mouseClick(cancel)
                tryVerify(() => !sheet.visible)
                tryVerify(() => field().activeFocus, 5000, "the keyboard is on " + named(focused()))
                verify(ringShows() === null, "a ring shows after a tap")
                type("c")
                compare(field().text, "abc")
            }
        }
    }
}
