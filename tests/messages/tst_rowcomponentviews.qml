import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Messages
import Orivex.Components
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// The status, processing, reset and error components as a chat row shows
// them: each loaded through the row's own view provider into the views of the
// message rows, never a placeholder.
TestCase {
    id: testCase
    name: "RowComponentViews"
    width: 390
    height: 800
    visible: true
    when: windowShown

    Component {
        id: previewComponent
        MessageRowPreview { hasText: false }
    }
    Component {
        id: rowComponent
        ChatListRow { width: 390 }
    }
    Component { id: spyComponent; SignalSpy {} }

    function makeRow(components) {
        const preview = createTemporaryObject(previewComponent, testCase, { components: components })
        verify(preview)
        verify(preview.viewModel.viewProvider)
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        verify(row)
        waitForRendering(row)
        return row
    }

    function loadedView(row, definition) {
        const view = findChild(row, "componentView")
        verify(view, "no component view in the row")
        compare(view.definition, definition)
        compare(view.routeKind, ComponentRoute.BuiltIn)
        tryVerify(() => view.contentItem !== null)
        return view.contentItem
    }

    function test_errorBubble_data() {
        return [
            { tag: "error before text", properties: { error: "The service is down.", text: "Ignored" },
              shown: "The service is down." },
            { tag: "text alone", properties: { text: "Try again later." }, shown: "Try again later." },
            { tag: "error of another type", properties: { error: 42, text: "Only the text" }, shown: "Only the text" }
        ]
    }

    function test_errorBubble(data) {
        const row = makeRow([{ definition: "marvane/chatResponseError", properties: data.properties }])
        const view = loadedView(row, "marvane/chatResponseError")
        const response = findChild(view, "marvane_response")
        verify(response && response.visible)
        const card = findChild(response, "card_error")
        verify(card)
        compare(card.color, Theme.palette.errorContainer1)
        verify(card.width > 300, "the bubble spans the row")
        verify(findChild(card, "errorIcon"))
        const message = findChild(card, "marvane_message_error")
        compare(message.text, data.shown)
    }

    // A streamed component reaches the view already loaded for it: the
    // row's component view stays and shows the new properties.
    function test_streamedComponentUpdatesItsView() {
        const preview = createTemporaryObject(previewComponent, testCase, {
            state: "streaming",
            components: [{ definition: "marvane/chatResponseError", properties: { text: "Checking" } }]
        })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        waitForRendering(row)
        const view = loadedView(row, "marvane/chatResponseError")
        compare(findChild(view, "marvane_message_error").text, "Checking")
        const viewModel = preview.viewModel

        preview.components = [{ definition: "marvane/chatResponseError", properties: { text: "Checked twice" } }]
        preview.rebuild()
        compare(preview.viewModel, viewModel)
        compare(findChild(row, "componentView").contentItem, view)
        tryCompare(findChild(view, "marvane_message_error"), "text", "Checked twice")
    }

    // The last record of a streamed list reaches the row first cut inside
    // its fields; the row's record card follows the completed record.
    function test_streamedRecordReachesItsCard() {
        const cut = { kObjectInfo: { apiName: "Account", label: "Account" }, id: "001Hs00002xYqZ3IAK",
                      title: "Cedar Peak Outfitters", data: { Name: {} } }
        const preview = createTemporaryObject(previewComponent, testCase, {
            state: "streaming", components: [{ definition: "marvane/recordInfo", properties: cut }]
        })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        waitForRendering(row)
        const card = loadedView(row, "marvane/recordInfo")
        tryVerify(() => card.model !== null)
        const first = card.model

        const complete = Object.assign({}, cut, {
            data: { Name: { value: "Cedar Peak Outfitters" }, Industry: { value: "Retail" } }
        })
        preview.components = [{ definition: "marvane/recordInfo", properties: complete }]
        preview.rebuild()
        compare(findChild(row, "componentView").contentItem, card)
        // The row has no data provider, so the record does not load here
        // (the loaded card is tested with one); the card builds its model
        // again from the completed record instead of keeping the cut one.
        tryVerify(() => card.model !== first && card.model.valid)
        compare(card.component.properties.data.Industry.value, "Retail")
    }

    function recordCards(item) { return ItemTree.all(item, "recordInfoView") }

    // The records as element components of the message, each with the
    // list's count, or as the sub-components of a list component.
    function listedAccounts(count, inList) {
        const ids = ["001xx000003DGb2AAG", "001xx000003DGb3AAG", "001xx000003DGb4AAG"]
        const names = ["Acme Corporation", "Cedar Peak Outfitters", "Harbor Freight Lines"]
        const result = []
        for (let i = 0; i < count; ++i) {
            const properties = { kObjectInfo: { apiName: "Account" }, id: ids[i],
                                 data: { Name: names[i], Industry: "Retail" }, firstInList: i === 0 }
            if (!inList)
                properties.listCount = count
            result.push({ definition: "marvane/recordInfo", properties: properties, subComponents: [] })
        }
        return inList ? [{ definition: "marvane/list", properties: {}, subComponents: result }] : result
    }

    // A record card always offers its more button, long press and menu key,
    // whether or not its sheet has an action to list. With a navigation the
    // record has its options (the sheet lists "Edit"); without one and without
    // contact fields the sheet holds only its title.
    function test_recordMoreOfferedAlways_data() {
        const records = [
            { tag: "record options", navigation: true, data: { Name: "Acme Corporation" }, listed: true },
            { tag: "a phone only", navigation: false, data: { Name: "Acme Corporation", Phone: "(415) 555-1212" },
              listed: false },
            { tag: "no actions", navigation: false, data: { Name: "Acme Corporation" }, listed: false }
        ]
        const rows = []
        for (const record of records)
            for (const gesture of ["more button", "long press", "menu key"])
                rows.push(Object.assign({}, record, { tag: record.tag + ", " + gesture, gesture: gesture }))
        return rows
    }
    function test_recordMoreOfferedAlways(data) {
        const preview = createTemporaryObject(previewComponent, testCase, {
            mockRecords: true, withNavigation: data.navigation,
            components: [{ definition: "marvane/recordInfo", subComponents: [], properties: {
                kObjectInfo: { apiName: "Account" }, id: "001xx000003DGb2AAG", data: data.data } }]
        })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        tryVerify(() => recordCards(row).length === 1, 20000)
        const card = recordCards(row)[0]
        tryVerify(() => card.model && card.model.hasRecord, 20000)
        waitForRendering(row)
        const more = findChild(card, "recordMoreButton")
        verify(more.visible)
        verify(findChild(card, "recordMenuElement").visible)
        const name = findChild(card, "recordTitle")
        compare(name.width, name.parent.width - more.width + 10)
        verify(card.actionsSheet === null)

        if (data.gesture === "more button") {
            mouseClick(more)
        } else if (data.gesture === "long press") {
            // Held until the sheet opens.
            const area = findChild(card, "recordTapArea")
            mousePress(area, 40, 10)
            tryVerify(() => card.actionsSheet !== null)
            mouseRelease(area, 40, 10)
        } else {
            findChild(card, "recordFieldSection").forceActiveFocus()
            keyClick(Qt.Key_Menu)
        }
        tryVerify(() => card.actionsSheet !== null)
        verify(findChild(card.actionsSheet.popup.contentItem, "marvane_record_actions"), "the actions list")
        if (data.listed)
            tryVerify(() => ItemTree.visibleNamed(card.actionsSheet.popup.contentItem,
                                                  "marvane_record_action_item").length > 0)
    }

    // The actions sheet of a record with its options: the more button opens
    // it titled with the record's name as it came, its close closes it; a
    // short tap does not open it, a long press does, and so does the menu
    // key (Space) on the focused card.
    function test_recordActionsSheet() {
        const preview = createTemporaryObject(previewComponent, testCase, {
            mockRecords: true, withNavigation: true,
            components: [{ definition: "marvane/recordInfo", subComponents: [], properties: {
                kObjectInfo: { apiName: "Account" }, id: "001xx000003DGb2AAG",
                data: { Name: "Smith &amp; Sons", Phone: "(415) 555-1212" } } }]
        })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        tryVerify(() => recordCards(row).length === 1, 20000)
        const card = recordCards(row)[0]
        tryVerify(() => card.model && card.model.hasRecord, 20000)
        waitForRendering(row)
        verify(card.actionsSheet === null)

        mouseClick(findChild(card, "recordMoreButton"))
        tryVerify(() => card.actionsSheet !== null)
        const list = findChild(card.actionsSheet.popup.contentItem, "marvane_record_actions")
        verify(list, "the sheet lists the record's actions")
        compare(list.title, "Smith &amp; Sons")
        compare(list.rowAccessibilityId, "marvane_record_action_item")
        list.closeRequested()
        tryVerify(() => card.actionsSheet === null)
        // Closed by its own action (or Escape), the sheet opens again from
        // the more button.
        mouseClick(findChild(card, "recordMoreButton"))
        tryVerify(() => card.actionsSheet !== null)
        card.actionsSheet.isPresented = false
        tryVerify(() => card.actionsSheet === null)

        const area = findChild(card, "recordTapArea")
        mouseClick(area, 40, 10)
        compare(card.actionsSheet, null)
        // Held until the sheet opens.
        mousePress(area, 40, 10)
        tryVerify(() => card.actionsSheet !== null)
        mouseRelease(area, 40, 10)
        verify(card.actionsSheet !== null)
        card.actionsSheet.isPresented = false
        tryVerify(() => card.actionsSheet === null)

        findChild(card, "recordFieldSection").forceActiveFocus()
        keyClick(Qt.Key_Menu)
        tryVerify(() => card.actionsSheet !== null)
    }

    // The sheet's "Edit" asks the host's navigation for the record's Edit
    // quick action, by click and by Return on the focused row.
    function test_recordSheetEditGoesThroughTheNavigation() {
        const preview = createTemporaryObject(previewComponent, testCase, {
            mockRecords: true, recordNavigation: true,
            components: [{ definition: "marvane/recordInfo", subComponents: [], properties: {
                kObjectInfo: { apiName: "Account" }, id: "001xx000003DGb2AAG",
                data: { Name: "Smith &amp; Sons" } } }]
        })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        tryVerify(() => recordCards(row).length === 1, 20000)
        const card = recordCards(row)[0]
        tryVerify(() => card.model && card.model.hasRecord, 20000)
        waitForRendering(row)
        mouseClick(findChild(card, "recordMoreButton"))
        tryVerify(() => card.actionsSheet !== null)
        let edit = null
        tryVerify(() => {
            const rows = ItemTree.visibleNamed(card.actionsSheet.popup.contentItem, "marvane_record_action_item")
            edit = rows.length === 1 ? rows[0] : null
            return edit !== null
        }, 20000, "the sheet lists one action")
        compare(edit.Accessible.name, "Edit")
        waitForRendering(edit)
        mouseClick(edit)
        tryCompare(preview, "navigations", ["quickAction Edit Account 001xx000003DGb2AAG"])
        compare(preview.openedLinks, [])

        edit.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(preview, "navigations", ["quickAction Edit Account 001xx000003DGb2AAG",
                                            "quickAction Edit Account 001xx000003DGb2AAG"])
    }

    function test_streamedListGrowingKeepsItsCards_data() {
        return [{ tag: "element components", inList: false }, { tag: "list component", inList: true }]
    }

    // A record joining a streamed list gives the earlier cards a new count
    // only: they keep their loaded records (no new request, no skeleton) and
    // the first card's heading counts the new record.
    function test_streamedListGrowingKeepsItsCards(data) {
        const preview = createTemporaryObject(previewComponent, testCase, {
            state: "streaming", mockRecords: true, components: listedAccounts(2, data.inList)
        })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        waitForRendering(row)
        tryVerify(() => recordCards(row).length === 2, 20000)
        const cards = recordCards(row)
        tryVerify(() => cards.every(card => card.model && card.model.hasRecord), 20000)
        const heading = findChild(cards[0], "recordHeading")
        compare(heading.text, "Accounts (2)")
        const models = cards.map(card => card.model)
        const requests = preview.recordRequests
        verify(requests > 0 && requests % 2 === 0, "each card asks the same: " + requests)
        const skeletonShown = createTemporaryObject(spyComponent, testCase, {
            target: findChild(cards[0], "recordSkeleton"), signalName: "visibleChanged"
        })
        const delivered = cards.map(card => card.component)

        preview.components = listedAccounts(3, data.inList)
        preview.rebuild()
        tryVerify(() => recordCards(row).length === 3, 20000)
        const grown = recordCards(row)
        compare(grown[0], cards[0])
        compare(grown[1], cards[1])
        compare(cards[0].model, models[0])
        compare(cards[1].model, models[1])
        compare(heading.text, "Accounts (3)")
        tryVerify(() => grown[2].model && grown[2].model.hasRecord, 20000)
        // Only the new record was asked for.
        compare(preview.recordRequests, requests + requests / 2)
        compare(skeletonShown.count, 0)
        compare(cards[0].model, models[0])
        compare(preview.viewModel.formData.data.orivexModalTitle, "Accounts (3)")
        if (!data.inList) {
            // The row handed the earlier cards their new count alone: their
            // components were not given to them again.
            verify(cards[0].component === delivered[0])
            verify(cards[1].component === delivered[1])
            compare(cards[1].model.title, "Accounts (3)")
        }
    }

    // A component other than a record card whose count alone changes is
    // given its component again, with the new count.
    function test_countAloneReachesOtherViews() {
        const text = count => [{ definition: "marvane/richText",
                                 properties: { value: "Three accounts", listCount: count } }]
        const preview = createTemporaryObject(previewComponent, testCase, {
            state: "streaming", components: text(2)
        })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        waitForRendering(row)
        const view = loadedView(row, "marvane/richText")
        compare(view.component.properties.listCount, 2)
        preview.components = text(3)
        preview.rebuild()
        compare(findChild(row, "componentView").contentItem, view)
        compare(view.component.properties.listCount, 3)
        compare(view.component.properties.value, "Three accounts")
    }

    function test_errorWithoutTextsDrawsNothing() {
        const row = makeRow([{ definition: "marvane/chatResponseError", properties: { error: true } }])
        const view = loadedView(row, "marvane/chatResponseError")
        const response = findChild(view, "marvane_response")
        verify(!response.visible)
        compare(view.implicitHeight, 0)
    }

    function test_processingStages() {
        const row = makeRow([{ definition: "marvane/chatResponseProcessing", properties: { text: "ignored" } }])
        const view = loadedView(row, "marvane/chatResponseProcessing")
        const processing = findChild(view, "marvane_processing")
        verify(processing)
        compare(processing.sessionReset, false)
        compare(processing.stageDuration, 5.0)
        // The finishing stage never ends on its own.
        verify(!isFinite(processing.finishingStageDuration))
        const steps = []
        for (let i = 0; i < 4; ++i) {
            const step = findChild(processing, "processingStep" + i)
            verify(step, "stage " + i)
            steps.push(step)
        }
        compare(steps[0].description, Theme.localized("QX_PROCESSING_ANALYZING"))
        compare(steps[3].description, Theme.localized("QX_PROCESSING_FINISHING"))
        for (let j = 0; j < 4; ++j)
            compare(steps[j].delay, 5.0 * j)
        verify(!isFinite(steps[3].duration))
        tryCompare(steps[0], "isAnimating", true)
        verify(!steps[1].isAnimating)
    }

    function test_resetShowsOneStep() {
        const row = makeRow([{ definition: "marvane/chatReset", properties: {} }])
        const view = loadedView(row, "marvane/chatReset")
        const processing = findChild(view, "marvane_processing")
        verify(processing)
        compare(processing.sessionReset, true)
        const step = findChild(processing, "processingStep0")
        verify(step)
        compare(step.description, "")
        verify(!findChild(processing, "processingStep1"))
    }

    function test_statusLine_data() {
        return [
            { tag: "text", properties: { text: "Checking the renewal dates" }, status: "Checking the renewal dates" },
            { tag: "no text", properties: { text: 7 }, status: "" }
        ]
    }

    function test_statusLine(data) {
        const row = makeRow([{ definition: "marvane/chatResponseStatus", properties: data.properties }])
        const view = loadedView(row, "marvane/chatResponseStatus")
        const line = findChild(view, "marvane_response_status")
        verify(line)
        compare(line.status, data.status)
        compare(line.Accessible.name, data.status !== "" ? data.status : Theme.localized("QX_A11Y_PROCESSING"))
    }

    function markdown(i) {
        return { definition: "marvane/markdown", properties: { value: "Row " + i } }
    }

    // A list shows its first three rows in the chat row and all of them in
    // the row's "view all" sheet.
    function test_listAndViewAllSheet_data() {
        return [
            { tag: "five", count: 5, inline: 3, inlineDividers: 2, sheetDividers: 4 },
            { tag: "two", count: 2, inline: 2, inlineDividers: 1, sheetDividers: 1 },
            { tag: "none", count: 0, inline: 0, inlineDividers: 0, sheetDividers: 0 }
        ]
    }

    function test_listAndViewAllSheet(data) {
        const subs = []
        for (let i = 0; i < data.count; ++i)
            subs.push(markdown(i))
        const preview = createTemporaryObject(previewComponent, testCase, {
            components: [{ definition: "marvane/list", properties: {}, subComponents: subs }] })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        waitForRendering(row)
        const list = findChild(row, "marvane_list")
        verify(list, "the list view is in the row")
        compare(ItemTree.all(list, "markdownView").length, data.inline)
        compare(ItemTree.visibleNamed(list, "record_list_divider").length, data.inlineDividers)
        // The sheet is never empty: the list handed its whole content in.
        verify(preview.viewModel.formData.contentForSheet !== null)
        preview.viewModel.presentation.sheetPresented = true
        const sheet = findChild(row, "viewAllContent")
        tryVerify(() => sheet && sheet.item !== null)
        compare(ItemTree.all(sheet.item, "markdownView").length, data.count)
        compare(ItemTree.visibleNamed(sheet.item, "record_list_divider").length, data.sheetDividers)
        preview.viewModel.presentation.sheetPresented = false
    }

    // With two lists the sheet shows one of them in full: the one that came
    // on screen last, which handed the message its sheet content.
    function test_viewAllSheetShowsTheListThatCameLast_data() {
        return [
            { tag: "two, then three", counts: [2, 3] },
            { tag: "three, then two", counts: [3, 2] }
        ]
    }

    function test_viewAllSheetShowsTheListThatCameLast(data) {
        const texts = (list) => Array.from({ length: data.counts[list] }, (_, i) => "List " + list + " row " + i)
        const row = makeRow(data.counts.map((count, list) => ({
            definition: "marvane/list", properties: {},
            subComponents: texts(list).map(text => ({ definition: "marvane/markdown", properties: { value: text } }))
        })))
        const shown = (item) => ItemTree.all(item, "markdownView").map(view => view.component.properties.value)
        const lists = ItemTree.all(row, "marvane_list")
        compare(lists.length, 2)
        compare(shown(lists[0]), texts(0))
        compare(shown(lists[1]), texts(1))

        row.viewModel.presentation.sheetPresented = true
        const sheet = findChild(row, "viewAllContent")
        tryVerify(() => sheet && sheet.item !== null)
        compare(shown(sheet.item), texts(1))
        compare(ItemTree.all(sheet.item, "marvane_list").length, 1)
        compare(ItemTree.visibleNamed(sheet.item, "record_list_divider").length, data.counts[1] - 1)
        row.viewModel.presentation.sheetPresented = false
    }

    // The sheet opened on a list still streaming follows it: the rows that
    // arrive later, and a row that grows, reach the open sheet, and the
    // sheet ends on the list in full.
    function test_openViewAllSheetFollowsTheStreamedList() {
        const listOf = (texts) => [{ id: "3d2c1b0a-9e8f-4a7b-8c6d-5e4f3a2b1c0d", definition: "marvane/list",
                                            properties: {}, subComponents: texts.map(t => ({
                                                definition: "marvane/markdown", properties: { value: t } })) }]
        const preview = createTemporaryObject(previewComponent, testCase, {
            state: "streaming", components: listOf(["Row 0", "Row 1"]) })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        waitForRendering(row)
        const shown = (item) => ItemTree.all(item, "markdownView").map(view => view.component.properties.value)
        row.viewModel.presentation.sheetPresented = true
        const sheet = findChild(row, "viewAllContent")
        tryVerify(() => sheet && sheet.item !== null && shown(sheet.item).length === 2)
        compare(shown(sheet.item), ["Row 0", "Row 1"])

        preview.components = listOf(["Row 0", "Row 1 grown", "Row 2"])
        preview.rebuild()
        tryVerify(() => String(shown(sheet.item)) === String(["Row 0", "Row 1 grown", "Row 2"]),
                  5000, "the open sheet shows " + shown(sheet.item))
        preview.state = "final"
        preview.components = listOf(["Row 0", "Row 1 grown", "Row 2", "Row 3"])
        preview.rebuild()
        tryVerify(() => String(shown(sheet.item)) === String(["Row 0", "Row 1 grown", "Row 2", "Row 3"]),
                  5000, "the open sheet shows " + shown(sheet.item))
        compare(ItemTree.visibleNamed(sheet.item, "record_list_divider").length, 3)
        row.viewModel.presentation.sheetPresented = false
    }

    // A streamed list grows by views: the rows shown before keep their very
    // views (nothing is made again, nothing flashes back to loading), a new
    // row adds its view, and a changed row updates its view in place.
    function test_streamedListKeepsItsViews() {
        const listOf = (texts) => [{ id: "6f1c2a3e-7d7b-4a55-9a0e-0b8f2f4d9c11", definition: "marvane/list",
                                     properties: { value: texts, label: "Rows" },
                                     subComponents: texts.map(t => ({
                                         definition: "marvane/markdown", properties: { value: t } })) }]
        const preview = createTemporaryObject(previewComponent, testCase, {
            state: "streaming", components: listOf(["Row 0", "Row 1"]) })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        waitForRendering(row)
        const list = findChild(row, "componentListView")
        verify(list, "the list view is in the row")
        compare(list.rows, preview.viewModel.content.components.subComponentsAt(0),
                "the list reads the row's own model of its sub-components")
        tryCompare(ItemTree.all(list, "markdownView"), "length", 2)
        const before = ItemTree.all(list, "markdownView")
        // The list reaches its view as rows; the view is not handed the
        // list's whole value again at each update.
        compare(list.component.properties.label, "Rows")
        verify(list.component.properties.value === undefined)
        compare(list.component.subComponents.length, 0)

        preview.components = listOf(["Row 0", "Row 1", "Row 2"])
        preview.rebuild()
        tryVerify(() => ItemTree.all(list, "markdownView").length === 3)
        let after = ItemTree.all(list, "markdownView")
        verify(after[0] === before[0] && after[1] === before[1], "the first two views stayed")

        preview.components = listOf(["Row 0", "Row 1 grown", "Row 2"])
        preview.rebuild()
        tryVerify(() => ItemTree.all(list, "markdownView")[1].component.properties.value === "Row 1 grown")
        after = ItemTree.all(list, "markdownView")
        verify(after[0] === before[0] && after[1] === before[1], "the changed row kept its view")
        compare(after[1].component.properties.recordIndex, 1)
        compare(after[1].component.properties.listCount, 3)
    }

    SignalSpy {
        id: textSpy
        signalName: "textChanged"
    }

    // An update that changes only the components (a streamed list) leaves the
    // answer's text as it is: it is not set and laid out again. A new text
    // still reaches it.
    function test_componentUpdateLeavesTheTextAlone() {
        const listOf = (texts) => [{ id: "5b0e1f7c-2d4a-4e8b-9c3d-7a6f5e4d3c2b", definition: "marvane/list",
                                     properties: {}, subComponents: texts.map(t => ({
                                         definition: "marvane/markdown", properties: { value: t } })) }]
        const preview = createTemporaryObject(previewComponent, testCase, {
            state: "streaming", hasText: true, text: "Here are the **accounts**:", components: listOf(["A"]) })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        waitForRendering(row)
        const text = findChild(row, "orivex_message")
        verify(text, "the answer's text is in the row")
        verify(text.text.indexOf("accounts") >= 0)
        textSpy.target = text
        textSpy.clear()

        for (const items of [["A", "B"], ["A", "B", "C"]]) {
            preview.components = listOf(items)
            preview.rebuild()
        }
        tryVerify(() => ItemTree.all(row, "markdownView").length === 3)
        compare(textSpy.count, 0)

        preview.text = "Here are the **accounts** you own:"
        preview.rebuild()
        tryVerify(() => text.text.indexOf("you own") >= 0)
        compare(textSpy.count, 1)
        textSpy.target = null
    }

    function test_attachmentTile() {
        const row = makeRow([{ definition: "marvane/attachment", properties: {
            url: "https://files.test/report.csv", name: "report.csv", mimeType: "text/csv" } }])
        const view = loadedView(row, "marvane/attachment")
        const tile = findChild(view, "orivex_attachment_view")
        verify(tile, "the media tile is shown")
        compare(tile.viewModel.fileName, "report.csv")
        verify(tile.implicitHeight > 0)
        verify(!findChild(view, "emptyView"))
    }

    function test_attachmentWithoutTypeShowsEmptyView() {
        const row = makeRow([{ definition: "marvane/attachment", properties: {
            url: "https://files.test/report.pdf", name: "report.pdf" } }])
        const view = loadedView(row, "marvane/attachment")
        verify(!findChild(view, "orivex_attachment_view"))
        verify(findChild(view, "emptyView"))
    }

    readonly property var secureForm: ({ type: "secure", title: "Card details",
                                         secureFormMetadata: { formTitle: { title: "Payment details" } },
                                         fields: [] })

    function test_formLinkWithoutFormId() {
        const row = makeRow([{ definition: "marvane/formLink", properties: { form: secureForm } }])
        const view = loadedView(row, "marvane/formLink")
        const link = findChild(view, "marvane_formlink_content")
        verify(link, "the link builds without a formId")
        compare(link.title, "Payment details")
    }

    function test_formLinkWithoutFormShowsNothing() {
        const row = makeRow([{ definition: "marvane/formLink", properties: { formId: "f1" } }])
        const view = loadedView(row, "marvane/formLink")
        verify(!findChild(view, "marvane_formlink_content"))
        compare(view.implicitHeight, 0)
    }

    // Items really drawn: effectively visible and not faded out up to `top`.
    function shown(item, top) {
        if (!item.visible || item.width <= 0 || item.height <= 0)
            return false
        for (let it = item; it && it !== top; it = it.parent) {
            if (it.opacity <= 0)
                return false
        }
        return true
    }

    function drawnTexts(item, top) {
        return ItemTree.all(item, it => it instanceof Text && it.text !== "" && shown(it, top))
    }

    function contentCard(row) {
        const components = findChild(row, "messageComponents")
        verify(components, "the row has a content card")
        const card = components.parent
        verify(card.objectName.startsWith("card_"), card.objectName)
        return card
    }

    // The row's header carries the agent's avatar and name; the processing
    // content must not repeat them.
    function test_processingShowsTheAvatarOnce_data() {
        return [
            { tag: "processing", definition: "marvane/chatResponseProcessing" },
            { tag: "reset", definition: "marvane/chatReset" }
        ]
    }

    function test_processingShowsTheAvatarOnce(data) {
        const row = makeRow([{ definition: data.definition, properties: {} }])
        const view = loadedView(row, data.definition)
        const processing = findChild(view, "marvane_processing")
        verify(processing)
        compare(ItemTree.all(row, "responseAvatar").filter(a => shown(a, row)).length, 1)
        const header = findChild(row, "marvane_name")
        verify(header && header.visible)
        const ownName = findChild(processing, "processingAgentName")
        verify(ownName)
        verify(!ownName.visible, "the processing content repeats the agent's name")
        // The steps start at the content's leading edge, not beside a hidden avatar.
        const step = findChild(processing, "processingStep0")
        compare(step.mapToItem(processing, 0, 0).x, 0)
        // The group still names the agent for assistive technology.
        compare(processing.Accessible.name, Theme.localized("QX_BOT_NAME"))
    }

    // Every drawn text lies inside the card behind it, clear of its edges by
    // the padding, and the card holds no blank band below the last line.
    function test_backgroundFitsItsContent_data() {
        return [
            { tag: "processing", definition: "marvane/chatResponseProcessing", properties: {}, padding: 12 },
            { tag: "reset", definition: "marvane/chatReset", properties: {}, padding: 12 },
            { tag: "status", definition: "marvane/chatResponseStatus",
              properties: { text: "Checking the renewal dates" }, padding: 12 },
            { tag: "long status", definition: "marvane/chatResponseStatus",
              properties: { text: "Checking the renewal dates of every account that renews this quarter and next" },
              padding: 12 },
            { tag: "error", definition: "marvane/chatResponseError",
              properties: { error: "Something went wrong while answering. Try again in a moment." }, padding: 12 }
        ]
    }

    function test_backgroundFitsItsContent(data) {
        const row = makeRow([{ definition: data.definition, properties: data.properties }])
        const view = loadedView(row, data.definition)
        // The first stage has faded in.
        tryVerify(() => drawnTexts(view, row).length > 0, 20000, "nothing drawn")
        waitForRendering(row)
        const card = contentCard(row)
        // The error bubble paints its own background inside the card.
        const background = findChild(view, "card_error") || card
        const texts = drawnTexts(view, row)
        // The sparkle stars are drawn as glyphs too.
        verify(texts.length > 0, "nothing drawn")
        if (data.definition === "marvane/chatReset")
            verify(findChild(view, "progressRowIndicator").visible)
        let lowest = 0
        const eps = 0.5
        for (const text of texts) {
            const r = text.mapToItem(background, 0, 0, text.width, text.height)
            verify(r.y >= data.padding - 2 - eps, "'" + text.text + "' top " + r.y)
            verify(r.y + r.height <= background.height - data.padding + eps + 2,
                   "'" + text.text + "' bottom " + (r.y + r.height) + " in " + background.height)
            verify(r.x >= data.padding - eps, "'" + text.text + "' left " + r.x)
            verify(r.x + Math.min(r.width, text.contentWidth) <= background.width - data.padding + eps,
                   "'" + text.text + "' right " + (r.x + text.contentWidth) + " in " + background.width)
            lowest = Math.max(lowest, r.y + r.height)
        }
        // Up to a line's descent below the last glyph.
        verify(background.height - lowest <= data.padding + 6,
               "blank band of " + (background.height - lowest) + " below the content")
        // The row's card ends with its content.
        const cardRect = background.mapToItem(card, 0, 0, background.width, background.height)
        verify(cardRect.y + cardRect.height <= card.height + eps)
    }

    // The processing card grows stage by stage instead of holding blank lines
    // for the stages still to come.
    function test_processingCardHoldsOnlyStartedStages() {
        const row = makeRow([{ definition: "marvane/chatResponseProcessing", properties: {} }])
        const view = loadedView(row, "marvane/chatResponseProcessing")
        const processing = findChild(view, "marvane_processing")
        const first = findChild(processing, "processingStep0")
        tryCompare(first, "isAnimating", true)
        for (let i = 1; i < 4; ++i)
            verify(!findChild(processing, "processingStep" + i).visible, "stage " + i + " takes room before it starts")
        const card = contentCard(row)
        const bottom = first.mapToItem(card, 0, 0, first.width, first.height)
        verify(card.height - (bottom.y + bottom.height) <= 12 + 2, "card " + card.height)
    }

    // The error text reads on its bubble in both palettes.
    function test_errorTextContrast_data() {
        return [ { tag: "light", dark: false }, { tag: "dark", dark: true } ]
    }

    function test_errorTextContrast(data) {
        const before = Theme.dark
        Theme.dark = data.dark
        try {
            const row = makeRow([{ definition: "marvane/chatResponseError", properties: { error: "The service is down." } }])
            const view = loadedView(row, "marvane/chatResponseError")
            const card = findChild(view, "card_error")
            const message = findChild(card, "marvane_message_error")
            compare(card.color, Theme.palette.errorContainer1)
            verify(Theme.contrastRatio(message.foregroundColor, card.color) >= 4.5,
                   message.foregroundColor + " on " + card.color + ": "
                   + Theme.contrastRatio(message.foregroundColor, card.color))
            const icon = findChild(card, "errorIcon")
            verify(Theme.contrastRatio(icon.color, card.color) >= 3, "icon " + icon.color)
            // Where the error colour itself reads, it is kept.
            if (Theme.contrastRatio(Theme.palette.error1, Theme.palette.errorContainer1) >= 4.5)
                compare(message.foregroundColor, Theme.palette.error1)
        } finally {
            Theme.dark = before
        }
    }
}
