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

    // A tap opens a panel and hands it the keyboard as if by Tab: its ring
    // shows after a tap.
    Component {
        id: tapRingsWhatItOpens
        Item {
            property ReachFrame frame
            height: 80
            KeyboardButton {
                objectName: "opener"
                width: 80
                height: 30
                Accessible.name: "Open"
                onClicked: {
                    frame.record("opened")
                    panel.visible = true
                    inside.forceActiveFocus(Qt.TabFocusReason)
                }
            }
            Item {
                id: panel
                y: 40
                width: 120
                height: 30
                visible: false
                KeyboardButton {
                    id: inside
                    objectName: "inside"
                    anchors.fill: parent
                    Accessible.name: "Inside"
                    onClicked: frame.record("inside")
                }
            }
        }
    }
    // An open popup whose Done gives the keyboard back to the button that
    // opened it as if by Tab: its ring shows after a tap on Done.
    Component {
        id: tapRingsWhatGotTheKeyboardBack
        Item {
            property ReachFrame frame
            readonly property alias popup: popup
            height: 40
            KeyboardButton {
                id: opener
                objectName: "popup_opener"
                width: 80
                height: 30
                Accessible.name: "Opener"
                onClicked: popup.open()
            }
            Popup {
                id: popup
                y: 40
                width: 120
                height: 50
                KeyboardButton {
                    objectName: "popup_done"
                    width: 80
                    height: 30
                    Accessible.name: "Done"
                    onClicked: {
                        frame.record("done")
                        popup.close()
                        opener.forceActiveFocus(Qt.TabFocusReason)
                    }
                }
            }
            Component.onCompleted: popup.open()
        }
    }
    // The stop hides a moment after it is pressed, the keyboard left on it.
    Component {
        id: hidesAMomentLater
        Item {
            property ReachFrame frame
            height: 40
            KeyboardButton {
                id: laterHider
                objectName: "later_hider"
                width: 80
                height: 30
                Accessible.name: "Hide later"
                onClicked: {
                    frame.record("hiding")
                    hiding.start()
                }
                Timer {
                    id: hiding
                    interval: 150
                    onTriggered: laterHider.visible = false
                }
            }
        }
    }
    // The stop fades away once pressed, still visible, the keyboard left on
    // it: a key typed then reaches what no longer shows.
    Component {
        id: fadesWithTheKeyboard
        Item {
            property ReachFrame frame
            height: 40
            KeyboardButton {
                id: fader
                objectName: "fader"
                width: 80
                height: 30
                Accessible.name: "Fade"
                onClicked: {
                    frame.record("fading")
                    fading.start()
                }
                NumberAnimation {
                    id: fading
                    target: fader
                    property: "opacity"
                    to: 0
                    duration: 150
                }
            }
        }
    }
    // The keyboard's day is marked, but Return picks the day after it.
    Component {
        id: daysReturnPicksAnother
        Item {
            property ReachFrame frame
            height: 240
            MonthGrid {
                id: offByOne
                property int keyboardDay: 10
                objectName: "off_by_one"
                width: 280
                height: 240
                month: 2
                year: 2026
                activeFocusOnTab: true
                Accessible.name: "March 2026"
                Keys.onRightPressed: keyboardDay += 1
                Keys.onReturnPressed: frame.record("picked " + (keyboardDay + 1))
                Keys.onSpacePressed: frame.record("picked " + (keyboardDay + 1))
                onClicked: (date) => frame.record("picked " + date.getDate())
                delegate: Text {
                    required property var model
                    text: model.day
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    Rectangle {
                        objectName: "keyboard_day"
                        anchors.fill: parent
                        color: "transparent"
                        border.width: 2
                        border.color: "blue"
                        visible: offByOne.activeFocus && parent.model.month === offByOne.month
                                 && parent.model.day === offByOne.keyboardDay
                    }
                }
                FocusRing {}
            }
        }
    }
    // Page Down moves a pixel, Page Up three pages; the other keys as they
    // should.
    Component {
        id: pagesByAPixel
        Rectangle {
            property ReachFrame frame
            objectName: "slow_pages"
            height: 100
            activeFocusOnTab: true
            Accessible.name: "Pages"
            FocusRing {}
            Keys.onPressed: (event) => {
                const back = (event.modifiers & Qt.ShiftModifier) !== 0
                const steps = { [Qt.Key_Down]: 20, [Qt.Key_Up]: -20, [Qt.Key_PageDown]: 1, [Qt.Key_PageUp]: -300,
                                [Qt.Key_Space]: back ? -80 : 80, [Qt.Key_Home]: -1000, [Qt.Key_End]: 1000 }
                if (steps[event.key] === undefined)
                    return
                event.accepted = true
                pages.contentY = Math.max(0, Math.min(pages.contentHeight - pages.height,
                                                      pages.contentY + steps[event.key]))
            }
            Flickable {
                id: pages
                objectName: "slow_pages_view"
                anchors.fill: parent
                clip: true
                contentHeight: 1000
                Rectangle { width: 40; height: 1000; color: "lightblue" }
            }
        }
    }

    // `inPopup`: the view's open `popup` is surveyed, Tab going round in it.
    function make(view, properties, inPopup) {
        return () => {
            const frame = frameComponent.createObject(testCase, { view: view, properties: properties, width: 400 })
            if (!inPopup)
                return frame.fixture()
            const popup = frame.item.popup
            const content = popup.contentItem
            return frame.fixture({ view: content, from: content, to: content, ring: true, ready: () => popup.opened })
        }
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
              fault: "a tap on ringed_field (\"Name\") shows the keyboard's mark (field_focus_ring" },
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
                     + "gives" },
            { tag: "a tap rings what it opened", view: tapRingsWhatItOpens,
              fault: "a tap on opener (\"Open\") shows the keyboard's mark (orivex_focus_ring" },
            { tag: "a tap rings what got the keyboard back", view: tapRingsWhatGotTheKeyboardBack, inPopup: true,
              fault: "a tap on popup_done (\"Done\") shows the keyboard's mark (orivex_focus_ring on popup_opener "
                     + "(\"Opener\"))" },
            { tag: "the keyboard rests on a stop hidden a moment later", view: hidesAMomentLater,
              fault: "a moment after Return on later_hider (\"Hide later\") the keyboard rests on later_hider "
                     + "(\"Hide later\"), which is hidden" },
            { tag: "a key typed after Return reaches what no longer shows", view: fadesWithTheKeyboard,
              fault: "a key typed after Return on fader (\"Fade\") reaches fader (\"Fade\"), which does not show" },
            { tag: "a calendar's Return picks another day than the marked one", view: daysReturnPicksAnother,
              fault: "Return on off_by_one (\"March 2026\") gives \"picked 12\" where a tap on the day the keyboard's "
                     + "mark shows on, Wed Mar 11 2026, gives \"picked 11\"" },
            { tag: "Page Down moves a pixel", view: pagesByAPixel,
              fault: "Page Down on slow_pages (\"Pages\") moves slow_pages_view by 1 px, not about a page (100 px)" },
            { tag: "Page Up moves three pages", view: pagesByAPixel,
              fault: "Page Up on slow_pages (\"Pages\") moves slow_pages_view by 300 px, not about a page (100 px)" }
        ]
    }

    function test_surveyFindsFaults(data) {
        const faults = KeyboardReach.survey(testCase, OrivexTestProbe, make(data.view, {}, data.inPopup === true),
                                            { untappable: data.untappable === true })
        verify(faults.some(fault => fault.indexOf(data.fault) >= 0), JSON.stringify(faults))
    }
}
