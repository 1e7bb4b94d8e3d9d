import QtQuick
import QtTest
import QtQuick.Controls
import QtQuick.Window
import Orivex.Theme
import Orivex.Container
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// The chat's alerts close only through their buttons, and through Escape as
// their cancel: a press outside one leaves it open and reaches nothing
// beneath it (the send button under the press sends nothing). Sheets and
// menus still close on a press outside.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    Component {
        id: previewComponent
        OrivexChatPreview {
            internalFlags: ["enableAudioUpload"]
            script: ["When is my next meeting?", "Thursday at 10:00 in the Harbor View room."]
        }
    }
    Component {
        id: containerComponent
        ConversationUIContainer {
            anchors.fill: parent
        }
    }

    TestCase {
        id: testCase
        name: "ChatAlerts"
        when: windowShown
        visible: true

        readonly property string typed: "Hello there"

        property OrivexChatPreview preview: null
        property ConversationUIContainer container: null

        function list() { return findChild(container, "orivex_message_list") }
        function field() { return findChild(container, "marvaneMessage") }
        function send() { return findChild(container, "marvaneSend") }
        function focused() { return window.Window.activeFocusItem }
        function bar() {
            const holder = findChild(container, "orivex_kit_input_bar")
            tryVerify(() => holder !== null && holder.item !== null)
            return holder.item
        }
        function shownPopups() {
            return Array.from(window.Overlay.overlay.children).filter(item => item.visible
                                                                      && String(item).startsWith("QQuickPopupItem"))
        }
        function popupsHolding(name) {
            return shownPopups().filter(item => findChild(item, name) !== null)
        }
        // The options menu's entry titled by the text of `key`.
        function optionEntry(key) {
            return ItemTree.first(findChild(container, "orivex_options_menu").contentItem,
                                  it => it.objectName === "conversation_options_action_item"
                                        && it.Accessible.name === Theme.localized(key))
        }
        // The audio tile whose play button is `play`.
        function tileOf(play) {
            let tile = play
            while (tile !== null && tile.model === undefined)
                tile = tile.parent
            return tile
        }
        function isInside(item, ancestor) {
            for (let p = item; p; p = p.parent) {
                if (p === ancestor)
                    return true
            }
            return false
        }
        function contains(popup, item) {
            const p = item.mapToItem(popup.contentItem.parent, item.width / 2, item.height / 2)
            return p.x >= 0 && p.y >= 0 && p.x < popup.width && p.y < popup.height
        }

        function cleanup() {
            if (container !== null) {
                container.destroy()
                container = null
                wait(0)
            }
        }

        // A fresh chat whose dictation is `dictation` ("refused" or
        // "unavailable").
        function startChat(dictation) {
            preview = createTemporaryObject(previewComponent, testCase, { dictation: dictation })
            tryVerify(() => preview.ready && preview.viewModel !== null, 20000, "the chat did not start")
            container = createTemporaryObject(containerComponent, window, { viewModel: preview.viewModel })
            tryVerify(() => list() !== null && list().count >= 2 && field() !== null && field().visible, 20000)
            // The input bar has come up into the window.
            tryVerify(() => field().mapToItem(null, 0, field().height).y <= window.height, 5000,
                      "the input bar stays below the window")
        }

        // Each alert as the chat raises it: `open` raises it and returns
        // { alert (the popup), raised () (the flag of what raised it) }.
        readonly property var alerts: ({
            "Clear Chat": {
                open: () => {
                    mouseClick(findChild(container, "conversation_options_button"))
                    tryCompare(findChild(container, "orivex_options_menu"), "opened", true)
                    mouseClick(optionEntry("QX_CLEAR_CHAT"))
                    const alert = findChild(container, "orivex_reset_alert")
                    return { alert: alert, raised: () => alert.visible }
                }
            },
            // The chat of an employee agent offers no End entry: the alert
            // the entry opens is raised as the entry does.
            "End": {
                open: () => {
                    const alert = findChild(container, "orivex_end_alert")
                    alert.open()
                    return { alert: alert, raised: () => alert.visible }
                }
            },
            "dictation": {
                open: () => {
                    const mic = findChild(container, "marvane_mic")
                    tryVerify(() => mic.visible && mic.enabled)
                    mouseClick(mic)
                    const dictation = preview.viewModel.dictation
                    return { alert: findChild(container, "orivex_dictation_permission_alert"),
                             raised: () => dictation.isAlertPresenting }
                }
            },
            "camera": {
                open: () => {
                    const input = bar()
                    findChild(container, "orivex_multimodal_sheets").parent.cameraAuthorization = "denied"
                    const menu = findChild(input, "marvane_action_list")
                    menu.choose("takePhoto")
                    return { alert: findChild(menu, "orivex_camera_alert"), raised: () => menu.showPermissionAlert }
                }
            },
            "clip's network": {
                open: () => {
                    const before = list().count
                    preview.queueInform({ message: "Here it is.", component: { definition: "marvane/attachment",
                        properties: { url: OrivexTestHttp.unavailableUrl("/alert.mp3").toString(), name: "note.mp3",
                                      mimeType: "audio/mpeg" } } })
                    preview.viewModel.submitUtterance("And the voice note?")
                    tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
                    let alert = null
                    tryVerify(() => (alert = findChild(container, "orivex_audio_network_alert")) !== null, 20000,
                              "the clip's alert did not show")
                    const tile = tileOf(findChild(list().itemAtIndex(list().count - 1), "orivex_audio_play_button"))
                    verify(tile !== null)
                    return { alert: alert, raised: () => tile.model.showErrorAlert }
                }
            }
        })

        // Each alert, closed by each of its buttons and by Escape, after
        // presses outside it.
        function test_alertClosesOnlyByItsButtons_data() {
            return [
                { tag: "Clear Chat, Cancel", alert: "Clear Chat", close: "orivex_reset_alert_cancel" },
                { tag: "Clear Chat, Clear History", alert: "Clear Chat", close: "orivex_reset_alert_confirm" },
                { tag: "Clear Chat, Escape", alert: "Clear Chat", close: "Escape" },
                { tag: "End, Cancel", alert: "End", close: "orivex_end_alert_cancel" },
                { tag: "End, End Chat", alert: "End", close: "orivex_end_alert_confirm" },
                { tag: "End, Escape", alert: "End", close: "Escape" },
                { tag: "dictation refused, Go to Settings", alert: "dictation", dictation: "refused",
                  close: "orivex_dictation_alert_settings" },
                { tag: "dictation refused, Cancel", alert: "dictation", dictation: "refused",
                  close: "orivex_dictation_alert_cancel" },
                { tag: "dictation refused, Escape", alert: "dictation", dictation: "refused", close: "Escape" },
                { tag: "dictation unavailable, Got It", alert: "dictation", dictation: "unavailable",
                  close: "orivex_dictation_alert_got_it" },
                { tag: "dictation unavailable, Escape", alert: "dictation", dictation: "unavailable", close: "Escape" },
                { tag: "camera, Cancel", alert: "camera", close: "orivex_camera_alert_cancel" },
                { tag: "camera, Settings", alert: "camera", close: "orivex_camera_alert_settings" },
                { tag: "camera, Escape", alert: "camera", close: "Escape" },
                { tag: "clip's network, Okay", alert: "clip's network", close: "orivex_audio_alert_okay" },
                { tag: "clip's network, Escape", alert: "clip's network", close: "Escape" }
            ]
        }
        function test_alertClosesOnlyByItsButtons(data) {
            startChat(data.dictation || "refused")
            const shown = alerts[data.alert].open()
            const alert = shown.alert
            verify(alert !== null)
            tryCompare(alert, "opened", true)
            verify(shown.raised())
            const popup = alert.contentItem.parent

            // The send button under the dim, ready to send what was typed.
            field().text = typed
            tryVerify(() => send() !== null && send().visible)
            verify(!contains(alert, send()), "the send button lies under the alert")
            const sent = preview.sentUtterances.length
            const rows = list().count
            mouseClick(send())
            // An empty spot of the list and the top bar's edge.
            mouseClick(window, 6, window.height / 2)
            mouseClick(window, window.width / 2, 4)
            wait(0)
            verify(alert.visible && alert.opened, "a press outside closed the alert")
            verify(shown.raised(), "a press outside lowered what raised the alert")
            compare(field().text, typed, "a press outside reached the send button")
            compare(preview.sentUtterances.length, sent, "a press outside sent the message")
            compare(list().count, rows)

            // The keyboard is still in the alert.
            tryVerify(() => focused() !== null && isInside(focused(), popup), 5000,
                      "the keyboard left the alert: " + focused())
            if (data.close === "Escape") {
                keyClick(Qt.Key_Escape)
            } else {
                const button = findChild(alert.contentItem, data.close)
                verify(button !== null && button.visible, data.close + " is not in the alert")
                mouseClick(button)
            }
            // (The clip's alert goes once it has closed.)
            tryVerify(() => shownPopups().indexOf(popup) < 0, 5000, "the alert did not close")
            tryVerify(() => !shown.raised(), 5000, "what raised the alert is still up")
        }

        // A menu and a sheet still close on a press outside them.
        function test_menuAndSheetCloseOnAPressOutside_data() {
            return [
                { tag: "options menu", open: () => {
                    mouseClick(findChild(container, "conversation_options_button"))
                    return findChild(container, "orivex_options_menu")
                } },
                { tag: "attachment sheet", open: () => {
                    const before = list().count
                    preview.queueInform({ message: "Here it is.", component: { definition: "marvane/attachment",
                        properties: { url: Qt.resolvedUrl("../input/fixtures/photo.jpg").toString(), name: "photo.jpg",
                                      mimeType: "image/jpeg" } } })
                    preview.viewModel.submitUtterance("Show me the photo.")
                    tryVerify(() => list().count === before + 2 && !preview.viewModel.response.isLoading, 20000)
                    let tile = null
                    tryVerify(() => (tile = findChild(list().itemAtIndex(list().count - 1), "orivex_attachment_view"))
                              !== null && tile.visible, 10000)
                    waitForRendering(list())
                    mouseClick(tile)
                    let sheet = null
                    tryVerify(() => (sheet = findChild(container, "orivex_attachment_sheet")) !== null, 5000)
                    return sheet
                } }
            ]
        }
        function test_menuAndSheetCloseOnAPressOutside(data) {
            startChat("refused")
            const popup = data.open()
            verify(popup !== null)
            tryCompare(popup, "opened", true)
            mouseClick(window, window.width / 2, 4)
            tryCompare(popup, "visible", false)
        }
    }
}
