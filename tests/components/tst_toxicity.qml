import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Components

// The toxicity line: one button read as its notice; a tap anywhere on the
// padded line, or Enter, opens the overview sheet, whose close control shuts
// it.
TestCase {
    id: testCase
    name: "Toxicity"
    width: 390
    height: 700
    visible: true
    when: windowShown

    Component {
        id: lineComponent
        OrivexToxicity { width: 360 }
    }

    function test_tapOpensOverview_data() {
        return [
            { tag: "tap in the text", x: 60, y: 20, key: false },
            { tag: "tap in the padding", x: 3, y: 3, key: false },
            { tag: "keyboard", key: true }
        ]
    }

    function test_tapOpensOverview(data) {
        const line = createTemporaryObject(lineComponent, testCase)
        verify(line)
        compare(line.objectName, "marvane_toxicity")
        compare(line.Accessible.role, Accessible.Button)
        compare(line.Accessible.name, Theme.localized("QX_TOXICITY_HARMFUL_LANGUAGE"))
        compare(line.color, Theme.palette.surfaceContainer1)
        verify(!line.isSheetPresenting)
        if (data.key) {
            line.forceActiveFocus()
            keyClick(Qt.Key_Return)
        } else {
            mouseClick(line, data.x, data.y)
        }
        tryCompare(line, "isSheetPresenting", true)
        tryVerify(() => findChild(line, "marvane_toxicity_sheet") !== null)
        const overview = findChild(line, "toxicityOverview")
        compare(overview.text, Theme.localized("QX_TOXICITY_OVERVIEW"))
        findChild(line, "marvane_toxicity_sheet").children[0].closeRequested()
        tryCompare(line, "isSheetPresenting", false)
    }
}
