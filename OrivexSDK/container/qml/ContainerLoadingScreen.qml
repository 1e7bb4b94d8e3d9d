import QtQuick
import QtQuick.Controls
import Orivex.Theme

// Shown while the chat has not bound its conversation yet.
Item {
    id: root
    objectName: "orivexProcessingContent"

    Column {
        anchors.centerIn: parent
        spacing: Theme.spacing4

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: root.visible
            width: Theme.sizing9
            height: Theme.sizing9
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Theme.localized("QX_BOT_LOADING")
            font: Theme.bodyScaleBaseRegular
            color: Theme.palette.onSurface3
            textFormat: Text.PlainText
        }
    }
}
