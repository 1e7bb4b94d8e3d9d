// Contrast of the colour pairs the views draw, measured on the theme's own
// light and dark palettes: text at least 4.5:1, controls and their edges at
// least 3:1. Pairs whose foreground the views choose (readableOn, the deeper
// brand fill) are measured the way the views choose them.

#include "theme/OrivexPalette.h"
#include "theme/OrivexQmlTheme.h"

#include <QTest>

#include <functional>

using namespace Orivex;

namespace {

using Pick = std::function<QColor(const OrivexPalette&)>;

// Fill of the brand button: accent1 while onAccent1 reaches 4.5:1 on it, otherwise brandBase50. A
// ratio of 4.49 already switches; exactly 4.5 does not.
QColor brandFill(const OrivexPalette& p) {
    return OrivexQmlTheme::contrastRatio(p.onAccent1, p.accent1) >= 4.5 ? p.accent1 : p.brandBase50;
}

// Switches the one shared theme instance and returns its palette by value, so a palette taken
// earlier keeps its colours when a later call flips the mode. The theme stays in the requested
// mode afterwards.
OrivexPalette paletteOf(bool dark) {
    OrivexQmlTheme::instance()->setDark(dark);
    return OrivexQmlTheme::instance()->palette();
}

} // namespace

// Lets a Pick travel as a test data column. It stands outside the anonymous namespace because the
// macro specialises a Qt template.
Q_DECLARE_METATYPE(Pick)

class TestContrast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once after the last test and leaves the shared theme light, whichever palette the last
    // row asked for.
    void cleanupTestCase() { OrivexQmlTheme::instance()->setDark(false); }

    void ratio_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("expected");
        // The expected values follow the WCAG formula, (lighter + 0.05) / (darker + 0.05) on
        // relative luminance: white is 1 and black 0, so 1.05 / 0.05 gives 21.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(0x77, 0x77, 0x77) << QColor(0x77, 0x77, 0x77) << 1.0;
        QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(0x01, 0x76, 0xd3) << 4.63;
        QTest::newRow("mid grey on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    }
    void ratio() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, expected);
        // The table holds ratios rounded to two decimals, so an exact comparison would fail; the
        // tolerance still tells 4.54 from 4.56.
        QVERIFY2(qAbs(OrivexQmlTheme::contrastRatio(a, b) - expected) < 0.01,
                 qPrintable(QString::number(OrivexQmlTheme::contrastRatio(a, b))));
        QCOMPARE(OrivexQmlTheme::contrastRatio(a, b), OrivexQmlTheme::contrastRatio(b, a));
    }

    void readableOnPicksTheBetterOfWhiteAndBlack_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("dark blue") << QColor(0x03, 0x2d, 0x60) << QColor(Qt::white);
        QTest::newRow("light yellow") << QColor(0xf9, 0xe3, 0xb6) << QColor(Qt::black);
        // The closest of the three cases: white reaches about 3.9:1 on this red and black about
        // 5.4:1, so black is expected.
        QTest::newRow("bright red") << QColor(0xec, 0x41, 0x52) << QColor(Qt::black);
    }
    void readableOnPicksTheBetterOfWhiteAndBlack() {
        QFETCH(QColor, background);
        QFETCH(QColor, expected);
        QCOMPARE(OrivexQmlTheme::readableOn(background), expected);
    }

    // The rows carry functions instead of colours: the palette depends on the mode, which is set
    // when a row runs, not while this table is built.
    void pairsMeetTheirMinimum_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<Pick>("foreground");
        QTest::addColumn<Pick>("background");
        QTest::addColumn<double>("minimum");
        const double text = 4.5;
        const double control = 3.0;
        struct Pair {
            const char* name;
            Pick foreground;
            Pick background;
            double minimum;
        };
        // brandFill stands on both sides: as the ground under its label it needs the text minimum,
        // as a shape on the page the control minimum. The send arrow is a glyph, so onAccent1 on
        // plain accent1 has to reach just 3:1 there.
        const QList<Pair> pairs{
            {"body text", [](auto& p) { return p.onSurface1; }, [](auto& p) { return p.surface1; }, text},
            {"secondary text", [](auto& p) { return p.onSurface2; }, [](auto& p) { return p.surface1; },
             text},
            {"user bubble text", [](auto& p) { return p.onSurface1; },
             [](auto& p) { return p.accentContainer1; }, text},
            {"PDF card name", [](auto& p) { return p.onSurface1; }, [](auto& p) { return p.accent5; }, text},
            {"PDF card label", [](auto& p) { return p.onSurface2; }, [](auto& p) { return p.surface2; },
             text},
            {"PDF badge", [](auto& p) { return OrivexQmlTheme::readableOn(p.error1); },
             [](auto& p) { return p.error1; }, text},
            {"brand button label", [](auto& p) { return p.onAccent1; }, brandFill, text},
            {"brand button on the page", brandFill, [](auto& p) { return p.surface1; }, control},
            {"remove glyph", [](auto& p) { return OrivexQmlTheme::readableOn(p.onSurface3); },
             [](auto& p) { return p.onSurface3; }, control},
            {"focus ring", [](auto& p) { return p.accent1; }, [](auto& p) { return p.surface1; }, control},
            {"send button", [](auto& p) { return p.accent1; }, [](auto& p) { return p.surface1; }, control},
            {"send arrow", [](auto& p) { return p.onAccent1; }, [](auto& p) { return p.accent1; }, control},
            {"form submit label", [](auto& p) { return p.surface1; }, [](auto& p) { return p.accent1; },
             text},
        };
        // Thirteen pairs in two modes give 26 rows, named like "body text, dark", so a failure
        // tells which palette broke.
        for (const bool dark : {false, true}) {
            for (const Pair& pair : pairs) {
                QTest::addRow("%s, %s", pair.name, dark ? "dark" : "light")
                    << dark << pair.foreground << pair.background << pair.minimum;
            }
        }
    }
    void pairsMeetTheirMinimum() {
        QFETCH(bool, dark);
        QFETCH(Pick, foreground);
        QFETCH(Pick, background);
        QFETCH(double, minimum);
        // Both colours come from this one palette, so a light foreground is never measured against
        // a dark background.
        const OrivexPalette palette = paletteOf(dark);
        const QColor fg = foreground(palette);
        const QColor bg = background(palette);
        const double ratio = OrivexQmlTheme::contrastRatio(fg, bg);
        // The message gives the measured colours, for example "#767676 on #ffffff: 4.54:1". The
        // two names are filled in by one arg() call, the ratio by the next.
        QVERIFY2(
            ratio >= minimum,
            qPrintable(QStringLiteral("%1 on %2: %3:1").arg(fg.name(), bg.name()).arg(ratio, 0, 'f', 2)));
    }

    // A sheet's edge against the dimmed page: its border against the sheet
    // colour in the dark palette, where nothing else marks it.
    void darkSheetEdgeIsVisible() {
        // Asks for the dark palette itself, so the result does not depend on the mode an earlier
        // test left behind.
        const OrivexPalette palette = paletteOf(true);
        QVERIFY(OrivexQmlTheme::contrastRatio(palette.border1, palette.surface1) >= 3.0);
    }
};

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
