import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Components
import Orivex.Forms
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

TestCase {
    id: testCase
    name: "Carousel"
    width: 420
    height: 800
    visible: true
    when: windowShown

    Component { id: viewComponent; ComponentView {} }
    Component { id: formComponent; ChatMessageFormData {} }
    Component { id: imagesComponent; PreviewImages {} }
    Component { id: providerComponent; ComponentViewProvider {} }
    // A stop before the carousel, where the keyboard starts.
    Component { id: stopComponent; Item { width: 10; height: 10; activeFocusOnTab: true } }

    readonly property var carousel: ({ id: "k", definition: "marvane/carousel", subComponents: [], properties: {
        name: "plan", esType: "T", property: "plan",
        value: [ { id: "basic", data: { title: "Basic" } }, { id: "plus", data: { title: "Plus" } },
                 { id: "pro", data: { title: "Pro" } }, { id: "max", data: { title: "Max" } } ] } })

    function makeView(form) {
        return createTemporaryObject(viewComponent, testCase, { width: 375, formData: form, component: carousel })
    }

    function test_geometryAndEdgeFades() {
        const form = createTemporaryObject(formComponent, testCase)
        const view = makeView(form)
        const c = view.contentItem
        compare(c.slotWidth, 213)
        compare(c.pitch, 226)
        compare(c.rowHeight, 265)
        compare(c.sideInset, 81)
        const left = ItemTree.first(c, "carouselFadeLeft")
        const right = ItemTree.first(c, "carouselFadeRight")
        compare(left.width, 81)
        compare(right.width, 81)
        compare(right.x, 375 - 81)
        compare(left.height, 265)
        // Opaque background at the outer edges, clear towards the middle.
        const stops = left.gradient.stops
        compare(stops.length, 3)
        verify(Qt.colorEqual(stops[0].color, Theme.palette.surface1))
        compare(stops[1].color.a, 0.6, "middle stop at 0.6")
        compare(stops[2].color.a, 0)
        compare(right.gradient.stops[0].color.a, 0)
        verify(Qt.colorEqual(right.gradient.stops[2].color, Theme.palette.surface1))
        // Fades take no input: a tap on the next card through the right fade selects it.
        const next = ItemTree.first(c, "carouselCard_plus")
        const inFade = next.mapFromItem(right, right.width / 2, 100)
        verify(inFade.x >= 0 && inFade.x < next.width)
        mouseClick(next, inFade.x, inFade.y)
        compare(c.model.selectedItemId, "plus")
    }

    function test_scrollingSelectsTheCentredCard() {
        const form = createTemporaryObject(formComponent, testCase)
        const view = makeView(form)
        const c = view.contentItem
        const row = ItemTree.first(c, "carouselRow")
        compare(c.model.selectedItemId, "basic")
        compare(c.scrollPosition, 0)
        form.data = ({})

        // Drag the row two pitches to the left, slowly enough not to flick.
        mousePress(row, 350, 100)
        for (let i = 1; i <= 20; ++i)
            mouseMove(row, 350 - i * 2 * 226 / 20, 100, 10)
        mouseRelease(row, 350 - 2 * 226, 100)
        tryVerify(() => !row.moving)
        // The row comes to rest with a card centred.
        fuzzyCompare(Math.abs(c.scrollPosition) % 226, 0, 0.5)
        compare(c.model.selectedItemId, c.model.items[c.model.indexForOffset(c.scrollPosition, 81, 226, 4)].id)
        verify(c.model.selectedItemId !== "basic")
        verify(form.data.plan !== undefined, "the scrolled choice is recorded")

        // Scrolling back to the start selects the first card again. On a
        // loaded machine a flick can come to rest a card short (fewer frames
        // of its animation run), so flick until the row is back.
        for (let flicks = 0; flicks < 3 && c.scrollPosition !== 0; ++flicks) {
            row.flick(4000, 0)
            tryVerify(() => !row.moving)
        }
        compare(c.scrollPosition, 0)
        compare(c.model.selectedItemId, "basic")
    }

    function test_tapSelectsWithoutScrolling() {
        const form = createTemporaryObject(formComponent, testCase)
        const view = makeView(form)
        const c = view.contentItem
        const row = ItemTree.first(c, "carouselRow")
        const x = row.contentX
        mouseClick(ItemTree.first(c, "carouselCard_plus"), 20, 100)
        compare(c.model.selectedItemId, "plus")
        compare(row.contentX, x)
    }

    function test_confirmedShowsTheChoiceAlone() {
        const form = createTemporaryObject(formComponent, testCase, { readOnly: true, didConfirmChoice: true })
        const view = makeView(form)
        const c = view.contentItem
        verify(!ItemTree.first(c, "carouselRowArea").visible)
        verify(!ItemTree.first(c, "carouselDots").visible)
        const confirmed = ItemTree.first(c, "carouselConfirmed")
        verify(confirmed.visible)
        verify(ItemTree.first(confirmed, "carouselCard_basic") !== null)
        verify(!ItemTree.first(confirmed, "carouselSelectionBorder").visible, "a disabled card shows no border")
        verify(form.data.plan !== undefined)
    }

    function test_repliedSelection_data() {
        return [
            { tag: "reply as a map", replied: [ { type: "T", property: "plan", value: "pro" } ], selected: "pro" },
            { tag: "reply for another property", replied: [ { type: "T", property: "tier", value: "pro" } ],
              selected: "basic" },
            { tag: "empty reply", replied: [ { type: "T", property: "plan", value: "" } ], selected: "basic" },
            { tag: "reply a number", replied: [ { type: "T", property: "plan", value: 3 } ], selected: "basic" }
        ]
    }

    function test_repliedSelection(data) {
        const form = createTemporaryObject(formComponent, testCase)
        const properties = Object.assign({}, carousel.properties, { replied: data.replied })
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 375, formData: form,
            component: { id: "r", definition: "marvane/carousel", subComponents: [], properties: properties } })
        verify(view.contentItem && view.contentItem.model)
        compare(view.contentItem.model.selectedItemId, data.selected)
    }

    // Each picture is asked for by the view that shows it, once: the browse
    // row's cards while browsing, the chosen card once the choice is
    // confirmed. Neither view's cards exist while the other view shows.
    function test_picturesAskedOnlyForTheCardsShown_data() {
        return [
            { tag: "browsed to b, c, a, then confirmed", confirmedAtStart: false, browse: [ "b", "c", "a" ],
              browsing: [ "a", "b", "c" ], confirmed: "a" },
            { tag: "browsed to c, b, then confirmed", confirmedAtStart: false, browse: [ "c", "b" ],
              browsing: [ "a", "b", "c" ], confirmed: "b" },
            { tag: "confirmed from the start", confirmedAtStart: true, browse: [], browsing: [], confirmed: "a" }
        ]
    }

    function test_picturesAskedOnlyForTheCardsShown(data) {
        const images = createTemporaryObject(imagesComponent, testCase)
        const provider = createTemporaryObject(providerComponent, testCase, { imageSource: images.source })
        const form = createTemporaryObject(formComponent, testCase,
                                           { readOnly: data.confirmedAtStart, didConfirmChoice: data.confirmedAtStart })
        const picture = id => "http://127.0.0.1:9/" + id + ".png"
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 375, formData: form, viewProvider: provider,
            component: { id: "p", definition: "marvane/carousel", subComponents: [], properties: {
                name: "plan", esType: "T", property: "plan",
                value: [ "a", "b", "c" ].map(id => ({ id: id, data: { title: id.toUpperCase(), imageURL: picture(id) } }))
            } } })
        const c = view.contentItem
        verify(c && c.model)
        const sorted = () => images.requests.slice().sort()

        tryCompare(images.requests, "length", data.browsing.length + (data.confirmedAtStart ? 1 : 0))
        for (const id of data.browse) {
            c.model.selectedItemId = id
            compare(c.model.selectedItemId, id)
            verify(form.data.plan !== undefined, "the choice is recorded")
        }
        // The cards' loads have all been asked for once the cards exist.
        tryVerify(() => ItemTree.all(c, "carouselImage").every(image => image.loaded))
        if (!data.confirmedAtStart) {
            compare(sorted(), data.browsing.map(picture), "browsing asks for each card's picture once")
            compare(ItemTree.first(ItemTree.first(c, "carouselConfirmed"), "carouselImage"), null,
                    "no confirmed card while browsing")
            form.readOnly = true
            form.didConfirmChoice = true
        }
        const confirmed = ItemTree.first(c, "carouselConfirmed")
        tryVerify(() => ItemTree.first(confirmed, "carouselImage") !== null
                  && ItemTree.first(confirmed, "carouselImage").loaded, 5000, "the chosen card's picture shows")
        verify(ItemTree.first(confirmed, "carouselCard_" + data.confirmed) !== null)
        // The browse cards go as the row lets its delegates go.
        tryVerify(() => ItemTree.all(ItemTree.first(c, "carouselRowArea"), "carouselImage").length === 0, 5000,
                  "no browse card once confirmed")
        compare(sorted(), data.browsing.concat([ data.confirmed ]).map(picture).sort(),
                "one more request, for the chosen card")
        compare(c.model.selectedItemId, data.confirmed)
    }

    // Tab reaches the chosen card, with its ring and its title as its
    // spoken name; the arrows choose the card beside it and take the
    // keyboard there, the row brought to it; Return or Space on a card is a
    // tap. Once confirmed, Tab reaches the chosen card alone.
    function test_keyboardReachesBothViews() {
        const form = createTemporaryObject(formComponent, testCase)
        const before = createTemporaryObject(stopComponent, testCase)
        const view = makeView(form)
        const c = view.contentItem
        const card = id => ItemTree.first(c, "carouselCard_" + id)
        const ringOn = item => ItemTree.first(item, "orivex_focus_ring").visible

        before.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        compare(testCase.Window.activeFocusItem, card("basic"), "Tab reaches the chosen card")
        verify(ringOn(card("basic")))
        compare(card("basic").Accessible.name, "Basic")
        verify(!card("plus").activeFocusOnTab, "one stop for the row")

        keyClick(Qt.Key_Right)
        compare(c.model.selectedItemId, "plus")
        compare(testCase.Window.activeFocusItem, card("plus"))
        verify(ringOn(card("plus")) && !ringOn(card("basic")))
        compare(c.scrollPosition, -c.pitch, "the row brought to the card")
        verify(form.data.plan !== undefined, "the choice is recorded")
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        compare(c.model.selectedItemId, "max", "the last card stays chosen")
        compare(testCase.Window.activeFocusItem, card("max"))
        keyClick(Qt.Key_Left)
        compare(c.model.selectedItemId, "pro")
        compare(c.scrollPosition, -2 * c.pitch)
        c.model.selectedItemId = "basic"
        keyClick(Qt.Key_Space)
        compare(c.model.selectedItemId, "pro", "Space on a card chooses it")
        c.model.selectedItemId = "basic"
        keyClick(Qt.Key_Return)
        compare(c.model.selectedItemId, "pro", "Return on a card chooses it")
        keyClick(Qt.Key_Tab)
        verify(testCase.Window.activeFocusItem !== card("pro"), "Tab leaves the row")

        form.readOnly = true
        form.didConfirmChoice = true
        const confirmed = ItemTree.first(c, "carouselConfirmed")
        tryVerify(() => ItemTree.first(confirmed, "carouselCard_pro") !== null)
        before.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        const chosen = ItemTree.first(confirmed, "carouselCard_pro")
        compare(testCase.Window.activeFocusItem, chosen, "Tab reaches the confirmed card")
        verify(ringOn(chosen))
        compare(chosen.Accessible.name, "Pro")
        keyClick(Qt.Key_Right)
        compare(c.model.selectedItemId, "pro", "a confirmed choice stays")
    }
}
