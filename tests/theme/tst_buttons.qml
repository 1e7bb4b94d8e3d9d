import QtQuick
import QtTest
import Orivex.Theme

TestCase {
    id: testCase
    name: "Buttons"
    width: 500
    height: 400
    visible: true
    when: windowShown

    component ButtonModel: OrivexActionButtonState {
        property int dragWrites: 0
        onDragInProgressChanged: dragWrites++
    }

    // A pending action the test settles by hand.
    component PendingAction: QtObject {
        property bool done: false
        signal finished()
        function settle() {
            done = true
            finished()
        }
    }

    Component {
        id: sharedButton
        SharedUIButton {}
    }

    Component {
        id: actionButton
        OrivexButton {}
    }

    Component {
        id: buttonModel
        ButtonModel {}
    }

    Component {
        id: pendingAction
        PendingAction {}
    }

    Component {
        id: moreButton
        OrivexMoreButton {}
    }

    SignalSpy {
        id: clickSpy
        signalName: "clicked"
    }

    function test_sharedButtonClicksAndColours() {
        const button = createTemporaryObject(sharedButton, testCase, { label: "Send", style: SharedUIButton.Brand })
        clickSpy.target = button
        clickSpy.clear()
        mouseClick(button)
        compare(clickSpy.count, 1)
        compare(button.backgroundColor, Theme.palette.accent1)
        compare(button.foregroundColor, Theme.palette.onAccent1)
        compare(button.borderColor, Qt.color("transparent"))

        button.enabled = false
        mouseClick(button)
        compare(clickSpy.count, 1)
        compare(button.backgroundColor, Theme.palette.disabledContainer2)
        compare(button.foregroundColor, Theme.palette.onDisabled2)
    }

    // Reached with Tab, marked with a focus ring, pressed with Space or
    // Return; a disabled button is skipped.
    function test_sharedButtonByKeyboard() {
        const first = createTemporaryObject(sharedButton, testCase, { label: "One", y: 0 })
        const second = createTemporaryObject(sharedButton, testCase, { label: "Two", y: 60 })
        const third = createTemporaryObject(sharedButton, testCase, { label: "Three", y: 120, enabled: false })
        first.forceActiveFocus(Qt.TabFocusReason)
        verify(first.activeFocus)
        const ring = findChild(first, "orivex_focus_ring")
        verify(ring && ring.visible)
        verify(ring.width > first.width)
        clickSpy.target = first
        clickSpy.clear()
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        compare(clickSpy.count, 2)
        keyClick(Qt.Key_Tab)
        verify(second.activeFocus)
        verify(!ring.visible)
        verify(findChild(second, "orivex_focus_ring").visible)
        keyClick(Qt.Key_Tab)
        verify(!third.activeFocus)
    }

    function test_sharedButtonMetrics_data() {
        return [
            { tag: "normal", size: SharedUIButton.Normal, padding: 16, spacing: 8, pixel: 16 },
            { tag: "small", size: SharedUIButton.Small, padding: 8, spacing: 4, pixel: 13 }
        ]
    }

    function test_sharedButtonMetrics(data) {
        const button = createTemporaryObject(sharedButton, testCase,
                                             { label: "Go", icon: "utility/add", size: data.size })
        const label = findChild(button, "buttonLabel")
        const icon = findChild(button, "buttonIcon")
        compare(label.font.pixelSize, data.pixel)
        compare(icon.width, 16)
        compare(label.x - (icon.x + icon.width), data.spacing)
        const content = label.parent
        compare(button.implicitWidth, content.implicitWidth + 2 * data.padding)
    }

    function test_disabledOutlineKeepsBorder() {
        const button = createTemporaryObject(sharedButton, testCase,
                                             { label: "Maybe", style: SharedUIButton.Outline, enabled: false })
        compare(button.borderColor, Theme.palette.borderDisabled1)
        compare(button.backgroundColor, Theme.palette.disabledContainer1)
    }

    function test_fullWidthStretchesToParent() {
        const holder = createTemporaryQmlObject("import QtQuick; Item { width: 320; height: 80 }", testCase)
        const button = createTemporaryObject(sharedButton, holder, { label: "Ask", fillsContainerWidth: true })
        compare(button.width, 320)
        const label = findChild(button, "buttonLabel")
        const centre = label.mapToItem(button, label.width / 2, 0).x
        fuzzyCompare(centre, 160, 1)
    }

    function test_arrowOnlyButton() {
        const button = createTemporaryObject(sharedButton, testCase, { withArrow: true })
        const arrow = findChild(button, "buttonArrow")
        verify(arrow.visible)
        compare(arrow.x, Theme.spacing2)
        verify(!findChild(button, "buttonLabel").visible)
    }

    function test_actionButtonCaptionSwitchesAfterTheAction() {
        const model = createTemporaryObject(buttonModel, testCase)
        let calls = 0
        const button = createTemporaryObject(actionButton, testCase, {
            title: "Submit", selectedTitle: "Submitted", viewModel: model,
            action: function () { calls++ }
        })
        compare(button.caption, "Submit")
        mouseClick(button)
        compare(calls, 1)
        verify(model.isButtonTapped)
        compare(button.caption, "Submitted")
        compare(findChild(button, "actionButtonLabel").text, "Submitted")
    }

    function test_actionButtonWithoutSelectedTitleKeepsTitle() {
        const model = createTemporaryObject(buttonModel, testCase)
        const button = createTemporaryObject(actionButton, testCase, {
            title: "View all", viewModel: model, action: function () {}
        })
        mouseClick(button)
        verify(model.isButtonTapped)
        compare(button.caption, "View all")
    }

    function test_alreadyTappedModelShowsSelectedTitle() {
        const model = createTemporaryObject(buttonModel, testCase, { isButtonTapped: true })
        const button = createTemporaryObject(actionButton, testCase, {
            title: "Confirm", selectedTitle: "Confirmed", viewModel: model
        })
        compare(button.caption, "Confirmed")
    }

    // A second tap while the first action is still running starts nothing.
    function test_secondTapIgnoredWhileActionRuns() {
        const model = createTemporaryObject(buttonModel, testCase)
        const pending = createTemporaryObject(pendingAction, testCase)
        let calls = 0
        const button = createTemporaryObject(actionButton, testCase, {
            title: "Submit", selectedTitle: "Submitted", viewModel: model,
            action: function () { calls++; return pending }
        })
        mouseClick(button)
        verify(button.running)
        mouseClick(button)
        mouseClick(button)
        compare(calls, 1)
        verify(!model.isButtonTapped)
        compare(button.caption, "Submit")

        pending.settle()
        verify(!button.running)
        verify(model.isButtonTapped)
        compare(button.caption, "Submitted")
        mouseClick(button)
        compare(calls, 2)
    }

    // An action whose pending object is already done completes at once.
    function test_alreadyDoneActionCompletes() {
        const model = createTemporaryObject(buttonModel, testCase)
        const pending = createTemporaryObject(pendingAction, testCase, { done: true })
        const button = createTemporaryObject(actionButton, testCase, {
            title: "Submit", viewModel: model, action: function () { return pending }
        })
        mouseClick(button)
        verify(!button.running)
        verify(model.isButtonTapped)
    }

    function test_promiseActionWaitsForSettlement() {
        const model = createTemporaryObject(buttonModel, testCase)
        let resolve = null
        let calls = 0
        const button = createTemporaryObject(actionButton, testCase, {
            title: "Save", viewModel: model,
            action: function () { calls++; return new Promise(r => { resolve = r }) }
        })
        mouseClick(button)
        mouseClick(button)
        compare(calls, 1)
        verify(!model.isButtonTapped)
        resolve()
        tryVerify(() => model.isButtonTapped)
        verify(!button.running)
    }

    function test_disabledActionButtonIgnoresTaps() {
        const model = createTemporaryObject(buttonModel, testCase, { disabled: true })
        let calls = 0
        const button = createTemporaryObject(actionButton, testCase, {
            title: "Cancel", viewModel: model, action: function () { calls++ }
        })
        mouseClick(button)
        compare(calls, 0)
        verify(!model.isButtonTapped)
        compare(findChild(button, "actionButtonBackground").color, Theme.dark ? Qt.color("#B9B9B9") : Qt.color("#DADADA"))
        compare(findChild(button, "actionButtonLabel").color, Theme.palette.onDisabled1)
        compare(findChild(button, "actionButtonBackground").border.width, 0)
        Theme.dark = true
        compare(findChild(button, "actionButtonBackground").color, Qt.color("#B9B9B9"))
        Theme.dark = false
        compare(findChild(button, "actionButtonBackground").color, Qt.color("#DADADA"))
    }

    function test_actionButtonPressedFeedback() {
        const model = createTemporaryObject(buttonModel, testCase)
        const button = createTemporaryObject(actionButton, testCase, {
            title: "Confirm", viewModel: model, buttonStyle: OrivexButton.ButtonWithAccent1Background
        })
        compare(findChild(button, "actionButtonBackground").color, Theme.palette.accent1)
        compare(findChild(button, "actionButtonLabel").color, Theme.palette.onAccent1)
        mousePress(button)
        verify(model.dragInProgress)
        fuzzyCompare(button.opacity, 0.5 * 0.6, 0.001)
        mouseRelease(button)
        verify(!model.dragInProgress)
        compare(button.opacity, 1.0)
        compare(model.dragWrites, 2)
    }

    function test_moreButtonToggles() {
        const button = createTemporaryObject(moreButton, testCase)
        compare(button.width, 44)
        compare(button.height, 44)
        verify(!button.showingMoreOptions)
        mouseClick(button)
        verify(button.showingMoreOptions)
        mouseClick(button)
        verify(!button.showingMoreOptions)
        // By keyboard: focused with a ring, toggled with Space and Return.
        button.forceActiveFocus(Qt.TabFocusReason)
        verify(findChild(button, "orivex_focus_ring").visible)
        keyClick(Qt.Key_Space)
        verify(button.showingMoreOptions)
        keyClick(Qt.Key_Return)
        verify(!button.showingMoreOptions)
    }

    function test_actionButtonByKeyboard() {
        const model = createTemporaryObject(buttonModel, testCase)
        let calls = 0
        const button = createTemporaryObject(actionButton, testCase, {
            title: "Approve", viewModel: model, action: function () { calls++ }
        })
        verify(button.activeFocusOnTab)
        button.forceActiveFocus(Qt.TabFocusReason)
        verify(findChild(button, "orivex_focus_ring").visible)
        keyClick(Qt.Key_Space)
        compare(calls, 1)
        model.disabled = true
        verify(button.disabled)
        keyClick(Qt.Key_Return)
        compare(calls, 1)
        // Disabled while focused, it leaves the tab chain once the focus moves on.
        testCase.forceActiveFocus()
        verify(!button.activeFocusOnTab)
    }

    // Every enabled style's label reads on its fill (4.5:1) in both
    // palettes, also where a style's own token would not.
    function test_everyStyleReadsInBothPalettes_data() {
        const rows = []
        const styles = { brand: SharedUIButton.Brand, outline: SharedUIButton.Outline, base: SharedUIButton.Base,
                         destructive: SharedUIButton.Destructive,
                         destructiveOutline: SharedUIButton.DestructiveOutline, success: SharedUIButton.Success }
        for (const name in styles) {
            rows.push({ tag: name + ", light", style: styles[name], dark: false })
            rows.push({ tag: name + ", dark", style: styles[name], dark: true })
        }
        return rows
    }
    function test_everyStyleReadsInBothPalettes(data) {
        Theme.dark = data.dark
        const button = createTemporaryObject(sharedButton, testCase, { label: "Label", style: data.style })
        const ratio = Theme.contrastRatio(button.foregroundColor, button.backgroundColor)
        Theme.dark = false
        verify(ratio >= 4.5, button.foregroundColor + " on " + button.backgroundColor + ": " + ratio)
    }

    // The brand and accent buttons keep their white captions readable
    // (4.5:1) in both palettes.
    function test_accentButtonsReadInBothPalettes() {
        const model = createTemporaryObject(buttonModel, testCase)
        for (const dark of [false, true]) {
            Theme.dark = dark
            const shared = createTemporaryObject(sharedButton, testCase, { label: "Submit", style: SharedUIButton.Brand })
            verify(Theme.contrastRatio(shared.foregroundColor, shared.backgroundColor) >= 4.5,
                   (dark ? "dark " : "light ") + shared.foregroundColor + " on " + shared.backgroundColor)
            const action = createTemporaryObject(actionButton, testCase, {
                title: "Approve", viewModel: model, buttonStyle: OrivexButton.ButtonWithAccent1Background
            })
            const label = findChild(action, "actionButtonLabel")
            const fill = findChild(action, "actionButtonBackground").color
            verify(Theme.contrastRatio(label.color, fill) >= 4.5,
                   (dark ? "dark " : "light ") + label.color + " on " + fill)
        }
        Theme.dark = false
    }
}
