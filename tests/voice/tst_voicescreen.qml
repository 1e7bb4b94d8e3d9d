import QtQuick
import QtQuick.Controls
import QtTest
import Orivex.Theme
import Orivex.Voice

TestCase {
    id: testCase
    name: "VoiceScreen"
    width: 400
    height: 760
    visible: true
    when: windowShown

    Component { id: modelComponent; OrivexVoiceViewModel {} }
    Component { id: screenComponent; OrivexVoiceView {} }
    Component { id: buttonComponent; OrivexAudioBarsButton {} }
    Component { id: auraComponent; PulsingAuraView {} }

    function makeScreen(model, extra) {
        const props = Object.assign({ viewModel: model, width: 400, height: 760 }, extra || {})
        return createTemporaryObject(screenComponent, testCase, props)
    }

    function test_newScreenShowsConnecting() {
        const model = modelComponent.createObject(testCase)
        const screen = makeScreen(model)
        const state = findChild(screen, "orivex_voice_connection_state_text")
        compare(state.text, Theme.localized("QX_VOICE_CONNECTION_CONNECTING"))
        compare(state.opacity, 1)
        const retry = findChild(screen, "orivex_voice_error_state_retry_text")
        compare(retry.color, Qt.rgba(0, 0, 0, 0))
        verify(retry.visible) // keeps its place
        verify(retry.Accessible.ignored)
        verify(model.viewIsOpen)
        verify(findChild(screen, "orivex_voice_pulsing_aura_view") !== null)
    }

    function test_placeholderFollowsTheRatio() {
        const model = modelComponent.createObject(testCase)
        const screen = makeScreen(model, { circleSizeRatio: 0.5 })
        const area = findChild(screen, "orivex_voice_aura_area")
        const placeholder = findChild(screen, "orivex_voice_circle_placeholder")
        compare(placeholder.width, Math.min(area.width, area.height) * 0.5)
    }

    function test_closeRunsTheCallbackOncePerPresentation() {
        const model = modelComponent.createObject(testCase)
        let screen = makeScreen(model)
        mouseClick(findChild(screen, "orivex_voice_close_button"))
        compare(model.closeCallbackCount, 1)
        verify(!model.viewIsOpen)
        screen.destroy() // the host removes the screen after the callback
        wait(0)
        compare(model.closeCallbackCount, 1)
        screen = makeScreen(model) // presented again
        verify(model.viewIsOpen)
        screen.destroy()
        wait(0)
        compare(model.closeCallbackCount, 2)
    }

    function test_micButtonFollowsMute() {
        const model = modelComponent.createObject(testCase)
        const screen = makeScreen(model)
        const mic = findChild(screen, "orivex_voice_toggle_mic_button")
        compare(mic.iconName, "utility/unmuted")
        mouseClick(mic)
        verify(model.isMuted)
        compare(mic.iconName, "utility/muted")
    }

    function test_connectedTextFadesAfterTheDelay() {
        const model = modelComponent.createObject(testCase)
        const screen = makeScreen(model, { connectedFadeDelay: 50 })
        const state = findChild(screen, "orivex_voice_connection_state_text")
        const timer = findChild(screen, "orivex_voice_fade_timer")
        model.connectionState = VoiceConnectionState.Connected
        verify(timer.running)
        verify(screen.showConnectionStatus)
        tryCompare(screen, "showConnectionStatus", false)
        tryCompare(state, "opacity", 0)
        // Another state shows its text at once and for good.
        model.connectionState = VoiceConnectionState.Reconnecting
        verify(screen.showConnectionStatus)
        verify(!timer.running)
        tryCompare(state, "opacity", 1)
    }

    function test_errorStateShowsRetryAndTapRetries() {
        const model = modelComponent.createObject(testCase)
        const screen = makeScreen(model)
        model.connectionState = VoiceConnectionState.Error
        verify(findChild(screen, "orivex_voice_error_state_pulsing_view") !== null)
        const retry = findChild(screen, "orivex_voice_error_state_retry_text")
        compare(retry.color, Theme.palette.onSurface1)
        verify(!retry.Accessible.ignored)
        model.hasStartedVoiceSession = true
        // No active conversation: the tap leaves the error and starts nothing.
        mouseClick(findChild(screen, "orivex_voice_aura_area"), 50, 50)
        compare(model.connectionState, VoiceConnectionState.Error)
        verify(!model.hasStartedVoiceSession)
        verify(!model.isStartingVoiceSession)
    }

    function test_audioBarsButton() {
        const button = createTemporaryObject(buttonComponent, testCase, { buttonSize: 32, showAppearanceAnimation: false })
        compare(button.width, 44)
        compare(findChild(button, "orivexVoiceButtonCircle").width, 32)
        const clicked = signalSpy.createObject(button, { target: button, signalName: "clicked" })
        mousePress(button)
        tryVerify(() => button.barScales[0] > 1.0)
        mouseRelease(button)
        compare(clicked.count, 1)
        tryCompare(button, "barScales", [1.0, 1.0, 1.0])

        const big = createTemporaryObject(buttonComponent, testCase, { buttonSize: 48, showAppearanceAnimation: false,
                                                                      barConfigurations: [{ height: 6, color: "red" },
                                                                          { height: 6, color: "red" }, { height: 6, color: "red" },
                                                                          { height: 6, color: "red" }, { height: 6, color: "red" }] })
        compare(big.width, 48)
        compare(findChild(big, "orivexVoiceButtonBars").count, 3)

        const moving = createTemporaryObject(buttonComponent, testCase, { showPermanentAnimation: true,
                                                                         showAppearanceAnimation: false })
        verify(moving.permanentTimerRunning)
        tryVerify(() => moving.barScales.some(v => v !== 1.0))
        verify(moving.barScales.every(v => v >= 0.6 && v <= 1.4))
    }

    function test_auraFollowsTheLevel() {
        const model = modelComponent.createObject(testCase)
        const aura = createTemporaryObject(auraComponent, testCase, {
            width: 300, height: 300, circleSizeRatio: 0.5, auraColors: ["#ff0000", "#00ff00"],
            audioLevel: model.audioLevelProvider
        })
        compare(aura.circleDiameter, 150)
        compare(aura.audioReactiveScale, 1.0)
        model.audioLevelProvider.audioLevel = 0.25
        compare(aura.audioReactiveScale, 1.25)
        model.audioLevelProvider.audioLevel = 4
        compare(aura.audioReactiveScale, 1.5)
        tryVerify(() => aura.phase > 0, 2000) // the motion starts after 0.2 s
        aura.isErrorState = true
        compare(aura.phase, 0)
        tryCompare(findChild(aura, "orivex_aura_group"), "opacity", 0)
        tryCompare(findChild(aura, "orivex_aura_circle"), "width", 105)
    }

    // Layer i is (0.8 + 0.15 i) of 1.25 times the circle, times the pulse size;
    // its opacity falls by 0.15 per layer.
    function test_auraLayerSizes_data() {
        return [
            { tag: "unit pulse", pulse: 1.0, sizes: [150, 178.125, 206.25, 234.375] },
            { tag: "half pulse", pulse: 0.5, sizes: [75, 89.0625, 103.125, 117.1875] }
        ]
    }
    function test_auraLayerSizes(data) {
        const aura = createTemporaryObject(auraComponent, testCase, {
            width: 300, height: 300, circleSizeRatio: 0.5, auraPulseSize: data.pulse,
            auraColors: ["#ff0000", "#00ff00", "#0000ff", "#ffff00"]
        })
        for (let i = 0; i < data.sizes.length; ++i) {
            const layer = findChild(aura, "orivex_aura_layer_" + i)
            verify(layer !== null, "layer " + i)
            fuzzyCompare(layer.width, data.sizes[i], 1e-9)
            fuzzyCompare(layer.height, data.sizes[i], 1e-9)
            fuzzyCompare(layer.opacity, 0.7 - 0.15 * i, 1e-9)
        }
        verify(findChild(aura, "orivex_aura_layer_4") === null)
    }

    // The permission alert closes only through its buttons and Escape: a
    // press outside it leaves it open and reaches nothing beneath (the
    // microphone and close buttons and the aura's retry under it do
    // nothing).
    function test_permissionAlertClosesOnlyByItsButtons_data() {
        return [
            { tag: "Go to Settings", close: "orivex_voice_alert_settings" },
            { tag: "Cancel", close: "orivex_voice_alert_cancel" },
            { tag: "Escape", close: "Escape" }
        ]
    }
    function test_permissionAlertClosesOnlyByItsButtons(data) {
        const model = modelComponent.createObject(testCase)
        const screen = makeScreen(model)
        model.connectionState = VoiceConnectionState.Error
        model.hasStartedVoiceSession = true
        model.isAlertPresenting = true
        const alert = findChild(screen, "orivex_voice_permission_alert")
        tryCompare(alert, "opened", true)
        mouseClick(findChild(screen, "orivex_voice_toggle_mic_button"))
        mouseClick(findChild(screen, "orivex_voice_close_button"))
        mouseClick(findChild(screen, "orivex_voice_aura_area"), 20, 20)
        wait(0)
        verify(alert.visible && alert.opened, "a press outside closed the alert")
        verify(model.isAlertPresenting)
        verify(!model.isMuted, "a press outside reached the microphone button")
        compare(model.closeCallbackCount, 0, "a press outside reached the close button")
        verify(model.viewIsOpen)
        verify(model.hasStartedVoiceSession, "a press outside reached the aura's retry")

        if (data.close === "Escape") {
            keyClick(Qt.Key_Escape)
        } else {
            const button = findChild(alert.contentItem, data.close)
            verify(button !== null && button.visible)
            mouseClick(button)
        }
        tryCompare(alert, "visible", false)
        verify(!model.isAlertPresenting)
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
