import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Container

// A plain text field with a send button. Stands in for the kit's input bar
// until it is plugged in through ConversationUIContainer.inputComponent.
Rectangle {
    id: root

    required property ConversationUIContainerViewModel viewModel

    function send() {
        const text = field.text.trim()
        if (text === "")
            return
        root.viewModel.submitUtterance(text)
        field.text = ""
    }

    implicitHeight: field.implicitHeight + 2 * Theme.spacing3
    color: Theme.palette.surface1

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: Theme.border1
        color: Theme.palette.border1
    }

    TextField {
        id: field
        objectName: "orivex_input_field"
        Accessible.name: Theme.localized("QX_BOT_ASK")
        anchors.left: parent.left
        anchors.right: sendButton.left
        anchors.leftMargin: Theme.spacing4
        anchors.rightMargin: Theme.spacing2
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: Theme.localized("QX_BOT_ASK")
        placeholderTextColor: Theme.palette.onSurface3
        color: Theme.palette.onSurface1
        font: Theme.bodyScale1Regular
        leftPadding: Theme.spacing4
        rightPadding: Theme.spacing4
        topPadding: Theme.spacing3
        bottomPadding: Theme.spacing3
        background: Rectangle {
            radius: height / 2
            color: Theme.palette.surfaceContainer1
            border.width: field.activeFocus ? Theme.border2 : Theme.border1
            border.color: field.activeFocus ? Theme.palette.accent1 : Theme.palette.border1
        }
        onTextChanged: root.viewModel.inputTextEmpty = text.length === 0
        onAccepted: root.send()
    }

    Rectangle {
        id: sendButton
        objectName: "orivex_send_button"
        Accessible.name: Theme.localized("QX_SUBMIT")
        Accessible.role: Accessible.Button
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing4
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.sizing9
        height: Theme.sizing9
        radius: width / 2
        readonly property bool active: field.text.trim().length > 0
        color: active ? Theme.palette.accent1 : Theme.palette.disabledContainer1
        Icon {
            anchors.centerIn: parent
            name: "utility/arrowup"
            size: Theme.iconSmall
            color: sendButton.active ? Theme.palette.onAccent1 : Theme.palette.onDisabled1
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.send()
        }
    }
}
