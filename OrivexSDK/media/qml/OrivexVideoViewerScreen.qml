import QtQuick
import QtMultimedia
import Orivex.Theme
import Orivex.Media

// One video full screen: bytes or a downloaded URL written to a private
// file and played with the platform's player. Loading, ready and error
// states; the file is removed when the screen goes. The close button in the
// top leading corner asks the owner to dismiss it.
Rectangle {
    id: root

    property var videoData: undefined
    property url videoURL
    property string fileName: ""
    readonly property OrivexVideoViewerModel model: loader

    // Off where the owner draws its own close (the attachment sheet's bar).
    property bool showsClose: true

    signal dismissRequested()

    color: Theme.palette.surfaceContainer1
    implicitWidth: 390
    implicitHeight: 700

    OrivexVideoViewerModel {
        id: loader
    }

    Component.onCompleted: {
        if (root.fileName !== "")
            loader.fileName = root.fileName
        if (root.videoData !== undefined && root.videoData !== null)
            loader.videoData = root.videoData
        else if (String(root.videoURL) !== "")
            loader.videoURL = root.videoURL
        loader.appear()
    }
    Component.onDestruction: {
        player.stop()
        loader.disappear()
    }

    // First in the tree: the keyboard meets it before the controls below,
    // in reading order; drawn over them.
    MediaIconButton {
        objectName: "orivex_close_video_viewer_button"
        visible: root.showsClose
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 8
        z: 1
        iconName: "utility/close"
        iconColor: Theme.palette.onSurface1
        Accessible.name: Theme.localized("QX_ACCESSIBILITY_CLOSE")
        onClicked: root.dismissRequested()
    }

    Column {
        anchors.centerIn: parent
        spacing: 16
        visible: loader.loadingState === VideoLoadingState.Idle || loader.loadingState === VideoLoadingState.Loading
        BusyIndicatorRing {
            objectName: "orivex_video_loading"
            anchors.horizontalCenter: parent.horizontalCenter
            scale: 1.5
        }
    }

    Item {
        objectName: "orivex_video_player"
        anchors.fill: parent
        visible: loader.loadingState === VideoLoadingState.Ready && String(loader.playerSource) !== ""

        MediaPlayer {
            id: player
            objectName: "orivex_video_media_player"
            source: loader.playerSource
            videoOutput: output
            audioOutput: AudioOutput {}
        }
        VideoOutput {
            id: output
            objectName: "orivex_video_output"
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectFit
        }
        VideoControls {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            player: player
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 12
        visible: loader.loadingState === VideoLoadingState.Error
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "utility/warning"
            size: 40
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Text {
            objectName: "orivex_video_error"
            width: parent.width
            text: loader.errorText
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: Theme.bodyScale2Regular.family
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
