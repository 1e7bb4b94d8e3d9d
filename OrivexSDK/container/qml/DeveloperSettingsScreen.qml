import QtQuick
import QtQuick.Controls
import Orivex.Theme

// The developer settings: the debug switches of the process, shown over the
// chat when the host allows it.
Popup {
    id: root

    objectName: "orivex_developer_settings"
    modal: true
    padding: Theme.spacing6
    background: Rectangle { color: Theme.palette.surface1 }

    contentItem: Column {
        spacing: Theme.spacing4
        Item {
            width: parent.width
            height: Theme.sizing9
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Developer Settings"
                font: Theme.titlesScale3Semibold
                color: Theme.palette.onSurface1
                textFormat: Text.PlainText
            }
            Icon {
                objectName: "orivex_developer_settings_close"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "utility/close"
                size: 20
                color: Theme.palette.onSurface3
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.close()
                }
            }
        }
    }
}
