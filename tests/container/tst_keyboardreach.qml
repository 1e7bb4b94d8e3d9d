import QtQuick
import QtTest
import QtQuick.Controls
import Orivex.Theme
import Orivex.Container
import Orivex.Preview
import "../support/qml"
import "../support/qml/KeyboardReach.js" as KeyboardReach
import "../support/qml/ItemTree.js" as ItemTree

// Every control of the chat screen's own views that a tap reaches, the
// keyboard reaches: a stop with a mark and a spoken name, Return and Space
// doing what the tap does. Views shown in a popup are walked inside it (Tab
// goes round there).
TestCase {
    id: testCase
    name: "ContainerKeyboardReach"
    width: 440
    height: 900
    visible: true
    when: windowShown && chat.ready && agentsChat.ready && refusedChat.ready && unavailableChat.ready
          && cardChat.ready && cardsChat.ready && preChat.ready

    readonly property string longAnswer: "Acme has **four open cases**:\n\n1. *Billing*: charged twice in March, refund pending approval.\n2. *Login*: two users locked out after the SSO change.\n3. *Feature request*: export of dashboards to PDF.\n4. *Data*: duplicate contacts after the last import.\n\nThe billing case is the oldest (9 days) and is close to its service-level deadline. Finance has been asked twice; the next reminder goes out on Monday."

    // No session id: a transcript asked for cannot be had.
    OrivexChatPreview {
        id: chat
        script: ["When is my next meeting?", "Thursday at 10:00 in the Harbor View room."]
        suggestions: ["Who is attending?", "Draft an agenda"]
    }
    OrivexChatPreview {
        id: agentsChat
        agents: [
            { agentId: "a1", label: "Sales Assistant", description: "Accounts", isDefault: true },
            { agentId: "a2", label: "Service Assistant", description: "Cases" }
        ]
        script: ["Who owns the renewal?", "Dev Patel."]
    }
    OrivexChatPreview {
        id: refusedChat
        dictation: "refused"
    }
    OrivexChatPreview {
        id: unavailableChat
        dictation: "unavailable"
    }
    OrivexChatPreview {
        id: cardChat
        script: ["Summarise the open cases", testCase.longAnswer]
    }
    OrivexChatPreview {
        id: cardsChat
        cardScript: ["Summarise the open cases", testCase.longAnswer]
    }
    // Its first row is the pre-chat form, sent.
    OrivexChatPreview {
        id: preChat
    }

    // Reads and sets the clipboard (a copy's outcome).
    TextEdit {
        id: clipboard
        visible: false
        function read() {
            clipboard.text = ""
            clipboard.paste()
            return clipboard.text
        }
        function write(text) {
            clipboard.text = text
            clipboard.selectAll()
            clipboard.copy()
        }
    }

    Component {
        id: onboardingComponent
        OrivexOnboardingViewModel {}
    }

    // Whether a chat opened now would show the onboarding notice.
    function onboardingDue() {
        const onboarding = onboardingComponent.createObject(testCase)
        const due = onboarding.showOnboardingContent
        onboarding.destroy()
        return due
    }

    function settleOnboarding(due) {
        if (onboardingDue() === due)
            return
        const onboarding = onboardingComponent.createObject(testCase)
        if (due)
            onboarding.resetOnboardingContent()
        else
            onboarding.acceptOnboarding()
        onboarding.destroy()
    }

    Component {
        id: frameComponent
        ReachFrame {}
    }

    // The names of the popups below `item` that show.
    function popupsShown(item, names) {
        return names.filter(name => {
            const popup = testCase.findChild(item, name)
            return popup !== null && popup.visible
        }).join(", ")
    }

    Component {
        id: suggestions
        RecommendedUtterances {
            property ReachFrame frame
            utterances: ["Who is attending?", "Draft an agenda"]
            onChosen: (utterance) => frame.record("chose " + utterance)
        }
    }

    // The collapsed card's text, which the wheel scrolls, the keyboard
    // shows whole by Show more.
    Component {
        id: card
        OrivexCard {
            property ReachFrame frame
            viewModel: cardChat.viewModel
            onLaunchChatView: frame.record("chat asked for")
            function ready() { return footerHeight > 0 && showsLatestMessage }
            function state() { return isExpanded ? "expanded" : "" }
            function exempt(target) { return target.objectName === "orivex_card_scroller" }
        }
    }

    Component {
        id: responseCard
        OrivexResponseCardView {
            property ReachFrame frame
            card: cardsChat.cardManager.cardAt(0)
            // Each fixture starts collapsed: the expansion lives in the card.
            Component.onCompleted: card.isExpanded = false
            function ready() { return content === OrivexResponseCardView.Response && card.contentHeight > card.fixedHeight }
            function state() { return card.isExpanded ? "expanded" : "" }
            // As the card's: Show more shows the text whole.
            function exempt(target) { return target.objectName === "orivex_response_card_scroller" }
        }
    }

    // The developer settings, open. The switches are the process's own:
    // each fixture puts back the values it found, and the onboarding notice
    // its due state.
    Component {
        id: developerSettings
        Item {
            id: host
            property ReachFrame frame
            readonly property var keys: ["mockChunkedResponse", "streamedMockName", "mockDataProvider",
                "mockAllResponsesAreToxic", "mockAllResponsesHaveCitations", "mockQuickTimeout", "mockFollowUpActions",
                "mockFollowUpActionsName", "simulateFollowUpActionsAPIFailure", "mockTypeMapping", "mockTypeName",
                "simulateTypeMappingAPIFailure", "showErrors", "enableResponseSerialization"]
            property var found: ({})
            property bool onboardingWasDue: false
            readonly property alias popup: settings
            height: 40

            function values() {
                const values = {}
                for (const key of keys)
                    values[key] = settings.settings[key]
                return values
            }
            function ready() { return settings.opened }
            function state() {
                const now = values()
                const changed = keys.filter(key => now[key] !== found[key]).map(key => key + " " + now[key])
                return changed.concat([settings.opened ? "" : "closed",
                                       testCase.onboardingDue() ? "onboarding due" : "",
                                       clipboard.read() !== "" ? "copied" : ""])
                        .filter(part => part !== "").join(", ")
            }

            OrivexDebugSettings {
                id: settings
                viewModel: chat.viewModel
                width: testCase.width
                height: testCase.height
                parent: testCase
            }
            Component.onCompleted: {
                host.found = host.values()
                host.onboardingWasDue = testCase.onboardingDue()
                testCase.settleOnboarding(false)
                clipboard.write("")
                settings.open()
            }
            Component.onDestruction: {
                for (const key of keys)
                    settings.settings[key] = found[key]
                testCase.settleOnboarding(host.onboardingWasDue)
            }
        }
    }

    // The dictation alert, asked for by a failed start.
    Component {
        id: dictationAlert
        Item {
            id: host
            property ReachFrame frame
            property OrivexChatPreview preview
            readonly property alias popup: alert
            height: 40
            function ready() { return alert.opened }
            function state() { return host.preview.viewModel.dictation.isAlertPresenting ? "" : "closed" }
            DictationPermissionAlert {
                id: alert
                parent: testCase
                dictation: host.preview.viewModel.dictation
            }
            Component.onCompleted: host.preview.viewModel.dictation.startTranscriptionForView(() => {})
        }
    }

    // The conversation options with one of their popups open.
    Component {
        id: conversationOptions
        Item {
            id: host
            property ReachFrame frame
            property OrivexChatPreview preview
            // "menu", "transcript", "preChat", "reset" or "end".
            property string show
            readonly property var names: ["orivex_options_menu", "orivex_reset_alert", "orivex_end_alert",
                                          "orivex_transcript_sheet", "orivex_pre_chat_form_sheet"]
            readonly property QtObject popup: testCase.findChild(options, show === "menu" ? "orivex_options_menu"
                                                              : show === "transcript" ? "orivex_transcript_sheet"
                                                              : show === "preChat" ? "orivex_pre_chat_form_sheet"
                                                              : show === "reset" ? "orivex_reset_alert"
                                                              : "orivex_end_alert")
            height: 40
            function ready() {
                return popup.opened && (show !== "transcript" || host.preview.viewModel.optionsViewModel.hasTranscriptError)
            }
            function state() { return testCase.popupsShown(options, names) }
            // The pre-chat sheet's own controls are in its header; the form
            // under it is the forms folder's view, surveyed there (its stops
            // are walked here all the same).
            function surveyed() { return show === "preChat" ? popup.contentItem.children[0] : popup.contentItem }
            OrivexConversationOptions {
                id: options
                parent: testCase
                width: testCase.width
                height: testCase.height
                viewModel: host.preview.viewModel
            }
            Component.onCompleted: {
                if (show === "menu")
                    options.open(false)
                else if (show === "transcript")
                    options.options.downloadTranscript()
                else if (show === "preChat")
                    options.openPreChatForm()
                else
                    testCase.findChild(options, show === "reset" ? "orivex_reset_alert" : "orivex_end_alert").open()
            }
            Component.onDestruction: host.preview.viewModel.optionsViewModel.showTranscriptSheet = false
        }
    }

    Component {
        id: agentSheet
        Item {
            id: host
            property ReachFrame frame
            readonly property alias popup: sheet
            height: 40
            // Open, its rows laid out one below the other.
            function ready() {
                const rows = ItemTree.all(sheet.contentItem, it => it.objectName === "agent_row" && it.visible)
                return sheet.opened && rows.length === 2 && Math.abs(rows[1].y - rows[0].y) >= rows[0].height
            }
            // Tab stops at the current agent's row; the arrows reach the others.
            function exempt(target) {
                return target.parent !== null && target.parent.objectName === "agent_row" && !target.parent.current
            }
            function state() {
                return [sheet.opened ? "" : "closed", agentsChat.viewModel.agentSelection.currentAgentId]
                        .filter(part => part !== "").join(", ")
            }
            AgentSelectorSheet {
                id: sheet
                parent: testCase
                agentSelection: agentsChat.viewModel.agentSelection
            }
            Component.onCompleted: sheet.openFor(false)
        }
    }

    Component {
        id: topBar
        ConversationTopBar {
            id: bar
            property ReachFrame frame
            viewModel: agentsChat.viewModel
            onCloseRequested: frame.record("close")
            function state() {
                return testCase.popupsShown(bar, ["orivex_options_menu", "orivex_switch_agent_sheet"])
            }
        }
    }

    // The whole chat of a conversation with suggestions and dictation (its
    // own, as a chip sends): the top bar, the list, the suggestions and the
    // input bar. Its answer runs past the list's foot, so that the keys have
    // somewhere to scroll the list to.
    Component {
        id: wholeChat
        Item {
            id: host
            property ReachFrame frame
            height: 560
            function ready() {
                const chip = loader.item ? testCase.findChild(loader.item, "orivex_recommended_utterance_1") : null
                return chip !== null && chip.visible && !preview.viewModel.response.isLoading
            }
            function state() {
                return [testCase.popupsShown(loader.item, ["orivex_options_menu", "orivex_attachment_menu"]),
                        preview.viewModel.dictation.isTranscribing ? "dictating" : "",
                        preview.sentUtterances.join(" / ")].filter(part => part !== "").join("; ")
            }
            OrivexChatPreview {
                id: preview
                script: ["When is my next meeting?", testCase.longAnswer]
                suggestions: ["Who is attending?", "Draft an agenda"]
                dictation: "Book a room"
            }
            Loader {
                id: loader
                anchors.fill: parent
                active: preview.viewModel !== null && preview.ready
                sourceComponent: ConversationUIContainer {
                    viewModel: preview.viewModel
                    onCloseRequested: host.frame.record("close")
                }
            }
        }
    }

    // A chat of two agents whose rows open sheets: an answer that can be
    // rated and was flagged (the reason form of a dislike, the toxicity
    // overview) and a record (its actions). Under each sheet a row opens,
    // the host clears the chat, or switches to the other agent.
    Component {
        id: sheetsChat
        Item {
            id: host
            property ReachFrame frame
            // 0: starting; 1: the flagged answer asked for; 2: the record.
            property int step: 0
            readonly property Item chat: loader.item as Item
            readonly property var hostActs: [
                { name: "a clear of the chat", act: () => {
                    const before = preview.viewModel.displayMessages.count
                    host.chat.resetChat()
                    testCase.tryVerify(() => preview.viewModel.displayMessages.count < before, 20000,
                                       "the chat was not cleared")
                } },
                { name: "a switch to the other agent", act: () => {
                    preview.viewModel.agentSelection.switchAgentTo("a2")
                    testCase.tryCompare(preview.viewModel.agentSelection, "currentAgentId", "a2", 20000)
                } }
            ]
            height: 600
            function home() { return chat ? testCase.findChild(chat, "marvaneMessage") : null }
            // The rows' sheets belong to their messages; the top bar's and
            // the input bar's popups to the chat.
            function sheetGoes(item) {
                const list = chat ? testCase.findChild(chat, "orivex_message_list") : null
                for (let p = item; p; p = p.parent) {
                    if (p === list)
                        return true
                }
                return false
            }
            // The record card's own taps are surveyed with the components.
            function exempt(target) { return target.objectName === "recordTapArea" }
            function ready() {
                const more = chat ? ItemTree.visibleNamed(chat, "recordMoreButton") : []
                return step === 2 && !preview.viewModel.response.isLoading && more.length === 1
            }
            function state() {
                const popups = Array.from(testCase.Overlay.overlay.children)
                    .filter(item => item.visible && String(item).startsWith("QQuickPopupItem"))
                    .map(item => {
                        const named = ItemTree.first(item, it => it !== item && it.objectName !== "")
                        return named ? named.objectName : "popup"
                    })
                const rows = preview.viewModel.displayMessages
                const ratings = []
                for (let i = 0; i < rows.count; ++i) {
                    const row = rows.viewModelAt(i)
                    if (row && row.feedback && row.feedback.feedbackState !== 0)
                        ratings.push("rated " + row.feedback.feedbackState)
                }
                return [popups.join(", "), ratings.join(", "), preview.openedLinks.join(" "),
                        preview.sentUtterances.join(" / "), preview.viewModel.dictation.isTranscribing ? "dictating" : "",
                        preview.viewModel.agentSelection.currentAgentId].filter(part => part !== "").join("; ")
            }
            function next() {
                if (!preview.ready || preview.viewModel.response.isLoading)
                    return
                if (step === 0) {
                    step = 1
                    preview.queueInform({ message: "Something rude.", rated: true, contentSafe: false })
                    preview.viewModel.submitUtterance("What did he say?")
                } else if (step === 1) {
                    step = 2
                    preview.queueTypedValue("flarion__listType", [{
                        kObjectInfo: { apiName: "Account", label: "Account" }, id: "001Hs00002xYqZ1IAK",
                        title: "Acme Corporation", data: { Name: { value: "Acme Corporation" },
                                                           Industry: { value: "Manufacturing" } } }],
                        "Here is the account:")
                    preview.viewModel.submitUtterance("Which account do I own?")
                }
            }
            OrivexChatPreview {
                id: preview
                recordNavigation: true
                dictation: "Book a room"
                agents: [
                    { agentId: "a1", label: "Sales Assistant", description: "Accounts", isDefault: true },
                    { agentId: "a2", label: "Service Assistant", description: "Cases" }
                ]
                onReadyChanged: host.next()
            }
            Connections {
                target: preview.viewModel ? preview.viewModel.response : null
                function onIsLoadingChanged() { host.next() }
            }
            Loader {
                id: loader
                anchors.fill: parent
                active: preview.viewModel !== null && preview.ready
                sourceComponent: ConversationUIContainer {
                    viewModel: preview.viewModel
                    onCloseRequested: host.frame.record("close")
                }
            }
        }
    }

    function make(view, properties) {
        return () => {
            const frame = frameComponent.createObject(testCase, { view: view, properties: properties, width: 420 })
            const item = frame.item
            const extra = {
                outcome: () => [frame.outcome(), item.state ? item.state() : ""].filter(part => part !== "").join("; ")
            }
            if (item.ready)
                extra.ready = () => item.ready()
            if (item.exempt)
                extra.exempt = target => item.exempt(target)
            if (item.hostActs)
                Object.assign(extra, { hostActs: item.hostActs, home: () => item.home(),
                                       sheetGoes: stop => item.sheetGoes(stop) })
            // A popup keeps Tab inside it, going round.
            if (item.popup !== undefined) {
                const content = item.popup.contentItem
                Object.assign(extra, { view: item.surveyed ? item.surveyed() : content, from: content, to: content,
                                       ring: true })
            }
            return frame.fixture(extra)
        }
    }

    function test_reach_data() {
        return [
            { tag: "suggested utterances", view: suggestions, properties: {} },
            { tag: "card with a long answer", view: card, properties: {} },
            { tag: "response card, collapsible", view: responseCard, properties: {} },
            { tag: "developer settings", view: developerSettings, properties: {} },
            { tag: "dictation alert, microphone refused", view: dictationAlert, properties: { preview: refusedChat } },
            { tag: "dictation alert, no microphone", view: dictationAlert, properties: { preview: unavailableChat } },
            { tag: "options menu", view: conversationOptions, properties: { preview: chat, show: "menu" } },
            { tag: "transcript notice", view: conversationOptions, properties: { preview: chat, show: "transcript" } },
            { tag: "pre-chat form sheet", view: conversationOptions, properties: { preview: preChat, show: "preChat" } },
            { tag: "clear chat alert", view: conversationOptions, properties: { preview: chat, show: "reset" } },
            { tag: "end chat alert", view: conversationOptions, properties: { preview: chat, show: "end" } },
            { tag: "agent sheet", view: agentSheet, properties: {} },
            { tag: "top bar", view: topBar, properties: {} },
            { tag: "whole chat", view: wholeChat, properties: {} },
            // Its rows run past the list's foot: the stops the list holds
            // out of view stand below the input bar (the reading order is
            // the whole chat's).
            { tag: "chat whose rows open sheets, the host acting under them", view: sheetsChat, properties: {},
              options: { order: false } }
        ]
    }

    function initTestCase() {
        verify(preChat.receiveForm({
            "type": "preChat",
            "title": "Before we start",
            "fields": [
                { "identifier": "email", "name": "Email", "label": "Email", "type": "text",
                  "order": 1, "isRequired": false, "isHidden": false, "maxLength": 80 }
            ]
        }))
        tryVerify(() => preChat.latestFormData() !== null, 20000)
        preChat.latestFormData().isPreChatFormSubmitted = true
        tryVerify(() => preChat.viewModel.activeForm.submittedPreChatForm !== null, 20000)
        tryVerify(() => cardsChat.cardManager !== null && cardsChat.cardManager.count > 0, 20000)
    }

    // The views of this folder whose source holds a tap target, each with
    // the rows above that survey it (the chat column in the whole chat).
    function test_everyViewWithATapTargetIsSurveyed() {
        const surveyed = ["AgentSelectorSheet", "ChatColumn", "ConversationTopBar", "DictationPermissionAlert",
                          "OrivexCard", "OrivexConversationOptions", "OrivexDebugSettings",
                          "OrivexResponseCardView", "RecommendedUtterances"]
        compare(OrivexTestProbe.viewsWithTapTargets("container"), surveyed)
    }

    function test_reach(data) {
        compare(KeyboardReach.survey(testCase, OrivexTestProbe, make(data.view, data.properties), data.options), [])
    }

    Component {
        id: refusedChatScreen
        ConversationUIContainer {
            width: 420
            height: 700
            viewModel: refusedChat.viewModel
        }
    }

    // A refused microphone from the keyboard: the alert takes the keyboard,
    // ringed at once on its first button (opened again, on the button it
    // was on), Tab and Shift+Tab go between its buttons with their rings,
    // Return presses one, and the keyboard is back on the microphone; Escape
    // closes it likewise.
    function test_dictationAlertByKeyboard() {
        const screen = createTemporaryObject(refusedChatScreen, testCase)
        const mic = findChild(screen, "marvane_mic")
        tryVerify(() => mic.visible && mic.enabled)
        const alert = findChild(screen, "orivex_dictation_permission_alert")
        const focused = () => testCase.Window.activeFocusItem
        for (const close of [Qt.Key_Return, Qt.Key_Escape]) {
            mic.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryCompare(alert, "opened", true)
            const at = close === Qt.Key_Return ? "orivex_dictation_alert_settings" : "orivex_dictation_alert_cancel"
            tryVerify(() => focused().objectName === at, 5000, "the alert's keyboard is on " + focused())
            verify(findChild(focused(), "orivex_focus_ring").visible)
            if (at === "orivex_dictation_alert_cancel") {
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
                compare(focused().objectName, "orivex_dictation_alert_settings")
                verify(findChild(focused(), "orivex_focus_ring").visible)
            }
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "orivex_dictation_alert_cancel")
            verify(findChild(focused(), "orivex_focus_ring").visible)
            keyClick(close)
            tryCompare(alert, "visible", false)
            verify(!refusedChat.viewModel.dictation.isAlertPresenting)
            tryCompare(testCase.Window, "activeFocusItem", mic)
        }
    }
}
