import QtQuick
import Orivex.Theme

// The title bar of the kit's half-height sheets: the title on the leading
// side, a close button on the trailing side (a keyboard stop; Return and
// Space close too). The presenter owns the sheet and closes it on
// `closeRequested`.
Item {
    id: root

    required property string title

    signal closeRequested()

    QtObject {
        id: _private
        readonly property real height: 56
        readonly property real topPadding: 16
    }

    implicitWidth: 320
    implicitHeight: _private.height
    Accessible.role: Accessible.Heading
    Accessible.name: root.title

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.surface1
    }

    Text {
        id: titleText
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacing4
        anchors.right: closeButton.left
        anchors.top: parent.top
        anchors.topMargin: _private.topPadding
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacing4
        verticalAlignment: Text.AlignVCenter
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.palette.onSurface1
        font.family: Theme.fontFamily
        font.pixelSize: 20
        font.weight: Font.Medium
    }

    KeyboardButton {
        id: closeButton
        objectName: "marvane_close_half_sheet"
        width: 44
        height: 44
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing4 - 12
        anchors.verticalCenter: titleText.verticalCenter
        focusRadius: width / 2
        Accessible.name: Theme.localized("QX_ACCESSIBILITY_CLOSE")
        onClicked: root.closeRequested()

        Icon {
            anchors.centerIn: parent
            name: "utility/close"
            size: 20
            color: Theme.palette.onSurface3
            Accessible.ignored: true
        }
    }
}
