import QtQuick
import QtQuick.Controls
import QtTest
import Orivex.Theme
import "../support/qml"
import "../support/qml/KeyboardReach.js" as KeyboardReach

// Every control of the shared views that a tap reaches, the keyboard
// reaches: a stop with a mark and a spoken name, Return and Space doing what
// the tap does.
TestCase {
    id: testCase
    name: "ThemeKeyboardReach"
    width: 420
    height: 640
    visible: true
    when: windowShown

    Component {
        id: frameComponent
        ReachFrame {}
    }

    Component {
        id: toast
        SharedUIToast {
            property ReachFrame frame
            message: "Could not send. "
            onActionTriggered: frame.record("action")
            onClosed: frame.record("closed")
        }
    }

    Component {
        id: modal
        OrivexModal {
            property ReachFrame frame
            title: "All records"
            height: 300
            onDismissRequested: frame.record("dismissed")
            Text { text: "Body"; height: 400 }
        }
    }

    Component {
        id: sharedButton
        SharedUIButton {
            property ReachFrame frame
            label: "Send"
            icon: "utility/add"
            onClicked: frame.record("clicked")
        }
    }

    Component {
        id: moreButton
        Item {
            property ReachFrame frame
            height: 44
            OrivexMoreButton {
                onToggled: showing => frame.record("showing " + showing)
            }
        }
    }

    Component {
        id: actionButton
        OrivexButton {
            property ReachFrame frame
            title: "Approve"
            selectedTitle: "Approved"
            viewModel: buttonState.createObject(this)
            action: () => frame.record("approved")
        }
    }

    Component {
        id: buttonState
        OrivexActionButtonState {}
    }

    Component {
        id: keyboardButton
        KeyboardButton {
            property ReachFrame frame
            height: 30
            checkable: true
            Accessible.name: "Pin"
            onClicked: frame.record("clicked, checked " + checked)
        }
    }

    // Views with the faults the survey is there to find.
    Component {
        id: plainTapArea
        Rectangle {
            property ReachFrame frame
            objectName: "plain_area"
            height: 40
            MouseArea { anchors.fill: parent; onClicked: frame.record("tapped") }
        }
    }
    Component {
        id: buttonWithoutRingOrName
        Item {
            property ReachFrame frame
            height: 40
            AbstractButtonStop {
                objectName: "bare_button"
                width: 80
                height: 30
                onClicked: frame.record("clicked")
            }
        }
    }
    Component {
        id: returnDoesNothing
        Item {
            property ReachFrame frame
            height: 40
            AbstractButtonStop {
                objectName: "space_only"
                width: 80
                height: 30
                Accessible.name: "Space only"
                onClicked: frame.record("clicked")
                FocusRing {}
            }
        }
    }
    Component {
        id: outOfOrder
        Item {
            property ReachFrame frame
            height: 80
            KeyboardButton {
                objectName: "lower"
                y: 40
                width: 80
                height: 30
                Accessible.name: "Lower"
                onClicked: frame.record("lower")
            }
            KeyboardButton {
                objectName: "upper"
                width: 80
                height: 30
                Accessible.name: "Upper"
                onClicked: frame.record("upper")
            }
        }
    }
    Component {
        id: tapsTwice
        Item {
            property ReachFrame frame
            height: 40
            KeyboardButton {
                objectName: "counter"
                width: 80
                height: 30
                Accessible.name: "Count"
                onClicked: frame.record("clicked")
                TapHandler { onTapped: frame.record("tapped") }
            }
        }
    }

    Component {
        id: backtabSkips
        Row {
            property ReachFrame frame
            height: 40
            spacing: 8
            KeyboardButton {
                id: first
                objectName: "first"
                width: 60
                height: 30
                Accessible.name: "First"
                onClicked: frame.record("first")
            }
            KeyboardButton {
                objectName: "second"
                width: 60
                height: 30
                Accessible.name: "Second"
                onClicked: frame.record("second")
            }
            KeyboardButton {
                objectName: "third"
                width: 60
                height: 30
                Accessible.name: "Third"
                Keys.onBacktabPressed: (event) => {
                    event.accepted = true
                    first.forceActiveFocus(Qt.BacktabFocusReason)
                }
                onClicked: frame.record("third")
            }
        }
    }
    Component {
        id: tabLeavesTheWindow
        Item {
            property ReachFrame frame
            height: 40
            KeyboardButton {
                objectName: "dropper"
                width: 80
                height: 30
                Accessible.name: "Drop"
                onClicked: frame.record("clicked")
                // The window's content lets go of the keyboard.
                Keys.onTabPressed: Window.contentItem.focus = false
            }
        }
    }
    Component {
        id: tapTakesTheKeyboard
        Item {
            property ReachFrame frame
            height: 40
            KeyboardButton {
                objectName: "grabber"
                width: 80
                height: 30
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Grab"
                onClicked: frame.record("clicked")
            }
        }
    }
    Component {
        id: tapMovesTheKeyboard
        Row {
            property ReachFrame frame
            height: 40
            spacing: 8
            KeyboardButton {
                objectName: "mover"
                width: 80
                height: 30
                Accessible.name: "Move"
                onClicked: { frame.record("clicked"); other.forceActiveFocus() }
            }
            KeyboardButton {
                id: other
                objectName: "other"
                width: 80
                height: 30
                Accessible.name: "Other"
                onClicked: frame.record("other")
            }
        }
    }
    Component {
        id: fieldRingedByTap
        Item {
            property ReachFrame frame
            height: 40
            TextInput {
                id: input
                objectName: "ringed_field"
                anchors.fill: parent
                anchors.margins: 3
                activeFocusOnTab: true
                Accessible.name: "Name"
                Accessible.role: Accessible.EditableText
                text: "Ada"
            }
            // A ring shown for any focus: a tap shows it too.
            Rectangle {
                objectName: "field_focus_ring"
                anchors.fill: parent
                color: "transparent"
                border.color: "blue"
                border.width: 2
                visible: input.activeFocus
            }
        }
    }
    Component {
        id: hidesWithTheKeyboard
        Item {
            property ReachFrame frame
            height: 40
            KeyboardButton {
                objectName: "hider"
                width: 80
                height: 30
                Accessible.name: "Hide"
                onClicked: { frame.record("hidden"); visible = false }
            }
        }
    }
    Component {
        id: largerStopAround
        Rectangle {
            property ReachFrame frame
            objectName: "card"
            height: 80
            activeFocusOnTab: true
            Accessible.name: "Card"
            Keys.onReturnPressed: frame.record("corner")
            Keys.onSpacePressed: frame.record("corner")
            FocusRing {}
            MouseArea {
                objectName: "corner_area"
                width: 40
                height: 20
                onClicked: frame.record("corner")
            }
        }
    }
    Component {
        id: nothingToTap
        Text {
            property ReachFrame frame
            text: "Just words"
        }
    }
    Component {
        id: doubleTapWithoutKeys
        Rectangle {
            property ReachFrame frame
            objectName: "double_area"
            height: 60
            activeFocusOnTab: true
            Accessible.name: "Zoom"
            FocusRing {}
            MouseArea {
                objectName: "zoom_area"
                anchors.fill: parent
                onDoubleClicked: frame.record("zoomed")
            }
        }
    }
    Component {
        id: wheelWithoutKeys
        Rectangle {
            property ReachFrame frame
            objectName: "wheel_area"
            height: 60
            activeFocusOnTab: true
            Accessible.name: "Turn"
            FocusRing {}
            MouseArea {
                anchors.fill: parent
                onWheel: frame.record("turned")
            }
        }
    }
    Component {
        id: scrollWithoutKeys
        Rectangle {
            property ReachFrame frame
            objectName: "scroll_box"
            height: 100
            activeFocusOnTab: true
            Accessible.name: "Pages"
            FocusRing {}
            Flickable {
                objectName: "pages"
                anchors.fill: parent
                clip: true
                contentHeight: 400
                Rectangle { width: 40; height: 400; color: "lightblue" }
            }
        }
    }
    Component {
        id: sliderWithoutKeys
        Item {
            property ReachFrame frame
            height: 40
            Slider {
                objectName: "volume"
                width: 200
                focusPolicy: Qt.TabFocus
                Accessible.name: "Volume"
                value: 0.5
                onMoved: frame.record("moved")
                Keys.onPressed: (event) => { event.accepted = event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab }
                FocusRing {}
            }
        }
    }
    Component {
        id: daysWithoutKeys
        Item {
            property ReachFrame frame
            height: 240
            MonthGrid {
                objectName: "days"
                width: 280
                height: 240
                month: 2
                year: 2026
                activeFocusOnTab: true
                Accessible.name: "March 2026"
                onClicked: (date) => frame.record("picked " + date.getDate())
                FocusRing {}
            }
        }
    }

    // April shown, the keys pick a day of March (a month moved by its
    // arrows, the keyboard's day left behind).
    Component {
        id: daysKeysInAnotherMonth
        Item {
            property ReachFrame frame
            height: 240
            MonthGrid {
                objectName: "april"
                width: 280
                height: 240
                month: 3
                year: 2026
                activeFocusOnTab: true
                Accessible.name: "April 2026"
                onClicked: (date) => frame.record("picked " + (date.getMonth() + 1) + "/" + date.getDate())
                Keys.onReturnPressed: frame.record("picked 3/5")
                Keys.onSpacePressed: frame.record("picked 3/5")
                FocusRing {}
            }
        }
    }

    function make(view, properties) {
        return () => frameComponent.createObject(testCase, { view: view, properties: properties, width: 400 })
                                   .fixture()
    }

    function test_reach_data() {
        return [
            { tag: "toast", view: toast, properties: {} },
            { tag: "toast with an action", view: toast, properties: { actionMessage: "Retry" } },
            { tag: "view-all modal", view: modal, properties: {} },
            { tag: "shared button", view: sharedButton, properties: {} },
            { tag: "more button", view: moreButton, properties: {} },
            { tag: "action button", view: actionButton, properties: {} },
            { tag: "checkable keyboard button", view: keyboardButton, properties: {} }
        ]
    }

    // The views of this folder whose source holds a tap target, each with
    // the rows above that survey it.
    function test_everyViewWithATapTargetIsSurveyed() {
        const surveyed = ["KeyboardButton", "OrivexButton", "OrivexModal", "OrivexMoreButton", "SharedUIButton",
                          "SharedUIToast"]
        compare(OrivexTestProbe.viewsWithTapTargets("theme"), surveyed)
    }

    function test_reach(data) {
        compare(KeyboardReach.survey(testCase, OrivexTestProbe, make(data.view, data.properties)), [])
    }

    // The survey itself: each fault it is there for is reported.
    function test_surveyFindsFaults_data() {
        return [
            { tag: "tap area with no stop", view: plainTapArea, fault: "no stop reaches the mouse" },
            { tag: "stop with no name", view: buttonWithoutRingOrName, fault: "bare_button has no spoken name" },
            { tag: "stop with no mark", view: buttonWithoutRingOrName,
              fault: "bare_button shows no mark while it has the keyboard" },
            { tag: "Return does nothing", view: returnDoesNothing,
              fault: "Return on space_only (\"Space only\") gives \"\" where a tap gives \"clicked\"" },
            { tag: "out of reading order", view: outOfOrder,
              fault: "upper (\"Upper\") comes after lower (\"Lower\") but stands before it" },
            { tag: "tap does more than the keys", view: tapsTwice,
              fault: "Space on counter (\"Count\") gives \"clicked\" where a tap gives \"tapped, clicked\"" },
            { tag: "Shift+Tab walks other stops", view: backtabSkips,
              fault: "Shift+Tab walks first (\"First\"), third (\"Third\") where Tab walks first (\"First\"), "
                     + "second (\"Second\"), third (\"Third\")" },
            { tag: "the keyboard goes nowhere", view: tabLeavesTheWindow,
              fault: "the keyboard went nowhere after dropper (\"Drop\")" },
            { tag: "a tap takes the keyboard", view: tapTakesTheKeyboard,
              fault: "a tap on grabber (\"Grab\") takes the keyboard" },
            { tag: "a tap moves the keyboard", view: tapMovesTheKeyboard,
              fault: "a tap on mover (\"Move\") moves the keyboard to other (\"Other\")" },
            { tag: "a tap on a field shows the mark", view: fieldRingedByTap,
              fault: "a tap on ringed_field (\"Name\") shows the keyboard's mark (field_focus_ring)" },
            { tag: "the keyboard rests on a hidden stop", view: hidesWithTheKeyboard,
              fault: "after Return on hider (\"Hide\") the keyboard rests on hider (\"Hide\"), which is hidden" },
            { tag: "a larger stop around a target", view: largerStopAround,
              fault: "no stop reaches the mouse corner_area" },
            { tag: "nothing to tap, unsaid", view: nothingToTap, fault: "the view shows nothing to tap" },
            { tag: "nothing to tap, said wrongly", view: hidesWithTheKeyboard, untappable: true,
              fault: "the view says it has nothing to tap, but shows the button hider" },
            { tag: "a double tap without keys", view: doubleTapWithoutKeys,
              fault: "no key on double_area (\"Zoom\") does what a double tap on the double zoom_area does "
                     + "(\"zoomed\")" },
            { tag: "a wheel without keys", view: wheelWithoutKeys,
              fault: "no key on wheel_area (\"Turn\") does what a wheel on the wheel" },
            { tag: "a scrolling view without keys", view: scrollWithoutKeys,
              fault: "Page Down on scroll_box (\"Pages\") does not scroll pages on as its wheel does" },
            { tag: "a slider without keys", view: sliderWithoutKeys,
              fault: "Right on volume (\"Volume\") does not move the slider volume" },
            { tag: "a calendar's days without keys", view: daysWithoutKeys,
              fault: "Right and Return on days (\"March 2026\") pick no day where a tap on one does" },
            { tag: "a calendar's keys in a month not shown", view: daysKeysInAnotherMonth,
              fault: "Return on april (\"April 2026\") gives \"picked 3/5\", which no tap on a day of the month shown "
                     + "gives" }
        ]
    }

    function test_surveyFindsFaults(data) {
        const faults = KeyboardReach.survey(testCase, OrivexTestProbe, make(data.view, {}),
                                            { untappable: data.untappable === true })
        verify(faults.some(fault => fault.indexOf(data.fault) >= 0), JSON.stringify(faults))
    }
}
