import QtQuick
import Orivex.Theme
import Orivex.Messages

// The status line above a response about the conversation itself: an
// italic centred text (MessageRow.GeneralMessage) or a text between two
// short grey rules (MessageRow.SessionNotification). The message is shown
// as it is; screen readers read it as one element.
Item {
    id: root

    required property string message
    property int style: MessageRow.GeneralMessage
    property real lineWidth: 44

    objectName: root.style === MessageRow.GeneralMessage ? "orivex_general_message_notification"
                                                         : "orivex_session_notification"
    implicitWidth: 390
    implicitHeight: label.implicitHeight + 40
    Accessible.role: Accessible.StaticText
    Accessible.name: root.message

    QtObject {
        id: _private
        readonly property bool session: root.style === MessageRow.SessionNotification
        readonly property color ruleColor: {
            const gray = Theme.hex("#8E8E93")
            return Qt.rgba(gray.r, gray.g, gray.b, 0.3)
        }
    }

    Rectangle {
        visible: _private.session
        anchors.verticalCenter: label.verticalCenter
        anchors.right: label.left
        anchors.rightMargin: 16
        width: root.lineWidth
        height: 1
        color: _private.ruleColor
        Accessible.ignored: true
    }
    Text {
        id: label
        objectName: "chatStatusText"
        y: 20
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width - (_private.session ? 2 * (root.lineWidth + 16) : 0))
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.italic: !_private.session
        font.letterSpacing: -0.4
        lineHeight: font.pixelSize * 1.2 + 4
        lineHeightMode: Text.FixedHeight
        color: Theme.palette.onSurface1
    }
    Rectangle {
        visible: _private.session
        anchors.verticalCenter: label.verticalCenter
        anchors.left: label.right
        anchors.leftMargin: 16
        width: root.lineWidth
        height: 1
        color: _private.ruleColor
        Accessible.ignored: true
    }
}
