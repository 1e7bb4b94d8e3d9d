import QtQuick
import QtTest
import Orivex.Container
import Orivex.Messages

// The chat's message rows drawn by the message module: each row takes the
// action-button layout and the selected agent from the chat's message list.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        agents: [
            { agentId: "a1", label: "Sales Assistant", description: "Accounts", isDefault: true },
            { agentId: "a2", label: "", description: "Unnamed" }
        ]
        script: ["Hi", "Hello!"]
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: preview.viewModel !== null
        sourceComponent: Component {
            ConversationUIContainer {
                viewModel: preview.viewModel
            }
        }
    }

    TestCase {
        id: testCase
        name: "MessageRowRoles"
        when: windowShown && preview.ready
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

        function test_rowsTakeTheListsValues() {
            tryVerify(() => findAll(loader.item, "chatListRow").length >= 2, 5000)
            const rows = preview.viewModel.messageRows
            const listRows = findAll(loader.item, "chatListRow")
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
            verify(answers >= 1)
        }
    }
}
