import QtQuick
import Orivex.Theme
import Orivex.Messages

// The 32-point picture beside an answer. For the AI agent: the host's agent
// image at its own size, else the kit's avatar on an accent square. For a
// human representative: the host's image fitted and rounded, else the
// standard glyph 98 on its accent square.
Item {
    id: root

    property bool isHumanAgent: false

    readonly property bool showsHostImage: root.isHumanAgent ? String(RowSupport.repAvatarSource) !== ""
                                                             : RowSupport.agentAvatarIsHost

    width: 32
    height: 32
    objectName: "responseAvatar"
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        visible: !root.showsHostImage
        radius: 8
        color: root.isHumanAgent ? Theme.palette.accent4 : Theme.palette.accent3
    }
    Image {
        objectName: "avatarImage"
        anchors.centerIn: parent
        visible: !root.isHumanAgent
        width: 32
        height: 32
        source: SessionImages.source(root.isHumanAgent ? "" : RowSupport.agentAvatarSource)
        // The kit's image is drawn at 32 points (its file holds four times
        // that); a host's image keeps its own size, never shrunk.
        sourceSize: RowSupport.agentAvatarIsHost ? undefined : Qt.size(64, 64)
        fillMode: RowSupport.agentAvatarIsHost ? Image.Pad : Image.PreserveAspectFit
        smooth: true
    }
    // Fitted into the square and clipped to its rounded corners.
    ImageView {
        objectName: "repAvatarImage"
        anchors.fill: parent
        visible: root.isHumanAgent && root.showsHostImage
        source: root.isHumanAgent ? RowSupport.repAvatarSource : ""
        radius: 8
    }
    QuorIcon {
        objectName: "repAvatarGlyph"
        anchors.centerIn: parent
        visible: root.isHumanAgent && !root.showsHostImage
        font: QuorIcon.Standard
        icon: 98
        size: 32
        foregroundColor: Theme.palette.accent3
        backgroundColor: Theme.palette.accent4
    }
}
