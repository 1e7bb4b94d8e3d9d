import QtQuick
import QtTest
import Orivex.Container
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree
import Orivex.Theme

// A pre-chat form in the chat: its row is in the chat's list while the form
// is open; once submitted it is taken out of the list, and the conversation
// options still reach the form.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    // A conversation the form opens: it is the chat's first row.
    OrivexChatPreview {
        id: preview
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
        name: "PreChatFormRow"
        when: windowShown && preview.ready
        visible: true

        function container() { return loader.item }
        function list() { return findChild(container(), "orivex_message_list") }
        function rows() { return preview.viewModel.displayMessages }

        function test_submittedPreChatFormLeavesTheList() {
            tryVerify(() => list().count === rows().count, 20000)
            const before = rows().count
            verify(preview.receiveForm({
                "type": "preChat",
                "title": "Before we start",
                "fields": [
                    { "identifier": "email", "name": "Email", "label": "Email", "type": "text",
                      "order": 1, "isRequired": false, "isHidden": false, "maxLength": 80 }
                ]
            }))
            tryVerify(() => rows().count > before && preview.latestFormData() !== null, 20000)
            const form = preview.latestFormData()
            let id = ""
            for (let i = 0; i < rows().count; ++i) {
                const row = rows().viewModelAt(i)
                if (row !== null && row.formData === form)
                    id = rows().idAt(i)
            }
            verify(id !== "", "the form's row is in the chat's list")
            tryVerify(() => list().count === rows().count, 20000)
            verify(rows().viewModelAt(rows().rowOf(id)).isPreChatForm)

            form.isPreChatFormSubmitted = true
            tryCompare(rows(), "count", before, 20000)
            compare(rows().rowOf(id), -1)
            tryCompare(list(), "count", before, 20000)
            for (let i = 0; i < rows().count; ++i)
                verify(rows().idAt(i) !== id)
            tryVerify(() => findChild(list(), "orivex_row_" + id) === null, 20000)

            // The options still reach the sent form.
            compare(preview.viewModel.activeForm.submittedPreChatForm, form)
            const menu = findChild(container(), "orivex_options_menu")
            verify(menu)
            menu.open()
            const entry = ItemTree.first(menu.contentItem, it => it.objectName === "conversation_options_action_item"
                                         && it.Accessible.name === Theme.localized("QX_VIEW_PRE_CHAT_FORM"))
            tryVerify(() => entry.visible, 20000)
        }
    }
}
