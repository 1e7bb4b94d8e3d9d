import QtQuick
import Orivex.Theme
import Orivex.Components

// "marvane/carousel": a row of cards, the centred one selected; page dots
// below. The choice is recorded in the message's form data. Once the message
// is read-only and the choice confirmed, only the chosen card remains.
ComponentViewBase {
    id: root
    objectName: "carouselView"

    property CarouselModel model: null
    readonly property bool readOnly: formData ? formData.readOnly : false
    readonly property bool confirmed: readOnly && formData && formData.didConfirmChoice && model && model.items.length > 0

    readonly property real slotWidth: 213
    readonly property real cardWidth: 205
    readonly property real cardHeight: 253
    readonly property real rowHeight: 265
    readonly property real sideInset: Math.max(0, (width - slotWidth) / 2)

    implicitWidth: 375
    implicitHeight: column.implicitHeight

    Component.onCompleted: {
        model = CarouselModels.make(component)
        if (model.items.length > 0)
            model.record(formData, "")
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.surface1
    }

    Column {
        id: column
        width: root.width
        topPadding: 25

        ListView {
            id: row
            visible: !root.confirmed
            width: root.width
            height: visible ? root.rowHeight : 0
            orientation: ListView.Horizontal
            spacing: 13
            clip: true
            model: root.model ? root.model.items : []
            snapMode: ListView.SnapToItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            preferredHighlightBegin: root.sideInset
            preferredHighlightEnd: root.sideInset + root.slotWidth
            highlightMoveDuration: 250
            Connections {
                target: root.model
                function onSelectedItemIdChanged() {
                    if (root.model.selectedIndex >= 0 && row.currentIndex !== root.model.selectedIndex)
                        row.currentIndex = root.model.selectedIndex
                }
            }
            Component.onCompleted: currentIndex = root.model ? Math.max(0, root.model.selectedIndex) : 0
            onCurrentIndexChanged: {
                if (!root.model || currentIndex < 0 || currentIndex >= root.model.items.length)
                    return
                const id = root.model.items[currentIndex].id
                if (id !== root.model.selectedItemId) {
                    root.model.selectedItemId = id
                    root.model.record(root.formData, id)
                }
            }
            delegate: CarouselCard {
                required property var modelData
                required property int index
                item: modelData
                width: root.slotWidth
                height: root.rowHeight
                cardWidth: root.cardWidth
                cardHeight: root.cardHeight
                selected: root.model.selectedItemId === modelData.id
                disabled: root.readOnly
                onTapped: {
                    root.model.selectedItemId = modelData.id
                    root.model.record(root.formData, modelData.id)
                    row.currentIndex = index
                }
            }
        }

        Item {
            visible: root.confirmed
            width: root.width
            height: visible ? root.rowHeight : 0
            CarouselCard {
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.slotWidth
                height: root.rowHeight
                cardWidth: root.cardWidth
                cardHeight: root.cardHeight
                item: root.model && root.model.items.length > 0
                      ? root.model.items[Math.max(0, root.model.selectedIndex)] : ({ id: "", title: "", imageUrl: "" })
                selected: true
                disabled: true
                compact: true
            }
        }

        Row {
            visible: !root.confirmed && root.model && root.model.items.length >= 2
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 25
            spacing: 6
            Repeater {
                model: root.model ? root.model.items : []
                delegate: Rectangle {
                    required property var modelData
                    readonly property bool current: root.model.selectedItemId === modelData.id
                    width: 6
                    height: 6
                    radius: 3
                    color: Theme.palette.accent1
                    opacity: current ? 1 : 0.3
                    scale: current ? 1.2 : 1
                    Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
                }
            }
        }
    }
}
