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

    onLinkActivated: link => root.viewModel.openLink(link)
    onSelectedTextChanged: _private.settle()
    onActiveFocusChanged: {
        if (!root.activeFocus) {
            _links.at = -1
            root.deselect()
        }
    }

    // The keyboard reaches the links of an answer (inline citations, web
    // links): Tab comes to its first link (Shift+Tab to its last), goes from
    // link to link and then on; Return, Enter or Space opens the marked link,
    // which is selected and ringed.
    readonly property bool hasLinks: root.html.indexOf("href=") >= 0
    // Tab past the last link (Shift+Tab before the first): a view that walks
    // its own stops (the chat list, which makes rows it has not made yet)
    // takes the move by setting request.accepted; otherwise the keyboard goes
    // to the next stop of the window's chain. request: { forward, accepted }.
    // A text edit takes every key before the shortcuts of the views around it
    // see it, so those views learn of the move only through this.
    signal keyboardLeaving(var request)
    // The link the keyboard is on, or "".
    readonly property string focusedLink: root.activeFocus && _links.at >= 0 && _links.at < _links.ranges.length
                                          ? _links.ranges[_links.at].link : ""
    activeFocusOnTab: root.hasLinks && root.visible
    Keys.onTabPressed: (event) => { event.accepted = _links.step(1) }
    Keys.onBacktabPressed: (event) => { event.accepted = _links.step(-1) }
    // Tab is this text's own while another link follows, before a shortcut
    // of the view around it takes the key.
    Keys.onShortcutOverride: (event) => {
        if (event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier))
            event.accepted = _links.hasNext(1)
        else if (event.key === Qt.Key_Backtab || event.key === Qt.Key_Tab)
            event.accepted = _links.hasNext(-1)
    }
    Keys.onReturnPressed: (event) => { event.accepted = _links.open() }
    Keys.onEnterPressed: (event) => { event.accepted = _links.open() }
    Keys.onSpacePressed: (event) => { event.accepted = _links.open() }

    QtObject {
        id: _links
        // The links of the text: {link, start, end} in text positions.
        property var ranges: []
        // The marked link, or -1.
        property int at: -1
        // The item that had the keyboard before this text: above it means
        // the text was reached by Tab, below by Shift+Tab.
        property Item previous: null
        readonly property rect box: {
            if (at < 0 || at >= ranges.length)
                return Qt.rect(0, 0, 0, 0)
            const first = root.positionToRectangle(ranges[at].start)
            const last = root.positionToRectangle(ranges[at].end)
            const right = last.y === first.y ? last.x : root.width
            return Qt.rect(first.x, first.y, Math.max(right - first.x, 4), first.height)
        }

        // Every link of the text, found through the laid-out characters.
        function scan() {
            const found = []
            let current = null
            for (let p = 0; p < root.length; ++p) {
                const here = root.positionToRectangle(p)
                const next = root.positionToRectangle(p + 1)
                const x = next.y === here.y && next.x > here.x ? (here.x + next.x) / 2 : here.x + 1
                const link = root.linkAt(x, here.y + here.height / 2)
                if (link === "") {
                    current = null
                } else if (current && current.link === link && current.end === p) {
                    current.end = p + 1
                } else {
                    current = { link: link, start: p, end: p + 1 }
                    found.push(current)
                }
            }
            return found
        }
        // Marked by its ring only: a selection would keep a click on the
        // link from opening it.
        function mark(index) {
            at = index
        }
        function enter() {
            ranges = scan()
            if (ranges.length === 0)
                return
            let backwards = false
            if (previous && previous.Window.window === root.Window.window) {
                const mine = root.mapToItem(null, 0, 0)
                const theirs = previous.mapToItem(null, 0, 0)
                backwards = theirs.y > mine.y + root.height
            }
            mark(backwards ? ranges.length - 1 : 0)
        }
        function hasNext(direction) {
            const next = at + direction
            return at >= 0 && next >= 0 && next < ranges.length
        }
        // The next (or previous) link; past the last (first), the keyboard
        // goes on to the next stop outside.
        function step(direction) {
            const next = at + direction
            if (at >= 0 && next >= 0 && next < ranges.length) {
                mark(next)
                return true
            }
            const request = { forward: direction > 0, accepted: false }
            root.keyboardLeaving(request)
            if (request.accepted)
                return true
            const outside = root.nextItemInFocusChain(direction > 0)
            if (outside && outside !== root) {
                outside.forceActiveFocus(Qt.TabFocusReason)
                return true
            }
            return false
        }
        function open() {
            if (at < 0 || at >= ranges.length)
                return false
            root.linkActivated(ranges[at].link)
            return true
        }
    }

    Connections {
        target: root.Window.window
        enabled: root.hasLinks
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem
            if (item === root)
                _links.enter()
            else
                _links.previous = item
        }
    }

    // The marked link's focus ring.
    Rectangle {
        objectName: "orivex_link_focus_ring"
        visible: root.activeFocus && _links.at >= 0
        x: _links.box.x - 2
        y: _links.box.y - 1
        width: _links.box.width + 4
        height: _links.box.height + 2
        radius: 2
        color: "transparent"
        border.width: 2
        border.color: Theme.palette.accent1
    }

    QtObject {
        id: _private
        // A press and hold started a selection that is still there.
        property bool selecting: false

        // A press clears the selection before a drag makes a new one; only
        // an empty selection once the pointer is up ends selecting.
        function settle() {
            if (root.selectedText === "" && !pointer.active)
                selecting = false
        }
    }

    PointHandler {
        id: pointer
        onActiveChanged: _private.settle()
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
