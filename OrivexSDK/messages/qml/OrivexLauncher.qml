import QtQuick
import Orivex.Theme
import Orivex.Messages

// The compact bar a host places outside the chat: it opens the chat with one
// tap and mirrors the chat's response state while the chat is closed. Faces
// (a ResponseKind, the case of the chat's answer indicator): Neutral and
// UnreadMessage show the ask bar (the latter with the unread dot), Loading the
// processing stages or the streamed progress text, NewMessage the live alert,
// NewMessageFade the settled alert.
//
// The open actions are replaceable function properties; null makes their tap
// do nothing. By default they report the keyboard wish through
// focusChangeRequested(), start dictation through `startTranscription` and
// present the chat through `launchChatView`; the launcher never presents
// anything itself.
Item {
    id: root

    required property int face
    // The response text of Loading (undefined: no text, the stage list) and
    // of the alert faces.
    property var responseText: undefined
    property bool shouldBlockMicrophone: false
    // Whether the chat's container is still in its initial stopped state.
    property bool containerStopped: false
    property url avatarSource: ""
    property real stageDuration: 5.0

    // Presents the chat; taken from the host.
    property var launchChatView: null
    // Starts dictation and calls its argument once it started or failed;
    // without one the chat opens at once.
    property var startTranscription: null

    property var openWithKeyboardOpen: function () {
        root.focusChangeRequested(true)
        Qt.callLater(_private.launch)
    }
    property var openTranscribing: function () {
        root.focusChangeRequested(false)
        if (typeof root.startTranscription === "function")
            root.startTranscription(function () { _private.launch() })
        else
            _private.launch()
    }
    property var openWithKeyboardClosed: function (completion) {
        _private.launch()
        root.focusChangeRequested(false)
        if (typeof completion !== "function")
            return
        if (!root.containerStopped)
            completion()
        else
            _private.pendingCompletions.push(completion)
    }

    readonly property real maskWidth: _private.maskWidth

    signal focusChangeRequested(bool focused)

    QtObject {
        id: _private
        property real maskWidth: 300
        property var pendingCompletions: []
        readonly property bool unread: root.face === ResponseKind.UnreadMessage
        readonly property var stages: ["QX_PROCESSING_ANALYZING", "QX_PROCESSING_NEXT_STEPS",
                                       "QX_PROCESSING_WORKING", "QX_PROCESSING_FINISHING"]
        function launch() {
            const launchChat = root.launchChatView
            if (typeof launchChat === "function")
                launchChat()
        }
        function run(action, argument) {
            if (typeof action === "function")
                action(argument)
        }
    }

    onContainerStoppedChanged: {
        if (root.containerStopped || _private.pendingCompletions.length === 0)
            return
        const completions = _private.pendingCompletions
        _private.pendingCompletions = []
        for (const completion of completions)
            completion()
    }

    objectName: "orivexLauncher"
    implicitWidth: 360
    implicitHeight: 52

    // A focus scope: each face's first control holds its focus, so a new
    // face takes the keyboard over when the old face had it.
    Loader {
        id: faceLoader
        width: root.width
        height: 52
        sourceComponent: {
            switch (root.face) {
            case ResponseKind.Loading: return loadingBar
            case ResponseKind.NewMessage: return liveAlert
            case ResponseKind.NewMessageFade: return settledAlert
            default: return askBar
            }
        }
    }

    Component {
        id: askBar
        Item {
            objectName: "marvane_launcher"
            KeyboardButton {
                id: openButton
                objectName: "marvane_launcher_open_focused"
                width: parent.width - (micButton.visible ? micButton.width : 0)
                height: parent.height
                focus: true
                Accessible.name: Theme.localized("QX_ACCESSIBILITY_OPEN")
                onClicked: {
                    if (_private.unread)
                        _private.run(root.openWithKeyboardClosed, null)
                    else
                        _private.run(root.openWithKeyboardOpen)
                }
                onWidthChanged: _private.maskWidth = width
                Component.onCompleted: _private.maskWidth = width
                Item {
                    id: avatarStack
                    x: 12
                    width: 24
                    height: 24
                    anchors.verticalCenter: parent.verticalCenter
                    BlueVaelin {
                        anchors.fill: parent
                        avatarSource: root.avatarSource
                        tint: Theme.hex("#747474")
                    }
                    Rectangle {
                        objectName: "launcherUnreadDot"
                        visible: _private.unread
                        width: 8
                        height: 8
                        radius: 4
                        x: parent.width - 1
                        y: -3
                        color: Theme.hex("#0176d3")
                    }
                }
                Text {
                    objectName: "launcherPrompt"
                    x: avatarStack.x + avatarStack.width + 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x
                    text: Theme.localized("QX_BOT_ASK")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    color: Theme.hex("#747474")
                }
            }
            KeyboardButton {
                id: micButton
                objectName: "marvane_launcher_open_transcribing"
                visible: !root.shouldBlockMicrophone
                anchors.right: parent.right
                width: 20 + 32
                height: parent.height
                Accessible.name: Theme.localized("QX_ACCESSIBILITY_OPEN_TRANSCRIBING")
                onClicked: _private.run(root.openTranscribing)
                Icon {
                    anchors.centerIn: parent
                    name: "utility/unmuted"
                    size: 20
                    color: Theme.hex("#747474")
                }
            }
        }
    }

    Component {
        id: loadingBar
        Item {
            objectName: "marvane_launcher"
            KeyboardButton {
                objectName: "marvane_launcher_open"
                anchors.fill: parent
                focus: true
                Accessible.name: Theme.localized("QX_ACCESSIBILITY_OPEN")
                onClicked: _private.run(root.openWithKeyboardClosed, null)
                Row {
                    x: 12
                    width: parent.width - 24
                    height: parent.height
                    spacing: 12
                    BlueVaelin {
                        anchors.verticalCenter: parent.verticalCenter
                        avatarSource: root.avatarSource
                    }
                    Loader {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 36
                        sourceComponent: root.responseText !== undefined && root.responseText !== null
                                         ? streamingText : stageList
                    }
                }
            }
        }
    }

    Component {
        id: streamingText
        StreamingProgressView {
            message: String(root.responseText)
            maskWidth: _private.maskWidth
        }
    }

    Component {
        id: stageList
        Item {
            id: list
            objectName: "launcherStageList"
            implicitHeight: 24
            property bool startAnimation: false
            Component.onCompleted: startAnimation = true
            Repeater {
                model: _private.stages.length
                delegate: Item {
                    id: stage
                    required property int index
                    readonly property string stageText: Theme.localized(_private.stages[stage.index])
                    width: list.width
                    height: row.implicitHeight
                    anchors.verticalCenter: parent.verticalCenter
                    clip: true
                    ProgressRow {
                        id: row
                        objectName: "launcherStage" + stage.index
                        description: stage.stageText
                        accessibilityLabel: stage.index === 0 ? Theme.localized("QX_BOT_NAME") + ", " + stage.stageText
                                                              : stage.stageText
                        delay: stage.index * root.stageDuration
                        duration: stage.index === 3 ? Infinity : root.stageDuration
                        hideOnCompletion: true
                        isVisible: root.visible
                        // Uncovered from the left as the step starts.
                        x: row.isAnimating ? 0 : -Math.min(200, row.implicitWidth)
                        Behavior on x { NumberAnimation { duration: 1000; easing.type: Easing.InOutQuad } }
                    }
                }
            }
        }
    }

    Component {
        id: liveAlert
        MessageAlertView {
            message: root.responseText !== undefined && root.responseText !== null ? String(root.responseText) : ""
            fade: false
            openWithKeyboardClosed: root.openWithKeyboardClosed
            avatarSource: root.avatarSource
            onMaskWidthChanged: _private.maskWidth = maskWidth
        }
    }

    Component {
        id: settledAlert
        MessageAlertView {
            message: root.responseText !== undefined && root.responseText !== null ? String(root.responseText) : ""
            fade: true
            openWithKeyboardClosed: root.openWithKeyboardClosed
            avatarSource: root.avatarSource
            onMaskWidthChanged: _private.maskWidth = maskWidth
        }
    }
}
