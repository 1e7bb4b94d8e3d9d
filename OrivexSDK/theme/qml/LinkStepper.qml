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
// This item is the ring around the marked link.
Rectangle {
    id: root

    // The text whose links it walks: its parent (a Text or a TextEdit).
    readonly property var target: parent
    readonly property bool hasLinks: root.target !== null && String(root.target.text).indexOf("href=") >= 0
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
    visible: root.focusedLink !== ""
    x: _links.box.x - 2
    y: _links.box.y - 1
    width: _links.box.width + 4
    height: _links.box.height + 2
    radius: 2
    color: "transparent"
    border.width: 2
    border.color: Theme.palette.accent1

    // The text is a stop exactly while it has a link to step to.
    Binding {
        target: root.target
        property: "activeFocusOnTab"
        value: root.hasLinks && root.target.visible
    }

    QtObject {
        id: _links
        // The links of the text in reading order: {link, box}, the box of
        // its first line in the text's coordinates.
        property var ranges: []
        // The marked link, or -1.
        property int at: -1
        // The item that had the keyboard before the text: above it means
        // the text was reached by Tab, below by Shift+Tab.
        property Item previous: null
        // The link to mark when the keyboard next comes to the text, { link,
        // point }: the one opened last, while what it opened (a popup, a page
        // in another window) has the keyboard. Null otherwise.
        property var resume: null
        readonly property rect box: at >= 0 && at < ranges.length ? ranges[at].box : Qt.rect(0, 0, 0, 0)
        // Sampling steps over a text that cannot tell where its characters
        // lie (a Text): every line is met at least twice, every character
        // once.
        readonly property real stepY: 4
        readonly property real stepX: 2

        // A text edit lays out characters that can be asked for one by one.
        function scan() {
            return typeof root.target.positionToRectangle === "function" ? scanCharacters() : scanSamples()
        }

        function scanCharacters() {
            const text = root.target
            const found = []
            let current = null
            for (let p = 0; p < text.length; ++p) {
                const here = text.positionToRectangle(p)
                const next = text.positionToRectangle(p + 1)
                const x = next.y === here.y && next.x > here.x ? (here.x + next.x) / 2 : here.x + 1
                const link = text.linkAt(x, here.y + here.height / 2)
                if (link === "") {
                    current = null
                } else if (current && current.link === link && current.end === p) {
                    current.end = p + 1
                } else {
                    current = { link: link, start: p, end: p + 1 }
                    found.push(current)
                }
            }
            return found.map(range => {
                const first = text.positionToRectangle(range.start)
                const last = text.positionToRectangle(range.end)
                const right = last.y === first.y ? last.x : text.width
                return { link: range.link, box: Qt.rect(first.x, first.y, Math.max(right - first.x, 4), first.height) }
            })
        }

        // The links found where the text answers linkAt: runs along sampled
        // rows, joined down a line while they keep their ends (a run whose
        // ends move is on the next line); a link that wraps onto the next
        // line is one stop, ringed on its first line.
        function scanSamples() {
            const text = root.target
            const segments = []
            let open = []
            for (let y = stepY / 2; y < text.height; y += stepY) {
                const runs = []
                let run = null
                for (let x = stepX / 2; x < text.width; x += stepX) {
                    const link = text.linkAt(x, y)
                    if (link === "")
                        run = null
                    else if (run && run.link === link)
                        run.right = x
                    else
                        runs.push(run = { link: link, left: x, right: x })
                }
                const growing = []
                for (const r of runs) {
                    let segment = open.find(s => s.link === r.link && Math.abs(s.left - r.left) <= 2 * stepX
                                                 && Math.abs(s.right - r.right) <= 2 * stepX)
                    if (segment) {
                        segment.left = Math.min(segment.left, r.left)
                        segment.right = Math.max(segment.right, r.right)
                        segment.bottom = y
                    } else {
                        segment = { link: r.link, left: r.left, right: r.right, top: y, bottom: y }
                        segments.push(segment)
                    }
                    growing.push(segment)
                }
                open = growing
            }
            const found = []
            for (const s of segments) {
                const box = edges(s)
                const last = found.length > 0 ? found[found.length - 1] : null
                if (last && last.link === s.link && box.y >= last.box.y + last.box.height - 2)
                    continue
                found.push({ link: s.link, box: box })
            }
            return found
        }

        // A segment's box, its top and bottom found to the point: where
        // both its ends still lie in the link (the line above or below,
        // which the link may reach too, has other ends).
        function edges(s) {
            const text = root.target
            const inLink = y => text.linkAt(s.left, y) === s.link && text.linkAt(s.right, y) === s.link
            let outside = s.top - stepY
            let inside = s.top
            while (inside - outside > 1) {
                const mid = (inside + outside) / 2
                if (inLink(mid))
                    inside = mid
                else
                    outside = mid
            }
            const top = Math.max(0, inside)
            outside = s.bottom + stepY
            inside = s.bottom
            while (outside - inside > 1) {
                const mid = (inside + outside) / 2
                if (inLink(mid))
                    inside = mid
                else
                    outside = mid
            }
            const left = Math.max(0, s.left - stepX / 2)
            return Qt.rect(left, top, Math.max(s.right + stepX / 2 - left, 4), Math.max(inside - top, 4))
        }

        // Marked by the ring only: a selection would keep a click on the
        // link from opening it.
        function enter() {
            ranges = scan()
            const back = resume
            resume = null
            if (ranges.length === 0)
                return
            if (back !== null) {
                const inside = (r) => back.point.x >= r.box.x && back.point.x <= r.box.x + r.box.width
                                      && back.point.y >= r.box.y && back.point.y <= r.box.y + r.box.height
                let found = ranges.findIndex(r => r.link === back.link && inside(r))
                if (found < 0)
                    found = ranges.findIndex(r => r.link === back.link)
                if (found >= 0) {
                    at = found
                    return
                }
            }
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
            const box = ranges[at].box
            resume = { link: ranges[at].link, point: Qt.point(box.x + box.width / 2, box.y + box.height / 2) }
        }
    }

    Connections {
        target: root.target
        function onActiveFocusChanged() {
            if (!root.target.activeFocus)
                _links.at = -1
        }
    }

    Connections {
        target: root.Window.window
        enabled: root.hasLinks
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem
            if (item === root.target) {
                _links.enter()
                return
            }
            _links.previous = item
            // The keyboard went on elsewhere in the window, not into what a
            // link opened (a popup closing hands it through the window's
            // root on its way back).
            let p = item
            while (p && p !== root.Overlay.overlay)
                p = p.parent
            if (item !== null && item !== root.Window.contentItem && !p)
                _links.resume = null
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
