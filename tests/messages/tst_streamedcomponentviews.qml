import QtQuick
import QtQuick.Controls
import QtTest
import Orivex.Theme
import Orivex.Forms
import Orivex.Messages
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// Every built-in component view as a streamed answer reaches it through a chat
// row: the row's own provider loads the view for the first, cut state of the
// component and hands the same view each later state. The view shows the
// final state (not the first it saw), keeps what the user entered meanwhile,
// and leaves the message's read-back alone until a final state says so.
TestCase {
    id: testCase
    name: "StreamedComponentViews"
    width: 390
    height: 900
    visible: true
    when: windowShown

    Component {
        id: previewComponent
        MessageRowPreview { hasText: false; state: "streaming"; recordNavigation: true }
    }
    Component {
        id: rowComponent
        ChatListRow { width: 390 }
    }
    Component {
        id: sinkComponent
        OrivexReadbackSink {
            property var calls: []
            onTextAppended: (text, complete) => { calls = calls.concat([{ text: text, complete: complete }]) }
            onRecordTextAppended: (text, index, total) => {
                calls = calls.concat([{ text: text, record: index, complete: false }])
            }
        }
    }

    readonly property var secureForm: ({ type: "secure", title: "Card details",
                                         secureFormMetadata: { formTitle: { title: "Payment details" } },
                                         fields: [] })

    function option(id, title) {
        return { id: id, data: { title: title } }
    }

    function partial(properties) {
        return Object.assign({ isPartialResult: true }, properties)
    }

    // Texts the user can see in `item`: visible, not transparent, not empty.
    function shownTexts(item) {
        return ItemTree.all(item, it => (it instanceof Text || it instanceof TextInput) && it.text !== "",
                            it => it.visible && it.opacity > 0).map(it => it.text)
    }

    // The streaming sparkle ends a partial Markdown text as a glyph.
    function hasSparkle(html) {
        return html.indexOf("\u2726") >= 0 || html.toLowerCase().indexOf("&#x2726;") >= 0
    }

    function shows(view, text) {
        return shownTexts(view).some(shown => shown.indexOf(text) >= 0)
    }

    function nothingShown(view) {
        compare(view.implicitHeight, 0)
        compare(shownTexts(view).length, 0)
        verify(!findChild(view, "emptyView"), "no empty view while the component streams")
    }

    function tapOpens(view, tapName, preview, url) {
        const tap = findChild(view, tapName)
        verify(tap, tapName)
        const before = preview.openedLinks.length
        mouseClick(tap)
        tryVerify(() => preview.openedLinks.length === before + 1)
        compare(preview.openedLinks[before], url)
    }

    function test_viewFollowsItsStreamedComponent_data() {
        const sizes = [option("s", "Small"), option("m", "Medium"), option("l", "Large")]
        const plans = [option("basic", "Basic"), option("plus", "Plus"), option("pro", "Pro")]
        return [
            {
                tag: "e-mail draft, partial body then the final one", definition: "marvane/email",
                view: "emailDraftView",
                first: partial({ subject: "Team meeting", body: "<p>Dear" }),
                last: { subject: "Team meeting", body: "<p>Dear team, see you Monday.</p>" },
                checkFirst: view => {
                    verify(shows(view, "Dear"))
                    verify(findChild(view, "emailRecipientPlaceholder").visible, "the streaming placeholder")
                    compare(view.model.isPartial, true)
                },
                checkLast: view => {
                    verify(shows(view, "Dear team, see you Monday."))
                    verify(!findChild(view, "emailRecipientPlaceholder").visible)
                    compare(view.model.isPartial, false)
                },
                readBack: calls => {
                    compare(calls.length, 1)
                    compare(calls[0].complete, true)
                    verify(calls[0].text.indexOf("Dear team, see you Monday.") >= 0, calls[0].text)
                    verify(calls[0].text.indexOf("<p>") < 0, calls[0].text)
                }
            },
            {
                tag: "web link without its address, then with it", definition: "marvane/webLink",
                view: "webLinkView",
                first: partial({ title: "Pricing" }),
                last: { title: "Pricing", url: "https://example.test/pricing" },
                checkFirst: view => nothingShown(view),
                checkLast: (view, preview) => {
                    verify(shows(view, "Pricing"))
                    verify(view.implicitHeight > 0)
                    tapOpens(view, "webLinkTap", preview, "https://example.test/pricing")
                }
            },
            {
                tag: "web link with a cut address, then the full one", definition: "marvane/webLink",
                view: "webLinkView",
                first: partial({ title: "Pric", url: "https://example.test/pri" }),
                last: { title: "Pricing", url: "https://example.test/pricing" },
                checkFirst: view => verify(shows(view, "Pric")),
                checkLast: (view, preview) => {
                    verify(shows(view, "Pricing"))
                    tapOpens(view, "webLinkTap", preview, "https://example.test/pricing")
                }
            },
            {
                tag: "rich link with a cut address, then the full one", definition: "marvane/richLink",
                view: "richLinkView",
                first: partial({ title: "Gui", url: "https://example.test/gu" }),
                last: { title: "Setup guide", url: "https://example.test/guide" },
                checkFirst: view => compare(findChild(view, "richLinkTitle").text, "Gui"),
                checkLast: (view, preview) => {
                    compare(findChild(view, "richLinkTitle").text, "Setup guide")
                    tapOpens(view, "richLinkTap", preview, "https://example.test/guide")
                }
            },
            {
                tag: "carousel growing from one card to three", definition: "marvane/carousel",
                view: "carouselView",
                first: partial({ name: "plan", esType: "T", property: "plan", value: plans.slice(0, 1) }),
                last: { name: "plan", esType: "T", property: "plan", value: plans },
                checkFirst: view => {
                    tryCompare(findChild(view, "carouselRow"), "count", 1)
                    verify(!findChild(view, "carouselDots").visible)
                },
                checkLast: view => {
                    tryCompare(findChild(view, "carouselRow"), "count", 3)
                    tryVerify(() => findChild(view, "carouselCard_pro") !== null)
                    verify(findChild(view, "carouselDots").visible)
                    verify(shows(view, "Pro"))
                    // The row's carousel by keyboard: Tab reaches its chosen
                    // card, the arrow chooses the next one.
                    view.forceActiveFocus()
                    keyClick(Qt.Key_Tab)
                    const chosen = testCase.Window.activeFocusItem
                    compare(chosen.objectName, "carouselCard_" + view.model.selectedItemId, "Tab reaches the chosen card")
                    verify(findChild(chosen, "orivex_focus_ring").visible)
                    const next = view.model.items[view.model.selectedIndex + 1].id
                    keyClick(Qt.Key_Right)
                    compare(view.model.selectedItemId, next)
                    compare(testCase.Window.activeFocusItem.objectName, "carouselCard_" + next)
                }
            },
            {
                tag: "radio group growing from one option to three keeps the choice", definition: "marvane/radioGroup",
                view: "radioGroupView",
                first: partial({ label: "Si", name: "size", esType: "Order", property: "Size", value: sizes.slice(0, 1) }),
                last: { label: "Size", name: "size", esType: "Order", property: "Size", value: sizes },
                checkFirst: view => {
                    verify(findChild(view, "radio_option_0"))
                    verify(!findChild(view, "radio_option_1"))
                    compare(view.inputModel.selectedListItemId, "")
                },
                userInput: (view, preview) => {
                    mouseClick(findChild(view, "radio_option_0"))
                    compare(view.inputModel.selectedListItemId, "s")
                    verify(preview.viewModel.formData.data.size !== undefined)
                },
                checkLast: view => {
                    verify(shows(view, "Size"))
                    tryVerify(() => findChild(view, "radio_option_2") !== null)
                    verify(shows(view, "Large"))
                    compare(view.inputModel.selectedListItemId, "s")
                    verify(findChild(findChild(view, "radio_option_0"), "radio_option_dot").visible,
                           "the chosen option is still shown chosen")
                }
            },
            {
                tag: "button choice growing from one answer to two", definition: "marvane/button",
                view: "buttonChoiceView",
                first: partial({ name: "go", esType: "T", property: "go", value: plans.slice(0, 1) }),
                last: { name: "go", esType: "T", property: "go", value: plans.slice(0, 2) },
                checkFirst: view => {
                    verify(findChild(view, "button_choice_0"))
                    verify(!findChild(view, "button_choice_1"))
                },
                checkLast: view => {
                    tryVerify(() => findChild(view, "button_choice_1") !== null)
                    verify(shows(view, "Plus"))
                }
            },
            {
                tag: "check box keeps its check as its label completes", definition: "marvane/checkBox",
                view: "checkboxView",
                first: partial({ label: "I agr", name: "agree", esType: "T", property: "agree" }),
                last: { label: "I agree to the terms", name: "agree", esType: "T", property: "agree" },
                checkFirst: view => {
                    verify(shows(view, "I agr"))
                    compare(view.inputModel.isChecked, false)
                },
                userInput: view => {
                    mouseClick(findChild(view, "kestrin_checkbox_row"))
                    compare(view.inputModel.isChecked, true)
                },
                checkLast: (view, preview) => {
                    verify(shows(view, "I agree to the terms"))
                    compare(view.inputModel.isChecked, true)
                    verify(preview.viewModel.formData.data.agree !== undefined)
                }
            },
            {
                tag: "edit text keeps the typed text as its label completes", definition: "marvane/editText",
                view: "editTextView",
                first: partial({ label: "Col", name: "colour", esType: "T", property: "colour" }),
                last: { label: "Colour", name: "colour", esType: "T", property: "colour" },
                checkFirst: view => verify(shows(view, "Col")),
                userInput: view => {
                    const input = findChild(view, "edit_text_input")
                    mouseClick(input)
                    keyClick(Qt.Key_B)
                    keyClick(Qt.Key_L)
                    keyClick(Qt.Key_U)
                    keyClick(Qt.Key_E)
                    compare(view.inputModel.value, "blue")
                },
                checkLast: (view, preview) => {
                    verify(shows(view, "Colour"))
                    compare(view.inputModel.value, "blue")
                    compare(findChild(view, "edit_text_input").text, "blue")
                    verify(preview.viewModel.formData.data.colour !== undefined)
                }
            },
            {
                tag: "date picker keeps the picked date as its label completes", definition: "marvane/datePicker",
                view: "dateTimeModalView",
                first: partial({ label: "Sta", name: "start", esType: "T", property: "start" }),
                last: { label: "Start date", name: "start", esType: "T", property: "start" },
                checkFirst: view => {
                    verify(shows(view, "Sta"))
                    compare(view.inputModel.hasValue, false)
                },
                userInput: view => {
                    view.inputModel.confirmDate(2025, 3, 14)
                    compare(view.inputModel.hasValue, true)
                },
                checkLast: view => {
                    verify(shows(view, "Start date"))
                    compare(view.inputModel.hasValue, true)
                    const shown = findChild(view, "kestrin-modal-input-text").text
                    verify(shown !== "" && shown === view.inputModel.formattedValue, shown)
                    compare(view.inputModel.value.getFullYear(), 2025)
                    compare(view.inputModel.value.getDate(), 14)
                }
            },
            {
                tag: "date-time picker keeps the picked day as its label completes", definition: "marvane/dateTimePicker",
                view: "dateTimePickerView",
                first: partial({ label: "Wh", name: "when", esType: "T", property: "when" }),
                last: { label: "When", name: "when", esType: "T", property: "when" },
                checkFirst: view => compare(view.inputModel.hasValue, false),
                userInput: view => {
                    view.inputModel.dateViewModel.confirmDate(2025, 3, 14)
                    tryCompare(view.inputModel, "hasValue", true)
                },
                checkLast: (view, preview) => {
                    verify(shows(view, "When"))
                    compare(view.inputModel.hasValue, true)
                    compare(view.inputModel.value.getDate(), 14)
                    compare(view.inputModel.dateViewModel.hasValue, true)
                    verify(preview.viewModel.formData.data.when !== undefined)
                }
            },
            {
                tag: "attachment first without its type, then complete", definition: "marvane/attachment",
                view: "attachmentView",
                first: partial({ url: "https://files.test/rep", name: "rep" }),
                last: { url: "https://files.test/report.csv", name: "report.csv", mimeType: "text/csv" },
                checkFirst: view => {
                    nothingShown(view)
                    verify(!findChild(view, "orivex_attachment_view"))
                },
                checkLast: view => {
                    const tile = findChild(view, "orivex_attachment_view")
                    verify(tile, "the media tile is shown")
                    compare(tile.viewModel.fileName, "report.csv")
                    verify(view.implicitHeight > 0)
                }
            },
            {
                tag: "form link first without its form, then with it", definition: "marvane/formLink",
                view: "formLinkView",
                first: partial({ formId: "f1" }),
                last: { formId: "f1", form: secureForm },
                checkFirst: view => nothingShown(view),
                checkLast: view => compare(findChild(view, "form_link_title").text, "Payment details")
            },
            {
                tag: "form first without its id, then with it", definition: "marvane/form",
                view: "formView",
                first: partial({ form: secureForm }),
                last: { form: secureForm, formId: "f1" },
                checkFirst: view => {
                    nothingShown(view)
                    verify(!findChild(view, "marvane_form_content"))
                },
                checkLast: view => {
                    verify(findChild(view, "marvane_form_content"))
                    verify(view.implicitHeight > 0)
                }
            },
            {
                tag: "record selector growing from two records to three keeps the choice",
                definition: "marvane/recordSelector", view: "recordSelectorView", mockRecords: true,
                first: partial({ value: ["001xx000003DGb2AAG", "003xx000004TmiQAAS"], esType: "T", property: "account" }),
                last: { value: ["001xx000003DGb2AAG", "003xx000004TmiQAAS", "006xx000001a2b3AAA"], esType: "T",
                        property: "account" },
                checkFirst: view => {
                    tryVerify(() => findChild(view, "recordSelectorRow_003xx000004TmiQAAS") !== null, 20000)
                    verify(!findChild(view, "recordSelectorRow_006xx000001a2b3AAA"))
                    tryCompare(view.model, "selectedId", "001xx000003DGb2AAG")
                },
                userInput: view => {
                    mouseClick(findChild(view, "recordSelectorRow_003xx000004TmiQAAS"))
                    compare(view.model.selectedId, "003xx000004TmiQAAS")
                },
                checkLast: view => {
                    tryVerify(() => findChild(view, "recordSelectorRow_006xx000001a2b3AAA") !== null, 20000)
                    verify(shows(view, "Jane Doe"))
                    tryCompare(view.model, "selectedId", "003xx000004TmiQAAS")
                }
            },
            {
                tag: "markdown, partial then final", definition: "marvane/markdown", view: "markdownView",
                first: partial({ value: "Hello wo" }),
                last: { value: "Hello world, **all done**." },
                checkFirst: view => {
                    const text = findChild(view, "marvane_markdown_content").text
                    verify(text.indexOf("Hello wo") >= 0 && hasSparkle(text), "streaming sparkle: " + text)
                },
                checkLast: view => {
                    const text = findChild(view, "marvane_markdown_content").text
                    verify(text.indexOf("all done") >= 0 && !hasSparkle(text), "no sparkle: " + text)
                }
            },
            {
                tag: "rich text, partial then final", definition: "marvane/richText", view: "richTextView",
                first: partial({ value: "<p>Hello wo" }),
                last: { value: "<p>Hello world</p>" },
                checkFirst: view => {
                    verify(shows(view, "Hello wo"))
                    compare(view.viewModel.isPartial, true)
                },
                checkLast: view => {
                    verify(shows(view, "Hello world"))
                    compare(view.viewModel.isPartial, false)
                },
                readBack: calls => compare(calls, [{ text: "Hello world", complete: true }])
            },
            {
                tag: "web link whose final state has no address", definition: "marvane/webLink",
                view: "webLinkView",
                first: partial({ title: "Pri" }),
                last: { title: "Pricing" },
                checkFirst: view => nothingShown(view),
                checkLast: view => {
                    verify(findChild(view, "emptyView"), "the empty view of a final state that fails")
                    compare(view.implicitHeight, 0)
                },
                readBack: calls => compare(calls, [{ text: "", complete: true }])
            },
            {
                tag: "e-mail draft whose final state has no subject", definition: "marvane/email",
                view: "emailDraftView",
                first: partial({ body: "<p>Dear" }),
                last: { body: "<p>Dear team</p>" },
                checkFirst: view => verify(shows(view, "Dear")),
                checkLast: view => {
                    verify(findChild(view, "emptyView"))
                    compare(view.model, null)
                    compare(view.implicitHeight, 0)
                },
                readBack: calls => compare(calls, [{ text: "", complete: true }])
            }
        ]
    }

    function emailRow(preview) {
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        waitForRendering(row)
        const componentView = findChild(row, "componentView")
        tryVerify(() => componentView.contentItem !== null)
        compare(componentView.contentItem.objectName, "emailDraftView")
        return componentView.contentItem
    }

    // Each state of a draft shows its own recipient look-up: the final state
    // shows the recipient its own look-up found, not the one the streamed
    // state's look-up had found.
    function test_emailDraftStateMakesItsOwnRecipientLookUp() {
        const recipient = "003xx000004TmiQAAS"
        const preview = createTemporaryObject(previewComponent, testCase, {
            mockRecords: true,
            components: [{ definition: "marvane/email",
                           properties: partial({ recipientId: recipient, subject: "Team meeting", body: "<p>Dear",
                                                 data: { Name: { value: "J. Doe" },
                                                         Email: { value: "j@old.example" } } }) }]
        })
        const view = emailRow(preview)
        const recipientLine = findChild(view, "emailRecipient")
        tryVerify(() => recipientLine.visible)
        compare(recipientLine.text, Theme.localized("QX_EMAIL_ADDRESS") + " J. Doe (j@old.example)")
        const streamed = view.model

        preview.components = [{ definition: "marvane/email",
                                properties: { recipientId: recipient, subject: "Team meeting",
                                              body: "<p>Dear team, see you Monday.</p>",
                                              data: { Name: { value: "Jane Doe" },
                                                      Email: { value: "jane.doe@acme.example" } } } }]
        preview.state = "finished"
        preview.rebuild()
        tryVerify(() => view.model !== streamed && view.model !== null && !view.model.isPartial)
        tryVerify(() => !findChild(view, "emailSkeleton").visible)
        compare(recipientLine.text, Theme.localized("QX_EMAIL_ADDRESS") + " Jane Doe (jane.doe@acme.example)")
        verify(shows(view, "Dear team, see you Monday."))

        // A state whose look-up finds no address shows no recipient line,
        // not the earlier state's.
        const finished = view.model
        preview.components = [{ definition: "marvane/email",
                                properties: { recipientId: recipient, subject: "Team meeting",
                                              body: "<p>Dear team, see you on Monday.</p>" } }]
        preview.rebuild()
        tryVerify(() => view.model !== finished && view.model !== null)
        compare(view.model.formattedRecipient, "")
        verify(!recipientLine.visible)
    }

    // "copyText" is written when the draft's copy text changes while the
    // draft is on screen, not when it first comes on screen.
    function test_emailDraftCopyTextOnlyOnALaterChange() {
        const preview = createTemporaryObject(previewComponent, testCase, {
            components: [{ definition: "marvane/email",
                           properties: partial({ toField: "ToAddress: ana@acme.example", subject: "Team",
                                                 body: "<p>Dear" }) }]
        })
        const form = preview.viewModel.formData
        const view = emailRow(preview)
        verify(shows(view, "Dear"))
        compare(form.value("copyText"), undefined)

        preview.components = [{ definition: "marvane/email",
                                properties: { toField: "ToAddress: ana@acme.example", subject: "Team meeting",
                                              body: "<p>Dear team</p>" } }]
        preview.state = "finished"
        preview.rebuild()
        tryVerify(() => view.model !== null && !view.model.isPartial)
        compare(form.value("copyText"), view.model.copyText)
        verify(form.value("copyText").indexOf("Team meeting") >= 0)
        verify(form.value("copyText").indexOf("<p>Dear team</p>") >= 0)
    }

    // A choice the next state of its component no longer offers: the view
    // shows no choice, and an answer sent afterwards sends none either (what
    // the form shows, not the dropped option). A choice still offered is sent.
    function test_answerAfterTheChosenOptionWentAway_data() {
        const sizes = [option("s", "Small"), option("m", "Medium"), option("l", "Large")]
        const choice = values => ({ label: "Size", name: "size", esType: "Order", property: "Size", value: values })
        return [
            { tag: "submit, option gone", action: "submit", later: [sizes[0], sizes[2]], sent: [] },
            { tag: "save, option gone", action: "save", later: [sizes[0], sizes[2]], sent: [] },
            { tag: "submit, option kept", action: "submit", later: sizes, sent: ["Size=m"] },
            { tag: "confirm, option gone", action: "confirm", later: [sizes[0], sizes[2]], sent: [] }
        ].map(row => Object.assign(row, { first: choice(sizes), last: choice(row.later) }))
    }

    function test_answerAfterTheChosenOptionWentAway(data) {
        const preview = createTemporaryObject(previewComponent, testCase, {
            components: [{ definition: "marvane/radioGroup", properties: partial(data.first) }],
            actions: [{ type: data.action, label: "Send" }]
        })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        waitForRendering(row)
        const componentView = findChild(row, "componentView")
        tryVerify(() => componentView.contentItem !== null)
        const view = componentView.contentItem
        mouseClick(findChild(view, "radio_option_1"))
        compare(view.inputModel.selectedListItemId, "m")

        preview.components = [{ definition: "marvane/radioGroup", properties: data.last }]
        preview.state = "finished"
        preview.rebuild()
        tryVerify(() => view.component.properties.isPartialResult !== true)
        const offered = data.later.some(o => o.id === "m")
        compare(view.inputModel.selectedListItemId, offered ? "m" : "")

        let buttons = null
        tryVerify(() => (buttons = findChild(row, "actionButtonsRow")) !== null && buttons.visible)
        let send = null
        tryVerify(() => (send = ItemTree.first(buttons, it => it.objectName === "marvane_chat_response_button"
                                                             && it.title === "Send")) !== null && send.visible)
        // The buttons are placed below the rebuilt view once it is laid out.
        waitForRendering(row)
        mouseClick(send)
        tryCompare(preview.tappedActions, "length", 1)
        tryCompare(preview.sentReplies, "length", 1)
        compare(preview.sentReplies[0], data.sent)
    }

    // The date picker's sheet opened from a chat row while its component
    // streams: the month arrow, a day and Done (by keyboard) answer, and the picked
    // date stays when the final state arrives.
    function test_datePickerSheetFromAChatRow() {
        const preview = createTemporaryObject(previewComponent, testCase, {
            components: [{ definition: "marvane/datePicker",
                           properties: partial({ label: "Sta", name: "start", esType: "T", property: "start" }) }]
        })
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        waitForRendering(row)
        const componentView = findChild(row, "componentView")
        tryVerify(() => componentView.contentItem !== null)
        const view = componentView.contentItem
        compare(view.inputModel.hasValue, false)

        mouseClick(ItemTree.first(view, "marvane_date_picker_input"))
        const overlay = name => ItemTree.first(testCase.Overlay.overlay, name)
        let next = null
        tryVerify(() => (next = overlay("calendar_next_month")) !== null && next.visible)
        const opened = new Date()
        mouseClick(next)
        const shown = new Date(opened.getFullYear(), opened.getMonth() + 1, 14)
        let day = null
        tryVerify(() => (day = overlay("calendar_day_%1_%2_14".arg(shown.getFullYear()).arg(shown.getMonth() + 1)))
                        !== null && day.visible)
        mouseClick(day)
        const done = overlay("marvane_date_picker_done_button")
        done.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(view.inputModel, "hasValue", true)
        compare(view.inputModel.value.getMonth(), shown.getMonth())
        compare(view.inputModel.value.getDate(), 14)

        preview.components = [{ definition: "marvane/datePicker",
                                properties: { label: "Start date", name: "start", esType: "T", property: "start" } }]
        preview.state = "finished"
        preview.rebuild()
        tryVerify(() => view.component.properties.isPartialResult !== true)
        compare(componentView.contentItem, view)
        compare(view.inputModel.hasValue, true)
        compare(view.inputModel.value.getMonth(), shown.getMonth())
        compare(view.inputModel.value.getDate(), 14)
    }

    function test_viewFollowsItsStreamedComponent(data) {
        const preview = createTemporaryObject(previewComponent, testCase, {
            mockRecords: data.mockRecords === true,
            components: [{ definition: data.definition, properties: data.first }]
        })
        const sink = createTemporaryObject(sinkComponent, testCase)
        preview.viewModel.formData.readbackTextAppender = sink
        const row = createTemporaryObject(rowComponent, testCase, {
            viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
            buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
        })
        waitForRendering(row)
        const componentView = findChild(row, "componentView")
        verify(componentView, "no component view in the row")
        compare(componentView.definition, data.definition)
        tryVerify(() => componentView.contentItem !== null)
        const view = componentView.contentItem
        compare(view.objectName, data.view)

        data.checkFirst(view, preview)
        if (data.userInput)
            data.userInput(view, preview)
        waitForRendering(row)
        compare(sink.calls, [], "no read-back while the component streams")

        preview.components = [{ definition: data.definition, properties: data.last }]
        preview.state = "finished"
        preview.rebuild()
        tryVerify(() => view.component.properties.isPartialResult !== true)
        compare(componentView.contentItem, view, "the row's view takes the new state")
        waitForRendering(row)
        data.checkLast(view, preview)
        if (data.readBack) {
            tryVerify(() => sink.calls.length > 0)
            waitForRendering(row)
            data.readBack(sink.calls)
        } else {
            compare(sink.calls, [])
        }
    }
}
