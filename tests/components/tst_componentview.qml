import QtQuick
import QtTest
import Orivex.Components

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
        compare(view.routeKind, "empty")
        compare(view.contentItem, null)
        compare(view.implicitHeight, 0)
    }
}
