import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Messages

// The launcher bar for a chat: mirrors the chat's answer indicator and asks
// the host to open the chat.
Item {
    id: root

    required property ConversationUIContainerViewModel viewModel

    // The host opens the full chat.
    signal launchChatView()

    objectName: "orivex_launcher"
    implicitWidth: launcher.implicitWidth
    implicitHeight: launcher.implicitHeight

    OrivexLauncher {
        id: launcher
        width: root.width
        // The launcher's faces follow the answer indicator's cases in order.
        face: root.viewModel.responseKind
        responseText: root.viewModel.responseKind === OrivexContainer.Loading && root.viewModel.responseText !== ""
                      ? root.viewModel.responseText : undefined
        containerStopped: root.viewModel.containerState === OrivexContainer.Stopped
        launchChatView: function () { root.launchChatView() }
    }
}
