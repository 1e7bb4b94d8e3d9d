import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Container
import Orivex.Forms
import Orivex.Preview
import "../support/qml/ItemTree.js" as ItemTree

// What a screen reader says on the chat screen: every control it can reach
// has a spoken name from the text table, never a test identifier or a key.
Item {
    id: window
    width: 400
    height: 640
    visible: true

    OrivexChatPreview {
        id: preview
        script: ["When is my next meeting?", "Thursday at 10:00 in the Harbor View room."]
        suggestions: ["Who is attending?", "Draft an agenda"]
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: preview.viewModel !== null
        sourceComponent: Component {
            ConversationUIContainer {
                viewModel: preview.viewModel
            }
        }
    }

    Component {
        id: calendar
        CalendarView { width: 320; height: 360 }
    }

    TestCase {
        name: "AccessibleNames"
        when: windowShown && preview.ready
        visible: true

        readonly property var controlRoles: [Accessible.Button, Accessible.CheckBox, Accessible.RadioButton,
                                             Accessible.EditableText, Accessible.ComboBox, Accessible.Slider,
                                             Accessible.Link, Accessible.List]

        function container() { return loader.item }

        // A text table key ("QX_SUBMIT"), a snake-case or a camel-case
        // identifier ("jump_to_newest", "marvaneContainer").
        function looksLikeAnIdentifier(name) {
            return /^[A-Z0-9]+(_[A-Z0-9]+)+$/.test(name) || /^[a-z0-9]+(_[a-z0-9]+)+$/.test(name)
                   || /^[a-z]+[A-Z][A-Za-z0-9]*$/.test(name)
        }

        function visibleControls(item) {
            return ItemTree.all(item, it => controlRoles.indexOf(it.Accessible.role) >= 0 && !it.Accessible.ignored,
                                it => it.visible)
        }

        function test_identifierCheck_data() {
            return [
                { tag: "key", name: "QX_ACCESSIBILITY_CLOSE", identifier: true },
                { tag: "snake case", name: "jump_to_newest", identifier: true },
                { tag: "camel case", name: "marvaneContainer", identifier: true },
                { tag: "word", name: "Send", identifier: false },
                { tag: "sentence", name: "Jump to newest message", identifier: false },
                { tag: "utterance", name: "Draft an agenda", identifier: false }
            ]
        }

        function test_identifierCheck(data) {
            compare(looksLikeAnIdentifier(data.name), data.identifier)
        }

        function unspokenControls(root, atLeast) {
            const controls = visibleControls(root)
            verify(controls.length >= atLeast, "controls found: " + controls.length)
            const wrong = []
            for (const control of controls) {
                const name = control.Accessible.name
                if (name === "" || looksLikeAnIdentifier(name))
                    wrong.push((control.objectName || control.toString()) + " => \"" + name + "\"")
            }
            return wrong
        }

        function test_everyVisibleControlHasASpokenName() {
            tryVerify(() => findChild(container(), "orivex_recommended_utterance_1") !== null, 20000)
            compare(unspokenControls(container(), 4), [])
        }

        function test_calendarControlsHaveSpokenNames() {
            const view = createTemporaryObject(calendar, window)
            verify(view)
            compare(unspokenControls(view, 2), [])
            compare(findChild(view, "calendar_next_month").Accessible.name,
                    Theme.localized("QX_ACCESSIBILITY_NEXT_MONTH"))
        }

        function test_namedControlsKeepTheirTestIdentifiers_data() {
            return [
                { tag: "container", objectName: "marvaneContainer", key: "QX_ACCESSIBILITY_CONVERSATION" },
                { tag: "suggestions", objectName: "orivex_recommended_utterances", key: "QX_RECOMMENDED_ACTIONS" },
                { tag: "options", objectName: "conversation_options_button", key: "QX_SHOW_CONVERSATION_OPTIONS" }
            ]
        }

        function test_namedControlsKeepTheirTestIdentifiers(data) {
            const item = data.objectName === container().objectName ? container()
                                                                      : findChild(container(), data.objectName)
            verify(item, data.objectName)
            compare(item.Accessible.name, Theme.localized(data.key))
            verify(item.Accessible.name !== data.key)
        }

        function test_suggestionChipSaysItsUtterance() {
            const chip = findChild(container(), "orivex_recommended_utterance_1")
            tryVerify(() => chip.visible, 20000)
            compare(chip.Accessible.name, "Draft an agenda")
            compare(chip.Accessible.description, Theme.localized("QX_ACCESSIBILITY_RECOMMENDED_ACTION"))
        }
    }
}
