.pragma library

// The keyboard's reach over a view, for the view tests: what a tap reaches,
// the keyboard reaches, and a tap stays a tap. `survey` puts a view between
// two stops, walks Tab through it and lists every fault it finds, as text:
//
// - a pointer target (see OrivexTestProbe.tapTargets: a button, a mouse area
//   with a click handler, a tap handler, a text whose links open on a tap, a
//   double tap, a wheel, a slider, a calendar's days, a view that scrolls)
//   that no stop of its own reaches: a stop is the target's own when it is
//   the target, lies around it and the target takes at least half of its
//   room (the button that holds it), or lies in it and takes at least half
//   of its room; a larger item around it that holds more is not;
// - a view that shows no pointer target at all, unless the fixture says
//   that nothing there is tappable (untappable), and one that says so but
//   shows some;
// - a stop with no spoken name (Accessible.name);
// - a stop whose window shows no mark while it has the keyboard (pictures of
//   the window with the keyboard on the stop and parked outside the view
//   are compared around the stop);
// - a stop that a tap acts on where Return or Space does not do what the tap
//   does (the fixture's outcome after a tap and after the key, each from a
//   fresh fixture, compared);
// - a tap that moves the keyboard: each such stop is tapped with the
//   keyboard parked away from it (outside the view; in an open popup, on
//   its item that is no stop) as a tap would have left it, and it stays
//   there once what the tap set going has ended, unless the tap opened
//   something that takes the keyboard (an item the window did not show
//   before the tap has it) or put away what held it (a popup it closed); a
//   text field is tapped too, and may take the keyboard;
// - a tap that shows a focus ring of the kit anywhere, on what was tapped,
//   on what it opened or on what got the keyboard back (the ring is the
//   keyboard's: a tap shows the caret and a field's own look, no ring);
// - after a tap, a key or a Tab, the keyboard on an item that is hidden or
//   disabled, or nowhere; after a tap, Return or Space, that again a moment
//   later, once what the act set going has ended (a stop that hides when
//   its fading ends), and then a key typed that reaches no item that shows
//   and can be used;
// - the other pointer targets compared with their keys: a double tap and a
//   wheel (a drag by a row, for a tumbler) do what some key on their stop
//   does (the same outcome, or at least a change where the window shows the
//   stop when the fixture's outcome does not move), and a gesture that shows
//   nothing is a fault as a tap that shows nothing is; a slider's arrows
//   move it; a scrolling view's Down, Page Down, Space and End move it on
//   and Up, Page Up, Shift+Space and Home back (Right and Left across; a
//   text field's view scrolls with its caret and is left out), the page
//   keys by about a page; Return on a calendar's days picks what a tap on
//   the day the keyboard's mark shows on picks, and a day of the month it
//   shows, and Space as Return;
// - Shift+Tab not walking the same stops back, and stops out of reading
//   order (top to bottom, left to right on a line);
// - the keyboard going nowhere, or never leaving the view.
//
// `t` is the TestCase, `probe` the runner's OrivexTestProbe. `make()` builds
// a fresh fixture each time it is called and returns
//   { root, view, from, to, park, outcome, focused, spoken, editable,
//     ready?, exempt?, ring?, untappable? } (ReachFrame.fixture() gives one):
// root is hidden and destroyed after each trial; view the item whose
// targets count; from and to the stops before and after it; park an item
// outside the tab chain that takes the keyboard while the window is pictured
// without a mark, and holds it while a stop is tapped; outcome() the text of
// what has happened so far (a log the fixture keeps, the state its view
// model shows); focused() the window's item with the keyboard, spoken(item)
// an item's spoken name, editable(item) whether it is a text field
// (attached properties are read in QML, not in a library); ready(), when
// given, says when the view can be walked; exempt, when given, lists
// objectNames of targets the keyboard reaches another way (a scrim that
// Escape closes), or is a function(target item) that says whether it is one
// (the rows of a list the arrows move through, all but the one Tab stops
// at);
// eventual, when true, says that the outcome of an act comes a moment later
// (a clip starts playing once its player has loaded it): the survey waits,
// up to 10 s, for the outcome to move before it reads it;
// ring, when true, says that Tab goes round inside the view (an open popup
// keeps the keyboard in it): from and to are then one item in the view that
// takes the keyboard but is no stop (the popup's content), a walk ends when
// it comes round to the first stop it met, and the reading order is checked
// from the stop that reads first;
// untappable, when true, says that the view shows nothing to tap;
// hostActs, when given, lists what the host may do while a sheet of the view
// is open, each { name, act(), shown()? } (the chat cleared, another agent
// chosen, another conversation shown; shown() says when the view shows the
// act, at once when not given): under each sheet a tap on a stop opens (an
// item the window did not show takes the keyboard), each act is done in a
// fresh fixture, with the window holding the keyboard and, under the next
// such sheet, with another window holding it, by turns; a key typed as soon
// as the view shows the act is to reach home() when the fixture gives it
// (the message field); the sheet is to be gone, the keyboard (once the
// window has it back) on home(), else on an item that shows and can be
// used, with no mark of the keyboard shown, and a key typed then is to reach
// it; window() gives the fixture's window; sheetGoes(stop item), when given,
// says which stops open sheets that the host's acts take away (the chat's
// rows: not the top bar's menu). sheetsUnderHostActs does the same under
// sheets opened by key as well as by a tap.
// Options: { limit: the most stops (60), order: check the reading order
// (true), untappable: as the fixture's }.

// The fixture whose items are described; set by survey.
let current = null

// The kinds of target a tap acts on (compared with Return and Space).
const tapKinds = ["button", "mouse", "tap", "link"]

function describe(item) {
    if (!item)
        return "nothing"
    let name = item.objectName
    if (name === "") {
        let named = item.parent
        while (named && named.objectName === "")
            named = named.parent
        name = String(item) + (named ? " in " + named.objectName : "")
    }
    const spoken = current ? current.spoken(item) : ""
    return spoken ? name + " (\"" + spoken + "\")" : name
}

function stopLabel(stop) {
    return stop.label !== undefined ? stop.label : describe(stop.item) + (stop.link ? " at " + stop.link : "")
}

function sameStop(stop, item) {
    return stop.item === item && stop.link === linkOf(item)
}

// A ring's walk back, reversed, from the stop the walk forward began with.
function fromFirst(stops, first) {
    const at = first ? stops.findIndex(stop => stop.item === first.item && stop.link === first.link) : -1
    return at > 0 ? stops.slice(at).concat(stops.slice(0, at)) : stops
}

