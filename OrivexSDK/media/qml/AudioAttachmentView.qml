import QtQuick
import QtQuick.Controls
import Orivex.Theme
import Orivex.Media

// The audio tile: picture, name, status line, progress bar and a round
// play/pause button over the shared AudioPlayerManager. Give either
// `audioData` (with a file name) or `audioURL`; a URL tile fetches its clip
// when it comes on screen.
Item {
    id: root

    property string fileName: ""
    property bool hasFileName: root.fileName !== ""
    property var audioData: undefined
    property url audioURL
    // The attachment the tile shows among those of what it belongs to (its
    // component's id in a message), the same each time a list makes the
    // tile again; empty where the tile's holder names none.
    property string attachmentId: ""
    readonly property AudioAttachmentModel model: _private.model

    Accessible.role: Accessible.Grouping
    Accessible.name: Theme.localized("QX_ACCESSIBILITY_AUDIO_ATTACHMENT")
    implicitWidth: 260
    implicitHeight: content.implicitHeight + 16

    QtObject {
        id: _private
        property AudioAttachmentModel model: AudioAttachmentModel {}
        // The network alert presented from this tile, while it shows.
        property AudioNetworkAlert alert: null
        readonly property bool alertAsked: model.showErrorAlert
        // One alert for a tile: keyed by its attachment among the sheets of
        // what the tile belongs to (SheetPresenter.owner, the message of a
        // chat row), so a tile made again while its alert shows raises no
        // second one, and every other tile, of the same clip or not, in the
        // same message or another, raises its own. Without an attachment id
        // each alert is one of many. The flag lowered by its model puts the
        // alert away.
        onAlertAskedChanged: {
            if (alertAsked && alert === null)
                alert = root.attachmentId !== ""
                        ? root.SheetPresenter.present(networkAlert, {}, "network alert " + root.attachmentId)
                        : root.SheetPresenter.present(networkAlert, {})
            else if (!alertAsked && alert !== null)
                alert.close()
        }
        function configure() {
            if (root.hasFileName)
                model.fileName = root.fileName
            if (root.audioData !== undefined && root.audioData !== null)
                model.audioData = root.audioData
            else if (String(root.audioURL) !== "")
                model.audioURL = root.audioURL
        }

        // The play button had the keyboard when a download disabled it: it
        // gets it back once it is enabled again and the alert is away,
        // unless the keyboard has gone to another control meanwhile.
        property bool keysHeld: false
        function keyboardIsNowhere() {
            const item = root.Window.activeFocusItem
            for (let p = root; p; p = p.parent) {
                if (p === item)
                    return true
            }
            return !item
        }
        function giveKeysBack() {
            if (!keysHeld || !playButton.enabled || alert !== null)
                return
            keysHeld = false
            if (keyboardIsNowhere())
                playButton.forceActiveFocus(Qt.OtherFocusReason)
        }
    }

    Component.onCompleted: {
        _private.configure()
        _private.model.appear()
    }
    Component.onDestruction: _private.model.disappear()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: _private.model.isCurrentlyPlaying ? Theme.palette.surfaceContainer3 : Theme.palette.surfaceContainer2
    }

    Row {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12

        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            source: "qrc:/Orivex/Media/Audio.svg"
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 72
            sourceSize.height: 72
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - 36 - 36 - 2 * content.spacing
            spacing: 4

            Text {
                objectName: "orivex_audio_file_name"
                width: parent.width
                text: _private.model.displayName
                textFormat: Text.PlainText
                font.family: Theme.bodyScale2Regular.family
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.palette.onSurface1
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            Text {
                objectName: "orivex_audio_status"
                text: _private.model.statusText
                textFormat: Text.PlainText
                font.family: Theme.bodyScale2Regular.family
                font.pixelSize: 11
                color: _private.model.hasDownloadFailed && !_private.model.loading ? Theme.palette.error1
                                                                                     : Theme.palette.onSurface2
            }
            Item {
                objectName: "orivex_audio_progress_area"
                width: parent.width
                height: 4
                visible: !_private.model.loading && !_private.model.hasDownloadFailed
                Rectangle {
                    objectName: "orivex_audio_progress_track"
                    anchors.fill: parent
                    radius: 2
                    visible: _private.model.showsProgressBar
                    color: Theme.palette.onSurface3
                    Rectangle {
                        objectName: "orivex_audio_progress_fill"
                        height: 4
                        radius: 2
                        width: parent.width * _private.model.playbackProgress
                        color: Theme.palette.accent1
                    }
                }
            }
        }

        KeyboardButton {
            id: playButton
            objectName: "orivex_audio_play_button"
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            focusRadius: 18
            enabled: !_private.model.loading
            Accessible.name: _private.model.buttonAccessibilityLabel
            onClicked: _private.model.handlePlayPause()
            onActiveFocusChanged: if (!activeFocus && !enabled) _private.keysHeld = true
            onEnabledChanged: _private.giveKeysBack()

            background: Rectangle {
                radius: 18
                color: _private.model.loading ? Theme.palette.surfaceContainer3
                     : _private.model.hasDownloadFailed ? Theme.palette.errorContainer1
                     : _private.model.isCurrentlyPlaying ? Theme.palette.surfaceContainer1
                     : Theme.palette.surfaceContainer3
            }
            contentItem: Item {
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    scale: 0.8
                    running: visible
                    visible: _private.model.loading
                }
                Icon {
                    anchors.centerIn: parent
                    name: "utility/error"
                    size: 18
                    color: Theme.palette.error1
                    visible: !_private.model.loading && _private.model.hasDownloadFailed
                }
                MediaGlyph {
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: glyph === MediaGlyph.Play ? 1 : 0
                    visible: !_private.model.loading && !_private.model.hasDownloadFailed
                    glyph: _private.model.isCurrentlyPlaying ? MediaGlyph.Pause : MediaGlyph.Play
                    size: 14
                    color: _private.model.isCurrentlyPlaying ? Theme.palette.onSurface3 : Theme.palette.accent1
                }
            }
        }
    }

    // The network alert of a failed download; it exists only while shown,
    // and where the tile's holder presents sheets (SheetPresenter, the chat's
    // list), it is the holder's and stays while the list lets this tile go.
    Component {
        id: networkAlert
        AudioNetworkAlert {}
    }
    SheetPresenter.onSheetClosed: {
        _private.alert = null
        _private.model.showErrorAlert = false
        _private.giveKeysBack()
    }
}
