.pragma library

// The keyboard's reach over a view, for the view tests: what a tap reaches,
// the keyboard reaches. `survey` puts a view between two stops, walks Tab
// through it and lists every fault it finds, as text:
//
// - an enabled tap target (a button, a mouse area with a click handler, a
//   tap handler, a text whose links open on a tap) that no stop covers: a
//   stop covers a target when it is the target, lies around it, or lies in
//   it and takes at least half of its room;
// - a stop with no spoken name (Accessible.name);
// - a stop whose window shows no mark while it has the keyboard (pictures of
//   the window with the keyboard on the stop and parked outside the view
//   are compared around the stop);
// - a stop that a tap acts on where Return or Space does not do what the tap
//   does (the fixture's outcome after a tap and after the key, each from a
//   fresh fixture, compared); a text field is left out, a tap only focuses it;
// - Shift+Tab not walking the same stops back, and stops out of reading
//   order (top to bottom, left to right on a line);
// - the keyboard going nowhere, or never leaving the view.
//
// `t` is the TestCase, `probe` the runner's OrivexTestProbe. `make()` builds
// a fresh fixture each time it is called and returns
//   { root, view, from, to, park, outcome, focused, spoken, editable,
//     ready?, exempt?, ring? } (ReachFrame.fixture() gives one):
// root is hidden and destroyed after each trial; view the item whose tap
// targets count; from and to the stops before and after it; park an item
// outside the tab chain that takes the keyboard while the window is pictured
// without a mark; outcome() the text of what has happened so far (a log the
// fixture keeps, the state its view model shows); focused() the window's
// item with the keyboard, spoken(item) an item's spoken name, editable(item)
// whether it is a text field (attached properties are read in QML, not in a
// library); ready(), when given, says
// when the view can be walked; exempt, when given, lists objectNames of tap
// targets the keyboard reaches another way (a scrim that Escape closes), or
// is a function(target item) that says whether it is one (the rows of a list
// the arrows move through, all but the one Tab stops at);
// eventual, when true, says that the outcome of an act comes a moment later
// (a clip starts playing once its player has loaded it): the survey waits,
// up to 10 s, for the outcome to move before it reads it;
// ring, when true, says that Tab goes round inside the view (an open popup
// keeps the keyboard in it): from and to are then one item in the view that
// takes the keyboard but is no stop (the popup's content), a walk ends when
// it comes round to the first stop it met, and the reading order is checked
// from the stop that reads first.
// Options: { limit: the most stops (60), order: check the reading order
// (true) }.

// The fixture whose items are described; set by survey.
let current = null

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

function covers(stop, target) {
    if (stop === target || isAncestor(stop, target))
        return true
    if (!isAncestor(target, stop))
        return false
    return stop.width * stop.height >= 0.5 * target.width * target.height
}