function makeStop(item) {
    const stop = { item: item, link: linkOf(item), name: item.objectName }
    stop.label = stopLabel(stop)
    return stop
}

function isAncestor(ancestor, item) {
    for (let p = item ? item.parent : null; p; p = p.parent) {
        if (p === ancestor)
            return true
    }
    return false
}

function sceneRect(item) {
    const p = item.mapToItem(null, 0, 0)
    return Qt.rect(p.x, p.y, item.width, item.height)
}

function area(rect) {
    return Math.max(0, rect.width) * Math.max(0, rect.height)
}

function overlap(a, b) {
    const left = Math.max(a.x, b.x)
    const top = Math.max(a.y, b.y)
    return area(Qt.rect(left, top, Math.min(a.x + a.width, b.x + b.width) - left,
                        Math.min(a.y + a.height, b.y + b.height) - top))
}

// Whether `stop` is the target's own stop: the target itself, the button
// that holds it (the target takes at least half of its room), or a stop
// inside it that takes at least half of its room. A larger item around the
// target (a row, a card, a list) is not.
function ownStop(stop, target) {
    if (stop === target)
        return true
    if (isAncestor(stop, target)) {
        const room = area(sceneRect(stop))
        return room === 0 || overlap(sceneRect(stop), sceneRect(target)) >= 0.5 * room
    }
    if (isAncestor(target, stop))
        return stop.width * stop.height >= 0.5 * target.width * target.height
    return false
}

function activeItem(f) {
    return f.focused()
}

// A fault when the keyboard, after `act` (a moment after it, when `later`),
// is on an item that is hidden or disabled, or on none; "" otherwise.
function restingFault(f, act, later) {
    const when = (later ? "a moment after " : "after ") + act
    const item = activeItem(f)
    if (!item)
        return "the keyboard went nowhere " + when
    if (!item.visible || !item.enabled)
        return when + " the keyboard rests on " + describe(item) + ", which is "
               + (!item.visible ? "hidden" : "disabled")
    return ""
}

// Whether `item` shows: visible, and neither it nor an item around it wholly
// transparent.
function shows(item) {
    if (!item.visible)
        return false
    for (let p = item; p; p = p.parent) {
        if (p.opacity <= 0)
            return false
    }
    return true
}

// Lets what an act set going come to its end before what it left is looked
// at (a stop that hides once its fading ends, a popup that closes, a call
// put off for a moment): the window's animations, transitions, popups
// opening or closing and timers of a second or less that were not under way
// when probe.noteBusy was called before the act, and calls queued for the
// event loop, within 5 s.
function afterAMoment(t, probe, f) {
    const deadline = Date.now() + 5000
    for (;;) {
        t.wait(0)
        // What ended may queue one more call.
        if (!probe.busy(f.root)) {
            t.wait(0)
            if (!probe.busy(f.root))
                return
        }
        if (Date.now() > deadline)
            return
        t.wait(20)
    }
}

// A key typed now reaches an item that shows and can be used: the fault
// when it does not, "" otherwise. `act` is what came before it.
function typedKeyFault(t, probe, act) {
    probe.watchKeys()
    t.keyClick("k")
    const item = probe.keyReceiver()
    const typed = "a key typed after " + act
    if (!item)
        return typed + " reaches nothing"
    if (!shows(item))
        return typed + " reaches " + describe(item) + ", which does not show"
    if (!item.enabled)
        return typed + " reaches " + describe(item) + ", which is disabled"
    return ""
}

function settle(t, f) {
    if (f.ready)
        t.tryVerify(() => f.ready(), 20000, "the fixture did not get ready")
    // Placed before it is walked: on a busy machine no frame may have come
    // since the view was made, and a positioner or layout that has not yet
    // placed its children leaves them all at its top.
    t.tryVerify(() => !placementPending(t, f.root), 20000, "the fixture's layout did not settle")
}

function placementPending(t, item) {
    if (t.isPolishScheduled(item))
        return true
    const children = item.children
    for (let i = 0; i < children.length; ++i) {
        if (placementPending(t, children[i]))
            return true
    }
    return false
}

// `t`, when given, lets the deletion happen before it returns.
function dispose(f, t) {
    // The keyboard leaves first: a hidden stop may not drop out of the tab
    // chain while it has the keyboard.
    if (f.root.parent)
        f.root.parent.forceActiveFocus()
    f.root.visible = false
    f.root.destroy()
    // Gone before the next fixture is made: a popup the fixture opened (a
    // modal sheet) would otherwise take that fixture's taps.
    if (t)
        t.wait(0)
}

function linkOf(item) {
    return item.focusedLink !== undefined ? item.focusedLink : ""
}

function keyName(key) {
    const names = { [Qt.Key_Tab]: "Tab", [Qt.Key_Backtab]: "Shift+Tab", [Qt.Key_Return]: "Return",
                    [Qt.Key_Enter]: "Enter", [Qt.Key_Space]: "Space", [Qt.Key_Up]: "Up", [Qt.Key_Down]: "Down",
                    [Qt.Key_Left]: "Left", [Qt.Key_Right]: "Right", [Qt.Key_PageUp]: "Page Up",
                    [Qt.Key_PageDown]: "Page Down", [Qt.Key_Home]: "Home", [Qt.Key_End]: "End",
                    [Qt.Key_Plus]: "+", [Qt.Key_Minus]: "-", [Qt.Key_Equal]: "=", [Qt.Key_0]: "0" }
    return names[key] !== undefined ? names[key] : String(key)
}

// A key: { key, modifiers }, named as one presses it.
function press(key, modifiers) {
    const mods = modifiers || Qt.NoModifier
    const name = (mods & Qt.ControlModifier ? "Ctrl+" : "") + (mods & Qt.ShiftModifier ? "Shift+" : "") + keyName(key)
    return { key: key, modifiers: mods, name: name }
}

// The stops met from `from` to `to` with Tab (or back with Shift+Tab):
// { stops: [{ item, link }], error, resting: [faults] }.
function walk(t, f, forward, limit) {
    const start = forward ? f.from : f.to
    const end = forward ? f.to : f.from
    const key = forward ? "Tab" : "Shift+Tab"
    start.forceActiveFocus(Qt.TabFocusReason)
    const stops = []
    const resting = []
    for (let i = 0; i <= limit; ++i) {
        if (forward)
            t.keyClick(Qt.Key_Tab)
        else
            t.keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        const item = activeItem(f)
        if (!item)
            return { stops: stops, resting: resting,
                     error: "the keyboard went nowhere after " + stops.map(stopLabel).join(", ") }
        const fault = restingFault(f, key + " from " + (stops.length > 0 ? stopLabel(stops[stops.length - 1])
                                                                        : describe(start)))
        if (fault !== "")
            resting.push(fault)
        if (f.ring ? stops.length > 0 && sameStop(stops[0], item) : item === end)
            return { stops: stops, resting: resting, error: "" }
        if (item === start)
            return { stops: stops, resting: resting,
                     error: key + " came back to where it began after " + stops.map(stopLabel).join(", ") }
        stops.push(makeStop(item))
    }
    return { stops: stops, resting: resting, error: "the keyboard did not leave the view after " + limit + " stops" }
}

