import QtQuick
import QtTest
import Orivex.Theme

TestCase {
    id: testCase
    name: "Sheets"
    width: 400
    height: 600
    visible: true
    when: windowShown

    Component {
        id: compatibleComponent
        CompatibleSheet {
            anchors.fill: parent
            property alias block: block
            Rectangle {
                id: block
                width: 100
                height: 140
                color: "red"
            }
        }
    }

    Component {
        id: dynamicComponent
        DynamicHeightSheet {
            anchors.fill: parent
            minHeight: 100
            property alias block: block
            Rectangle {
                id: block
                width: 100
                height: 150
                color: "blue"
            }
        }
    }

    Component {
        id: modalComponent
        OrivexModal {
            width: 375
            property alias body: body
            Rectangle {
                id: body
                width: 375
                height: 100
                color: "green"
            }
        }
    }

    // Something that had the keyboard before a sheet came up.
    Component {
        id: fieldComponent
        TextInput {
            width: 200
            height: 30
            text: "draft"
        }
    }

    Component {
        id: focusedModalComponent
        OrivexModal {
            width: 375
            property alias field: field
            TextInput {
                id: field
                width: 200
                height: 30
                text: "inside"
            }
        }
    }

    SignalSpy {
        id: dismissedSpy
        signalName: "dismissed"
    }

    function test_compatibleSheetFallbackAndMeasurement() {
        const sheet = createTemporaryObject(compatibleComponent, testCase)
        compare(sheet.detentHeight, 56)
        sheet.isPresented = true
        tryVerify(() => sheet.popup.opened)
        compare(sheet.detentHeight, 140)
        compare(sheet.popup.height, 140)
        sheet.block.height = 0
        compare(sheet.detentHeight, 56)
        sheet.block.height = 90
        compare(sheet.detentHeight, 90)
        sheet.isPresented = false
        tryVerify(() => !sheet.popup.visible)
        // The estimate outlives the presentation.
        compare(sheet.detentHeight, 90)
    }

    // In the dark palette a sheet draws its edge, which stands out (3:1)
    // from the sheet itself, so it does not melt into the page behind.
    function test_sheetEdgesShowInTheDark_data() {
        return [ { tag: "compatible", component: compatibleComponent }, { tag: "dynamic", component: dynamicComponent } ]
    }
    function test_sheetEdgesShowInTheDark(data) {
        Theme.dark = true
        try {
            const sheet = createTemporaryObject(data.component, testCase)
            sheet.isPresented = true
            tryVerify(() => sheet.popup.opened)
            const background = sheet.popup.background
            verify(background.border.width >= 1)
            verify(Theme.contrastRatio(background.border.color, background.color) >= 3,
                   background.border.color + " on " + background.color)
        } finally {
            Theme.dark = false
        }
    }

    function test_compatibleSheetStartsAtGivenEstimate() {
        const sheet = createTemporaryObject(compatibleComponent, testCase, { estimatedHeight: 300 })
        compare(sheet.detentHeight, 300)
    }

    function test_compatibleSheetUserDismissalClearsFlag() {
        const sheet = createTemporaryObject(compatibleComponent, testCase)
        sheet.isPresented = true
        tryVerify(() => sheet.popup.opened)
        sheet.popup.close()
        tryCompare(sheet, "isPresented", false)
    }

    function test_dynamicSheetGrowsOnlyAndResets() {
        const sheet = createTemporaryObject(dynamicComponent, testCase)
        dismissedSpy.target = sheet
        dismissedSpy.clear()
        compare(sheet.currentEstimate, 0)
        compare(sheet.detentHeight, 100)
        sheet.isPresented = true
        tryVerify(() => sheet.popup.opened)
        compare(sheet.detentHeight, 150)
        sheet.block.height = 120
        compare(sheet.detentHeight, 150)
        sheet.block.height = 220
        compare(sheet.detentHeight, 220)
        compare(sheet.popup.height, 220)

        sheet.popup.close()
        tryCompare(sheet, "isPresented", false)
        compare(dismissedSpy.count, 1)
        compare(sheet.currentEstimate, 0)
        compare(sheet.detentHeight, 100)
    }

    function test_dynamicSheetZeroMeasurementIsMinHeight() {
        const sheet = createTemporaryObject(dynamicComponent, testCase)
        sheet.reportHeight(0)
        compare(sheet.currentEstimate, 100)
        sheet.reportHeight(40)
        compare(sheet.currentEstimate, 100)
        compare(sheet.detentHeight, 100)
    }

    function test_modalHeightAndTitle() {
        const modal = createTemporaryObject(modalComponent, testCase, { title: "Citations" })
        tryCompare(modal, "contentHeight", 156)
        compare(modal.implicitHeight, 156)
        verify(!modal.showTitle)
        modal.body.height = 5000
        tryCompare(modal, "implicitHeight", modal.maximumHeight)
        modal.height = modal.implicitHeight
        modal.flickable.contentY = 30
        verify(modal.showTitle)
        tryCompare(findChild(modal, "modalTitle"), "opacity", 1)
        modal.flickable.contentY = 0
        verify(!modal.showTitle)
    }

    function test_modalBeforeMeasurementAndClose() {
        const modal = createTemporaryObject(modalComponent, null)
        compare(modal.implicitHeight, 256)
        let dismissed = 0
        modal.dismissRequested.connect(() => dismissed++)
        modal.parent = testCase
        mouseClick(findChild(modal, "modalClose"))
        compare(dismissed, 1)
    }

    // A sheet takes the keyboard while shown: Escape closes it and the
    // keyboard goes back to the item that had it.
    function test_escapeClosesSheetAndReturnsFocus_data() {
        return [
            { tag: "compatible", component: compatibleComponent },
            { tag: "dynamic height", component: dynamicComponent }
        ]
    }
    function test_escapeClosesSheetAndReturnsFocus(data) {
        const field = createTemporaryObject(fieldComponent, testCase)
        field.forceActiveFocus()
        verify(field.activeFocus)
        const sheet = createTemporaryObject(data.component, testCase)
        sheet.isPresented = true
        tryVerify(() => sheet.popup.opened)
        tryVerify(() => sheet.popup.activeFocus)
        verify(!field.activeFocus)
        keyClick(Qt.Key_Escape)
        tryCompare(sheet, "isPresented", false)
        tryVerify(() => !sheet.popup.visible)
        tryVerify(() => field.activeFocus)
        // Typing goes to the field again, not to the closed sheet.
        keyClick(Qt.Key_X)
        compare(field.text, "draftx")
    }

    // A sheet closed by its presenter gives the keyboard back as well.
    function test_presenterClosingReturnsFocus() {
        const field = createTemporaryObject(fieldComponent, testCase)
        field.forceActiveFocus()
        const sheet = createTemporaryObject(compatibleComponent, testCase)
        sheet.isPresented = true
        tryVerify(() => sheet.popup.activeFocus)
        sheet.isPresented = false
        tryVerify(() => !sheet.popup.visible)
        tryVerify(() => field.activeFocus)
    }

    function test_escapeInsideTheModalAsksToClose() {
        const modal = createTemporaryObject(focusedModalComponent, testCase)
        let dismissed = 0
        modal.dismissRequested.connect(() => dismissed++)
        modal.field.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare(dismissed, 1)
        // Other keys are the field's.
        keyClick(Qt.Key_A)
        compare(modal.field.text, "insidea")
        compare(dismissed, 1)
    }
}
