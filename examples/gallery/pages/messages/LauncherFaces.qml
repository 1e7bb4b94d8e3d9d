import QtQuick
import Orivex.Theme
import Orivex.Messages

// The launcher's faces: ask bar, ask bar with the unread dot, no microphone,
// the stage list, streamed progress, the live alert and the settled alert.
Rectangle {
    property bool ready: false

    implicitWidth: 390
    implicitHeight: column.implicitHeight + 32
    color: Theme.palette.surfaceContainer2 !== undefined ? Theme.palette.surfaceContainer2 : Theme.palette.surface1

    Timer { interval: 1500; running: true; onTriggered: parent.ready = true }

    component Bar: Rectangle {
        default property alias content: holder.data
        width: column.width
        height: 52
        radius: 26
        color: Theme.palette.surface1
        border.color: Theme.palette.border1
        clip: true
        Item { id: holder; anchors.fill: parent }
    }

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12
        Bar { OrivexLauncher { anchors.fill: parent; face: ResponseKind.Neutral } }
        Bar { OrivexLauncher { anchors.fill: parent; face: ResponseKind.UnreadMessage } }
        Bar { OrivexLauncher { anchors.fill: parent; face: ResponseKind.Neutral; shouldBlockMicrophone: true } }
        Bar { OrivexLauncher { anchors.fill: parent; face: ResponseKind.Loading; stageDuration: 60 } }
        Bar { OrivexLauncher { anchors.fill: parent; face: ResponseKind.Loading; responseText: "Looking up your open cases" } }
        Bar { OrivexLauncher { anchors.fill: parent; face: ResponseKind.NewMessage; responseText: "You have 3 open cases. The newest one is about a delayed shipment." } }
        Bar { OrivexLauncher { anchors.fill: parent; face: ResponseKind.NewMessageFade; responseText: "You have 3 open cases." } }
    }
}
