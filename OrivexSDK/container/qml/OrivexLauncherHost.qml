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

    objectName: "orivex_launcher"
    implicitWidth: launcher.implicitWidth
    implicitHeight: launcher.implicitHeight

    OrivexLauncher {
        id: launcher
        width: root.width
        face: root.viewModel.response.responseKind
        responseText: root.viewModel.response.launcherText
        containerStopped: root.viewModel.containerState === ContainerState.Stopped
        shouldBlockMicrophone: root.viewModel.dictation.shouldBlockMicrophone
        // Only the host's own avatar replaces the kit's glyph, which the ask
        // bar tints grey and the other faces show in the agent's blue.
        avatarSource: RowSupport.agentAvatarIsHost ? RowSupport.agentAvatarSource : ""
        launchChatView: function () { root.launchChatView() }
        // The chat opens once the transcriber has started or failed to start;
        // the view model keeps and reports the error itself.
        startTranscription: function (done) {
            root.viewModel.dictation.startTranscriptionForView(function () { done() })
        }
        onFocusChangeRequested: focused => root.viewModel.isFocused = focused
    }
}
