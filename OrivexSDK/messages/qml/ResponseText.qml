import QtQuick
import Orivex.Theme
import Orivex.Messages

// The response text as rendered Markdown with inline citation links: raw
// HTML in the answer is shown as text and remote images are not loaded (the
// view model renders it); a tapped link goes to the view model, which opens
// only safe schemes. The text is read-only but can be selected.
TextEdit {
    id: root

    required property QtObject viewModel

    readonly property bool hasCitationLinks: root.viewModel && root.viewModel.displayHtml.indexOf("citation://") >= 0
    // Links are coloured inside the rendered HTML (TextEdit has no link
    // colour of its own).
    readonly property color linkColor: Theme.dark ? "#FFFFFF" : "#0176D3"

    // displayHtml is read so that the text follows every change of the row.
    text: root.viewModel ? (root.viewModel.displayHtml, root.viewModel.displayHtmlWithLinkColor(root.linkColor)) : ""
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    readOnly: true
    selectByMouse: true
    persistentSelection: false
    activeFocusOnPress: true
    color: Theme.palette.onSurface1
    selectionColor: Qt.rgba(Theme.palette.accent1.r, Theme.palette.accent1.g, Theme.palette.accent1.b, 0.3)
    selectedTextColor: Theme.palette.onSurface1
    font: Theme.bodyScale2Regular
    objectName: root.hasCitationLinks ? "inline_citations" : "orivex_message"
    Accessible.name: Theme.localized("QX_BOT_NAME") + ", " + (root.viewModel ? root.viewModel.text : "")
    Accessible.role: Accessible.StaticText

    onLinkActivated: link => root.viewModel.openLink(link)

    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
