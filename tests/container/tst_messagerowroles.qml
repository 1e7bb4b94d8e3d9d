import QtQuick
import QtTest
import Orivex.Container
import Orivex.Messages
import Orivex.Preview

// The chat's rows and a card's row are one delegate over the chat list's
// roles: each row takes the action-button layout and the selected agent from
// the list, in the chat and in a card over the same chat; a card over an
// ended chat shows its last answer, not the conversation-ended notice.
Item {
    id: window
    width: 400
    height: 1000
    visible: true

    OrivexChatPreview {
        id: preview
        agents: [
            { agentId: "a1", label: "Sales Assistant", description: "Accounts", isDefault: true },
            { agentId: "a2", label: "", description: "Unnamed" }
        ]
        script: ["Hi", "Hello!"]
    }
    OrivexChatPreview {
        id: endedChat
        script: ["Hi", "Goodbye!"]
        ended: true
    }

    Column {
        anchors.fill: parent
        Loader {
            id: loader
            width: parent.width
            height: 640
            active: preview.viewModel !== null
            sourceComponent: Component {
                ConversationUIContainer {
                    viewModel: preview.viewModel
                }
            }
        }
        Loader {
            id: cardLoader
            width: parent.width
            active: preview.viewModel !== null
            sourceComponent: OrivexCard { viewModel: preview.viewModel }
        }
        Loader {
            id: endedLoader
            width: parent.width
            active: endedChat.viewModel !== null
            sourceComponent: OrivexCard { viewModel: endedChat.viewModel }
        }
    }

    TestCase {
        id: testCase
        name: "MessageRowRoles"
        when: windowShown && preview.ready && endedChat.ready
        visible: true

        function findAll(item, name) {
            let found = []
            if (!item)
                return found
            if (item.objectName === name)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                found = found.concat(findAll(item.children[i], name))
            return found
        }

        // Every row in `root` that shows an answer takes the list's values.
        function checkRows(root, rows) {
            const listRows = findAll(root, "chatListRow")
            let answers = 0
            for (let i = 0; i < listRows.length; ++i) {
                const row = listRows[i]
                const at = rows.rowOf(row.rowId)
                verify(at >= 0)
                const index = rows.index(at, 0)
                compare(row.buttonAlignment, rows.data(index, MessageListModel.ButtonAlignmentRole))
                compare(row.buttonStyle, rows.data(index, MessageListModel.ButtonStyleRole))
                compare(row.hasSelectedAgent, true)
                compare(row.selectedAgentName, "Sales Assistant")
                const answer = findChild(row, "agentResponse")
                if (!answer)
                    continue
                answers += 1
                compare(answer.hasSelectedAgent, true)
                compare(answer.buttonAlignment, row.buttonAlignment)
                compare(answer.buttonStyle, row.buttonStyle)
                compare(findChild(answer, "marvane_name").text, "Sales Assistant")
            }
            return answers
        }

        function test_rowsTakeTheListsValues() {
            tryVerify(() => findAll(loader.item, "chatListRow").length >= 2, 20000)
            verify(checkRows(loader.item, preview.viewModel.displayMessages) >= 1)
        }

        function test_cardRowTakesTheListsValues() {
            const card = cardLoader.item as OrivexCard
            tryVerify(() => card.showsLatestMessage, 20000)
            const cardRow = findChild(card, "orivex_card_row")
            tryVerify(() => findAll(cardRow, "chatListRow").length === 1, 20000)
            compare(checkRows(cardRow, preview.viewModel.displayMessages), 1)
            verify(findChild(cardRow, "orivex_message").text.indexOf("Hello!") >= 0)
        }

        function test_endedChatsCardShowsItsLastAnswer() {
            const rows = endedChat.viewModel.displayMessages
            tryVerify(() => rows.count > 0
                      && rows.data(rows.index(rows.count - 1, 0), MessageListModel.KindRole)
                         === MessageRow.ConversationEnded, 20000)
            const card = endedLoader.item as OrivexCard
            tryVerify(() => card.showsLatestMessage, 20000)
            const cardRow = findChild(card, "orivex_card_row")
            tryVerify(() => findChild(cardRow, "orivex_message") !== null, 20000)
            verify(findChild(cardRow, "orivex_message").text.indexOf("Goodbye!") >= 0)
            const shown = findAll(cardRow, "chatListRow")
            compare(shown.length, 1)
            compare(shown[0].rowId, rows.idAt(rows.count - 2))
            compare(shown[0].kind, MessageRow.AgentResponse)
        }
    }
}
