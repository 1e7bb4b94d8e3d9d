import QtQuick
import Orivex.Theme
import Orivex.Container
import Orivex.Messages

// The scroll rules of the chat's message list (its model is the view
// model's displayMessages).
//
// The list opens with its newest row at the top; when a new row arrives,
// the row before it is brought to the top so that a question sits at the
// top with its answer growing below it (another conversation shown, an
// agent switched back to, is such a change of the last row too); a row
// that changes in place (a streamed answer) never scrolls the list. Each of
// these moves, the move back to the newest row (End) and the keys' moves
// hold while the rows lay out after them (a record list whose records
// stream in and whose cards fill their fields later, pictures): the list is
// placed again whenever its content changes, until the reader moves it or
// another move takes over. The spacer below the last row (spacerHeight;
// the list's footer takes it) gives that row room to reach the top. A
// reader who moved the list away from the newest row (drag, wheel, scroll
// bar or keys) is away until the next new row brings the list back
// (readerAway; the End key goes back through jumpToNewest()).
//
// Suggestions: pulling the list's content down hides them, pushing it up
// shows them again, and so does the next new message; while they show, the
// drag also sets the spacer.
//
// The view forwards what the rules cannot watch themselves: each row's
// measured height (rowMeasured), the scroll bar's press and release
// (readerMoved), the keys (scrollByKey) and the window's focus item
// (revealFocus).
QtObject {
    id: root

    required property ListView list
    required property ConversationUIContainerViewModel viewModel
    // The pointer on the list, watched without taking the drag from the
    // list itself.
    required property PointHandler pointer
    // The spacer rules of the layered layout: the spacer keeps at least 70
    // (240 while suggestions or the queue status show) and drags only raise
    // it; otherwise a drag with suggestions shown sets it to 8.
    property bool modernSpacerRules: false
    // Extra room added below the last row.
    property real transcribingBuffer: 0

    // The reader moved the list away from the newest row.
    readonly property bool readerAway: _private.readerAway
    // The room below the last row; negative when the row is taller than
    // the list.
    readonly property real spacerHeight: _private.spacerHeight
    // The height of the room the list shows below the last row (its
    // footer): the spacer, never negative. A last row measures itself (and
    // sets the spacer) before the list lays it out at its new height: until
    // the list has, the part of the room in view stays, so that the content's
    // end does not draw back under the view. (It would pull the view away
    // from where a move or the keyboard put it: a record list at the newest
    // row's place, loading its cards anew, was lost and made again without
    // end.) Once the rows are laid out, the room is the spacer again, also
    // where the spacer's own change (a drag's) pulls the view back.
    readonly property real roomBelow: _private.roomBelow
    // The last row of the conversation (the conversation-ended row does not
    // count); -1 without rows.
    readonly property int lastIndex: _private.lastIndex
    // An animated scroll to a row is under way.
    // From a new row's arrival until its scroll has ended.
    readonly property bool scrolling: scrollAnimation.running || _private.scrollPending

    // Row `index` measured itself `height` high.
    function rowMeasured(index, height) {
        if (index === _private.lastIndex && height !== _private.measuredRowHeight)
            _private.lastRowRule(height)
        _private.followLater()
    }

    // The reader moves the list (a scroll bar taken or let go, a key): a move
    // still holding ends, and the newest row may have left the view.
    function readerMoved() {
        _private.unpin()
        _private.readerAway = !_private.newestInView()
    }

    // Up, Down, Page Up, Page Down, Home and End scroll the list; returns
    // whether `key` was one of them. The arrows move by keyScrollStep, the
    // pages by the view's height less that, over the rows as laid out.
    function scrollByKey(key) {
        const step = _private.keyScrollStep
        const page = Math.max(step, root.list.height - step)
        switch (key) {
        case Qt.Key_Up:
            _private.scrollBy(-step)
            return true
        case Qt.Key_Down:
            _private.scrollBy(step)
            return true
        case Qt.Key_PageUp:
            _private.scrollBy(-page)
            return true
        case Qt.Key_PageDown:
            _private.scrollBy(page)
            return true
        case Qt.Key_Home:
            root.list.positionViewAtBeginning()
            root.readerMoved()
            return true
        case Qt.Key_End:
            root.jumpToNewest()
            return true
        }
        return false
    }

    // Back to the newest row, the reader no longer away: its end comes into
    // view and stays there while the rows grow.
    function jumpToNewest() {
        _private.readerAway = false
        const rows = _private.rows()
        _private.pinTo(rows && _private.lastIndex >= 0 ? rows.idAt(_private.lastIndex) : "", _private.pinEnd)
    }

    // The reader acts where the list shows (a tap gave a control of a row
    // the keyboard): the list is not moved to what was tapped, and a move
    // that holds the list's place once it is over lets go, so that the list
    // stays where it was tapped. A new row's scroll under way or about to
    // start goes on (and holds once over): only the reader's own drag, wheel,
    // scroll bar or keys end it.
    function stay() {
        if (!root.scrolling)
            _private.unpin()
    }

    // The row (its delegate) at `index`; a row the list has not made is made,
    // the list brought to it. Null when there is none.
    function rowAt(index) {
        return _private.makeRow(index)
    }

    // `item` took the keyboard focus: a control of a row (Tab, Shift+Tab)
    // is scrolled into view, so that its focus ring shows, and kept there
    // while rows around it lay out (rows made for the keyboard fill in and
    // grow), until the reader moves the list or the keyboard goes elsewhere.
    function revealFocus(item) {
        const list = root.list
        if (!item || item === list || item === list.currentItem)
            return
        let p = item
        while (p && p !== list.contentItem)
            p = p.parent
        if (!p)
            return
        // The keyboard's place in the rows wins over a move still holding,
        // under way or about to start (a new row's scroll waiting for the
        // layout): that move would scroll the control away, its row would
        // go and the keyboard fall back to the list, the key swallowed.
        _private.endMoves()
        _private.scrollPending = false
        _private.revealItem(item)
        _private.pinKind = _private.pinFocus
        _private.pinItem = item
    }

    // The rules' own state, timers and connections.
    readonly property list<QtObject> parts: [
        QtObject {
            id: _private
            readonly property OrivexRecommendationsViewModel recommendations: root.viewModel.recommendations
            readonly property bool showSuggestions: recommendations.showsSuggestions
            // A drag counts once the pointer has moved this far from the press.
            readonly property real dragMinimumDistance: 10
            // Set once the current drag went beyond dragMinimumDistance.
            property bool dragCounted: false
            // The pointer's vertical travel as the pointer handler saw it before
            // the list took the drag over (from then on the handler sees no moves).
            property real pointerDy: 0
            // While the list drags: the pointer's travel is this plus the
            // list's own travel (contentTravel()).
            property real dragBase: 0

            property real spacerHeight: 0
            property real roomBelow: 0
            onSpacerHeightChanged: updateRoom()
            onLastIndexChanged: updateRoom()
            // The room's own change moves the view or the footer: what that
            // asks of the room is taken up once it has settled.
            property bool updatingRoom: false
            function updateRoom() {
                if (updatingRoom) {
                    roomAgain.schedule()
                    return
                }
                updatingRoom = true
                if (Math.abs(unlaidGrowth()) <= 0.5) {
                    roomBelow = Math.max(0, spacerHeight)
                } else {
                    const list = root.list
                    const inView = list.contentY + list.height - list.footerItem.y
                    roomBelow = Math.max(0, spacerHeight, Math.min(roomBelow, inView))
                }
                updatingRoom = false
            }
            // How much further down the rows end than the list has laid them
            // out so far (the footer's place): the last row has measured
            // itself at a height the list has not taken up yet. 0 when the
            // last rows are not made.
            function unlaidGrowth() {
                const list = root.list
                const footer = list.footerItem
                const row = lastIndex >= 0 ? list.itemAtIndex(lastIndex) as ChatListDelegate : null
                if (!footer || !row)
                    return 0
                let end = row.y + row.paddedHeight()
                for (let i = lastIndex + 1; i < list.count; ++i) {
                    const after = list.itemAtIndex(i)
                    if (!after)
                        return 0
                    end += after.height
                }
                return end - footer.y
            }
            // The last row's rule set the spacer last: it follows the list's
            // height too (a bar that grows or shrinks below the list, a window
            // resized). A spacer set by a drag or the bottom-room rule stays
            // until the next row change.
            property bool spacerFollowsRow: false
            // The last row's height the rule last ran with: a row view made
            // again (the list laid out anew) reports the same height without a
            // change of size.
            property real measuredRowHeight: -1
            property bool readerAway: false
            // The last row and its id; a new id scrolls the list.
            property int lastIndex: -1
            property string lastId: ""
            property bool appeared: false
            // A new row's scroll waits for the row's layout.
            property bool scrollPending: false
            // How far the arrow keys scroll.
            readonly property real keyScrollStep: 40

            function rows() { return root.viewModel.displayMessages }

            function currentLastIndex() { return root.viewModel.lastConversationRow() }

            // The last row's height, once it has measured itself. Runs when the
            // last row changes or measures itself anew, and when the list's
            // height changes while this rule holds the spacer.
            function lastRowRule(height) {
                let spacer = root.list.height - height - 16 + root.transcribingBuffer
                if (root.modernSpacerRules)
                    spacer = Math.max(spacer, 70)
                spacerHeight = spacer
                spacerFollowsRow = true
                measuredRowHeight = height
            }

            function measureLastRow() {
                const item = lastIndex >= 0 ? root.list.itemAtIndex(lastIndex) as ChatListDelegate : null
                if (item)
                    lastRowRule(item.rowHeight)
            }

            function bottomRoomRule() {
                if (!root.modernSpacerRules)
                    return
                const room = showSuggestions || root.viewModel.status.showsQueueStatus ? 240 : 70
                if (spacerHeight < room) {
                    spacerHeight = room
                    spacerFollowsRow = false
                }
            }

            // Scrolls row `index` to `mode` (ListView.Beginning, End, Contain);
            // animated from the content position `from` unless that is
            // undefined: a 0.5 s ease standing in for a critically damped
            // spring, over at most the view's height (rows farther away would
            // all be made on the way, only to be passed).
            function scrollToRow(index, mode, from) {
                const list = root.list
                if (index < 0 || index >= list.count)
                    return
                scrollAnimation.stop()
                list.positionViewAtIndex(index, mode)
                if (from === undefined)
                    return
                const to = list.contentY
                from = Math.max(to - list.height, Math.min(to + list.height, from))
                list.contentY = from
                scrollTarget = index
                scrollMode = mode
                scrollAnimation.from = from
                scrollAnimation.to = to
                scrollAnimation.start()
            }

            // Rows laid out again during the animation move its target: once it
            // ends, the row is placed where it was meant to be.
            property int scrollTarget: -1
            property int scrollMode: ListView.Beginning
            function scrollFinished() {
                if (scrollTarget >= 0 && scrollTarget < root.list.count && !root.list.moving)
                    root.list.positionViewAtIndex(scrollTarget, scrollMode)
                scrollTarget = -1
                followPin()
            }

            // The move that holds: the row (by id) and where it stays, its top
            // at the view's top (pinTop) or its end in view (pinEnd); none
            // once the reader moved the list.
            readonly property int pinNone: 0
            readonly property int pinTop: 1
            readonly property int pinEnd: 2
            // The control that has the keyboard stays in view (pinItem).
            readonly property int pinFocus: 3
            // The view's top stays pinDistance below the row's top (the
            // reader's place after a key).
            readonly property int pinPlace: 4
            property real pinDistance: 0
            property int pinKind: pinNone
            property string pinId: ""
            property Item pinItem: null
            // Placements in a row that did not reach the place: a layout that
            // never settles stops being followed.
            property int pinRounds: 0
            // Times the row had to be made for this move. A row the list
            // keeps losing and making again (its content loading anew each
            // time and moving the rows around it) would keep the list busy
            // for ever: after a few the move ends where the list is.
            property int pinRemakes: 0

            // Places row `id` and keeps it there (see followPin()).
            function pinTo(id, kind) {
                pinKind = id === "" ? pinNone : kind
                pinId = id
                pinRounds = 0
                pinRemakes = 0
                followPin()
            }

            function unpin() {
                pinKind = pinNone
                pinId = ""
                pinItem = null
            }

            // Ends the move that holds and the animated scroll under way,
            // without placing its row.
            function endMoves() {
                unpin()
                scrollTarget = -1
                scrollAnimation.stop()
            }

            // The control `item` of a row, with a margin, in the list's view.
            function revealItem(item) {
                const list = root.list
                const box = item.mapToItem(list.contentItem, 0, 0, item.width, item.height)
                const margin = Theme.spacing2
                let y = list.contentY
                if (box.y - margin < y)
                    y = box.y - margin
                else if (box.y + box.height + margin > y + list.height)
                    y = box.y + box.height + margin - list.height
                else
                    return
                list.contentY = withinContent(y)
                readerAway = !newestInView()
            }

            // Once the content changed: placed again after this turn's layout.
            function followLater() {
                if (pinKind !== pinNone)
                    followAgain.schedule()
            }

            // The pinned row is where the move put it; otherwise it is
            // placed there again. Not while the list or its own animation
            // moves, nor while a new row waits for its move.
            function followPin() {
                const list = root.list
                if (pinKind === pinNone || scrollAnimation.running || scrollPending || list.moving)
                    return
                if (pinKind === pinFocus) {
                    const focused = pinItem
                    if (focused === null || !focused.activeFocus || !focused.visible)
                        unpin()
                    else
                        revealItem(focused)
                    return
                }
                const rows = _private.rows()
                const index = rows ? rows.rowOf(pinId) : -1
                if (index < 0 || index >= list.count) {
                    unpin()
                    return
                }
                if (pinKind === pinPlace) {
                    followPlace(index)
                    return
                }
                let item = list.itemAtIndex(index)
                if (item === null && ++pinRemakes <= 3)
                    item = makeRow(index)
                if (item === null) {
                    unpin()
                    readerAway = !newestInView()
                    return
                }
                const tall = item.height > list.height
                const bottom = item.y + item.height
                const placed = pinKind === pinTop
                    ? Math.abs(list.contentY - item.y) <= 0.5
                    : bottom <= list.contentY + list.height + 0.5 && bottom >= list.contentY - 0.5
                      && (tall || item.y >= list.contentY - 0.5)
                if (placed) {
                    pinRounds = 0
                    return
                }
                if (++pinRounds > 50) {
                    unpin()
                    return
                }
                list.positionViewAtIndex(index, pinKind === pinTop ? ListView.Beginning
                                                : tall ? ListView.End : ListView.Contain)
            }

            // The reader's place after a key, row `index` the pinned one: rows
            // above it that grow push it down, far enough at times for the list
            // to let it go; it is then reckoned from the rows in view.
            function followPlace(index) {
                const list = root.list
                let top = rowTop(index)
                if (isNaN(top) && ++pinRemakes <= 3) {
                    const item = makeRow(index)
                    top = item ? item.y : NaN
                }
                if (isNaN(top)) {
                    unpin()
                    readerAway = !newestInView()
                    return
                }
                rememberHeights(index)
                const y = withinContent(top + pinDistance)
                if (Math.abs(list.contentY - y) <= 0.5) {
                    pinRounds = 0
                } else if (++pinRounds > 50) {
                    unpin()
                } else {
                    list.contentY = y
                    readerAway = !newestInView()
                }
            }

            // The heights of the rows the list has made around row `index`, as
            // laid out, by id (laidOutHeights): a row the list lets go keeps
            // counting with the height it had.
            property var laidOutHeights: ({})
            function rememberHeights(index) {
                const list = root.list
                const rows = _private.rows()
                if (!rows || list.itemAtIndex(index) === null)
                    return
                let first = index
                while (first > 0 && list.itemAtIndex(first - 1) !== null)
                    --first
                for (let i = first; i < list.count; ++i) {
                    const item = list.itemAtIndex(i)
                    if (item === null)
                        break
                    laidOutHeights[rows.idAt(i)] = item.height
                }
            }

            // The top of row `index` as laid out: its own, or, when the list has
            // not made it, reckoned from the row at the view's top over the rows
            // between (those it let go at the heights they had); NaN when one
            // of them was never laid out.
            function rowTop(index) {
                const list = root.list
                const item = list.itemAtIndex(index)
                if (item !== null)
                    return item.y
                const rows = _private.rows()
                const from = shownIndex(true)
                if (!rows || from < 0)
                    return NaN
                const heightOf = (i) => {
                    const made = list.itemAtIndex(i)
                    const height = made !== null ? made.height : laidOutHeights[rows.idAt(i)]
                    return height === undefined ? NaN : height
                }
                let top = list.itemAtIndex(from).y
                for (let i = from; i < index; ++i)
                    top += heightOf(i)
                for (let i = index; i < from; ++i)
                    top -= heightOf(i)
                return top
            }

            // The row at `index`, made when the list has not made it: the
            // list is brought to it row by row from the rows in view, each
            // placed by the one before it, which the list has made. (The list
            // places a row it has not made by the rows' average height, which
            // rows far taller or shorter than the rest, such as record lists,
            // make miss; it is asked only for rows far away, and the walk goes
            // on from where it put the view.) Null when it cannot be reached.
            function makeRow(index) {
                const list = root.list
                if (index < 0 || index >= list.count)
                    return null
                let item = list.itemAtIndex(index)
                if (item !== null)
                    return item
                const top = shownIndex(true)
                if (top < 0 || Math.abs(index - top) > walkLimit) {
                    list.positionViewAtIndex(index, ListView.Contain)
                    item = list.itemAtIndex(index)
                }
                for (let i = 0; item === null && i <= list.count; ++i) {
                    const first = shownIndex(true)
                    const last = shownIndex(false)
                    if (first < 0 || last < 0)
                        break
                    const down = last < index
                    const from = down ? last : first
                    const next = from + (down ? 1 : -1)
                    // The row next to the view's last (first) one comes in
                    // at the view's edge, where the list makes it; it is then
                    // placed at the view's top. (Going up, the rows above it
                    // stay out of the view: rows made there fill in and grow
                    // later, and the list lays them out pushing every row
                    // below them down, the row reached too.)
                    list.positionViewAtIndex(from, down ? ListView.End : ListView.Beginning)
                    list.contentY += down ? 1 : -1
                    if (list.itemAtIndex(next) === null)
                        break
                    list.positionViewAtIndex(next, ListView.Beginning)
                    item = list.itemAtIndex(index)
                }
                return item
            }

            // How many rows from the view a row is reached by walking.
            readonly property int walkLimit: 24

            // The index of the first (last) row in the list's view, or -1.
            function shownIndex(first) {
                const list = root.list
                const x = list.width / 2
                const step = Math.max(1, list.height / 32)
                for (let y = 0; y <= list.height; y += step) {
                    const index = list.indexAt(x, list.contentY + (first ? y : list.height - y))
                    if (index >= 0)
                        return index
                }
                return -1
            }

            // Animated from `from`.
            function previousTop(from) {
                const index = lastIndex >= 1 ? lastIndex - 1 : lastIndex
                const rows = _private.rows()
                pinKind = pinNone
                scrollToRow(index, ListView.Beginning, from)
                pinTo(rows && index >= 0 ? rows.idAt(index) : "", pinTop)
            }

            function rowsChanged() {
                const index = currentLastIndex()
                const rows = _private.rows()
                const id = rows && index >= 0 ? rows.idAt(index) : ""
                lastIndex = index
                if (id === lastId)
                    return
                lastId = id
                Qt.callLater(measureLastRow)
                if (!appeared)
                    return
                // Every new last row scrolls, also for a reader who moved away
                // meanwhile and under a popup a row opened (a sheet).
                readerAway = false
                scrollPending = true
                Qt.callLater(previousTopAfterLayout)
            }

            // The list has laid out its new rows: the row before the last
            // comes to the top, then the suggestions a drag hid may show again.
            // The scroll is left out when the keyboard went into the rows
            // meanwhile (revealFocus).
            function previousTopAfterLayout() {
                const wanted = scrollPending
                scrollPending = false
                const list = root.list
                const from = list.contentY
                // The last row measures itself first, so that the room below it
                // lets the row before it reach the top (another conversation's
                // newest rows are not made yet).
                if (wanted && lastIndex >= 0 && list.itemAtIndex(lastIndex) === null)
                    list.positionViewAtIndex(lastIndex, ListView.Beginning)
                measureLastRow()
                if (wanted)
                    previousTop(from)
                recommendations.dismissed = false
            }

            function appear() {
                appeared = true
                lastIndex = currentLastIndex()
                const rows = _private.rows()
                lastId = rows && lastIndex >= 0 ? rows.idAt(lastIndex) : ""
                if (lastIndex < 0)
                    return
                // Positioning makes the row; once it measured itself the spacer
                // lets it reach the top. Rows that measure themselves late move
                // it again: the move holds until the reader moves the list.
                root.list.positionViewAtIndex(lastIndex, ListView.Beginning)
                measureLastRow()
                pinTo(lastId, pinTop)
            }

            // The newest row is on screen (its bottom edge within the view).
            function newestInView() {
                const list = root.list
                const item = lastIndex >= 0 ? list.itemAtIndex(lastIndex) : null
                if (!item)
                    return list.count === 0 || list.atYEnd
                return item.y + item.height <= list.contentY + list.height + 1
            }

            function newestPartlyInView() {
                const list = root.list
                const item = lastIndex >= 0 ? list.itemAtIndex(lastIndex) : null
                return item !== null && item.y < list.contentY + list.height
                       && item.y + item.height > list.contentY
            }

            // dy: the pointer's vertical travel since the press, downwards
            // positive. Content pulled down hides the suggestions, pushed up
            // clears that again; with suggestions shown the drag also sets the
            // spacer (the layered layout's rule only raises it).
            function dragMoved(dx, dy) {
                if (!dragCounted && Math.hypot(dx, dy) < dragMinimumDistance)
                    return
                dragCounted = true
                const suggestionsShown = showSuggestions
                recommendations.dismissed = dy >= 0
                if (!suggestionsShown)
                    return
                spacerFollowsRow = false
                if (root.modernSpacerRules)
                    spacerHeight = Math.max(spacerHeight, dy >= 0 ? 240 : 70)
                else
                    spacerHeight = 8
            }

            // How far the content was pulled down, overshoot past the ends
            // included (the content itself stops there, the drag does not).
            function contentTravel() {
                return -(root.list.contentY + root.list.verticalOvershoot)
            }

            function listDragMoved() {
                if (root.list.dragging)
                    dragMoved(0, dragBase + contentTravel())
            }

            // `y` kept within the content's ends, as the list knows them now.
            function withinContent(y) {
                const list = root.list
                const top = list.originY
                const bottom = Math.max(top, list.originY + list.contentHeight - list.height)
                return Math.max(top, Math.min(bottom, y))
            }

            // The reader's move by `delta` (a key), over the rows as they are
            // laid out. It is measured from the row at the edge the view moves
            // away from, and that row holds the view's place while the rows
            // lay out after the move: rows the list makes on the way fill in
            // and grow later, and those above the view push it down (a
            // record list made above the view pushed the rows between it and
            // the view's old top out of a page, never shown).
            function scrollBy(delta) {
                const list = root.list
                endMoves()
                const edge = delta < 0 ? list.contentY : list.contentY + list.height
                let index = list.indexAt(list.width / 2, edge)
                if (index < 0)
                    index = shownIndex(delta < 0)
                const item = index >= 0 ? list.itemAtIndex(index) : null
                const rows = _private.rows()
                if (item === null || !rows) {
                    list.contentY = withinContent(list.contentY + delta)
                    readerAway = !newestInView()
                    return
                }
                laidOutHeights = {}
                rememberHeights(index)
                pinDistance = list.contentY + delta - item.y
                pinTo(rows.idAt(index), pinPlace)
                readerAway = !newestInView()
            }

            function listResized() {
                if (spacerFollowsRow)
                    remeasureLater.restart()
            }
        },

        DeferredCall {
            id: roomAgain
            onTriggered: _private.updateRoom()
        },

        // The room below the last row follows the rows' layout.
        Connections {
            target: root.list.footerItem
            function onYChanged() { _private.updateRoom() }
        },

        // The move that holds, checked again once this turn's layout is done.
        DeferredCall {
            id: followAgain
            onTriggered: _private.followPin()
        },

        // The list appears once the bindings of this turn have settled.
        Timer {
            id: appearLater
            interval: 0
            onTriggered: _private.appear()
        },

        // Once the layout of a change of the list's height has settled.
        Timer {
            id: remeasureLater
            interval: 0
            // A drag may have taken the spacer over in the meantime.
            onTriggered: if (_private.spacerFollowsRow) _private.measureLastRow()
        },

        NumberAnimation {
            id: scrollAnimation
            target: root.list
            property: "contentY"
            duration: 500
            easing.type: Easing.OutCubic
            onFinished: _private.scrollFinished()
        },

        Connections {
            target: _private.rows()
            function onRowsInserted() { _private.rowsChanged() }
            function onRowsRemoved() { _private.rowsChanged() }
            function onModelReset() { _private.rowsChanged() }
        },
        Connections {
            target: root.viewModel
            // Another conversation's rows (an agent switched to or back): the
            // list stays, its last row changes like any other's.
            function onDisplayMessagesChanged() {
                _private.endMoves()
                _private.rowsChanged()
            }
            function onShowConversationEndedMessageChanged() { _private.rowsChanged() }
            // A request to show the newest row (the input bar after a send,
            // or a moment after its field took the keyboard): the scroll of a
            // row that just arrived already does. A reader whose keyboard has
            // gone on into the rows meanwhile (Shift+Tab from the field) stays
            // with the control it reached.
            function onScrollToBottomChanged() {
                if (!root.viewModel.scrollToBottom || root.list.activeFocus)
                    return
                _private.readerAway = false
                if (!scrollAnimation.running && !_private.newestPartlyInView())
                    root.jumpToNewest()
            }
            function onScrollToChanged() {
                const id = root.viewModel.scrollTo
                if (id === "")
                    return
                const rows = _private.rows()
                _private.unpin()
                _private.scrollToRow(rows ? rows.rowOf(id) : -1, ListView.Beginning)
                root.viewModel.scrollTo = ""
            }
            function onIsChatResettingChanged() {
                _private.unpin()
                _private.scrollToRow(_private.lastIndex, ListView.End)
            }
        },
        Connections {
            target: root.viewModel.status
            function onQueueStatusMessageChanged() { _private.bottomRoomRule() }
        },
        Connections {
            target: _private
            function onShowSuggestionsChanged() { _private.bottomRoomRule() }
        },

        // A reader who moves the list (drag, flick, wheel) may leave the newest
        // row; the list then stays where they put it.
        Connections {
            target: root.list
            function onMovementStarted() { _private.endMoves() }
            function onMovementEnded() { root.readerMoved() }
            function onDraggingChanged() {
                if (root.list.dragging)
                    _private.dragBase = _private.pointerDy - _private.contentTravel()
                else if (!root.pointer.active)
                    _private.dragCounted = false
            }
            function onVerticalOvershootChanged() { _private.listDragMoved() }
            function onContentYChanged() {
                _private.listDragMoved()
                _private.updateRoom()
            }
            function onHeightChanged() {
                _private.listResized()
                _private.updateRoom()
                _private.followLater()
            }
            function onContentHeightChanged() {
                _private.updateRoom()
                _private.followLater()
            }
            function onOriginYChanged() { _private.followLater() }
        },

        // The pointer's travel on the list; once the list drags, its own travel
        // continues the measure (listDragMoved).
        Connections {
            target: root.pointer
            function onTranslationChanged() {
                if (!root.pointer.active || root.list.dragging)
                    return
                _private.pointerDy = root.pointer.translation.y
                _private.dragMoved(root.pointer.translation.x, root.pointer.translation.y)
            }
            function onActiveChanged() {
                if (root.pointer.active)
                    _private.pointerDy = 0
                else if (!root.list.dragging)
                    _private.dragCounted = false
            }
        }
    ]

    Component.onCompleted: {
        // Dismissing by a drag lasts as long as this list.
        _private.recommendations.dismissed = false
        appearLater.restart()
    }
}
