import QtQuick
import Orivex.Theme

// Where a waiting customer stands in the queue or how long the wait is: a
// tinted card with a clock, the main text and an optional second line.
// `primaryText` is styled text made by the container's view model (all of it
// escaped, the emphasised part in <b>); `secondaryText` is plain text.
Item {
    id: root

    required property string primaryText
    property var secondaryText: undefined

    objectName: "estimatedWaitBanner"
    implicitWidth: 390
    implicitHeight: card.height

    Rectangle {
        id: card
        x: 16
        width: root.width - 32
        height: column.implicitHeight + 30
        radius: 15
        color: Theme.palette.accentContainer1

        Column {
            id: column
            x: 20
            y: 15
            width: parent.width - 40
            spacing: 8
            Row {
                width: parent.width
                spacing: 8
                Icon {
                    objectName: "estimatedWaitClock"
                    anchors.verticalCenter: parent.verticalCenter
                    name: "utility/clock"
                    size: 22
                    color: Theme.palette.onSurface1
                }
                Text {
                    objectName: "estimatedWaitText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 30
                    text: root.primaryText
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                    lineHeight: font.pixelSize + 3
                    lineHeightMode: Text.FixedHeight
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.letterSpacing: -0.4
                    color: Theme.palette.onSurface1
                }
            }
            Text {
                objectName: "estimatedWaitSecondary"
                visible: root.secondaryText !== undefined && root.secondaryText !== null
                leftPadding: 30
                width: parent.width
                text: visible ? root.secondaryText : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.letterSpacing: -0.4
                color: Theme.palette.onSurface1
            }
        }
    }
}
