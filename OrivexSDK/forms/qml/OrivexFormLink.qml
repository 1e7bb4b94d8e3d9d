import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Forms

// The compact button of a "marvane/formLink" component: names the form and
// asks the message's form data to open it. A submitted pre-chat form's link
// is disabled and half transparent. The whole width the link is given takes
// the tap (which leaves the keyboard where it was); Tab stops on it, the ring
// marks the label, Return, Enter and Space act as the tap.
AbstractButton {
    id: root

    required property string title
    required property ChatMessageFormData formData

    readonly property bool locked: root.formData && !root.formData.isSecureForm && root.formData.isPreChatFormSubmitted

    objectName: "marvane_formlink_content"
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    enabled: !root.locked
    opacity: root.locked ? 0.5 : 1.0
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    onClicked: if (root.formData) root.formData.openModal()

    Rectangle {
        id: label
        implicitWidth: row.implicitWidth + 2 * Theme.spacing4
        implicitHeight: row.implicitHeight + 2 * 14
        radius: Theme.radiusBorder2
        color: Theme.palette.surface2

        // Drawn on the label's edge: the row clips what lies outside it.
        FocusRing {
            anchors.margins: 0
            controlRadius: label.radius - 3
            target: root
        }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: Theme.spacing4

            Text {
                objectName: "form_link_title"
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                textFormat: Text.PlainText
                color: Theme.palette.onSurface1
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            // The flexible gap between title and icon at its least length.
            Item {
                width: Theme.spacing2
                height: 1
            }
            Icon {
                objectName: "form_link_icon"
                anchors.verticalCenter: parent.verticalCenter
                name: "utility/shield"
                size: 23
                color: Theme.palette.onSurface3
            }
        }
    }
}
