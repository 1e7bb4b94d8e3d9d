import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Components
import "../support/qml/ItemTree.js" as ItemTree

TestCase {
    id: testCase
    name: "Citations"
    width: 420
    height: 800
    visible: true
    when: windowShown

    // A stand-in with the citations view model's face: the look-up opens the
    // sheet and leaves the state loading until the test makes it ready.
    Component {
        id: modelComponent
        QtObject {
            property bool isSheetPresenting: false
            property string state: "loading"
            property bool showInlineCitations: true
            property var citations: [
                { id: "c1", type: "record", value: "001A", recordId: "", label: "", citationIndex: 1,
                  hasInlineMetadata: true },
                { id: "c2", type: "link", value: "https://docs.example.test/guide", recordId: "", label: "",
                  citationIndex: 2, hasInlineMetadata: false },
                { id: "c3", type: "link", value: "https://example.test", recordId: "003B", label: "Beta contact",
                  citationIndex: 3, hasInlineMetadata: true },
                { id: "c4", type: "record", value: "009Z", recordId: "", label: "", citationIndex: null,
                  hasInlineMetadata: true }
            ]
            property var records: [
                { id: "001A", name: "Acme Corporation", objectType: "Account", iconUrl: "", iconColor: "" },
                { id: "003B", name: "Bea Beta", objectType: "Contact", iconUrl: "", iconColor: "" }
            ]
            property int loads: 0
            property var opened: []
            function startLoadingCitationRecords() { ++loads; isSheetPresenting = true }
            function openCitationAt(index) { opened = opened.concat([index]); isSheetPresenting = false }
        }
    }
    Component {
        id: viewComponent
        OrivexCitations { width: 380 }
    }
    Component {
        id: iconComponent
        OrivexRecordIcon {}
    }

    function makeView() {
        const model = createTemporaryObject(modelComponent, testCase)
        const view = createTemporaryObject(viewComponent, testCase, { viewModel: model })
        return view
    }

    function openSheet(view) {
        mouseClick(ItemTree.first(view, "citationsTap"))
        tryCompare(view.sheet.popup, "opened", true)
        const sheet = ItemTree.first(view.sheet.popup.contentItem, "marvane_citations_sheet")
        // The list is laid out on the next polish of the window.
        const list = ItemTree.first(sheet, "citationsScroll")
        tryVerify(() => view.sheetModel.count === 0 || list.contentHeight > 0)
        return sheet
    }

    function test_rowShowsCountAndTapInPaddingOpensSheet() {
        const view = makeView()
        compare(ItemTree.first(view, "citationsTitle").text, "Sources (4)")
        compare(view.sheet.estimatedHeight, 70 * 4 + 58)
        verify(!view.sheet.popup.visible)
        // The top-left corner lies in the 12-point padding.
        mouseClick(ItemTree.first(view, "marvane_citations"), 3, 3)
        compare(view.viewModel.loads, 1)
        tryCompare(view.sheet.popup, "opened", true)
        verify(ItemTree.first(view.sheet.popup.contentItem, "marvane_citations_sheet") !== null)

        // The close button writes the flag back; a second tap looks up again.
        const close = ItemTree.first(view.sheet.popup.contentItem, "marvane_close_half_sheet")
        mouseClick(close)
        compare(view.viewModel.isSheetPresenting, false)
        tryCompare(view.sheet.popup, "visible", false)
        mouseClick(ItemTree.first(view, "citationsTap"))
        compare(view.viewModel.loads, 2)
        tryCompare(view.sheet.popup, "opened", true)
    }

    function test_stencilsWhileLoadingThenItems() {
        const view = makeView()
        const sheet = openSheet(view)
        compare(ItemTree.visibleNamed(sheet, "marvane_citation_loading_stencil").length, 4)
        compare(ItemTree.visibleNamed(sheet, "marvane_citation").length, 0)
        compare(ItemTree.visibleNamed(sheet, "marvane_citation_item_divider").length, 3)

        view.viewModel.state = "ready"
        tryCompare(view.sheetModel, "loading", false)
        compare(ItemTree.visibleNamed(sheet, "marvane_citation_loading_stencil").length, 0)
        compare(ItemTree.visibleNamed(sheet, "marvane_citation").length, 4)
        compare(ItemTree.visibleNamed(sheet, "marvane_citation_item_divider").length, 3)
    }

    function test_itemsByKind() {
        const view = makeView()
        view.viewModel.state = "ready"
        const sheet = openSheet(view)
        const items = ItemTree.first(sheet, "citationItems")
        compare(items.count, 4)

        // A fetched record: its icon and object type, its name as body, the number in front.
        let entry = items.itemAt(0)
        verify(ItemTree.first(entry, "icon").visible)
        verify(!ItemTree.first(entry, "citationLinkIcon").visible)
        compare(ItemTree.first(entry, "citationHeaderText").text, "Account")
        compare(ItemTree.first(entry, "marvane_citation_body").text, "Acme Corporation")
        verify(ItemTree.first(entry, "citationNumber").visible)
        compare(ItemTree.first(entry, "citationNumber").text, "1")

        // A link without a label: the external-link header and its address; no
        // inline metadata, so no number.
        entry = items.itemAt(1)
        verify(!ItemTree.first(entry, "icon").visible)
        verify(ItemTree.first(entry, "citationLinkIcon").visible)
        verify(ItemTree.first(entry, "citationNewWindow").visible)
        compare(ItemTree.first(entry, "citationHeaderText").text, "External Link")
        compare(ItemTree.first(entry, "marvane_citation_body").text, "https://docs.example.test/guide")
        verify(!ItemTree.first(entry, "citationNumber").visible)

        // A link with a record id takes the record form with its label.
        entry = items.itemAt(2)
        verify(ItemTree.first(entry, "icon").visible)
        compare(ItemTree.first(entry, "citationHeaderText").text, "Contact")
        compare(ItemTree.first(entry, "marvane_citation_body").text, "Beta contact")

        // A record that was not fetched: the link header and an empty body;
        // no index, so no number.
        entry = items.itemAt(3)
        verify(ItemTree.first(entry, "citationLinkIcon").visible)
        compare(ItemTree.first(entry, "marvane_citation_body").text, "")
        verify(!ItemTree.first(entry, "citationNumber").visible)
        verify(!entry.children[entry.children.length - 1].visible, "no divider after the last item")
    }

    function test_inlineNumbersFollowTheSwitch() {
        const view = makeView()
        view.viewModel.state = "ready"
        view.viewModel.showInlineCitations = false
        const sheet = openSheet(view)
        compare(ItemTree.visibleNamed(sheet, "citationNumber").length, 0)
        view.viewModel.showInlineCitations = true
        tryCompare(view.sheetModel, "count", 4)
        compare(ItemTree.visibleNamed(sheet, "citationNumber").length, 2)
    }

    function test_tapOnItemPaddingOpensItNumberDoesNot() {
        const view = makeView()
        view.viewModel.state = "ready"
        const sheet = openSheet(view)
        const items = ItemTree.first(sheet, "citationItems")
        mouseClick(ItemTree.first(items.itemAt(0), "citationNumber"))
        compare(view.viewModel.opened.length, 0)
        verify(view.viewModel.isSheetPresenting)

        const target = ItemTree.first(items.itemAt(2), "marvane_citation")
        mouseClick(target, 3, 3)
        compare(view.viewModel.opened, [2])
        tryCompare(view.sheet.popup, "visible", false)
    }

    function test_equalLastCitationHasNoDivider() {
        const view = makeView()
        const last = { id: "same", type: "link", value: "https://x.test", recordId: "", label: "X" }
        view.viewModel.citations = [last, view.viewModel.citations[1], last]
        view.viewModel.state = "ready"
        const sheet = openSheet(view)
        const items = ItemTree.first(sheet, "citationItems")
        compare(items.count, 3)
        compare(ItemTree.visibleNamed(sheet, "marvane_citation_item_divider").length, 1)
        verify(!ItemTree.first(items.itemAt(0), "marvane_citation_item_divider").visible)
        verify(ItemTree.first(items.itemAt(1), "marvane_citation_item_divider").visible)
    }

    function test_noCitations() {
        const view = makeView()
        view.viewModel.citations = []
        view.viewModel.state = "ready"
        compare(ItemTree.first(view, "citationsTitle").text, "Sources (0)")
        const sheet = openSheet(view)
        compare(ItemTree.visibleNamed(sheet, "marvane_citation").length, 0)
        compare(ItemTree.visibleNamed(sheet, "marvane_citation_loading_stencil").length, 0)
        compare(ItemTree.first(sheet, "citationsScroll").height, 0)
    }

    function test_recordIconRules_data() {
        return [
            { tag: "no image provider", props: { iconUrl: "https://x.test/a.png", iconColor: "#ff7b00" },
              content: "standard" },
            { tag: "no colour", props: { iconUrl: "https://x.test/a.png" }, content: "standard" },
            { tag: "fallback image", props: { iconUrl: "", fallbackSource: "qrc:/orivex/images/avatar.png" },
              content: "fallback" },
            { tag: "nothing", props: {}, content: "standard" }
        ]
    }

    function test_recordIconRules(data) {
        const icon = createTemporaryObject(iconComponent, testCase, data.props)
        compare(icon.content, data.content)
        compare(icon.width, 20)
        compare(icon.height, 20)
        compare(ItemTree.first(icon, "recordIconStandard").visible, data.content === "standard")
        compare(ItemTree.first(icon, "recordIconRemote").visible, false)
    }

    // The glyph shown while a record's icon loads stands out from the
    // object's colour, light or dark.
    function test_recordIconPlaceholderReadsOnTheObjectColour_data() {
        return [ { tag: "light object colour", color: "#f4f6f9" }, { tag: "dark object colour", color: "#032d60" },
                 { tag: "bright object colour", color: "#ffb75d" } ]
    }
    function test_recordIconPlaceholderReadsOnTheObjectColour(data) {
        const icon = createTemporaryObject(iconComponent, testCase, { iconUrl: "https://x.test/i.png", iconColor: data.color })
        verify(Theme.contrastRatio(icon.placeholderColor, data.color) >= 3,
               icon.placeholderColor + " on " + data.color)
    }
}
