import QtQuick
import Orivex.Theme
import Orivex.Messages

// One system status message of the agent service in one of four looks
// (SystemMessageStyle.Subtle, Prominent, Minimal, Badge). Platform colours;
// the text is shown as it came. `message` is a value made by
// StatusRows.systemMessageValue(). A dismissal only reports the id.
Item {
    id: root

    required property var message
    property int style: SystemMessageStyle.Subtle
    property bool showTimestamp: false
    property bool isDismissible: false
    // Receives the message id; without one the dismiss button does nothing.
    property var dismissHandler: null

    readonly property string accessibilityLabel: StatusRows.systemMessageAccessibilityLabel(
        root.message.message, root.message.timestamp, root.showTimestamp, root.isDismissible)

    signal dismissed(string id)

    function dismiss() {
        if (!root.isDismissible)
            return
        root.dismissed(root.message.id)
        if (typeof root.dismissHandler === "function")
            root.dismissHandler(root.message.id)
    }

    QtObject {
        id: _private
        readonly property var looks: [
            { vertical: 6, horizontal: 8, radius: 8, symbol: false, body: false },
            { vertical: 8, horizontal: 12, radius: 0, symbol: true, body: true },
            { vertical: 4, horizontal: 6, radius: 0, symbol: false, body: false },
            { vertical: 8, horizontal: 12, radius: 16, symbol: true, body: true }
        ]
        readonly property var look: looks[Math.max(0, Math.min(3, root.style))]
        readonly property color severityColor: StatusRows.systemColor(StatusRows.severityColorName(root.message.severity), Theme.dark)
        readonly property color gray: StatusRows.systemColor("gray", Theme.dark)
        readonly property color background: root.style === SystemMessageStyle.Subtle ? Qt.rgba(gray.r, gray.g, gray.b, 0.1)
                                            : root.style === SystemMessageStyle.Badge ? Qt.rgba(severityColor.r, severityColor.g, severityColor.b, 0.1)
                                            : "transparent"
        readonly property color textColor: root.style === SystemMessageStyle.Badge ? severityColor
                                           : root.style === SystemMessageStyle.Prominent ? StatusRows.systemColor("primary", Theme.dark)
                                           : StatusRows.systemColor("secondary", Theme.dark)

        // A dismissal from the keyboard moves it on to the next stop first:
        // the dismissed row may go away with its button.
        function dismissFromButton() {
            if (dismissButton.activeFocus) {
                const next = dismissButton.nextItemInFocusChain(true)
                if (next && next !== dismissButton)
                    next.forceActiveFocus(Qt.TabFocusReason)
            }
            root.dismiss()
        }
    }

    objectName: "systemMessageView"
    implicitWidth: card.implicitWidth
    implicitHeight: card.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: root.accessibilityLabel

    Rectangle {
        id: card
        objectName: "systemMessageCard"
        width: root.width
        height: root.height
        implicitWidth: row.implicitWidth + 2 * _private.look.horizontal
        implicitHeight: row.implicitHeight + 2 * _private.look.vertical
        radius: _private.look.radius
        color: _private.background
        border.width: root.style === SystemMessageStyle.Badge ? 1 : 0
        border.color: Qt.rgba(_private.severityColor.r, _private.severityColor.g, _private.severityColor.b, 0.3)

        Row {
            id: row
            x: _private.look.horizontal
            y: _private.look.vertical
            width: parent.width - 2 * _private.look.horizontal
            spacing: 8
            Icon {
                objectName: "systemMessageSymbol"
                visible: _private.look.symbol
                name: StatusRows.systemMessageSymbol(root.message.severity, root.message.statusType)
                size: 14
                color: _private.severityColor
                Accessible.ignored: true
            }
            Column {
                width: parent.width - (_private.look.symbol ? 22 : 0) - (dismissButton.visible ? dismissButton.width + 8 : 0)
                spacing: 2
                Text {
                    objectName: "systemMessageText"
                    width: parent.width
                    text: root.message.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: _private.look.body ? 17 : 12
                    color: _private.textColor
                }
                Text {
                    objectName: "systemMessageTime"
                    visible: root.showTimestamp
                    text: root.showTimestamp ? StatusRows.shortTime(root.message.timestamp) : ""
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    color: _private.gray
                }
            }
            // Tab reaches it; a tap leaves the keyboard where it is.
            KeyboardButton {
                id: dismissButton
                objectName: "systemMessageDismiss"
                visible: root.isDismissible
                width: 16
                height: 16
                focusPolicy: Qt.TabFocus
                focusRadius: 8
                Accessible.name: Theme.localized("QX_ACCESSIBILITY_DISMISS_MESSAGE")
                onClicked: _private.dismissFromButton()
                Icon {
                    anchors.centerIn: parent
                    name: "utility/clear"
                    size: 14
                    color: _private.gray
                }
            }
        }
    }
}
