import QtQuick
import Orivex.Theme

// Utility icons in every size, and the filled categories.
Rectangle {
    implicitWidth: column.implicitWidth + 2 * Theme.spacing4
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        spacing: Theme.spacing3

        Repeater {
            model: [Theme.iconXxxSmall, Theme.iconXxSmall, Theme.iconXSmall, Theme.iconSmall, Theme.iconMedium,
                    Theme.iconLarge, Theme.iconXLarge]
            delegate: Row {
                required property real modelData
                spacing: Theme.spacing2
                Text {
                    width: 28
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData
                    font: Theme.bodyScaleNeg1Regular
                    color: Theme.palette.onSurface3
                }
                Repeater {
                    model: ["utility/close", "utility/down", "utility/check", "utility/info", "utility/error",
                            "utility/success", "utility/warning", "utility/like", "utility/dislike",
                            "utility/new_window", "utility/copy", "utility/refresh", "utility/threedots",
                            "utility/sparkles"]
                    delegate: Icon {
                        required property string modelData
                        name: modelData
                        size: parent.modelData
                    }
                }
            }
        }

        Row {
            spacing: Theme.spacing3
            Icon { name: "action:new_window"; size: Theme.iconLarge; color: Theme.palette.accent1 }
            Icon { name: "standard/account"; size: Theme.iconLarge; color: Theme.palette.accent6 }
            Icon { name: "custom/case"; size: Theme.iconLarge; color: Theme.palette.errorBase50 }
            Icon { name: "utility/chat"; size: Theme.iconLarge; color: Theme.palette.accent1 }
            Icon { name: "doctype/file"; size: Theme.iconLarge }
        }
    }
}
