import QtQuick
import QtTest
import Orivex.Input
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
