import QtQuick
import Orivex.Theme
import Orivex.Messages

// The response text as rendered Markdown with inline citation links: raw
// HTML in the answer is shown as text and remote images are not loaded (the
// view model renders it); a tapped link goes to the view model, which opens
// only safe schemes. The text is read-only but can be selected: a press and
// hold selects the word under the finger, and from then on drags extend the
// selection until it is cleared; until then drags go to the list, which
// scrolls.
TextEdit {
    id: root

    required property ConversationUIMessageViewModel viewModel

    readonly property bool hasCitationLinks: root.viewModel !== null && root.viewModel.content.hasCitationLinks
    // Links are coloured inside the rendered HTML (TextEdit has no link
    // colour of its own).
    readonly property color linkColor: Theme.dark ? "#FFFFFF" : "#0176D3"

    // The content's text is read so that the HTML follows every change of
    // the row; the HTML goes through `html`, which changes only when the
    // HTML does, so an update that leaves the text alone (a streamed list)
    // does not lay the text out again.
    readonly property string html: root.viewModel ? (root.viewModel.content.text,
                                                     root.viewModel.content.displayHtmlWithLinkColor(root.linkColor)) : ""
    text: root.html
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    readOnly: true
    selectByMouse: _private.selecting
    persistentSelection: false
    // A tap on an answer leaves the focus where it is (the input bar).
    activeFocusOnPress: false
    color: Theme.palette.onSurface1
    selectionColor: Qt.rgba(Theme.palette.accent1.r, Theme.palette.accent1.g, Theme.palette.accent1.b, 0.3)
    selectedTextColor: Theme.palette.onSurface1
    font: Theme.bodyScale2Regular
    objectName: root.hasCitationLinks ? "inline_citations" : "orivex_message"
    Accessible.name: Theme.localized("QX_BOT_NAME") + ", " + (root.viewModel ? root.viewModel.content.text : "")
    Accessible.role: Accessible.StaticText

    onLinkActivated: link => {
        // A tap on a citation opens the citations sheet, which takes the
        // keyboard as a key would: the citation has it when the sheet gives
        // it back. A tap on any other link leaves the keyboard where it is.
        if (root.viewModel.opensCitationsSheet(link))
            links.focusLink(link, _private.pressedAt)
        root.viewModel.openLink(link)
    }
    onSelectedTextChanged: _private.settle()
    onActiveFocusChanged: {
        if (!root.activeFocus)
            root.deselect()
    }

    // The keyboard reaches the links of an answer (inline citations, web
    // links) as it reaches those of every text of the kit (LinkStepper).
    // Tab past the last link (Shift+Tab before the first): a view that walks
    // its own stops takes the move by setting request.accepted
    // (LinkStepper.keyboardLeaving).
    signal keyboardLeaving(var request)
    // The link the keyboard is on, or "".
    readonly property alias focusedLink: links.focusedLink

    LinkStepper {
        id: links
        html: root.html
        onKeyboardLeaving: (request) => root.keyboardLeaving(request)
    }

    QtObject {
        id: _private
        // A press and hold started a selection that is still there.
        property bool selecting: false
        // Where the last press was, in the text's coordinates.
        property point pressedAt: Qt.point(-1, -1)

        // A press clears the selection before a drag makes a new one; only
        // an empty selection once the pointer is up ends selecting.
        function settle() {
            if (root.selectedText === "" && !pointer.active)
                selecting = false
        }
    }

    PointHandler {
        id: pointer
        onActiveChanged: {
            if (active)
                _private.pressedAt = point.position
            _private.settle()
        }
    }

    TapHandler {
        onLongPressed: {
            root.forceActiveFocus()
            root.cursorPosition = root.positionAt(point.position.x, point.position.y)
            root.selectWord()
            _private.selecting = root.selectedText !== ""
        }
    }

    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
