import QtQuick
import Orivex.Theme

// Shows a SharedUIToast over its parent's top edge and hides it `duration`
// milliseconds after it was first shown (2000 by default; tests use a short
// one). show() while a toast is up replaces its text and style and keeps the
// original deadline; the close glyph hides it at once.
Item {
    id: root

    property int duration: 2000
    property bool presented: false
    property int toastStyle: ToastStyle.Info
    property string message: ""
    property string actionMessage: ""
    readonly property alias timer: hideTimer

    signal actionTriggered()
    signal closed()

    function show(style, text, action) {
        root.toastStyle = style
        root.message = text
        root.actionMessage = action === undefined ? "" : action
        if (!root.presented) {
            root.presented = true
            hideTimer.restart()
        }
    }

    function hide() {
        root.presented = false
    }

    objectName: "toastPresenter"
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.top: parent ? parent.top : undefined
    anchors.margins: Theme.spacing4
    height: toast.implicitHeight
    z: 1000

    onPresentedChanged: if (!presented) hideTimer.stop()

    Timer {
        id: hideTimer
        objectName: "toastTimer"
        interval: root.duration
        onTriggered: root.presented = false
    }

    SharedUIToast {
        id: toast
        width: parent.width
        visible: root.presented
        opacity: root.presented ? 1 : 0
        toastStyle: root.toastStyle
        message: root.message
        actionMessage: root.actionMessage
        isPresented: root.presented
        onIsPresentedChanged: if (!isPresented) root.presented = false
        onClosed: {
            root.presented = false
            root.closed()
        }
        onActionTriggered: root.actionTriggered()
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
