import QtQuick
import Orivex.Theme

// The launcher's 24-point agent glyph in the agent's blue, or the host's own
// avatar image in its own colours.
Item {
    id: root

    // The host-configured avatar; empty shows the kit's glyph.
    property url avatarSource: ""
    property color tint: Theme.hex("#05628a")

    objectName: "blueVaelin"
    implicitWidth: 24
    implicitHeight: 24

    Image {
        visible: String(root.avatarSource) !== ""
        anchors.fill: parent
        source: SessionImages.source(root.avatarSource)
        fillMode: Image.PreserveAspectFit
        sourceSize.width: 48
        sourceSize.height: 48
    }
    Text {
        visible: String(root.avatarSource) === ""
        anchors.centerIn: parent
        text: "\u2726"
        color: root.tint
        font.pixelSize: 22
        font.family: Theme.fontFamily
    }
}