function activeItem(f) {
    return f.focused()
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

// The stops met from `from` to `to` with Tab (or back with Shift+Tab):
// { stops: [{ item, link }], error }.
function walk(t, f, forward, limit) {
    const start = forward ? f.from : f.to
    const end = forward ? f.to : f.from
    start.forceActiveFocus(Qt.TabFocusReason)
    const stops = []
    for (let i = 0; i <= limit; ++i) {
        if (forward)
            t.keyClick(Qt.Key_Tab)
        else
            t.keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        const item = activeItem(f)
        if (!item)
            return { stops: stops, error: "the keyboard went nowhere after " + stops.map(stopLabel).join(", ") }
        if (f.ring ? stops.length > 0 && sameStop(stops[0], item) : item === end)
            return { stops: stops, error: "" }
        if (item === start)
            return { stops: stops, error: (forward ? "Tab" : "Shift+Tab") + " came back to where it began after "
                                          + stops.map(stopLabel).join(", ") }
        stops.push(makeStop(item))
    }
    return { stops: stops, error: "the keyboard did not leave the view after " + limit + " stops" }
}

// A fresh fixture with the keyboard on the walk's stop `index`.
function reach(t, make, index, expected) {
    const f = make()
    settle(t, f)
    f.from.forceActiveFocus(Qt.TabFocusReason)
    for (let i = 0; i <= index; ++i)
        t.keyClick(Qt.Key_Tab)
    const item = activeItem(f)
    const found = item && item.objectName === expected.name && linkOf(item) === expected.link
    return { fixture: f, item: found ? item : null, met: item }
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

function tapPoint(item) {
    const ring = item.children ? Array.from(item.children).find(
                                     c => c.objectName === "orivex_link_focus_ring" && c.visible) : null
    return ring ? Qt.point(ring.x + ring.width / 2, ring.y + ring.height / 2)
                : Qt.point(item.width / 2, item.height / 2)
}

// The outcome of acting on stop `index` by `act` ("tap", "return",
// "space") in a fresh fixture:
// { before, after } or { error }.
function trial(t, make, index, stop, act) {
    const r = reach(t, make, index, stop)
    const f = r.fixture
    try {
        if (!r.item)
            return { error: "a fresh view put " + describe(r.met) + " where " + stopLabel(stop) + " was" }
        const before = f.outcome()
        if (act === "tap") {
            settleGeometry(t, r.item)
            const p = tapPoint(r.item)
            t.mouseClick(r.item, p.x, p.y)
        } else {
            t.keyClick(act === "return" ? Qt.Key_Return : Qt.Key_Space)
        }
        // What the act queued (a call deferred to the event loop) runs
        // before the outcome is read.
        t.wait(0)
        awaitOutcome(t, f, before)
        return { before: before, after: f.outcome() }
    } finally {
        dispose(f, t)
    }
}

function survey(t, probe, make, options) {
    const limit = options && options.limit ? options.limit : 60
    const order = !(options && options.order === false)
    const faults = []
    const f = make()
    current = f
    settle(t, f)
    const exempt = typeof f.exempt === "function" ? f.exempt
                                                  : item => (f.exempt || []).indexOf(item.objectName) >= 0
    const targets = probe.tapTargets(f.view).filter(target => !exempt(target.item))
    const forward = walk(t, f, true, limit)
    if (forward.error)
        faults.push(forward.error)
    const stops = forward.stops
    const backward = walk(t, f, false, limit)
    if (backward.error)
        faults.push(backward.error)
    const there = stops.map(stopLabel).join(", ")
    const reversed = backward.stops.slice().reverse()
    const back = (f.ring ? fromFirst(reversed, stops[0]) : reversed).map(stopLabel).join(", ")
    if (!forward.error && !backward.error && there !== back)
        faults.push("Shift+Tab walks " + back + " where Tab walks " + there)
    if (order)
        faults.push(...readingOrder(f.ring ? fromReadingFirst(stops) : stops))
    for (const target of targets) {
        if (!stops.some(stop => covers(stop.item, target.item)))
            faults.push("no stop reaches the " + target.kind + " " + describe(target.item))
    }
    for (const stop of stops) {
        if (String(f.spoken(stop.item)).trim() === "")
            faults.push(stopLabel(stop) + " has no spoken name")
    }
    const acting = stops.map(stop => !f.editable(stop.item)
                                     && targets.some(target => covers(stop.item, target.item)
                                                               || covers(target.item, stop.item)))
    dispose(f, t)
    if (forward.error)
        return faults

    for (let i = 0; i < stops.length; ++i) {
        const stop = stops[i]
        const r = reach(t, make, i, stop)
        current = r.fixture
        if (!r.item) {
            faults.push("a fresh view put " + describe(r.met) + " where " + stopLabel(stop) + " was")
            dispose(r.fixture, t)
            continue
        }
        const marked = probe.snapshot(r.item)
        r.fixture.park.forceActiveFocus()
        const unmarked = probe.snapshot(r.item)
        const box = sceneRect(r.item)
        if (!probe.regionDiffers(marked, unmarked, Qt.rect(box.x - 4, box.y - 4, box.width + 8, box.height + 8)))
            faults.push(stopLabel(stop) + " shows no mark while it has the keyboard")
        probe.forgetSnapshots()
        dispose(r.fixture, t)

        if (!acting[i])
            continue
        const tap = trial(t, make, i, stop, "tap")
        if (tap.error) {
            faults.push(tap.error)
            continue
        }
        if (tap.after === tap.before) {
            faults.push("a tap on " + stopLabel(stop) + " shows no outcome the fixture sees")
            continue
        }
        for (const key of ["return", "space"]) {
            const pressed = trial(t, make, i, stop, key)
            if (pressed.error)
                faults.push(pressed.error)
            else if (pressed.after !== tap.after)
                faults.push((key === "return" ? "Return" : "Space") + " on " + stopLabel(stop) + " gives \""
                            + pressed.after + "\" where a tap gives \"" + tap.after + "\"")
        }
    }
    return faults
}
