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

    // The working folder a test changed, put back after it.
    property string restoreFolder: ""
    function cleanup() {
        if (restoreFolder !== "")
            OrivexTestFiles.setCurrentFolder(restoreFolder)
        restoreFolder = ""
    }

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

    // Every open lists its folder through the name filters, the first open
    // of a new picker on a large folder too (the dialog's list starts
    // reading the folder while the dialog is still taking its filters),
    // whether the folder is given or the dialog opens where the program runs.
    function test_everyOpenListsThroughTheFilters_data() {
        // The dialog that opens where the program runs keeps an unfiltered
        // listing more often (about one open in fifteen here).
        return [{ tag: "folder given", given: true, rounds: 20 },
                { tag: "working folder", given: false, rounds: 60 }]
    }
    function test_everyOpenListsThroughTheFilters(data) {
        const folder = OrivexTestFiles.makeTemporaryFolder()
        verify(folder !== "")
        for (let i = 0; i < 400; ++i)
            verify(OrivexTestFiles.writeFile(folder + "/note" + i + ".txt", "x"))
        for (const name of ["a.pdf", "b.pdf", "c.wav"])
            verify(OrivexTestFiles.writeFile(folder + "/" + name, "data"))
        testCase.restoreFolder = OrivexTestFiles.setCurrentFolder(folder)
        for (let round = 0; round < data.rounds; ++round) {
            const pdf = round % 2 === 0
            const picker = createTemporaryObject(pickerComponent, testCase, {
                allowedContentTypes: pdf ? ["PDF (*.pdf)"] : ["Audio (*.wav)"]
            })
            if (data.given)
                picker.folder = "file://" + folder
            completedSpy.target = picker
            completedSpy.clear()
            picker.open()
            const list = openedList()
            const expected = pdf ? "a.pdf,b.pdf" : "c.wav"
            const listed = () => {
                const names = []
                for (let i = 0; i < list.count; ++i) {
                    const entry = list.itemAtIndex(i)
                    names.push(entry ? entry.fileName : "?")
                }
                return names.sort().join(",")
            }
            tryVerify(() => listed() === expected, 5000,
                      "open " + round + " does not list only " + expected)
            keyClick(Qt.Key_Escape)
            tryCompare(completedSpy, "count", 1)
            picker.destroy()
        }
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
        // The window it was opened from has the keyboard again.
        tryVerify(() => testCase.Window.window.active, 5000, "the host window did not get the keyboard back")

        picker.open()
        tryCompare(own, "visible", true)
        tryVerify(() => own.active)
        own.close()
        tryCompare(completedSpy, "count", 2)
        compare(completedSpy.signalArguments[1][0].length, 0)
        verify(!own.visible)
        tryVerify(() => testCase.Window.window.active, 5000, "the host window did not get the keyboard back")

        // A wide enough window keeps the dialog in itself.
        picker.minimumDialogWidth = testCase.width - 100
        picker.open()
        verify(!picker.opensOwnWindow)
        tryVerify(inHost, 20000)
        verify(!own.visible)
        keyClick(Qt.Key_Escape)
        tryCompare(completedSpy, "count", 3)
    }

    // Dismissed by its own Cancel in a window of its own, then opened again
    // there, and again: each time it lists the folder (Qt's dialog crashed as
    // its folder was read again in the window shown anew).
    function test_opensAgainInItsOwnWindowAfterCancel() {
        const folder = OrivexTestFiles.makeTemporaryFolder()
        verify(OrivexTestFiles.writeFile(folder + "/a.pdf", "data"))
        const picker = createTemporaryObject(pickerComponent, testCase, {
            folder: "file://" + folder, minimumDialogWidth: testCase.width + 100
        })
        completedSpy.target = picker
        completedSpy.clear()
        const own = findChild(picker, "orivex_document_picker_window")
        for (let round = 1; round <= 3; ++round) {
            picker.open()
            tryCompare(own, "visible", true)
            let list = null
            tryVerify(() => (list = findChild(own.contentItem, "fileDialogListView")) !== null && list.visible
                             && list.count === 1, 20000, "round " + round + ": the folder is not listed")
            let cancel = null
            const findCancel = (item) => {
                if (!item || item.children === undefined)
                    return null
                if (item.visible && item.text === "Cancel" && item.clicked !== undefined)
                    return item
                for (let i = 0; i < item.children.length; ++i) {
                    const found = findCancel(item.children[i])
                    if (found)
                        return found
                }
                return null
            }
            tryVerify(() => (cancel = findCancel(own.contentItem)) !== null, 5000, "no Cancel button")
            mouseClick(cancel)
            tryCompare(completedSpy, "count", round)
            compare(completedSpy.signalArguments[round - 1][0].length, 0)
            tryCompare(own, "visible", false)
        }
    }
}
