import QtQuick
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
              fault: "Space on counter (\"Count\") gives \"clicked\" where a tap gives \"tapped, clicked\"" }
        ]
    }

    function test_surveyFindsFaults(data) {
        const faults = KeyboardReach.survey(testCase, OrivexTestProbe, make(data.view, {}))
        verify(faults.some(fault => fault.indexOf(data.fault) >= 0), JSON.stringify(faults))
    }
}
