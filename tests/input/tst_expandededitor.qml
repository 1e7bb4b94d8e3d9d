import QtQuick
import QtQuick.Controls
import QtTest
import Orivex.Theme
import Orivex.Input

// The expanded editor's text keeps clear of its scroll bar and of the
// sheet's trailing edge, also when the text is longer than the sheet.
TestCase {
    id: testCase
    name: "ExpandedEditor"
    width: 420
    height: 600
    visible: true
    when: windowShown

    Component {
        id: sheetComponent
        InteractionExpandedSheet { width: 390; height: 300 }
    }

    function test_textKeepsClearOfTheScrollBar() {
        let text = ""
        for (let i = 1; i <= 60; ++i)
            text += "Line " + i + " of a long message that wraps across the whole width of the editor. "
        const sheet = createTemporaryObject(sheetComponent, testCase, { inputText: text })
        const editor = findChild(sheet, "orivex_expanded_editor")
        verify(editor)
        waitForRendering(sheet)
        const bar = findChild(sheet, "orivex_expanded_editor_scroll").ScrollBar.vertical
        verify(bar && bar.size < 1, "the text is longer than the sheet")
        // The lines wrap before the bar begins.
        const textRight = editor.mapToItem(sheet, editor.width - editor.rightPadding, 0).x
        const barLeft = bar.mapToItem(sheet, 0, 0).x
        verify(textRight <= barLeft, "text ends at " + textRight + ", the bar begins at " + barLeft)
        // And well inside the sheet's trailing edge.
        verify(sheet.width - textRight >= 24, "text ends " + (sheet.width - textRight) + " from the edge")
    }
}
