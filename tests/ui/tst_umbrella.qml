import QtQuick
import QtTest
import Orivex
import Orivex.Preview

// One import gives a host the kit's view types: the chat screen, its list
// rows and the views of the other modules.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        script: ["Hi", "Hello! How can I help?"]
    }

    Component {
        id: chatComponent
        ConversationUIContainer {}
    }

    Component {
        id: statusComponent
        ChatStatusComponent {
            message: "This conversation has ended."
            style: MessageRow.GeneralMessage
        }
    }

    TestCase {
        name: "Umbrella"
        when: windowShown && preview.ready
        visible: true

        function test_chatScreenAndRowTypesComeWithOneImport() {
            const chat = createTemporaryObject(chatComponent, window,
                                               { viewModel: preview.viewModel, width: 400, height: 640 })
            verify(chat)
            tryVerify(() => findChild(chat, "orivex_message_list") !== null
                      && findChild(chat, "orivex_message_list").count === 2, 20000)
            const rows = preview.viewModel.displayMessages
            compare(rows.idAt(1), rows.idAt(rows.count - 1))
            tryVerify(() => findChild(chat, "orivex_row_" + rows.idAt(1)) !== null, 20000)
            compare(findChild(chat, "orivex_row_" + rows.idAt(1)).viewModel.content.text, "Hello! How can I help?")

            const status = createTemporaryObject(statusComponent, window)
            verify(status)
            compare(status.Accessible.name, "This conversation has ended.")
        }
    }
}
