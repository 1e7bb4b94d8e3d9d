import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Container

// The alert of a failed dictation start, shown while the view model asks
// for it. A refused permission offers the settings page and a cancel; any
// other failure only a dismissal. Every button, and Escape, ends the view
// model's request.
OrivexAlert {
    id: root

    required property OrivexDictationViewModel dictation

    objectName: "orivex_dictation_permission_alert"
    anchors.centerIn: parent
    width: Math.min(300, parent ? parent.width - 48 : 300)
    padding: 20
    visible: root.dictation.isAlertPresenting
    onClosed: root.dictation.isAlertPresenting = false

    background: Rectangle {
        radius: 14
        color: Theme.palette.surface2
        border.color: Theme.palette.border1
    }

    // Tab stops with a ring; Return, Enter or Space presses them.
    component AlertButton: KeyboardButton {
        id: button
        property bool emphasised: false
        width: parent.width
        height: 40
        focusRadius: Theme.radiusBorder2
        Accessible.name: button.text
        contentItem: Text {
            text: button.text
            textFormat: Text.PlainText
            color: Theme.palette.accent1
            font.family: button.emphasised ? Theme.bodyScale2Semibold.family : Theme.bodyScale2Regular.family
            font.pixelSize: 16
            font.weight: button.emphasised ? Font.DemiBold : Font.Normal
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    contentItem: Column {
        spacing: 12
        Text {
            objectName: "orivex_dictation_alert_title"
            width: parent.width
            text: root.dictation.authErrorTitle
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.bodyScale2Semibold.family
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Theme.palette.onSurface1
        }
        Text {
            objectName: "orivex_dictation_alert_message"
            width: parent.width
            text: root.dictation.authErrorText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.bodyScale2Regular.family
            font.pixelSize: 14
            color: Theme.palette.onSurface2
        }
        AlertButton {
            objectName: "orivex_dictation_alert_settings"
            visible: root.dictation.authErrorOffersSettings
            emphasised: true
            text: Theme.localized("QX_GO_TO_SETTINGS")
            onClicked: {
                root.dictation.openAppSettings()
                root.dictation.isAlertPresenting = false
            }
        }
        AlertButton {
            objectName: "orivex_dictation_alert_cancel"
            visible: root.dictation.authErrorOffersSettings
            text: Theme.localized("QX_CANCEL")
            onClicked: root.dictation.isAlertPresenting = false
        }
        AlertButton {
            objectName: "orivex_dictation_alert_got_it"
            visible: !root.dictation.authErrorOffersSettings
            emphasised: true
            text: Theme.localized("QX_GOT_IT")
            onClicked: root.dictation.isAlertPresenting = false
        }
    }
}
