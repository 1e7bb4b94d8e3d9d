import QtQuick
import Orivex.Theme

// The chat could not start: illustration, title, message and a capsule
// refresh button. The refresh itself belongs to the container's view model
// (refreshRequested): it resets the chat, and a failed reset brings this
// screen back.
Item {
    id: root

    signal refreshRequested()

    objectName: "marvaneInitialError"
    implicitWidth: 375
    implicitHeight: 640
    Accessible.role: Accessible.Grouping

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.palette.border1
    }
    Item {
        id: area
        y: 1
        width: parent.width
        height: parent.height - 1 - refreshBar.height - 16 - (bottomDivider.visible ? 1 : 0)
        clip: true
        Column {
            // Centred in the whole offered height, as the layout asks.
            y: Math.max(0, (root.height - implicitHeight) / 2)
            width: parent.width
            spacing: 32
            OnboardingIllustration {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 250 * 250 / 180)
                height: Math.min(250, root.height / 3)
            }
            Column {
                width: parent.width
                spacing: 8
                Accessible.role: Accessible.StaticText
                Accessible.name: title.text + ". " + message.text
                Text {
                    id: title
                    objectName: "initialErrorTitle"
                    width: parent.width - 2 * Theme.spacing4
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Theme.localized("QX_ERROR_GENERIC_SOMETHING")
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.Medium
                    color: Theme.palette.onSurface1
                }
                Text {
                    id: message
                    objectName: "initialErrorMessage"
                    width: parent.width - 2 * Theme.spacing4
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Theme.localized("QX_ERROR_REFRESH_TRY_AGAIN")
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    color: Theme.palette.onSurface1
                }
            }
        }
    }
    Rectangle {
        id: bottomDivider
        objectName: "initialErrorBottomDivider"
        visible: root.width <= 375
        anchors.bottom: refreshBar.top
        anchors.bottomMargin: 8
        width: parent.width
        height: 1
        color: Theme.palette.border1
    }
    KeyboardButton {
        id: refreshBar
        objectName: "marvaneRefresh"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        width: refreshRow.implicitWidth + 32
        height: 44
        focusRadius: height / 2
        Accessible.name: Theme.localized("QX_REFRESH")
        onClicked: root.refreshRequested()
        background: Rectangle {
            radius: height / 2
            color: Theme.palette.surface1
            border.width: 1
            border.color: Theme.palette.border1
        }
        Row {
            id: refreshRow
            anchors.centerIn: parent
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "utility/refresh"
                size: 14
                color: Theme.palette.accent1
                Accessible.ignored: true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Theme.localized("QX_REFRESH")
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.palette.accent1
            }
        }
    }
}
