#include "theme/IconSize.h"
#include "theme/OrivexQmlTheme.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace Orivex;

class TestIconSize : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromRawValue_data() {
        QTest::addColumn<double>("side");
        QTest::addColumn<int>("expected"); // -1: no size
        QTest::newRow("12") << 12.0 << int(IconSize::xxxSmall);
        QTest::newRow("16") << 16.0 << int(IconSize::xxSmall);
        QTest::newRow("20") << 20.0 << int(IconSize::xSmall);
        QTest::newRow("24") << 24.0 << int(IconSize::small);
        QTest::newRow("32") << 32.0 << int(IconSize::medium);
        QTest::newRow("48") << 48.0 << int(IconSize::large);
        QTest::newRow("64") << 64.0 << int(IconSize::xLarge);
        QTest::newRow("30") << 30.0 << -1;
        QTest::newRow("0") << 0.0 << -1;
        QTest::newRow("-12") << -12.0 << -1;
        QTest::newRow("32.5") << 32.5 << -1;
        QTest::newRow("128") << 128.0 << -1;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << -1;
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << -1;
    }
    void fromRawValue() {
        QFETCH(double, side);
        QFETCH(int, expected);
        const std::optional<IconSize> size = iconSizeFromRawValue(side);
        if (expected < 0) {
            QVERIFY(!size.has_value());
            return;
        }
        QVERIFY(size.has_value());
        QCOMPARE(int(*size), expected);
        QCOMPARE(rawValue(*size), side);
    }

    // Every case, in order, round-trips through its side, and the sides grow.
    void allCasesRoundTripInOrder() {
        qreal previous = 0;
        for (size_t i = 0; i < kAllIconSizes.size(); ++i) {
            const IconSize size = kAllIconSizes[i];
            QCOMPARE(int(size), int(i));
            QVERIFY(rawValue(size) > previous);
            previous = rawValue(size);
            QCOMPARE(iconSizeFromRawValue(rawValue(size)), std::optional<IconSize>(size));
        }
    }

    // The constants QML reads are the sides of the scale.
    void qmlConstantsAreTheScale_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("size");
        QTest::newRow("iconXxxSmall") << u"iconXxxSmall"_qs << int(IconSize::xxxSmall);
        QTest::newRow("iconXxSmall") << u"iconXxSmall"_qs << int(IconSize::xxSmall);
        QTest::newRow("iconXSmall") << u"iconXSmall"_qs << int(IconSize::xSmall);
        QTest::newRow("iconSmall") << u"iconSmall"_qs << int(IconSize::small);
        QTest::newRow("iconMedium") << u"iconMedium"_qs << int(IconSize::medium);
        QTest::newRow("iconLarge") << u"iconLarge"_qs << int(IconSize::large);
        QTest::newRow("iconXLarge") << u"iconXLarge"_qs << int(IconSize::xLarge);
    }
    void qmlConstantsAreTheScale() {
        QFETCH(QString, property);
        QFETCH(int, size);
        const QVariant value = OrivexQmlTheme::instance()->property(property.toLatin1().constData());
        QVERIFY2(value.isValid(), qPrintable(property));
        QCOMPARE(value.toReal(), rawValue(static_cast<IconSize>(size)));
    }
};

QTEST_MAIN(TestIconSize)
#include "tst_iconsize.moc"
