/*
 * Pins down how hex strings turn into colours, malformed ones included. The table gives the
 * expected channels from 0 to 255, and parse() compares them one by one. A last test covers the
 * shared colour constants.
 */
#include "theme/HexColor.h"

#include <QtTest>

using namespace Orivex;

class TestHexColor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<int>("alpha");
        QTest::newRow("six digits with hash") << u"#0176D3"_qs << 1 << 118 << 211 << 255;
        QTest::newRow("lower case, no hash") << u"0176d3"_qs << 1 << 118 << 211 << 255;
        QTest::newRow("three digits") << u"#FFF"_qs << 255 << 255 << 255 << 255;
        // Each digit is doubled: a becomes aa (170), b becomes bb (187), c becomes cc (204).
        QTest::newRow("three digits abc") << u"abc"_qs << 170 << 187 << 204 << 255;
        // The first pair is alpha: 80 is 128, then FF, 00, 00.
        QTest::newRow("eight digits are ARGB") << u"80FF0000"_qs << 255 << 0 << 0 << 128;
        // An unsupported length gives this fixed, nearly transparent colour instead of an error.
        QTest::newRow("five digits") << u"12345"_qs << 1 << 1 << 0 << 1;
        QTest::newRow("empty") << QString() << 1 << 1 << 0 << 1;
        QTest::newRow("lone hash") << u"#"_qs << 1 << 1 << 0 << 1;
        QTest::newRow("six non-digits scan as zero") << u"GGGGGG"_qs << 0 << 0 << 0 << 255;
        QTest::newRow("spaces trimmed with the hash") << u"  #FFFFFF  "_qs << 255 << 255 << 255 << 255;
        // Eight characters, so read as ARGB; the value 0x00FFFFFF leaves alpha at 0.
        QTest::newRow("0x prefix counts as characters") << u"0xFFFFFF"_qs << 255 << 255 << 255 << 0;
        // Six characters, but the scan ends at G with 0x12, which lands in the lowest channel,
        // blue.
        QTest::newRow("scan stops at a non-digit") << u"#12G456"_qs << 0 << 0 << 0x12 << 255;
    }

    void parse() {
        QFETCH(QString, hex);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(int, alpha);
        const QColor color = colorFromHex(hex);
        QCOMPARE(color.red(), red);
        QCOMPARE(color.green(), green);
        QCOMPARE(color.blue(), blue);
        QCOMPARE(color.alpha(), alpha);
    }

    void constantsAreParsedOnce() {
        // Compares addresses: both calls must return the same object, not equal copies.
        QCOMPARE(&colorHexB9B9B9(), &colorHexB9B9B9());
        QCOMPARE(colorHexB9B9B9(), QColor(0xB9, 0xB9, 0xB9));
        QCOMPARE(colorHexDADADA(), QColor(0xDA, 0xDA, 0xDA));
        QCOMPARE(uiColorHex2E844A(), colorHex2E844A());
        QCOMPARE(markdownColorHex0176D3(), colorHex0176d3());
    }
};

QTEST_GUILESS_MAIN(TestHexColor)
#include "tst_hexcolor.moc"
