import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Media

// The input bar's tile for an attached, not yet sent audio file: icon, name,
// length and a remove button. It plays nothing.
Item {
    id: root

    required property string fileName
    property var audioData: undefined

    signal removeRequested()

    objectName: "orivex_audio_preview_view"
    Accessible.role: Accessible.Grouping
    Accessible.name: Theme.localizedWithFormat("QX_ACCESSIBILITY_AUDIO_ATTACHMENT_NAMED", [root.fileName])
    implicitWidth: 240
    implicitHeight: row.implicitHeight + 24

    QtObject {
        id: _private
        property AudioAttachmentModel model: AudioAttachmentModel {}
        readonly property string durationText: model.audioDuration > 0 && isFinite(model.audioDuration)
                                               ? model.formatTime(model.audioDuration) : ""
        function measure() {
            if (root.audioData !== undefined && root.audioData !== null) {
                model.audioData = root.audioData
                model.appear()
            }
        }
    }

    onAudioDataChanged: _private.measure()
    Component.onCompleted: _private.measure()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.palette.surface2
        border.width: 1
        border.color: Theme.palette.surface2
    }

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 12
        spacing: 12

        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            source: "qrc:/Orivex/Media/Audio.svg"
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 64
            sourceSize.height: 64
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 32 - row.spacing - 28
            spacing: 2
            Text {
                objectName: "orivex_audio_preview_name"
                width: parent.width
                text: root.fileName
                textFormat: Text.PlainText
                font.family: Theme.bodyScale2Regular.family
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.palette.onSurface1
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            Text {
                objectName: "orivex_audio_preview_duration"
                text: _private.durationText !== "" ? _private.durationText : Theme.localized("QX_AUDIO")
                textFormat: Text.PlainText
                font.family: Theme.bodyScale2Regular.family
                font.pixelSize: 11
                color: Theme.palette.onSurface2
            }
        }
    }

    AttachmentRemoveButton {
        objectName: "orivex_audio_preview_remove"
        glyphColor: "white"
        Accessible.name: Theme.localized("QX_ACCESSIBILITY_REMOVE_AUDIO_ATTACHMENT")
        onClicked: root.removeRequested()
    }
}
