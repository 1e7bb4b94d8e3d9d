import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Forms
import "../support/qml/ItemTree.js" as ItemTree

// The inline inputs write their answers into the message's form data; the
// feedback form hands over its tags and text; the form link opens its form.
Item {
    id: host
    width: 420
    height: 800

    Component {
        id: numberInput
        OrivexInputNumber {
            width: host.width
            formData: ChatMessageFormData {}
            viewModel: OrivexFormsFactory.inputModel("marvane/inputNumber",
                                                     { "label": "Quantity", "esType": "Order", "property": "Qty" }, 0) as OrivexEditTextViewModel
        }
    }
    Component {
        id: buttonChoice
        OrivexButtonChoice {
            screenWidth: 375
            formData: ChatMessageFormData {}
            viewModel: OrivexFormsFactory.inputModel("marvane/button",
                                                     { "value": [ { "id": "yes", "data": { "title": "Yes" } },
                                                                  { "id": "no", "data": { "title": "No" } } ],
                                                       "name": "choice", "esType": "Case", "property": "Answer" }, 0) as OrivexButtonChoiceViewModel
        }
    }
    Component {
        id: radioGroup
        OrivexRadioGroup {
            width: host.width
            formData: ChatMessageFormData {}
            viewModel: OrivexFormsFactory.inputModel("marvane/radioGroup",
                                                     { "value": [ { "id": "a", "data": { "title": "Alpha" } },
                                                                  { "id": "b", "data": { "title": "Beta" } } ],
                                                       "esType": "Case", "property": "Pick" }, 4) as OrivexRadioGroupViewModel
        }
    }
    Component {
        id: radioGroupWith
        OrivexRadioGroup {
            property var properties: ({})
            width: host.width
            formData: ChatMessageFormData {}
            viewModel: OrivexFormsFactory.inputModel("marvane/radioGroup", properties, 0) as OrivexRadioGroupViewModel
        }
    }
    Component {
        id: headedCheckbox
        KestrinCheckbox {
            width: host.width
            viewModel: KestrinCheckboxViewModel {
                label: "Topics the answer missed, which the agent should cover next time it answers"
                value: "Billing"
                isRequired: true
            }
        }
    }
    Component {
        id: checkbox
        OrivexCheckbox {
            width: host.width
            formData: ChatMessageFormData {}
            viewModel: OrivexFormsFactory.inputModel("marvane/checkBox",
                                                     { "label": "Urgent", "name": "urgent", "esType": "Case",
                                                       "property": "Urgent" }, 0) as OrivexCheckboxViewModel
        }
    }
    Component {
        id: feedback
        OrivexFeedback { width: host.width }
    }
    Component {
        id: formLink
        OrivexFormLink {
            title: "Secure details"
            formData: ChatMessageFormData {}
        }
    }

    Component {
        id: row
        Rectangle { implicitHeight: 40; color: "white" }
    }
    Component {
        id: list
        OrivexList {
            width: host.width
            formData: ChatMessageFormData {}
        }
    }
    Component {
        id: actionList
        OrivexActionList {
            width: host.width
            title: "Acme"
        }
    }

    TestCase {
        name: "Inputs"
        when: windowShown
        visible: true

        function test_numberInputRefusesNonNumericText() {
            const view = createTemporaryObject(numberInput, host)
            const input = ItemTree.first(view, "edit_text_input")
            mouseClick(input)
            for (const key of ["1", "2", ".", "5", "a", ".", "+"])
                keyClick(key)
            compare(input.text, "12.5")
            compare(view.viewModel.value, "12.5")
            const keys = Object.keys(view.formData.data)
            compare(keys.length, 1)
            verify(keys[0].startsWith("marvane/inputNumber"))

            mouseClick(ItemTree.first(view, "edit_text_clear"))
            compare(input.text, "")
            verify(!ItemTree.first(view, "edit_text_clear").visible)

            view.formData.readOnly = true
            verify(!input.enabled)
        }

        function test_buttonChoiceSendsOnceAndShowsConfirmedChoice() {
            const view = createTemporaryObject(buttonChoice, host)
            view.formData.readOnly = false
            const yes = ItemTree.first(view, "button_choice_0")
            mouseClick(yes)
            compare(view.viewModel.selectedItemId, "yes")
            verify(view.formData.data["choice"] !== undefined)

            // The message locks after its answer: only the chosen pill stays.
            view.formData.readOnly = true
            view.formData.didConfirmChoice = true
            verify(view.confirmedLayout)
            verify(ItemTree.first(view, "button_choice_confirmed").visible)
            verify(!ItemTree.first(view, "button_choice_1"))
            mouseClick(ItemTree.first(view, "button_choice_confirmed"))
            compare(view.viewModel.selectedItemId, "yes")
        }

        function test_radioGroupSelectsAndStopsWhenConfirmed() {
            const view = createTemporaryObject(radioGroup, host)
            mouseClick(ItemTree.first(view, "radio_option_1"))
            compare(view.viewModel.selectedListItemId, "b")
            const keys = Object.keys(view.formData.data)
            compare(keys, ["marvane/radioGroup#4"])
            view.formData.didConfirmChoice = true
            mouseClick(ItemTree.first(view, "radio_option_0"))
            compare(view.viewModel.selectedListItemId, "b")
        }

        function radioOptions(count) {
            const options = []
            for (let i = 0; i < count; ++i)
                options.push({ "id": "o" + i, "data": { "title": "Option " + i } })
            return options
        }

        function test_radioGroupDividersBetweenRows_data() {
            return [
                { tag: "none", count: 0, rows: 0, dividers: 0 },
                { tag: "one", count: 1, rows: 1, dividers: 0 },
                { tag: "three", count: 3, rows: 3, dividers: 2 },
            ]
        }
        function test_radioGroupDividersBetweenRows(data) {
            const view = createTemporaryObject(radioGroupWith, host,
                                               { properties: { "value": radioOptions(data.count), "name": "n",
                                                               "esType": "Case" } })
            compare(ItemTree.visibleNamed(view, "radio_option_ring").length, data.rows)
            compare(ItemTree.visibleNamed(view, "radio_option_divider").length, data.dividers)
            compare(ItemTree.first(view, "radio_group_list").visible, data.count > 0)
            // The last row closes the list: the list ends at its bottom edge.
            if (data.count > 0) {
                const list = ItemTree.first(view, "radio_group_list")
                const last = ItemTree.first(view, "radio_option_" + (data.count - 1))
                compare(last.mapToItem(list, 0, 0).y + last.height, list.height)
            }
        }

        function test_radioGroupTitleOnlyWithLabel() {
            const plain = createTemporaryObject(radioGroupWith, host, { properties: { "value": radioOptions(2) } })
            verify(!ItemTree.first(plain, "radio_group_label").visible)
            compare(ItemTree.first(plain, "radio_group_list").mapToItem(plain, 0, 0).y, 12)

            const titled = createTemporaryObject(radioGroupWith, host,
                                                 { properties: { "label": "Pick one", "value": radioOptions(2) } })
            const label = ItemTree.first(titled, "radio_group_label")
            verify(label.visible)
            compare(label.text, "Pick one")
            compare(label.font.pixelSize, 16)
            compare(label.font.weight, Font.Medium)
            compare(ItemTree.first(titled, "radio_group_list").mapToItem(titled, 0, 0).y, 12 + label.height + 8)
        }

        function test_radioGroupRingFollowsTheSelection() {
            const view = createTemporaryObject(radioGroupWith, host,
                                               { properties: { "value": radioOptions(2), "name": "pick",
                                                               "esType": "Case", "property": "Pick",
                                                               "replied": [ { "type": "Case", "property": "Pick",
                                                                              "value": "zz" } ] } })
            // A replied id that matches no option leaves every ring empty.
            compare(view.viewModel.selectedListItemId, "zz")
            compare(ItemTree.visibleNamed(view, "radio_option_dot").length, 0)
            mouseClick(ItemTree.first(view, "radio_option_0"))
            mouseClick(ItemTree.first(view, "radio_option_1"))
            compare(ItemTree.visibleNamed(view, "radio_option_dot").length, 1)
            const second = ItemTree.first(view, "radio_option_1")
            verify(ItemTree.first(second, "radio_option_dot").visible)
            compare(ItemTree.first(second, "radio_option_ring").border.color, Theme.palette.accent1)
            compare(ItemTree.first(ItemTree.first(view, "radio_option_0"), "radio_option_ring").border.color,
                    Theme.palette.onSurface3)
            compare(Object.keys(view.formData.data), ["pick"])
            compare(view.viewModel.selectedListItemId, "o1")
        }

        function test_radioGroupReadOnlyIsGreyedWithoutOutline() {
            const view = createTemporaryObject(radioGroupWith, host,
                                               { properties: { "value": radioOptions(2), "name": "pick",
                                                               "esType": "Case" } })
            const list = ItemTree.first(view, "radio_group_list")
            verify(ItemTree.first(view, "radio_group_outline").visible)
            compare(list.color, Theme.palette.surface1)
            compare(ItemTree.first(view, "radio_option_divider").color, Theme.palette.border1)

            view.formData.readOnly = true
            verify(!ItemTree.first(view, "radio_group_outline").visible)
            compare(list.color, Theme.palette.disabledContainer1)
            compare(ItemTree.first(view, "radio_option_divider").color, Theme.palette.onDisabled1)
            compare(ItemTree.first(view, "radio_option_header").color, Theme.palette.onDisabled1)
            verify(!ItemTree.first(view, "radio_option_0").enabled)
            mouseClick(ItemTree.first(view, "radio_option_0"))
            compare(view.viewModel.selectedListItemId, "")
            compare(Object.keys(view.formData.data).length, 0)
        }

        function test_checkboxWritesWhenShownAndOnTap() {
            const view = createTemporaryObject(checkbox, host)
            verify(view.formData.data["urgent"] !== undefined)
            verify(!view.viewModel.isChecked)
            mouseClick(ItemTree.first(view, "kestrin_checkbox_box"))
            verify(view.viewModel.isChecked)
            view.formData.readOnly = true
            mouseClick(ItemTree.first(view, "kestrin_checkbox_box"))
            verify(view.viewModel.isChecked)
        }

        // The heading above the box is drawn on surface1 with a line
        // spacing of 22 between its lines.
        function test_checkboxHeading() {
            const view = createTemporaryObject(headedCheckbox, host)
            const heading = ItemTree.first(view, "kestrin_checkbox_heading")
            verify(heading, "the heading")
            verify(heading.visible)
            verify(Qt.colorEqual(heading.color, Theme.palette.surface1), "heading background " + heading.color)
            compare(heading.lineSpacing, 22)
            const text = ItemTree.first(heading, "kestrinTextViewText")
            compare(text.text, view.viewModel.label)
            verify(Qt.colorEqual(text.color, Theme.palette.onSurface1))
            compare(text.lineHeightMode, Text.FixedHeight)
            verify(text.lineCount > 1, "the heading wraps")
            verify(text.lineHeight > text.font.pixelSize + 22, "line height " + text.lineHeight)
        }

        function test_feedbackSendsTagsAndText() {
            const form = createTemporaryObject(feedback, host)
            const spy = createTemporaryObject(signalSpyComponent, host, { target: form, signalName: "submitted" })
            const closed = createTemporaryObject(signalSpyComponent, host, { target: form, signalName: "closeRequested" })
            verify(!ItemTree.first(form, "feedback_more").visible)
            mouseClick(ItemTree.first(ItemTree.first(form, "feedback_tag_inaccurate"), "kestrin_checkbox_box"))
            mouseClick(ItemTree.first(ItemTree.first(form, "feedback_tag_other"), "kestrin_checkbox_box"))
            tryVerify(() => ItemTree.first(form, "feedback_more").visible)
            const text = ItemTree.first(form, "feedback_text")
            mouseClick(text)
            for (const key of "Wrong")
                keyClick(key)
            mouseClick(ItemTree.first(form, "feedback_submit"))
            compare(spy.count, 1)
            compare(closed.count, 1)
            const sent = spy.signalArguments[0][0]
            compare(sent.feedbackText, "Wrong")
            compare(sent.selectedTags, ["inaccurate", "other"])
        }

        function test_feedbackWithNothingChosenStillSubmits() {
            const form = createTemporaryObject(feedback, host)
            const spy = createTemporaryObject(signalSpyComponent, host, { target: form, signalName: "submitted" })
            mouseClick(ItemTree.first(form, "feedback_submit"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0].feedbackText, "")
            compare(spy.signalArguments[0][0].selectedTags.length, 0)
        }

        function test_formLinkLocksAfterPreChatSubmission() {
            const link = createTemporaryObject(formLink, host)
            verify(link.enabled)
            compare(link.opacity, 1.0)
            link.formData.isPreChatFormSubmitted = true
            verify(!link.enabled)
            compare(link.opacity, 0.5)
            link.formData.isSecureForm = true
            verify(link.enabled)
        }

        function test_formLinkKeepsItsIdealWidth() {
            const link = createTemporaryObject(formLink, host)
            const title = ItemTree.first(link, "form_link_title")
            const icon = ItemTree.first(link, "form_link_icon")
            compare(icon.width, 23)
            // Padding 16, title, 16 + the gap's least 8 + 16, icon, padding 16.
            compare(icon.mapToItem(link, 0, 0).x - (title.mapToItem(link, 0, 0).x + title.width), 40)
            compare(title.mapToItem(link, 0, 0).x, 16)
            compare(link.implicitWidth, 16 + title.implicitWidth + 40 + 23 + 16)
            compare(link.implicitHeight, Math.max(title.implicitHeight, 23) + 28)
        }

        function test_componentMapsBuildTheirModels() {
            const map = { "id": "6f1c2f7e-8d1e-4c55-9a53-0d6a1c9b2e11", "definition": "marvane/editText",
                          "properties": { "label": "Subject", "esType": "Case" } }
            const byId = OrivexFormsFactory.inputModelForComponent(map) as OrivexEditTextViewModel
            compare(byId.name, "marvane/editText#6f1c2f7e-8d1e-4c55-9a53-0d6a1c9b2e11")
            compare((OrivexFormsFactory.inputModelForComponent(map, 2) as OrivexEditTextViewModel).name, "marvane/editText#2")
            verify(OrivexFormsFactory.inputModel("marvane/richText", {}) === null)
            verify(OrivexFormsFactory.formViewModel({ "formId": "f" }) === null)
            compare(OrivexFormsFactory.formLinkTitle({}), Theme.localized("QX_SECURE_FORM_TITLE"))
        }

        function test_listShowsThreeRowsAndOffersAllInTheSheet() {
            const view = createTemporaryObject(list, host, { components: [row, row, row, row, row] })
            compare(ItemTree.visibleNamed(view, "record_list_divider").length, 2)
            verify(view.formData.contentForSheet !== null)
            const sheet = createTemporaryObject(view.formData.contentForSheet, host)
            verify(sheet)
            compare(ItemTree.visibleNamed(sheet, "record_list_divider").length, 4)

            const single = createTemporaryObject(list, host, { components: [row] })
            compare(ItemTree.visibleNamed(single, "record_list_divider").length, 0)
        }

        function test_actionListSections() {
            const info = title => OrivexFormsFactory.actionInfo({ title: title }, function () {})
            const sheet = createTemporaryObject(actionList, host, {
                actionInfos: { 0: [ info("Edit"), info("Delete") ], 1: [], 7: [ info("Never") ] }
            })
            compare(ItemTree.visibleNamed(sheet, "marvane_record_action_item").length, 2)
            const closed = createTemporaryObject(signalSpyComponent, host, { target: sheet, signalName: "closeRequested" })
            mouseClick(ItemTree.first(sheet, "marvane_close_half_sheet"))
            compare(closed.count, 1)
        }

        property Component signalSpyComponent: SignalSpy {}
    }
}
