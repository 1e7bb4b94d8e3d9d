import QtQuick
import Orivex.Theme
import Orivex.Voice

// The live voice screen: speaking (aura scaled by the level), muted and in
// the error state with the retry hint.
Rectangle {
    implicitWidth: 3 * 340 + 4 * Theme.spacing4
    implicitHeight: 640 + 2 * Theme.spacing4
    color: Theme.palette.surface2
    // The aura's motion starts 0.2 s after it appears.
    property bool ready: false
    Timer { interval: 1200; running: true; onTriggered: parent.ready = true }

    OrivexVoiceViewModel { id: speaking; connectionState: VoiceConnectionState.Reconnecting }
    OrivexVoiceViewModel { id: muted; connectionState: VoiceConnectionState.Connecting }
    OrivexVoiceViewModel { id: failed }

    Component.onCompleted: {
        speaking.audioLevelProvider.audioLevel = 0.3
        muted.toggleMicrophone()
        failed.connectionState = VoiceConnectionState.Error
    }

    Row {
        x: Theme.spacing4
        y: Theme.spacing4
        spacing: Theme.spacing4
        OrivexVoiceView { width: 340; height: 640; viewModel: speaking }
        OrivexVoiceView { width: 340; height: 640; viewModel: muted }
        OrivexVoiceView { width: 340; height: 640; viewModel: failed }
    }
}
