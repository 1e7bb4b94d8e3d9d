import QtQuick
import QtQuick.Templates as T
import QtTest
import Orivex.Theme
import Orivex.Forms
import Orivex.Messages
import Orivex.Preview
import "../support/qml"
import "../support/qml/ItemTree.js" as ItemTree
import "../support/qml/KeyboardReach.js" as KeyboardReach

// Every control of the forms that a tap reaches, the keyboard reaches: a
// stop with a mark and a spoken name, Return and Space doing what the tap
// does. The replies live in a chat row and are surveyed in one; the sheets
// (feedback, record actions, the messaging form, the picker) on their own.
TestCase {
    id: testCase
    name: "FormsKeyboardReach"
    width: 420
    height: 900
    visible: true
    when: windowShown

    Component {
        id: frameComponent
        ReachFrame {}
    }

    // --- a reply in a chat row -------------------------------------------

    Component {
        id: previewComponent
        MessageRowPreview {}
    }
    Component {
        id: rowComponent
        ChatListRow {}
    }

    // One agent row made through the real transformer from `components`;
    // what its taps do shows in the preview's records, the answers of the
    // row's form data and the popups the row holds open.
    Component {
        id: chatRow
        Item {
            id: holder
            property ReachFrame frame
            property var components: []
            // The message was answered: read-only, its choice confirmed.
            property bool locked: false
            property MessageRowPreview preview: null
            property Item row: null

            function outcome() {
                // What the row hands on to the event loop (a form to show) is done first.
                testCase.wait(0)
                return JSON.stringify({ actions: holder.preview.tappedActions, replies: holder.preview.sentReplies,
                                        forms: holder.preview.presentedForms, entries: holder.preview.formEntries(),
                                        popups: testCase.openPopups(holder), dates: holder.dates() })
            }
            // What the date and time fields show (a cleared one keeps its
            // entry in the form data).
            function dates() {
                return ItemTree.all(holder, item => item instanceof KestrinDateTimeModalInput)
                    .map(input => input.viewModel.formattedValue)
            }

            height: row ? row.height : 0
            Component.onCompleted: {
                preview = previewComponent.createObject(holder, { components: holder.components, hasText: false,
                                                                  recordForms: true })
                if (holder.locked) {
                    preview.viewModel.formData.readOnly = true
                    preview.viewModel.formData.didConfirmChoice = true
                }
                row = rowComponent.createObject(holder, {
                    width: holder.width, viewModel: preview.viewModel, kind: preview.kind, rowId: preview.rowId,
                    buttonAlignment: preview.buttonAlignment, buttonStyle: preview.buttonStyle
                })
            }
        }
    }

    // The popups that the items from `root` down hold and that are open,
    // by their names.
    function popupsOf(root) {
        const found = []
        ItemTree.walk(root, null, item => {
            const data = item.data
            for (let i = 0; data && i < data.length; ++i) {
                if (data[i] instanceof T.Popup)
                    found.push(data[i])
            }
            return false
        })
        return found
    }
    function openPopups(root) {
        return popupsOf(root).filter(popup => popup.visible).map(popup => popup.objectName || "popup")
    }

    function options(titles) {
        return titles.map((title, i) => ({ "id": "o" + i, "data": { "title": title } }))
    }

    readonly property var secureForm: ({ "type": "secure", "title": "Card details",
                                         "secureFormMetadata": { "formTitle": { "title": "Payment details" } },
                                         "fields": [] })

    // --- the sheets and the messaging form -------------------------------

    Component {
        id: feedback
        OrivexFeedback {
            id: feedbackForm
            property ReachFrame frame
            property bool withOther: false
            onSubmitted: properties => frame.record("submitted " + JSON.stringify(properties))
            onCloseRequested: frame.record("close")
            function state() {
                return JSON.stringify({ tags: feedbackForm.viewModel.selectedTagTexts,
                                        text: feedbackForm.viewModel.feedbackText })
            }
            Component.onCompleted: {
                if (withOther) {
                    viewModel.setTagAt(viewModel.tagCount - 1, true)
                    viewModel.feedbackText = "Too long"
                }
            }
        }
    }

    Component {
        id: sheetHeader
        OrivexSheetHeader {
            property ReachFrame frame
            title: "Citations"
            onCloseRequested: frame.record("close")
        }
    }

    Component {
        id: actionList
        OrivexActionList {
            id: sheet
            property ReachFrame frame
            title: "Acme"
            onCloseRequested: frame.record("close")
            actionInfos: ({
                0: [ OrivexFormsFactory.actionInfo({ title: "Edit" }, () => sheet.frame.record("Edit")),
                     OrivexFormsFactory.actionInfo({ title: "Call", subtitle: "555 0100" },
                                                   () => sheet.frame.record("Call")) ],
                1: [ OrivexFormsFactory.actionInfo({ title: "Delete" }, () => sheet.frame.record("Delete")) ]
            })
        }
    }

    Component {
        id: submissionView
        OrivexFormSubmissionView {
            property ReachFrame frame
            height: 480
            state: OrivexFormSubmissionView.Success
            onDone: frame.record("done")
        }
    }

    Component {
        id: picker
        KestrinDateTimePicker {
            id: pickerView
            property ReachFrame frame
            headerLabel: "Start"
            selectedDateTime: new Date(2026, 2, 4, 14, 30)
            onConfirmed: picked => frame.record("confirmed " + picked.toISOString())
            onClosed: frame.record("closed")
            function state() {
                const days = ItemTree.first(pickerView, "calendar_days")
                return days.year + "-" + days.month + " " + pickerView.selectedDateTime.toISOString()
            }
        }
    }

    readonly property var formFields: [
        { "identifier": "name", "name": "Name", "label": "Full name", "type": "text", "order": 1,
          "isRequired": true, "isHidden": false, "maxLength": 0 },
        { "identifier": "terms", "name": "Terms", "label": "I accept the terms", "type": "checkbox",
          "order": 2, "isRequired": true, "isHidden": false, "maxLength": 0 },
        { "identifier": "news", "name": "News", "label": "Send me news", "type": "choiceList", "order": 3,
          "isRequired": false, "isHidden": false, "maxLength": 0,
          "options": [ { "label": "Yes", "value": "Y" }, { "label": "No", "value": "N" } ] },
        { "identifier": "room", "name": "Room", "label": "Room type", "type": "choiceList", "order": 4,
          "isRequired": false, "isHidden": false, "maxLength": 0,
          "options": [ { "label": "Single", "value": "S" }, { "label": "Double", "value": "D" } ] },
        { "identifier": "extras", "name": "Extras", "label": "Extras", "type": "multiSelect", "order": 5,
          "isRequired": false, "isHidden": false, "maxLength": 0,
          "options": [ { "label": "Breakfast", "value": "breakfast" }, { "label": "Parking", "value": "parking" } ] },
        { "identifier": "arrival", "name": "Arrival", "label": "Arrival", "type": "datePicker", "order": 6,
          "isRequired": false, "isHidden": false, "maxLength": 0, "startDate": "2026-03-04T14:00:00Z" }
    ]

    Component {
        id: messagingForm
        OrivexForm {
            id: form
            property ReachFrame frame
            property string type: "preChat"
            property bool locked: false
            formData: ChatMessageFormData { isSecureForm: form.type === "secure"; readOnly: form.locked }
            viewModel: OrivexFormsFactory.formViewModel({ "formId": "f1",
                                                          "form": { "type": form.type, "fields": testCase.formFields } },
                                                        null)
            function state() {
                return JSON.stringify({ data: form.formData.data, errors: form.viewModel.fieldErrors,
                                        submitted: form.formData.isPreChatFormSubmitted,
                                        popups: testCase.openPopups(form) })
            }
        }
    }

    // --- the fixtures ------------------------------------------------------

    // A frame whose popups close when it is put away: a sheet left open
    // over the window would take the next fixture's taps.
    function makeFrame(properties) {
        const frame = frameComponent.createObject(testCase, Object.assign({ width: 400 }, properties))
        frame.visibleChanged.connect(() => {
            if (!frame.visible)
                popupsOf(frame).forEach(popup => popup.close())
        })
        return frame
    }

    function make(view, properties, extra) {
        return () => {
            const frame = makeFrame({ view: view, properties: properties || {} })
            const item = frame.item
            const fixture = { }
            if (item.state !== undefined && typeof item.state === "function")
                fixture.outcome = () => frame.outcome() + " | " + item.state()
            return frame.fixture(Object.assign(fixture, extra || {}))
        }
    }

    // A chat row with `components`, ready once `shown` is there.
    function makeRow(components, shown, locked) {
        return () => {
            const frame = makeFrame({ view: chatRow,
                                      properties: { components: components, locked: locked === true } })
            return frame.fixture({
                outcome: () => frame.item.outcome(),
                ready: () => {
                    const item = ItemTree.first(frame.item, shown)
                    return item !== null && item.visible && item.width > 0
                }
            })
        }
    }

    // The messaging form with one of its popups opened by keyboard
    // (`open(fixture, form)` opens it and returns it), surveyed open: Tab
    // goes round inside it. The outcome adds the month the calendar shows
    // and its days' spoken name.
    function makeOpened(open) {
        return () => {
            const frame = makeFrame({ view: messagingForm, properties: {} })
            const form = frame.item
            const closed = frame.fixture({})
            KeyboardReach.settle(testCase, closed)
            const popup = open(closed, form)
            const content = popup.contentItem
            return frame.fixture({
                view: content, from: content, to: content, ring: true,
                ready: () => popup.opened,
                outcome: () => {
                    const days = ItemTree.first(content, "calendar_days")
                    return frame.outcome() + " | " + form.state()
                           + (days ? " | " + days.year + "-" + days.month + " " + days.Accessible.name : "")
                }
            })
        }
    }
    function openRoomMenu(fixture, form) {
        tabTo(fixture, "form_field_menu_Room")
        keyClick(Qt.Key_Space)
        return popupsOf(form).find(popup => popup.objectName === "form_field_menu_popup_Room")
    }
    function openCalendar(fixture, form) {
        tabTo(fixture, "form_field_date_Arrival")
        keyClick(Qt.Key_Return)
        const popover = popupsOf(form).find(popup => popup.objectName === "form_field_date_popup_Arrival")
        tryVerify(() => popover.opened && focused() && focused().objectName === "calendar_days")
        return popover
    }
    // The calendar with the next month shown, the keyboard on the arrow.
    function openCalendarOnTheNextMonth(fixture, form) {
        const popover = openCalendar(fixture, form)
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        keyClick(Qt.Key_Return)
        return popover
    }

    function test_reach_data() {
        return [
            { tag: "button choice in a chat row",
              make: makeRow([{ definition: "marvane/button", properties: {
                                   "value": options(["Yes", "No"]), "name": "choice", "esType": "Case",
                                   "property": "Answer" } }], "button_choice_1") },
            { tag: "button choice, confirmed",
              make: makeRow([{ definition: "marvane/button", properties: {
                                   "value": options(["Yes", "No"]), "name": "choice", "esType": "Case",
                                   "property": "Answer", "replied": [ { "type": "Case", "property": "Answer",
                                                                        "value": "o1" } ] } }],
                            "button_choice_confirmed", true), untappable: true },
            { tag: "check box in a chat row",
              make: makeRow([{ definition: "marvane/checkBox", properties: {
                                   "label": "Urgent", "name": "urgent", "esType": "Case", "property": "Urgent" } }],
                            "kestrin_checkbox_row") },
            { tag: "edit text in a chat row",
              make: makeRow([{ definition: "marvane/editText", properties: {
                                   "label": "Subject", "name": "subject", "esType": "Case",
                                   "property": "Subject" } }], "edit_text_input") },
            { tag: "edit text in an answered row",
              make: makeRow([{ definition: "marvane/editText", properties: {
                                   "label": "Subject", "value": "Printer", "name": "subject", "esType": "Case",
                                   "property": "Subject" } }], "edit_text_input", true), untappable: true },
            { tag: "edit text with a value in a chat row",
              make: makeRow([{ definition: "marvane/editText", properties: {
                                   "label": "Subject", "value": "Printer", "name": "subject", "esType": "Case",
                                   "property": "Subject" } }], "edit_text_clear") },
            { tag: "number with a value in a chat row",
              make: makeRow([{ definition: "marvane/inputNumber", properties: {
                                   "label": "Quantity", "value": "12", "name": "qty", "esType": "Order",
                                   "property": "Qty" } }], "edit_text_clear") },
            { tag: "radio group in a chat row",
              make: makeRow([{ definition: "marvane/radioGroup", properties: {
                                   "label": "Pick one", "value": options(["Alpha", "Beta"]), "name": "pick",
                                   "esType": "Case", "property": "Pick" } }], "radio_option_1") },
            { tag: "date in a chat row",
              make: makeRow([{ definition: "marvane/datePicker", properties: {
                                   "label": "Start", "value": "2026-03-04", "name": "start", "esType": "Event",
                                   "property": "StartDate" } }], "marvane_date_picker_input") },
            { tag: "date and time in a chat row",
              make: makeRow([{ definition: "marvane/dateTimePicker", properties: {
                                   "label": "When", "name": "when", "esType": "Event", "property": "Start" } }],
                            "marvane_time_picker_input") },
            { tag: "form link in a chat row",
              make: makeRow([{ definition: "marvane/formLink", properties: { "formId": "f1", "form": secureForm } }],
                            "marvane_formlink_content") },
            { tag: "feedback sheet", make: make(feedback, {}, { exempt: ["feedback_container"] }) },
            { tag: "feedback sheet with its text", make: make(feedback, { withOther: true },
                                                               { exempt: ["feedback_container"] }) },
            { tag: "sheet header", make: make(sheetHeader) },
            { tag: "record actions sheet", make: make(actionList) },
            { tag: "submission view, success", make: make(submissionView) },
            { tag: "submission view, loading", make: make(submissionView,
                                                          { state: OrivexFormSubmissionView.Loading }),
              untappable: true },
            { tag: "date picker sheet", make: make(picker, { dateMode: true }) },
            { tag: "time picker sheet", make: make(picker, { dateMode: false }) },
            { tag: "pre-chat form", make: make(messagingForm) },
            { tag: "secure form", make: make(messagingForm, { type: "secure" }) },
            { tag: "read-only form", make: make(messagingForm, { locked: true }), untappable: true },
            { tag: "form's option menu, open", make: makeOpened(openRoomMenu) },
            { tag: "form's calendar, open", make: makeOpened(openCalendar) },
            { tag: "form's calendar after a month move", make: makeOpened(openCalendarOnTheNextMonth) }
        ]
    }

    // A row marked untappable shows nothing to tap.
    function test_reach(data) {
        compare(KeyboardReach.survey(testCase, OrivexTestProbe, data.make, { untappable: data.untappable === true }),
                [])
    }

    // The views of this folder whose source holds a tap target, each with
    // the rows above that survey it: CalendarView inside the picker sheets,
    // FormFieldBox (option menu, date box) and OrivexFormField inside the
    // forms, KestrinCheckbox in the check box row and the feedback sheet,
    // KestrinDateTimeModalInput in the date rows, KestrinEditText in the edit
    // text and number rows, OrivexActionRow in the record actions sheet,
    // OrivexRadioButtonRow in the radio group row, OrivexSheetHeader on its
    // own and in the feedback and record actions sheets.
    function test_everyViewWithATapTargetIsSurveyed() {
        const surveyed = ["ButtonChoiceOption", "CalendarView", "FormFieldBox", "KestrinCheckbox",
                          "KestrinDateTimeModalInput", "KestrinDateTimePicker", "KestrinEditText", "OrivexActionRow",
                          "OrivexFeedback", "OrivexForm", "OrivexFormField", "OrivexFormLink",
                          "OrivexFormSubmissionView", "OrivexRadioButtonRow", "OrivexSheetHeader"]
        compare(OrivexTestProbe.viewsWithTapTargets("forms"), surveyed)
    }

    // --- what the survey does not see ---------------------------------------

    function focused() {
        return testCase.Window.activeFocusItem
    }

    // Tab from the frame's first stop until `match` (an objectName or a
    // function of the item) has the keyboard.
    function tabTo(fixture, match) {
        fixture.from.forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < 40; ++i) {
            keyClick(Qt.Key_Tab)
            const item = focused()
            if (item === fixture.to)
                break
            if (item && (typeof match === "function" ? match(item) : item.objectName === match))
                return item
        }
        fail("Tab did not reach " + (typeof match === "function" ? "the stop looked for" : match))
        return null
    }

    function typeText(text) {
        for (const key of text)
            keyClick(key)
    }

    function using(make) {
        const fixture = make()
        KeyboardReach.settle(testCase, fixture)
        return fixture
    }

    function test_replyFieldIsTypedIntoAndClearedByKeyboard_data() {
        return [
            { tag: "edit text", definition: "marvane/editText", typed: "Ink!", kept: "Ink!" },
            { tag: "number", definition: "marvane/inputNumber", typed: "12a.5", kept: "12.5" }
        ]
    }
    function test_replyFieldIsTypedIntoAndClearedByKeyboard(data) {
        const fixture = using(makeRow([{ definition: data.definition, properties: {
                                             "label": "Answer", "name": "answer", "esType": "Case",
                                             "property": "Answer" } }], "edit_text_input"))
        try {
            const input = tabTo(fixture, "edit_text_input")
            typeText(data.typed)
            compare(input.text, data.kept)
            verify(fixture.outcome().indexOf("Answer=" + data.kept) >= 0, fixture.outcome())
            // The clear button comes next; clearing leaves the keyboard in
            // the emptied field.
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "edit_text_clear")
            keyClick(Qt.Key_Return)
            compare(input.text, "")
            verify(input.activeFocus)
            typeText("7")
            compare(input.text, "7")
        } finally {
            KeyboardReach.dispose(fixture)
        }
    }

    function test_optionMenuByKeyboard() {
        const fixture = using(make(messagingForm))
        try {
            const form = fixture.view
            const box = tabTo(fixture, "form_field_menu_Room")
            const menu = popupsOf(form).find(popup => popup.objectName === "form_field_menu_popup_Room")
            keyClick(Qt.Key_Space)
            tryVerify(() => menu.opened)
            // Down to the second option, Return chooses it and closes.
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(focused().objectName, "form_field_menu_item_D")
            keyClick(Qt.Key_Return)
            compare(form.formData.stringValue("Room"), "D")
            tryVerify(() => !menu.visible)
            tryVerify(() => box.activeFocus)
            // Escape closes it without a choice; the keyboard is back on the box.
            keyClick(Qt.Key_Return)
            tryVerify(() => menu.opened)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
            tryVerify(() => box.activeFocus)
            compare(form.formData.stringValue("Room"), "D")
        } finally {
            KeyboardReach.dispose(fixture)
        }
    }

    // A form whose second text field has the keyboard when a tap opens an
    // option menu below it.
    Component {
        id: contactForm
        OrivexForm {
            property ReachFrame frame
            formData: ChatMessageFormData {}
            viewModel: OrivexFormsFactory.formViewModel({ "formId": "f2", "form": { "type": "preChat", "fields": [
                { "identifier": "name", "name": "Name", "label": "Full name", "type": "text", "order": 1,
                  "isRequired": false, "isHidden": false, "maxLength": 0 },
                { "identifier": "email", "name": "Email", "label": "Email", "type": "text", "order": 2,
                  "isRequired": false, "isHidden": false, "maxLength": 0 },
                { "identifier": "topic", "name": "Topic", "label": "Topic", "type": "choiceList", "order": 3,
                  "isRequired": false, "isHidden": false, "maxLength": 0,
                  "options": [ { "label": "Billing", "value": "B" }, { "label": "Other", "value": "O" } ] }
            ] } }, null)
        }
    }

    // The menu opened by a tap while a field has the keyboard, closed by a
    // tap on an option or by Escape: the keyboard goes back to that field
    // and the next key typed lands in it.
    function test_optionMenuByPointerGivesTheKeyboardBack_data() {
        return [
            { tag: "an option tapped", close: "tap", topic: "B" },
            { tag: "Escape", close: "Escape", topic: "" }
        ]
    }
    function test_optionMenuByPointerGivesTheKeyboardBack(data) {
        const fixture = using(make(contactForm))
        try {
            const form = fixture.view
            const email = findChild(form, "form_field_input_Email")
            mouseClick(email)
            tryVerify(() => email.activeFocus)
            typeText("ab")
            const box = findChild(form, "form_field_menu_Topic")
            const menu = popupsOf(form).find(popup => popup.objectName === "form_field_menu_popup_Topic")
            mouseClick(box)
            tryVerify(() => menu.opened)
            if (data.close === "tap")
                mouseClick(findChild(menu.contentItem, "form_field_menu_item_B"))
            else
                keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
            compare(form.formData.stringValue("Topic"), data.topic)
            tryVerify(() => email.activeFocus, 5000, "the keyboard is on " + focused())
            typeText("Q")
            compare(email.text, "abQ")
            compare(findChild(form, "form_field_input_Name").text, "")
        } finally {
            KeyboardReach.dispose(fixture)
        }
    }

    function test_dateBoxByKeyboard() {
        const fixture = using(make(messagingForm))
        try {
            const form = fixture.view
            tryCompare(form.formData, "data", form.formData.data)
            compare(form.formData.stringValue("Arrival"), "2026-03-04T14:00:00Z")
            const box = tabTo(fixture, "form_field_date_Arrival")
            const popover = popupsOf(form).find(popup => popup.objectName === "form_field_date_popup_Arrival")
            // The calendar takes the keyboard; Escape closes it unchanged.
            keyClick(Qt.Key_Return)
            tryVerify(() => popover.opened)
            tryVerify(() => focused() && focused().objectName === "calendar_days")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popover.visible)
            tryVerify(() => box.activeFocus)
            compare(form.formData.stringValue("Arrival"), "2026-03-04T14:00:00Z")
            // The arrows move over the days and keep the calendar open;
            // Return or Space picks the day they show, which closes it.
            for (const pick of [Qt.Key_Return, Qt.Key_Space]) {
                const before = form.formData.stringValue("Arrival")
                keyClick(Qt.Key_Space)
                tryVerify(() => popover.opened)
                tryVerify(() => focused() && focused().objectName === "calendar_days")
                keyClick(Qt.Key_Right)
                keyClick(Qt.Key_Right)
                keyClick(Qt.Key_Down)
                verify(popover.visible)
                compare(form.formData.stringValue("Arrival"), before)
                keyClick(pick)
                tryVerify(() => !popover.visible)
                tryVerify(() => box.activeFocus)
            }
            compare(form.formData.stringValue("Arrival"), "2026-03-22T14:00:00Z")

            // Near the window's bottom edge the calendar stays inside the
            // window, its last row of days in view.
            const window = box.Window.window
            fixture.root.y += window.height - box.mapToItem(null, 0, box.height).y - 8
            keyClick(Qt.Key_Return)
            tryVerify(() => popover.opened)
            const calendar = popover.contentItem.children[0]
            const bottom = calendar.mapToItem(null, 0, calendar.height).y
            verify(bottom <= window.height, "the calendar ends at " + bottom + " in a window " + window.height + " high")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popover.visible)
        } finally {
            KeyboardReach.dispose(fixture)
        }
    }

    // The calendar takes the keyboard as it opens, with its ring when a key
    // opened it and without when a tap did.
    function test_calendarShowsItsRingOnlyWhenAKeyOpenedIt_data() {
        return [{ tag: "tap", tap: true, ring: false }, { tag: "Return", key: Qt.Key_Return, ring: true }]
    }
    function test_calendarShowsItsRingOnlyWhenAKeyOpenedIt(data) {
        const fixture = using(make(messagingForm))
        try {
            const form = fixture.view
            const box = tabTo(fixture, "form_field_date_Arrival")
            const popover = popupsOf(form).find(popup => popup.objectName === "form_field_date_popup_Arrival")
            if (data.tap)
                mouseClick(box)
            else
                keyClick(data.key)
            tryVerify(() => popover.opened && focused() && focused().objectName === "calendar_days")
            const days = focused()
            compare(ItemTree.first(days, "orivex_focus_ring").visible, data.ring)
            compare(ItemTree.all(days, it => it.objectName === "calendar_keyboard_day" && it.visible).length,
                    data.ring ? 1 : 0)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popover.visible)
        } finally {
            KeyboardReach.dispose(fixture)
        }
    }

    function overlayItem(name) {
        return ItemTree.first(testCase.Overlay.overlay, name)
    }
    // The days' spoken name for a day.
    function dayName(year, month, day) {
        return new Date(year, month, day).toLocaleDateString(Qt.locale(), Locale.LongFormat)
    }

    // After "next month" by key the keyboard's day is a day of the month
    // shown: Return or Space picks it, an arrow or Page Down moves from it,
    // and the days are named after it; a tap on a day of that month picks
    // it alike.
    function test_dateBoxAfterAMonthMove_data() {
        return [
            { tag: "Return", keys: [Qt.Key_Return], picked: "2026-04-04T14:00:00Z" },
            { tag: "Space", keys: [Qt.Key_Space], picked: "2026-04-04T14:00:00Z" },
            { tag: "Right, Return", keys: [Qt.Key_Right, Qt.Key_Return], picked: "2026-04-05T14:00:00Z",
              named: [2026, 3, 5] },
            { tag: "Up, Return", keys: [Qt.Key_Up, Qt.Key_Return], picked: "2026-03-28T14:00:00Z",
              named: [2026, 2, 28] },
            { tag: "Page Down, Return", keys: [Qt.Key_PageDown, Qt.Key_Return], picked: "2026-05-04T14:00:00Z",
              named: [2026, 4, 4] },
            { tag: "tap on 18 April", tap: "calendar_day_2026_4_18", picked: "2026-04-18T14:00:00Z" }
        ]
    }
    function test_dateBoxAfterAMonthMove(data) {
        const fixture = using(make(messagingForm))
        try {
            const form = fixture.view
            const box = tabTo(fixture, "form_field_date_Arrival")
            const popover = popupsOf(form).find(popup => popup.objectName === "form_field_date_popup_Arrival")
            keyClick(Qt.Key_Return)
            tryVerify(() => popover.opened)
            tryVerify(() => focused() && focused().objectName === "calendar_days")
            const days = focused()
            compare(days.Accessible.name, dayName(2026, 2, 4))
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            compare(focused().objectName, "calendar_next_month")
            keyClick(Qt.Key_Return)
            compare(days.month, 3)
            keyClick(Qt.Key_Tab)
            verify(days.activeFocus)
            compare(days.Accessible.name, dayName(2026, 3, 4))
            if (data.tap) {
                const day = ItemTree.first(days, data.tap)
                verify(day && day.visible)
                mouseClick(day)
            } else {
                for (let i = 0; i < data.keys.length; ++i) {
                    if (i === data.keys.length - 1 && data.named)
                        compare(days.Accessible.name, dayName(...data.named))
                    keyClick(data.keys[i])
                }
            }
            tryVerify(() => !popover.visible)
            compare(form.formData.stringValue("Arrival"), data.picked)
        } finally {
            KeyboardReach.dispose(fixture)
        }
    }

    // The reply's picker sheet, from its field in a chat row: after "next
    // month" by key, Return or Space on the days picks the day of the month
    // shown, Right moves on from it, and Done stores what was picked, as
    // after a tap on a day of that month.
    function test_pickerSheetAfterAMonthMove_data() {
        return [
            { tag: "Return", keys: [Qt.Key_Return], picked: "2026-04-04" },
            { tag: "Space", keys: [Qt.Key_Space], picked: "2026-04-04" },
            { tag: "Right", keys: [Qt.Key_Right], picked: "2026-04-05", named: [2026, 3, 5] },
            { tag: "Right, Return", keys: [Qt.Key_Right, Qt.Key_Return], picked: "2026-04-05", named: [2026, 3, 5] },
            { tag: "tap on 18 April", tap: "calendar_day_2026_4_18", picked: "2026-04-18" }
        ]
    }
    function test_pickerSheetAfterAMonthMove(data) {
        const fixture = using(makeRow([{ definition: "marvane/datePicker", properties: {
                                             "label": "Start", "value": "2026-03-04", "name": "start",
                                             "esType": "Event", "property": "StartDate" } }],
                                      "marvane_date_picker_input"))
        try {
            const field = tabTo(fixture, "marvane_date_picker_input")
            keyClick(Qt.Key_Return)
            tryVerify(() => focused() && focused().objectName === "calendar_days")
            const days = focused()
            compare(days.Accessible.name, dayName(2026, 2, 4))
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            compare(focused().objectName, "calendar_next_month")
            keyClick(Qt.Key_Return)
            compare(days.month, 3)
            keyClick(Qt.Key_Tab)
            verify(days.activeFocus)
            compare(days.Accessible.name, dayName(2026, 3, 4))
            if (data.tap) {
                mouseClick(ItemTree.first(days, data.tap))
            } else {
                for (const key of data.keys)
                    keyClick(key)
            }
            compare(days.month, 3)
            if (data.named)
                compare(days.Accessible.name, dayName(...data.named))
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "marvane_date_picker_done_button")
            keyClick(Qt.Key_Return)
            tryVerify(() => field.activeFocus)
            verify(fixture.outcome().indexOf("StartDate=" + data.picked) >= 0, fixture.outcome())
        } finally {
            KeyboardReach.dispose(fixture)
        }
    }

    // Each opening of the picker sheet starts from the field's value, in
    // its month, whatever month the sheet showed when it closed.
    function test_pickerSheetOpensOnItsValueAgain() {
        const fixture = using(makeRow([{ definition: "marvane/datePicker", properties: {
                                             "label": "Start", "value": "2026-03-04", "name": "start",
                                             "esType": "Event", "property": "StartDate" } }],
                                      "marvane_date_picker_input"))
        try {
            const field = tabTo(fixture, "marvane_date_picker_input")
            keyClick(Qt.Key_Return)
            tryVerify(() => focused() && focused().objectName === "calendar_days")
            let days = focused()
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            keyClick(Qt.Key_Return)
            compare(days.month, 3)
            keyClick(Qt.Key_Escape)
            tryVerify(() => field.activeFocus)
            // Each opening is a new sheet.
            const reopened = () => {
                keyClick(Qt.Key_Return)
                tryVerify(() => focused() && focused().objectName === "calendar_days")
                return focused()
            }
            days = reopened()
            compare(days.month, 2)
            compare(days.Accessible.name, dayName(2026, 2, 4))
            // Picked and closed unconfirmed, the next opening shows the value again.
            keyClick(Qt.Key_Down)
            compare(days.Accessible.name, dayName(2026, 2, 11))
            keyClick(Qt.Key_Escape)
            tryVerify(() => field.activeFocus)
            days = reopened()
            compare(days.Accessible.name, dayName(2026, 2, 4))
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            tryVerify(() => field.activeFocus)
            verify(fixture.outcome().indexOf("StartDate=2026-03-04") >= 0, fixture.outcome())
        } finally {
            KeyboardReach.dispose(fixture)
        }
    }

    // The date reply's clear glyph is a stop of its own after the field,
    // ringed and named; Return or Space clears the value as a tap does,
    // opens no sheet, and the keyboard goes back to the field.
    function test_dateClearGlyphByKeyboard_data() {
        return [
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Space", key: Qt.Key_Space },
            { tag: "tap", tap: true }
        ]
    }
    function test_dateClearGlyphByKeyboard(data) {
        const fixture = using(makeRow([{ definition: "marvane/datePicker", properties: {
                                             "label": "Start", "value": "2026-03-04", "name": "start",
                                             "esType": "Event", "property": "StartDate" } }],
                                      "marvane_date_picker_input"))
        try {
            const field = tabTo(fixture, "marvane_date_picker_input")
            const input = ItemTree.first(fixture.view, item => item instanceof KestrinDateTimeModalInput)
            verify(input.viewModel.hasValue)
            keyClick(Qt.Key_Tab)
            const clear = focused()
            compare(clear.objectName, "kestrin-modal-input-clear")
            compare(clear.Accessible.name, Theme.localized("QX_ACCESSIBILITY_CLEAR_TEXT"))
            verify(ItemTree.first(clear, item => item.objectName === "orivex_focus_ring" && item.visible))
            if (data.tap) {
                field.forceActiveFocus(Qt.TabFocusReason)
                mouseClick(clear)
            } else {
                keyClick(data.key)
            }
            verify(!input.viewModel.hasValue)
            verify(!input.isModalPresented)
            verify(field.activeFocus, "the keyboard went to " + focused())
            // The calendar glyph that shows now is no stop.
            keyClick(Qt.Key_Tab)
            verify(focused() === fixture.to, "Tab went to " + focused())
        } finally {
            KeyboardReach.dispose(fixture)
        }
    }

    function test_formIsFilledAndSubmittedByKeyboardAlone() {
        const fixture = using(make(messagingForm))
        try {
            const form = fixture.view
            tabTo(fixture, "form_field_input_Name")
            typeText("Ada")
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "form_field_checkbox_Terms")
            keyClick(Qt.Key_Space)
            compare(form.formData.stringValue("Terms"), "true")
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "form_field_checkbox_News")
            keyClick(Qt.Key_Return)
            compare(form.formData.stringValue("News"), "Y")
            const extra = tabTo(fixture, "form_field_option_Extras_parking")
            keyClick(Qt.Key_Space)
            compare(form.formData.stringValue("Extras"), "parking")
            verify(extra.activeFocus)
            tabTo(fixture, "submitButton")
            keyClick(Qt.Key_Return)
            tryVerify(() => form.formData.isPreChatFormSubmitted)
            compare(form.formData.stringValue("Name"), "Ada")
        } finally {
            KeyboardReach.dispose(fixture)
        }
    }

    function test_feedbackByKeyboard() {
        const fixture = using(make(feedback))
        try {
            const sheet = fixture.view
            const other = tabTo(fixture, item => item.objectName === "kestrin_checkbox_row"
                                                 && item.Accessible.name === Theme.localized("QX_FEEDBACK_OTHER"))
            // A tag ticked by the keyboard keeps it; the text field shows.
            keyClick(Qt.Key_Space)
            compare(sheet.viewModel.selectedTagTexts, ["other"])
            verify(other.activeFocus)
            tryVerify(() => ItemTree.first(sheet, "feedback_more").visible)
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "feedback_text")
            typeText("Slow")
            compare(sheet.viewModel.feedbackText, "Slow")
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "feedback_clear_text")
            keyClick(Qt.Key_Return)
            compare(sheet.viewModel.feedbackText, "")
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "feedback_submit")
            keyClick(Qt.Key_Return)
            verify(fixture.outcome().indexOf("submitted {\"feedbackText\":\"\",\"selectedTags\":[\"other\"]}") === 0,
                   fixture.outcome())
        } finally {
            KeyboardReach.dispose(fixture)
        }
    }
}
