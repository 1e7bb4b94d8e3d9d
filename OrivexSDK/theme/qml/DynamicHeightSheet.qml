import QtQuick
import QtQuick.Controls
import Orivex.Theme

// A bottom sheet whose height follows its content during one presentation:
// the estimate only grows (a later, smaller measurement never shrinks it), a
// measurement of 0 counts as `minHeight`, and the sheet is never lower than
// `minHeight`. Each close resets the estimate and emits `dismissed`. As the
// root of a sheet a view presents (SheetPresenter) it is let go once it has
// closed.
Item {
    id: root

    property bool isPresented: false
    property real minHeight: 0
    default property alias content: holder.data

    readonly property real detentHeight: root.minHeight <= _private.estimate ? _private.estimate : root.minHeight
    readonly property real currentEstimate: _private.estimate
    readonly property alias popup: popup

    signal dismissed()

    // Feeds one measured content height (what the content reports).
    function reportHeight(h) {
        const n = h > 0 ? h : root.minHeight
        if (_private.estimate === 0 || n > _private.estimate)
            _private.estimate = n
    }

    QtObject {
        id: _private
        property real estimate: 0
    }

    onIsPresentedChanged: {
        if (!isPresented) {
            _private.estimate = 0
            root.dismissed()
        }
    }

    // Asked to close by its presenter: what it was shown for went.
    SheetPresenter.onCloseRequested: popup.dismiss()

    OrivexPopup {
        id: popup
        objectName: "dynamicHeightSheet"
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
            objectName: "dynamicHeightSheetBackground"
            color: Theme.palette.surface1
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
            clip: true
            Item {
                id: holder
                objectName: "dynamicHeightSheetContent"
                width: parent.width
                implicitHeight: childrenRect.height
                onImplicitHeightChanged: if (popup.visible) root.reportHeight(implicitHeight)
            }
        }
        onOpened: root.reportHeight(holder.implicitHeight)
    }
}
