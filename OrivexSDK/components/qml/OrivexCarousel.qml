import QtQuick
import Orivex.Theme
import Orivex.Components

// "marvane/carousel": a row of cards that snaps a card to the centre; the
// card under the centre as the row scrolls, or a tapped card, is the choice,
// and every choice is recorded in the message's form data. The row's edges
// fade into the background; page dots below. Once the message is read-only
// and the choice confirmed, only the chosen card remains.
BuiltComponentView {
    id: root
    objectName: "carouselView"

    readonly property OrivexCarouselViewModel model: built
    readonly property bool readOnly: formData ? formData.readOnly : false
    readonly property bool confirmed: readOnly && formData && formData.didConfirmChoice && model
                                      && model.items.length > 0
    readonly property var confirmedItem: model && model.items.length > 0
                                         ? model.items[Math.max(0, model.selectedIndex)] : ({ id: "", title: "", imageUrl: "" })
    readonly property OrivexImageSource imageSource: viewProvider ? viewProvider.imageSource : null

    readonly property real cardWidth: 201
    readonly property real cardHeight: 253
    readonly property real cardSpacing: 13
    readonly property real shadowRadius: 4
    readonly property real shadowOffsetY: 4
    readonly property real slotWidth: cardWidth + 2 * shadowRadius + 4
    readonly property real pitch: slotWidth + cardSpacing
    readonly property real rowHeight: 2 * shadowRadius + cardHeight + shadowOffsetY
    readonly property real sideInset: Math.max(0, (width - slotWidth) * 0.5)
    // The row's position as the selection reads it: 0 at the start,
    // decreasing as later cards scroll in (the first card starts at the
    // side inset).
    readonly property real scrollPosition: -(row.contentX - row.originX)

    QtObject {
        id: _private
        readonly property real topPadding: 25
        readonly property real dotSize: 6
        readonly property real dotSpacing: 6
        property bool appeared: false

        function showSelected() {
            if (root.model && root.model.selectedIndex > 0)
                row.positionAt(root.model.selectedIndex)
        }

        // The keyboard's arrow on a card: the card beside it is chosen, the
        // row brought to it and the keyboard moved onto it.
        function step(from, by) {
            if (!root.model || root.confirmed)
                return
            const index = Math.max(0, Math.min(root.model.items.length - 1, from + by))
            if (index === from)
                return
            row.positionAt(index)
            row.forceLayout()
            const beside = row.itemAtIndex(index) as CarouselCard
            if (beside)
                beside.takeFocus(Qt.TabFocusReason)
            root.model.selectedItemId = root.model.items[index].id
        }

        function selectAt(position) {
            if (!root.model || root.confirmed)
                return
            const index = root.model.indexForOffset(position, root.sideInset, root.pitch, root.model.items.length)
            if (index < 0)
                return
            const id = root.model.items[index].id
            if (id !== root.model.selectedItemId)
                root.model.selectedItemId = id
        }
    }

    implicitWidth: 375
    implicitHeight: column.implicitHeight

    onStateArrived: settle(CarouselModels.make(component))
    // Each state's model records the choice it shows, as the first one did
    // on appearing; a choice past the first card (an earlier answer, or the
    // user's, kept from an earlier state) starts the row at its card once
    // the row has taken the new cards.
    onModelChanged: {
        if (model && model.items.length > 0) {
            model.record(formData, root.confirmed ? root.confirmedItem.id : "")
            if (model.selectedIndex > 0)
                Qt.callLater(_private.showSelected)
        }
        _private.appeared = true
    }

    Connections {
        target: root.model
        function onSelectedItemIdChanged() { root.model.record(root.formData, root.model.selectedItemId) }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.surface1
    }

    Column {
        id: column
        width: root.width
        topPadding: _private.topPadding

        Item {
            objectName: "carouselRowArea"
            visible: !root.confirmed
            width: root.width
            height: visible ? root.rowHeight : 0

            ListView {
                id: row
                objectName: "carouselRow"
                anchors.fill: parent
                orientation: ListView.Horizontal
                spacing: root.cardSpacing
                boundsBehavior: Flickable.StopAtBounds
                // Cards (and their pictures) only while browsing: a confirmed
                // carousel shows the chosen card alone.
                model: root.model && !root.confirmed ? root.model.items : []
                header: Item { width: root.sideInset; height: 1 }
                footer: Item { width: root.sideInset; height: 1 }
                snapMode: ListView.SnapToItem
                highlightRangeMode: ListView.ApplyRange
                preferredHighlightBegin: root.sideInset
                preferredHighlightEnd: root.sideInset + root.slotWidth
                onContentXChanged: if (_private.appeared && (moving || flicking || dragging)) _private.selectAt(root.scrollPosition)
                onMovementEnded: _private.selectAt(root.scrollPosition)
                function positionAt(index: int) {
                    contentX = originX + index * root.pitch
                }
                delegate: CarouselCard {
                    required property var modelData
                    required property int index
                    width: root.slotWidth
                    height: root.rowHeight
                    item: modelData
                    imageSource: root.imageSource
                    cardWidth: root.cardWidth
                    cardHeight: root.cardHeight
                    shadowRadius: root.shadowRadius
                    shadowOffsetY: root.shadowOffsetY
                    selected: root.model.selectedItemId === modelData.id
                    disabled: root.readOnly
                    tabStop: selected || (index === 0 && root.model.selectedIndex < 0)
                    onTapped: root.model.selectedItemId = modelData.id
                    onStepRequested: (by) => _private.step(index, by)
                }
            }

            // Edge fades over the side insets; they take no input.
            Rectangle {
                objectName: "carouselFadeLeft"
                width: root.sideInset
                height: parent.height
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Theme.palette.surface1 }
                    GradientStop { position: 0.5; color: Qt.rgba(Theme.palette.surface1.r, Theme.palette.surface1.g,
                                                                 Theme.palette.surface1.b, 0.6) }
                    GradientStop { position: 1.0; color: Qt.rgba(Theme.palette.surface1.r, Theme.palette.surface1.g,
                                                                 Theme.palette.surface1.b, 0) }
                }
            }
            Rectangle {
                objectName: "carouselFadeRight"
                x: parent.width - width
                width: root.sideInset
                height: parent.height
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Qt.rgba(Theme.palette.surface1.r, Theme.palette.surface1.g,
                                                                 Theme.palette.surface1.b, 0) }
                    GradientStop { position: 0.5; color: Qt.rgba(Theme.palette.surface1.r, Theme.palette.surface1.g,
                                                                 Theme.palette.surface1.b, 0.6) }
                    GradientStop { position: 1.0; color: Theme.palette.surface1 }
                }
            }
        }

        Item {
            objectName: "carouselConfirmed"
            visible: root.confirmed
            width: root.width
            height: visible ? root.cardHeight + 2 + 4 + 2 * root.shadowRadius : 0
            onVisibleChanged: {
                if (visible && root.model)
                    root.model.record(root.formData, root.confirmedItem.id)
            }
            // Built once the choice is confirmed: until then no card of it
            // exists to ask for the chosen item's picture.
            Loader {
                id: confirmedLoader
                anchors.horizontalCenter: parent.horizontalCenter
                y: 2
                active: root.confirmed
                onLoaded: enter.restart()
                sourceComponent: CarouselCard {
                    width: root.slotWidth
                    height: root.rowHeight
                    cardWidth: root.cardWidth
                    cardHeight: root.cardHeight
                    imageSource: root.imageSource
                    item: root.confirmedItem
                    selected: true
                    disabled: root.readOnly
                    compact: true
                    tabStop: true
                }
            }
            ParallelAnimation {
                id: enter
                NumberAnimation { target: confirmedLoader.item; property: "scale"; from: 0.9; to: 1; duration: 300
                                  easing.type: Easing.InOutQuad }
                NumberAnimation { target: confirmedLoader.item; property: "opacity"; from: 0; to: 1; duration: 300
                                  easing.type: Easing.InOutQuad }
            }
        }

        Row {
            objectName: "carouselDots"
            visible: !root.confirmed && root.model !== null && root.model.items.length >= 2
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: _private.topPadding
            spacing: _private.dotSpacing
            Repeater {
                model: root.model ? root.model.items : []
                delegate: Rectangle {
                    required property var modelData
                    readonly property bool current: root.model.selectedItemId === modelData.id
                    width: _private.dotSize
                    height: _private.dotSize
                    radius: _private.dotSize / 2
                    color: Theme.palette.accent1
                    opacity: current ? 1 : 0.3
                    scale: current ? 1.2 : 1
                    Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
                    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
                }
            }
        }
    }
}
