#include "data/SupportedLocales.h"

#include <QtTest>

using namespace Orivex;

class TestLocales : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listIsFixed();
    void parsesIdentifiers_data();
    void parsesIdentifiers();
    void bestSupportedLocale_data();
    void bestSupportedLocale();
    void absentLocaleGivesDefault();
};

void TestLocales::listIsFixed() {
    const auto& locales = supportedLocales();
    QCOMPARE(locales.size(), 23);
    QCOMPARE(locales.first().identifier, QStringLiteral("en_US"));
    QCOMPARE(locales.at(7).identifier, QStringLiteral("es_MX"));
    QCOMPARE(locales.last().identifier, QStringLiteral("ar"));
    QCOMPARE(locales.at(3).region, std::nullopt);
    QCOMPARE(defaultSupportedLocale().identifier, QStringLiteral("en_US"));
}

void TestLocales::parsesIdentifiers_data() {
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("region");
    QTest::newRow("language only, no inferred region")
        << QStringLiteral("fr") << QStringLiteral("fr") << QString();
    QTest::newRow("underscore") << QStringLiteral("en_GB") << QStringLiteral("en") << QStringLiteral("GB");
    QTest::newRow("hyphen") << QStringLiteral("pt-AO") << QStringLiteral("pt") << QStringLiteral("AO");
    QTest::newRow("script skipped") << QStringLiteral("zh_Hant_TW") << QStringLiteral("zh")
                                    << QStringLiteral("TW");
    QTest::newRow("script without region") << QStringLiteral("zh-Hans") << QStringLiteral("zh") << QString();
    QTest::newRow("numeric region") << QStringLiteral("es_419") << QStringLiteral("es")
                                    << QStringLiteral("419");
    QTest::newRow("posix suffix") << QStringLiteral("de_AT.UTF-8") << QStringLiteral("de")
                                  << QStringLiteral("AT");
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestLocales::parsesIdentifiers() {
    QFETCH(QString, identifier);
    QFETCH(QString, language);
    QFETCH(QString, region);
    const auto locale = SupportedLocale::fromIdentifier(identifier);
    QCOMPARE(locale.languageCode.value_or(QString()), language);
    QCOMPARE(locale.languageCode.has_value(), !language.isNull());
    QCOMPARE(locale.region.value_or(QString()), region);
    QCOMPARE(locale.region.has_value(), !region.isNull());
}

void TestLocales::bestSupportedLocale_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en_GB exact") << QStringLiteral("en_GB") << QStringLiteral("en_GB");
    QTest::newRow("en_US exact") << QStringLiteral("en_US") << QStringLiteral("en_US");
    QTest::newRow("en_IN falls back") << QStringLiteral("en_IN") << QStringLiteral("en_US");
    QTest::newRow("en without region falls back") << QStringLiteral("en") << QStringLiteral("en_US");
    QTest::newRow("fr both regions absent") << QStringLiteral("fr") << QStringLiteral("fr");
    QTest::newRow("fr_BE language only") << QStringLiteral("fr_BE") << QStringLiteral("fr");
    QTest::newRow("fr_CA exact") << QStringLiteral("fr_CA") << QStringLiteral("fr_CA");
    QTest::newRow("es_MX exact") << QStringLiteral("es_MX") << QStringLiteral("es_MX");
    QTest::newRow("es_ES language only") << QStringLiteral("es_ES") << QStringLiteral("es");
    QTest::newRow("es_AR language only") << QStringLiteral("es_AR") << QStringLiteral("es");
    QTest::newRow("pt_BR exact") << QStringLiteral("pt_BR") << QStringLiteral("pt_BR");
    QTest::newRow("pt_AO no regionless entry") << QStringLiteral("pt_AO") << QStringLiteral("en_US");
    QTest::newRow("pt no regionless entry") << QStringLiteral("pt") << QStringLiteral("en_US");
    QTest::newRow("zh TW any script") << QStringLiteral("zh_Hans_TW") << QStringLiteral("zh_TW");
    QTest::newRow("zh HK") << QStringLiteral("zh_HK") << QStringLiteral("en_US");
    QTest::newRow("nl_BE") << QStringLiteral("nl_BE") << QStringLiteral("en_US");
    QTest::newRow("nb is not no") << QStringLiteral("nb_NO") << QStringLiteral("en_US");
    QTest::newRow("de_CH") << QStringLiteral("de_CH") << QStringLiteral("de");
    QTest::newRow("unknown language") << QStringLiteral("sw_KE") << QStringLiteral("en_US");
    QTest::newRow("region case is not folded") << QStringLiteral("en_gb") << QStringLiteral("en_US");
    QTest::newRow("no language") << QString() << QStringLiteral("en_US");
}

void TestLocales::bestSupportedLocale() {
    QFETCH(QString, device);
    QFETCH(QString, expected);
    QCOMPARE(Orivex::bestSupportedLocale(SupportedLocale::fromIdentifier(device)).identifier, expected);
}

void TestLocales::absentLocaleGivesDefault() {
    QCOMPARE(Orivex::bestSupportedLocale(std::nullopt).identifier, QStringLiteral("en_US"));
}

QTEST_GUILESS_MAIN(TestLocales)
#include "tst_locales.moc"
