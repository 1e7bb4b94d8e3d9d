import QtQuick
import Orivex.Theme

// "marvane/attachment" until the media module's tile is handed in
// (ComponentViewProvider::setBuiltinView): the file's name and type. A
// component without a text "url", "name" and "mimeType" shows nothing.
ComponentViewBase {
    id: root
    objectName: "attachmentView"
    readonly property bool valid: typeof componentProperties.url === "string"
                                  && typeof componentProperties.name === "string"
                                  && typeof componentProperties.mimeType === "string"
    implicitWidth: 320
    implicitHeight: valid ? tile.height : 0
    Rectangle {
        id: tile
        visible: root.valid
        width: Math.min(root.width, 280)
        height: column.implicitHeight + 2 * Theme.spacing3
        radius: Theme.radiusBorder2
        color: Theme.palette.surfaceContainer2
        Row {
            x: Theme.spacing3
            y: Theme.spacing3
            spacing: Theme.spacing2
            Icon { name: "utility/attach"; size: Theme.iconSmall; color: Theme.palette.onSurface3 }
            Column {
                id: column
                Text {
                    width: tile.width - 3 * Theme.spacing3 - Theme.iconSmall
                    text: root.valid ? root.componentProperties.name : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: Theme.palette.onSurface1
                    font: Theme.bodyScaleBaseSemibold
                }
                Text {
                    text: root.valid ? root.componentProperties.mimeType : ""
                    textFormat: Text.PlainText
                    color: Theme.palette.onSurface3
                    font: Theme.bodyScaleNeg1Regular
                }
            }
        }
    }
}
