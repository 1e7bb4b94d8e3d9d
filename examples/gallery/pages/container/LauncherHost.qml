import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Messages
import Orivex.Preview

// The launcher a host places on its own screen, over three real chats: the
// ask bar, the ask bar of a host that blocks the microphone, and the settled
// alert of an answer that arrived while the chat was closed.
Rectangle {
    id: page
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surfaceContainer2 !== undefined ? Theme.palette.surfaceContainer2 : Theme.palette.surface1
    property bool ready: false

    readonly property var script: ["Hi", "Hello! How can I help with your accounts today?"]

    OrivexChatPreview {
        id: plain
        script: page.script
    }
    OrivexChatPreview {
        id: blocked
        script: page.script
        blockMicrophone: true
    }
    OrivexChatPreview {
        id: answering
        script: page.script
        onReadyChanged: if (ready) Qt.callLater(() => {
            answering.queueAnswer("Your next meeting is on Thursday at 10:00 in the Harbor View room.")
            answering.viewModel.submitUtterance("When is my next meeting?")
        })
    }
    function update() {
        // The script's own answers settle into the ask bar once their alert has faded.
        for (const chat of [plain, blocked]) {
            if (chat.viewModel && chat.viewModel.response.responseKind === ResponseKind.NewMessageFade)
                chat.viewModel.settleAnswerIndicator()
        }
        const neutral = chat => chat.viewModel !== null && chat.viewModel.response.responseKind === ResponseKind.Neutral
        page.ready = neutral(plain) && neutral(blocked) && answering.viewModel !== null
            && answering.viewModel.response.responseKind === ResponseKind.NewMessageFade
            && answering.viewModel.response.responseText.startsWith("Your next meeting")
    }
    Connections { target: plain.viewModel ? plain.viewModel.response : null; function onResponseStateChanged() { page.update() } }
    Connections { target: blocked.viewModel ? blocked.viewModel.response : null; function onResponseStateChanged() { page.update() } }
    Connections { target: answering.viewModel ? answering.viewModel.response : null; function onResponseStateChanged() { page.update() } }

    component Bar: Rectangle {
        id: bar
        required property var chat
        width: column.width
        height: 52
        radius: 26
        color: Theme.palette.surface1
        border.color: Theme.palette.border1
        clip: true
        Loader {
            anchors.fill: parent
            active: bar.chat.viewModel !== null
            sourceComponent: OrivexLauncherHost {
                viewModel: bar.chat.viewModel
            }
        }
    }

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing3
        Bar { chat: plain }
        Bar { chat: blocked }
        Bar { chat: answering }
    }
}
