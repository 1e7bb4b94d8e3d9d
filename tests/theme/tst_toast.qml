import QtQuick
import QtTest
import Orivex.Theme

TestCase {
    id: testCase
    name: "Toast"
    width: 420
    height: 300
    visible: true
    when: windowShown

    Component {
        id: toastComponent
        SharedUIToast { width: 380 }
    }

    Component {
        id: presenterComponent
        ToastPresenter {}
    }

    // A text field with the keyboard and, beside it, a toast its host
    // shows and hides (a bare toast, or one of a presenter).
    Component {
        id: besideComponent
        Item {
            id: host
            property alias field: field
            property alias toast: toast
            property alias presenter: presenter
            width: 420
            height: 300
            TextInput {
                id: field
                objectName: "field"
                y: 200
                width: 300
                height: 30
                Accessible.name: "Message"
            }
            SharedUIToast {
                id: toast
                width: 380
                visible: isPresented
                isPresented: false
                message: "Copied"
            }
            Item {
                width: 420
                height: 100
                y: 100
                ToastPresenter {
                    id: presenter
                    duration: 60000
                }
            }
        }
    }

    // Two fields of a host and, after them, a toast it shows and hides (a
    // bare toast, or one of a presenter).
    component FieldsAndToast: Item {
        property alias first: first
        property alias second: second
        property alias toast: fieldsToast
        property alias presenter: fieldsPresenter
        TextInput {
            id: first
            objectName: "first"
            y: 190
            width: 300
            height: 30
            activeFocusOnTab: true
            Accessible.name: "Name"
        }
        TextInput {
            id: second
            objectName: "second"
            y: 230
            width: 300
            height: 30
            activeFocusOnTab: true
            Accessible.name: "Message"
        }
        SharedUIToast {
            id: fieldsToast
            width: 380
            visible: isPresented
            isPresented: false
            message: "Copied"
        }
        Item {
            width: 420
            height: 100
            y: 60
            ToastPresenter {
                id: fieldsPresenter
                duration: 60000
            }
        }
    }

    // The fields straight in the window.
    Component {
        id: fieldsComponent
        Item {
            readonly property Item outside: null
            property alias fields: fields
            width: 420
            height: 300
            FieldsAndToast {
                id: fields
                anchors.fill: parent
            }
        }
    }

    // The fields in a focus scope of the host, after a field outside it.
    Component {
        id: scopedFieldsComponent
        Item {
            property alias outside: outside
            property alias fields: fields
            width: 420
            height: 300
            TextInput {
                id: outside
                objectName: "outside"
                y: 150
                width: 300
                height: 30
                activeFocusOnTab: true
                Accessible.name: "Search"
            }
            FocusScope {
                anchors.fill: parent
                FieldsAndToast {
                    id: fields
                    anchors.fill: parent
                }
            }
        }
    }

    // A toast Tab reaches before the host's two fields (a bare toast, or
    // one of a presenter).
    component ToastThenFields: Item {
        property alias first: laterFirst
        property alias second: laterSecond
        property alias toast: firstToast
        property alias presenter: firstPresenter
        SharedUIToast {
            id: firstToast
            width: 380
            visible: isPresented
            isPresented: false
            message: "Copied"
        }
        Item {
            width: 420
            height: 100
            y: 60
            ToastPresenter {
                id: firstPresenter
                duration: 60000
            }
        }
        TextInput {
            id: laterFirst
            objectName: "first"
            y: 190
            width: 300
            height: 30
            activeFocusOnTab: true
            Accessible.name: "Name"
        }
        TextInput {
            id: laterSecond
            objectName: "second"
            y: 230
            width: 300
            height: 30
            activeFocusOnTab: true
            Accessible.name: "Message"
        }
    }

    // The toast and the fields straight in the window.
    Component {
        id: toastFirstComponent
        Item {
            readonly property Item outside: null
            readonly property Item scope: null
            property alias fields: fields
            width: 420
            height: 300
            ToastThenFields {
                id: fields
                anchors.fill: parent
            }
        }
    }

    // The toast and the fields in a plain focus scope of the host, before a
    // field outside it.
    Component {
        id: scopedToastFirstComponent
        Item {
            property alias outside: outside
            property alias scope: scope
            property alias fields: fields
            width: 420
            height: 300
            FocusScope {
                id: scope
                anchors.fill: parent
                ToastThenFields {
                    id: fields
                    anchors.fill: parent
                }
            }
            TextInput {
                id: outside
                objectName: "outside"
                y: 270
                width: 300
                height: 30
                activeFocusOnTab: true
                Accessible.name: "Search"
            }
        }
    }

    // Stands in for another window that takes the keyboard.
    Window {
        id: otherWindow
        width: 200
        height: 100
    }

    SignalSpy {
        id: closedSpy
        signalName: "closed"
    }

    SignalSpy {
        id: actionSpy
        signalName: "actionTriggered"
    }

    function test_styles_data() {
        const p = Theme.palette
        return [
            { tag: "info", style: ToastStyle.Info, icon: true, fg: p.info1, bg: p.infoContainer1 },
            { tag: "infoWithNoIcon", style: ToastStyle.InfoWithNoIcon, icon: false, fg: p.info1, bg: p.infoContainer1 },
            { tag: "error", style: ToastStyle.Error, icon: true, fg: p.onError1, bg: p.errorContainer1 },
            { tag: "success", style: ToastStyle.Success, icon: true, fg: p.onSuccess1, bg: p.successContainer1 },
            { tag: "warning", style: ToastStyle.Warning, icon: true, fg: p.feedbackWarning1, bg: p.feedbackWarningContainer1 }
        ]
    }

    function test_styles(data) {
        const toast = createTemporaryObject(toastComponent, testCase, { toastStyle: data.style, message: "Hello" })
        compare(toast.foregroundColor, data.fg)
        compare(toast.containerColor, data.bg)
        compare(findChild(toast, "toastIcon").visible, data.icon)
        compare(findChild(toast, "toastMessage").color, data.fg)
        compare(findChild(toast, "toastBackground").radius, Theme.radiusBorder2)
        // Without an icon the message starts at the leading padding.
        if (!data.icon)
            compare(findChild(toast, "toastMessage").mapToItem(toast, 0, 0).x, Theme.spacing4)
    }

    function test_closeClearsFlagBeforeOnClose() {
        const toast = createTemporaryObject(toastComponent, testCase, { message: "Copied", isPresented: true })
        let flagAtClose = null
        toast.closed.connect(() => { flagAtClose = toast.isPresented })
        mouseClick(findChild(toast, "toastClose"))
        compare(toast.isPresented, false)
        compare(flagAtClose, false)
    }

    function test_actionTapLeavesFlag() {
        const toast = createTemporaryObject(toastComponent, testCase,
                                            { message: "Failed. ", actionMessage: "Retry", isPresented: true })
        actionSpy.target = toast
        actionSpy.clear()
        mouseClick(findChild(toast, "toastMessage"))
        compare(actionSpy.count, 1)
        verify(toast.isPresented)
        // The texts are escaped before the bold markup is added.
        toast.message = "<b>x</b> "
        verify(findChild(toast, "toastMessage").text.indexOf("&lt;b&gt;") >= 0)
    }

    function test_actionOnlyToast() {
        const toast = createTemporaryObject(toastComponent, testCase, { message: "", actionMessage: "Undo" })
        actionSpy.target = toast
        actionSpy.clear()
        mouseClick(findChild(toast, "toastMessage"))
        compare(actionSpy.count, 1)
    }

    // The presenter hides the toast when its timer fires; the timer is armed
    // with the configured duration when the toast first shows.
    function test_presenterHidesAfterDuration() {
        const presenter = createTemporaryObject(presenterComponent, testCase, { duration: 50 })
        compare(createTemporaryObject(presenterComponent, testCase).duration, 2000)
        presenter.show(ToastStyle.Success, "Saved")
        verify(presenter.presented)
        verify(presenter.timer.running)
        compare(presenter.timer.interval, 50)
        presenter.show(ToastStyle.Error, "Second")
        compare(presenter.message, "Second")
        verify(presenter.presented)
        tryCompare(presenter, "presented", false)
        verify(!presenter.timer.running)
    }

    function test_presenterTimerDoesNotFireEarly() {
        const presenter = createTemporaryObject(presenterComponent, testCase, { duration: 60000 })
        presenter.show(ToastStyle.Info, "Stays")
        wait(0)
        verify(presenter.presented)
        verify(presenter.timer.running)
        compare(presenter.timer.interval, 60000)
    }

    function test_presenterCloseGlyph() {
        const presenter = createTemporaryObject(presenterComponent, testCase, { duration: 60000 })
        closedSpy.target = presenter
        closedSpy.clear()
        presenter.show(ToastStyle.Info, "Closable")
        const toast = findChild(presenter, "sharedUIToast")
        mouseClick(findChild(toast, "toastClose"))
        compare(presenter.presented, false)
        compare(closedSpy.count, 1)
        verify(!presenter.timer.running)
        presenter.show(ToastStyle.Info, "Again")
        verify(presenter.presented)
        mouseClick(findChild(toast, "toastClose"))
        compare(presenter.presented, false)
        compare(closedSpy.count, 2)
    }

    // However its toast goes (Return or Space on its close glyph, which the
    // keyboard reached by Tab, or its host's time-out), the keyboard goes
    // back to the field that had it before, also when another window has
    // the keyboard as the toast hides: no key typed next is lost.
    function test_keyboardBackAsTheToastHides_data() {
        const rows = []
        for (const host of ["bare toast", "presenter"]) {
            for (const way of ["Return", "Space", "time-out"])
                rows.push({ tag: host + ", " + way, presenter: host === "presenter", way: way, away: false })
            rows.push({ tag: host + ", time-out while another window has the keyboard",
                        presenter: host === "presenter", way: "time-out", away: true })
        }
        return rows
    }
    function test_keyboardBackAsTheToastHides(data) {
        const host = createTemporaryObject(besideComponent, testCase)
        const field = host.field
        const toast = data.presenter ? findChild(host.presenter, "sharedUIToast") : host.toast
        const close = findChild(toast, "toastClose")
        mouseClick(field)
        verify(field.activeFocus)
        keyClick(Qt.Key_A)
        if (data.presenter)
            host.presenter.show(ToastStyle.Success, "Copied")
        else
            toast.isPresented = true
        verify(toast.visible)
        for (let i = 0; i < 4 && !close.activeFocus; ++i)
            keyClick(Qt.Key_Tab)
        verify(close.activeFocus, "Tab did not reach the close glyph")
        verify(findChild(close, "orivex_focus_ring").visible)
        if (data.away) {
            otherWindow.show()
            otherWindow.requestActivate()
            tryVerify(() => otherWindow.active && testCase.Window.activeFocusItem === null, 5000)
        }
        if (data.way === "Return")
            keyClick(Qt.Key_Return)
        else if (data.way === "Space")
            keyClick(Qt.Key_Space)
        else if (data.presenter) {
            host.presenter.duration = 50
            host.presenter.timer.restart()
        } else {
            toast.isPresented = false
        }
        tryVerify(() => !toast.visible)
        if (data.away) {
            verify(!field.activeFocus)
            otherWindow.close()
            testCase.Window.window.requestActivate()
            tryVerify(() => testCase.Window.window.active && testCase.Window.activeFocusItem !== null, 5000)
        }
        verify(field.activeFocus, "the keyboard is on " + testCase.Window.activeFocusItem)
        verify(field.KeyboardFocus.visual)
        keyClick(Qt.Key_B)
        compare(field.text, "ab")
    }

    // The toast hides while its close glyph, reached by Tab, has the
    // keyboard, and the field that had the keyboard before hid meanwhile:
    // the keyboard goes to the host's first stop around the toast, as Tab
    // would reach it (in the window, or in the host's focus scope), with its
    // ring, never to an item that takes no keys; the next key typed lands
    // there. Also when another window has the keyboard as the toast hides.
    function test_keyboardToTheFirstStopWhenWhatHadItHid_data() {
        const rows = []
        for (const host of ["bare toast", "presenter"]) {
            for (const scoped of [false, true]) {
                const where = host + (scoped ? " in a focus scope" : "")
                for (const way of ["Return", "Space", "time-out"])
                    rows.push({ tag: where + ", " + way, presenter: host === "presenter", scoped: scoped,
                                way: way, away: false })
                rows.push({ tag: where + ", time-out while another window has the keyboard",
                            presenter: host === "presenter", scoped: scoped, way: "time-out", away: true })
            }
        }
        return rows
    }
    function test_keyboardToTheFirstStopWhenWhatHadItHid(data) {
        const host = createTemporaryObject(data.scoped ? scopedFieldsComponent : fieldsComponent, testCase)
        const fields = host.fields
        const toast = data.presenter ? findChild(fields.presenter, "sharedUIToast") : fields.toast
        const close = findChild(toast, "toastClose")
        mouseClick(fields.second)
        verify(fields.second.activeFocus)
        keyClick(Qt.Key_A)
        if (data.presenter)
            fields.presenter.show(ToastStyle.Success, "Copied")
        else
            toast.isPresented = true
        verify(toast.visible)
        for (let i = 0; i < 4 && !close.activeFocus; ++i)
            keyClick(Qt.Key_Tab)
        verify(close.activeFocus, "Tab did not reach the close glyph")
        fields.second.visible = false
        verify(close.activeFocus)
        if (data.away) {
            otherWindow.show()
            otherWindow.requestActivate()
            tryVerify(() => otherWindow.active && testCase.Window.activeFocusItem === null, 5000)
        }
        if (data.way === "Return")
            keyClick(Qt.Key_Return)
        else if (data.way === "Space")
            keyClick(Qt.Key_Space)
        else if (data.presenter) {
            fields.presenter.duration = 50
            fields.presenter.timer.restart()
        } else {
            toast.isPresented = false
        }
        tryVerify(() => !toast.visible)
        if (data.away) {
            otherWindow.close()
            testCase.Window.window.requestActivate()
            tryVerify(() => testCase.Window.window.active && testCase.Window.activeFocusItem !== null, 5000)
        }
        tryVerify(() => fields.first.activeFocus, 5000, "the keyboard did not reach the host's first field")
        verify(fields.first.KeyboardFocus.visual)
        keyClick(Qt.Key_B)
        compare(fields.first.text, "b")
        compare(fields.second.text, "a")
        if (host.outside)
            compare(host.outside.text, "")
    }

    // What had the keyboard before Tab reached the toast still shows but
    // takes no keys: the window's root item (the keyboard was nowhere in
    // the host), or a plain focus scope that held it itself. However the
    // toast goes, the keyboard goes on to the first stop Tab reaches around
    // the toast, with its ring, and the next key typed lands there.
    function test_keyboardToAStopWhenWhatHadItTakesNoKeys_data() {
        const rows = []
        for (const holder of ["root item", "focus scope"]) {
            for (const host of ["bare toast", "presenter"]) {
                for (const way of ["Return", "time-out"])
                    rows.push({ tag: holder + ", " + host + ", " + way, scoped: holder === "focus scope",
                                presenter: host === "presenter", way: way })
            }
        }
        return rows
    }
    function test_keyboardToAStopWhenWhatHadItTakesNoKeys(data) {
        const host = createTemporaryObject(data.scoped ? scopedToastFirstComponent : toastFirstComponent, testCase)
        const fields = host.fields
        const toast = data.presenter ? findChild(fields.presenter, "sharedUIToast") : fields.toast
        const close = findChild(toast, "toastClose")
        const rootItem = testCase.Window.contentItem
        if (data.scoped) {
            host.scope.forceActiveFocus()
            compare(testCase.Window.activeFocusItem, host.scope)
        } else {
            for (let item = testCase.Window.activeFocusItem; item && item !== rootItem;
                 item = testCase.Window.activeFocusItem)
                item.focus = false
            compare(testCase.Window.activeFocusItem, rootItem)
        }
        const holder = testCase.Window.activeFocusItem
        if (data.presenter)
            fields.presenter.show(ToastStyle.Success, "Copied")
        else
            toast.isPresented = true
        verify(toast.visible)
        keyClick(Qt.Key_Tab)
        verify(close.activeFocus, "Tab did not reach the close glyph first: " + testCase.Window.activeFocusItem)
        if (data.way === "Return") {
            keyClick(Qt.Key_Return)
        } else if (data.presenter) {
            fields.presenter.duration = 50
            fields.presenter.timer.restart()
        } else {
            toast.isPresented = false
        }
        tryVerify(() => !toast.visible)
        tryVerify(() => testCase.Window.activeFocusItem !== holder && testCase.Window.activeFocusItem !== close,
                  5000, "the keyboard stayed on " + testCase.Window.activeFocusItem)
        verify(fields.first.activeFocus, "the keyboard is on " + testCase.Window.activeFocusItem)
        verify(fields.first.KeyboardFocus.visual)
        keyClick(Qt.Key_B)
        compare(fields.first.text, "b")
        compare(fields.second.text, "")
        if (host.outside)
            compare(host.outside.text, "")
    }
}
