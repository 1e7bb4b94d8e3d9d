import QtQuick
import Orivex.Theme
import Orivex.Components

// "marvane/email": the recipient and subject lines and the body (rich text
// from the kit's parser); the message keeps "copyText" equal to the draft's
// copy text.
ComponentViewBase {
    id: root
    objectName: "emailDraftView"
    property EmailDraftModel model: null
    implicitWidth: 320
    implicitHeight: model ? card.implicitHeight : 0

    Component.onCompleted: {
        model = EmailDraftModels.make(componentProperties, viewProvider)
        _private.writeCopyText()
    }
    QtObject {
        id: _private
        function writeCopyText() {
            if (root.model && root.formData && root.formData.setValue)
                root.formData.setValue("copyText", root.model.copyText)
        }
    }
    Connections {
        target: root.model
        function onChanged() { _private.writeCopyText() }
    }

    Rectangle {
        id: card
        visible: root.model !== null
        width: root.width
        implicitHeight: column.implicitHeight
        radius: Theme.radiusBorder2
        color: Theme.palette.surfaceContainer1
        border.width: Theme.border1
        border.color: Theme.palette.border1

        Column {
            id: column
            width: parent.width
            Column {
                x: Theme.spacing3
                width: parent.width - 2 * Theme.spacing3
                topPadding: Theme.spacing3
                bottomPadding: Theme.spacing2
                spacing: Theme.spacing1
                Text {
                    objectName: "emailRecipient"
                    width: parent.width
                    visible: text !== ""
                    text: root.model ? root.model.formattedRecipient : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.palette.onSurface2
                    font: Theme.bodyScaleNeg1Regular
                }
                Text {
                    objectName: "emailSubject"
                    width: parent.width
                    visible: text !== ""
                    text: root.model ? root.model.formattedSubject : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.palette.onSurface1
                    font: Theme.bodyScaleBaseSemibold
                }
            }
            Rectangle { width: parent.width; height: Theme.border1; color: Theme.palette.border1 }
            RichTextBlocks {
                x: Theme.spacing3
                width: parent.width - 2 * Theme.spacing3
                topPadding: Theme.spacing3
                bottomPadding: Theme.spacing3
                model: RichTextViewModel {
                    value: root.model ? root.model.body : ""
                    isPartial: root.model ? root.model.isPartial : false
                    sparkleColor: Theme.palette.accent1
                }
                baseFontSize: 16
                onLinkActivated: link => root.model.handleLink(link)
            }
            ToxicityNotice {
                visible: root.model && root.model.showToxicity
                width: parent.width
            }
        }
    }
}
