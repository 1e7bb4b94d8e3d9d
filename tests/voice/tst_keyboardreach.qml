import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Voice
import "../support/qml"
import "../support/qml/KeyboardReach.js" as KeyboardReach

// Every control of the voice views that a tap reaches, the keyboard
// reaches: a stop with a mark and a spoken name, Return and Space doing what
// the tap does.
TestCase {
    id: testCase
    name: "VoiceKeyboardReach"
    width: 420
    height: 760
    visible: true
    when: windowShown

    Component {
        id: frameComponent
        ReachFrame {}
    }

    Component {
        id: modelComponent
        OrivexVoiceViewModel {}
    }

    // The voice screen over a view model of its own; the outcome is what the
    // screen asked of it.
    Component {
        id: screen
        OrivexVoiceView {
            id: view
            property ReachFrame frame
            property bool failed: false
            height: 600
            connectedFadeDelay: 60000
            viewModel: modelComponent.createObject(view)
            function outcome() {
                return "muted " + view.viewModel.isMuted + ", closed " + view.viewModel.closeCallbackCount
                        + ", started " + view.viewModel.hasStartedVoiceSession
            }
            Component.onCompleted: {
                if (failed) {
                    viewModel.connectionState = VoiceConnectionState.Error
                    viewModel.hasStartedVoiceSession = true
                }
            }
        }
    }

    Component {
        id: barsButton
        Item {
            property ReachFrame frame
            height: 48
            OrivexAudioBarsButton {
                showAppearanceAnimation: false
                onClicked: frame.record("voice mode")
            }
        }
    }

    function make(view, properties) {
        return () => {
            const frame = frameComponent.createObject(testCase, { view: view, properties: properties, width: 400 })
            const item = frame.item
            return frame.fixture(item.outcome ? { outcome: () => item.outcome() } : {})
        }
    }

    function test_reach_data() {
        return [
            { tag: "voice screen", view: screen, properties: {} },
            { tag: "voice screen after a failure", view: screen, properties: { failed: true } },
            { tag: "voice mode button", view: barsButton, properties: {} }
        ]
    }

    // The views of this folder whose source holds a tap target, each with
    // the rows above that survey it: CircularControlButton in the voice
    // screen (mute and close).
    function test_everyViewWithATapTargetIsSurveyed() {
        const surveyed = ["CircularControlButton", "OrivexAudioBarsButton", "OrivexVoiceView"]
        compare(OrivexTestProbe.viewsWithTapTargets("voice"), surveyed)
    }

    function test_reach(data) {
        compare(KeyboardReach.survey(testCase, OrivexTestProbe, make(data.view, data.properties)), [])
    }

    function hasRing(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === "orivex_focus_ring" && child.visible)
                return true
        }
        return false
    }

    // The permission alert takes the keyboard on its first button, Tab and
    // Shift+Tab go between its two buttons, each with its ring; Return or
    // Space on either, or Escape, puts it away and the keyboard goes back to
    // where it was.
    function test_permissionAlertByKeyboard_data() {
        return [
            { tag: "Return on Go to Settings", tabs: 0, key: Qt.Key_Return },
            { tag: "Space on Go to Settings", tabs: 0, key: Qt.Key_Space },
            { tag: "Return on Cancel", tabs: 1, key: Qt.Key_Return },
            { tag: "Space on Cancel", tabs: 1, key: Qt.Key_Space },
            { tag: "Escape", tabs: 0, key: Qt.Key_Escape }
        ]
    }
    function test_permissionAlertByKeyboard(data) {
        const frame = createTemporaryObject(frameComponent, testCase, { view: screen, width: 400 })
        const view = frame.item
        const mic = findChild(view, "orivex_voice_toggle_mic_button")
        mic.forceActiveFocus(Qt.TabFocusReason)
        // Raised after a key on the microphone button: the last input a key.
        keyClick(Qt.Key_Shift)
        view.viewModel.isAlertPresenting = true
        const alert = findChild(view, "orivex_voice_permission_alert")
        tryCompare(alert, "opened", true)
        const settings = findChild(alert.contentItem, "orivex_voice_alert_settings")
        const cancel = findChild(alert.contentItem, "orivex_voice_alert_cancel")
        verify(settings.activeFocus, "the keyboard is not on Go to Settings")
        verify(hasRing(settings))
        keyClick(Qt.Key_Tab)
        verify(cancel.activeFocus, "Tab did not go to Cancel")
        verify(hasRing(cancel))
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(settings.activeFocus, "Shift+Tab did not go back to Go to Settings")
        for (let i = 0; i < data.tabs; ++i)
            keyClick(Qt.Key_Tab)
        keyClick(data.key)
        tryCompare(alert, "visible", false)
        verify(!view.viewModel.isAlertPresenting)
        verify(mic.activeFocus, "the keyboard did not come back to the microphone button")
    }

    // After a failure Tab stops at the aura and Return retries; once the
    // screen leaves the error state the aura is no stop, and the keyboard
    // that was on it moves on to the microphone button.
    function test_retryByKeyboard() {
        const frame = createTemporaryObject(frameComponent, testCase, {
            view: screen, properties: { failed: true }, width: 400
        })
        const view = frame.item
        const aura = findChild(view, "orivex_voice_aura_area")
        frame.before.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(aura.activeFocus, "Tab did not reach the aura")
        compare(aura.Accessible.name, Theme.localized("QX_VOICE_CONNECTION_TAP_TO_RETRY"))
        keyClick(Qt.Key_Return)
        verify(!view.viewModel.hasStartedVoiceSession)
        compare(view.viewModel.connectionState, VoiceConnectionState.Error)
        verify(aura.activeFocus)
        view.viewModel.connectionState = VoiceConnectionState.Connecting
        verify(findChild(view, "orivex_voice_toggle_mic_button").activeFocus)
        verify(!aura.activeFocusOnTab)
        frame.before.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(findChild(view, "orivex_voice_toggle_mic_button").activeFocus, "Tab still stops at the aura")
    }
}
