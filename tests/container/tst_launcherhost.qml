import QtQuick
import QtTest
import Orivex.Container
import Orivex.Messages
import Orivex.Preview

// The launcher bar over a real chat view model: the faces follow the answer
// indicator with its text, and the bar's taps reach the view model (focus,
// dictation) before the host is asked to open the chat.
Item {
    id: window
    width: 400
    height: 200
    visible: true

    readonly property var script: ["Hello", "Hi, how can I help?"]

    OrivexChatPreview {
        id: preview
        script: window.script
    }
    OrivexChatPreview {
        id: dictating
        script: window.script
        dictation: "Book a room for Thursday"
    }
    OrivexChatPreview {
        id: blocked
        script: window.script
        dictation: "Book a room for Thursday"
        blockMicrophone: true
    }

    Component {
        id: hostComponent
        OrivexLauncherHost { width: 360 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "LauncherHost"
        when: windowShown && preview.ready && dictating.ready && blocked.ready
        visible: true

        function makeHost(chat) {
            const host = createTemporaryObject(hostComponent, window, { viewModel: chat.viewModel })
            verify(host)
            waitForRendering(host)
            return host
        }
        function spy(target, signalName) {
            return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
        }
        // Lets the answer of the preview's script pass its alert and brings
        // the indicator back to the ask bar without the unread dot.
        function settle(chat) {
            const vm = chat.viewModel
            tryVerify(() => vm.response.responseKind !== ResponseKind.Loading
                      && vm.response.responseKind !== ResponseKind.NewMessage, 5000)
            vm.settleAnswerIndicator()
            compare(vm.response.responseKind, ResponseKind.Neutral)
        }
        function shown(item, name) {
            const found = findChild(item, name)
            return found !== null && found.visible ? found : null
        }
        function alertText(host) {
            const text = shown(host, "alertText")
            return text ? text.text : null
        }
        function alertFade(host) {
            const alert = findChild(host, "alertText")
            let item = alert
            while (item && item.fade === undefined)
                item = item.parent
            return item ? item.fade : null
        }

        function test_alertShowsTheAnswerLiveThenSettled() {
            const host = makeHost(preview)
            settle(preview)
            const answer = "Your next meeting is on Thursday at 10:00 in the Harbor View room."
            preview.queueAnswer(answer)
            preview.viewModel.submitUtterance("When is my next meeting?")

            tryVerify(() => preview.viewModel.response.responseKind === ResponseKind.NewMessage
                      && !preview.viewModel.response.responseStreaming, 5000)
            tryVerify(() => alertText(host) === answer && alertFade(host) === false, 2000)

            tryVerify(() => preview.viewModel.response.responseKind === ResponseKind.NewMessageFade, 20000)
            tryVerify(() => alertFade(host) === true, 2000)
            compare(alertText(host), answer)

            // The settled alert turns into the ask bar with the unread dot.
            tryVerify(() => shown(host, "launcherUnreadDot") !== null, 6000)
            verify(!shown(host, "alertText"))
        }
        // The agent's answer starts without a text (the stage list) and then
        // sends its progress text "Thinking" (the streamed progress text).
        function test_loadingShowsTheStagesThenTheProgressText() {
            const host = makeHost(preview)
            settle(preview)
            let sawStages = false
            let progressText = null
            const watch = function () {
                if (preview.viewModel.response.responseKind !== ResponseKind.Loading)
                    return
                const stages = findChild(host, "launcherStageList")
                const streaming = findChild(host, "streamingProgressView")
                if (preview.viewModel.response.responseText === "" && stages !== null && streaming === null)
                    sawStages = true
                // The stage list the streaming text replaces is deleted later.
                if (preview.viewModel.response.responseText !== "" && streaming !== null)
                    progressText = streaming.message
            }
            preview.viewModel.response.responseStateChanged.connect(watch)
            preview.queueAnswer("Two open cases.")
            preview.viewModel.submitUtterance("Any open cases?")
            tryVerify(() => preview.viewModel.response.responseKind === ResponseKind.NewMessage, 20000)
            preview.viewModel.response.responseStateChanged.disconnect(watch)
            verify(sawStages)
            compare(progressText, "Thinking")
            settle(preview)
        }

        function test_openButtonFocusesTheChatBeforeItOpens() {
            const host = makeHost(preview)
            settle(preview)
            const launches = spy(host, "launchChatView")
            preview.viewModel.isFocused = false
            mouseClick(findChild(host, "marvane_launcher_open_focused"))
            compare(preview.viewModel.isFocused, true)
            // The chat opens on a later turn of the event loop.
            compare(launches.count, 0)
            tryCompare(launches, "count", 1, 2000)

            // Opening without the keyboard opens at once, then drops the focus.
            let focusedAtLaunch = null
            host.launchChatView.connect(() => { focusedAtLaunch = preview.viewModel.isFocused })
            host.openWithKeyboardClosed(null)
            compare(launches.count, 2)
            compare(focusedAtLaunch, true)
            compare(preview.viewModel.isFocused, false)
        }

        function test_microphoneStartsDictationThenOpens() {
            const host = makeHost(dictating)
            settle(dictating)
            const mic = shown(host, "marvane_launcher_open_transcribing")
            verify(mic)
            dictating.viewModel.isFocused = true
            let transcribingAtLaunch = null
            host.launchChatView.connect(() => { transcribingAtLaunch = dictating.viewModel.dictation.isTranscribing })
            const launches = spy(host, "launchChatView")
            mouseClick(mic)
            tryCompare(launches, "count", 1, 2000)
            compare(transcribingAtLaunch, true)
            compare(dictating.viewModel.isFocused, false)
            compare(dictating.viewModel.dictation.transcript, "Book a room for Thursday")
            dictating.viewModel.stopTranscription()
            tryCompare(dictating.viewModel.dictation, "isTranscribing", false)
        }

        function test_blockedMicrophoneHasNoButton() {
            const host = makeHost(blocked)
            settle(blocked)
            verify(!shown(host, "marvane_launcher_open_transcribing"))
            compare(findChild(host, "marvane_launcher_open_focused").width, host.width)

            // Dictation refused by the view model still opens the chat.
            const launches = spy(host, "launchChatView")
            host.openTranscribing()
            tryCompare(launches, "count", 1, 2000)
            compare(blocked.viewModel.dictation.isTranscribing, false)
        }

        function test_replacedOpenActionsAreUsed() {
            const host = makeHost(preview)
            settle(preview)
            const launches = spy(host, "launchChatView")
            preview.viewModel.isFocused = false
            host.openWithKeyboardOpen = null
            mouseClick(findChild(host, "marvane_launcher_open_focused"))
            // A deferred opening would have run by the time a later deferred
            // call runs.
            let flushed = false
            Qt.callLater(() => { flushed = true })
            tryVerify(() => flushed, 2000)
            compare(launches.count, 0)
            compare(preview.viewModel.isFocused, false)
        }
    }
}
