import QtQuick
import QtTest
import Orivex.Input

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

        function rows(menu) {
            const names = []
            for (const option of ["uploadFile", "takePhoto", "photoLibrary"]) {
                const row = findChild(menu.menuContent, "marvane_action_item_" + option)
                if (row)
                    names.push(option)
            }
            return names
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
            mouseClick(findChild(menu.menuContent, "marvane_action_item_" + data.option))
            compare(delegate.calls, [data.call])
            tryCompare(menu, "menuOpen", false)
        }

        function test_noDelegateDoesNothing() {
            const menu = makeMenu({ isPDFEnabled: true })
            openMenu(menu)
            mouseClick(findChild(menu.menuContent, "marvane_action_item_photoLibrary"))
            tryCompare(menu, "menuOpen", false)
            verify(!menu.showPermissionAlert)
        }

        function test_deniedCameraShowsAlert() {
            const delegate = createTemporaryObject(delegateComponent, root)
            const menu = makeMenu({ delegate: delegate, cameraAuthorization: "denied" })
            const settings = signalSpy.createObject(root, { target: menu, signalName: "settingsRequested" })
            openMenu(menu)
            mouseClick(findChild(menu.menuContent, "marvane_action_item_takePhoto"))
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
            const menu = makeMenu({ delegate: delegate, cameraAuthorization: "notDetermined",
                                    requestCameraAccess: (done) => { answer = done } })
            menu.choose("takePhoto")
            compare(delegate.calls, [])
            answer(true)
            compare(delegate.calls, ["camera"])
            verify(!menu.showPermissionAlert)
        }

        // First use refused: the camera is denied from then on, so the
        // alert that leads to the settings comes up.
        function test_refusedFirstRequestShowsAlert() {
            const delegate = createTemporaryObject(delegateComponent, root)
            const menu = makeMenu({ delegate: delegate, cameraAuthorization: "notDetermined" })
            menu.requestCameraAccess = (done) => {
                menu.cameraAuthorization = "denied"
                done(false)
            }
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
