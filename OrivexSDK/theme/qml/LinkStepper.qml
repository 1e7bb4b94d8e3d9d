import QtQuick
import QtQuick.Controls
import Orivex.Theme

// The keyboard's way through the links of a text that shows rich text (a
// Text or a TextEdit): put it inside the text, whose keys it takes. While the
// text holds a link and is shown, the text is a Tab stop: Tab comes to its
// first link (Shift+Tab to its last), goes from link to link and then on;
// Return, Enter or Space opens the marked link as a tap does (the text's
// linkActivated), and the keyboard stays on it; when what the link opened
// (a sheet) took the keyboard and gives it back, it is on that link again.
// This item is the ring around the marked link: it shows while the keyboard
// came to the text by key (KeyboardFocus.visual) or has moved over its
// links by key since, never after a tap alone.
Rectangle {
    id: root

    // The text whose links it walks: its parent (a Text or a TextEdit).
    readonly property var target: parent
    // The rich text the view gave the target, as the view holds it: a text
    // edit writes its text out anew from its document at the first read
    // after each change, which a streamed answer would pay on every update.
    required property string html
    readonly property bool hasLinks: root.target !== null && root.html.indexOf("href=") >= 0
    // The link the keyboard is on, or "".
    readonly property string focusedLink: root.target !== null && root.target.activeFocus && _links.at >= 0
                                          && _links.at < _links.ranges.length ? _links.ranges[_links.at].link : ""

    // Tab past the last link (Shift+Tab before the first): a view that walks
    // its own stops (the chat list, which makes rows it has not made yet)
    // takes the move by setting request.accepted; otherwise the keyboard goes
    // to the next stop of the window's chain. request: { forward, accepted }.
    // A text edit takes every key before the shortcuts of the views around it
    // see it, so those views learn of the move only through this.
    signal keyboardLeaving(var request)

    // Gives the text the keyboard on `link` (the one at `point` in the
    // text's coordinates where the text shows it more than once): a tap on a
    // link that opens what takes the keyboard leaves it there to come back.
    function focusLink(link, point) {
        _links.byKey = false
        if (root.focusedLink !== link) {
            _links.resume = { link: link, point: point }
            if (root.target.activeFocus)
                _links.enter()
            else
                root.target.forceActiveFocus(Qt.MouseFocusReason)
        }
        _links.remember()
    }

    objectName: "orivex_link_focus_ring"
    visible: root.focusedLink !== "" && (root.target.KeyboardFocus.visual || _links.byKey)
    x: _links.box.x - 2
    y: _links.box.y - 1
    width: _links.box.width + 4
    height: _links.box.height + 2
    radius: 2
    color: "transparent"
    border.width: 2
    border.color: Theme.palette.accent1

    // The text is a stop exactly while it has a link to step to (and stays
    // one while it holds the keyboard: Qt keeps it a stop until the keyboard
    // has moved on).
    Binding {
        target: root.target
        property: "activeFocusOnTab"
        value: (root.hasLinks && root.target.visible) || root.target.activeFocus
    }

    QtObject {
        id: _links
        // The links of the text in reading order: {link, start, end}, the
        // characters of each in the text's document.
        property var ranges: []
        // The marked link, or -1.
        property int at: -1
        // The window's keyboard is followed (for TextLinks.cameFrom), once
        // per window for all its texts.
        readonly property bool followed: root.Window.window !== null && TextLinks.follow(root.Window.window)
        // The link to mark when the keyboard next comes to the text, { link,
        // point }: the one opened last, while what it opened (a popup, a page
        // in another window) has the keyboard. Null otherwise.
        property var resume: null
        // A key moved the mark since the text got the keyboard (Tab to the
        // next link); kept while what a link opened has the keyboard.
        property bool byKey: false
        // The marked link's box: its first line (a link that wraps onto the
        // next line is one stop, ringed on its first line), in the text's
        // coordinates. Only the marked link is placed.
        readonly property rect box: at >= 0 && at < ranges.length
                                    ? TextLinks.box(root.target, ranges[at].start, ranges[at].end)
                                    : Qt.rect(0, 0, 0, 0)

        // Marked by the ring only: a selection would keep a click on the
        // link from opening it.
        function enter() {
            ranges = TextLinks.of(root.target)
            const back = resume
            resume = null
            if (ranges.length === 0)
                return
            if (back !== null) {
                // Only the links of that address are placed.
                const inside = (r) => {
                    const b = TextLinks.box(root.target, r.start, r.end)
                    return back.point.x >= b.x && back.point.x <= b.x + b.width
                           && back.point.y >= b.y && back.point.y <= b.y + b.height
                }
                let found = ranges.findIndex(r => r.link === back.link && inside(r))
                if (found < 0)
                    found = ranges.findIndex(r => r.link === back.link)
                if (found >= 0) {
                    at = found
                    return
                }
            }
            // The item that had the keyboard before the text: above it means
            // the text was reached by Tab, below by Shift+Tab.
            const previous = TextLinks.cameFrom(root.target)
            let backwards = false
            if (previous && previous.Window.window === root.Window.window) {
                const mine = root.target.mapToItem(null, 0, 0)
                const theirs = previous.mapToItem(null, 0, 0)
                backwards = theirs.y > mine.y + root.target.height
            }
            at = backwards ? ranges.length - 1 : 0
        }
        function hasNext(direction) {
            const next = at + direction
            return at >= 0 && next >= 0 && next < ranges.length
        }
        // The next (or previous) link; past the last (first), the keyboard
        // goes on to the next stop outside.
        function step(direction) {
            resume = null
            if (hasNext(direction)) {
                at += direction
                byKey = true
                return true
            }
            const request = { forward: direction > 0, accepted: false }
            root.keyboardLeaving(request)
            if (request.accepted)
                return true
            const outside = root.target.nextItemInFocusChain(direction > 0)
            if (outside && outside !== root.target) {
                outside.forceActiveFocus(direction > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return true
            }
            return false
        }
        function open() {
            if (at < 0 || at >= ranges.length)
                return false
            const link = ranges[at].link
            remember()
            root.target.linkActivated(link)
            return true
        }
        // The marked link is marked again when the keyboard comes back.
        function remember() {
            if (at < 0 || at >= ranges.length)
                return
            const b = box
            resume = { link: ranges[at].link, point: Qt.point(b.x + b.width / 2, b.y + b.height / 2) }
        }
    }

    Connections {
        target: root.target
        function onActiveFocusChanged() {
            if (root.target.activeFocus) {
                if (root.hasLinks)
                    _links.enter()
                return
            }
            _links.at = -1
            if (_links.resume === null)
                _links.byKey = false
        }
    }

    // Only while a link waits to be marked again: each text watching every
    // move of the window's keyboard would make each move cost as much as
    // the texts with links the window holds.
    Connections {
        target: root.Window.window
        enabled: root.hasLinks && _links.resume !== null
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem
            if (item === root.target)
                return
            // The keyboard went on elsewhere in the window, not into what a
            // link opened (a popup closing hands it through the window's
            // root on its way back).
            let p = item
            while (p && p !== root.Overlay.overlay)
                p = p.parent
            if (item !== null && item !== root.Window.contentItem && !p) {
                _links.resume = null
                _links.byKey = false
            }
        }
    }

    // Tab is the text's own while another link follows, before a shortcut
    // of the view around it takes the key. The keys of a text without links
    // are left alone.
    Connections {
        target: root.hasLinks ? root.target.Keys : null
        function onShortcutOverride(event) {
            if (event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier))
                event.accepted = _links.hasNext(1)
            else if (event.key === Qt.Key_Backtab || event.key === Qt.Key_Tab)
                event.accepted = _links.hasNext(-1)
        }
        function onTabPressed(event) { event.accepted = _links.step(1) }
        function onBacktabPressed(event) { event.accepted = _links.step(-1) }
        function onReturnPressed(event) { event.accepted = _links.open() }
        function onEnterPressed(event) { event.accepted = _links.open() }
        function onSpacePressed(event) { event.accepted = _links.open() }
    }
}
