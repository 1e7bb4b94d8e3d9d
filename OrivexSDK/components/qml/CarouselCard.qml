import QtQuick
import Orivex.Theme

// One carousel card: the image area (or a photo placeholder) and the title
// band; an accent border while selected and enabled.
Item {
    id: root
    property var item: ({})
    property real cardWidth: 205
    property real cardHeight: 253
    property bool selected: false
    property bool disabled: false
    property bool compact: false
    signal tapped()

    Rectangle {
        id: card
        objectName: "carouselCard_" + (root.item ? root.item.id : "")
        x: (root.width - width) / 2
        y: 4
        width: root.cardWidth
        height: root.cardHeight
        radius: 16
        clip: true
        color: Theme.palette.surfaceContainer1
        Accessible.role: Accessible.Button
        Accessible.name: root.item ? root.item.title : ""

        Rectangle {
            id: imageArea
            width: parent.width
            height: 206
            color: root.compact ? Qt.rgba(Theme.palette.onDisabled1.r, Theme.palette.onDisabled1.g, Theme.palette.onDisabled1.b, 0.5)
                                : Theme.palette.surfaceContainer2
            Image {
                id: image
                anchors.fill: parent
                source: root.item && root.item.imageUrl ? root.item.imageUrl : ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                visible: status === Image.Ready
            }
            Icon {
                anchors.centerIn: parent
                visible: image.status !== Image.Ready
                name: "utility/photo"
                size: 40
                color: Theme.palette.accent1
            }
        }
        Text {
            anchors.top: imageArea.bottom
            width: parent.width
            height: 47
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: root.item ? root.item.title : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.palette.onSurface2
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            font.letterSpacing: -0.4
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.tapped()
        }
    }
    Rectangle {
        x: card.x
        y: card.y
        width: card.width
        height: card.height
        radius: card.radius
        color: "transparent"
        border.width: root.selected && !root.disabled ? 2 : 0
        border.color: Theme.palette.accent1
        Behavior on border.width { NumberAnimation { duration: 250 } }
    }
}
