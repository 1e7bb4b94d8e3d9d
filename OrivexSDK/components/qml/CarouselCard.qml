import QtQuick
import Orivex.Theme

// One carousel card in its slot: the image area (or the photo placeholder)
// and the title band on a card with rounded corners and a soft shadow; an
// accent border while selected and enabled. A compact card (the confirmed
// choice) tints the image area and the title band.
Item {
    id: root
    property var item: ({})
    // The image provider the card's picture loads through; without one no
    // picture is asked for and the photo placeholder shows.
    property OrivexImageSource imageSource: null
    property real cardWidth: 201
    property real cardHeight: 253
    property real cornerRadius: 36
    property real imageCornerRadius: 30
    property real shadowRadius: 4
    property real shadowOffsetY: 4
    property bool selected: false
    property bool disabled: false
    property bool compact: false
    // The card the keyboard reaches by Tab (the row's chosen card, the
    // confirmed card); the others are reached by the arrow keys.
    property bool tabStop: false
    signal tapped()
    // Left (-1) or right (+1) was pressed on the card.
    signal stepRequested(int step)

    // Gives the keyboard to the card.
    function takeFocus(reason) {
        card.forceActiveFocus(reason === undefined ? Qt.OtherFocusReason : reason)
    }

    QtObject {
        id: _private
        readonly property real imageHeight: 206
        readonly property real titleHeight: 47
        readonly property color tint: root.compact ? Qt.rgba(Theme.palette.onDisabled1.r, Theme.palette.onDisabled1.g,
                                                             Theme.palette.onDisabled1.b, 0.5)
                                                   : "transparent"
        readonly property string imageUrl: root.item && root.item.imageUrl ? root.item.imageUrl : ""
        // The card's clip rounds the image's top corners by the larger radius.
        readonly property real imageRadius: Math.max(root.imageCornerRadius, root.cornerRadius)
    }

    implicitWidth: root.cardWidth + 2 * root.shadowRadius + 4
    implicitHeight: root.cardHeight + 2 * root.shadowRadius + root.shadowOffsetY

    // A soft shadow in onSurface1 at 0.25 opacity, offset down, spread over
    // the shadow radius in layers (no blur effect on Qt 6.4).
    Repeater {
        model: Math.max(1, Math.round(root.shadowRadius))
        delegate: Rectangle {
            required property int index
            readonly property real spread: index + 1
            x: card.x - spread
            y: card.y + root.shadowOffsetY - spread
            width: card.width + 2 * spread
            height: card.height + 2 * spread
            radius: root.cornerRadius + spread
            color: Theme.palette.onSurface1
            opacity: 0.25 / Math.max(1, Math.round(root.shadowRadius))
        }
    }

    Rectangle {
        id: card
        objectName: "carouselCard_" + (root.item ? root.item.id : "")
        x: (root.width - width) / 2
        y: root.shadowRadius
        width: root.cardWidth
        height: root.cardHeight
        radius: root.cornerRadius
        color: Theme.palette.surfaceContainer1
        Accessible.role: Accessible.Button
        Accessible.name: root.item ? root.item.title : ""
        Accessible.onPressAction: root.tapped()
        // A card that has the keyboard stays a stop until it lets it go.
        activeFocusOnTab: root.tabStop || activeFocus
        Keys.onReturnPressed: (event) => { event.accepted = true; root.tapped() }
        Keys.onEnterPressed: (event) => { event.accepted = true; root.tapped() }
        Keys.onSpacePressed: (event) => { event.accepted = true; root.tapped() }
        Keys.onLeftPressed: (event) => { event.accepted = true; root.stepRequested(-1) }
        Keys.onRightPressed: (event) => { event.accepted = true; root.stepRequested(1) }

        FocusRing {
            controlRadius: root.cornerRadius
        }

        Item {
            id: imageArea
            width: parent.width
            height: _private.imageHeight
            clip: true
            Rectangle {
                width: parent.width
                height: parent.height + _private.imageRadius
                radius: _private.imageRadius
                color: _private.tint
                Behavior on color { ColorAnimation { duration: 250; easing.type: Easing.InOutQuad } }
            }
            OrivexAsyncImage {
                id: image
                objectName: "carouselImage"
                anchors.fill: parent
                visible: _private.imageUrl !== "" && loaded
                url: _private.imageUrl
                imageSource: root.imageSource
                crop: true
                radius: _private.imageRadius
                corners: ImageView.TopLeft | ImageView.TopRight
                placeholder: Item {}
            }
            Icon {
                objectName: "carouselPhotoPlaceholder"
                anchors.centerIn: parent
                visible: _private.imageUrl !== "" && !image.loaded
                name: "utility/photo"
                size: 40
                color: Theme.palette.accent1
            }
        }
        Item {
            anchors.top: imageArea.bottom
            width: parent.width
            height: _private.titleHeight
            clip: true
            Rectangle {
                y: -root.cornerRadius
                width: parent.width
                height: parent.height + root.cornerRadius
                radius: root.cornerRadius
                color: _private.tint
                Behavior on color { ColorAnimation { duration: 250; easing.type: Easing.InOutQuad } }
            }
            Text {
                anchors.fill: parent
                leftPadding: root.cornerRadius / 3
                rightPadding: root.cornerRadius / 3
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
        }
        MouseArea {
            objectName: "carouselCardTap"
            anchors.fill: parent
            onClicked: root.tapped()
        }
    }
    Rectangle {
        objectName: "carouselSelectionBorder"
        x: card.x
        y: card.y
        width: card.width
        height: card.height
        radius: card.radius
        visible: !root.disabled
        color: "transparent"
        border.width: root.selected ? 2 : 0
        border.color: Theme.palette.accent1
        Behavior on border.width { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
    }
}
