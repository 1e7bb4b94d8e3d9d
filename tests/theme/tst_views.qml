import QtQuick
import QtTest
import Orivex.Theme

TestCase {
    id: testCase
    name: "Views"
    width: 400
    height: 400
    visible: true
    when: windowShown

    Component {
        id: iconComponent
        Icon {}
    }

    Component {
        id: textViewComponent
        Item {
            width: 200
            property alias view: view
            KestrinTextView { id: view }
        }
    }

    Component {
        id: asyncImageComponent
        OrivexAsyncImage { width: 40; height: 40 }
    }

    Component {
        id: wrapComponent
        WrapLayout {
            width: 117
            horizontalSpacing: 8
            verticalSpacing: 4
            Rectangle { implicitWidth: 60; implicitHeight: 20 }
            Rectangle { implicitWidth: 50; implicitHeight: 30 }
        }
    }

    Component {
        id: quorIconComponent
        QuorIcon {}
    }

    function test_quorIconDefaults() {
        const standard = createTemporaryObject(quorIconComponent, testCase,
                                               { font: QuorIcon.Standard, icon: 28, size: 20 })
        const background = findChild(standard, "quorIconBackground")
        verify(background.visible)
        compare(background.radius, 2)
        compare(background.color.toString(), Theme.standardIconBackground(28).toString())
        compare(findChild(standard, "quorIconGlyph").color, Qt.color("white"))
        compare(findChild(standard, "quorIconGlyph").text, String.fromCharCode(0xEA1D))

        const utility = createTemporaryObject(quorIconComponent, testCase, { icon: 228, size: 16 })
        verify(!findChild(utility, "quorIconBackground").visible)
        compare(findChild(utility, "quorIconGlyph").color.toString(), Theme.defaultIconColor().toString())
        compare(findChild(utility, "quorIconGlyph").text, String.fromCharCode(0xEAE5))

        const given = createTemporaryObject(quorIconComponent, testCase, {
            font: QuorIcon.Custom, icon: 65, foregroundColor: "black", backgroundColor: "yellow"
        })
        compare(findChild(given, "quorIconBackground").color, Qt.color("yellow"))
        compare(findChild(given, "quorIconGlyph").color, Qt.color("black"))
    }

    function backgroundOf(icon) {
        return icon.children[0]
    }

    function glyphOf(icon) {
        return icon.children[1]
    }

    function test_defaultSizeAndName() {
        const a = createTemporaryObject(iconComponent, testCase, { name: "utility:down" })
        const b = createTemporaryObject(iconComponent, testCase, { name: "utility/down" })
        compare(a.width, 32)
        compare(a.objectName, "FlarionDesignSystem.quorIcon.utility/down")
        compare(a.objectName, b.objectName)
        compare(glyphOf(a).text, glyphOf(b).text)
        compare(a.color, Theme.palette.contrastTertiary)
    }

    function test_categories_data() {
        return [
            { tag: "standard large", name: "standard/account", size: Theme.iconLarge, inset: 0, radius: 4.8, filled: true },
            { tag: "action xLarge", name: "action/new_window", size: Theme.iconXLarge, inset: 64 * 5 / 24, radius: 32, filled: true },
            { tag: "utility small", name: "utility/sparkles", size: Theme.iconSmall, inset: 0, radius: 0, filled: false },
            { tag: "custom medium", name: "custom/case", size: Theme.iconMedium, inset: 0, radius: 3.2, filled: true },
            { tag: "checkbox small", name: "checkbox/any", size: 22, inset: 4, radius: 4, filled: true }
        ]
    }

    function test_categories(data) {
        const icon = createTemporaryObject(iconComponent, testCase,
                                           { name: data.name, size: data.size, color: "#336699" })
        verify(icon.visible)
        compare(icon.width, data.size)
        fuzzyCompare(backgroundOf(icon).radius, data.radius, 0.001)
        fuzzyCompare(glyphOf(icon).anchors.margins, data.inset, 0.001)
        compare(backgroundOf(icon).color, data.filled ? Qt.color("#336699") : Qt.color("transparent"))
        compare(glyphOf(icon).color, data.filled ? Qt.color("white") : Qt.color("#336699"))
    }

    function test_unknownCategoryShowsNothing() {
        const icon = createTemporaryObject(iconComponent, testCase, { name: "weather/sunny" })
        verify(!icon.visible)
    }

    function test_unknownIconShowsCheckMark() {
        const known = createTemporaryObject(iconComponent, testCase, { name: "utility/check" })
        const unknown = createTemporaryObject(iconComponent, testCase, { name: "utility/no_such_icon" })
        compare(glyphOf(unknown).text, glyphOf(known).text)
    }

    function test_textViewLineSpacing() {
        const holder = createTemporaryObject(textViewComponent, testCase)
        const view = holder.view
        view.text = "A long value that certainly needs more than one line in two hundred pixels"
        compare(view.width, 200)
        const text = findChild(view, "kestrinTextViewText")
        verify(text.lineCount > 1)
        compare(text.lineHeightMode, Text.ProportionalHeight)
        view.lineSpacing = 0
        compare(text.lineHeightMode, Text.FixedHeight)
        const tight = text.implicitHeight
        view.lineSpacing = 10
        fuzzyCompare(text.implicitHeight - tight, 10 * text.lineCount, 2)
        compare(text.horizontalAlignment, Text.AlignLeft)
    }

    function test_textViewLineLimit() {
        const holder = createTemporaryObject(textViewComponent, testCase)
        const view = holder.view
        view.text = "A long value that certainly needs more than two lines in two hundred pixels of width, "
                  + "so the limit cuts it"
        const text = findChild(view, "kestrinTextViewText")
        verify(text.lineCount > 2)
        verify(!text.truncated)
        const full = view.implicitHeight
        view.maximumLineCount = 2
        compare(text.lineCount, 2)
        verify(text.truncated)
        verify(view.implicitHeight < full)
        compare(view.height, view.implicitHeight)
    }

    function test_asyncImageWithoutProviderShowsPlaceholder() {
        const image = createTemporaryObject(asyncImageComponent, testCase, { url: "https://example.com/a.png" })
        tryCompare(image, "phase", IconLoader.Failure)
        verify(findChild(image, "asyncImagePlaceholder").item !== null)
        verify(!findChild(image, "asyncImageView").visible)
    }

    function test_wrapLayoutBreaksRows() {
        const layout = createTemporaryObject(wrapComponent, testCase)
        layout.forceLayout()
        compare(layout.rowCount, 2)
        compare(layout.implicitHeight, 20 + 4 + 30)
        layout.width = 118
        layout.forceLayout()
        compare(layout.rowCount, 1)
        // Bottom-aligned in the row.
        compare(layout.children[0].y, 10)
    }
}
