import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Messages

// The status rows, the processing steps, the launcher and the status
// screens as a person meets them: what each shows, what a tap reports.
TestCase {
    id: testCase
    name: "StatusViews"
    width: 390
    height: 700
    visible: true
    when: windowShown

    Component { id: escalationComponent; EscalationStatusView { width: 360 } }
    Component { id: systemComponent; SystemMessageView { width: 360 } }
    Component { id: typingComponent; TypingIndicatorView { width: 360 } }
    Component { id: participantComponent; ParticipantStatusView { width: 360 } }
    Component { id: progressComponent; ProgressRow {} }
    Component { id: launcherComponent; OrivexLauncher { width: 360; height: 52 } }
    FontMetrics { id: bodyMetrics; font: Theme.bodyScale2Regular }
    Component { id: errorComponent; ConversationUIResponseError { width: 360 } }
    Component { id: initialErrorComponent; OrivexInitialErrorContent { width: 375; height: 640 } }
    Component { id: onboardingComponent; OrivexOnboardingContent { width: 375; height: 640 } }
    Component { id: waitComponent; EstimatedWaitBanner { width: 390 } }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function make(component, properties) {
        const item = createTemporaryObject(component, testCase, properties)
        verify(item)
        return item
    }
    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }
    function visibleChild(item, name) {
        const found = findChild(item, name)
        return found && found.visible ? found : null
    }

    // ---- escalation ---------------------------------------------------------

    function test_escalationCompact() {
        const row = make(escalationComponent, {
            escalation: { state: StatusRow.Queued, queueInfo: { position: 3, estimatedWaitTime: 300 } }
        })
        waitForRendering(row)
        compare(findChild(row, "escalationStatusText").text, "Waiting in queue")
        compare(visibleChild(row, "escalationPosition").text, "#3")
        compare(visibleChild(row, "escalationWait").text, "5 mins")
        verify(visibleChild(row, "escalationProgressDots"))
        compare(row.accessibilityDescription,
                "Escalation status: Waiting in queue. Position 3 in queue. Estimated wait time: 5 mins")
        // Without queue details neither the position nor the wait shows.
        row.showQueueDetails = false
        verify(!visibleChild(row, "escalationPosition"))
        verify(!visibleChild(row, "escalationWait"))
        compare(row.accessibilityDescription,
                "Escalation status: Waiting in queue. Position 3 in queue. Estimated wait time: 5 mins")
    }

    function test_escalationWaitNeverBreaks_data() {
        return [
            { tag: "infinite", wait: Infinity, text: "< 1 min" },
            { tag: "nan", wait: NaN, text: "< 1 min" },
            { tag: "negative", wait: -90, text: "< 1 min" },
            { tag: "huge", wait: 1e308, text: "99999 mins" }
        ]
    }
    function test_escalationWaitNeverBreaks(data) {
        const row = make(escalationComponent, {
            escalation: { state: StatusRow.Queued, queueInfo: { estimatedWaitTime: data.wait } }
        })
        compare(visibleChild(row, "escalationWait").text, data.text)
    }

    function test_escalationDetailedButtons() {
        const received = []
        const row = make(escalationComponent, {
            isCompact: false,
            escalation: { state: StatusRow.Queued, agentInfo: { agentType: "HUMAN" } },
            actionHandler: function (action) { received.push(action) }
        })
        waitForRendering(row)
        const triggered = spy(row, "actionTriggered")
        verify(visibleChild(row, "escalationActivity"))
        compare(findChild(row, "escalationAgentType").text, "Human Agent")
        compare(findChild(row, "escalationAgent").text, "Agent")
        mouseClick(findChild(row, "escalationCancelButton"))
        mouseClick(findChild(row, "escalationRefreshButton"))
        compare(triggered.count, 2)
        compare(received, [StatusRow.Cancel, StatusRow.Refresh])

        row.escalation = { state: StatusRow.Connected, agentInfo: { agentName: "", agentType: "human" } }
        waitForRendering(row)
        verify(!visibleChild(row, "escalationCancelButton"))
        verify(!visibleChild(row, "escalationActivity"))
        compare(findChild(row, "escalationStatusText").text, "Connected to ")
    }

    // ---- system messages ------------------------------------------------------

    function test_systemMessageDismiss() {
        const dismissedIds = []
        const row = make(systemComponent, {
            style: SystemMessageStyle.Badge, isDismissible: true,
            message: { id: "m-9", message: "<b>Service</b> %1 down", severity: StatusRow.Error,
                       statusType: StatusRow.ServiceAvailability, timestamp: 0 },
            dismissHandler: function (id) { dismissedIds.push(id) }
        })
        waitForRendering(row)
        const text = findChild(row, "systemMessageText")
        compare(text.text, "<b>Service</b> %1 down")
        compare(text.textFormat, Text.PlainText)
        verify(visibleChild(row, "systemMessageSymbol"))
        compare(findChild(row, "systemMessageCard").radius, 16)
        compare(row.accessibilityLabel, "System message: <b>Service</b> %1 down. Dismissible.")
        mouseClick(findChild(row, "systemMessageDismiss"))
        compare(dismissedIds, ["m-9"])

        row.isDismissible = false
        verify(!visibleChild(row, "systemMessageDismiss"))
        row.dismiss()
        compare(dismissedIds, ["m-9"])
    }

    function test_systemMessageStyles_data() {
        return [
            { tag: "subtle", style: SystemMessageStyle.Subtle, radius: 8, symbol: false },
            { tag: "prominent", style: SystemMessageStyle.Prominent, radius: 0, symbol: true },
            { tag: "minimal", style: SystemMessageStyle.Minimal, radius: 0, symbol: false },
            { tag: "badge", style: SystemMessageStyle.Badge, radius: 16, symbol: true }
        ]
    }
    function test_systemMessageStyles(data) {
        const row = make(systemComponent, {
            style: data.style,
            message: { id: "x", message: "Hi", severity: StatusRow.Warning,
                       statusType: StatusRow.SystemMessage, timestamp: 0 }
        })
        compare(findChild(row, "systemMessageCard").radius, data.radius)
        compare(!!visibleChild(row, "systemMessageSymbol"), data.symbol)
    }

    // ---- typing and participants --------------------------------------------

    function test_typingLines() {
        const view = make(typingComponent, {
            typingIndicators: [{ participantId: "a", participantName: "%1 Kim" }, { participantId: "b" },
                               { participantId: "c", participantName: "" }]
        })
        waitForRendering(view)
        const first = findChild(view, "typingLine_a")
        verify(first)
        compare(first.typingText, StatusRows.typingText("%1 Kim"))
        verify(first.typingText.indexOf("%1 Kim") >= 0)
        compare(findChild(view, "typingLine_b").typingText, Theme.localized("QX_SOMEONE_IS_TYPING"))
        compare(findChild(view, "typingLine_c").typingText, Theme.localized("QX_SOMEONE_IS_TYPING"))
        compare(view.Accessible.name, "3 people are typing")
        view.showParticipantNames = false
        verify(!visibleChild(first, "typingText"))
        compare(first.Accessible.name, first.typingText)
    }

    function test_participantLayouts() {
        const row = make(participantComponent, {
            participant: { participantRole: StatusRow.Agent, participantName: "Kim", timestamp: 0 },
            action: StatusRow.Joined
        })
        compare(visibleChild(row, "participantStatusText").text, "Kim has joined.")
        row.isCompact = true
        compare(visibleChild(row, "participantCompactText").text, "Kim has joined.")
        verify(visibleChild(row, "participantOnlineDot"))
        verify(visibleChild(row, "participantActionSymbol"))
        row.action = StatusRow.Left
        verify(!visibleChild(row, "participantOnlineDot"))
        row.action = StatusRow.Status
        verify(!visibleChild(row, "participantActionSymbol"))
        compare(visibleChild(row, "participantCompactText").text, "Kim")
    }

    // ---- processing steps ---------------------------------------------------

    function test_progressRowTiming() {
        const row = make(progressComponent, { description: "Working", delay: 0, duration: 0.05, hideOnCompletion: true })
        // A zero delay starts on a later turn, never during creation.
        verify(!row.isAnimating)
        compare(row.opacity, 0)
        tryVerify(function () { return row.isAnimating })
        tryVerify(function () { return row.animationComplete })
        compare(row.opacity, 0)
        verify(findChild(row, "progressRowCheck").visible)
        verify(!findChild(row, "progressRowIndicator").visible)
    }

    function test_progressRowInfiniteNeverCompletes() {
        const announced = spy(PlatformFeedback, "announcementRequested")
        const row = make(progressComponent, { description: "Finishing", delay: 0, duration: Infinity,
                                             hideOnCompletion: true })
        tryVerify(function () { return row.isAnimating })
        compare(row.opacity, 1)
        wait(50)
        verify(!row.animationComplete)
        verify(findChild(row, "progressRowIndicator").visible)
        // No screen reader runs here: nothing is announced.
        compare(announced.count, 0)
    }

    // ---- launcher -------------------------------------------------------------

    function test_launcherAskBarOpensFocused() {
        let launched = 0
        const launcher = make(launcherComponent, { face: ResponseKind.Neutral,
                                                   launchChatView: function () { launched++ } })
        waitForRendering(launcher)
        const focus = spy(launcher, "focusChangeRequested")
        verify(!visibleChild(launcher, "launcherUnreadDot"))
        verify(visibleChild(launcher, "marvane_launcher_open_transcribing"))
        mouseClick(findChild(launcher, "marvane_launcher_open_focused"))
        compare(focus.count, 1)
        compare(focus.signalArguments[0][0], true)
        // The chat is presented on a later turn.
        compare(launched, 0)
        tryVerify(function () { return launched === 1 })
    }

    function test_launcherUnreadOpensWithoutKeyboard() {
        let launched = 0
        const launcher = make(launcherComponent, { face: ResponseKind.UnreadMessage, shouldBlockMicrophone: true,
                                                   launchChatView: function () { launched++ } })
        waitForRendering(launcher)
        const focus = spy(launcher, "focusChangeRequested")
        verify(visibleChild(launcher, "launcherUnreadDot"))
        verify(!visibleChild(launcher, "marvane_launcher_open_transcribing"))
        mouseClick(findChild(launcher, "marvane_launcher_open_focused"))
        compare(launched, 1) // at once
        compare(focus.signalArguments[0][0], false)
    }

    function test_launcherMicrophoneStartsDictationFirst() {
        const order = []
        const launcher = make(launcherComponent, {
            face: ResponseKind.Neutral,
            launchChatView: function () { order.push("launch") },
            startTranscription: function (done) { order.push("transcribe"); done() }
        })
        waitForRendering(launcher)
        mouseClick(findChild(launcher, "marvane_launcher_open_transcribing"))
        compare(order, ["transcribe", "launch"])
        // A replaced action that is null does nothing; the microphone still works.
        launcher.openWithKeyboardOpen = null
        mouseClick(findChild(launcher, "marvane_launcher_open_focused"))
        wait(20)
        compare(order, ["transcribe", "launch"])
    }

    function test_launcherCompletionWaitsForTheContainer() {
        let launched = 0
        let completed = 0
        const launcher = make(launcherComponent, { face: ResponseKind.Neutral, containerStopped: true,
                                                   launchChatView: function () { launched++ } })
        launcher.openWithKeyboardClosed(function () { completed++ })
        compare(launched, 1)
        compare(completed, 0)
        launcher.containerStopped = false
        compare(completed, 1)
        launcher.containerStopped = true
        launcher.containerStopped = false
        compare(completed, 1)
        launcher.openWithKeyboardClosed(function () { completed++ })
        compare(completed, 2)
    }

    function test_launcherLoadingFaces() {
        const launcher = make(launcherComponent, { face: ResponseKind.Loading })
        waitForRendering(launcher)
        verify(findChild(launcher, "launcherStageList"))
        const first = findChild(launcher, "launcherStage0")
        compare(first.accessibilityLabel, Theme.localized("QX_BOT_NAME") + ", " + Theme.localized("QX_PROCESSING_ANALYZING"))
        compare(findChild(launcher, "launcherStage3").duration, Infinity)
        // An empty text is a text: the streamed progress, not the stages.
        launcher.responseText = ""
        waitForRendering(launcher)
        tryVerify(function () { return findChild(launcher, "marvane_streaming_progress_text") !== null })
        verify(!findChild(launcher, "launcherStageList"))
    }

    function test_launcherAlerts() {
        const impacts = spy(PlatformFeedback, "impactRequested")
        let opened = 0
        const launcher = make(launcherComponent, {
            face: ResponseKind.NewMessage, responseText: "<b>Done</b>",
            launchChatView: function () { opened++ }
        })
        waitForRendering(launcher)
        compare(impacts.count, 1)
        const text = findChild(launcher, "alertText")
        compare(text.text, "<b>Done</b>")
        compare(text.textFormat, Text.PlainText)
        mouseClick(launcher, launcher.width - 10, launcher.height / 2)
        compare(opened, 1)
        // The settled alert replaces the live one without another tap.
        launcher.face = ResponseKind.NewMessageFade
        waitForRendering(launcher)
        compare(impacts.count, 1)
        compare(launcher.maskWidth, 0)
    }

    // ---- bubbles, banners and screens ---------------------------------------

    function test_errorBubble() {
        const empty = make(errorComponent, {})
        verify(!empty.visible)
        compare(empty.implicitHeight, 0)
        const both = make(errorComponent, { text: "text", error: "<i>error</i>" })
        const message = findChild(both, "marvane_message_error")
        compare(message.text, "<i>error</i>")
        const shown = findChild(message, "kestrinTextViewText")
        compare(shown.textFormat, Text.PlainText)
        compare(shown.font, Theme.bodyScale2Regular)
        // Two points between lines.
        compare(shown.lineHeightMode, Text.FixedHeight)
        compare(shown.lineHeight, bodyMetrics.height + 2)
        compare(message.backgroundColor, Theme.palette.errorContainer1)
        const textOnly = make(errorComponent, { text: "only text" })
        compare(findChild(textOnly, "marvane_message_error").text, "only text")
    }

    function test_waitBannerSecondLine() {
        const banner = make(waitComponent, { primaryText: "Wait <b>5 minutes</b>" })
        verify(!visibleChild(banner, "estimatedWaitSecondary"))
        banner.secondaryText = ""
        verify(visibleChild(banner, "estimatedWaitSecondary"))
    }

    function test_initialErrorRefresh() {
        const screen = make(initialErrorComponent, {})
        waitForRendering(screen)
        const refresh = spy(screen, "refreshRequested")
        verify(visibleChild(screen, "initialErrorBottomDivider"))
        mouseClick(findChild(screen, "marvaneRefresh"))
        compare(refresh.count, 1)
        screen.width = 375.5
        verify(!visibleChild(screen, "initialErrorBottomDivider"))
    }

    function test_onboardingAccept() {
        const accepted = []
        const model = { acceptOnboarding: function (date) { accepted.push(date) } }
        const screen = make(onboardingComponent, { onboardingViewModel: model })
        waitForRendering(screen)
        mouseClick(findChild(screen, "marvaneOnboardingConfirm"))
        compare(accepted.length, 1)
        verify(accepted[0] instanceof Date)
    }
}
