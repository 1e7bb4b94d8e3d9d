import QtQuick
import QtQuick.Controls

// The window of the interactive gallery: every rendered picture with its
// file name. Lower-case file name, so it is not rendered as a page.
Rectangle {
    color: "#ECECEC"

    ListView {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 24
        clip: true
        model: galleryPictures
        ScrollBar.vertical: ScrollBar {}
        delegate: Column {
            required property string modelData
            spacing: 4
            Text {
                text: modelData
                textFormat: Text.PlainText
            }
            Image {
                source: "file://" + modelData
            }
        }
    }
}