// The fault when a fresh view, reached as `stop` was, put something else
// there (`r` as reach() returns it).
function movedStop(r, stop) {
    return "a fresh view put " + describe(r.met) + " where " + stopLabel(stop) + " was"
}

// The tap target `ref` in the fresh view `r` reached; null when the stop was
// not met.
function targetOf(probe, r, ref) {
    return r.item ? findTarget(probe, r.fixture, ref) : null
}

// A fresh fixture with the keyboard on the walk's stop `index`: Tab from
// `from` reaches it, once the fresh view has made what the first walk met
// (on a busy machine the list may make or remake its rows a moment after the
// view says it is ready): Tab is walked again until the stop is met, up to
// 10 s.
function reach(t, make, index, expected) {
    const f = make()
    settle(t, f)
    const deadline = Date.now() + 10000
    for (;;) {
        f.from.forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i <= index; ++i)
            t.keyClick(Qt.Key_Tab)
        const item = activeItem(f)
        const found = item && item.objectName === expected.name && linkOf(item) === expected.link
        if (found || Date.now() > deadline)
            return { fixture: f, item: found ? item : null, met: item }
        t.wait(50)
    }
}

// A ring's stops from the one that reads first (the topmost, the leftmost
// of those): Tab may enter a ring anywhere.
function fromReadingFirst(stops) {
    let first = 0
    for (let i = 1; i < stops.length; ++i) {
        const a = sceneRect(stops[first].item)
        const b = sceneRect(stops[i].item)
        if (b.y < a.y || (b.y === a.y && b.x < a.x))
            first = i
    }
    return stops.slice(first).concat(stops.slice(0, first))
}

function readingOrder(stops) {
    const faults = []
    for (let i = 1; i < stops.length; ++i) {
        const a = stops[i - 1].item
        const b = stops[i].item
        if (a === b)
            continue
        const ra = sceneRect(a)
        const rb = sceneRect(b)
        const sameLine = rb.y < ra.y + ra.height && ra.y < rb.y + rb.height
        const inOrder = sameLine ? rb.x >= ra.x || isAncestor(a, b) || isAncestor(b, a)
                                 : rb.y >= ra.y
        if (!inOrder)
            faults.push(stopLabel(stops[i]) + " comes after " + stopLabel(stops[i - 1]) + " but stands before it")
    }
    return faults
}

function awaitOutcome(t, f, before) {
    if (!f.eventual)
        return
    const deadline = Date.now() + 10000
    while (f.outcome() === before && Date.now() < deadline)
        t.wait(20)
}

// Waits until `item` stands still: no list or sheet around it moving (a
// press would stop the move and be taken by it), no positioner or layout
// around it still to place its children (on a busy machine no frame may have
// come since they were made, and a press lands where they will not be), and
// the same place in the window at two looks in a row (a layout still settling
// would move it between the press and the release).
function settleGeometry(t, item) {
    const moving = () => {
        for (let p = item; p; p = p.parent) {
            if (p.moving === true || p.flicking === true || t.isPolishScheduled(p))
                return true
        }
        return false
    }
    let last = ""
    t.tryVerify(() => {
        const r = sceneRect(item)
        const now = [r.x, r.y, r.width, r.height].join(",")
        const still = now === last && !moving()
        last = now
        return still
    }, 5000, "the stop did not stand still")
}

// The box around `item` where its mark would show, in window coordinates.
function markBox(item) {
    const box = sceneRect(item)
    return Qt.rect(box.x - 4, box.y - 4, box.width + 8, box.height + 8)
}

// A picture of the window once the box around `item` looks the same twice
// in a row (a press's fading, a sliding sheet have ended), up to 3 s.
function stillPicture(t, probe, item) {
    const box = markBox(item)
    let last = probe.snapshot(item)
    const deadline = Date.now() + 3000
    while (Date.now() < deadline) {
        t.wait(50)
        const next = probe.snapshot(item)
        if (!probe.regionDiffers(last, next, box))
            return next
        last = next
    }
    return last
}

function tapPoint(item) {
    const ring = item.children ? Array.from(item.children).find(
                                     c => c.objectName === "orivex_link_focus_ring" && c.visible) : null
    return ring ? Qt.point(ring.x + ring.width / 2, ring.y + ring.height / 2)
                : Qt.point(item.width / 2, item.height / 2)
}

// The keyboard's marks (the kit's focus rings, by their names) that show in
// the window of `item`.
function marksShown(item) {
    let top = item
    while (top.parent)
        top = top.parent
    const found = []
    const visit = it => {
        if (!it.visible)
            return
        if (it.objectName.endsWith("focus_ring"))
            found.push(it)
        const children = it.children
        for (let i = 0; children && i < children.length; ++i)
            visit(children[i])
    }
    visit(top)
    return found
}

// Where the keyboard waits while a stop is tapped: outside the view, or,
// in a view that keeps the keyboard inside it (an open popup), on the item
// in it that is no stop.
function parking(f) {
    return f.ring ? f.from : f.park
}

