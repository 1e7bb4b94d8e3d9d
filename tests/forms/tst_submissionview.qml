import QtQuick
import QtTest
import Orivex.Theme
import Orivex.Forms
import "../support/qml/ItemTree.js" as ItemTree

// The submission view of a secure form: the spinner while sending, then the
// success mark, the message (given or default) and Done, centred vertically.
Item {
    id: host
    width: 375
    height: 600

    Component {
        id: view
        OrivexFormSubmissionView {
            width: host.width
            height: host.height
        }
    }

    TestCase {
        name: "SubmissionView"
        when: windowShown
        visible: true

        function test_loadingShowsOnlyTheSpinner() {
            const v = createTemporaryObject(view, host)
            verify(ItemTree.first(v, "form_submission_progress").visible)
            compare(ItemTree.first(v, "form_submission_loading").width, 52)
            verify(!ItemTree.first(v, "form_submission_success").visible)
            verify(!ItemTree.first(v, "form_submission_done").visible)
        }

        function test_messageText_data() {
            return [
                { tag: "default", hasMessage: false, message: "", expected: Theme.localized("QX_FORM_SUBMITTED") },
                { tag: "given", hasMessage: true, message: "Sent to the clinic.", expected: "Sent to the clinic." },
                { tag: "empty given", hasMessage: true, message: "", expected: "" },
            ]
        }
        function test_messageText(data) {
            const v = createTemporaryObject(view, host, { state: OrivexFormSubmissionView.Success,
                                                          hasMessage: data.hasMessage, message: data.message })
            const text = ItemTree.first(v, "form_submission_message")
            compare(text.text, data.expected)
            compare(text.visible, data.expected !== "")
        }

        function test_successReplacesTheSpinnerAndKeepsItsSizes() {
            const v = createTemporaryObject(view, host, {
                message: "A very long confirmation message that has to wrap over several lines of the narrow phone "
                         + "screen and still stays centred under the mark.", hasMessage: true })
            v.state = OrivexFormSubmissionView.Success
            verify(!ItemTree.first(v, "form_submission_progress").visible)
            const mark = ItemTree.first(v, "form_submission_mark")
            const text = ItemTree.first(v, "form_submission_message")
            const done = ItemTree.first(v, "form_submission_done")
            verify(mark.visible && done.visible)
            compare(mark.width, 79)
            compare(mark.height, 79)
            compare(mark.color, Theme.palette.borderSuccess1)
            compare(done.width, 140)
            verify(text.lineCount > 1)
            compare(text.horizontalAlignment, Text.AlignHCenter)
            compare(text.font.pixelSize, 20)
            compare(text.font.bold, true)
            // Mark, message and button stacked 40 apart, the block in the middle
            // of the view (its 40 of bottom padding included).
            const markTop = mark.mapToItem(v, 0, 0).y
            const textTop = text.mapToItem(v, 0, 0).y
            const doneTop = done.mapToItem(v, 0, 0).y
            compare(textTop - (markTop + mark.height), 40)
            compare(doneTop - (textTop + text.height), 40)
            const blockBottom = doneTop + done.height + 40
            fuzzyCompare(markTop, v.height - blockBottom, 1)
            // The message is padded 40 from both sides.
            compare(text.mapToItem(v, 0, 0).x, 40)
            compare(text.width, v.width - 80)
        }

        function test_doneReportsTheTap() {
            const v = createTemporaryObject(view, host, { state: OrivexFormSubmissionView.Success })
            const spy = createTemporaryObject(spyComponent, host, { target: v, signalName: "done" })
            mouseClick(ItemTree.first(v, "form_submission_done"))
            compare(spy.count, 1)
        }

        property Component spyComponent: SignalSpy {}
    }
}
