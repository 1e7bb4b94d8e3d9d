import QtQuick
import Orivex.Theme

// A dynamic-height sheet presented over a page, sized to its content.
Rectangle {
    implicitWidth: 375
    implicitHeight: 360
    color: Theme.palette.surface2
    property bool ready: sheet.popup.opened

    Text {
        x: Theme.spacing4
        y: Theme.spacing4
        text: "Conversation"
        font: Theme.titlesScale3Semibold
        color: Theme.palette.onSurface1
    }

    DynamicHeightSheet {
        id: sheet
        anchors.fill: parent
        minHeight: 120
        isPresented: true
        Column {
            width: parent.width
            padding: Theme.spacing4
            spacing: Theme.spacing3
            Text {
                text: "Why wasn't this helpful?"
                font: Theme.bodyScale2Semibold
                color: Theme.palette.onSurface1
            }
            Repeater {
                model: ["Inaccurate", "Incomplete", "Inappropriate"]
                SharedUIButton {
                    required property string modelData
                    label: modelData
                    style: SharedUIButton.Outline
                    size: SharedUIButton.Small
                }
            }
        }
    }
}
