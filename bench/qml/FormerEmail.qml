// The e-mail draft view (OrivexEmail) with the link stepper as it was before;
// kept for bench_link_stepping only.

import QtQuick
import Orivex.Theme
import Orivex.Components

// "marvane/email": the recipient and subject lines and the body (rich text
// from the kit's parser); a change of the draft's copy text while it shows
// goes into the message's "copyText".
BuiltComponentView {
    id: root
    objectName: "emailDraftView"
    readonly property OrivexEmailViewModel model: built
    implicitWidth: 320
    implicitHeight: !model ? 0 : (_private.loading ? skeletonHeight : card.implicitHeight)
    readonly property real skeletonHeight: 4 * 16 + 3 * Theme.spacing2

    onStateArrived: settle(EmailDraftModels.make(stateProperties(), viewProvider))
    onModelChanged: {
        _private.trackCopyText()
        _private.readBack()
    }

    QtObject {
        id: _private
        readonly property real padding: 12
        // OrivexLoadingState.Loading
        readonly property bool loading: root.model !== null && root.model.loadingState === 0
        // The finished draft whose text went to the read-back: once per
        // state of the draft on this appearance.
        property QtObject readBackModel: null
        function readBack() {
            if (!root.model || loading || root.model.isPartial || readBackModel === root.model)
                return
            readBackModel = root.model
            if (root.formData && root.formData.readbackTextAppender)
                root.formData.readbackTextAppender.appendText(root.model.readbackText, true)
        }
        onLoadingChanged: {
            trackCopyText()
            readBack()
        }
        // The copy text while the content is on screen: the first value
        // seen there is left alone, each later change goes into the form
        // data's "copyText".
        property bool copyTextShown: false
        property string shownCopyText: ""
        function trackCopyText() {
            if (!root.model || loading) {
                copyTextShown = false
                return
            }
            const text = root.model.copyText
            if (!copyTextShown) {
                copyTextShown = true
                shownCopyText = text
                return
            }
            if (text === shownCopyText)
                return
            shownCopyText = text
            if (root.formData)
                root.formData.setValue("copyText", text)
        }
    }
    Connections {
        target: root.model
        function onChanged() {
            _private.trackCopyText()
            _private.readBack()
        }
    }

    // Loading: four bars.
    Column {
        objectName: "emailSkeleton"
        visible: root.model !== null && _private.loading
        spacing: Theme.spacing2
        Repeater {
            model: [250, 216, 250, 216]
            delegate: Rectangle {
                required property var modelData
                width: modelData
                height: 16
                radius: 8
                color: Theme.palette.surfaceContainer3
            }
        }
    }

    Column {
        id: card
        visible: root.model !== null && !_private.loading
        width: root.width
        padding: _private.padding
        spacing: _private.padding

        Text {
            objectName: "emailRecipient"
            width: parent.width - 2 * _private.padding
            visible: text !== ""
            text: root.model ? root.model.formattedRecipient : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.onSurface1
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.bold: true
        }
        // While the draft streams without a recipient yet.
        Column {
            objectName: "emailRecipientPlaceholder"
            visible: root.model !== null && root.model.formattedRecipient === "" && root.model.isPartial
            width: parent.width - 2 * _private.padding
            spacing: Theme.spacing2
            Row {
                width: parent.width
                spacing: Theme.spacing2
                Text {
                    id: addressLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: Theme.localized("QX_EMAIL_ADDRESS")
                    textFormat: Text.PlainText
                    color: Theme.palette.onSurface1
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, parent.width - addressLabel.width - parent.spacing)
                    height: 16
                    radius: 12
                    color: Theme.palette.surfaceContainer3
                }
            }
            Row {
                width: parent.width
                spacing: Theme.spacing2
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, parent.width - 12 - parent.spacing)
                    height: 16
                    radius: 12
                    color: Theme.palette.surfaceContainer3
                }
                Item {
                    width: 12
                    height: 16
                    Text {
                        id: star
                        anchors.centerIn: parent
                        visible: root.model !== null && root.model.formattedSubject === "" && root.model.body === ""
                        text: "\u2726"
                        textFormat: Text.PlainText
                        color: Theme.palette.accent1
                        font.pixelSize: 12
                        SequentialAnimation on scale {
                            running: star.visible
                            loops: Animation.Infinite
                            NumberAnimation { from: 0.6; to: 1; duration: 400; easing.type: Easing.OutQuad }
                            NumberAnimation { from: 1; to: 0.6; duration: 400; easing.type: Easing.OutQuad }
                        }
                    }
                }
            }
        }
        Text {
            objectName: "emailSubject"
            width: parent.width - 2 * _private.padding
            visible: text !== ""
            text: root.model ? root.model.formattedSubject : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.onSurface1
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.bold: true
        }
        FormerRichTextBlocks {
            visible: root.model !== null && root.model.body !== ""
            width: parent.width - 2 * _private.padding
            model: OrivexRichTextViewModel {
                value: root.model ? root.model.body : ""
                isPartial: root.model ? root.model.isPartial : false
                sparkleColor: Theme.palette.accent1
            }
            baseFontSize: 16
            onLinkActivated: link => root.model.handleLink(link)
        }
        // The notice reaches the padding's outer edge.
        Item {
            visible: root.model !== null && root.model.showToxicity
            width: parent.width - 2 * _private.padding
            height: toxicity.height - _private.padding
            Rectangle {
                x: -_private.padding
                width: root.width
                height: Theme.border1
                color: Theme.palette.border1
            }
            OrivexToxicity {
                id: toxicity
                x: -_private.padding
                y: Theme.border1
                width: root.width
            }
        }
    }
}
