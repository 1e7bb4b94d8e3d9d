import QtQuick
import QtTest
import Orivex.Container
import Orivex.Theme
import Orivex.Forms
import Orivex.Messages
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// The chat's input bar and picker sheets as the chat wires them: the chat's
// switches, the camera, and the toasts of the attachment model and of the
// rows shown in the chat's own toast.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        script: ["Where is my parcel?", "It left the depot this morning and arrives today."]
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
        name: "ChatInput"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }
        function bar() {
            const holder = findChild(container(), "orivex_kit_input_bar")
            verify(holder)
            tryVerify(() => holder.item !== null)
            return holder.item
        }
        function chatColumn() {
            const sheets = findChild(container(), "orivex_multimodal_sheets")
            verify(sheets)
            return sheets.parent
        }
        function toast() { return findChild(container(), "orivexToast") }

        function test_1_barFollowsTheChatsSwitches() {
            const b = bar()
            compare(b.enableVoice, preview.viewModel.dictation.enableVoice)
            compare(b.isHumanAgentMode, preview.viewModel.status.isHumanAgentMode)
            compare(findChild(container(), "orivexVoiceButton").visible, preview.viewModel.dictation.enableVoice)
            compare(findChild(container(), "orivex_typing_row").showParticipantNames,
                    preview.viewModel.status.showParticipantNames)
        }

        // A row's toast shows in the chat's toast in its own style: the
        // feedback of an answer without a feedback id fails with an error.
        function test_2_rowToastShowsInTheChatsToast() {
            const likes = ItemTree.all(container(), "response_like_button")
            verify(likes.length > 0)
            let row = likes[likes.length - 1]
            while (row && !(row.viewModel && typeof row.viewModel.tapFeedback === "function"))
                row = row.parent
            verify(row, "no row view model above the like button")
            const t = toast()
            verify(!t.visible)
            row.viewModel.tapFeedback(OrivexFeedbackState.Positive)
            tryVerify(() => t.visible)
            compare(t.handler.toastStyle, ToastStyle.Error)
            compare(t.handler.toastMessage, Theme.localized("QX_FEEDBACK_ERROR"))
            t.handler.toastPresented = false
        }

        // The attachment model's toasts show in the chat's toast in their own
        // style: the kit's toast with the style's icon and colours.
        function test_3_attachmentToastStyle_data() {
            const p = Theme.palette
            return [
                { tag: "error", style: ToastStyle.Error, icon: true, fill: p.errorContainer1, fg: p.onError1 },
                { tag: "success", style: ToastStyle.Success, icon: true, fill: p.successContainer1, fg: p.onSuccess1 },
                { tag: "info", style: ToastStyle.Info, icon: true, fill: p.infoContainer1, fg: p.info1 },
                { tag: "info without icon", style: ToastStyle.InfoWithNoIcon, icon: false, fill: p.infoContainer1,
                  fg: p.info1 },
                { tag: "warning", style: ToastStyle.Warning, icon: true, fill: p.feedbackWarningContainer1,
                  fg: p.feedbackWarning1 }
            ]
        }
        function test_3_attachmentToastStyle(data) {
            bar()
            const t = toast()
            t.handler.toastPresented = false
            preview.viewModel.multiModalViewModel.showToast("File too large", data.style)
            tryVerify(() => t.visible)
            compare(t.handler.toastStyle, data.style)
            compare(t.handler.toastMessage, "File too large")
            compare(preview.viewModel.multiModalViewModel.toastPresented, false)
            compare(findChild(t, "toastIcon").visible, data.icon)
            verify(Qt.colorEqual(findChild(t, "toastBackground").color, data.fill))
            const message = findChild(t, "toastMessage")
            compare(message.text, "File too large")
            verify(Qt.colorEqual(message.color, data.fg))
            t.handler.toastPresented = false
            tryVerify(() => !t.visible)
        }

        // The close glyph dismisses the toast at once; left alone it goes
        // 2 s after it appeared.
        function test_3b_toastClosesByItsGlyphAndByItself() {
            bar()
            const t = toast()
            t.handler.toastPresented = false
            preview.viewModel.multiModalViewModel.showToast("Closing", ToastStyle.Info)
            tryVerify(() => t.visible)
            mouseClick(findChild(t, "toastClose"))
            tryVerify(() => !t.visible)
            compare(t.handler.toastPresented, false)
            preview.viewModel.multiModalViewModel.showToast("Going", ToastStyle.Success)
            tryVerify(() => t.visible)
            tryVerify(() => !t.visible, 5000)
        }

        // A toast's timer runs on when the toast is closed early: a toast
        // shown again soon after goes when the first one's 2 s are over,
        // before its own 2 s.
        function test_3c_toastTimerIsNeverCancelled() {
            bar()
            const t = toast()
            t.handler.toastPresented = false
            tryVerify(() => !t.visible)
            const first = Date.now()
            preview.viewModel.multiModalViewModel.showToast("First", ToastStyle.Info)
            tryVerify(() => t.visible)
            mouseClick(findChild(t, "toastClose"))
            tryVerify(() => !t.visible)
            // The second toast comes 1 s after the first was raised.
            wait(Math.max(0, 1000 - (Date.now() - first)))
            const second = Date.now()
            preview.viewModel.multiModalViewModel.showToast("Second", ToastStyle.Info)
            tryVerify(() => t.visible)
            tryVerify(() => !t.visible, 5000)
            const shownFor = Date.now() - second
            verify(shownFor < 1800, "the second toast closed by its own timer after " + shownFor + " ms")
            compare(t.handler.toastPresented, false)
        }

        // The chat's camera inputs reach the attachment menu.
        function test_4_deniedCameraShowsTheAlert() {
            const b = bar()
            const column = chatColumn()
            column.cameraAuthorization = "denied"
            compare(b.cameraAuthorization, "denied")
            const menu = findChild(b, "marvane_action_list")
            menu.choose("takePhoto")
            tryCompare(menu, "showPermissionAlert", true)
            verify(!findChild(container(), "orivex_multimodal_sheets").showingCameraCapture)
            mouseClick(findChild(menu.alertContent, "orivex_camera_alert_cancel"))
            tryCompare(menu, "showPermissionAlert", false)
            column.cameraAuthorization = "authorized"
        }

        // "Take photo" shows the kit's camera; without a camera device it
        // answers at once, and the sheet still closes with nothing attached.
        function test_5_takePhotoShowsTheCamera() {
            const b = bar()
            const sheets = findChild(container(), "orivex_multimodal_sheets")
            verify(sheets.cameraCaptureComponent !== null)
            findChild(b, "marvane_action_list").choose("takePhoto")
            verify(sheets.showingCameraCapture)
            tryVerify(() => sheets.cameraItem !== null || !sheets.showingCameraCapture)
            if (sheets.cameraItem && sheets.cameraItem.capture.handler.cameraAvailable) {
                compare(sheets.cameraItem.capture.objectName, "orivex_camera_capture")
                sheets.cameraItem.capture.handler.cancel()
            }
            tryVerify(() => !sheets.showingCameraCapture)
            verify(!preview.viewModel.multiModalViewModel.hasAttachments)
        }

        // Quick Ctrl+Return sends while an answer is prepared: a send that
        // cannot go now is refused where the user sees it (the send button is
        // disabled and shakes), its text stays whole in the field, and it goes
        // once sending is possible; nothing runs into the next text.
        function test_6_sendWhileAnswerLoadsIsVisiblyRefused() {
            const b = bar()
            const field = findChild(b, "marvaneMessage")
            const send = findChild(b, "marvaneSend")
            // The first answer comes only when the test sends it.
            preview.queueSilence()
            preview.queueAnswer("Second answer.")
            field.forceActiveFocus()
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_N)
            keyClick(Qt.Key_E)
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(b.inputText, "")
            tryVerify(() => b.isAwaitingResponse, 5000)
            keyClick(Qt.Key_T)
            keyClick(Qt.Key_W)
            keyClick(Qt.Key_O)
            verify(send.visible)
            verify(!send.enabled)
            const refusedBefore = send.refusals
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(send.refusals, refusedBefore + 1)
            verify(findChild(send, "orivex_send_refused").running)
            compare(b.inputText, "two")
            compare(preview.sentUtterances.indexOf("two"), -1)
            // A click on the disabled button does the same: nothing goes.
            mouseClick(send)
            compare(b.inputText, "two")
            preview.answerNow("First answer.")
            tryVerify(() => !b.isAwaitingResponse, 20000)
            verify(send.enabled)
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(b.inputText, "")
            tryVerify(() => preview.sentUtterances.indexOf("two") >= 0, 20000)
            verify(preview.sentUtterances.indexOf("one") >= 0)
            verify(preview.sentUtterances.every(u => u.indexOf("onetwo") < 0 && u.indexOf("twoone") < 0))
        }
    }
}
