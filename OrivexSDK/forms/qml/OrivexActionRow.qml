import QtQuick
import Orivex.Core
import Orivex.Theme

// One action line: the icon (the action's image, else its icon URL through
// the image source, else the fallback glyph; over a 32-point circle when the
// action has a background colour), the title and the subtitle, a new-window
// glyph for external links, and a divider unless it is the last row. A tap
// (click, Enter, Space or the accessibility press) runs the action once.
Item {
    id: root

    required property OrivexActionInfo actionInfo
    property OrivexImageSource imageSource: null
    property bool isLast: false
    property string rowAccessibilityId: ""

    readonly property bool hasSubtitle: root.actionInfo !== null && root.actionInfo.hasSubtitle
    readonly property bool hasBackdrop: root.actionInfo !== null && root.actionInfo.hasImageBackgroundColor
    // "image", "url" or "fallback": what the icon area draws.
    readonly property string iconContent: {
        if (root.actionInfo === null)
            return "fallback"
        if (root.actionInfo.hasImage && root.actionInfo.imageName !== ""
                && !root.actionInfo.imageName.startsWith("bundle:"))
            return "image"
        if (!root.actionInfo.hasImage && String(_private.parsedUrl) !== "" && root.imageSource !== null)
            return "url"
        return "fallback"
    }

    QtObject {
        id: _private
        readonly property url parsedUrl: {
            const text = root.actionInfo ? root.actionInfo.iconUrl.trim() : ""
            return /^[a-zA-Z][a-zA-Z0-9+.-]*:\S+$/.test(text) ? text : ""
        }
        // Title and subtitle, those that are not empty, joined by ", ".
        function titleAndSubtitle(): string {
            if (!root.actionInfo)
                return ""
            const title = root.actionInfo.title
            const subtitle = root.actionInfo.subtitle
            return title !== "" && subtitle !== "" ? title + ", " + subtitle : title + subtitle
        }
        function run() {
            if (root.actionInfo)
                root.actionInfo.trigger()
        }
    }

    objectName: root.hasSubtitle ? "marvane_record_reference_action" : root.rowAccessibilityId
    implicitWidth: 360
    implicitHeight: button.height + (root.isLast ? 0 : 1)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.actionInfo && root.actionInfo.accessibilityButtonLabel !== ""
                     ? root.actionInfo.accessibilityButtonLabel
                     : _private.titleAndSubtitle()
    Accessible.onPressAction: _private.run()
    Keys.onReturnPressed: _private.run()
    Keys.onEnterPressed: _private.run()
    Keys.onSpacePressed: _private.run()

    Rectangle {
        id: button
        objectName: "actionRowButton"
        width: root.width
        height: Math.max(root.hasSubtitle ? 76 : 56, content.implicitHeight)
        color: Theme.palette.surface1
        border.width: root.KeyboardFocus.visual ? 2 : 0
        border.color: Theme.palette.accent1

        Row {
            id: content
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: root.hasBackdrop ? 6 : 12
            leftPadding: root.hasBackdrop ? -6 : 0

            Item {
                id: iconArea
                objectName: "actionRowIcon"
                width: root.hasBackdrop ? 32 : 20
                height: width
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true

                Rectangle {
                    objectName: "actionRowBackdrop"
                    visible: root.hasBackdrop
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    radius: 16
                    color: root.hasBackdrop ? root.actionInfo.imageBackgroundColor : "transparent"
                }
                Icon {
                    objectName: "actionRowImage"
                    visible: root.iconContent === "image"
                    anchors.centerIn: parent
                    name: root.iconContent === "image" ? root.actionInfo.imageName : "utility/fallback"
                    size: 20
                    color: Theme.palette.onSurface3
                }
                Loader {
                    objectName: "actionRowUrlIcon"
                    active: root.iconContent === "url"
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    sourceComponent: OrivexAsyncImage {
                        url: _private.parsedUrl
                        imageSource: root.imageSource
                        placeholder: Item {
                            Icon {
                                anchors.centerIn: parent
                                name: "utility/fallback"
                                size: 20
                                color: Theme.palette.onSurface3
                            }
                        }
                    }
                }
                Icon {
                    objectName: "actionRowFallback"
                    visible: root.iconContent === "fallback"
                    anchors.centerIn: parent
                    name: "utility/fallback"
                    size: 20
                    color: Theme.palette.onSurface3
                }
            }

            Column {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                width: content.width - iconArea.width - content.spacing
                       - (external.visible ? external.width + content.spacing : 0)
                spacing: 4
                Text {
                    objectName: "actionRowTitle"
                    width: parent.width
                    text: root.actionInfo ? root.actionInfo.title : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    color: root.hasSubtitle ? Theme.palette.onSurface2 : Theme.palette.onSurface1
                }
                Text {
                    objectName: "actionRowSubtitle"
                    visible: root.hasSubtitle
                    width: parent.width
                    text: root.actionInfo ? root.actionInfo.subtitle : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    color: Theme.palette.onSurface2
                }
            }
            Icon {
                id: external
                objectName: "actionRowExternal"
                visible: root.actionInfo !== null && root.actionInfo.isExternalLink
                anchors.verticalCenter: parent.verticalCenter
                name: "utility/new_window"
                size: 16
                color: Theme.palette.onSurface3
                Accessible.ignored: true
            }
        }

        // A tap runs the action and leaves the keyboard where it was.
        MouseArea {
            anchors.fill: parent
            onClicked: _private.run()
        }
    }

    Rectangle {
        objectName: "actionRowDivider"
        visible: !root.isLast
        y: button.height
        width: root.width
        height: 1
        color: Theme.palette.border1
        Accessible.ignored: true
    }
}
