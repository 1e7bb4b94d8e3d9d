import QtQuick
import QtQuick.Controls
import Orivex.Theme

// The alert of an audio clip whose download failed: a title, the message and
// "Okay", which has the keyboard; "Okay" or Escape close it.
OrivexAlert {
    id: root

    objectName: "orivex_audio_network_alert"
    parent: Overlay.overlay
    anchors.centerIn: parent
    visible: true
    padding: 20
    width: 280
    background: Rectangle {
        radius: 14
        color: Theme.palette.surface1
        border.color: Theme.palette.border1
    }
    contentItem: Column {
        spacing: 12
        Text {
            width: parent.width
            text: Theme.localized("QX_NETWORK_ERROR_TITLE")
            font.family: Theme.bodyScale2Semibold.family
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.palette.onSurface1
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            width: parent.width
            text: Theme.localized("QX_NETWORK_ERROR_MESSAGE")
            wrapMode: Text.WordWrap
            font.family: Theme.bodyScale2Regular.family
            font.pixelSize: 13
            color: Theme.palette.onSurface2
            horizontalAlignment: Text.AlignHCenter
        }
        // The keyboard is on it while the alert is up; Escape closes the
        // alert too.
        KeyboardButton {
            objectName: "orivex_audio_alert_okay"
            width: parent.width
            height: 36
            focus: true
            focusRadius: 8
            Accessible.name: Theme.localized("QX_OKAY")
            onClicked: root.close()
            contentItem: Text {
                text: Theme.localized("QX_OKAY")
                color: Theme.palette.accent1
                font.family: Theme.bodyScale2Semibold.family
                font.pixelSize: 15
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
