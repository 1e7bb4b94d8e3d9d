import QtQuick
import QtTest
import Orivex.Container
import Orivex.Messages
import Orivex.Preview

// The chat's rows drawn by the message module: each message row takes the
// action-button layout and the selected agent from the chat list's roles;
// the card's participant, in-progress and conversation-ended rows use the
// module's status views.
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

    Component {
        id: rowComponent
        ChatMessageRow {
            width: 400
            rowId: "status-row"
            text: ""
            isUser: false
            isStreaming: false
            progressText: ""
            shownText: ""
            agentLabel: ""
            participantName: ""
            participantJoined: true
            chatStatusTitle: ""
            deliveryStatus: ""
            viewModel: null
            rowKind: MessageRow.CustomView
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
            tryVerify(() => findAll(loader.item, "chatListRow").length >= 2, 20000)
            const rows = preview.viewModel.displayMessages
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

        function statusRow(properties) {
            const row = createTemporaryObject(rowComponent, window, properties)
            verify(row)
            waitForRendering(row)
            return row
        }

        function test_participantRows_data() {
            return [
                { tag: "named, joined", name: "Jane", joined: true, text: "Jane has joined." },
                { tag: "named, left", name: "Jane", joined: false, text: "Jane has left." },
                { tag: "unnamed, left", name: "", joined: false, text: "Agent has left." }
            ]
        }

        function test_participantRows(data) {
            const row = statusRow({ kind: OrivexContainer.Participant, participantName: data.name,
                                    participantJoined: data.joined })
            const view = findChild(row, "participantStatusView")
            verify(view)
            verify(!view.isCompact)
            const label = findChild(view, "participantStatusText")
            compare(label.text, data.text)
            verify(label.visible)
            // Centred between the two rules.
            const leading = findChild(view, "participantRuleLeading")
            const trailing = findChild(view, "participantRuleTrailing")
            verify(leading.visible && trailing.visible)
            const middle = label.mapToItem(row, label.width / 2, 0).x
            fuzzyCompare(middle, row.width / 2, 1)
            verify(row.height >= label.height)
        }

        function test_endedRow() {
            const row = statusRow({ kind: OrivexContainer.ConversationEnded, chatStatusTitle: "This conversation has ended." })
            const notice = findChild(row, "orivex_general_message_notification")
            verify(notice && notice.visible)
            compare(notice.Accessible.name, "This conversation has ended.")
            verify(row.height >= notice.implicitHeight)
        }

        function test_inProgressRow() {
            const row = statusRow({ kind: OrivexContainer.StandBy, agentLabel: "Sales Assistant",
                                    progressText: "Looking up the account" })
            verify(findChild(row, "responseAvatar"))
            compare(findChild(row, "marvane_name").text, "Sales Assistant")
            const status = findChild(row, "marvane_response_status")
            verify(status && status.visible)
            compare(status.Accessible.name, "Looking up the account")
            row.progressText = "Reading the cases"
            compare(status.Accessible.name, "Reading the cases")
        }
    }
}
