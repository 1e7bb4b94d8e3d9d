import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Messages

// The launcher bar for a chat: mirrors the chat's answer indicator, tells the
// chat how it should open (keyboard up, keyboard down, dictation running) and
// asks the host to open the chat. It keeps no conversation state of its own.
Item {
    id: root

    required property ConversationUIContainerViewModel viewModel

    // The host opens the full chat.
    signal launchChatView()

    // The open actions, readable and replaceable by the host (null makes the
    // matching tap do nothing). openWithKeyboardClosed takes an optional
    // completion that runs once the chat's container has left Stopped.
    property alias openWithKeyboardOpen: launcher.openWithKeyboardOpen
    property alias openTranscribing: launcher.openTranscribing
    property alias openWithKeyboardClosed: launcher.openWithKeyboardClosed

    QtObject {
        id: _private
        readonly property int kind: root.viewModel.responseKind
        // A progress text that is present, even empty, replaces the stages.
        readonly property bool loadingHasText: root.viewModel.responseHasText
        // The text of the response state: the progress text of Loading
        // (undefined when absent) and the answer of both alert faces.
        readonly property var responseText: {
            switch (kind) {
            case OrivexContainer.Loading:
                return loadingHasText ? root.viewModel.responseText : undefined
            case OrivexContainer.NewMessage:
            case OrivexContainer.NewMessageFade:
                return root.viewModel.responseText
            default:
                return undefined
            }
        }
    }

    objectName: "orivex_launcher"
    implicitWidth: launcher.implicitWidth
    implicitHeight: launcher.implicitHeight

    OrivexLauncher {
        id: launcher
        width: root.width
        // The launcher's faces follow the answer indicator's cases in order.
        face: _private.kind
        responseText: _private.responseText
        containerStopped: root.viewModel.containerState === OrivexContainer.Stopped
        shouldBlockMicrophone: root.viewModel.shouldBlockMicrophone
        // Only the host's own avatar replaces the kit's glyph, which the ask
        // bar tints grey and the other faces show in the agent's blue.
        avatarSource: RowSupport.agentAvatarIsHost ? RowSupport.agentAvatarSource : ""
        launchChatView: function () { root.launchChatView() }
        // The chat opens once the transcriber has started or failed to start;
        // the view model keeps and reports the error itself.
        startTranscription: function (done) {
            const viewModel = root.viewModel
            viewModel.startTranscriptionForView(function () { done() })
        }
        onFocusChangeRequested: focused => root.viewModel.isFocused = focused
    }
}
