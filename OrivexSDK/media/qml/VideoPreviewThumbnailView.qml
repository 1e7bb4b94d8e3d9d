import QtQuick
import Orivex.Theme
import Orivex.Media

// A video's first frame in a tile rounded by 8: the frame (or a placeholder)
// under a 0.3 black dimming layer with a 32-point play badge in the middle,
// and, when `removable`, a close button in the top trailing corner. The
// frame comes from the video's bytes or, without bytes, from its URL; the
// tile itself takes no tap.
Item {
    id: root

    // The video's bytes (used first), or its location.
    property var videoData: undefined
    property url url
    property string fileName: ""
    property size thumbnailSize: Qt.size(265, 180)
    property bool removable: false
    readonly property bool hasFrame: String(thumbnail.source) !== ""

    signal removeRequested()

    implicitWidth: root.thumbnailSize.width
    implicitHeight: root.thumbnailSize.height

    VideoPreviewThumbnail {
        id: thumbnail
        videoData: root.videoData !== undefined && root.videoData !== null ? root.videoData : new ArrayBuffer(0)
        url: root.url
        fileName: root.fileName
        thumbnailSize: root.thumbnailSize
    }

    Rectangle {
        objectName: "orivex_video_thumbnail_placeholder"
        anchors.fill: parent
        radius: 8
        color: Theme.palette.surfaceContainer2
        visible: !root.hasFrame
    }
    AttachmentImageItem {
        objectName: "orivex_video_thumbnail_frame"
        anchors.fill: parent
        radius: 8
        frame: thumbnail.frame
        visible: root.hasFrame
    }
    Rectangle {
        objectName: "orivex_video_thumbnail_dim"
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.3)
    }
    Rectangle {
        objectName: "orivex_video_thumbnail_badge"
        anchors.centerIn: parent
        width: 32
        height: 32
        radius: 16
        color: "#FAFAFA"
        MediaGlyph {
            anchors.centerIn: parent
            glyph: MediaGlyph.Play
            size: 16
            color: Theme.palette.onSurface3
        }
    }

    AttachmentRemoveButton {
        objectName: "video_preview_remove_button"
        visible: root.removable
        glyphColor: Theme.palette.accent2
        onClicked: root.removeRequested()
    }
}
