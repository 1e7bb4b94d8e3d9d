import QtQuick
import QtQuick.Controls
import QtTest
import Orivex.Input

// The kit's own picker with the real file dialog: on this platform Qt Quick
// draws the dialog itself (it needs Qt.labs.folderlistmodel), lists a real
// folder and hands back the file the user picks.
TestCase {
    id: testCase
    name: "FilePicker"
    width: 600
    height: 700
    visible: true
    when: windowShown

    Component {
        id: pickerComponent
        OrivexFilePicker {}
    }

    SignalSpy { id: pickedSpy; signalName: "picked" }
    SignalSpy { id: cancelledSpy; signalName: "cancelled" }

    function folderWith(names) {
        const folder = OrivexTestFiles.makeTemporaryFolder()
        verify(folder !== "", "no temporary folder")
        for (const name of names)
            verify(OrivexTestFiles.writeFile(folder + "/" + name, "%PDF-1.4\n%%EOF\n"), name)
        return folder
    }

    // The dialog the picker opened, drawn in this window's overlay.
    function openedList() {
        const overlay = testCase.Window.window.contentItem
        let list = null
        tryVerify(() => {
            list = findChild(overlay, "fileDialogListView")
            return list !== null && list.visible
        }, 20000, "the file dialog did not open")
        return list
    }

    function delegateNamed(list, name) {
        let found = null
        tryVerify(() => {
            for (let i = 0; i < list.count; ++i) {
                const item = list.itemAtIndex(i)
                if (item && item.fileName === name) {
                    found = item
                    return true
                }
            }
            return false
        }, 20000, "no entry " + name)
        return found
    }

    function test_picksAFileFromARealFolder() {
        const folder = folderWith(["report.pdf", "notes.pdf", "photo.jpg"])
        const picker = createTemporaryObject(pickerComponent, testCase, { folder: "file://" + folder })
        pickedSpy.target = picker
        pickedSpy.clear()
        picker.open("document", ["PDF (*.pdf)"])
        const list = openedList()
        // The name filter applies: only the two PDF files are listed.
        tryCompare(list, "count", 2)
        const entry = delegateNamed(list, "report.pdf")
        mouseClick(entry)
        mouseDoubleClickSequence(entry)
        tryCompare(pickedSpy, "count", 1)
        compare(pickedSpy.signalArguments[0][0], "document")
        compare(pickedSpy.signalArguments[0][1].toString(), "file://" + folder + "/report.pdf")
        tryVerify(() => !findChild(testCase.Window.window.contentItem, "fileDialogListView")
                        || !findChild(testCase.Window.window.contentItem, "fileDialogListView").visible)
    }

    function test_escapeCancels() {
        const folder = folderWith(["report.pdf"])
        const picker = createTemporaryObject(pickerComponent, testCase, { folder: "file://" + folder })
        cancelledSpy.target = picker
        cancelledSpy.clear()
        picker.open("image", ["Images (*.jpg *.png)"])
        const list = openedList()
        keyClick(Qt.Key_Escape)
        tryCompare(cancelledSpy, "count", 1)
        compare(cancelledSpy.signalArguments[0][0], "image")
    }
}
