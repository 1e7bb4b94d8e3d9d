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

    // In a window narrower than the dialog's columns need, the dialog opens
    // in a window of its own, wide enough; picking closes it, and so does
    // closing that window, which cancels.
    function test_narrowWindowGivesTheDialogItsOwnWindow() {
        const folder = OrivexTestFiles.makeTemporaryFolder()
        verify(OrivexTestFiles.writeFile(folder + "/a.pdf", "data"))
        const picker = createTemporaryObject(pickerComponent, testCase, {
            folder: "file://" + folder, minimumDialogWidth: testCase.width + 100
        })
        completedSpy.target = picker
        completedSpy.clear()
        const own = findChild(picker, "orivex_document_picker_window")
        verify(own)
        verify(!own.visible)
        picker.open()
        verify(picker.opensOwnWindow)
        tryCompare(own, "visible", true)
        verify(own.width >= testCase.width + 100, own.width)
        let list = null
        tryVerify(() => (list = findChild(own.contentItem, "fileDialogListView")) !== null && list.visible
                         && list.Window.window === own, 20000)
        const inHost = () => {
            const found = findChild(testCase.Window.window.contentItem, "fileDialogListView")
            return found !== null && found.visible && found.Window.window === testCase.Window.window
        }
        verify(!inHost())
        tryCompare(list, "count", 1)
        let entry = null
        tryVerify(() => (entry = list.itemAtIndex(0)) !== null)
        mouseClick(entry)
        mouseDoubleClickSequence(entry)
        tryCompare(completedSpy, "count", 1)
        compare(completedSpy.signalArguments[0][0][0].toString(), "file://" + folder + "/a.pdf")
        tryCompare(own, "visible", false)

        picker.open()
        tryCompare(own, "visible", true)
        own.close()
        tryCompare(completedSpy, "count", 2)
        compare(completedSpy.signalArguments[1][0].length, 0)
        verify(!own.visible)

        // A wide enough window keeps the dialog in itself.
        picker.minimumDialogWidth = testCase.width - 100
        picker.open()
        verify(!picker.opensOwnWindow)
        tryVerify(inHost, 20000)
        verify(!own.visible)
        keyClick(Qt.Key_Escape)
        tryCompare(completedSpy, "count", 3)
    }
}
