import QtQuick
import QtQuick.Controls
import QtTest
import Orivex.Input
import Orivex.Theme

// The chat's picker sheets with their own picker: both present the media
// module's DocumentPicker (single selection) with the real file dialog; on
// this platform Qt Quick draws the dialog itself (it needs
// Qt.labs.folderlistmodel), lists a real folder and hands back the file the
// user picks, and a cancel gives no file.
TestCase {
    id: testCase
    name: "DocumentSheet"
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
        id: sheetsComponent
        Item {
            property alias model: model
            property alias sheets: sheets
            OrivexMultiModalViewModel {
                id: model
                isMultiModalEnabled: true
                isPDFFileUploadEnabled: true
                isAudioUploadEnabled: false
            }
            MultiModalSheets {
                id: sheets
                multiModalViewModel: model
            }
        }
    }

    function sheetsIn(folder) {
        const fixture = createTemporaryObject(sheetsComponent, testCase)
        const picker = findChild(fixture.sheets, "orivex_document_picker")
        verify(picker !== null && String(picker).indexOf("DocumentPicker") === 0,
               "the sheet does not present DocumentPicker: " + picker)
        picker.folder = "file://" + folder
        return fixture
    }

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

    function test_documentSheetPicksOnePdf() {
        const folder = folderWith(["report.pdf", "notes.pdf", "photo.jpg"])
        const fixture = sheetsIn(folder)
        const picker = findChild(fixture.sheets, "orivex_document_picker")
        fixture.sheets.showDocumentPicker()
        verify(fixture.sheets.showingDocumentPicker)
        compare(picker.allowsMultipleSelection, false)
        compare(picker.allowedContentTypes, ["PDF files (*.pdf)"])
        compare(findChild(picker, "orivex_document_picker_dialog").title, Theme.localized("QX_UPLOAD_FILE"))
        const list = openedList()
        // The name filter applies: only the two PDF files are listed.
        tryCompare(list, "count", 2)
        const entry = delegateNamed(list, "report.pdf")
        mouseClick(entry)
        mouseDoubleClickSequence(entry)
        tryCompare(fixture.sheets, "showingDocumentPicker", false)
        compare(fixture.model.pdf.name, "report.pdf")
        tryVerify(() => !findChild(testCase.Window.window.contentItem, "fileDialogListView")
                        || !findChild(testCase.Window.window.contentItem, "fileDialogListView").visible)
        fixture.model.clearAttachments()
    }

    // With audio upload on, the same picker offers PDF and audio files.
    function test_audioWidensTheDocumentTypes() {
        const fixture = sheetsIn(folderWith(["report.pdf"]))
        fixture.model.isAudioUploadEnabled = true
        fixture.sheets.showDocumentPicker()
        const picker = findChild(fixture.sheets, "orivex_document_picker")
        verify(picker.allowedContentTypes[0].indexOf("*.pdf") >= 0)
        verify(picker.allowedContentTypes[0].indexOf("*.wav") >= 0)
        openedList()
        keyClick(Qt.Key_Escape)
        tryCompare(fixture.sheets, "showingDocumentPicker", false)
        verify(!fixture.model.hasAttachments)
    }

    // The photo library lists only pictures (and videos while video upload
    // is on) on every open, in a large folder of other files too.
    function test_photoLibraryListsOnlyPicturesAndVideos() {
        const folder = OrivexTestFiles.makeTemporaryFolder()
        verify(folder !== "")
        for (let i = 0; i < 400; ++i)
            verify(OrivexTestFiles.writeFile(folder + "/scan" + i + ".pdf", "%PDF-1.4\n%%EOF\n"))
        for (const name of ["beach.jpg", "logo.svg", "clip.mp4", "notes.txt"])
            verify(OrivexTestFiles.writeFile(folder + "/" + name, "data"))
        // The dialog opens where the program runs, as in a host that gives
        // it no folder.
        testCase.restoreFolder = OrivexTestFiles.setCurrentFolder(folder)
        for (let round = 0; round < 60; ++round) {
            const videos = round % 2 === 0
            const fixture = createTemporaryObject(sheetsComponent, testCase)
            fixture.model.isVideoUploadEnabled = videos
            fixture.sheets.showImagePicker()
            const list = openedList()
            const expected = videos ? "beach.jpg,clip.mp4" : "beach.jpg"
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
            tryCompare(fixture.sheets, "showingImagePicker", false)
            verify(!fixture.model.hasAttachments)
            fixture.destroy()
        }
    }

    // A file the photo library hands in that is not a picture or a video,
    // whatever its name, attaches nothing (Qt could draw a PDF as a picture).
    Item {
        id: answeringPicker
        property string answer: ""
        signal picked(string kind, url fileUrl)
        signal cancelled(string kind)
        function open(kind, nameFilters) { Qt.callLater(() => answeringPicker.picked(kind, answeringPicker.answer)) }
    }

    function test_photoLibraryRefusesWhatIsNotAPictureOrVideo() {
        const folder = OrivexTestFiles.makeTemporaryFolder()
        const pdf = Qt.resolvedUrl("fixtures/report.pdf")
        verify(OrivexTestFiles.copyFile(pdf, folder + "/scan.pdf"))
        verify(OrivexTestFiles.copyFile(pdf, folder + "/scan.jpg"))
        verify(OrivexTestFiles.copyFile(Qt.resolvedUrl("fixtures/photo.jpg"), folder + "/beach.jpg"))
        verify(OrivexTestFiles.writeFile(folder + "/logo.png",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\"/></svg>"))
        const fixture = createTemporaryObject(sheetsComponent, testCase)
        fixture.sheets.picker = answeringPicker
        for (const name of ["scan.pdf", "scan.jpg", "logo.png"]) {
            answeringPicker.answer = "file://" + folder + "/" + name
            fixture.sheets.showImagePicker()
            tryCompare(fixture.sheets, "showingImagePicker", false)
            tryCompare(fixture.model, "isPreparingAttachment", false)
            verify(!fixture.model.hasAttachments, name)
            verify(!fixture.model.image.present, name)
        }
        // A picture is taken, so the answer reaches the attachments.
        answeringPicker.answer = "file://" + folder + "/beach.jpg"
        fixture.sheets.showImagePicker()
        tryCompare(fixture.model.image, "present", true, 20000)
        fixture.model.clearAttachments()
    }

    function test_escapeCancelsWithoutAFile() {
        const fixture = sheetsIn(folderWith(["report.pdf"]))
        fixture.sheets.showImagePicker()
        // The photo library is titled as the attachment menu names it.
        const picker = findChild(fixture.sheets, "orivex_document_picker")
        compare(findChild(picker, "orivex_document_picker_dialog").title,
                Theme.localized("QX_ACTION_PHOTO_LIBRARY"))
        verify(Theme.localized("QX_ACTION_PHOTO_LIBRARY") !== Theme.localized("QX_UPLOAD_FILE"))
        openedList()
        keyClick(Qt.Key_Escape)
        tryCompare(fixture.sheets, "showingImagePicker", false)
        verify(!fixture.model.hasAttachments)
    }
}
