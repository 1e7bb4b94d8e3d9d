import QtQuick
import QtTest
import QtQuick.Controls
import Orivex.Theme
import Orivex.Messages
import Orivex.Preview
import "../support/qml"
import "../support/qml/ItemTree.js" as ItemTree
import "../support/qml/KeyboardReach.js" as KeyboardReach

// Every control of the chat rows, status rows, screens and launcher that a
// tap reaches, the keyboard reaches: a stop with a mark and a spoken name,
// Return and Space doing what the tap does, in reading order.
TestCase {
    id: testCase
    name: "MessagesKeyboardReach"
    width: 420
    height: 760
    visible: true
    when: windowShown

    Component {
        id: frameComponent
        ReachFrame {}
    }

    // ---- chat rows --------------------------------------------------------------

    Component {
        id: previewComponent
        MessageRowPreview { recordNavigation: true }
    }
    Component {
        id: chatRow
        ChatListRow {
            property ReachFrame frame
        }
    }

    // What the row's controls have done so far: what the preview recorded
    // and the viewers and sheets the row shows.
    function rowOutcome(preview, row) {
        const user = findChild(row, "userMessage")
        const agent = findChild(row, "agentResponse")
        const feedback = preview.viewModel.feedback
        // A sent audio clip's tile: what its play button says and does.
        const audio = ItemTree.first(row, item => item.model && item.model.isCurrentlyPlaying !== undefined)
        return JSON.stringify({
            copied: preview.copiedTexts, tapped: preview.tappedActions, replies: preview.sentReplies,
            links: preview.openedLinks, ratings: preview.feedbackSent, dislikeSheet: feedback.feedbackPresented,
            pdf: user ? user.pdfViewerOpen : agent ? agent.pdfViewerOpen : false,
            picture: user ? user.attachmentViewerOpen : agent ? agent.imageViewerOpen : false,
            audio: audio ? [audio.model.buttonAccessibilityLabel, audio.model.isCurrentlyPlaying,
                            audio.model.showErrorAlert] : []
        })
    }

    // `eventual`: the row's outcome comes a moment after the act (a clip
    // that starts to play).
    function makeRow(description, eventual) {
        return () => {
            const preview = createTemporaryObject(previewComponent, testCase, description)
            const frame = frameComponent.createObject(testCase, {
                view: chatRow, width: 400,
                properties: { viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId }
            })
            // What a trial opened over the window (a viewer, the dislike's
            // sheet) opens a turn after the tap and goes with its fixture,
            // which the next fixture waits for.
            return frame.fixture({
                outcome: () => rowOutcome(preview, frame.item),
                ready: () => frame.item.height > 0 && !frame.item.isAnimating
                             && !Array.from(testCase.Overlay.overlay.children).some(item => item.visible),
                eventual: eventual === true
            })
        }
    }

    // The citations sheet of an answer, opened as a reader opens it from an
    // inline citation (Return on the citation link), surveyed open: Tab goes
    // round inside it. Its outcome: what the row's navigation opened and
    // whether the sheet still shows.
    function makeInlineCitationSheet() {
        return () => {
            const preview = createTemporaryObject(previewComponent, testCase, {
                text: "Acme renews in March, see the plan and the notes.",
                citations: [{ value: "https://example.test/plan", label: "Account plan", inline: [34] },
                            { value: "https://example.test/notes", label: "Meeting notes", inline: [48] }]
            })
            const frame = frameComponent.createObject(testCase, {
                view: chatRow, width: 400,
                properties: { viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId }
            })
            const row = frame.item
            const citations = findChild(row, "citationsView")
            const popup = citations.sheet.popup
            tryVerify(() => row.height > 0 && !row.isAnimating)
            const text = findChild(row, "inline_citations")
            text.forceActiveFocus(Qt.TabFocusReason)
            tryVerify(() => text.focusedLink.indexOf("citation:") === 0)
            keyClick(Qt.Key_Return)
            tryVerify(() => popup.opened)
            const content = popup.contentItem
            return frame.fixture({
                view: content, from: content, to: content, ring: true,
                outcome: () => rowOutcome(preview, row) + (citations.sheetOpen ? "" : ", closed"),
                ready: () => popup.opened && !citations.sheetModel.loading
            })
        }
    }

    readonly property string picture: ":/orivex/images/avatar.png"
    // A short recording, as a local path.
    readonly property string voiceNote: decodeURIComponent(Qt.resolvedUrl("../input/fixtures/voice-note.wav")
                                                           .toString().replace(/^file:\/\//, ""))

    // ---- status rows and screens ------------------------------------------------

    Component {
        id: onboarding
        OrivexOnboardingContent {
            property ReachFrame frame
            height: 560
            onAccepted: frame.record("accepted")
        }
    }
    Component {
        id: initialError
        OrivexInitialErrorContent {
            property ReachFrame frame
            height: 560
            onRefreshRequested: frame.record("refresh")
        }
    }
    Component {
        id: escalation
        EscalationStatusView {
            property ReachFrame frame
            onActionTriggered: action => frame.record("action " + action)
        }
    }
    Component {
        id: systemMessage
        SystemMessageView {
            property ReachFrame frame
            isDismissible: true
            message: ({ id: "m-1", message: "Reconnected to the service.", severity: StatusRow.Info,
                        statusType: StatusRow.ConnectionStatus, timestamp: 0 })
            onDismissed: id => frame.record("dismissed " + id)
        }
    }
    Component {
        id: launcher
        OrivexLauncher {
            property ReachFrame frame
            height: 52
            // Which of the replaceable open actions a control runs.
            openWithKeyboardOpen: () => frame.record("open with the keyboard")
            openWithKeyboardClosed: () => frame.record("open without the keyboard")
            openTranscribing: () => frame.record("open transcribing")
        }
    }

    function make(view, properties) {
        return () => frameComponent.createObject(testCase, { view: view, properties: properties, width: 400 })
                                   .fixture()
    }

    function test_reach_data() {
        return [
            { tag: "user row, picture",
              make: makeRow({ isUser: true, text: "The chart:", imageAttachment: picture }) },
            { tag: "user row, clip",
              make: makeRow({ isUser: true, text: "The clip", videoAttachment: ":/simulated/Message.json" }) },
            { tag: "user row, PDF", make: makeRow({ isUser: true, text: "Signed copy", pdfName: "contract.pdf" }) },
            { tag: "user row, audio", make: makeRow({ isUser: true, text: "Listen", audioName: "voice-note.wav", imageAttachment: voiceNote }, true) },
            { tag: "answer, PDF", make: makeRow({ text: "Here is the quote.", pdfName: "Quote-1042.pdf" }) },
            { tag: "answer, picture", make: makeRow({ text: "Here is the chart.", imageAttachment: picture }) },
            { tag: "answer, link, rating, copy and action",
              make: makeRow({ text: "Acme renews in March, see [the plan](https://example.test/plan).",
                              properties: { feedbackId: "fb-1" },
                              actions: [{ type: "copy", label: "Copy" },
                                        { type: "confirm", label: "Send follow-up" }] }) },
            { tag: "citations sheet from an inline citation", make: makeInlineCitationSheet() },
            { tag: "onboarding", make: make(onboarding, {}) },
            { tag: "initial error", make: make(initialError, {}) },
            { tag: "escalation, queued, detailed",
              make: make(escalation, { isCompact: false,
                                       escalation: { state: StatusRow.Queued, queueInfo: { position: 3 },
                                                     agentInfo: { agentType: "human" } } }) },
            { tag: "system message, subtle", make: make(systemMessage, { style: SystemMessageStyle.Subtle }) },
            { tag: "system message, badge", make: make(systemMessage, { style: SystemMessageStyle.Badge }) },
            { tag: "launcher, ask bar", make: make(launcher, { face: ResponseKind.Neutral }) },
            { tag: "launcher, unread, no microphone",
              make: make(launcher, { face: ResponseKind.UnreadMessage, shouldBlockMicrophone: true }) },
            { tag: "launcher, loading", make: make(launcher, { face: ResponseKind.Loading }) },
            { tag: "launcher, streaming", make: make(launcher, { face: ResponseKind.Loading,
                                                                 responseText: "Looking up the account" }) },
            { tag: "launcher, new message", make: make(launcher, { face: ResponseKind.NewMessage,
                                                                   responseText: "Acme renews in March." }) },
            { tag: "launcher, settled message", make: make(launcher, { face: ResponseKind.NewMessageFade,
                                                                       responseText: "Acme renews in March." }) }
        ]
    }

    function test_reach(data) {
        compare(KeyboardReach.lessKnown(testCase, KeyboardReach.survey(testCase, OrivexTestProbe, data.make),
                                        data.known), [])
    }

    // The views of this folder whose source holds a tap target, each with
    // the rows above that survey it: ActionButtonsRow, ResponseText and
    // ResponseUtilityRow in the answer with a link, a rating, copy and an
    // action; AgentResponseColumn and PdfAttachmentCard in the answers and
    // the user's PDF row; UserMessageBubble in the user rows; MessageAlertView
    // in the launcher's message faces.
    function test_everyViewWithATapTargetIsSurveyed() {
        const surveyed = ["ActionButtonsRow", "AgentResponseColumn", "EscalationStatusView", "MessageAlertView",
                          "OrivexInitialErrorContent", "OrivexLauncher", "OrivexOnboardingContent",
                          "PdfAttachmentCard", "ResponseText", "ResponseUtilityRow", "SystemMessageView",
                          "UserMessageBubble"]
        compare(OrivexTestProbe.viewsWithTapTargets("messages"), surveyed)
    }

    // ---- beyond the survey ------------------------------------------------------

    Component {
        id: stopComponent
        Rectangle {
            width: 40
            height: 16
            activeFocusOnTab: true
            Accessible.name: objectName
        }
    }

    // A row between two stops, keyboard on the one before it: { row, preview }.
    function walkableRow(description) {
        const preview = createTemporaryObject(previewComponent, testCase, description)
        const column = createTemporaryObject(columnComponent, testCase)
        const before = stopComponent.createObject(column, { objectName: "before" })
        const row = chatRow.createObject(column, { width: 400, viewModel: preview.viewModel, kind: preview.kind,
                                                   rowId: preview.rowId })
        stopComponent.createObject(column, { objectName: "after" })
        tryVerify(() => row.height > 0 && !row.isAnimating)
        before.forceActiveFocus(Qt.TabFocusReason)
        return { row: row, preview: preview }
    }
    Component {
        id: columnComponent
        Column { width: 400; spacing: 8 }
    }

    // A viewer opened from the keyboard (Enter too) takes it; Escape closes
    // the viewer and gives the keyboard back to the tile, ringed.
    function test_escapeGivesTheKeyboardBackToTheTile_data() {
        return [
            { tag: "user picture", description: { isUser: true, text: "The chart:", imageAttachment: picture },
              tile: "orivex_image", cover: "imageViewerCover" },
            { tag: "user clip", description: { isUser: true, text: "The clip", videoAttachment: ":/simulated/Message.json" },
              tile: "orivex_video", cover: "videoViewerCover" },
            { tag: "user PDF", description: { isUser: true, text: "Signed copy", pdfName: "contract.pdf" },
              tile: "orivex_pdf_user_message", cover: "pdfViewerCover" },
            { tag: "answer PDF", description: { text: "Here is the quote.", pdfName: "Quote-1042.pdf" },
              tile: "pdfAttachmentCard", cover: "pdfViewerCover" },
            { tag: "answer picture", description: { text: "Here is the chart.", imageAttachment: picture },
              tile: "orivex_image", cover: "imageViewerCover" }
        ]
    }
    function test_escapeGivesTheKeyboardBackToTheTile(data) {
        const row = walkableRow(data.description).row
        const tile = findChild(row, data.tile)
        verify(tile && tile.visible)
        keyClick(Qt.Key_Tab)
        verify(tile.activeFocus, "Tab went to " + testCase.Window.activeFocusItem)
        verify(findChild(tile, "orivex_focus_ring").visible)
        keyClick(Qt.Key_Enter)
        let cover = null
        tryVerify(() => (cover = findChild(row, data.cover)) !== null && cover.opened)
        tryVerify(() => cover.activeFocus)
        keyClick(Qt.Key_Escape)
        tryVerify(() => findChild(row, data.cover) === null)
        tryVerify(() => tile.activeFocus)
        verify(findChild(tile, "orivex_focus_ring").visible)
    }

    // A long answer with a link in its first and in its last paragraph: Tab
    // from the stop before marks the first link, Tab the last, Tab leaves;
    // Shift+Tab from below comes back to the last link. Each link is ringed
    // where the text has it, and Return opens the marked one.
    function test_longAnswerIsEnteredAtEitherEnd() {
        const filler = "Acme renews its contract in March; the quote was sent on Monday and the owner will "
                       + "call back once the legal team has read the new terms of supply."
        let text = ""
        for (let i = 0; i < 80; ++i) {
            const lead = i === 0 ? "See [the first source](https://example.test/first). "
                       : i === 79 ? "See [the last source](https://example.test/last). " : ""
            text += lead + filler + "\n\n"
        }
        const made = walkableRow({ text: text })
        const answer = findChild(made.row, "orivex_message")
        const ringed = link => {
            compare(testCase.Window.activeFocusItem, answer)
            compare(answer.focusedLink, link)
            const ring = findChild(answer, "orivex_link_focus_ring")
            verify(ring.visible && ring.height > 8 && ring.height < 40)
            compare(answer.linkAt(ring.x + ring.width / 2, ring.y + ring.height / 2), link)
        }
        keyClick(Qt.Key_Tab)
        ringed("https://example.test/first")
        keyClick(Qt.Key_Tab)
        ringed("https://example.test/last")
        keyClick(Qt.Key_Tab)
        verify(!answer.activeFocus)
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        ringed("https://example.test/last")
        keyClick(Qt.Key_Return)
        compare(made.preview.openedLinks, ["https://example.test/last"])
        compare(answer.focusedLink, "https://example.test/last")
        testCase.forceActiveFocus()
    }

    // Enter acts as Return on every control of an answer.
    function test_enterActsAsReturn_data() {
        return [{ tag: "link", stop: "orivex_message" }, { tag: "like", stop: "response_like_button" },
                { tag: "dislike", stop: "response_dislike_button" }, { tag: "copy", stop: "response_copy_button" },
                { tag: "action", stop: "marvane_chat_response_button" },
                { tag: "PDF", stop: "pdfAttachmentCard" }, { tag: "picture", stop: "orivex_image" }]
    }
    function test_enterActsAsReturn(data) {
        const description = { text: "Acme renews in March, see [the plan](https://example.test/plan).",
                              properties: { feedbackId: "fb-1" }, pdfName: "Quote-1042.pdf",
                              actions: [{ type: "copy", label: "Copy" }, { type: "confirm", label: "Send follow-up" }] }
        if (data.stop === "orivex_image") {
            delete description.pdfName
            description.imageAttachment = picture
        }
        const outcomes = []
        for (const key of [Qt.Key_Return, Qt.Key_Enter]) {
            const made = walkableRow(description)
            const row = made.row
            const preview = made.preview
            for (let i = 0; i < 10 && testCase.Window.activeFocusItem.objectName !== data.stop; ++i)
                keyClick(Qt.Key_Tab)
            compare(testCase.Window.activeFocusItem.objectName, data.stop)
            const before = rowOutcome(preview, row)
            keyClick(key)
            outcomes.push(rowOutcome(preview, row))
            verify(outcomes[outcomes.length - 1] !== before, "nothing happened on " + data.stop)
            // What the key opened closes, the keyboard leaves, then the row
            // goes.
            const shown = JSON.parse(outcomes[outcomes.length - 1])
            const popups = []
            if (shown.pdf)
                popups.push(findChild(row, "pdfViewerCover"))
            if (shown.picture)
                popups.push(findChild(row, "imageViewerCover"))
            if (shown.dislikeSheet)
                popups.push(findChild(row, "feedbackSheet").popup)
            for (const popup of popups) {
                tryVerify(() => popup.opened)
                popup.close()
                tryVerify(() => !popup.visible)
            }
            testCase.forceActiveFocus()
            row.parent.destroy()
            tryVerify(() => !Array.from(testCase.Overlay.overlay.children).some(item => item.visible))
        }
        compare(outcomes[1], outcomes[0])
    }

    Component {
        id: removableMessage
        Column {
            id: list
            property bool shown: true
            width: 400
            Rectangle {
                objectName: "before"
                width: 40
                height: 16
                activeFocusOnTab: true
            }
            Loader {
                width: parent.width
                active: list.shown
                sourceComponent: SystemMessageView {
                    isDismissible: true
                    message: ({ id: "m-2", message: "The agent left.", severity: StatusRow.Info,
                                statusType: StatusRow.ConversationState, timestamp: 0 })
                    dismissHandler: function (id) { list.shown = false }
                }
            }
            Rectangle {
                objectName: "after"
                width: 40
                height: 16
                activeFocusOnTab: true
            }
        }
    }

    // A message dismissed from the keyboard goes away with its button: the
    // keyboard goes on to the next stop, not nowhere.
    function test_dismissedMessageHandsTheKeyboardOn_data() {
        return [{ tag: "return", key: Qt.Key_Return }, { tag: "enter", key: Qt.Key_Enter },
                { tag: "space", key: Qt.Key_Space }]
    }
    function test_dismissedMessageHandsTheKeyboardOn(data) {
        const list = createTemporaryObject(removableMessage, testCase)
        findChild(list, "before").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        const dismiss = findChild(list, "systemMessageDismiss")
        verify(dismiss.activeFocus)
        keyClick(data.key)
        verify(!list.shown)
        tryVerify(() => findChild(list, "systemMessageDismiss") === null)
        verify(findChild(list, "after").activeFocus, "the keyboard is on " + testCase.Window.activeFocusItem)
    }

    // The launcher changes its face while the keyboard is on it: the keyboard
    // stays on the launcher, on the new face's control.
    function test_launcherKeepsTheKeyboardAcrossFaces() {
        const frame = createTemporaryObject(frameComponent, testCase, { view: launcher, width: 400,
                                                                        properties: { face: ResponseKind.Neutral } })
        const bar = frame.item
        frame.before.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(findChild(bar, "marvane_launcher_open_focused").activeFocus)
        const faces = [
            { face: ResponseKind.Loading, control: "marvane_launcher_open" },
            { face: ResponseKind.NewMessage, control: "marvane_launcher" },
            { face: ResponseKind.NewMessageFade, control: "marvane_launcher" },
            { face: ResponseKind.UnreadMessage, control: "marvane_launcher_open_focused" }
        ]
        for (const step of faces) {
            bar.responseText = step.face === ResponseKind.Loading ? undefined : "Acme renews in March."
            bar.face = step.face
            const item = testCase.Window.activeFocusItem
            verify(item && item.objectName === step.control, "face " + step.face + ": the keyboard is on " + item)
            verify(bar.Window.window !== null && isAncestorOf(bar, item))
        }
        keyClick(Qt.Key_Return)
        compare(frame.outcome(), "open without the keyboard")
    }

    function isAncestorOf(ancestor, item) {
        for (let p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }
}
