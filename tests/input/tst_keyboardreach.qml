import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Input
import "../support/qml"
import "../support/qml/KeyboardReach.js" as KeyboardReach

// Every control of the input bar that a tap reaches, the keyboard reaches:
// a stop with a mark and a spoken name, Return and Space doing what the tap
// does, in each state of the bar that shows other controls.
TestCase {
    id: testCase
    name: "InputKeyboardReach"
    width: 420
    height: 720
    visible: true
    when: windowShown

    readonly property url photoUrl: Qt.resolvedUrl("fixtures/photo.jpg")
    readonly property url pdfUrl: Qt.resolvedUrl("fixtures/report.pdf")
    readonly property url audioUrl: Qt.resolvedUrl("fixtures/voice-note.wav")
    readonly property url clipUrl: Qt.resolvedUrl("fixtures/clip.mp4")

    Component {
        id: frameComponent
        // Low in the window: the attachment menu opens above its button.
        ReachFrame { y: 260 }
    }

    // The sheet delegate of the attachment menu: each request is recorded.
    component RecordingSheets: QtObject {
        property ReachFrame frame
        function showCameraCapture() { frame.record("camera") }
        function showImagePicker() { frame.record("photo library") }
        function showDocumentPicker() { frame.record("file") }
    }

    // Attachments picked into `model`, by name ("image", "video", "pdf",
    // "audio").
    function attach(model, kinds) {
        for (const kind of kinds) {
            if (kind === "image")
                model.pickImageFile(testCase.photoUrl)
            else if (kind === "video")
                model.pickVideoFile(testCase.clipUrl)
            else if (kind === "pdf")
                model.pickDocument(testCase.pdfUrl)
            else if (kind === "audio")
                model.pickDocument(testCase.audioUrl)
        }
    }

    function attachmentsReady(model, kinds) {
        return !model.isPreparingAttachment && kinds.every(kind => model[kind].present && model[kind].ready)
    }

    // The whole bar, its sheets recorded; the outcome also tells which of
    // its popups show and which attachments are left.
    Component {
        id: inputBar
        Item {
            id: host
            property ReachFrame frame
            property string text: ""
            property bool transcribing: false
            property var attachments: []
            readonly property alias bar: bar
            readonly property alias model: model
            height: bar.height

            function ready() {
                return testCase.attachmentsReady(model, host.attachments)
            }
            function record(entry) {
                if (host.frame)
                    host.frame.record(entry)
            }
            function state() {
                const menu = testCase.findChild(bar, "marvane_action_list")
                return [menu && menu.menuOpen ? "menu open" : "",
                        bar.isExpandedSheetPresenting ? "compose sheet open" : "",
                        host.attachments.filter(kind => !model[kind].present).map(kind => kind + " removed").join(" ")]
                        .filter(part => part !== "").join(", ")
            }

            OrivexMultiModalViewModel {
                id: model
                isMultiModalEnabled: true
                isPDFFileUploadEnabled: true
                isAudioUploadEnabled: true
                isVideoUploadEnabled: true
            }
            RecordingSheets {
                id: sheets
                frame: host.frame
            }
            OrivexInteractionContent {
                id: bar
                width: host.width
                multiModalViewModel: model
                multiModalSheetDelegate: sheets
                opensViewers: false
                isTranscribing: host.transcribing
                onUserInput: (input) => host.record("sent " + JSON.stringify(input.textSubmit))
                onTranscriptionRequested: (request) => host.record("dictation asked")
                // Also as the bar goes away while dictation runs.
                onStopTranscriptionRequested: host.record("dictation stopped")
                onViewerRequested: (kind) => host.record("viewer " + kind)
            }
            Component.onCompleted: {
                bar.inputText = host.text
                testCase.attach(model, host.attachments)
            }
        }
    }

    // The previews of the field alone, each tapped one naming its viewer,
    // above a text field, which a removed preview's keyboard goes to.
    Component {
        id: previews
        MultiModalTextField {
            id: field
            property ReachFrame frame
            property var attachments: []
            function ready() {
                return testCase.attachmentsReady(viewModel, field.attachments)
            }
            function state() {
                return field.attachments.filter(kind => !viewModel[kind].present).map(kind => kind + " removed").join(" ")
            }
            viewModel: OrivexMultiModalViewModel {
                isMultiModalEnabled: true
                isPDFFileUploadEnabled: true
                isAudioUploadEnabled: true
                isVideoUploadEnabled: true
            }
            onViewerRequested: (kind) => frame.record("viewer " + kind)
            Component.onCompleted: testCase.attach(viewModel, field.attachments)
            TextInput {
                objectName: "previews_text"
                width: 200
                height: 30
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: "Message"
                FocusRing {}
            }
        }
    }

    Component {
        id: attachmentMenu
        MultiModalInput {
            id: menu
            property ReachFrame frame
            property bool openMenu: false
            property bool openAlert: false
            // "tap" or "key": the test opens the menu so once the button shows.
            property string openBy: ""
            function ready() {
                return (!menu.openMenu && menu.openBy === "" || (menu.menuOpen && menu.menuContent.visible))
                        && (!menu.openAlert || (menu.showPermissionAlert && menu.alertContent.visible))
            }
            function state() {
                return [menu.menuOpen ? "menu open" : "", menu.showPermissionAlert ? "alert open" : ""]
                        .filter(part => part !== "").join(", ")
            }
            isPDFEnabled: true
            cameraAuthorization: openAlert ? "denied" : "authorized"
            delegate: RecordingSheets { frame: menu.frame }
            onSettingsRequested: frame.record("settings")
            Component.onCompleted: {
                if (menu.openMenu)
                    menu.open()
                if (menu.openAlert)
                    menu.choose("takePhoto")
            }
        }
    }

    Component {
        id: sendButton
        Item {
            property ReachFrame frame
            height: 40
            InputSendButton {
                onClicked: frame.record("sent")
            }
        }
    }

    Component {
        id: transcribingStrip
        InteractionTranscribing {
            property ReachFrame frame
            height: implicitHeight
            onStopRequested: frame.record("dictation stopped")
        }
    }

    Component {
        id: composeSheet
        InteractionExpandedSheet {
            property ReachFrame frame
            height: 300
            inputText: "A draft"
            onStopTranscribingRequested: frame.record("dictation stopped")
            onContractRequested: frame.record("contracted")
            onSubmitRequested: frame.record("sent")
        }
    }

    function make(view, properties) {
        return () => {
            const frame = frameComponent.createObject(testCase, { view: view, properties: properties, width: 400 })
            const item = frame.item
            const extra = {
                outcome: () => [frame.outcome(), item.state ? item.state() : ""].filter(part => part !== "").join("; ")
            }
            if (item.ready)
                extra.ready = () => item.ready()
            if (properties.openBy) {
                KeyboardReach.settle(testCase, frame.fixture({}))
                const plus = findChild(item, "orivex_attachment_button")
                if (properties.openBy === "tap") {
                    mouseClick(plus)
                } else {
                    plus.forceActiveFocus(Qt.TabFocusReason)
                    keyClick(Qt.Key_Return)
                }
            }
            // An open menu or alert keeps Tab inside it.
            const popup = properties.openMenu || properties.openBy ? item.menuContent
                                                                   : properties.openAlert ? item.alertContent : null
            if (popup)
                Object.assign(extra, { view: popup, from: popup, to: popup, ring: true })
            return frame.fixture(extra)
        }
    }

    function test_reach_data() {
        return [
            { tag: "input bar, empty field", view: inputBar, properties: {} },
            { tag: "input bar with text", view: inputBar, properties: { text: "Book a room" } },
            { tag: "input bar with a long draft", view: inputBar, properties: { text: "line\n".repeat(8) + "last" } },
            { tag: "input bar while dictating", view: inputBar, properties: { transcribing: true } },
            { tag: "input bar with a picture", view: inputBar, properties: { attachments: ["image"] } },
            { tag: "input bar with a PDF", view: inputBar, properties: { attachments: ["pdf"] } },
            { tag: "previews: picture", view: previews, properties: { attachments: ["image"] } },
            { tag: "previews: clip", view: previews, properties: { attachments: ["video"] } },
            { tag: "previews: PDF", view: previews, properties: { attachments: ["pdf"] } },
            { tag: "previews: audio clip", view: previews, properties: { attachments: ["audio"] } },
            { tag: "previews: picture, PDF and audio clip", view: previews,
              properties: { attachments: ["image", "pdf", "audio"] } },
            { tag: "attachment button", view: attachmentMenu, properties: {} },
            { tag: "attachment menu, open", view: attachmentMenu, properties: { openMenu: true } },
            { tag: "attachment menu, opened by a tap", view: attachmentMenu, properties: { openBy: "tap" } },
            { tag: "attachment menu, opened by a key", view: attachmentMenu, properties: { openBy: "key" } },
            { tag: "camera alert", view: attachmentMenu, properties: { openAlert: true } },
            { tag: "send button", view: sendButton, properties: {} },
            { tag: "dictation strip", view: transcribingStrip, properties: {} },
            { tag: "compose sheet", view: composeSheet, properties: {} },
            { tag: "compose sheet while dictating", view: composeSheet, properties: { isTranscribing: true } }
        ]
    }

    // The views of this folder whose source holds a tap target, each with
    // the rows above that survey it (the previews and the attachment menu
    // also inside the bar, the dictation strip also in the compose sheet).
    // The bar's voice-mode button is the voice folder's view, surveyed there.
    function test_everyViewWithATapTargetIsSurveyed() {
        const surveyed = ["InputSendButton", "InteractionExpandedSheet", "InteractionTranscribing", "MultiModalInput",
                          "MultiModalTextField", "OrivexInteractionContent"]
        compare(OrivexTestProbe.viewsWithTapTargets("input"), surveyed)
    }

    function test_reach(data) {
        compare(KeyboardReach.survey(testCase, OrivexTestProbe, make(data.view, data.properties)), [])
    }
}
