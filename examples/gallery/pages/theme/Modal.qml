import QtQuick
import Orivex.Theme

// OrivexModal with a long body, scrolled so the header shows its title.
Rectangle {
    id: page
    implicitWidth: 375
    implicitHeight: 420
    color: Theme.palette.surface2
    property bool ready: modal.titleItem.opacity === 1

    OrivexModal {
        id: modal
        anchors.fill: parent
        title: "Citations"
        Column {
            width: parent.width
            spacing: Theme.spacing3
            Repeater {
                model: 20
                Text {
                    required property int index
                    x: Theme.spacing4
                    width: parent.width - 2 * Theme.spacing4
                    wrapMode: Text.Wrap
                    text: (index + 1) + ". Quarterly revenue report, section " + (index + 3)
                    font: Theme.bodyScale1Regular
                    color: Theme.palette.onSurface1
                }
            }
        }
        Component.onCompleted: Qt.callLater(() => { modal.flickable.contentY = 40 })
    }
}
