import QtQuick
import Orivex.Theme
import Orivex.Messages

// The response text as rendered Markdown with inline citation links: raw
// HTML in the answer is shown as text and remote images are not loaded (the
// view model renders it); a tapped link goes to the view model, which opens
// only safe schemes.
Text {
    id: root

    required property QtObject viewModel

    readonly property bool hasCitationLinks: root.viewModel && root.viewModel.displayHtml.indexOf("citation://") >= 0

    // displayHtml is read so that the text follows every change of the row.
    text: root.viewModel ? (root.viewModel.displayHtml, root.viewModel.displayHtmlWithLinkColor(root.linkColor)) : ""
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    color: Theme.palette.onSurface1
    linkColor: Theme.dark ? "#FFFFFF" : "#0176D3"
    font: Theme.bodyScale2Regular
    objectName: root.hasCitationLinks ? "inline_citations" : "orivex_message"
    Accessible.name: Theme.localized("QX_BOT_NAME") + ", " + (root.viewModel ? root.viewModel.text : "")

    onLinkActivated: link => root.viewModel.openLink(link)

    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
