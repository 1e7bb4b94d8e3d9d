import QtQuick
import QtQuick.Controls
import Orivex.Theme

// The placeholder while the chat's container has not started: illustration,
// loading text and a spinner, centred; a bottom divider on narrow screens.
Item {
    id: root

    objectName: "marvaneProcessing"
    implicitWidth: 375
    implicitHeight: 640
    Accessible.role: Accessible.Grouping
    Accessible.name: Theme.localized("QX_BOT_LOADING")

    Rectangle {
        objectName: "processingTopDivider"
        width: parent.width
        height: 1
        color: Theme.palette.border1
    }
    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: 32
        OnboardingIllustration {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 250 * 250 / 180)
            height: Math.min(250, root.height / 3)
        }
        Text {
            objectName: "processingText"
            width: parent.width - 2 * Theme.spacing4
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Theme.localized("QX_BOT_LOADING")
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 16
            color: Theme.palette.onSurface1
        }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            running: root.visible
            palette.dark: Theme.palette.onSurface2
            Accessible.ignored: true
        }
    }
    Rectangle {
        objectName: "processingBottomDivider"
        visible: root.width <= 375
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.palette.border1
    }
}
