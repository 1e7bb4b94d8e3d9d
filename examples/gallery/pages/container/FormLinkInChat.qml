import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// A secure form the agent sent, as its link row in the chat.
Item {
    id: page
    implicitWidth: 400
    implicitHeight: 720
    property bool ready: false

    OrivexChatPreview {
        id: preview
        script: ["I need to change my billing details", "Of course. Please fill in the secure form below."]
        onReadyChanged: if (ready) Qt.callLater(page.sendForm)
    }

    function sendForm() {
        preview.receiveForm({
            "type": "secure",
            "title": "Update billing details",
            "secureFormMetadata": { "formTitle": { "title": "Update billing details" } },
            "fields": [
                { "identifier": "name", "name": "CardName", "label": "Name on card", "type": "text",
                  "order": 1, "isRequired": true, "isHidden": false, "maxLength": 80 },
                { "identifier": "postcode", "name": "Postcode", "label": "Billing postcode", "type": "text",
                  "order": 2, "isRequired": true, "isHidden": false, "maxLength": 10 },
                { "identifier": "email", "name": "Email", "label": "Receipt e-mail", "type": "email",
                  "order": 3, "isRequired": false, "isHidden": false, "maxLength": 0 }
            ]
        })
        waitForLink.start()
    }

    // The form link row is there once its form has sheet content.
    Timer {
        id: waitForLink
        interval: 50
        repeat: true
        onTriggered: {
            const form = preview.latestFormData()
            if (!form)
                return
            stop()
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
