import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Components
import Orivex.Messages
import Orivex.Preview
import "../support/qml"
import "../support/qml/KeyboardReach.js" as KeyboardReach

// Every control of the component views that a tap reaches, the keyboard
// reaches: a stop with a mark and a spoken name, Return and Space doing what
// the tap does. The views that live in a chat row are surveyed in one, built
// through the real message transformer from a described message.
TestCase {
    id: testCase
    name: "ComponentsKeyboardReach"
    width: 420
    height: 900
    visible: true
    when: windowShown

    Component {
        id: frameComponent
        ReachFrame {}
    }
    Component {
        id: previewComponent
        MessageRowPreview { hasText: false; recordNavigation: true }
    }
    Component {
        id: rowComponent
        ChatListRow {}
    }

    // A chat row of the message `description` (MessageRowPreview's
    // properties); `state(row)` adds what the row shows of a tap beyond the
    // links, navigations and actions the preview records.
    Component {
        id: rowView
        Item {
            id: holder
            property ReachFrame frame
            property var description: ({})
            property var state: null
            property MessageRowPreview preview: null
            property Item row: null
            height: row ? row.height : 0

            function outcome() {
                if (!preview)
                    return ""
                const seen = preview.openedLinks.concat(preview.navigations, preview.tappedActions)
                if (state && row)
                    seen.push(state(row))
                return seen.join(", ")
            }

            Component.onCompleted: {
                preview = previewComponent.createObject(holder, description)
                row = rowComponent.createObject(holder, {
                    width: holder.width, viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
                    buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
                })
            }
        }
    }

    // The citations sheet over a stand-in with the citations view model's
    // face (the sheet shows in a popup of the citations row, which the row's
    // survey opens but does not walk).
    Component {
        id: citationsModel
        QtObject {
            property bool isSheetPresenting: true
            property string state: "ready"
            property bool showInlineCitations: true
            property var citations: [
                { id: "c1", type: "record", value: "001A", recordId: "", label: "", citationIndex: 1,
                  hasInlineMetadata: true },
                { id: "c2", type: "link", value: "https://docs.example.test/guide", recordId: "", label: "",
                  citationIndex: 2, hasInlineMetadata: false }
            ]
            property var records: [
                { id: "001A", name: "Acme Corporation", objectType: "Account", iconUrl: "", iconColor: "" }
            ]
            property var opened: []
            function startLoadingCitationRecords() { isSheetPresenting = true }
            function openCitationAt(index) { opened = opened.concat([index]) }
        }
    }
    Component {
        id: sheetModelComponent
        CitationsSheetModel {}
    }
    Component {
        id: sheetView
        Item {
            id: sheetHolder
            property ReachFrame frame
            property string citationsState: "ready"
            property QtObject model: null
            property CitationsSheetModel sheetModel: null
            height: sheet.height
            CitationsSheet {
                id: sheet
                width: parent.width
                sheetModel: sheetHolder.sheetModel
                onCloseRequested: sheetHolder.frame.record("closed")
            }
            Component.onCompleted: {
                model = citationsModel.createObject(sheetHolder, { state: citationsState })
                sheetModel = sheetModelComponent.createObject(sheetHolder, { viewModel: model })
            }
        }
    }

    // The chat list's own Tab: a shortcut of the view around the rows, which
    // gets Tab whenever the control with the keyboard leaves it alone.
    Component {
        id: shortcutComponent
        Shortcut {
            property var taken: []
            sequences: ["Tab", "Shift+Tab", "Backtab", "Shift+Backtab"]
            onActivated: taken = taken.concat(["shortcut"])
            onActivatedAmbiguously: taken = taken.concat(["shortcut"])
        }
    }

    readonly property var selector: ({ definition: "marvane/recordSelector", properties: {
        value: ["001xx000003DGb2AAG", "003xx000004TmiQAAS"], esType: "T", property: "account" } })

    function componentView(row) {
        return findChild(row, "componentView")
    }

    // Whether the row's component view has made its view.
    function loaded(row) {
        const view = row ? componentView(row) : null
        return view !== null && view.contentItem !== null
    }

    // A fixture of the chat row of `description`. Options: state(row), what
    // the row shows of a tap beyond what the preview records; ready(row),
    // when the row can be walked (its component view loaded by default);
    // listen(row, frame), called once the row is ready, connects what a tap
    // does to the frame's log; exempt as KeyboardReach takes it.
    function makeRow(description, options) {
        const o = options || {}
        return () => {
            const frame = createTemporaryObject(frameComponent, testCase, {
                view: rowView, width: 400, properties: { description: description, state: o.state } })
            const holder = frame.item
            let listening = false
            return frame.fixture({
                outcome: () => [holder.outcome(), frame.outcome()].filter(part => part !== "").join(", "),
                ready: () => {
                    const ready = holder.row !== null && (o.ready ? o.ready(holder.row) : loaded(holder.row))
                    if (ready && o.listen && !listening) {
                        o.listen(holder.row, frame)
                        listening = true
                    }
                    return ready
                },
                exempt: o.exempt || []
            })
        }
    }

    // The sheet's header (its close button) is surveyed with the forms views.
    function makeSheet(citationsState) {
        return () => {
            const frame = createTemporaryObject(frameComponent, testCase, {
                view: sheetView, width: 400, properties: { citationsState: citationsState } })
            const holder = frame.item
            return frame.fixture({ outcome: () => [frame.outcome()].concat(holder.model.opened).join(", "),
                                   exempt: ["marvane_close_half_sheet"] })
        }
    }

    function test_reach_data() {
        return [
            { tag: "web link card", make: makeRow({ components: [{ definition: "marvane/webLink",
                  properties: { title: "Pricing", url: "https://example.test/pricing" } }] }) },
            { tag: "rich link card", make: makeRow({ components: [{ definition: "marvane/richLink",
                  properties: { title: "Setup guide", url: "https://example.test/guide" } }] }) },
            { tag: "Markdown with links", make: makeRow({ components: [{ definition: "marvane/markdown",
                  properties: { value: "Read the [pricing](https://example.test/pricing) page, then the "
                                       + "[setup guide](https://example.test/guide)." } }] }) },
            { tag: "Markdown flagged as unsafe", make: makeRow({ components: [{ definition: "marvane/markdown",
                  properties: { value: "Plain words.", isContentSafe: false } }] },
                  { state: row => "notice " + findChild(row, "marvane_toxicity").isSheetPresenting }) },
            { tag: "rich text with links in a flow, a list and a table", make: makeRow({ components: [{
                  definition: "marvane/richText", properties: {
                      value: "<p>See <a href=\"https://example.test/a\">the plan</a> and "
                             + "<a href=\"https://example.test/b\">the quote</a>.</p>"
                             + "<ul><li><a href=\"https://example.test/c\">Contacts</a></li></ul>"
                             + "<table border=\"1\"><tr><td>Cell</td>"
                             + "<td><a href=\"https://example.test/d\">Deal</a></td></tr></table>" } }] }) },
            { tag: "rich text flagged as unsafe", make: makeRow({ components: [{ definition: "marvane/richText",
                  properties: { value: "<p>Words</p>", isContentSafe: false } }] },
                  { state: row => "notice " + findChild(row, "marvane_toxicity").isSheetPresenting }) },
            { tag: "e-mail draft with a link in its body", make: makeRow({ components: [{
                  definition: "marvane/email", properties: { subject: "Renewal",
                      body: "<p>Dear team, see <a href=\"https://example.test/renewal\">the renewal</a>.</p>" } }] }) },
            // Choosing the record already chosen chooses it again.
            { tag: "record selector", make: makeRow({ mockRecords: true, components: [selector] }, {
                  ready: row => loaded(row) && componentView(row).contentItem.model.records.length === 2,
                  listen: (row, frame) => {
                      const model = componentView(row).contentItem.model
                      model.selectedRecordChanged.connect(() => frame.record("chose " + model.selectedId))
                  } }) },
            { tag: "record card", make: makeRow({ mockRecords: true, components: [{ definition: "marvane/recordInfo",
                  properties: { kObjectInfo: { apiName: "Account" }, id: "001xx000003DGb2AAG",
                                data: { Name: "Smith &amp; Sons", Phone: "(415) 555-1212" } } }] }, {
                  state: row => "actions " + (componentView(row).contentItem.actionsSheet !== null),
                  ready: row => loaded(row) && componentView(row).contentItem.model !== null
                                && componentView(row).contentItem.model.hasRecord }) },
            { tag: "citations row", make: makeRow({ hasText: true, text: "Acme renews in March.",
                  citations: [{ value: "https://example.test/plan", label: "Account plan", inline: [] }] }, {
                  state: row => "sheet " + findChild(row, "citationsView").sheetOpen,
                  ready: row => findChild(row, "citationsView") !== null }) },
            // One stop for the row, the chosen card: Left and Right choose the
            // others (tst_carousel).
            { tag: "carousel", make: makeRow({ components: [{ definition: "marvane/carousel", properties: {
                  name: "plan", esType: "T", property: "plan",
                  value: [{ id: "basic", data: { title: "Basic" } }, { id: "plus", data: { title: "Plus" } }] } }] },
                  { exempt: ["carouselCardTap"] }) },
            { tag: "citations sheet, records looked up", make: makeSheet("loading") },
            { tag: "citations sheet", make: makeSheet("ready") }
        ]
    }

    // The views of this folder whose source holds a tap target, each with
    // the rows above that survey it: CarouselCard in "carousel";
    // OrivexToxicity in the two rows flagged as unsafe; RichTextBlocks (and
    // RichTextTable) in the rich text and e-mail rows.
    function test_everyViewWithATapTargetIsSurveyed() {
        const surveyed = ["CarouselCard", "CitationsSheet", "OrivexCitations", "OrivexEmail", "OrivexMarkdown",
                          "OrivexRecordInfo", "OrivexRecordSelector", "OrivexRichText", "OrivexToxicity",
                          "OrivexWebLink", "RichLinkView", "RichTextBlocks"]
        compare(OrivexTestProbe.viewsWithTapTargets("components"), surveyed)
    }

    function test_reach(data) {
        compare(KeyboardReach.survey(testCase, OrivexTestProbe, data.make), [])
    }

    // ---- beyond the survey -------------------------------------------------

    // Paragraphs of about 170 characters, a link in the first and in the
    // last.
    function longAnswer(count) {
        const filler = "Acme renews its contract in March; the quote was sent on Monday and the owner will "
                       + "call back once the legal team has read the new terms of supply."
        let text = ""
        for (let i = 0; i < count; ++i) {
            const lead = i === 0 ? "See [the first source](https://example.test/first). "
                       : i === count - 1 ? "See [the last source](https://example.test/last). " : ""
            text += lead + filler + "\n\n"
        }
        return text
    }

    readonly property var linkRows: [
        { tag: "Markdown", component: { definition: "marvane/markdown", properties: {
              value: "Read the [pricing](https://example.test/pricing) page, then the "
                     + "[setup guide](https://example.test/guide)." } },
          links: ["https://example.test/pricing", "https://example.test/guide"] },
        { tag: "Markdown link that wraps onto the next line", component: { definition: "marvane/markdown",
              properties: { value: "See [the renewal terms of every account that renews this quarter, with the "
                                   + "quotes sent so far and the owners to call](https://example.test/terms) now." } },
          links: ["https://example.test/terms"] },
        { tag: "rich text flow, list and table", component: { definition: "marvane/richText", properties: {
              value: "<p>See <a href=\"https://example.test/a\">the plan</a> and "
                     + "<a href=\"https://example.test/b\">the quote</a>.</p>"
                     + "<ul><li><a href=\"https://example.test/c\">Contacts</a></li></ul>"
                     + "<table border=\"1\"><tr><td>Cell</td>"
                     + "<td><a href=\"https://example.test/d\">Deal</a></td></tr></table>" } },
          links: ["https://example.test/a", "https://example.test/b", "https://example.test/c",
                  "https://example.test/d"] },
        { tag: "Markdown, one target in two paragraphs, one under the other", component: {
              definition: "marvane/markdown", properties: {
                  value: "[Pricing](https://example.test/pricing)\n\n[Pricing](https://example.test/pricing)" } },
          links: ["https://example.test/pricing", "https://example.test/pricing"] },
        { tag: "Markdown, links at both ends of a long answer", component: { definition: "marvane/markdown",
              properties: { value: longAnswer(80) } },
          links: ["https://example.test/first", "https://example.test/last"] },
        { tag: "e-mail draft", component: { definition: "marvane/email", properties: { subject: "Renewal",
              body: "<p>Dear team, see <a href=\"https://example.test/renewal\">the renewal</a> and "
                    + "<a href=\"https://example.test/quote\">the quote</a>.</p>" } },
          links: ["https://example.test/renewal", "https://example.test/quote"] }
    ]

    // The links met from one stop to the other: each stop's marked link,
    // checked to be the link under its ring.
    function walkLinks(f, forward) {
        const met = []
        const start = forward ? f.from : f.to
        start.forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < 20; ++i) {
            if (forward)
                keyClick(Qt.Key_Tab)
            else
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            const item = f.focused()
            if (item === (forward ? f.to : f.from))
                return met
            verify(item.focusedLink !== undefined, "a stop that is not a text: " + item)
            const ring = Array.from(item.children).find(c => c.objectName === "orivex_link_focus_ring")
            verify(ring && ring.visible, "no ring on " + item.focusedLink)
            compare(item.linkAt(ring.x + ring.width / 2, ring.y + ring.height / 2), item.focusedLink)
            verify(ring.width > 8 && ring.height > 8 && ring.height < 40, "ring " + ring.width + "x" + ring.height)
            met.push(item.focusedLink)
        }
        fail("the keyboard did not leave the view")
    }

    function test_linksAreSteppedInReadingOrder_data() {
        return linkRows
    }

    // Tab marks each link once in reading order (a link that wraps is one
    // stop), Shift+Tab the same back; Return, Enter and Space open the
    // marked one.
    function test_linksAreSteppedInReadingOrder(data) {
        const make = makeRow({ components: [data.component] })
        const f = make()
        KeyboardReach.settle(testCase, f)
        compare(walkLinks(f, true), data.links)
        compare(walkLinks(f, false), data.links.slice().reverse())

        const preview = f.view.preview
        const keys = [Qt.Key_Return, Qt.Key_Enter, Qt.Key_Space]
        f.from.forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < data.links.length; ++i) {
            keyClick(Qt.Key_Tab)
            keyClick(keys[i % keys.length])
            tryCompare(preview.openedLinks, "length", i + 1)
            compare(preview.openedLinks[i], data.links[i])
        }
    }

    // Inside the chat the list's shortcut takes Tab: a text keeps it while
    // another of its links follows and lets it go at its ends.
    function test_textKeepsTabFromTheListWhileAnotherLinkFollows() {
        const f = makeRow({ components: [linkRows[0].component] })()
        KeyboardReach.settle(testCase, f)
        f.from.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        const text = f.focused()
        compare(text.focusedLink, "https://example.test/pricing")
        const shortcut = createTemporaryObject(shortcutComponent, testCase)
        keyClick(Qt.Key_Tab)
        compare(text.focusedLink, "https://example.test/guide")
        compare(shortcut.taken, [])
        keyClick(Qt.Key_Tab)
        compare(shortcut.taken, ["shortcut"])
        compare(text.focusedLink, "https://example.test/guide")
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        compare(text.focusedLink, "https://example.test/pricing")
        compare(shortcut.taken, ["shortcut"])
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        compare(shortcut.taken, ["shortcut", "shortcut"])
    }

    // The citations sheet by keyboard in a chat row: Return on the row opens
    // it, Tab reaches its entries, Escape closes it and gives the keyboard
    // back to the row; Return on an entry opens its source.
    function test_citationsSheetByKeyboard() {
        const f = makeRow({ hasText: true, text: "Acme renews in March.", withNavigation: true,
                            citations: [{ value: "https://example.test/plan", label: "Account plan", inline: [] }] },
                          { ready: row => findChild(row, "citationsView") !== null })()
        KeyboardReach.settle(testCase, f)
        const citations = findChild(f.view, "citationsView")
        const rowStop = findChild(citations, "marvane_citations")
        rowStop.forceActiveFocus(Qt.TabFocusReason)

        keyClick(Qt.Key_Return)
        tryCompare(citations.sheet.popup, "opened", true)
        const entry = () => {
            for (let i = 0; i < 6 && f.focused().objectName !== "marvane_citation"; ++i)
                keyClick(Qt.Key_Tab)
            return f.focused()
        }
        compare(entry().objectName, "marvane_citation")
        compare(f.focused().Accessible.name, "Account plan")
        keyClick(Qt.Key_Escape)
        tryCompare(citations.sheet.popup, "visible", false)
        tryCompare(rowStop, "activeFocus", true)

        keyClick(Qt.Key_Space)
        tryCompare(citations.sheet.popup, "opened", true)
        compare(entry().objectName, "marvane_citation")
        keyClick(Qt.Key_Return)
        tryCompare(citations.sheet.popup, "visible", false)
        tryCompare(f.view.preview.openedLinks, "length", 1)
        compare(f.view.preview.openedLinks[0], "https://example.test/plan")
    }

    // The record card's field section speaks the name it shows.
    function test_recordCardStopSpeaksTheRecordsName() {
        const f = makeRow({ mockRecords: true, components: [{ definition: "marvane/recordInfo", properties: {
                                kObjectInfo: { apiName: "Account" }, id: "001xx000003DGb2AAG",
                                data: { Name: "Smith &amp; Sons" } } }] },
                          { ready: row => loaded(row) && componentView(row).contentItem.model !== null
                                          && componentView(row).contentItem.model.hasRecord })()
        KeyboardReach.settle(testCase, f)
        f.from.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        compare(f.focused().objectName, "recordFieldSection")
        compare(f.focused().Accessible.name, "Smith & Sons")
    }

    // A read-only selector takes no choice: its rows are no stops.
    function test_readOnlySelectorRowsAreNoStops() {
        const f = makeRow({ mockRecords: true, components: [selector] }, {
            ready: row => loaded(row) && componentView(row).contentItem.model.records.length === 2 })()
        KeyboardReach.settle(testCase, f)
        f.from.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        compare(f.focused().objectName, "recordSelectorRow_001xx000003DGb2AAG")
        compare(f.focused().Accessible.role, Accessible.RadioButton)
        compare(f.focused().Accessible.checked, true)
        componentView(f.view.row).formData.readOnly = true
        f.from.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        compare(f.focused(), f.to)
    }
}
