import QtQuick
import Orivex.Theme

// Suggested utterances as chips in a row that scrolls sideways.
Flickable {
    id: root

    required property var utterances

    signal chosen(string utterance)

    implicitHeight: chips.implicitHeight + 2 * Theme.spacing2
    height: visible ? implicitHeight : 0
    contentWidth: chips.implicitWidth + 2 * Theme.spacing3
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: chips
        x: Theme.spacing3
        y: Theme.spacing2
        spacing: Theme.spacing2
        Repeater {
            model: root.utterances
            delegate: Rectangle {
                id: chip
                required property string modelData
                required property int index
                objectName: "orivex_recommended_utterance_" + index
                Accessible.name: modelData
                Accessible.role: Accessible.Button
                height: label.implicitHeight + 2 * Theme.spacing2
                width: Math.min(label.implicitWidth + 2 * Theme.spacing4, 280)
                radius: height / 2
                color: Theme.palette.surface1
                border.width: Theme.border1
                border.color: Theme.palette.accent1
                Text {
                    id: label
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, 280 - 2 * Theme.spacing4)
                    text: chip.modelData
                    font: Theme.bodyScaleBaseRegular
                    color: Theme.palette.accent1
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.chosen(chip.modelData)
                }
            }
        }
    }
}
