import QtQuick
import Orivex.Theme
import Orivex.Components

// "marvane/markdown": Markdown through Qt's importer without raw HTML or
// remote images; the streaming sparkle ends a partial answer. Tab steps
// through the text's links as through an answer's.
ComponentViewBase {
    id: root
    objectName: "markdownView"

    readonly property bool showToxicity: componentProperties.isContentSafe === false
    readonly property alias viewModel: model

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    OrivexMarkdownViewModel {
        id: model
        value: typeof root.componentProperties.value === "string" ? root.componentProperties.value : ""
        hasValue: typeof root.componentProperties.value === "string"
        isPartialResult: root.componentProperties.isPartialResult === true
        sparkleColor: Theme.palette.accent1
        fontFamily: Theme.fontFamily
        viewProvider: root.viewProvider
    }

    Column {
        id: column
        width: root.width
        Text {
            objectName: "marvane_markdown_content"
            x: Theme.spacing3
            width: parent.width - 2 * Theme.spacing3
            topPadding: Theme.spacing3
            bottomPadding: Theme.spacing3
            text: model.html
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            color: Theme.palette.onSurface1
            linkColor: Theme.palette.accent1
            font: Theme.bodyScaleBaseRegular
            Accessible.role: Accessible.StaticText
            Accessible.name: model.plainText
            onLinkActivated: link => model.openLink(link)
            // The link the keyboard is on, or "".
            readonly property alias focusedLink: links.focusedLink
            LinkStepper {
                id: links
                html: model.html
            }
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
