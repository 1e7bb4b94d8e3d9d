import QtQuick
import QtTest
import Orivex.Components
import "../support/qml/ItemTree.js" as ItemTree

TestCase {
    id: testCase
    name: "ComponentView"
    width: 400
    height: 400
    visible: true
    when: windowShown

    Component {
        id: viewComponent
        ComponentView {}
    }

    function test_unknownAndOutputObjectShowNothing_data() {
        return [
            { tag: "unknown", definition: "marvane/noSuchView" },
            { tag: "outputObject", definition: "es_property_editors/outputObject" },
            { tag: "no definition", definition: "" }
        ]
    }

    function test_unknownAndOutputObjectShowNothing(data) {
        const view = createTemporaryObject(viewComponent, testCase, {
            component: { id: "1", definition: data.definition, properties: {}, subComponents: [] }
        })
        verify(view)
        compare(view.routeKind, ComponentRoute.Empty)
        compare(view.contentItem, null)
        compare(view.implicitHeight, 0)
    }

    function richText(value, extra) {
        const properties = Object.assign({ value: value }, extra || {})
        return { id: "r", definition: "marvane/richText", properties: properties, subComponents: [] }
    }

    function test_richTextStreamsInPlace() {
        const view = createTemporaryObject(viewComponent, testCase, { width: 360, component: richText("<p>Hello", { isPartialResult: true }) })
        compare(view.routeKind, ComponentRoute.BuiltIn)
        const content = view.contentItem
        verify(content)
        compare(content.objectName, "richTextView")
        const firstFlow = ItemTree.visibleNamed(content, "richTextFlow")[0]
        verify(firstFlow.text.indexOf("Hello") >= 0)
        verify(firstFlow.text.indexOf("\u2726") >= 0)
        // A longer streamed value: the same view and the same first row item.
        view.component = richText("<p>Hello world</p><ul><li>one</li></ul>", { isPartialResult: true })
        compare(view.contentItem, content)
        const after = ItemTree.visibleNamed(content, "richTextFlow")
        compare(after[0], firstFlow)
        verify(firstFlow.text.indexOf("Hello world") >= 0)
        compare(content.viewModel.count, 3)
        // Finished: no sparkle.
        view.component = richText("<p>Hello world</p><ul><li>one</li></ul>")
        compare(ItemTree.visibleNamed(content, "richTextFlow")[0], firstFlow)
        verify(firstFlow.text.indexOf("\u2726") < 0)
        compare(content.viewModel.plainText, "Hello world\n\none")
    }

    function test_richTextIsEscaped() {
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 360, component: richText("<p>&lt;img src='http://x.test/a.png'&gt; <script>x</script><img src='http://x.test/b.png'></p>")
        })
        const flow = ItemTree.visibleNamed(view.contentItem, "richTextFlow")[0]
        verify(flow.text.indexOf("<img") < 0)
        verify(flow.text.indexOf("&lt;img") >= 0)
        verify(flow.text.indexOf("http://x.test/b.png") < 0)
    }

    function test_richTextWithoutValueShowsNothing() {
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 360, component: { id: "n", definition: "marvane/richText", properties: { isContentSafe: false }, subComponents: [] }
        })
        compare(view.implicitHeight, 0)
        compare(view.contentItem.viewModel.count, 0)
    }

    function test_toxicityNotice_data() {
        return [ { tag: "unsafe", safe: false, shown: true }, { tag: "safe", safe: true, shown: false },
                 { tag: "absent", safe: undefined, shown: false } ]
    }

    function test_toxicityNotice(data) {
        const extra = data.safe === undefined ? {} : { isContentSafe: data.safe }
        for (const definition of ["marvane/richText", "marvane/markdown"]) {
            const view = createTemporaryObject(viewComponent, testCase, {
                width: 360, component: { id: "t", definition: definition, properties: Object.assign({ value: "x" }, extra), subComponents: [] }
            })
            compare(ItemTree.first(view.contentItem, "toxicityNotice").visible, data.shown, definition)
        }
    }

    function test_markdownHasNoRawHtmlOrRemoteImages() {
        const view = createTemporaryObject(viewComponent, testCase, {
            width: 360,
            component: { id: "m", definition: "marvane/markdown", subComponents: [],
                         properties: { value: "**bold** <b>raw</b>\n\n![x](https://x.test/t.png)", isPartialResult: true } }
        })
        const model = view.contentItem.viewModel
        verify(model.text.endsWith(" ![image](sparkle_streaming)"))
        verify(model.html.indexOf("x.test") < 0)
        verify(model.html.indexOf("&lt;b&gt;raw") >= 0)
        verify(model.html.indexOf("\u2726") >= 0)
        // Without a navigator a link is dropped.
        verify(!model.openLink("https://example.test"))
    }
}
