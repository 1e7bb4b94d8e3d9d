import QtQuick
import QtQuick.Controls
import Orivex.Theme

// A bottom sheet sized to its content with one fixed height. Until the
// content has been measured it is `estimatedHeight` high, or the fallback
// height (56) when that is 0; a measured height of 0 also gives the
// fallback. The estimate is kept across presentations. Put it inside the
// view that presents it, or make it the root of a sheet that a view presents
// (SheetPresenter), which is let go once it has closed; `isPresented` is the
// presenter's flag (cleared when the user dismisses the sheet).
Item {
    id: root

    property bool isPresented: false
    property real estimatedHeight: 0
    property color backgroundColor: Theme.palette.surface1
    default property alias content: holder.data

    readonly property real fallbackHeight: 56
    readonly property real detentHeight: _private.estimate > 0 ? _private.estimate : root.fallbackHeight
    readonly property real currentEstimate: _private.estimate
    readonly property alias popup: popup

    QtObject {
        id: _private
        property real estimate: root.estimatedHeight

        function measured(h) {
            estimate = h > 0 ? h : root.fallbackHeight
        }
    }

    Component.onCompleted: if (_private.estimate === 0) _private.estimate = root.fallbackHeight

    // Asked to close by its presenter: what it was shown for went.
    SheetPresenter.onCloseRequested: popup.dismiss()

    OrivexPopup {
        id: popup
        objectName: "compatibleSheet"
        parent: Overlay.overlay
        visible: root.isPresented
        modal: true
        padding: 0
        width: parent ? parent.width : 0
        height: root.detentHeight
        x: 0
        y: parent ? parent.height - height : 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: {
            root.isPresented = false
            root.SheetPresenter.finished()
        }
        background: Rectangle {
            objectName: "compatibleSheetBackground"
            color: root.backgroundColor
            radius: Theme.radiusBorder4
            // The edge stays visible over a dark page behind the dimming.
            border.width: Theme.border1
            border.color: Theme.palette.border1
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
            }
        }
        Item {
            anchors.fill: parent
            Item {
                id: holder
                objectName: "compatibleSheetContent"
                width: parent.width
                implicitHeight: childrenRect.height
                onImplicitHeightChanged: if (popup.visible) _private.measured(implicitHeight)
            }
        }
        onOpened: _private.measured(holder.implicitHeight)
    }
}