// Taps `item` with the keyboard parked away from it, as a person who uses
// the pointer alone leaves it, and looks again once what the tap set going
// has ended; the faults of where the keyboard is then and of the marks
// shown:
// - the keyboard stays parked, unless a text field took it (no mark shows
//   for that), or what the tap opened (an item the window did not show
//   before), or anything shown when the tap put away what held it (a popup
//   it closed);
// - the keyboard rests on an item that shows and can be used, at once and a
//   moment later;
// - no mark of the keyboard shows anywhere, neither on what was tapped nor
//   on what it opened or gave the keyboard back to: the mark is the
//   keyboard's, a tap shows none.
// { faults, rested, opened }: rested is false when the keyboard was found on
// no usable item; opened is the item the window did not show before that
// has the keyboard (in what the tap opened), or null.
function tapParked(t, probe, f, item, label) {
    const faults = []
    settleGeometry(t, item)
    // Where it is tapped is read while it has the keyboard (a link's ring).
    const p = tapPoint(item)
    const parked = parking(f)
    parked.forceActiveFocus(Qt.MouseFocusReason)
    probe.noteShown(item)
    probe.noteBusy(item)
    const before = f.outcome()
    t.mouseClick(item, p.x, p.y)
    t.wait(0)
    const act = "a tap on " + label
    const atOnce = restingFault(f, act)
    if (atOnce !== "")
        return { faults: [atOnce], rested: false }
    const marks = marksShown(f.root)
    awaitOutcome(t, f, before)
    afterAMoment(t, probe, f)
    const later = restingFault(f, act, true)
    if (later !== "")
        return { faults: [later], rested: false }
    const now = activeItem(f)
    if (now !== parked && parked.visible && parked.enabled) {
        const onField = f.editable(now) && (now === item || isAncestor(item, now) || isAncestor(now, item))
        if (!onField && probe.wasShown(now))
            faults.push(act + (now === item || isAncestor(item, now) || isAncestor(now, item)
                               ? " takes the keyboard" : " moves the keyboard to " + describe(now)))
    }
    for (const mark of marksShown(f.root)) {
        if (marks.indexOf(mark) < 0)
            marks.push(mark)
    }
    if (marks.length > 0)
        faults.push(act + " shows the keyboard's mark ("
                    + marks.map(mark => describe(mark) + (mark.parent ? " on " + describe(mark.parent) : "")).join(", ")
                    + ")")
    return { faults: faults, rested: true, opened: now !== parked && !probe.wasShown(now) ? now : null }
}

// Another window of the application, shown to take the keyboard from the
// window under test (made once, on first use): a window of its own, not one
// that stands on the window under test.
let elsewhereWindow = null

function elsewhere(t) {
    if (!elsewhereWindow) {
        elsewhereWindow = Qt.createQmlObject("import QtQuick.Window\nWindow { width: 240; height: 120; "
                                             + "title: \"Elsewhere\" }", t, "KeyboardReach.elsewhere")
        // Made in an item, it would stand on that item's window.
        elsewhereWindow.transientParent = null
    }
    return elsewhereWindow
}

// Another window takes the keyboard from the fixture's window.
function leaveWindow(t, f) {
    const other = elsewhere(t)
    other.show()
    other.requestActivate()
    t.tryVerify(() => other.active && !f.window().active, 5000, "another window did not take the keyboard")
}

// The fixture's window gets the keyboard back from the other window.
function backToWindow(t, f) {
    const other = elsewhere(t)
    other.close()
    f.window().requestActivate()
    t.tryVerify(() => f.window().active && !other.visible, 5000, "the window did not get the keyboard back")
    // What its activation set going (the focus handed back) has run.
    t.wait(0)
}

// The host's acts and the window's states, each pair once: [{ which, away }]
// (which: the index of the act in f.hostActs; away: another window has the
// keyboard while the host acts).
function hostCombos(f) {
    const combos = []
    for (const away of [false, true]) {
        for (let which = 0; which < (f.hostActs || []).length; ++which)
            combos.push({ which: which, away: away })
    }
    return combos
}

function comboName(f, combo) {
    return f.hostActs[combo.which].name + (combo.away ? ", another window holding the keyboard" : "")
}

// Waits, looking at every turn of the event loop, until the host's act
// shows in the view (host.shown(); right away when not given), up to 20 s;
// returns whether it did.
function awaitShown(t, host) {
    if (!host.shown)
        return true
    const deadline = Date.now() + 20000
    while (!host.shown()) {
        if (Date.now() > deadline)
            return false
        t.wait(0)
    }
    return true
}

// The faults of the host's act `combo` ({ which, away }: f.hostActs[which],
// with another window holding the keyboard when away) while `sheet`, an
// item of a sheet a row opened (`opened` says by what; `byKey`: keys brought
// the keyboard into it), holds the keyboard:
// - with the window holding the keyboard, a key typed as soon as the view
//   shows the act reaches home() (the message field), or an item that shows
//   and can be used where the fixture gives no home;
// - the sheet goes, once what the act set going has ended;
// - with another window holding the keyboard, the window gets it back
//   afterwards;
// - the keyboard is then on home() (else on an item that shows and can be
//   used), a key typed reaches it, and no mark of the keyboard shows when
//   only the pointer was used.
function underHostAct(t, probe, f, sheet, combo, byKey, opened) {
    const host = f.hostActs[combo.which]
    const act = host.name + (combo.away ? " while another window has the keyboard" : "") + " under " + opened
    const home = f.home ? f.home() : null
    if (combo.away)
        leaveWindow(t, f)
    try {
        return hostActFaults(t, probe, f, sheet, host, combo, byKey, act, home)
    } finally {
        if (combo.away && elsewhere(t).visible)
            backToWindow(t, f)
    }
}

// underHostAct's checks, the window's keyboard elsewhere already when away.
function hostActFaults(t, probe, f, sheet, host, combo, byKey, act, home) {
    const faults = []
    probe.noteBusy(f.from)
    host.act()
    if (!awaitShown(t, host))
        return [act + ": the view never showed it"]
    if (!combo.away) {
        probe.watchKeys()
        t.keyClick("k")
        const reached = probe.keyReceiver()
        const typed = "a key typed as soon as the view shows " + act
        if (home && reached !== home)
            faults.push(typed + " reaches " + describe(reached) + ", not " + describe(home))
        else if (!home && (!reached || !shows(reached) || !reached.enabled))
            faults.push(typed + " reaches " + describe(reached) + ", which cannot take it")
    }
    t.wait(0)
    afterAMoment(t, probe, f)
    if (sheet && shows(sheet))
        faults.push(act + " leaves it open (" + describe(sheet) + " shows; the keyboard is on "
                    + describe(activeItem(f)) + ")")
    if (combo.away)
        backToWindow(t, f)
    const after = combo.away ? act + " and the window's keyboard back" : act
    const resting = restingFault(f, after, true)
    if (resting !== "")
        return faults.concat([resting])
    if (home && activeItem(f) !== home)
        faults.push("after " + after + " the keyboard is on " + describe(activeItem(f)) + ", not on " + describe(home))
    if (!byKey) {
        const marks = marksShown(f.root)
        if (marks.length > 0)
            faults.push("after " + after + ", the pointer alone used, the keyboard's mark shows ("
                        + marks.map(mark => describe(mark) + (mark.parent ? " on " + describe(mark.parent) : ""))
                              .join(", ") + ")")
    }
    probe.watchKeys()
    t.keyClick("k")
    const reached = probe.keyReceiver()
    if (home && reached !== home)
        faults.push("a key typed after " + after + " reaches " + describe(reached) + ", not " + describe(home))
    else if (!home) {
        const typed = typedKeyFault(t, probe, after)
        if (typed !== "")
            faults.push(typed)
    }
    return faults
}

