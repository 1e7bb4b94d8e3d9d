import QtQuick
import QtTest
import Orivex.Theme

TestCase {
    id: testCase
    name: "Theme"
    width: 300
    height: 200
    visible: true
    when: windowShown

    function cleanup() {
        Theme.dark = false
    }

    function test_metrics() {
        compare(Theme.spacing4, 16)
        compare(Theme.sizing11, 64)
        compare(Theme.radiusBorder2, 8)
        compare(Theme.radiusBorderCircle, 100)
        compare(Theme.bodyScale1Regular.pixelSize, 14)
        compare(Theme.bodyScale2Semibold.weight, Font.DemiBold)
        compare(Theme.displayScale8Light.weight, Font.Light)
        compare(Theme.bodyScale1Regular.family, "Inter")
    }

    function test_paletteSwappedWhole() {
        compare(Theme.palette.surface1, Qt.color("#FFFFFF"))
        compare(Theme.palette.accent1, Qt.color("#0176D3"))
        const before = Theme.palette
        let notified = 0
        const count = () => ++notified
        Theme.paletteChanged.connect(count)
        Theme.dark = true
        Theme.paletteChanged.disconnect(count)
        compare(notified, 1)
        compare(Theme.palette.surface1, Qt.color("#1F1F1F"))
        compare(Theme.palette.accent1, Qt.color("#008AF7"))
        // Tokens the dark palette keeps from the light one.
        compare(Theme.palette.backgroundColor, before.backgroundColor)
        verify(Theme.palette.contrastTertiary.a > 0)
    }

    function test_bindingFollowsScheme() {
        const box = Qt.createQmlObject('import QtQuick; import Orivex.Theme; Rectangle { color: Theme.palette.surface1 }', testCase)
        compare(box.color, Qt.color("#FFFFFF"))
        Theme.dark = true
        compare(box.color, Qt.color("#1F1F1F"))
        box.destroy()
    }

    function test_localizedByKey() {
        verify(Theme.localized("QX_SUBMIT") !== "QX_SUBMIT")
        compare(Theme.localized("QX_NO_SUCH_KEY_ANYWHERE"), "QX_NO_SUCH_KEY_ANYWHERE")
    }
}
