// The rich-text view (OrivexRichText) with the link stepper as it was before;
// kept for bench_link_stepping only.

import QtQuick
import Orivex.Theme
import Orivex.Components

// "marvane/richText": the agent's text in the kit's HTML subset, drawn from
// the parser's model. A streamed value updates the rows in place.
ComponentViewBase {
    id: root
    objectName: "richTextView"

    readonly property bool hasText: typeof componentProperties.value === "string"
    readonly property bool showToxicity: componentProperties.isContentSafe === false
    readonly property alias viewModel: model

    implicitWidth: 320
    implicitHeight: hasText ? content.implicitHeight : 0
    visible: hasText

    OrivexRichTextViewModel {
        id: model
        value: root.hasText ? root.componentProperties.value : ""
        hasValue: root.hasText
        fontSize: typeof root.componentProperties.fontSize === "number" ? root.componentProperties.fontSize : 16
        isPartial: root.componentProperties.isPartialResult === true
        sparkleColor: Theme.palette.accent1
        viewProvider: root.viewProvider
    }

    QtObject {
        id: _private
        function readBack() {
            if (!root.hasText || model.isPartial || !root.formData || !root.formData.readbackTextAppender)
                return
            root.formData.readbackTextAppender.appendText(model.plainText, true)
        }
    }

    Rectangle {
        id: content
        width: root.width
        implicitHeight: column.implicitHeight
        color: Theme.palette.surfaceContainer1

        Column {
            id: column
            width: parent.width
            FormerRichTextBlocks {
                objectName: "marvane_richtext_content"
                x: Theme.spacing3
                width: parent.width - 2 * Theme.spacing3
                topPadding: Theme.spacing3
                bottomPadding: Theme.spacing3
                model: model
                baseFontSize: model.fontSize
                textColor: Theme.palette.onSurface1
                onLinkActivated: link => model.openLink(link)
                Accessible.name: model.plainText
            }
            Column {
                objectName: "toxicityNotice"
                visible: root.showToxicity
                width: parent.width
                Rectangle {
                    width: parent.width
                    height: Theme.border1
                    color: Theme.palette.border1
                }
                OrivexToxicity {
                    width: parent.width
                }
            }
        }
    }

    Component.onCompleted: _private.readBack()
    Connections {
        target: model
        function onIsPartialChanged() { _private.readBack() }
    }
}
