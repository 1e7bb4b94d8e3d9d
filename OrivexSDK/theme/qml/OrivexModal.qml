import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Orivex.Theme

// A scrolling modal page: a 56 px header with a close button over a body
// that scrolls. The modal is as high as its content (at least 56, at most
// 0.9 of the screen height, 256 before the first measurement); the title
// appears in the header once the body is scrolled. The close button emits
// `dismissRequested` for the presentation that holds the modal. A body
// taller than the modal is a keyboard stop that the desktop's keys scroll
// (the arrows, Page Up and Page Down, Space and Shift+Space, Home and End).
Item {
    id: root

    property string title: ""
    default property alias content: body.data
    readonly property bool showTitle: _private.showTitle
    readonly property real contentHeight: _private.contentHeight
    readonly property real maximumHeight: 0.9 * (Screen.height > 0 ? Screen.height : 800)
    readonly property alias flickable: flickable
    readonly property alias titleItem: titleText

    signal dismissRequested()

    QtObject {
        id: _private
        property bool showTitle: false
        property real contentHeight: 0

        function offsetChanged(v) {
            if (isNaN(v))
                return
            if (v >= 0 && showTitle)
                showTitle = false
            else if (v < 0 && !showTitle)
                showTitle = true
        }
    }

    objectName: "marvane_modal"
    implicitWidth: 375
    implicitHeight: _private.contentHeight > 0 ? Math.min(root.maximumHeight, Math.max(56, _private.contentHeight)) : 256
    Accessible.role: Accessible.Dialog
    Accessible.name: root.title
    // Escape from anywhere inside asks the presentation to close, like the
    // close button.
    Keys.onEscapePressed: root.dismissRequested()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.surface1
    }

    Flickable {
        id: flickable
        objectName: "modalBody"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        onContentYChanged: _private.offsetChanged(-contentY)
        activeFocusOnTab: contentHeight > height
        Accessible.role: Accessible.Pane
        Accessible.name: root.title
        Keys.onPressed: (event) => bodyKeys.press(event)
        // A page is the room below the header less a line.
        ScrollKeys {
            id: bodyKeys
            target: flickable
            page: Math.max(line, flickable.height - 56 - line)
        }

        Column {
            id: column
            width: flickable.width
            onHeightChanged: heightLater.schedule()
            DeferredCall {
                id: heightLater
                onTriggered: _private.contentHeight = column.height
            }
            Rectangle {
                objectName: "headerOffset"
                width: parent.width
                height: 56
                color: Theme.palette.surface1
            }
            Item {
                id: body
                width: parent.width
                implicitHeight: childrenRect.height
                height: implicitHeight
            }
        }
        Component.onCompleted: contentY = 0
    }

    // The body's mark, inside the modal's edges.
    FocusRing {
        target: flickable
        anchors.fill: flickable
        anchors.margins: 2
    }

    Rectangle {
        objectName: "modalHeader"
        width: parent.width
        height: 56
        color: Theme.palette.surface1

        Text {
            id: titleText
            objectName: "modalTitle"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 16 - 48
            elide: Text.ElideRight
            visible: opacity > 0
            opacity: _private.showTitle ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            text: root.title
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Medium
            color: Theme.palette.onSurface2
        }

        KeyboardButton {
            objectName: "modalClose"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            focusRadius: 22
            Accessible.name: Theme.localized("QX_CLOSE")
            onClicked: root.dismissRequested()
            Icon {
                anchors.centerIn: parent
                name: "utility/close"
                size: Theme.iconXSmall
                color: Theme.palette.onSurface3
            }
        }
    }
}
