import QtQuick
import QtQuick.Controls
import QtMultimedia
import Orivex.Theme
import Orivex.Media

// Play/pause and a position slider over the bottom of a video.
Rectangle {
    id: root

    required property MediaPlayer player

    height: 56
    color: Qt.rgba(0, 0, 0, 0.45)

    VideoPlaybackProgress {
        id: progress
        player: root.player
    }

    KeyboardButton {
        id: toggle
        objectName: "orivex_video_play_pause"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        focusRadius: Theme.radiusBorder2
        Accessible.name: root.player.playbackState === MediaPlayer.PlayingState ? Theme.localized("QX_ACCESSIBILITY_PAUSE_VIDEO") : Theme.localized("QX_ACCESSIBILITY_PLAY_VIDEO")
        onClicked: root.player.playbackState === MediaPlayer.PlayingState ? root.player.pause() : root.player.play()
        contentItem: Item {
            MediaGlyph {
                anchors.centerIn: parent
                glyph: root.player.playbackState === MediaPlayer.PlayingState ? MediaGlyph.Pause : MediaGlyph.Play
                size: 18
                color: "white"
            }
        }
    }
    Slider {
        objectName: "orivex_video_position"
        anchors.left: toggle.right
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        from: 0
        to: Math.max(1, progress.duration)
        value: progress.position
        enabled: root.player.seekable
        // A drag seeks and leaves the keyboard where it was; Tab reaches it
        // and the arrows seek.
        focusPolicy: Qt.TabFocus
        onMoved: progress.seek(value)
        Accessible.name: Theme.localized("QX_ACCESSIBILITY_VIDEO_POSITION")
    }
}
