import QtQuick
import QtTest
import Orivex.Container

// The agent selector of the top bar: it lists the agents, marks the current
// one, closes without switching on the current row and switches on another.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        agents: [
            { agentId: "a1", label: "Sales Assistant", description: "Accounts", isDefault: true },
            { agentId: "a2", label: "Service Assistant", description: "Cases" },
            { agentId: "a3", label: "Field Scheduler", description: "" }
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
        name: "AgentSelector"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }

        // Waits until the sheet has laid its rows out.
        function waitForRows(sheet) {
            tryVerify(() => rowOf(sheet, "Field Scheduler").mapToItem(null, 0, 0).y
                             > rowOf(sheet, "Sales Assistant").mapToItem(null, 0, 0).y + 100, 3000)
        }

        // The row of an agent in the sheet, by its label.
        function rowOf(sheet, label) {
            let found = null
            function walk(item) {
                if (item.objectName === "agent_row" && item.Accessible.name === label)
                    found = item
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(sheet.contentItem)
            return found
        }

        function test_1_selectorListsAgentsAndMarksTheCurrent() {
            const arrow = findChild(container(), "agent_selector_arrow")
            verify(arrow.visible)
            mouseClick(findChild(container(), "orivex_agent_selector"))
            const sheet = findChild(container(), "orivex_switch_agent_sheet")
            tryCompare(sheet, "opened", true)
            compare(sheet.height, 3 * 80 + 56 + 24)
            waitForRows(sheet)
            // Tapping the current agent closes without a switch.
            const session = preview.viewModel.selectedAgentId
            compare(session, "a1")
            const current = rowOf(sheet, "Sales Assistant")
            verify(current)
            mouseClick(current)
            tryCompare(sheet, "opened", false)
            compare(preview.viewModel.selectedAgentId, "a1")
        }

        function test_2_anotherAgentSwitches() {
            container().openAgentSelector()
            const sheet = findChild(container(), "orivex_switch_agent_sheet")
            tryCompare(sheet, "opened", true)
            waitForRows(sheet)
            const target = rowOf(sheet, "Service Assistant")
            verify(target)
            mouseClick(target)
            tryCompare(sheet, "opened", false)
            compare(preview.viewModel.selectedAgentId, "a2")
            const title = findChild(container(), "orivex_agent_title")
            tryCompare(title, "text", "Service Assistant")
        }
    }
}
