import QtQuick
import QtTest
import Orivex.Theme

// The keyboard's way through the links of a text that shows rich text, over
// a Text and over a read-only TextEdit between two stops: Tab marks each link
// once in reading order and Shift+Tab the same back, entering at the first
// (the last) link; the ring lies on the marked link's first line; Return,
// Enter and Space open the marked link as a tap does; the text is a stop only
// while it shows links.
TestCase {
    id: testCase
    name: "LinkStepper"
    width: 420
    height: 760
    visible: true
    when: windowShown

    Component {
        id: textComponent
        Text {
            property var opened: []
            readonly property alias focusedLink: links.focusedLink
            readonly property alias stepper: links
            width: 380
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            font.pixelSize: 16
            onLinkActivated: link => opened = opened.concat([link])
            LinkStepper {
                id: links
                html: parent.text
            }
        }
    }

    Component {
        id: editComponent
        TextEdit {
            property var opened: []
            readonly property alias focusedLink: links.focusedLink
            readonly property alias stepper: links
            width: 380
            textFormat: TextEdit.RichText
            wrapMode: TextEdit.Wrap
            readOnly: true
            selectByMouse: false
            activeFocusOnPress: false
            font.pixelSize: 16
            onLinkActivated: link => opened = opened.concat([link])
            LinkStepper {
                id: links
                html: parent.text
            }
        }
    }

    Component {
        id: stopComponent
        Rectangle {
            width: 40
            height: 16
            activeFocusOnTab: true
        }
    }

    Component {
        id: columnComponent
        Column {
            width: 400
            spacing: 8
        }
    }

    // Nothing of a text is left with the keyboard as it goes.
    function cleanup() {
        testCase.forceActiveFocus()
    }

    function link(target, words) {
        return "<a href=\"" + target + "\">" + words + "</a>"
    }

    // A paragraph of about 170 characters.
    readonly property string filler: "Acme renews its contract in March; the quote was sent on Monday and the "
                                     + "owner will call back once the legal team has read the new terms of supply."

    function paragraphs(count) {
        let html = ""
        for (let i = 0; i < count; ++i) {
            const lead = i === 0 ? link("https://example.test/first", "the first source") + " "
                       : i === count - 1 ? link("https://example.test/last", "the last source") + " " : ""
            html += "<p>" + lead + filler + "</p>"
        }
        return html
    }

    function kinds(rows) {
        const all = []
        for (const row of rows) {
            all.push(Object.assign({}, row, { tag: "Text, " + row.tag, text: textComponent }))
            all.push(Object.assign({}, row, { tag: "TextEdit, " + row.tag, text: editComponent }))
        }
        return all
    }

    // The text between two stops: { text, before, after }.
    function make(data, properties) {
        const column = createTemporaryObject(columnComponent, testCase)
        const before = stopComponent.createObject(column, { objectName: "before" })
        const text = data.text.createObject(column, Object.assign({ text: data.html }, properties || {}))
        const after = stopComponent.createObject(column, { objectName: "after" })
        tryVerify(() => text.height > 0 && !isPolishScheduled(column))
        return { text: text, before: before, after: after }
    }

    // The ring of the marked link lies on the link's first line, as high as
    // one line: a Text has the link under the ring's middle and not above
    // it; in a text edit the ring starts where the link's first character
    // does.
    function checkRing(text) {
        const ring = text.stepper
        verify(ring.visible, "no ring on " + text.focusedLink)
        verify(ring.width > 8 && ring.height > 8 && ring.height < 30, "ring " + ring.width + "x" + ring.height)
        const middle = Qt.point(ring.x + ring.width / 2, ring.y + ring.height / 2)
        if (text.positionToRectangle === undefined) {
            compare(text.linkAt(middle.x, middle.y), text.focusedLink)
            verify(text.linkAt(middle.x, middle.y - ring.height) !== text.focusedLink,
                   "the ring is not on the first line of " + text.focusedLink)
            return
        }
        const anchor = "href=\"" + text.focusedLink + "\""
        const start = text.positionAt(ring.x + 3, middle.y)
        const place = text.positionToRectangle(start)
        compare(Qt.point(place.x, place.y), Qt.point(ring.x + 2, ring.y + 1))
        verify(text.getFormattedText(start, start + 1).indexOf(anchor) >= 0, "the ring is not on the link")
        // The character before is no part of the link (a selection that
        // spans table cells gives whole cells: nothing to learn from it).
        const before = start > 0 ? text.getFormattedText(start - 1, start) : ""
        verify(before.indexOf("<td") >= 0 || before.indexOf(anchor) < 0,
               "the ring is not at the start of the link")
    }

    // The links marked from one stop to the other.
    function walk(f, forward) {
        const start = forward ? f.before : f.after
        const end = forward ? f.after : f.before
        start.forceActiveFocus(Qt.TabFocusReason)
        const met = []
        for (let i = 0; i < 20; ++i) {
            keyClick(forward ? Qt.Key_Tab : Qt.Key_Backtab, forward ? Qt.NoModifier : Qt.ShiftModifier)
            const item = testCase.Window.activeFocusItem
            if (item === end)
                return met
            compare(item, f.text)
            checkRing(f.text)
            met.push(f.text.focusedLink)
        }
        fail("the keyboard did not leave the text")
    }

    function test_linksAreSteppedInReadingOrder_data() {
        return kinds([
            { tag: "a paragraph, a list and a table",
              html: "<p>See " + link("a", "the plan") + " and " + link("b", "the quote") + ".</p><ul><li>"
                    + link("c", "Contacts") + "</li></ul><table border=\"1\"><tr><td>Cell</td><td>"
                    + link("d", "Deal") + "</td></tr></table>",
              links: ["a", "b", "c", "d"] },
            { tag: "a link with a bold part is one stop",
              html: "<p>Read " + link("a", "the <b>renewal</b> terms") + " now.</p>", links: ["a"] },
            { tag: "one target in two paragraphs, one under the other, is two stops",
              html: "<p>" + link("a", "Pricing") + "</p><p>" + link("a", "Pricing") + "</p>", links: ["a", "a"] },
            { tag: "a named place is no stop",
              html: "<p><a name=\"top\">Top</a> and " + link("a", "the plan") + "</p>", links: ["a"] },
            { tag: "a link that wraps onto the next line is one stop",
              html: "<p>See " + link("a", "the renewal terms of every account that renews this quarter, with the "
                                          + "quotes sent so far and the owners to call") + " now.</p>",
              links: ["a"] },
            { tag: "links at both ends of a long text", html: paragraphs(120),
              links: ["https://example.test/first", "https://example.test/last"] }
        ])
    }

    function test_linksAreSteppedInReadingOrder(data) {
        const f = make(data)
        compare(walk(f, true), data.links)
        compare(walk(f, false), data.links.slice().reverse())
        compare(f.text.opened, [])
    }

    function test_ringFollowsPaddingAndAlignment_data() {
        return [
            { tag: "Text", text: textComponent, properties: {
                  leftPadding: 14, rightPadding: 40, topPadding: 18, bottomPadding: 6, height: 400,
                  verticalAlignment: Text.AlignVCenter } },
            { tag: "TextEdit", text: editComponent, properties: { leftPadding: 14, rightPadding: 40, topPadding: 18 } }
        ]
    }

    function test_ringFollowsPaddingAndAlignment(data) {
        const f = make({ text: data.text, html: "<p>See " + link("a", "the plan") + " and " + link("b", "the quote")
                                                + " today, or " + link("c", "the renewal terms of every account")
                                                + ".</p>" }, data.properties)
        compare(walk(f, true), ["a", "b", "c"])
    }

    function test_returnEnterAndSpaceOpenTheMarkedLink_data() {
        return kinds([{ tag: "three links", html: "<p>" + link("a", "One") + ", " + link("b", "two") + " and "
                                                  + link("c", "three") + ".</p>" }])
    }

    function test_returnEnterAndSpaceOpenTheMarkedLink(data) {
        const f = make(data)
        f.before.forceActiveFocus(Qt.TabFocusReason)
        const keys = [Qt.Key_Return, Qt.Key_Enter, Qt.Key_Space]
        for (let i = 0; i < keys.length; ++i) {
            keyClick(Qt.Key_Tab)
            keyClick(keys[i])
            compare(f.text.opened.length, i + 1)
        }
        compare(f.text.opened, ["a", "b", "c"])
        // Opening leaves the keyboard on the link.
        compare(f.text.focusedLink, "c")
        verify(f.text.activeFocus)
    }

    function test_aStopOnlyWhileItShowsLinks_data() {
        return kinds([{ tag: "text", html: "<p>Plain text, no link.</p>" }])
    }

    function test_aStopOnlyWhileItShowsLinks(data) {
        const f = make(data)
        const next = () => {
            f.before.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            return testCase.Window.activeFocusItem
        }
        verify(!f.text.activeFocusOnTab)
        compare(next(), f.after)
        f.text.text = "<p>Now with " + link("a", "a link") + ".</p>"
        compare(next(), f.text)
        compare(f.text.focusedLink, "a")
        checkRing(f.text)
        f.before.forceActiveFocus(Qt.TabFocusReason)
        f.text.visible = false
        compare(next(), f.after)
        verify(!f.text.stepper.visible)
    }

    // Past the last link (before the first) a view that walks its own stops
    // takes the move; otherwise the keyboard goes on to the next stop.
    function test_keyboardLeavingLetsAViewTakeTheMove_data() {
        return kinds([{ tag: "two links", html: "<p>" + link("a", "One") + " and " + link("b", "two") + ".</p>" }])
    }

    function test_keyboardLeavingLetsAViewTakeTheMove(data) {
        const f = make(data)
        const requests = []
        let take = true
        f.text.stepper.keyboardLeaving.connect(request => {
            requests.push(request.forward)
            request.accepted = take
        })
        f.before.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        compare(requests, [])
        keyClick(Qt.Key_Tab)
        compare(requests, [true])
        verify(f.text.activeFocus)
        compare(f.text.focusedLink, "b")
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        compare(requests, [true, false])
        compare(f.text.focusedLink, "a")
        take = false
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        compare(requests, [true, false, false])
        compare(testCase.Window.activeFocusItem, f.before)
        verify(!f.text.stepper.visible)
    }
}
