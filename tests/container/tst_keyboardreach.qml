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
            readonly property var hostActs: testCase.hostActsOn(preview, () => host.chat, host)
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

    // Another conversation a host shows in the chat in place of the one it
    // showed.
    Component {
        id: otherConversation
        OrivexChatPreview {
            script: ["Hello again", "Welcome back."]
        }
    }

    // What the host does while a sheet of a row of `chat()` (the chat of
    // `preview`, two agents) is open, each { name, act(), shown() }: the
    // chat cleared by the container and by the options' Clear Chat, the
    // other agent chosen, another conversation shown (made in `owner`).
    // shown() says when the chat shows the act.
    function hostActsOn(preview, chat, owner) {
        const list = () => findChild(chat(), "orivex_message_list")
        let count = 0
        let rows = null
        let other = null
        return [
            { name: "a clear of the chat", act: () => {
                count = list().count
                chat().resetChat()
            }, shown: () => list().count < count },
            { name: "Clear Chat of the options", act: () => {
                count = list().count
                preview.viewModel.optionsViewModel.confirmReset()
            }, shown: () => list().count < count },
            { name: "a switch to the other agent", act: () => {
                rows = list().model
                preview.viewModel.agentSelection.switchAgentTo("a2")
            }, shown: () => preview.viewModel.agentSelection.currentAgentId === "a2" && list().model !== rows },
            { name: "another conversation shown", act: () => {
                other = otherConversation.createObject(owner)
                testCase.tryVerify(() => other.ready && other.viewModel !== null, 20000,
                                   "the other conversation did not start")
                chat().viewModel = other.viewModel
            }, shown: () => list().model === other.viewModel.displayMessages }
        ]
    }

    function account(id, name, industry) {
        return { kObjectInfo: { apiName: "Account", label: "Account" }, id: id, title: name,
                 data: { Name: { value: name }, Industry: { value: industry }, BillingCity: { value: "Seattle" } } }
    }

    // The sheets a row of the chat opens, each with the rows that offer it
    // and the stop that opens it (its objectName, or a test of an item).
    readonly property var rowSheets: [
        { name: "the reason form of a dislike", rows: "rated", opener: "response_dislike_button" },
        { name: "the view-all sheet", rows: "records",
          opener: item => item.objectName === "marvane_chat_response_button" && item.title === Theme.localized("QX_VIEW_ALL") },
        { name: "the toxicity overview", rows: "unsafe", opener: "marvane_toxicity" },
        { name: "a record's actions", rows: "records", opener: "recordMoreButton" },
        { name: "a reply's date picker", rows: "date", opener: "marvane_date_picker_input" },
        { name: "an answer's picture", rows: "photo", opener: "orivex_attachment_view" },
        { name: "a sent picture", rows: "sent photo", opener: "orivex_image" },
        { name: "a sent PDF", rows: "sent PDF", opener: "orivex_pdf_user_message" },
        { name: "a sent clip", rows: "sent clip", opener: "orivex_video" },
        { name: "a voice note's network alert", rows: "voice note", opener: "orivex_audio_play_button" },
        { name: "the citations sheet", rows: "cited", opener: "marvane_citations" }
    ]

    // A chat of two agents whose last row opens the sheet `sheet` (one of
    // rowSheets), its answer complete.
    Component {
        id: rowSheetChat
        Item {
            id: host
            property ReachFrame frame
            property var sheet
            // The row that opens the sheet, once made.
            property int row: -1
            readonly property Item chat: loader.item as Item
            readonly property var hostActs: testCase.hostActsOn(preview, () => host.chat, host)
            height: 600
            function list() { return testCase.findChild(chat, "orivex_message_list") }
            function home() { return chat ? testCase.findChild(chat, "marvaneMessage") : null }
            function ready() { return row >= 0 && !preview.viewModel.response.isLoading }
            // The stop that opens the sheet, brought whole into the list's
            // view (a row taller than the view shows its top) and standing
            // there at two looks in a row (the list may still place or make
            // again the rows of an answer just complete).
            function opener() {
                const test = typeof sheet.opener === "function" ? sheet.opener : item => item.objectName === sheet.opener
                let found = null
                let last = null
                testCase.tryVerify(() => {
                    list().positionViewAtIndex(row, ListView.Contain)
                    const made = list().itemAtIndex(row)
                    const item = made ? ItemTree.first(made, item => item.visible && item.enabled && test(item)) : null
                    if (item === null)
                        return false
                    const below = item.mapToItem(list(), 0, item.height).y - list().height
                    if (below > 0)
                        list().contentY += below
                    const at = item.mapToItem(null, 0, 0)
                    const still = item === found && last !== null && at.x === last.x && at.y === last.y
                                  && !list().moving && item.mapToItem(list(), 0, item.height).y <= list().height
                    found = item
                    last = at
                    return still
                }, 10000, "row " + row + " shows nothing that opens " + sheet.name + " in the list's view")
                return found
            }
            function ask(utterance, queue) {
                const before = list().count
                queue()
                preview.viewModel.submitUtterance(utterance)
                testCase.tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000,
                                   "no answer to \"" + utterance + "\"")
            }
            // Sends `text` with the attachment `pick` chooses, as the input
            // bar does.
            function send(text, pick) {
                const attachments = preview.viewModel.multiModalViewModel
                attachments.isMultiModalEnabled = true
                attachments.isPDFFileUploadEnabled = true
                attachments.isVideoUploadEnabled = true
                pick(attachments)
                testCase.tryVerify(() => attachments.hasAttachments && !attachments.isPreparingAttachment, 10000,
                                   "the attachment was not prepared")
                const before = list().count
                preview.queueAnswer("Thanks, I have it.")
                chat.inputActions.handleUserInput(attachments.submit(text))
                attachments.clearAttachments()
                testCase.tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000,
                                   "the message was not sent")
            }
            // Makes the rows; the sheet's row is the answer, or the message
            // sent.
            function prepare() {
                testCase.tryVerify(() => chat !== null && list() !== null && list().count >= 2 && home() !== null
                                         && home().visible, 20000, "the chat did not start")
                const fixtures = "../input/fixtures/"
                switch (sheet.rows) {
                case "rated":
                    ask("Was that right?", () => preview.queueInform({ message: "It was, as far as I can tell.",
                                                                      rated: true }))
                    break
                case "unsafe":
                    ask("What did he say?", () => preview.queueInform({ message: "Something rude.", contentSafe: false }))
                    break
                case "records":
                    ask("Which accounts in Seattle do I own?", () => preview.queueTypedValue("flarion__listType", [
                        testCase.account("001Hs00002xYqZ1IAK", "Acme Corporation", "Manufacturing"),
                        testCase.account("001Hs00002xYqZ2IAK", "Blue Harbor Logistics", "Transportation"),
                        testCase.account("001Hs00002xYqZ3IAK", "Cedar Peak Outfitters", "Retail"),
                        testCase.account("001Hs00002xYqZ4IAK", "Delta Row Farms", "Agriculture")],
                        "Here are the accounts:"))
                    break
                case "date":
                    ask("When does it start?", () => preview.queueInform({ message: "Pick the start date.", component: {
                        definition: "marvane/datePicker", properties: { label: "Start", value: "2026-03-04",
                            name: "start", esType: "Event", property: "StartDate" } } }))
                    break
                case "photo":
                    ask("Show me the photo.", () => preview.queueInform({ message: "Here it is.", component: {
                        definition: "marvane/attachment", properties: {
                            url: Qt.resolvedUrl(fixtures + "photo.jpg").toString(), name: "photo.jpg",
                            mimeType: "image/jpeg" } } }))
                    break
                case "sent photo":
                    send("Here is the photo", a => a.pickImageFile(Qt.resolvedUrl(fixtures + "photo.jpg")))
                    row = list().count - 2
                    return
                case "sent PDF":
                    send("The report", a => a.pickDocument(Qt.resolvedUrl(fixtures + "report.pdf")))
                    row = list().count - 2
                    return
                case "sent clip":
                    send("The clip", a => a.pickVideoFile(Qt.resolvedUrl(fixtures + "clip.mp4")))
                    row = list().count - 2
                    return
                case "voice note": {
                    // Its clip cannot be fetched: the tile raises the alert
                    // by itself; Okay puts it away, and play tries again.
                    ask("And the voice note?", () => preview.queueInform({ message: "Here it is.", component: {
                        definition: "marvane/attachment", properties: { url: "http://127.0.0.1:9/note.mp3",
                                                                        name: "note.mp3", mimeType: "audio/mpeg" } } }))
                    let okay = null
                    testCase.tryVerify(() => (okay = ItemTree.first(testCase.Overlay.overlay, item => item.visible
                                              && item.objectName === "orivex_audio_alert_okay")) !== null, 20000,
                                       "the voice note raised no alert")
                    KeyboardReach.settleGeometry(testCase, okay)
                    testCase.mouseClick(okay)
                    testCase.tryVerify(() => ItemTree.first(testCase.Overlay.overlay, item => item.visible
                                           && item.objectName === "orivex_audio_alert_okay") === null, 5000,
                                       "Okay did not put the alert away")
                    break
                }
                case "cited":
                    ask("When does Acme renew?", () => preview.queueCitedAnswer(
                            "Acme renews in March, see the plan and the notes.", [
                                { value: "https://example.com/plan", label: "Account plan", inline: [34] },
                                { value: "https://example.com/notes", label: "Meeting notes", inline: [48] }]))
                    break
                }
                row = list().count - 1
            }
            OrivexChatPreview {
                id: preview
                recordNavigation: true
                internalFlags: ["enableAudioUpload", "enableVideoUpload"]
                agents: [
                    { agentId: "a1", label: "Sales Assistant", description: "Accounts", isDefault: true },
                    { agentId: "a2", label: "Service Assistant", description: "Cases" }
                ]
                script: ["When is my next meeting?", "Thursday at 10:00 in the Harbor View room."]
            }
            Loader {
                id: loader
                anchors.fill: parent
                active: preview.viewModel !== null && preview.ready
                sourceComponent: ConversationUIContainer {
                    viewModel: preview.viewModel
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
                Object.assign(extra, { hostActs: item.hostActs, home: () => item.home() })
            if (item.sheetGoes)
                extra.sheetGoes = stop => item.sheetGoes(stop)
            if (item.opener)
                extra.opener = () => item.opener()
            if (item.prepare)
                item.prepare()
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

    // Each sheet a row opens, opened by a tap and by Return, and the host
    // acting under it, with the chat's window holding the keyboard or
    // another window holding it.
    function test_hostActsUnderEverySheetOfARow() {
        const faults = KeyboardReach.sheetsUnderHostActs(testCase, OrivexTestProbe, rowSheets.map(sheet => ({
            name: sheet.name, make: make(rowSheetChat, { sheet: sheet }) })))
        // Each in full: the comparison's message cuts a long list short.
        for (const fault of faults)
            console.warn(fault)
        compare(faults, [])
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
