import QtQuick
import QtTest
import Orivex.Container
import Orivex.Messages
import Orivex.Preview

// The chat screen tells its view model when it is on screen: hosts (a card, a
// launcher) hide and show the same item, so "open" follows the item being
// shown in a window, and each appearance settles an answer indicator that
// faded or went unread while the chat was away.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        script: ["When is my next meeting?", "Thursday at 10:00 in the Harbor View room."]
    }

    // The host's own item around the chat.
    Item {
        id: host
        anchors.fill: parent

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
    }

    TestCase {
        name: "ChatLifecycle"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }
        function vm() { return preview.viewModel }

        function init() {
            host.visible = true
            if (container()) {
                container().visible = true
                container().parent = loader
            }
            tryCompare(vm(), "containerOpen", true)
        }

        function test_1_shownAndHiddenFollowTheItem_data() {
            return [
                { tag: "host hidden", hide: () => { host.visible = false }, show: () => { host.visible = true } },
                { tag: "chat hidden", hide: () => { container().visible = false }, show: () => { container().visible = true } },
                { tag: "out of the window", hide: () => { container().parent = null }, show: () => { container().parent = loader } }
            ]
        }

        function test_1_shownAndHiddenFollowTheItem(data) {
            compare(vm().containerOpen, true)
            data.hide()
            compare(vm().containerOpen, false)
            data.show()
            compare(vm().containerOpen, true)
            // Again: a second round trip behaves the same.
            data.hide()
            compare(vm().containerOpen, false)
            data.show()
            compare(vm().containerOpen, true)
        }

        // An answer that arrives while the chat is hidden runs its indicator
        // on (new, fading, unread); showing the chat again settles it.
        function test_2_anAppearanceSettlesTheAnswerIndicator_data() {
            return [
                { tag: "fading", kind: ResponseKind.NewMessageFade },
                { tag: "unread", kind: ResponseKind.UnreadMessage }
            ]
        }

        function test_2_anAppearanceSettlesTheAnswerIndicator(data) {
            host.visible = false
            compare(vm().containerOpen, false)
            const question = "Anything new? (" + data.tag + ")"
            preview.queueAnswer("Nothing new since this morning.")
            vm().submitUtterance(question)
            tryVerify(() => preview.sentUtterances.indexOf(question) >= 0, 20000)
            tryCompare(vm().response, "responseKind", data.kind, 10000)
            // Hidden, nothing settles it.
            compare(vm().containerOpen, false)
            compare(vm().response.responseKind, data.kind)

            host.visible = true
            compare(vm().containerOpen, true)
            compare(vm().response.responseKind, ResponseKind.Neutral)
        }

        // Showing a chat whose answer is still new leaves the indicator.
        function test_3_aNewAnswerIsNotSettledByAnAppearance() {
            preview.queueAnswer("The room is booked.")
            vm().submitUtterance("Book the room")
            tryVerify(() => preview.sentUtterances.indexOf("Book the room") >= 0, 20000)
            tryCompare(vm().response, "responseKind", ResponseKind.NewMessage, 20000)
            host.visible = false
            host.visible = true
            compare(vm().containerOpen, true)
            compare(vm().response.responseKind, ResponseKind.NewMessage)
        }

        function test_4_unloadingTheChatClosesIt() {
            loader.active = false
            compare(vm().containerOpen, false)
            loader.active = true
            tryVerify(() => container() !== null)
            tryCompare(vm(), "containerOpen", true)
        }
    }
}