// The host's act `combo` (see hostCombos) under what a tap on stop `index`
// opens, in a fresh fixture: the faults (see hostActs).
function hostTrial(t, probe, make, index, stop, combo) {
    const r = reach(t, make, index, stop)
    const f = r.fixture
    try {
        if (!r.item)
            return [movedStop(r, stop)]
        const tapped = tapParked(t, probe, f, r.item, stopLabel(stop))
        if (!tapped.rested)
            return tapped.faults
        const sheet = tapped.opened
        if (!sheet)
            return ["a tap on " + stopLabel(stop) + " opened nothing in a fresh view"]
        return underHostAct(t, probe, f, sheet, combo, false, "what a tap on " + stopLabel(stop) + " opened")
    } finally {
        dispose(f, t)
    }
}

// The host's acts under each sheet a view opens: `sheets` lists
// { name, make() } where make() builds a fresh fixture (as survey's, with
// hostActs, home() and window()) whose opener() gives the stop that opens
// the sheet, shown. Each sheet is opened twice, each time in a fresh
// fixture: by a tap (the keyboard put in home() by a tap first) and by
// Return on its stop reached by key; under it the host acts once (see
// underHostAct). The acts and the window's states turn over the sheets, so
// that the taps meet every pair of act and state once the sheets are at
// least as many as the pairs, and so do the keys, each sheet meeting
// another pair by key than by tap. Returns the faults, and that some pair
// went untried when the sheets are too few.
function sheetsUnderHostActs(t, probe, sheets) {
    const faults = []
    const tried = { tap: new Set(), key: new Set() }
    let combos = []
    let names = []
    for (let i = 0; i < sheets.length; ++i) {
        for (const how of ["tap", "key"]) {
            const f = sheets[i].make()
            current = f
            try {
                settle(t, f)
                combos = hostCombos(f)
                names = combos.map(combo => comboName(f, combo))
                if (combos.length === 0)
                    return ["the fixture of " + sheets[i].name + " lists no host acts"]
                const at = how === "tap" ? i % combos.length : (i + (combos.length >> 1) + 1) % combos.length
                const combo = combos[at]
                if (how === "tap") {
                    // The keyboard in the message field by a tap, and what
                    // that set going ended, before the row is looked at.
                    const home = f.home()
                    probe.noteBusy(home)
                    t.mouseClick(home)
                    afterAMoment(t, probe, f)
                }
                const opener = f.opener()
                const label = sheets[i].name + " opened by " + (how === "tap" ? "a tap on " : "Return on ")
                              + describe(opener)
                settleGeometry(t, opener)
                if (how === "key") {
                    opener.forceActiveFocus(Qt.TabFocusReason)
                    t.wait(0)
                }
                probe.noteShown(opener)
                if (how === "tap")
                    t.mouseClick(opener)
                else
                    t.keyClick(Qt.Key_Return)
                const opened = () => {
                    const item = activeItem(f)
                    return item !== null && !probe.wasShown(item) && shows(item) ? item : null
                }
                const deadline = Date.now() + 10000
                while (!opened() && Date.now() < deadline)
                    t.wait(20)
                const sheet = opened()
                if (!sheet) {
                    faults.push(label + ": no sheet took the keyboard (it is on " + describe(activeItem(f)) + ")")
                    continue
                }
                afterAMoment(t, probe, f)
                tried[how].add(at)
                faults.push(...underHostAct(t, probe, f, sheet, combo, how === "key", label))
            } finally {
                dispose(f, t)
            }
        }
    }
    for (const how of ["tap", "key"]) {
        const missing = names.filter((name, at) => !tried[how].has(at))
        if (missing.length > 0)
            faults.push("no sheet opened by " + how + " met " + missing.join("; "))
    }
    return faults
}

// The outcome of acting on stop `index` by `act` ("tap", "return",
// "space") in a fresh fixture: { before, after, faults, sheetOpened } or
// { error }. A tap comes with the keyboard parked outside the view;
// sheetOpened: it opened a sheet that the fixture's host acts take away.
function trial(t, probe, make, index, stop, act) {
    const r = reach(t, make, index, stop)
    const f = r.fixture
    try {
        if (!r.item)
            return { error: movedStop(r, stop) }
        const before = f.outcome()
        let faults = []
        let rested = true
        let sheetOpened = false
        const label = (act === "tap" ? "a tap" : act === "return" ? "Return" : "Space") + " on " + stopLabel(stop)
        if (act === "tap") {
            const tapped = tapParked(t, probe, f, r.item, stopLabel(stop))
            faults = tapped.faults
            rested = tapped.rested
            sheetOpened = rested && tapped.opened !== null
                     && (!f.sheetGoes || f.sheetGoes(r.item)) && (f.hostActs || []).length > 0
        } else {
            probe.noteBusy(r.item)
            t.keyClick(act === "return" ? Qt.Key_Return : Qt.Key_Space)
            // What the act queued (a call deferred to the event loop) runs
            // before the outcome is read.
            t.wait(0)
            const atOnce = restingFault(f, label)
            awaitOutcome(t, f, before)
            afterAMoment(t, probe, f)
            const resting = atOnce !== "" ? atOnce : restingFault(f, label, true)
            if (resting !== "")
                faults.push(resting)
            rested = resting === ""
        }
        // Read before a key is typed (a field it reaches shows it).
        const after = f.outcome()
        if (rested) {
            const typed = typedKeyFault(t, probe, label)
            if (typed !== "")
                faults.push(typed)
        }
        return { before: before, after: after, faults: faults, sheetOpened: sheetOpened }
    } finally {
        dispose(f, t)
    }
}

// The target of `ref` ({ kind, index, name }: the index-th of its kind) in
// the view of a fresh fixture, or null.
function findTarget(probe, f, ref) {
    const same = probe.tapTargets(f.view).filter(target => target.kind === ref.kind)
    const target = same[ref.index]
    return target && target.item.objectName === ref.name ? target : null
}

// The state of a fixture that a pointer gesture or a key may move: its
// outcome and, where the fixture's outcome stays, the picture where the
// window shows the stop.
function stateAt(t, probe, f, stop) {
    return { outcome: f.outcome(), picture: stillPicture(t, probe, stop) }
}

function moved(probe, before, after, stop) {
    return before.outcome !== after.outcome || probe.regionDiffers(before.picture, after.picture, markBox(stop))
}

