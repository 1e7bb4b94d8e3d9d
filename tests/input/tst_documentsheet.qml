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
