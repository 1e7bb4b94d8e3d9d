import QtQuick
import Orivex.Theme
import Orivex.Messages

// The launcher's new-message alert: the avatar and the response text on one
// line. Live (fade false) it taps the haptic hook and uncovers the text from
// left to right over 1 s; settled (fade true) it shows the text at once on a
// lighter background. A tap anywhere, or Return, Enter or Space while it has
// the keyboard, opens the chat without the keyboard.
KeyboardButton {
    id: root

    required property string message
    property bool fade: false
    property var openWithKeyboardClosed: null
    // The launcher's cover width, written with the text's width.
    property real maskWidth: 300
    property url avatarSource: ""

    readonly property bool isUnmasking: _private.isUnmasking

    QtObject {
        id: _private
        property bool isUnmasking: false
    }

    objectName: "marvane_launcher"
    implicitWidth: 360
    implicitHeight: 52
    focus: true
    Accessible.name: Theme.localized("QX_ACCESSIBILITY_OPEN")
    onClicked: {
        const open = root.openWithKeyboardClosed
        if (typeof open === "function")
            open(null)
    }

    background: Rectangle {
        color: root.fade ? Theme.hex("#EEF4FF") : Theme.hex("#cfe9fe")
    }

    Component.onCompleted: {
        if (root.fade)
            return
        PlatformFeedback.impactMedium()
        _private.isUnmasking = true
    }

    Row {
        objectName: "marvane_launcher_open"
        x: 12
        width: parent.width - 24
        height: parent.height
        spacing: 12
        BlueVaelin {
            anchors.verticalCenter: parent.verticalCenter
            avatarSource: root.avatarSource
        }
        Item {
            id: textArea
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 36
            height: alertText.implicitHeight
            Item {
                id: cover
                objectName: "alertCover"
                clip: true
                height: parent.height
                width: Math.max(0, alertText.width - (_private.isUnmasking ? 0 : root.maskWidth))
                Behavior on width { NumberAnimation { duration: 1000; easing.type: Easing.InOutQuad } }
                Text {
                    id: alertText
                    objectName: "alertText"
                    width: Math.min(implicitWidth, textArea.width)
                    text: root.message
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    color: Theme.hex("#181818")
                    onWidthChanged: root.maskWidth = root.fade ? 0 : width
                    Component.onCompleted: root.maskWidth = root.fade ? 0 : width
                }
            }
        }
    }
}