// A double tap or a wheel over a target against the keys on its stop:
// some key does what the gesture does.
function gestureAgainstKeys(t, probe, make, index, stop, ref, keys) {
    const gesture = ref.kind === "double" ? "a double tap" : "a wheel"
    let done = null
    {
        const r = reach(t, make, index, stop)
        const f = r.fixture
        try {
            const target = targetOf(probe, r, ref)
            if (!target)
                return [movedStop(r, stop)]
            settleGeometry(t, target.item)
            const before = stateAt(t, probe, f, r.item)
            const x = target.item.width / 2
            const y = target.item.height / 2
            if (ref.kind === "double")
                t.mouseDoubleClickSequence(target.item, x, y, Qt.LeftButton)
            else if (target.item.visibleItemCount !== undefined)
                // A tumbler turns by a drag of a row and a half (the drag's
                // threshold eats the start) and settles on the next row.
                t.mouseDrag(target.item, x, y, 0, -1.5 * target.item.height / target.item.visibleItemCount,
                            Qt.LeftButton, Qt.NoModifier, 50)
            else
                t.mouseWheel(target.item, x, y, 0, -120, Qt.NoButton, ref.modifiers || Qt.NoModifier)
            t.wait(0)
            awaitOutcome(t, f, before.outcome)
            const after = stateAt(t, probe, f, r.item)
            if (!moved(probe, before, after, r.item)) {
                probe.forgetSnapshots()
                return [gesture + " on the " + ref.kind + " " + ref.label + " shows nothing"]
            }
            done = { outcome: after.outcome, outcomeMoved: after.outcome !== before.outcome }
            probe.forgetSnapshots()
        } finally {
            dispose(f, t)
        }
    }
    for (const key of keys) {
        const r = reach(t, make, index, stop)
        const f = r.fixture
        try {
            if (!r.item)
                continue
            const before = stateAt(t, probe, f, r.item)
            t.keyClick(key.key, key.modifiers)
            t.wait(0)
            awaitOutcome(t, f, before.outcome)
            const after = stateAt(t, probe, f, r.item)
            const same = done.outcomeMoved ? after.outcome === done.outcome : moved(probe, before, after, r.item)
            probe.forgetSnapshots()
            if (same)
                return []
        } finally {
            dispose(f, t)
        }
    }
    return ["no key on " + stopLabel(stop) + " does what " + gesture + " on the " + ref.kind + " "
            + ref.label + " does" + (done.outcomeMoved ? " (\"" + done.outcome + "\")" : "")]
}

// A scrolling view: its stop's keys move it as the wheel does, and the page
// keys (Page Down, Page Up, Space, Shift+Space) by about a page: at least
// half the view's height (or to its end, when that is nearer) and no more
// than its height (nothing passed unseen).
function scrollKeys(t, probe, make, index, stop, ref) {
    const r = reach(t, make, index, stop)
    const f = r.fixture
    const faults = []
    try {
        const target = targetOf(probe, r, ref)
        if (!target)
            return [movedStop(r, stop)]
        const view = target.item
        const vertical = view.contentHeight > view.height + 1
        const position = () => vertical ? view.contentY : view.contentX
        // To an end as a reader goes there: near it at once, the rest by the
        // wheel (a view that follows its newest content lets go of it then).
        const toEdge = (forward) => {
            const origin = vertical ? view.originY : view.originX
            const range = Math.max(0, vertical ? view.contentHeight - view.height : view.contentWidth - view.width)
            const near = forward ? origin + Math.max(0, range - 100) : origin + Math.min(range, 100)
            if (vertical)
                view.contentY = near
            else
                view.contentX = near
            for (let i = 0; i < 12; ++i) {
                const at = position()
                const notch = forward ? -120 : 120
                t.mouseWheel(view, view.width / 2, view.height / 2, vertical ? 0 : notch, vertical ? notch : 0)
                const deadline = Date.now() + 3000
                do
                    t.wait(20)
                while ((view.moving || view.flicking) && Date.now() < deadline)
                if (Math.abs(position() - at) < 0.5)
                    break
            }
        }
        const toStart = () => toEdge(false)
        const toEnd = () => toEdge(true)
        const on = vertical ? [press(Qt.Key_Down), press(Qt.Key_PageDown), press(Qt.Key_Space), press(Qt.Key_End)]
                            : [press(Qt.Key_Right)]
        const back = vertical ? [press(Qt.Key_Up), press(Qt.Key_PageUp), press(Qt.Key_Space, Qt.ShiftModifier),
                                 press(Qt.Key_Home)]
                              : [press(Qt.Key_Left)]
        const paging = [Qt.Key_PageDown, Qt.Key_PageUp, Qt.Key_Space]
        // Where the view may go in that direction from where it is.
        const room = (forward) => {
            const origin = vertical ? view.originY : view.originX
            const end = origin + Math.max(0, vertical ? view.contentHeight - view.height
                                                      : view.contentWidth - view.width)
            return forward ? end - position() : position() - origin
        }
        for (const [keys, place, forward] of [[on, toStart, true], [back, toEnd, false]]) {
            for (const key of keys) {
                place()
                settleGeometry(t, view)
                const from = position()
                const ahead = room(forward)
                probe.noteBusy(view)
                t.keyClick(key.key, key.modifiers)
                // Moved, or still for a second (an animated scroll starts at
                // the next frame), within 5 s.
                const moves = () => forward ? position() > from + 0.5 : position() < from - 0.5
                const deadline = Date.now() + 5000
                let still = Date.now()
                let last = position()
                while (!moves() && Date.now() < deadline && Date.now() - still < 1000) {
                    t.wait(20)
                    if (position() !== last) {
                        last = position()
                        still = Date.now()
                    }
                }
                if (!moves()) {
                    faults.push(key.name + " on " + stopLabel(stop) + " does not scroll " + describe(view)
                                + (forward ? " on" : " back") + " as its wheel does")
                } else if (vertical && paging.indexOf(key.key) >= 0) {
                    // Its whole move, an animated one too.
                    let at = position()
                    t.tryVerify(() => {
                        const now = position()
                        const still = Math.abs(now - at) < 0.5 && !view.moving && !view.flicking
                                      && !probe.busy(view)
                        at = now
                        return still
                    }, 5000, "the view did not come to rest")
                    const page = view.height
                    const went = Math.abs(position() - from)
                    if (went < Math.min(page / 2, ahead - 0.5) || went > page + 0.5)
                        faults.push(key.name + " on " + stopLabel(stop) + " moves " + describe(view) + " by "
                                    + Math.round(went) + " px, not about a page (" + Math.round(page) + " px)")
                }
                const resting = restingFault(f, key.name + " on " + stopLabel(stop))
                if (resting !== "")
                    faults.push(resting)
            }
        }
    } finally {
        dispose(f, t)
    }
    return faults
}

