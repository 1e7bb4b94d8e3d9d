import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// The developer settings over the chat.
Item {
    id: page
    implicitWidth: 400
    implicitHeight: 760
    property bool ready: false

    OrivexChatPreview {
        id: preview
        onReadyChanged: if (ready) Qt.callLater(() => { chat.item.openDeveloperSettings(); page.ready = true })
    }

    Loader {
        id: chat
        anchors.fill: parent
        active: preview.viewModel !== null
        sourceComponent: ConversationUIContainer {
            viewModel: preview.viewModel
            enableDebugSettings: true
        }
    }
}
