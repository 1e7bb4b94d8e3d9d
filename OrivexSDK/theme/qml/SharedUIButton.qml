import QtQuick
import Orivex.Theme

// The kit's themed push button: a pill with an optional leading icon, a
// label and an optional trailing down arrow. Disabled through `enabled`
// (also inherited from a disabled parent), which recolours it.
Item {
    id: root

    enum Style { Brand, Outline, Base, Destructive, DestructiveOutline, Success }
    enum Size { Normal, Small }

    // Shown verbatim; empty means no text.
    property string label: ""
    // Icon name ("utility/add"); empty means no icon.
    property string icon: ""
    property int size: SharedUIButton.Normal
    property bool fillsContainerWidth: false
    property int style: SharedUIButton.Brand
    property bool withArrow: false
    readonly property bool pressed: mouseArea.pressed

    // The colours to draw with; the cards pass Theme.basePalette.
    property var palette: Theme.palette

    signal clicked()

    QtObject {
        id: _private
        readonly property var p: root.palette
        readonly property bool small: root.size === SharedUIButton.Small
        readonly property real spacing: small ? Theme.spacing1 : Theme.spacing2
        readonly property real padding: small ? Theme.spacing2 : Theme.spacing4
        readonly property font font: small ? Theme.bodyScaleBaseSemibold : Theme.bodyScale2Semibold
        // The accent fill, or the deeper brand blue where the accent is too
        // light for its white label (the dark palette).
        readonly property color brandFill: Theme.contrastRatio(p.onAccent1, p.accent1) >= 4.5 ? p.accent1
                                                                                             : p.brandBase50
        // The label's token where it reads (4.5:1) on the fill, else the
        // first of the fallbacks that does: some tokens barely differ from
        // their fill (accent2 on surfaceContainer1 in the light palette).
        function readable(preferred, background, fallbacks) {
            for (const candidate of [preferred].concat(fallbacks)) {
                if (Theme.contrastRatio(candidate, background) >= 4.5)
                    return candidate
            }
            return Theme.readableOn(background)
        }
        readonly property var colors: {
            const on = root.enabled
            switch (root.style) {
            case SharedUIButton.Outline:
                return on ? [p.surfaceContainer1, readable(p.accent2, p.surfaceContainer1,
                                                           [Theme.basePalette.accent2, p.onSurface1]), p.border2]
                          : [p.disabledContainer1, p.onDisabled1, p.borderDisabled1]
            case SharedUIButton.Base:
                return on ? [p.surfaceContainer1, readable(p.accent2, p.surfaceContainer1,
                                                           [Theme.basePalette.accent2, p.onSurface1]), "transparent"]
                          : [p.disabledContainer1, p.onDisabled1, "transparent"]
            case SharedUIButton.Destructive:
                return on ? [p.errorContainer1, readable(p.onError1, p.errorContainer1, [p.error1, p.borderError1]),
                             p.borderError1]
                          : [p.disabledContainer2, p.onDisabled2, "transparent"]
            case SharedUIButton.DestructiveOutline:
                return on ? [p.surfaceContainer1, readable(p.onError1, p.surfaceContainer1,
                                                           [p.error1, p.errorContainer1]), p.borderError1]
                          : [p.disabledContainer1, p.onDisabled1, p.borderDisabled1]
            case SharedUIButton.Success:
                return on ? [p.successContainer1, readable(p.onSuccess1, p.successContainer1, [p.onSurface1]),
                             p.borderSuccess1]
                          : [p.disabledContainer2, p.onDisabled2, "transparent"]
            default:
                return on ? [brandFill, p.onAccent1, "transparent"]
                          : [p.disabledContainer2, p.onDisabled2, "transparent"]
            }
        }
        readonly property color background: colors[0]
        readonly property color foreground: colors[1]
        readonly property color border: colors[2]
    }

    readonly property color backgroundColor: _private.background
    readonly property color foregroundColor: _private.foreground
    readonly property color borderColor: _private.border

    objectName: "button"
    implicitWidth: content.implicitWidth + 2 * _private.padding
    implicitHeight: Math.max(content.implicitHeight, Theme.iconXxSmall) + 2 * _private.padding
    width: root.fillsContainerWidth && parent ? parent.width : implicitWidth
    opacity: mouseArea.pressed ? 0.7 : 1.0

    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: if (root.enabled) root.clicked()
    activeFocusOnTab: (root.enabled && root.visible) || root.activeFocus
    Keys.onSpacePressed: (event) => { event.accepted = true; root.clicked() }
    Keys.onReturnPressed: (event) => { event.accepted = true; root.clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; root.clicked() }

    FocusRing { controlRadius: background.radius }

    Rectangle {
        id: background
        objectName: "buttonBackground"
        anchors.fill: parent
        radius: Math.min(Theme.radiusBorderCircle, height / 2)
        color: _private.background
        border.width: Theme.border1
        border.color: _private.border
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: _private.spacing

        SharedUIUtilityIcon {
            objectName: "buttonIcon"
            visible: root.icon !== ""
            name: root.icon !== "" ? root.icon : "utility/add"
            iconSize: Theme.iconXxSmall
            hasTint: true
            tint: _private.foreground
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "buttonLabel"
            visible: root.label !== ""
            text: root.label
            textFormat: Text.PlainText
            font: _private.font
            color: _private.foreground
            rightPadding: root.withArrow ? Theme.spacing2 : 0
            anchors.verticalCenter: parent.verticalCenter
        }
        Item {
            visible: root.withArrow
            implicitWidth: arrow.implicitWidth + Theme.spacing2
            implicitHeight: arrow.implicitHeight
            anchors.verticalCenter: parent.verticalCenter
            SharedUIUtilityIcon {
                id: arrow
                objectName: "buttonArrow"
                x: Theme.spacing2
                name: "utility/down"
                iconSize: Theme.iconXxSmall
                hasTint: true
                tint: _private.foreground
            }
        }
    }

    MouseArea {
        id: mouseArea
        objectName: "buttonMouseArea"
        anchors.fill: parent
        enabled: root.enabled
        onClicked: root.clicked()
    }
}