// A slider: its stop's arrows move it.
function sliderKeys(t, probe, make, index, stop, ref) {
    const r = reach(t, make, index, stop)
    const f = r.fixture
    try {
        const target = targetOf(probe, r, ref)
        if (!target)
            return [movedStop(r, stop)]
        const slider = target.item
        const value = () => slider.first !== undefined ? slider.first.value : slider.value
        const before = value()
        const up = before < (slider.to !== undefined ? slider.to : 1)
        const key = up ? press(Qt.Key_Right) : press(Qt.Key_Left)
        t.keyClick(key.key)
        t.wait(0)
        if (up ? value() <= before : value() >= before)
            return [key.name + " on " + stopLabel(stop) + " does not move the slider " + describe(slider)]
        const resting = restingFault(f, key.name + " on " + stopLabel(stop))
        return resting !== "" ? [resting] : []
    } finally {
        dispose(f, t)
    }
}

// The day cells of a month grid, in order, each with its date:
// [{ cell, date }]. The grid shows six weeks from the week before the one
// that holds the month's first day when that day begins a week, from that
// week otherwise (a press would pick: Qt's grid takes a release off the days
// as a click).
function dayCells(grid) {
    const cells = Array.from(grid.contentItem.children).filter(c => c.visible && c.width > 0 && c.height > 0)
    if (cells.length === 0)
        return []
    const firstOfMonth = new Date(grid.year, grid.month, 1)
    const before = ((firstOfMonth.getDay() - grid.locale.firstDayOfWeek + 7) % 7) || 7
    return cells.map((cell, i) => ({ cell: cell, date: new Date(grid.year, grid.month, 1 - before + i) }))
}

// The day whose cell shows the keyboard's mark on the calendar `grid` (its
// stop holding the keyboard), or null: the cell that changes most when the
// keyboard leaves for `parked` (the ring around the whole grid lies outside
// its cells).
function markedDay(t, probe, grid, parked) {
    settleGeometry(t, grid)
    const marked = stillPicture(t, probe, grid)
    parked.forceActiveFocus()
    const plain = stillPicture(t, probe, grid)
    let day = null
    let most = 0
    for (const entry of dayCells(grid)) {
        const changed = probe.differingPixels(marked, plain, sceneRect(entry.cell))
        if (changed > most) {
            most = changed
            day = entry.date
        }
    }
    probe.forgetSnapshots()
    return day
}

// A calendar's days: Right, then Return on its stop, picks what a tap on the
// day the keyboard's mark shows on then picks, and what a tap on a day of
// the month it showed picks; Space does as Return. (The move first: the
// keyboard's day may be the day picked already, where Return changes
// nothing, as a tap on that day does not; a grid whose moves pick picks by
// Right.)
function dayKeys(t, probe, make, index, stop, ref) {
    const picks = {}
    let month = -1
    for (const key of [Qt.Key_Return, Qt.Key_Space]) {
        const r = reach(t, make, index, stop)
        const f = r.fixture
        try {
            const target = targetOf(probe, r, ref)
            if (!target)
                return [movedStop(r, stop)]
            month = target.item.month
            const before = f.outcome()
            t.keyClick(Qt.Key_Right)
            t.keyClick(key)
            t.wait(0)
            awaitOutcome(t, f, before)
            picks[key] = f.outcome() === before ? null : f.outcome()
            const resting = restingFault(f, keyName(key) + " on " + stopLabel(stop))
            if (resting !== "")
                return [resting]
        } finally {
            dispose(f, t)
        }
    }
    const picked = picks[Qt.Key_Return]
    if (picked === null)
        return ["Right and Return on " + stopLabel(stop) + " pick no day where a tap on one does"]
    if (picks[Qt.Key_Space] !== picked)
        return ["Space on " + stopLabel(stop) + " gives \"" + picks[Qt.Key_Space] + "\" where Return gives \""
                + picked + "\""]
    const faults = []
    let marked = null
    {
        const r = reach(t, make, index, stop)
        const f = r.fixture
        try {
            const target = targetOf(probe, r, ref)
            if (!target)
                return [movedStop(r, stop)]
            t.keyClick(Qt.Key_Right)
            t.wait(0)
            marked = markedDay(t, probe, target.item, parking(f))
        } finally {
            dispose(f, t)
        }
    }
    if (marked === null) {
        faults.push("after Right on " + stopLabel(stop) + " no day shows the keyboard's mark")
    } else {
        const r = reach(t, make, index, stop)
        const f = r.fixture
        try {
            const target = targetOf(probe, r, ref)
            if (!target)
                return [movedStop(r, stop)]
            const cell = dayCells(target.item).find(entry => entry.date.getTime() === marked.getTime())
            // A day of another month than the one shown first is left to
            // the check below.
            if (cell) {
                settleGeometry(t, cell.cell)
                t.mouseClick(cell.cell)
                t.wait(0)
                if (f.outcome() !== picked)
                    faults.push("Return on " + stopLabel(stop) + " gives \"" + picked + "\" where a tap on the day "
                                + "the keyboard's mark shows on, " + marked.toDateString() + ", gives \""
                                + f.outcome() + "\"")
            }
        } finally {
            dispose(f, t)
        }
    }
    for (let day = 0; ; ++day) {
        const r = reach(t, make, index, stop)
        const f = r.fixture
        try {
            const target = targetOf(probe, r, ref)
            if (!target)
                return [movedStop(r, stop)]
            const shown = dayCells(target.item).filter(entry => entry.date.getMonth() === month)
            if (day >= shown.length)
                break
            settleGeometry(t, shown[day].cell)
            t.mouseClick(shown[day].cell)
            t.wait(0)
            if (f.outcome() === picked)
                return faults
        } finally {
            dispose(f, t)
        }
    }
    return faults.concat(["Return on " + stopLabel(stop) + " gives \"" + picked + "\", which no tap on a day of the "
                          + "month shown gives"])
}

