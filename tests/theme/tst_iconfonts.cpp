/*
 * Checks the icon fonts from the font files up to the drawn pictures. The first tests cover the
 * registered families, the glyph code points and the lookup of icons by number or name. The later
 * ones render icons to images and read single pixels, choosing spots where just the background or
 * just the glyph is expected.
 */
#include "theme/OrivexQmlTheme.h"
#include "theme/QuorIcons.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QtTest>

using namespace Orivex;

namespace {

// Pixels whose alpha is above zero.
int paintedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

} // namespace

class TestIconFonts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fontsAreRegistered() {
        // These three are checked before registerKitFonts() is called, so the icon fonts must be
        // available without it.
        QVERIFY(QuorFont::isAvailable(QuorFont::utilityFontName()));
        QVERIFY(QuorFont::isAvailable(QuorFont::standardFontName()));
        QVERIFY(QuorFont::isAvailable(QuorFont::customFontName()));
        registerKitFonts();
        QVERIFY(QFontDatabase::hasFamily(u"Inter"_qs));
        // Every utility glyph the kit addresses exists in the utility font.
        const QFontMetricsF metrics(QFont(QuorFont::utilityFontName(), 24));
        // Raw values 0 to 228 map to the code points 0xEA01 to 0xEAE5; a new utility icon needs
        // this bound raised.
        for (int i = 0; i < 229; ++i)
            QVERIFY2(metrics.inFontUcs4(0xEA01 + i), qPrintable(QString::number(i)));
        QVERIFY(QFontMetricsF(QFont(QuorFont::standardFontName(), 24)).inFontUcs4(0xEA01 + 100));
        QVERIFY(QFontMetricsF(QFont(QuorFont::customFontName(), 24)).inFontUcs4(0xEA01 + 99));
    }

    void utilityRawValues() {
        QCOMPARE(quorIconUtilTypeFromRawValue(228), QuorIconUtilType::utilityZoomout);
        // 229 is one past the last icon and -1 one before the first; both must give an empty
        // optional, not a cast value.
        QVERIFY(!quorIconUtilTypeFromRawValue(229));
        QVERIFY(!quorIconUtilTypeFromRawValue(-1));
        QCOMPARE(quorGlyph(228), QString(QChar(0xEAE5)));
        QCOMPARE(quorIconUtilTypeName(QuorIconUtilType::utilityNewWindow), u"utilityNewWindow"_qs);
    }

    void namesMapToUtilityIcons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("icon");
        QTest::newRow("slash") << u"utility/down"_qs << int(QuorIconUtilType::utilityDown);
        QTest::newRow("colon") << u"utility:down"_qs << int(QuorIconUtilType::utilityDown);
        QTest::newRow("underscore") << u"utility/new_window"_qs << int(QuorIconUtilType::utilityNewWindow);
        QTest::newRow("dash") << u"utility/new-window"_qs << int(QuorIconUtilType::utilityNewWindow);
        QTest::newRow("alias") << u"utility/sparkles"_qs << int(QuorIconUtilType::utilityOvra);
        QTest::newRow("unknown") << u"utility/no_such_icon"_qs << -1;
    }

    void namesMapToUtilityIcons() {
        QFETCH(QString, name);
        QFETCH(int, icon);
        const auto type = quorIconUtilTypeForName(name);
        // No icon has the raw value -1, so it can stand for "no match" in the table.
        QCOMPARE(type ? int(*type) : -1, icon);
    }

    void utilityIconIsTintedGlyphOnClearGround() {
        const QImage image = QuorIconUtility::image(QuorIconUtilType::utilityClose, std::nullopt, 24);
        QCOMPARE(image.size(), QSize(24, 24));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QVERIFY(paintedPixels(image) > 20);
        // The strongest pixel carries the default icon colour.
        QRgb strongest = 0;
        // Glyph edges are antialiased and partly transparent, so the colour is read from the pixel
        // with the highest alpha, which must be fully opaque.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (qAlpha(image.pixel(x, y)) > qAlpha(strongest))
                    strongest = image.pixel(x, y);
        const QColor colour = QColor::fromRgba(strongest);
        QCOMPARE(colour.alpha(), 255);
        QCOMPARE(colour.rgb(), quorDefaultIconColor().rgb());
    }

    void standardIconIsGlyphOnRoundedSquare() {
        const QImage image = QuorIconStandard::image(28, std::nullopt, std::nullopt, 20);
        QCOMPARE(image.size(), QSize(20, 20));
        // The middle of the top edge lies above the glyph, so it shows the icon's default
        // background, about (129, 153, 175).
        QCOMPARE(QColor(image.pixel(10, 1)).rgb(), QColor::fromRgbF(0.506f, 0.600f, 0.686f).rgb());
        QVERIFY(qAlpha(image.pixel(0, 0)) < 255); // rounded corner
        // Without a given colour the glyph is drawn white. Exact white is counted, which leaves
        // out blended edge pixels, so the bound is low.
        int white = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                white += image.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
        QVERIFY(white > 5);
        QCOMPARE(QuorIconCustom::defaultBackground(65).rgb(), QColor::fromRgbF(0.949f, 0.412f, 0.475f).rgb());
        // The first colour is for the glyph, the second for the background, as the yellow at the
        // top edge shows.
        const QImage given = QuorIconStandard::image(98, QColor(Qt::black), QColor(Qt::yellow), 32);
        QCOMPARE(QColor(given.pixel(16, 1)).rgb(), QColor(Qt::yellow).rgb());
    }
};

// Fonts need a GUI application, so the guiless main would not do here.
QTEST_MAIN(TestIconFonts)
#include "tst_iconfonts.moc"
