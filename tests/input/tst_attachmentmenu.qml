import QtQuick
import QtTest
import Orivex.Input
import Orivex.Theme
import "../support/qml/ItemTree.js" as ItemTree

// The attachment menu: which choices it shows, what each asks of the sheet
// delegate, and the camera permission alert.
Item {
    id: root
    width: 400
    height: 400

    Component {
        id: delegateComponent
        QtObject {
            property var calls: []
            function showCameraCapture() { calls.push("camera") }
            function showImagePicker() { calls.push("image") }
            function showDocumentPicker() { calls.push("document") }
        }
    }

    Component {
        id: menuComponent
        MultiModalInput {
            x: 20
            y: 340
        }
    }

    // Stops around the menu's button, for the keyboard's walks.
    Rectangle {
        id: stopBefore
        objectName: "stop_before"
        width: 10
        height: 10
        activeFocusOnTab: true
    }

    TestCase {
        name: "AttachmentMenu"
        when: windowShown
        visible: true

        function makeMenu(props) {
            const menu = createTemporaryObject(menuComponent, root, props)
            verify(menu)
            return menu
        }

        // The menu's rows in their order; every row carries the one id
        // "marvane_action_item".
        function rowItems(menu) {
            return ItemTree.all(menu.menuContent, "marvane_action_item")
        }

        function rows(menu) {
            return rowItems(menu).map(row => row.option)
        }

        function row(menu, option) {
            const match = rowItems(menu).filter(r => r.option === option)
            compare(match.length, 1, option)
            return match[0]
        }

        function openMenu(menu) {
            mouseClick(findChild(menu, "orivex_attachment_button"))
            tryCompare(menu, "menuOpen", true)
        }

        function test_choicesFollowFileUpload_data() {
            return [
                { tag: "files", isPDFEnabled: true, expected: ["uploadFile", "takePhoto", "photoLibrary"] },
                { tag: "photos only", isPDFEnabled: false, expected: ["takePhoto", "photoLibrary"] }
            ]
        }
        function test_choicesFollowFileUpload(data) {
            const menu = makeMenu({ isPDFEnabled: data.isPDFEnabled })
            openMenu(menu)
            compare(rows(menu), data.expected)
        }

        function test_choicesAskTheDelegate_data() {
            return [
                { tag: "file", option: "uploadFile", call: "document" },
                { tag: "camera", option: "takePhoto", call: "camera" },
                { tag: "library", option: "photoLibrary", call: "image" }
            ]
        }
        function test_choicesAskTheDelegate(data) {
            const delegate = createTemporaryObject(delegateComponent, root)
            const menu = makeMenu({ isPDFEnabled: true, delegate: delegate })
            openMenu(menu)
            mouseClick(row(menu, data.option))
            compare(delegate.calls, [data.call])
            tryCompare(menu, "menuOpen", false)
        }

        function plus(menu) { return findChild(menu, "orivex_attachment_button") }
        function focused() { return root.Window.activeFocusItem }
        function focusedTitle() { return focused() ? focused().Accessible.name : "" }

        // Tab reaches the plus button; Return, Enter or Space opens the menu
        // with its first choice holding the keyboard, marked.
        function openByKeyboard(menu, key) {
            stopBefore.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(focused(), plus(menu))
            keyClick(key)
            tryCompare(menu, "menuOpen", true)
            tryVerify(() => rowItems(menu).indexOf(focused()) === 0, 5000, "the first choice has no keyboard")
            verify(findChild(focused(), "orivex_focus_ring").visible)
        }

        // The arrows, Tab and Shift+Tab go from choice to choice, round at
        // the ends; Home and End go to the first and the last.
        function test_keysMoveBetweenTheChoices() {
            const menu = makeMenu({ isPDFEnabled: true })
            openByKeyboard(menu, Qt.Key_Space)
            const upload = Theme.localized("QX_UPLOAD_FILE")
            const photo = Theme.localized("QX_ACTION_TAKE_PHOTO")
            const library = Theme.localized("QX_ACTION_PHOTO_LIBRARY")
            compare(focusedTitle(), upload)
            const steps = [
                [Qt.Key_Down, 0, photo], [Qt.Key_Down, 0, library], [Qt.Key_Down, 0, upload],
                [Qt.Key_Up, 0, library], [Qt.Key_Tab, 0, upload], [Qt.Key_Backtab, Qt.ShiftModifier, library],
                [Qt.Key_Home, 0, upload], [Qt.Key_End, 0, library]
            ]
            for (const [key, modifiers, title] of steps) {
                keyClick(key, modifiers)
                compare(focusedTitle(), title)
                verify(findChild(focused(), "orivex_focus_ring").visible, title)
            }
            verify(menu.menuOpen)
        }

        // Return, Enter or Space chooses the choice with the keyboard: the
        // menu closes, the sheet is asked for, and the keyboard is back on
        // the plus button.
        function test_keysChooseAndGiveTheKeyboardBack_data() {
            return [
                { tag: "Return", key: Qt.Key_Return },
                { tag: "Enter", key: Qt.Key_Enter },
                { tag: "Space", key: Qt.Key_Space }
            ]
        }
        function test_keysChooseAndGiveTheKeyboardBack(data) {
            const delegate = createTemporaryObject(delegateComponent, root)
            const menu = makeMenu({ isPDFEnabled: true, delegate: delegate })
            openByKeyboard(menu, data.key)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(data.key)
            compare(delegate.calls, ["image"])
            tryCompare(menu, "menuOpen", false)
            compare(focused(), plus(menu))
        }

        // Escape closes the menu and gives the keyboard back to the plus
        // button, which opens it again.
        function test_escapeGivesTheKeyboardBack() {
            const delegate = createTemporaryObject(delegateComponent, root)
            const menu = makeMenu({ delegate: delegate })
            openByKeyboard(menu, Qt.Key_Return)
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "menuOpen", false)
            compare(focused(), plus(menu))
            verify(findChild(plus(menu), "orivex_focus_ring").visible)
            keyClick(Qt.Key_Return)
            tryCompare(menu, "menuOpen", true)
            tryVerify(() => rowItems(menu).indexOf(focused()) === 0)
            compare(delegate.calls, [])
        }

        // Opened by a tap, the menu takes the keys with no choice marked;
        // the keys that move between the choices go on to them (Down and Tab
        // to the first, Up and Shift+Tab to the last, Home and End), and
        // Escape closes it, the keyboard back where it was.
        function test_openedByATapTheKeysReachTheChoices_data() {
            return [
                { tag: "Down", key: Qt.Key_Down, at: 0 },
                { tag: "Tab", key: Qt.Key_Tab, at: 0 },
                { tag: "Up", key: Qt.Key_Up, at: 2 },
                { tag: "Shift+Tab", key: Qt.Key_Backtab, modifiers: Qt.ShiftModifier, at: 2 },
                { tag: "Home", key: Qt.Key_Home, at: 0 },
                { tag: "End", key: Qt.Key_End, at: 2 },
                { tag: "Escape", key: Qt.Key_Escape, closes: true }
            ]
        }
        function test_openedByATapTheKeysReachTheChoices(data) {
            const menu = makeMenu({ isPDFEnabled: true })
            stopBefore.forceActiveFocus(Qt.TabFocusReason)
            openMenu(menu)
            tryVerify(() => focused() === menu.menuContent, 5000, "the menu has not the keys: " + focused())
            verify(rowItems(menu).every(row => !findChild(row, "orivex_focus_ring").visible))
            keyClick(data.key, data.modifiers || Qt.NoModifier)
            if (data.closes) {
                tryCompare(menu, "menuOpen", false)
                compare(focused(), stopBefore)
                return
            }
            compare(rowItems(menu).indexOf(focused()), data.at)
            verify(findChild(focused(), "orivex_focus_ring").visible)
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "menuOpen", false)
            compare(focused(), stopBefore)
        }

        // The camera alert, asked for from the keyboard, holds the keyboard
        // while it shows, its first stop ringed at once; Escape cancels it and
        // the keyboard is on the plus button again.
        function test_cameraAlertTakesTheKeyboard() {
            const delegate = createTemporaryObject(delegateComponent, root)
            const menu = makeMenu({ delegate: delegate, cameraAuthorization: "denied" })
            openByKeyboard(menu, Qt.Key_Return)
            keyClick(Qt.Key_Down)
            compare(focusedTitle(), Theme.localized("QX_ACTION_PHOTO_LIBRARY"))
            keyClick(Qt.Key_Up)
            compare(focusedTitle(), Theme.localized("QX_ACTION_TAKE_PHOTO"))
            keyClick(Qt.Key_Return)
            tryCompare(menu, "showPermissionAlert", true)
            tryVerify(() => focused() !== null && focused().objectName === "orivex_camera_alert_cancel",
                      5000, "the alert's first stop did not take the keyboard: " + focused())
            verify(findChild(focused(), "orivex_focus_ring").visible, "no ring on the alert's first stop")
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "orivex_camera_alert_settings")
            verify(isInside(focused(), menu.alertContent.parent))
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "showPermissionAlert", false)
            compare(focused(), plus(menu))
            compare(delegate.calls, [])
        }

        function isInside(item, ancestor) {
            for (let p = item; p; p = p.parent) {
                if (p === ancestor)
                    return true
            }
            return false
        }

        function test_noDelegateDoesNothing() {
            const menu = makeMenu({ isPDFEnabled: true })
            openMenu(menu)
            mouseClick(row(menu, "photoLibrary"))
            tryCompare(menu, "menuOpen", false)
            verify(!menu.showPermissionAlert)
        }

        function test_deniedCameraShowsAlert() {
            const delegate = createTemporaryObject(delegateComponent, root)
            const menu = makeMenu({ delegate: delegate, cameraAuthorization: "denied" })
            const settings = signalSpy.createObject(root, { target: menu, signalName: "settingsRequested" }) as SignalSpy
            openMenu(menu)
            mouseClick(row(menu, "takePhoto"))
            tryCompare(menu, "showPermissionAlert", true)
            compare(delegate.calls, [])
            mouseClick(findChild(menu.alertContent, "orivex_camera_alert_settings"))
            compare(settings.count, 1)
            tryCompare(menu, "showPermissionAlert", false)
            settings.destroy()
        }

        function test_undeterminedCameraAsksFirst() {
            const delegate = createTemporaryObject(delegateComponent, root)
            let answer = null
            const menu = makeMenu({ delegate: delegate, cameraAuthorization: "notDetermined" })
            menu.cameraAccessRequested.connect(() => { answer = (granted) => menu.answerCameraAccess(granted) })
            menu.choose("takePhoto")
            compare(delegate.calls, [])
            answer(true)
            compare(delegate.calls, ["camera"])
            verify(!menu.showPermissionAlert)
        }

        // An answer counts only for a question asked, and only once.
        function test_cameraAnswerWithoutQuestionIsIgnored() {
            const delegate = createTemporaryObject(delegateComponent, root)
            const menu = makeMenu({ delegate: delegate, cameraAuthorization: "notDetermined" })
            const asked = createTemporaryObject(signalSpy, root, { target: menu, signalName: "cameraAccessRequested" })
            menu.answerCameraAccess(true)
            compare(delegate.calls, [])
            menu.choose("takePhoto")
            compare(asked.count, 1)
            menu.answerCameraAccess(true)
            menu.answerCameraAccess(true)
            compare(delegate.calls, ["camera"])
        }

        // First use refused: the camera is denied from then on, so the
        // alert that leads to the settings comes up.
        function test_refusedFirstRequestShowsAlert() {
            const delegate = createTemporaryObject(delegateComponent, root)
            const menu = makeMenu({ delegate: delegate, cameraAuthorization: "notDetermined" })
            menu.cameraAccessRequested.connect(() => {
                menu.cameraAuthorization = "denied"
                menu.answerCameraAccess(false)
            })
            menu.choose("takePhoto")
            tryCompare(menu, "showPermissionAlert", true)
            compare(delegate.calls, [])
            mouseClick(findChild(menu.alertContent, "orivex_camera_alert_cancel"))
            tryCompare(menu, "showPermissionAlert", false)
            compare(delegate.calls, [])
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
