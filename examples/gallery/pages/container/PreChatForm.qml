import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// A pre-chat form the agent sent at the start: it opens at once over the
// chat, with what the customer typed so far.
Item {
    id: page
    implicitWidth: 400
    implicitHeight: 720
    property bool ready: false

    OrivexChatPreview {
        id: preview
        onReadyChanged: if (ready) Qt.callLater(page.sendForm)
    }

    function sendForm() {
        preview.receiveForm({
            "type": "preChat",
            "fields": [
                { "identifier": "first", "name": "FirstName", "label": "First Name", "type": "text",
                  "order": 1, "isRequired": true, "isHidden": false, "maxLength": 40 },
                { "identifier": "last", "name": "LastName", "label": "Last Name", "type": "text",
                  "order": 2, "isRequired": true, "isHidden": false, "maxLength": 80 },
                { "identifier": "email", "name": "Email", "label": "Email", "type": "email",
                  "order": 3, "isRequired": true, "isHidden": false, "maxLength": 0 },
                { "identifier": "order", "name": "OrderNumber", "label": "Order number", "type": "text",
                  "order": 4, "isRequired": false, "isHidden": false, "maxLength": 20 }
            ]
        })
        waitForForm.start()
    }

    Timer {
        id: waitForForm
        interval: 50
        repeat: true
        onTriggered: {
            const form = preview.latestFormData()
            if (!form)
                return
            stop()
            form.setValue("FirstName", "Dana")
            form.setValue("LastName", "Whitfield")
            form.setValue("Email", "dana.whitfield@example.com")
            settle.start()
        }
    }

    Timer {
        id: settle
        interval: 500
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
