import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Forms
import "../support/qml/ItemTree.js" as ItemTree

// The action row and the action list as a person meets them: the row's
// height, icon area and identifier follow its action; a click, Enter or the
// accessibility press runs the action once.
TestCase {
    id: testCase
    name: "ActionRow"
    width: 390
    height: 700
    visible: true
    when: windowShown

    Component {
        id: rowComponent
        OrivexActionRow { width: 360; rowAccessibilityId: "marvane_record_action_item" }
    }
    Component {
        id: listComponent
        OrivexActionList { width: 390; title: "Acme" }
    }

    function makeRow(fields, isLast) {
        const taps = { count: 0 }
        const info = OrivexFormsFactory.actionInfo(fields, function () { taps.count += 1 })
        const row = createTemporaryObject(rowComponent, testCase, { actionInfo: info, isLast: isLast === true })
        verify(row)
        return { row: row, taps: taps, info: info }
    }

    function test_layout_data() {
        return [
            { tag: "title only", fields: { title: "Edit", iconName: "utility/edit" }, height: 56, spacing: 12,
              id: "marvane_record_action_item", backdrop: false, icon: "actionRowImage", titleColor: "onSurface1" },
            { tag: "with subtitle", fields: { title: "Account", subtitle: "Acme", actionName: "View" }, height: 76,
              spacing: 12, id: "marvane_record_reference_action", backdrop: false, icon: "actionRowFallback",
              titleColor: "onSurface2" },
            { tag: "with backdrop", fields: { title: "Like", iconName: "utility/like", imageBackgroundColor: "#EBF7E6" },
              height: 56, spacing: 6, id: "marvane_record_action_item", backdrop: true, icon: "actionRowImage",
              titleColor: "onSurface1" },
            { tag: "url without image source", fields: { title: "Contact", iconUrl: "https://a.test/c.png" },
              height: 56, spacing: 12, id: "marvane_record_action_item", backdrop: false, icon: "actionRowFallback",
              titleColor: "onSurface1" }
        ]
    }

    function test_layout(data) {
        const made = makeRow(data.fields, false)
        const row = made.row
        compare(row.objectName, data.id)
        const button = findChild(row, "actionRowButton")
        compare(button.height, data.height)
        compare(findChild(row, "actionRowTitle").color, Theme.palette[data.titleColor])
        const backdrop = findChild(row, "actionRowBackdrop")
        compare(backdrop.visible, data.backdrop)
        const area = findChild(row, "actionRowIcon")
        compare(area.x, data.backdrop ? -6 : 0)
        compare(area.width, data.backdrop ? 32 : 20)
        if (data.backdrop) {
            compare(backdrop.width, 32)
            verify(Qt.colorEqual(backdrop.color, "#EBF7E6"))
        }
        verify(findChild(row, data.icon).visible, data.icon)
        verify(findChild(row, "actionRowDivider").visible)
    }

    function test_tapRunsTheActionOnce() {
        const made = makeRow({ title: "Call", subtitle: "(415) 555-1212", isExternalLink: true,
                               accessibilityButtonLabel: "Call Jane" }, true)
        verify(findChild(made.row, "actionRowExternal").visible)
        verify(!findChild(made.row, "actionRowDivider").visible)
        compare(made.row.Accessible.name, "Call Jane")
        mouseClick(made.row)
        compare(made.taps.count, 1)
        made.row.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(made.taps.count, 2)
    }

    function test_listSections() {
        const info = title => OrivexFormsFactory.actionInfo({ title: title }, function () {})
        const list = createTemporaryObject(listComponent, testCase, {
            actionInfos: { "0": [info("Edit"), info("Clone"), info("Share")], "1": [], "7": [info("Hidden")] }
        })
        verify(list)
        waitForRendering(list)
        const rows = ItemTree.all(list, "marvane_record_action_item")
        compare(rows.length, 3)
        compare(rows.map(r => r.isLast), [false, false, true])
        compare(rows.map(r => r.actionInfo.title), ["Edit", "Clone", "Share"])
    }
}
