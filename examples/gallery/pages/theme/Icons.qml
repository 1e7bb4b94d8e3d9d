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

        // Numbered glyphs drawn as images: standard 28 and custom 65 with
        // their default colours, standard 98 with given colours, utility glyphs.
        Row {
            spacing: Theme.spacing3
            QuorIcon { font: QuorIcon.Standard; icon: 28; size: 20 }
            QuorIcon { font: QuorIcon.Custom; icon: 65; size: 20 }
            QuorIcon { font: QuorIcon.Standard; icon: 98; size: 32; foregroundColor: "white"; backgroundColor: Theme.palette.accent1 }
            QuorIcon { font: QuorIcon.Standard; icon: 0; size: 32 }
            QuorIcon { font: QuorIcon.Custom; icon: 0; size: 32 }
            QuorIcon { font: QuorIcon.Utility; icon: 188; size: 24 }
            QuorIcon { font: QuorIcon.Utility; icon: 98; size: 24 }
            QuorIcon { font: QuorIcon.Utility; icon: 53; size: 24 }
            QuorIcon { font: QuorIcon.Utility; icon: 116; size: 24; foregroundColor: Theme.palette.accent1 }
        }
    }
}
