import QtQuick
import Orivex.Theme

// SharedUIButton: every style enabled and disabled, both sizes, with icon,
// arrow and full width; the more button.
Rectangle {
    implicitWidth: 720
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing3

        Repeater {
            model: [
                { style: SharedUIButton.Brand, name: "Brand" },
                { style: SharedUIButton.Outline, name: "Outline" },
                { style: SharedUIButton.Base, name: "Base" },
                { style: SharedUIButton.Destructive, name: "Destructive" },
                { style: SharedUIButton.DestructiveOutline, name: "Destructive outline" },
                { style: SharedUIButton.Success, name: "Success" }
            ]
            delegate: Row {
                required property var modelData
                spacing: Theme.spacing3
                SharedUIButton { label: modelData.name; style: modelData.style }
                SharedUIButton { label: "Disabled"; style: modelData.style; enabled: false }
                SharedUIButton { label: "Small"; style: modelData.style; size: SharedUIButton.Small; icon: "utility/add" }
                SharedUIButton { label: "Options"; style: modelData.style; size: SharedUIButton.Small; withArrow: true }
                SharedUIButton { style: modelData.style; icon: "utility/refresh" }
            }
        }

        Row {
            spacing: Theme.spacing3
            Repeater {
                model: [SharedUIButton.Brand, SharedUIButton.Outline, SharedUIButton.Base]
                SharedUIButton {
                    required property int modelData
                    label: "Card theme"
                    style: modelData
                    palette: Theme.basePalette
                }
            }
        }

        SharedUIButton {
            label: "Ask a follow-up question"
            icon: "utility/chat"
            style: SharedUIButton.Outline
            fillsContainerWidth: true
        }

        Row {
            spacing: Theme.spacing3
            OrivexMoreButton {}
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "More button (44 × 44)"
                font: Theme.bodyScale1Regular
                color: Theme.palette.onSurface2
            }
        }
    }
}
