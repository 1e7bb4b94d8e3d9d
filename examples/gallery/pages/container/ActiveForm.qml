import QtQuick
import Orivex.Theme
import Orivex.Container

// A secure form a form link opened: its fields cover the chat, the top bar
// shows the form's title with Cancel.
Item {
    id: page
    implicitWidth: 400
    implicitHeight: 720
    property bool ready: false

    OrivexChatPreview {
        id: preview
        script: ["I need help with order 10482", "Thanks, Dana. I can see order 10482: it shipped on Monday and arrives tomorrow."]
        onReadyChanged: if (ready) Qt.callLater(page.showForm)
    }

    function showForm() {
        preview.presentFirstRowForm(formFields, "Update billing details", true)
        settle.start()
    }

    Timer {
        id: settle
        interval: 400
        onTriggered: page.ready = true
    }

    // The form's fields.
    Component {
        id: formFields
        Column {
            spacing: Theme.spacing3
            topPadding: Theme.spacing4
            Repeater {
                model: [
                    { label: "Name on card", value: "Dana Whitfield" },
                    { label: "Billing postcode", value: "SW1A 1AA" },
                    { label: "Card ending", value: "4242" }
                ]
                Column {
                    required property var modelData
                    width: parent ? parent.width : 0
                    spacing: Theme.spacing1
                    Text {
                        text: modelData.label
                        textFormat: Text.PlainText
                        font: Theme.bodyScale1Regular
                        color: Theme.palette.onSurface2
                    }
                    Rectangle {
                        width: parent.width
                        height: Theme.sizing10
                        radius: Theme.radiusBorder2
                        color: Theme.palette.surface2
                        border.color: Theme.palette.border1
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            x: Theme.spacing3
                            text: modelData.value
                            textFormat: Text.PlainText
                            font: Theme.bodyScale1Regular
                            color: Theme.palette.onSurface1
                        }
                    }
                }
            }
        }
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
