import QtQuick
import QtTest
import QtQuick.Controls
import QtQuick.Window
import Orivex.Theme
import Orivex.Container
import Orivex.Preview
import "../support/qml/KeyboardReach.js" as KeyboardReach

// An alert raised and put away by the pointer alone leaves no keyboard ring
// behind: the message field that gets the keyboard back shows none, also
// where the keys had brought the keyboard to it before, or keys were pressed
// in the window before the pointer was used.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        internalFlags: ["enableAudioUpload"]
        script: ["When is my next meeting?", "Thursday at 10:00 in the Harbor View room."]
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
        name: "ChatAlertRing"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }
        function list() { return findChild(container(), "orivex_message_list") }
        function field() { return findChild(container(), "marvaneMessage") }
        function focused() { return window.Window.activeFocusItem }
        function fieldRing() { return findChild(container(), "orivex_input_focus_ring") }
        function alert() {
            const shown = Array.from(window.Overlay.overlay.children).filter(item => item.visible
                                        && String(item).startsWith("QQuickPopupItem")
                                        && findChild(item, "orivex_audio_alert_okay") !== null)
            return shown.length > 0 ? shown[0] : null
        }
        function marks() { return KeyboardReach.marksShown(window).map(item => item.objectName) }

        function initTestCase() {
            tryVerify(() => list() !== null && list().count >= 2, 20000)
        }

        // The keyboard came to the message field by key (its ring shows);
        // then the pointer alone: the clip's alert, raised as its download
        // fails, put away by a tap on Okay; a tap on the clip's play that
        // fails again raises it anew, and a tap on Okay puts it away.
        function test_alertByTapsAfterKeys() {
            field().forceActiveFocus(Qt.TabFocusReason)
            verify(fieldRing().visible, "the field reached by Tab shows no ring")
            const before = list().count
            preview.queueInform({ message: "Here it is.", component: {
                definition: "marvane/attachment", properties: { url: "http://127.0.0.1:9/note.mp3", name: "note.mp3",
                                                                mimeType: "audio/mpeg" } } })
            preview.viewModel.submitUtterance("And the voice note?")
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
            tryVerify(() => alert() !== null, 10000, "the clip's alert did not show")
            const okay = () => findChild(alert(), "orivex_audio_alert_okay")
            mouseClick(okay())
            tryVerify(() => alert() === null, 5000, "Okay did not put the alert away")

            let play = null
            tryVerify(() => {
                const row = list().itemAtIndex(list().count - 1)
                play = row !== null ? findChild(row, "orivex_audio_play_button") : null
                return play !== null && play.visible && play.enabled
            }, 10000, "the clip's play is not there to tap")
            mouseClick(play)
            tryVerify(() => alert() !== null, 10000, "a failed retry raised no alert")
            mouseClick(okay())
            tryVerify(() => alert() === null, 5000, "Okay did not put the alert away")

            tryVerify(() => focused() !== null && focused().visible, 5000, "the keyboard went nowhere")
            wait(0)
            compare(marks(), [], "a ring shows after the taps, the keyboard on " + focused())
            verify(!focused().KeyboardFocus.visual, focused() + " has the keyboard as by a key")
        }

        // Keys pressed in the window earlier (one that moved the keyboard,
        // one that moved nothing), then the pointer alone: the field tapped,
        // the clip's alert raised as its download fails (a peer on 127.0.0.1
        // that answers 503), Okay tapped, the field tapped. No ring shows;
        // Tab and Shift+Tab back to the field show it again.
        function test_alertByTapsAfterKeysPressed_data() {
            return [
                { tag: "Tab pressed before", key: Qt.Key_Tab },
                { tag: "Escape pressed before", key: Qt.Key_Escape }
            ]
        }
        function test_alertByTapsAfterKeysPressed(data) {
            mouseClick(field())
            tryVerify(() => field().activeFocus)
            keyClick(data.key)
            mouseClick(field())
            tryVerify(() => field().activeFocus)
            compare(marks(), [], "a tap on the field shows a ring")
            const before = list().count
            const path = "/ring-" + data.key + ".mp3"
            preview.queueInform({ message: "Here it is.", component: {
                definition: "marvane/attachment", properties: { url: OrivexTestHttp.unavailableUrl(path).toString(),
                                                                name: "note.mp3", mimeType: "audio/mpeg" } } })
            preview.viewModel.submitUtterance("And the voice note?")
            tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
            tryVerify(() => alert() !== null, 20000, "the clip's alert did not show")
            verify(OrivexTestHttp.requests(path) > 0, "the clip asked the peer nothing")
            mouseClick(findChild(alert(), "orivex_audio_alert_okay"))
            tryVerify(() => alert() === null, 5000, "Okay did not put the alert away")
            tryVerify(() => focused() !== null && focused().visible, 5000, "the keyboard went nowhere")
            mouseClick(field())
            tryVerify(() => field().activeFocus, 5000, "the tapped field has no keyboard: " + focused())
            wait(0)
            compare(marks(), [], "a ring shows after the taps, the keyboard on " + focused())
            verify(!field().KeyboardFocus.visual, "the field has the keyboard as by a key")

            // Reached by the keys, the field shows its ring.
            keyClick(Qt.Key_Tab)
            tryVerify(() => focused() !== null && focused() !== field(), 5000, "Tab did not leave the field")
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            tryVerify(() => field().activeFocus, 5000, "Shift+Tab did not come back to the field: " + focused())
            tryVerify(() => fieldRing().visible, 5000, "the field reached by Shift+Tab shows no ring")
            mouseClick(field())
        }
    }
}
