import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Preview

// The pre-chat form sent before the chat, read again from the options:
// the form left the message list and opens read-only.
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
            form.setValue("OrderNumber", "10482")
            // As a sent form: kept, locked, closed and out of the list.
            form.isPreChatFormSubmitted = true
            form.readOnly = true
            form.dismissWithoutCompletion()
            waitForOptions.start()
        }
    }

    // The options offer the form once the list has let it go.
    Timer {
        id: waitForOptions
        interval: 50
        repeat: true
        onTriggered: {
            if (preview.viewModel.activeForm.submittedPreChatForm === null)
                return
            stop()
            const container = chat.item as ConversationUIContainer
            container.openPreChatForm()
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
