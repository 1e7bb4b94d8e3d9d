import QtQuick
import Orivex.Theme

// One numbered glyph of the design-system icon fonts drawn as the kit's
// icon images are: a standard or custom icon is a glyph (white unless
// `foregroundColor` is set) on a square rounded by a tenth of its side, in
// the icon's default colour unless `backgroundColor` is set; a utility icon
// is a glyph alone, in the default icon colour unless `foregroundColor` is
// set. The glyph is centred horizontally and starts at the top.
Item {
    id: root

    enum Font { Standard, Custom, Utility }

    property int font: QuorIcon.Utility
    // Glyph number (standard 0-100, custom 0-99, utility 0-228).
    property int icon: 0
    property real size: Theme.iconXSmall
    property color foregroundColor: "transparent"
    property color backgroundColor: "transparent"

    QtObject {
        id: _private
        readonly property bool square: root.font !== QuorIcon.Utility
        readonly property bool hasForeground: root.foregroundColor.a > 0
        readonly property bool hasBackground: root.backgroundColor.a > 0
        readonly property color background: hasBackground ? root.backgroundColor
                                             : (root.font === QuorIcon.Standard ? Theme.standardIconBackground(root.icon)
                                                                                : Theme.customIconBackground(root.icon))
        readonly property color foreground: hasForeground ? root.foregroundColor
                                                          : (square ? "white" : Theme.defaultIconColor())
        readonly property string family: root.font === QuorIcon.Standard ? Theme.standardIconFontFamily
                                         : root.font === QuorIcon.Custom ? Theme.customIconFontFamily
                                                                          : Theme.utilityIconFontFamily
    }

    objectName: "quorIcon"
    implicitWidth: root.size
    implicitHeight: root.size

    Rectangle {
        objectName: "quorIconBackground"
        anchors.fill: parent
        visible: _private.square
        radius: root.size / 10
        color: _private.background
    }

    Text {
        objectName: "quorIconGlyph"
        width: root.size
        height: root.size
        text: Theme.glyphAt(root.icon)
        font.family: _private.family
        font.pixelSize: Math.max(1, root.size)
        color: _private.foreground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignTop
        textFormat: Text.PlainText
    }
}
