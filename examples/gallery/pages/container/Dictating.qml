import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// The chat while the user dictates: the heard text in the input bar.
Item {
    id: page
    implicitWidth: 400
    implicitHeight: 720
    property bool ready: false

    OrivexChatPreview {
        id: preview
        script: ["Summarise my open cases", "You have three open cases: two about billing and one about a login problem."]
        dictation: "Book a meeting room for Thursday"
        onReadyChanged: if (ready) Qt.callLater(page.tapMicrophone)
    }

    function tapMicrophone() {
        const bar = chat.item ? findItem(chat.item, "orivex_kit_input_bar") : null
        if (bar && bar.item)
            bar.item.toggleDictation()
        settle.start()
    }

    function findItem(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findItem(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    Timer {
        id: settle
        interval: 300
        onTriggered: page.ready = true
    }

    Loader {
        id: chat
        anchors.fill: parent
        active: preview.viewModel !== null
        sourceComponent: ConversationUIContainer {
            viewModel: preview.viewModel
        }
    }
}
