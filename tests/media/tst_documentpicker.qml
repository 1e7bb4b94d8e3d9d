import QtQuick
import QtQuick.Controls
import QtTest
import Orivex.Media

// The document picker with the real file dialog (drawn by Qt Quick here): it
// lists a real folder through its name filters and completes with the file
// the user picks, or with an empty list when the dialog is dismissed.
TestCase {
    id: testCase
    name: "DocumentPicker"
    width: 600
    height: 700
    visible: true
    when: windowShown

    Component {
        id: pickerComponent
        DocumentPicker {}
    }

    SignalSpy { id: completedSpy; signalName: "completed" }

    function openedList() {
        let list = null
        tryVerify(() => {
            list = findChild(testCase.Window.window.contentItem, "fileDialogListView")
            return list !== null && list.visible
        }, 20000, "the file dialog did not open")
        return list
    }

    function test_picksAndDismisses() {
        const folder = OrivexTestFiles.makeTemporaryFolder()
        verify(folder !== "")
        for (const name of ["a.pdf", "b.wav", "c.txt"])
            verify(OrivexTestFiles.writeFile(folder + "/" + name, "data"))
        const picker = createTemporaryObject(pickerComponent, testCase, {
            folder: "file://" + folder, allowedContentTypes: ["PDF (*.pdf)", "Audio (*.wav)"]
        })
        completedSpy.target = picker
        completedSpy.clear()
        picker.open()
        let list = openedList()
        // The first filter applies first.
        tryCompare(list, "count", 1)
        let entry = null
        tryVerify(() => (entry = list.itemAtIndex(0)) !== null)
        compare(entry.fileName, "a.pdf")
        mouseClick(entry)
        mouseDoubleClickSequence(entry)
        tryCompare(completedSpy, "count", 1)
        compare(completedSpy.signalArguments[0][0].length, 1)
        compare(completedSpy.signalArguments[0][0][0].toString(), "file://" + folder + "/a.pdf")

        picker.open()
        list = openedList()
        keyClick(Qt.Key_Escape)
        tryCompare(completedSpy, "count", 2)
        compare(completedSpy.signalArguments[1][0].length, 0)
    }
}
