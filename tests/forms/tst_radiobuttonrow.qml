import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Forms

// One radio option: selected look, and a tap, Enter or Space selects it only
// while it is enabled.
TestCase {
    id: testCase
    name: "RadioButtonRow"
    width: 390
    height: 200
    visible: true
    when: windowShown

    Component {
        id: rowComponent
        OrivexRadioButtonRow {
            width: 360
            property int selects: 0
            onSelect: selects += 1
        }
    }

    function test_selectByPointerAndKeys_data() {
        return [
            { tag: "enabled", disabled: false, selects: 3 },
            { tag: "disabled", disabled: true, selects: 0 }
        ]
    }

    function test_selectByPointerAndKeys(data) {
        const row = createTemporaryObject(rowComponent, testCase, {
            item: { id: "a", header: "Tomorrow morning" }, isDisabled: data.disabled })
        verify(row)
        compare(findChild(row, "radio_option_header").text, "Tomorrow morning")
        compare(row.Accessible.name, "Tomorrow morning")
        mouseClick(row)
        row.forceActiveFocus()
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Space)
        compare(row.selects, data.selects)
    }

    function test_selectedLook() {
        const row = createTemporaryObject(rowComponent, testCase, { item: { id: "a", header: "A" }, isSelected: true })
        verify(findChild(row, "radio_option_dot").visible)
        compare(findChild(row, "radio_option_ring").border.color, Theme.palette.accent1)
        row.isSelected = false
        verify(!findChild(row, "radio_option_dot").visible)
    }
}
