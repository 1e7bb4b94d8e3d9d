import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Components
import Orivex.Forms
import "../support/qml/ItemTree.js" as ItemTree

// The record card as a person uses it: the loaded record's name and field
// lines, the accessibility elements, and the read-back of the record (the
// actions sheet, which needs a navigation, is tested through a chat row in
// tests/messages).
TestCase {
    id: testCase
    name: "RecordCard"
    width: 420
    height: 800
    visible: true
    when: windowShown

    Component { id: viewComponent; ComponentView {} }
    Component { id: formComponent; ChatMessageFormData {} }
    Component { id: providerComponent; ComponentViewProvider { mockData: true } }
    Component { id: spyComponent; SignalSpy {} }
    Component {
        id: appenderComponent
        OrivexReadbackSink {
            property var calls: []
            property int count: 0
            onTextAppended: (text, complete) => { calls.push("text(" + text + "," + complete + ")"); ++count }
            onRecordTextAppended: (text, index, total) => {
                calls.push("record(" + text + "," + index + "," + total + ")"); ++count
            }
        }
    }

    function loadedView(form, extra) {
        const provider = createTemporaryObject(providerComponent, testCase)
        const properties = Object.assign({ kObjectInfo: { apiName: "Account" }, id: "001xx000003DGb2AAG",
                                           data: { Name: "Smith &amp; Sons", Phone: "(415) 555-1212",
                                                   Industry: "Manufacturing" } }, extra || {})
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 380, formData: form, viewProvider: provider,
            component: { id: "r", definition: "marvane/recordInfo", subComponents: [], properties: properties }
        })
        tryVerify(() => view.contentItem && view.contentItem.model && view.contentItem.model.hasRecord, 20000)
        waitForRendering(view)
        return view
    }

    function loadedCard(form, extra) {
        return loadedView(form, extra).contentItem
    }

    function test_cardShowsTheRecord() {
        const form = createTemporaryObject(formComponent, testCase)
        const appender = createTemporaryObject(appenderComponent, testCase)
        form.readbackTextAppender = appender
        const card = loadedCard(form)
        const name = findChild(card, "recordTitle")
        compare(name.text, "Smith & Sons")
        compare(name.maximumLineCount, 2)
        compare(name.font.pixelSize, 20)
        verify(findChild(card, "record_info_header").visible)
        // One line per field, label and value, at most three lines each.
        const section = findChild(card, "recordFieldSection")
        const lines = ItemTree.all(section, "recordField")
        verify(lines.length >= 2)
        for (const line of lines) {
            compare(line.maximumLineCount, 3)
            verify(line.text.indexOf(": ") > 0)
        }
        // The read-back keeps the name as it came.
        tryCompare(appender, "count", 2)
        verify(appender.calls.join("|").indexOf("Smith &amp; Sons. ") >= 0, appender.calls.join("|"))
    }

    // The last record of a streamed list first arrives cut inside its
    // fields; the card shows the record once the complete one reaches it.
    function test_streamedRecordFollowsItsComponent() {
        const form = createTemporaryObject(formComponent, testCase)
        const provider = createTemporaryObject(providerComponent, testCase)
        const cut = { kObjectInfo: { apiName: "Account", label: "Account" }, id: "001Hs00002xYqZ3IAK",
                      title: "Cedar Peak Outfitters", data: { Name: {} } }
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 380, formData: form, viewProvider: provider,
            component: { id: "r3", definition: "marvane/recordInfo", subComponents: [], properties: cut }
        })
        tryVerify(() => view.contentItem && view.contentItem.model, 20000)
        const complete = Object.assign({}, cut, {
            data: { Name: { value: "Cedar Peak Outfitters" }, Industry: { value: "Retail" },
                    BillingCity: { value: "Seattle" } }
        })
        view.component = { id: "r3", definition: "marvane/recordInfo", subComponents: [], properties: complete }
        tryVerify(() => view.contentItem.model && view.contentItem.model.hasRecord, 20000)
        tryCompare(findChild(view.contentItem, "recordTitle"), "text", "Cedar Peak Outfitters", 20000)
        const section = findChild(view.contentItem, "recordFieldSection")
        verify(section && section.visible)
    }

    // Each record joining a streamed list gives every card of the list a
    // component with the new "listCount": a loaded card keeps its record (the
    // same model, no loading skeleton again) and its heading follows the
    // count. Anything else about the record builds the card anew.
    function test_newCountKeepsTheLoadedCard_data() {
        return [
            { tag: "count only", changes: { listCount: 3 }, kept: true, heading: "Accounts (3)" },
            { tag: "place only", changes: { recordIndex: 2, viewAll: true }, kept: true, heading: "Accounts (2)" },
            { tag: "fields", changes: { listCount: 3, data: { Name: "Smith & Sons Ltd" } }, kept: false,
              heading: "Accounts (3)" },
            { tag: "first in list", changes: { listCount: 3, firstInList: false }, kept: false, heading: "" }
        ]
    }

    function test_newCountKeepsTheLoadedCard(data) {
        const form = createTemporaryObject(formComponent, testCase)
        const place = { listCount: 2, firstInList: true, recordIndex: 0 }
        const view = loadedView(form, place)
        const card = view.contentItem
        const heading = findChild(card, "recordHeading")
        compare(heading.text, "Accounts (2)")
        const skeleton = findChild(card, "recordSkeleton")
        verify(!skeleton.visible)
        const model = card.model
        const skeletonShown = createTemporaryObject(spyComponent, testCase, { target: skeleton,
                                                                             signalName: "visibleChanged" })
        const loading = createTemporaryObject(spyComponent, testCase, { target: card, signalName: "loadingChanged" })

        const properties = Object.assign({}, view.component.properties, data.changes)
        view.component = { id: "r", definition: "marvane/recordInfo", subComponents: [], properties: properties }
        if (data.kept) {
            compare(card.model, model)
            compare(heading.text, data.heading)
            compare(findChild(card, "recordTitle").text, "Smith & Sons")
            wait(50)
            compare(skeletonShown.count, 0)
            compare(loading.count, 0)
            compare(card.model, model)
            // The row's "view all" sheet takes the new title too.
            compare(form.data.orivexModalTitle, data.heading)
        } else {
            verify(card.model !== model)
            tryVerify(() => card.model.hasRecord, 20000)
            compare(card.model.title, "Accounts (3)")
            compare(heading.visible, data.heading !== "")
        }
    }

    function recordCards(item) { return ItemTree.all(item, "recordInfoView") }

    function accountList(count) {
        const ids = ["001xx000003DGb2AAG", "001xx000003DGb3AAG", "001xx000003DGb4AAG"]
        const subs = []
        for (let i = 0; i < count; ++i) {
            subs.push({ id: "s" + i, definition: "marvane/recordInfo", subComponents: [], properties: {
                kObjectInfo: { apiName: "Account" }, id: ids[i], firstInList: i === 0,
                data: { Name: "Account " + i, Industry: "Retail" } } })
        }
        return { id: "l", definition: "marvane/list", properties: {}, subComponents: subs }
    }

    // A streamed record list in a list view: a record joining it leaves the
    // cards before it as they are (same card, same model, no skeleton), and
    // the first card's heading counts the new record.
    function test_growingListKeepsItsCards() {
        const form = createTemporaryObject(formComponent, testCase)
        const provider = createTemporaryObject(providerComponent, testCase)
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 380, formData: form, viewProvider: provider, component: accountList(2)
        })
        tryVerify(() => view.contentItem && recordCards(view.contentItem).length === 2, 20000)
        const cards = recordCards(view.contentItem)
        tryVerify(() => cards.every(card => card.model && card.model.hasRecord), 20000)
        const models = cards.map(card => card.model)
        compare(findChild(cards[0], "recordHeading").text, "Accounts (2)")

        view.component = accountList(3)
        tryVerify(() => recordCards(view.contentItem).length === 3, 20000)
        const grown = recordCards(view.contentItem)
        compare(grown[0], cards[0])
        compare(grown[1], cards[1])
        compare(cards[0].model, models[0])
        compare(cards[1].model, models[1])
        compare(findChild(cards[0], "recordHeading").text, "Accounts (3)")

        // A list that shrinks drops its last cards only.
        view.component = accountList(2)
        tryVerify(() => recordCards(view.contentItem).length === 2, 20000)
        compare(recordCards(view.contentItem)[0], cards[0])
        compare(cards[0].model, models[0])
        compare(findChild(cards[0], "recordHeading").text, "Accounts (2)")
    }

    function test_accessibilityTree() {
        const form = createTemporaryObject(formComponent, testCase)
        const card = loadedCard(form)
        const details = findChild(card, "marvane_record_details")
        compare(details.Accessible.role, Accessible.StaticText)
        verify(details.Accessible.name.startsWith("Smith &amp; Sons"))
        const open = findChild(card, "recordOpenElement")
        compare(open.Accessible.role, Accessible.Link)
        compare(open.Accessible.name, Theme.localized("QX_ACCESSIBILITY_RECORD_DETAIL"))
        compare(open.Accessible.description, Theme.localized("QX_ACCESSIBILITY_DOUBLE_TAP_OPEN"))
        const menu = findChild(card, "recordMenuElement")
        compare(menu.Accessible.role, Accessible.Button)
        compare(menu.Accessible.name, Theme.localized("QX_ACCESSIBILITY_RECORD_MENU"))
        compare(menu.width, 50)
    }

    // Without an image source the header's badge falls back to the standard
    // glyph (the record has no image of its own here).
    function test_headerIconFallsBack() {
        const form = createTemporaryObject(formComponent, testCase)
        const card = loadedCard(form)
        const header = findChild(card, "record_info_header")
        const icon = findChild(header, "icon")
        verify(icon)
        compare(icon.remote, false)
        compare(icon.content, "standard")
        verify(findChild(icon, "recordIconStandard").visible)
        compare(icon.width, 20)
        compare(findChild(header, "recordHeading").font.pixelSize, 16)
    }

    function test_withoutHeader() {
        const form = createTemporaryObject(formComponent, testCase)
        const card = loadedCard(form, { firstInList: false })
        verify(!findChild(card, "record_info_header").visible)
    }

    // A builder that cannot read its component shows the empty view, which
    // completes the message's read-back.
    function test_failedBuilderCompletesReadBack_data() {
        return [
            { tag: "record info without object info", definition: "marvane/recordInfo", properties: { id: "001" } },
            { tag: "record info, api name a number", definition: "marvane/recordInfo",
              properties: { kObjectInfo: { apiName: 3 } } },
            { tag: "rich link without url", definition: "marvane/richLink", properties: { title: "Acme" } },
            { tag: "web link without title", definition: "marvane/webLink", properties: { url: "https://a.test" } },
            { tag: "finished e-mail without subject", definition: "marvane/email", properties: { body: "x" } },
            { tag: "attachment without type", definition: "marvane/attachment",
              properties: { url: "https://a.test/a.pdf", name: "a.pdf" } }
        ]
    }

    function test_failedBuilderCompletesReadBack(data) {
        const form = createTemporaryObject(formComponent, testCase)
        const appender = createTemporaryObject(appenderComponent, testCase)
        form.readbackTextAppender = appender
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 380, formData: form,
            component: { id: "f", definition: data.definition, subComponents: [], properties: data.properties }
        })
        verify(view.contentItem)
        const empty = findChild(view.contentItem, "emptyView")
        verify(empty, "the empty view is shown")
        compare(view.implicitHeight, 0)
        tryCompare(appender, "count", 1)
        compare(appender.calls, ["text(,true)"])
    }

    function test_finishedEmailReadsBack_data() {
        return [
            { tag: "finished", partial: false, calls: 1 },
            { tag: "streaming", partial: true, calls: 0 }
        ]
    }

    function test_finishedEmailReadsBack(data) {
        const form = createTemporaryObject(formComponent, testCase)
        const appender = createTemporaryObject(appenderComponent, testCase)
        form.readbackTextAppender = appender
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 380, formData: form,
            component: { id: "e", definition: "marvane/email", subComponents: [], properties: {
                subject: "Renewal", body: "<p>See you &amp; the team</p>", toField: "ToAddress: x@a.test",
                isPartialResult: data.partial } }
        })
        verify(view.contentItem.model)
        wait(50)
        compare(appender.count, data.calls)
        if (data.calls > 0) {
            const call = appender.calls[0]
            verify(call.endsWith(",true)"), call)
            verify(call.indexOf("See you & the team") >= 0, call)
            verify(call.indexOf("Renewal") >= 0, call)
        }
    }
}
