import QtQuick
import Orivex.Theme

// The chat could not start: a notice and a retry button.
Item {
    id: root
    objectName: "orivexInitialErrorContent"

    signal retry()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing6, 320)
        spacing: Theme.spacing4

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "utility/error"
            size: Theme.iconXLarge
            color: Theme.palette.error1
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: Theme.localized("QX_ERROR_UNKNOWN_ADMIN")
            font: Theme.bodyScale1Regular
            color: Theme.palette.onSurface1
            textFormat: Text.PlainText
        }
        SharedUIButton {
            objectName: "orivex_retry_button"
            Accessible.name: Theme.localized("QX_REFRESH")
            anchors.horizontalCenter: parent.horizontalCenter
            label: Theme.localized("QX_REFRESH")
            style: SharedUIButton.Brand
            onClicked: root.retry()
        }
    }
}
