import QtQuick
import QtTest
import Orivex.Components
import Orivex.Forms
import "../support/qml/ItemTree.js" as ItemTree

TestCase {
    id: testCase
    name: "ComponentViews"
    width: 420
    height: 800
    visible: true
    when: windowShown

    Component { id: viewComponent; ComponentView {} }
    Component { id: formComponent; ChatMessageFormData {} }
    Component { id: providerComponent; ComponentViewProvider { mockData: true } }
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

    function test_recordSelectorSelectsAndRecords() {
        const form = createTemporaryObject(formComponent, testCase)
        const provider = createTemporaryObject(providerComponent, testCase)
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 380, formData: form, viewProvider: provider,
            component: { id: "s", definition: "marvane/recordSelector", subComponents: [], properties: {
                value: ["001xx000003DGb2AAG", "003xx000004TmiQAAS"], esType: "T", property: "account" } }
        })
        const model = view.contentItem.model
        tryCompare(model, "selectedId", "001xx000003DGb2AAG")
        verify(form.data.recordInfo !== undefined)
        const row = ItemTree.first(view.contentItem, "recordSelectorRow_003xx000004TmiQAAS")
        verify(row)
        mouseClick(row)
        compare(model.selectedId, "003xx000004TmiQAAS")
        // Read-only: taps change nothing.
        form.readOnly = true
        mouseClick(ItemTree.first(view.contentItem, "recordSelectorRow_001xx000003DGb2AAG"))
        compare(model.selectedId, "003xx000004TmiQAAS")
    }

    function test_recordListReadBackCompletesWhenRecordsFail() {
        const form = createTemporaryObject(formComponent, testCase)
        const appender = createTemporaryObject(appenderComponent, testCase)
        form.readbackTextAppender = appender
        const record = id => ({ id: id, definition: "marvane/recordInfo", subComponents: [],
                                properties: { kObjectInfo: { apiName: "Account" }, id: id } })
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 380, formData: form,
            component: { id: "l", definition: "marvane/list", properties: {}, subComponents: [record("a"), record("b")] }
        })
        tryCompare(appender, "count", 2)
        compare(appender.calls.slice().sort(), ["record(,0,2)", "record(,1,2)"])
        verify(ItemTree.first(view.contentItem, "recordError").visible)
    }

    function test_carouselTapRecordsChoice() {
        const form = createTemporaryObject(formComponent, testCase)
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 375, formData: form,
            component: { id: "k", definition: "marvane/carousel", subComponents: [], properties: {
                name: "plan", esType: "T", property: "plan",
                value: [ { id: "basic", data: { title: "Basic" } }, { id: "plus", data: { title: "Plus" } } ] } }
        })
        const model = view.contentItem.model
        compare(model.selectedItemId, "basic")
        verify(form.data.plan !== undefined)
        const card = ItemTree.first(view.contentItem, "carouselCard_plus")
        verify(card)
        mouseClick(card, 10, 10)
        compare(model.selectedItemId, "plus")
        compare(model.indexForOffset(0, 81, 226, 2), 0)
        compare(model.indexForOffset(-200, 81, 226, 2), 1)
        compare(model.indexForOffset(-5000, 81, 226, 2), 1)
        compare(model.indexForOffset(500, 81, 226, 2), 0)
    }

    // Every id of the table with a view of this module loads it.
    function test_everyBuiltinViewLoads_data() {
        const rows = []
        for (const d of ["marvane/list", "marvane/editText", "marvane/inputNumber", "marvane/datePicker", "marvane/timePicker",
                "marvane/dateTimePicker", "marvane/dateTimeStringPicker", "marvane/markdown", "marvane/recordInfo",
                "marvane/recordLink", "marvane/recordSelector", "marvane/email", "marvane/richText", "marvane/richLink",
                "marvane/attachment", "marvane/radioGroup", "marvane/selectSingleText", "marvane/selectSingleDateTime",
                "marvane/checkBox", "marvane/carousel", "marvane/webLink", "marvane/button",
                "marvane/form", "marvane/formLink"])
            rows.push({ tag: d, definition: d })
        return rows
    }

    function test_everyBuiltinViewLoads(data) {
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 380, component: { id: "x", definition: data.definition, properties: {}, subComponents: [] }
        })
        compare(view.routeKind, ComponentRoute.BuiltIn)
        verify(view.contentItem !== null, data.definition)
    }

    // The status, processing, reset and error views belong to the message
    // rows, which hand them to their provider: without them nothing is drawn
    // (never a placeholder of this module).
    function test_rowViewsOnlyFromTheRows_data() {
        const rows = []
        for (const d of ["marvane/chatResponseStatus", "marvane/chatResponseProcessing",
                         "marvane/chatResponseError", "marvane/chatReset"])
            rows.push({ tag: d, definition: d })
        return rows
    }

    function test_rowViewsOnlyFromTheRows(data) {
        const provider = createTemporaryObject(providerComponent, testCase)
        for (const p of [null, provider]) {
            const view = createTemporaryObject(viewComponent, testCase, {
                width: 380, viewProvider: p,
                component: { id: "x", definition: data.definition, properties: { text: "t" }, subComponents: [] }
            })
            compare(view.routeKind, ComponentRoute.Empty)
            compare(view.contentItem, null)
            compare(view.implicitHeight, 0)
        }
    }

    // An input component draws the forms module's own view over the model
    // built from its properties, with a form data (its own without a row).
    function test_inputViewsDrawTheirFormsView_data() {
        const field = { "label": "Quantity", "name": "qty", "esType": "Order", "property": "Qty" }
        const choices = { "value": [ { "id": "a", "data": { "title": "Alpha" } },
                                     { "id": "b", "data": { "title": "Beta" } } ],
                          "name": "pick", "esType": "Case", "property": "Pick" }
        return [
            { tag: "checkBox", definition: "marvane/checkBox", properties: field, view: "checkboxView" },
            { tag: "editText", definition: "marvane/editText", properties: field, view: "editTextView" },
            { tag: "inputNumber", definition: "marvane/inputNumber", properties: field, view: "editTextView" },
            { tag: "radioGroup", definition: "marvane/radioGroup", properties: choices, view: "radioGroupView" },
            { tag: "button", definition: "marvane/button", properties: choices, view: "buttonChoiceView" }
        ]
    }

    function test_inputViewsDrawTheirFormsView(data) {
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 380, component: { id: "x", definition: data.definition, properties: data.properties,
                                     subComponents: [] }
        })
        const input = findChild(view, data.view)
        verify(input, data.view)
        verify(input.inputModel !== null)
        tryVerify(() => input.inputItem !== null, 2000)
        compare(input.inputItem.viewModel, input.inputModel)
        verify(input.inputItem.formData !== null)
        verify(input.implicitHeight > 0)
    }

    Component {
        id: hostProviderComponent
        ComponentViewProvider { hostViews: ({ "marvane/richText": Qt.resolvedUrl("HostRichText.qml"),
                                               "acme/custom": Qt.resolvedUrl("HostRichText.qml") }) }
    }

    // The host's view is asked first, gets the definition and the properties,
    // and follows streamed properties in place.
    function test_hostViewFirst() {
        const provider = createTemporaryObject(hostProviderComponent, testCase)
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 380, viewProvider: provider,
            component: { id: "h", definition: "marvane/richText", properties: { value: "a" }, subComponents: [] }
        })
        compare(view.routeKind, ComponentRoute.Host)
        const host = view.contentItem
        compare(host.objectName, "hostView")
        compare(host.definition, "marvane/richText")
        compare(host.componentProperties.value, "a")
        view.component = { id: "h", definition: "marvane/richText", properties: { value: "ab" }, subComponents: [] }
        compare(view.contentItem, host)
        compare(host.componentProperties.value, "ab")
        // A count joining the properties (a record joining its list) reaches
        // the host's view in place with the component's other properties.
        view.component = { id: "h", definition: "marvane/richText", properties: { value: "ab", listCount: 4 },
                           subComponents: [] }
        compare(view.contentItem, host)
        compare(host.componentProperties.listCount, 4)
        compare(host.componentProperties.value, "ab")
        // A view made again (here the kit's own, without the host) is given
        // the component as it is now.
        view.viewProvider = null
        compare(view.routeKind, ComponentRoute.BuiltIn)
        verify(view.contentItem !== host)
        compare(view.contentItem.component.properties.listCount, 4)
        compare(view.contentItem.component.properties.value, "ab")
        // A newer component brings its newer count to the view it has.
        const builtIn = view.contentItem
        view.component = { id: "h", definition: "marvane/richText", properties: { value: "abc", listCount: 6 },
                           subComponents: [] }
        compare(view.contentItem, builtIn)
        compare(view.contentItem.component.properties.listCount, 6)
        compare(view.contentItem.component.properties.value, "abc")
        // Unknown to the kit, known to the host.
        const custom = createTemporaryObject(viewComponent, testCase, {
            width: 380, viewProvider: provider,
            component: { id: "c", definition: "acme/custom", properties: {}, subComponents: [] }
        })
        compare(custom.contentItem.definition, "acme/custom")
        // Ids the host does not take stay built in.
        const markdown = createTemporaryObject(viewComponent, testCase, {
            width: 380, viewProvider: provider,
            component: { id: "m", definition: "marvane/markdown", properties: { value: "x" }, subComponents: [] }
        })
        compare(markdown.routeKind, ComponentRoute.BuiltIn)
    }

    function test_recordNamesDecoded() {
        compare(ComponentRouting.decodeEntities("Smith &amp; Sons"), "Smith & Sons")
        compare(ComponentRouting.decodeEntities("a & b"), "a & b")
    }

    function test_linkWithoutTitleShowsNothing() {
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 380, component: { id: "w", definition: "marvane/webLink", subComponents: [], properties: { url: "https://a.test" } }
        })
        compare(view.contentItem.link, null)
        compare(view.implicitHeight, 0)
    }

    function test_emailDraftWritesCopyText() {
        const form = createTemporaryObject(formComponent, testCase)
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 380, formData: form,
            component: { id: "e", definition: "marvane/email", subComponents: [], properties: {
                subject: "Hi", body: "<p>Body</p>", toField: "ToAddress: x@a.test" } }
        })
        verify(view.contentItem.model)
        // Written on a later change of the copy text, not on first showing.
        compare(form.value("copyText"), undefined)
        view.component = { id: "e", definition: "marvane/email", subComponents: [], properties: {
            subject: "Hi", body: "<p>Body &amp; more</p>", toField: "ToAddress: x@a.test" } }
        verify(form.stringValue("copyText").indexOf("<p>Body &amp; more</p>") >= 0)
        verify(view.contentItem.model.readbackText.indexOf("Body & more") >= 0)
        // A finished draft without a subject shows nothing.
        const empty = createTemporaryObject(viewComponent, testCase, {
            width: 380, component: { id: "e2", definition: "marvane/email", subComponents: [], properties: { body: "x" } }
        })
        compare(empty.contentItem.model, null)
    }

    Component {
        id: stopsComponent
        Column {
            property alias before: beforeStop
            property alias after: afterStop
            property alias holder: viewHolder
            width: 400
            Rectangle { id: beforeStop; width: 20; height: 10; activeFocusOnTab: true }
            Item { id: viewHolder; width: 400; height: childrenRect.height }
            Rectangle { id: afterStop; width: 20; height: 10; activeFocusOnTab: true }
        }
    }

    // Rows of the parsed text by turns paragraphs and list items, each with
    // two links, and a table with two links halfway.
    function rowsOfLinks(count) {
        let html = ""
        const links = []
        for (let i = 0; i < count; ++i) {
            const source = "https://example.test/source/" + i
            const notes = "https://example.test/notes/" + i
            links.push(source, notes)
            const anchors = "See <a href=\"" + source + "\">source " + i + "</a> and <a href=\"" + notes
                            + "\">its notes</a>."
            if (i === count / 2)
                html += "<table border=\"1\"><tr><td>Renewal</td><td>" + anchors + "</td></tr></table>"
            else if (i % 2 === 0)
                html += "<p>" + anchors + "</p>"
            else
                html += "<ul><li>" + anchors + "</li></ul>"
        }
        return { html: html, links: links }
    }

    function test_linksOfManyRowsSteppedInReadingOrder_data() {
        return [
            { tag: "rich text", definition: "marvane/richText", properties: text => ({ value: text }) },
            { tag: "e-mail draft", definition: "marvane/email",
              properties: text => ({ subject: "Renewal", toField: "ToAddress: x@a.test", body: text }) }
        ]
    }

    // Tab goes from link to link through every row, the table's too, and
    // Shift+Tab back from the stop after, to the last link first: also for
    // a view made before it was placed in the window.
    function test_linksOfManyRowsSteppedInReadingOrder(data) {
        const rows = rowsOfLinks(24)
        const stops = createTemporaryObject(stopsComponent, testCase)
        const view = createTemporaryObject(viewComponent, null, {
            width: 380, component: { id: "t", definition: data.definition, subComponents: [],
                                     properties: data.properties(rows.html) } })
        view.parent = stops.holder
        const focused = () => testCase.Window.activeFocusItem
        tryVerify(() => focused() !== undefined && view.height > 24 * 16)
        const walk = (from, key, modifiers) => {
            from.forceActiveFocus(Qt.TabFocusReason)
            const met = []
            for (let i = 0; i < rows.links.length + 2; ++i) {
                keyClick(key, modifiers)
                if (focused() === stops.before || focused() === stops.after)
                    return met
                met.push(focused().focusedLink)
            }
            return met
        }
        compare(walk(stops.before, Qt.Key_Tab, Qt.NoModifier), rows.links)
        compare(focused(), stops.after)
        compare(walk(stops.after, Qt.Key_Backtab, Qt.ShiftModifier), rows.links.slice().reverse())
        compare(focused(), stops.before)
    }

    function test_emailDraftRecipientPlaceholderWhileStreaming() {
        const streaming = createTemporaryObject(viewComponent, testCase, {
            width: 380, component: { id: "e3", definition: "marvane/email", subComponents: [], properties: {
                subject: "Follow-up", body: "<p>Drafting", isPartialResult: true } }
        })
        const placeholder = ItemTree.first(streaming.contentItem, "emailRecipientPlaceholder")
        verify(placeholder.visible)
        verify(!ItemTree.first(streaming.contentItem, "emailRecipient").visible)
        const subject = ItemTree.first(streaming.contentItem, "emailSubject")
        compare(subject.font.pixelSize, 16)
        verify(subject.font.bold)

        const finished = createTemporaryObject(viewComponent, testCase, {
            width: 380, component: { id: "e4", definition: "marvane/email", subComponents: [], properties: {
                subject: "Hi", body: "<p>Done</p>", toField: "ToAddress: x@a.test" } }
        })
        verify(!ItemTree.first(finished.contentItem, "emailRecipientPlaceholder").visible)
        const recipient = ItemTree.first(finished.contentItem, "emailRecipient")
        verify(recipient.visible)
        verify(recipient.text.indexOf("x@a.test") >= 0)
    }
}
