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
}
