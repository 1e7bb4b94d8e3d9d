import QtQuick
import QtQuick.Controls
import QtTest
import Orivex.Theme

// KeyboardFocus.visual, which the focus ring shows by: the keyboard on the
// item (or inside it) that came by key, not by a tap; by a call, as the last
// input was; kept when the keyboard comes back from a popup; a popup's first
// control takes over how the keyboard was held before it.
TestCase {
    id: testCase
    name: "KeyboardFocus"
    width: 300
    height: 300
    visible: true
    when: windowShown

    Column {
        spacing: 8
        Rectangle {
            id: plain
            objectName: "plain"
            width: 80
            height: 30
            activeFocusOnTab: true
            FocusRing { id: plainRing }
        }
        KeyboardButton {
            id: button
            objectName: "button"
            width: 80
            height: 30
            Accessible.name: "Button"
        }
        FocusScope {
            id: scope
            width: 80
            height: 30
            TextInput {
                id: inner
                anchors.fill: parent
                activeFocusOnTab: true
            }
        }
    }

    Popup {
        id: popup
        y: 150
        width: 100
        height: 60
        focus: true
        contentItem: Rectangle {
            id: popupButton
            focus: true
            activeFocusOnTab: true
            FocusRing {}
        }
    }

    function ring(item) {
        return findChild(item, "orivex_focus_ring")
    }

    // A press of the pointer or of a key somewhere the keyboard stays.
    function lastInput(kind) {
        if (kind === "key")
            keyClick(Qt.Key_Shift)
        else
            mouseClick(testCase, testCase.width - 5, testCase.height - 5)
    }

    function test_byKeyNotByTap_data() {
        return [
            { tag: "Tab", reason: Qt.TabFocusReason, last: "pointer", visual: true },
            { tag: "Shift+Tab", reason: Qt.BacktabFocusReason, last: "pointer", visual: true },
            { tag: "a shortcut", reason: Qt.ShortcutFocusReason, last: "pointer", visual: true },
            { tag: "a tap", reason: Qt.MouseFocusReason, last: "key", visual: false },
            { tag: "a call after a tap", reason: Qt.OtherFocusReason, last: "pointer", visual: false },
            { tag: "a call after a key", reason: Qt.OtherFocusReason, last: "key", visual: true }
        ]
    }
    function test_byKeyNotByTap(data) {
        for (const item of [plain, button]) {
            testCase.forceActiveFocus()
            verify(!item.KeyboardFocus.visual)
            lastInput(data.last)
            item.forceActiveFocus(data.reason)
            verify(item.activeFocus)
            compare(item.KeyboardFocus.visual, data.visual, item.objectName)
            compare(ring(item).visible, data.visual, item.objectName)
        }
        testCase.forceActiveFocus()
        verify(!plain.KeyboardFocus.visual)
        verify(!plainRing.visible)
    }

    // A tap on a keyboard button leaves the keyboard where it was; a ring
    // shown before a tap elsewhere goes once a tap gives the keyboard to a
    // text field.
    function test_tapLeavesTheKeyboard() {
        plain.forceActiveFocus(Qt.TabFocusReason)
        verify(plainRing.visible)
        mouseClick(button)
        verify(plain.activeFocus)
        verify(!ring(button).visible)
        mouseClick(inner)
        verify(inner.activeFocus)
        verify(!plainRing.visible)
        verify(!scope.KeyboardFocus.visual)
    }

    // A focus scope shows how the item inside it that has the keyboard got it.
    function test_scopeFollowsTheItemInside() {
        testCase.forceActiveFocus()
        mouseClick(inner)
        verify(scope.activeFocus)
        verify(!scope.KeyboardFocus.visual)
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(inner.activeFocus)
        verify(scope.KeyboardFocus.visual)
    }

    // The keyboard into a popup as it opens, and back out as it closes: how
    // it was held before, unless a tap opened or closed the popup (the last
    // input a press of the pointer), which shows no ring.
    function test_popupKeepsHowTheKeyboardCame_data() {
        return [
            { tag: "by key", reason: Qt.TabFocusReason, opened: "key", closed: "key", inside: true, back: true },
            { tag: "by a tap", reason: Qt.MouseFocusReason, opened: "key", closed: "key", inside: false,
              back: false },
            { tag: "by key, opened by a tap", reason: Qt.TabFocusReason, opened: "pointer", closed: "key",
              inside: false, back: false },
            { tag: "by key, closed by a tap", reason: Qt.TabFocusReason, opened: "key", closed: "pointer",
              inside: true, back: false }
        ]
    }
    function test_popupKeepsHowTheKeyboardCame(data) {
        // Closed, whatever a row before left.
        popup.close()
        tryVerify(() => !popup.visible)
        plain.forceActiveFocus(data.reason)
        lastInput(data.opened)
        popup.open()
        tryVerify(() => popupButton.activeFocus)
        compare(popupButton.KeyboardFocus.visual, data.inside)
        // A press outside the popup closes it.
        lastInput(data.closed)
        popup.close()
        tryVerify(() => !popup.visible)
        plain.forceActiveFocus(Qt.PopupFocusReason)
        compare(plain.KeyboardFocus.visual, data.back)
        compare(plain.KeyboardFocus.cameByKey(), data.back)
        testCase.forceActiveFocus()
        compare(plain.KeyboardFocus.cameByKey(), data.back)
        verify(!plain.KeyboardFocus.visual)
    }

    Window {
        id: otherWindow
        width: 100
        height: 100
    }

    // The window's focus item: the item with the keyboard; while another
    // window has the keyboard, the item that gets it back, which a call
    // moves all the same (inside a scope too).
    function test_windowFocusItem() {
        button.forceActiveFocus(Qt.TabFocusReason)
        compare(plain.KeyboardFocus.windowFocusItem(), button)
        otherWindow.show()
        otherWindow.requestActivate()
        tryVerify(() => otherWindow.active && testCase.Window.activeFocusItem === null, 5000)
        compare(plain.KeyboardFocus.windowFocusItem(), button)
        inner.forceActiveFocus(Qt.OtherFocusReason)
        verify(!inner.activeFocus)
        compare(plain.KeyboardFocus.windowFocusItem(), inner)
        otherWindow.close()
        testCase.Window.window.requestActivate()
        tryVerify(() => testCase.Window.window.active && testCase.Window.activeFocusItem !== null, 5000)
        verify(inner.activeFocus)
        compare(plain.KeyboardFocus.windowFocusItem(), inner)
        // An item in no window has none.
        const loose = Qt.createQmlObject("import QtQuick; Item {}", testCase)
        loose.parent = null
        compare(loose.KeyboardFocus.windowFocusItem(), null)
        loose.destroy()
    }
}