// The keys against the target `ref` of a kind that is no plain tap, on its
// own stop `index`.
function kindAgainstKeys(t, probe, make, index, stop, ref) {
    switch (ref.kind) {
    case "double":
        return gestureAgainstKeys(t, probe, make, index, stop, ref,
                                  [press(Qt.Key_Return), press(Qt.Key_Space), press(Qt.Key_Enter),
                                   press(Qt.Key_Plus, Qt.ControlModifier), press(Qt.Key_Minus, Qt.ControlModifier),
                                   press(Qt.Key_0, Qt.ControlModifier)])
    case "wheel":
        return gestureAgainstKeys(t, probe, make, index, stop, ref,
                                  [press(Qt.Key_Down), press(Qt.Key_Up), press(Qt.Key_PageDown), press(Qt.Key_PageUp),
                                   press(Qt.Key_Right), press(Qt.Key_Left), press(Qt.Key_Minus, Qt.ControlModifier),
                                   press(Qt.Key_Plus, Qt.ControlModifier)])
    case "scroll":
        return scrollKeys(t, probe, make, index, stop, ref)
    case "slider":
        return sliderKeys(t, probe, make, index, stop, ref)
    case "days":
        return dayKeys(t, probe, make, index, stop, ref)
    }
    return []
}

function survey(t, probe, make, options) {
    const limit = options && options.limit ? options.limit : 60
    const order = !(options && options.order === false)
    const faults = []
    const f = make()
    current = f
    settle(t, f)
    const untappable = (options && options.untappable === true) || f.untappable === true
    const exempt = typeof f.exempt === "function" ? f.exempt
                                                  : item => (f.exempt || []).indexOf(item.objectName) >= 0
    const listed = probe.tapTargets(f.view)
    if (listed.length === 0 && !untappable)
        faults.push("the view shows nothing to tap (a view with nothing to tap says so: untappable)")
    else if (listed.length > 0 && untappable)
        faults.push("the view says it has nothing to tap, but shows the " + listed[0].kind + " "
                    + describe(listed[0].item))
    const targets = listed.filter(target => !exempt(target.item))
    // Each target's place among those of its kind, to find it again in a
    // fresh fixture.
    for (const target of targets) {
        target.ref = { kind: target.kind, index: listed.filter(other => other.kind === target.kind)
                                                     .indexOf(target),
                       name: target.item.objectName, modifiers: target.modifiers, label: describe(target.item) }
    }
    const forward = walk(t, f, true, limit)
    if (forward.error)
        faults.push(forward.error)
    faults.push(...forward.resting)
    const stops = forward.stops
    const backward = walk(t, f, false, limit)
    if (backward.error)
        faults.push(backward.error)
    faults.push(...backward.resting)
    const there = stops.map(stopLabel).join(", ")
    const reversed = backward.stops.slice().reverse()
    const back = (f.ring ? fromFirst(reversed, stops[0]) : reversed).map(stopLabel).join(", ")
    if (!forward.error && !backward.error && there !== back)
        faults.push("Shift+Tab walks " + back + " where Tab walks " + there)
    if (order)
        faults.push(...readingOrder(f.ring ? fromReadingFirst(stops) : stops))
    // The other kinds, each on its own stop.
    // A text field scrolls with its caret: its view is not compared.
    const others = []
    for (const target of targets) {
        const own = stops.findIndex(stop => ownStop(stop.item, target.item))
        if (own < 0)
            faults.push("no stop reaches the " + target.kind + " " + describe(target.item))
        else if (tapKinds.indexOf(target.kind) < 0 && !(target.kind === "scroll" && f.editable(stops[own].item)))
            others.push({ index: own, ref: target.ref })
    }
    for (const stop of stops) {
        if (String(f.spoken(stop.item)).trim() === "")
            faults.push(stopLabel(stop) + " has no spoken name")
    }
    const editable = stops.map(stop => f.editable(stop.item))
    const acting = stops.map((stop, i) => !editable[i]
                                          && targets.some(target => tapKinds.indexOf(target.kind) >= 0
                                                                    && ownStop(stop.item, target.item)))
    dispose(f, t)
    if (forward.error)
        return faults

    let sheetsTapped = 0
    for (let i = 0; i < stops.length; ++i) {
        const stop = stops[i]
        const r = reach(t, make, i, stop)
        current = r.fixture
        if (!r.item) {
            faults.push(movedStop(r, stop))
            dispose(r.fixture, t)
            continue
        }
        const marked = probe.snapshot(r.item)
        r.fixture.park.forceActiveFocus()
        const unmarked = probe.snapshot(r.item)
        if (!probe.regionDiffers(marked, unmarked, markBox(r.item)))
            faults.push(stopLabel(stop) + " shows no mark while it has the keyboard")
        probe.forgetSnapshots()
        dispose(r.fixture, t)

        if (editable[i]) {
            const field = reach(t, make, i, stop)
            current = field.fixture
            try {
                if (field.item) {
                    const tapped = tapParked(t, probe, field.fixture, field.item, stopLabel(stop))
                    faults.push(...tapped.faults)
                    if (tapped.rested) {
                        const typed = typedKeyFault(t, probe, "a tap on " + stopLabel(stop))
                        if (typed !== "")
                            faults.push(typed)
                    }
                }
            } finally {
                dispose(field.fixture, t)
            }
            continue
        }
        if (!acting[i])
            continue
        const tap = trial(t, probe, make, i, stop, "tap")
        if (tap.error) {
            faults.push(tap.error)
            continue
        }
        faults.push(...tap.faults)
        // Each act under each sheet a tap opens, the window's state turning
        // over them.
        if (tap.sheetOpened) {
            const away = sheetsTapped++ % 2 === 1
            for (const combo of hostCombos(f).filter(combo => combo.away === away))
                faults.push(...hostTrial(t, probe, make, i, stop, combo))
        }
        if (tap.after === tap.before) {
            faults.push("a tap on " + stopLabel(stop) + " shows no outcome the fixture sees")
            continue
        }
        for (const key of ["return", "space"]) {
            const pressed = trial(t, probe, make, i, stop, key)
            if (pressed.error) {
                faults.push(pressed.error)
                continue
            }
            faults.push(...pressed.faults)
            if (pressed.after !== tap.after)
                faults.push((key === "return" ? "Return" : "Space") + " on " + stopLabel(stop) + " gives \""
                            + pressed.after + "\" where a tap gives \"" + tap.after + "\"")
        }
    }
    for (const other of others) {
        current = f
        faults.push(...kindAgainstKeys(t, probe, make, other.index, stops[other.index], other.ref))
    }
    return faults
}

// The faults of a survey less the known ones, each { fault: a part of its
// text, why: the behaviour it stands for, still to be mended in the view }.
// Each known fault is an expected failure of the test `t` (reported as such
// while the survey finds it, and as an unexpected pass, a failure, once it
// is gone: then its mark is to go).
function lessKnown(t, faults, known) {
    for (const entry of known || []) {
        t.expectFailContinue("", entry.why)
        t.verify(!faults.some(fault => fault.indexOf(entry.fault) >= 0), entry.why)
    }
    return faults.filter(fault => !(known || []).some(entry => fault.indexOf(entry.fault) >= 0))
}
