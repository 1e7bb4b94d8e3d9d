import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Forms
import Orivex.Messages
import Orivex.Preview

// An agent answer as a person uses it: select its text and tap its links,
// watch the status line while the agent works, see the PDF card, press the
// utility buttons.
TestCase {
    id: testCase
    name: "AgentResponse"
    width: 390
    height: 700
    visible: true
    when: windowShown

    readonly property string longStatus: "Looking through every open opportunity, each related account, the "
                                         + "latest activities, the renewal history and the quotes that were "
                                         + "sent this quarter to find what matters most for your question"

    Component {
        id: citedAnswer
        MessageRowPreview {
            text: "Acme renews in March, see the plan."
            properties: ({ feedbackId: "fb-1" })
            actions: [{ type: "copy", label: "Copy" }]
            citations: [{ value: "https://example.test/plan", label: "Account plan", inline: [20] }]
        }
    }
    Component {
        id: citedAnswerWithoutCard
        MessageRowPreview {
            text: "Acme renews in March, see the plan."
            citations: [{ value: "https://example.test/plan", label: "Account plan", inline: [20] }]
            internalFlagsOff: ["citations"]
        }
    }
    Component {
        id: pdfAnswer
        MessageRowPreview { text: "Here is the quote."; pdfName: "Quote-1042.pdf" }
    }
    Component {
        id: imageAnswer
        MessageRowPreview { text: "Here is the chart."; imageAttachment: ":/orivex/images/avatar.png" }
    }
    Component {
        id: workingAnswer
        MessageRowPreview { state: "processing"; hasText: false; statusText: "Analyzing" }
    }
    Component {
        id: columnComponent
        AgentResponseColumn { width: 360 }
    }
    Component {
        id: statusComponent
        ResponseStatusLine { width: 300 }
    }

    function makeColumn(preview) {
        const column = createTemporaryObject(columnComponent, testCase, { viewModel: preview.viewModel })
        verify(column)
        waitForRendering(column)
        return column
    }
    function visibleChild(item, name) {
        const found = findChild(item, name)
        return found && found.visible ? found : null
    }

    // ---- text ---------------------------------------------------------------

    function test_textCanBeSelectedAndItsLinksTapped() {
        const preview = createTemporaryObject(citedAnswer, testCase)
        const column = makeColumn(preview)
        const text = visibleChild(column, "inline_citations")
        verify(text)
        verify(text.readOnly)
        const plain = text.getText(0, text.length)
        verify(plain.indexOf("[1]") > 0, plain)

        // A press and hold selects the word under the finger; nothing opens.
        const word = text.positionToRectangle(1)
        mousePress(text, word.x + 1, word.y + word.height / 2)
        tryCompare(text, "selectedText", "Acme")
        mouseRelease(text, word.x + 1, word.y + word.height / 2)
        compare(text.selectedText, "Acme")
        verify(text.activeFocus)
        // Then a drag extends the selection.
        const start = text.positionToRectangle(0)
        const end = text.positionToRectangle(plain.indexOf(" in March"))
        mouseDrag(text, start.x + 1, start.y + start.height / 2, end.x - start.x - 1, 0)
        tryVerify(() => text.selectedText.indexOf("Acme renews") === 0, 20000, text.selectedText)
        compare(preview.viewModel.content.citationsViewModel.isSheetPresenting, false)
        // A tap elsewhere in the text clears the selection.
        const other = text.positionToRectangle(plain.indexOf("plan") + 2)
        mouseClick(text, other.x, other.y + other.height / 2)
        tryCompare(text, "selectedText", "")
        // Now a drag over the text selects nothing again (it scrolls a list).
        mouseDrag(text, start.x + 1, start.y + start.height / 2, end.x - start.x - 1, 0)
        compare(text.selectedText, "")

        // A tap on the citation link opens the citations sheet.
        const link = text.positionToRectangle(plain.indexOf("[1]") + 1)
        verify(text.linkAt(link.x + 1, link.y + link.height / 2).indexOf("citation://") === 0)
        mouseClick(text, link.x + 1, link.y + link.height / 2)
        tryCompare(preview.viewModel.content.citationsViewModel, "isSheetPresenting", true)
    }

    // Without the citations card (the "citations" flag off) the citation
    // links still show; a tap on one loads the records but presents no
    // sheet, and the keyboard stays where it was.
    function test_citationWithoutTheCardPresentsNoSheet() {
        const preview = createTemporaryObject(citedAnswerWithoutCard, testCase)
        const column = makeColumn(preview)
        const text = visibleChild(column, "inline_citations")
        verify(text)
        verify(visibleChild(column, "card_citations") === null)
        const plain = text.getText(0, text.length)
        const link = text.positionToRectangle(plain.indexOf("[1]") + 1)
        const citations = preview.viewModel.content.citationsViewModel
        const view = findChild(column, "citationsView")
        const popup = view.sheet.popup
        testCase.forceActiveFocus()
        mouseClick(text, link.x + 1, link.y + link.height / 2)
        tryCompare(citations, "isSheetPresenting", true)
        tryCompare(view.sheetModel, "loading", false)
        verify(!popup.visible, "a sheet shows without its card")
        verify(!text.activeFocus)
    }

    Component {
        id: listComponent
        ListView {
            id: list
            property QtObject preview
            width: 390
            height: 300
            model: 30
            delegate: ResponseText { width: 390; viewModel: list.preview ? list.preview.viewModel : null }
        }
    }

    function test_dragOverTheTextScrollsTheList() {
        const preview = createTemporaryObject(citedAnswer, testCase)
        const list = createTemporaryObject(listComponent, testCase, { preview: preview })
        waitForRendering(list)
        verify(list.contentHeight > list.height)
        mousePress(list, 100, 250)
        for (let i = 1; i <= 20; ++i)
            mouseMove(list, 100, 250 - i * 10)
        mouseRelease(list, 100, 50)
        tryCompare(list, "moving", false)
        verify(list.contentY > 50, list.contentY)
        verify(!list.itemAtIndex(0) || list.itemAtIndex(0).selectedText === "")
    }

    // ---- status line ----------------------------------------------------------

    function test_statusLineKeepsItsFlowingForm() {
        const line = createTemporaryObject(statusComponent, testCase, { status: "Analyzing your question" })
        verify(line)
        // A short status flows with the stars after its last word.
        tryCompare(line, "isTruncated", false)
        verify(visibleChild(line, "statusFlow"))
        const shortHeight = line.implicitHeight

        // A later, longer status keeps flowing over more lines.
        line.status = testCase.longStatus
        compare(line.isTruncated, false)
        verify(visibleChild(line, "statusFlow"))
        verify(!visibleChild(line, "statusCutText"))
        tryVerify(() => line.implicitHeight > 2 * shortHeight)
    }

    // The flowing form is the kit's wrap layout: single 3.5 gaps (doubled
    // spaces make no empty words), the padded stars right after the last
    // word, bottom-aligned in the row, and rows 1.0 apart.
    function test_statusLineFlowsWordsWithTheWrapLayout() {
        const line = createTemporaryObject(statusComponent, testCase, { status: "  Analyzing  your   question " })
        tryCompare(line, "isTruncated", false)
        const flow = visibleChild(line, "statusFlow")
        verify(flow)
        compare(flow.horizontalSpacing, 3.5)
        compare(flow.verticalSpacing, 1.0)
        tryCompare(flow, "rowCount", 1)
        const words = []
        for (let i = 0; i < flow.children.length; ++i) {
            if (flow.children[i].objectName === "statusWord")
                words.push(flow.children[i])
        }
        compare(words.map(w => w.text), ["Analyzing", "your", "question"])
        const stars = findChild(flow, "statusSparkles")
        compare(stars.leftPadding, 2.5)
        compare(stars.bottomPadding, 2.5)
        compare(words[0].x, 0)
        fuzzyCompare(words[1].x, words[0].x + words[0].width + 3.5, 0.01)
        fuzzyCompare(words[2].x, words[1].x + words[1].width + 3.5, 0.01)
        fuzzyCompare(stars.x, words[2].x + words[2].width + 3.5, 0.01)
        // Bottom-aligned: the shorter stars end where the words end.
        verify(stars.height < words[2].height)
        fuzzyCompare(stars.y + stars.height, words[2].y + words[2].height, 0.01)

        // A narrow line wraps into rows 1.0 apart.
        line.width = words[0].width + words[1].width + 10
        tryVerify(() => flow.rowCount > 1)
        verify(words[2].y >= words[0].y + words[0].height + 1.0 - 0.01)
    }

    function test_newStatusLineStartsCut() {
        const line = createTemporaryObject(statusComponent, testCase, { status: testCase.longStatus })
        verify(line)
        waitForRendering(line)
        // Too long for two lines: cut, with the stars below.
        compare(line.isTruncated, true)
        const cut = visibleChild(line, "statusCutText")
        verify(cut)
        verify(cut.truncated)
        compare(cut.lineCount, 2)
        // While cut, a status that fits switches to the flowing form.
        line.status = "Almost done"
        tryCompare(line, "isTruncated", false)
        verify(visibleChild(line, "statusFlow"))
        line.status = testCase.longStatus
        compare(line.isTruncated, false)

        // Without a status only the stars flow.
        const empty = createTemporaryObject(statusComponent, testCase, { status: "" })
        compare(empty.isTruncated, false)
        verify(visibleChild(empty, "statusFlow"))
    }

    function test_rowStartsANewStatusLineEachTimeItWorks() {
        const preview = createTemporaryObject(workingAnswer, testCase)
        const column = makeColumn(preview)
        const first = visibleChild(column, "marvane_response_status")
        verify(first)
        tryCompare(first, "isTruncated", false)

        preview.viewModel.loadingState = ContainerState.Ready
        verify(!visibleChild(column, "marvane_response_status"))
        preview.viewModel.loadingState = ContainerState.Processing
        const second = visibleChild(column, "marvane_response_status")
        verify(second)
        verify(second !== first)
    }

    // ---- attachments ----------------------------------------------------------

    function test_pdfCardFollowsNameAndAddress() {
        const withPdf = makeColumn(createTemporaryObject(pdfAnswer, testCase))
        const card = visibleChild(withPdf, "pdfAttachmentCard")
        verify(card)
        compare(card.name, "Quote-1042.pdf")

        // Image bytes without a PDF name and address: no card.
        const withImage = makeColumn(createTemporaryObject(imageAnswer, testCase))
        verify(!visibleChild(withImage, "pdfAttachmentCard"))
    }

    // ---- utility buttons ------------------------------------------------------

    function test_utilityButtonsPressedLook() {
        const preview = createTemporaryObject(citedAnswer, testCase)
        const column = makeColumn(preview)
        const copy = visibleChild(column, "response_copy_button")
        verify(copy)
        compare(copy.width, 32)
        compare(copy.height, 32)
        const icon = findChild(copy, "utilityIcon")
        compare(icon.size, 16)
        // The idle grey stands out from the page (3:1).
        verify(Theme.contrastRatio(icon.color, Theme.palette.surface1) >= 3, "idle tint " + icon.color)
        const idle = icon.color
        const pressed = findChild(copy, "pressedBackground")
        compare(pressed.radius, 8)
        verify(!pressed.visible)
        compare(copy.opacity, 1.0)

        // Held down: gray backdrop, half opacity; released: back, and the
        // copy ran once.
        mousePress(copy)
        verify(pressed.visible)
        compare(copy.opacity, 0.5)
        compare(preview.copiedTexts.length, 0)
        mouseRelease(copy)
        verify(!pressed.visible)
        compare(copy.opacity, 1.0)
        compare(preview.copiedTexts, ["Acme renews in March, see the plan."])

        // A like turns its icon green on its own backdrop; dislike stays gray.
        const like = visibleChild(column, "response_like_button")
        const dislike = visibleChild(column, "response_dislike_button")
        mouseClick(like)
        tryCompare(preview.viewModel.feedback, "feedbackState", OrivexFeedbackState.Positive)
        verify(Qt.colorEqual(findChild(like, "utilityIcon").color, "#2E844A"))
        verify(Qt.colorEqual(like.backdrop, "#EBF7E6"))
        verify(Qt.colorEqual(findChild(dislike, "utilityIcon").color, idle))
        // A selected button keeps its own backdrop while pressed.
        mousePress(like)
        verify(!findChild(like, "pressedBackground").visible)
        compare(like.opacity, 0.5)
        mouseRelease(like)
    }

    // The utility buttons by keyboard: Tab reaches them, a ring marks the
    // focused one, Space presses it.
    function test_utilityButtonsByKeyboard() {
        const preview = createTemporaryObject(citedAnswer, testCase)
        const column = makeColumn(preview)
        const like = visibleChild(column, "response_like_button")
        const copy = visibleChild(column, "response_copy_button")
        like.forceActiveFocus(Qt.TabFocusReason)
        verify(findChild(like, "orivex_focus_ring").visible)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        verify(copy.activeFocus)
        verify(findChild(copy, "orivex_focus_ring").visible)
        keyClick(Qt.Key_Space)
        compare(preview.copiedTexts, ["Acme renews in March, see the plan."])
    }
}
