import QtQuick
import Orivex.Theme

// A design-system icon by name ("utility/down"; ":" works as "/"). The first
// path component is the category: action icons are white glyphs on a circle,
// standard and custom icons white glyphs on a rounded square, utility and
// doctype icons glyphs tinted with `color` on no background. A name without
// a known category shows nothing; an unknown icon shows the check mark.
Item {
    id: root

    required property string name
    // Side in pixels; one of the Theme.icon* sizes.
    property real size: Theme.iconMedium
    property color color: Theme.palette.contrastTertiary
    property bool checkboxState: false
    property bool checked: false

    readonly property string normalizedName: root.name.replace(/:/g, "/")
    readonly property string category: root.checkboxState ? "checkbox" : root.normalizedName.split("/")[0]

    QtObject {
        id: _private
        readonly property var insetFactors: ({ "action": 5 / 24, "custom": 0, "doctype": 0, "standard": 0,
                                               "utility": 0, "checkbox": 2 / 11 })
        readonly property var radiusFactors: ({ "action": -1, "custom": 0.1, "doctype": 0, "standard": 0.1,
                                                "utility": 0, "checkbox": 2 / 11 })
        readonly property bool known: insetFactors[root.category] !== undefined
        readonly property bool filled: root.category === "action" || root.category === "custom"
                                       || root.category === "standard"
                                       || (root.category === "checkbox" && (!root.checkboxState || root.checked))
        readonly property real inset: known ? root.size * insetFactors[root.category] : 0
        readonly property real radius: {
            if (!known)
                return 0
            const f = radiusFactors[root.category]
            return f < 0 ? root.size / 2 : root.size * f
        }
        readonly property color tint: {
            if (root.checkboxState && !root.checked)
                return "transparent"
            return filled ? "white" : root.color
        }
    }

    objectName: "FlarionDesignSystem.quorIcon." + root.normalizedName
    implicitWidth: root.size
    implicitHeight: root.size
    visible: _private.known

    Rectangle {
        anchors.fill: parent
        radius: _private.radius
        color: _private.filled ? root.color : "transparent"
        border.width: root.checkboxState && !root.checked ? root.size / 11 : 0
        border.color: "white"
    }

    Text {
        anchors.fill: parent
        anchors.margins: _private.inset
        text: Theme.iconGlyph(root.normalizedName)
        font.family: Theme.iconFontFamily(root.normalizedName)
        font.pixelSize: Math.max(1, root.size - 2 * _private.inset)
        color: _private.tint
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        renderType: Text.QtRendering
    }
}
