import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Voice

// The live voice screen: the aura around the agent's icon, a tap-to-retry
// hint after a failure, the connection state, and the microphone and close
// buttons; the permission alert when the microphone is refused. The host's
// close callback runs at most once per presentation. After a failure the
// aura is a keyboard stop too (Return, Enter or Space retry, as a tap does);
// the alert takes the keyboard while it is up and Escape cancels it.
Rectangle {
    id: root

    required property OrivexVoiceViewModel viewModel
    property var colors: [Theme.palette.accent6, Theme.palette.accent7]
    property url icon
    property real circleSizeRatio: 0.5
    property int connectedFadeDelay: 5000

    readonly property bool showConnectionStatus: _private.showConnectionStatus

    objectName: "orivex_voice_container"
    color: Theme.palette.surface1
    implicitWidth: 390
    implicitHeight: 760

    QtObject {
        id: _private
        property bool showConnectionStatus: true
        property bool appeared: false
        readonly property bool isError: root.viewModel.connectionState === VoiceConnectionState.Error
        readonly property string retryText: Theme.localized("QX_VOICE_CONNECTION_TAP_TO_RETRY")

        function stateChanged() {
            // Out of the error state the aura is no stop: the keyboard
            // moves on to the microphone button.
            if (root.viewModel.connectionState !== VoiceConnectionState.Error && auraArea.activeFocus)
                micButton.forceActiveFocus(Qt.TabFocusReason)
            if (!appeared)
                return
            showConnectionStatus = true
            fade.stop()
            if (root.viewModel.connectionState === VoiceConnectionState.Connected)
                fade.start()
        }
    }

    Component.onCompleted: {
        _private.appeared = true
        root.viewModel.appeared()
    }
    Component.onDestruction: {
        fade.stop()
        root.viewModel.closed()
    }

    Connections {
        target: root.viewModel
        function onConnectionStateChanged() { _private.stateChanged() }
    }
    Connections {
        target: Application
        function onStateChanged() {
            if (Application.state === Qt.ApplicationActive)
                root.viewModel.resumeIfNeeded()
            else if (Application.state === Qt.ApplicationSuspended || Application.state === Qt.ApplicationHidden)
                root.viewModel.requestEndVoiceSession()
        }
    }

    Timer {
        id: fade
        objectName: "orivex_voice_fade_timer"
        interval: root.connectedFadeDelay
        onTriggered: {
            if (root.viewModel.connectionState === VoiceConnectionState.Connected)
                _private.showConnectionStatus = false
        }
    }

    Item {
        id: auraArea
        objectName: "orivex_voice_aura_area"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: controls.top
        anchors.margins: 16
        // Qt refuses to take the stop away while it has the keyboard: it
        // goes once the keyboard has moved on.
        activeFocusOnTab: _private.isError || activeFocus
        Accessible.role: Accessible.Button
        Accessible.name: _private.retryText
        Accessible.ignored: !_private.isError
        Keys.onPressed: (event) => {
            if (!_private.isError || event.isAutoRepeat)
                return
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                event.accepted = true
                root.viewModel.retryTapped()
            }
        }

        PulsingAuraView {
            objectName: _private.isError ? "orivex_voice_error_state_pulsing_view" : "orivex_voice_pulsing_aura_view"
            anchors.fill: parent
            background: Theme.palette.surface1
            circleContent: Theme.palette.surface1
            imageName: "avatar"
            image: root.icon
            imageColor: Theme.palette.accent8
            auraColors: root.colors
            auraPulseSize: 1.0
            audioLevel: root.viewModel.audioLevelProvider
            isErrorState: _private.isError
            circleErrorColor: Theme.palette.onDisabled1
            circleSizeRatio: root.circleSizeRatio
            Accessible.ignored: true
        }

        Text {
            objectName: "orivex_voice_error_state_retry_text"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: placeholder.top
            anchors.bottomMargin: 64
            text: _private.retryText
            textFormat: Text.PlainText
            font.family: Theme.bodyScale2Regular.family
            font.pixelSize: 18
            color: _private.isError ? Theme.palette.onSurface1 : "transparent"
            Accessible.ignored: !_private.isError
        }

        Item {
            id: placeholder
            objectName: "orivex_voice_circle_placeholder"
            anchors.centerIn: parent
            width: Math.min(auraArea.width, auraArea.height) * root.circleSizeRatio
            height: width
            // The retry's mark, round about the circle that a tap retries.
            FocusRing {
                controlRadius: width / 2
                target: auraArea
            }
        }

        Text {
            objectName: "orivex_voice_connection_state_text"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 54
            text: root.viewModel.connectionText
            textFormat: Text.PlainText
            font.family: Theme.bodyScale2Regular.family
            font.pixelSize: 18
            color: Theme.palette.onSurface1
            opacity: root.viewModel.connectionState === VoiceConnectionState.Connected
                     && !_private.showConnectionStatus ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: 500; easing.type: Easing.OutQuad } }
        }

        // A tap outside the error state does nothing at all.
        TapHandler {
            enabled: _private.isError
            onTapped: root.viewModel.retryTapped()
        }
    }

    Row {
        id: controls
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 22 + 16
        spacing: 48

        CircularControlButton {
            id: micButton
            objectName: "orivex_voice_toggle_mic_button"
            iconName: root.viewModel.isMuted ? "utility/muted" : "utility/unmuted"
            Accessible.name: root.viewModel.isMuted ? Theme.localized("QX_ACCESSIBILITY_UNMUTE") : Theme.localized("QX_ACCESSIBILITY_MUTE")
            onClicked: root.viewModel.toggleMicrophone()
        }
        CircularControlButton {
            objectName: "orivex_voice_close_button"
            iconName: "utility/close"
            Accessible.name: Theme.localized("QX_ACCESSIBILITY_CLOSE")
            onClicked: root.viewModel.closed()
        }
    }

    OrivexAlert {
        id: alert
        objectName: "orivex_voice_permission_alert"
        parent: root
        anchors.centerIn: parent
        width: Math.min(300, root.width - 48)
        padding: 20
        visible: root.viewModel.isAlertPresenting
        onClosed: root.viewModel.isAlertPresenting = false
        background: Rectangle {
            radius: 14
            color: Theme.palette.surface2
            border.color: Theme.palette.border1
        }
        contentItem: Column {
            spacing: 12
            Text {
                width: parent.width
                text: root.viewModel.alertTitle
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.bodyScale2Semibold.family
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Theme.palette.onSurface1
            }
            Text {
                width: parent.width
                text: root.viewModel.alertMessage
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.bodyScale2Regular.family
                font.pixelSize: 14
                color: Theme.palette.onSurface2
            }
            // The keyboard is on it while the alert is up.
            KeyboardButton {
                objectName: "orivex_voice_alert_settings"
                width: parent.width
                height: 40
                focus: true
                focusRadius: 8
                Accessible.name: Theme.localized("QX_GO_TO_SETTINGS")
                onClicked: {
                    root.viewModel.openAppSettings()
                    alert.close()
                }
                contentItem: Text {
                    text: Theme.localized("QX_GO_TO_SETTINGS")
                    color: Theme.palette.accent1
                    font.family: Theme.bodyScale2Semibold.family
                    font.pixelSize: 16
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            KeyboardButton {
                objectName: "orivex_voice_alert_cancel"
                width: parent.width
                height: 40
                focusRadius: 8
                Accessible.name: Theme.localized("QX_CANCEL")
                onClicked: root.viewModel.isAlertPresenting = false
                contentItem: Text {
                    text: Theme.localized("QX_CANCEL")
                    color: Theme.palette.accent1
                    font.family: Theme.bodyScale2Regular.family
                    font.pixelSize: 16
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
