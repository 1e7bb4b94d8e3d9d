/*
 * Checks the rules that turn loosely typed field data into display text, fill in the defaults of a
 * page context and parse access modes. Field data comes in two forms: QVariant maps go through the
 * free functions displayValue and displayName, while parsed JSON objects have their own members,
 * with a different rule for an empty display value. Each table slot runs one row through the code
 * and compares the outcome with the expected columns. An invalid QVariant in such a column stands
 * for no result, which keeps it apart from an empty string.
 */
#include "data/JSONDecoding.h"
#include "data/OrivexDataProviding.h"
#include "data/OrivexPageContext.h"
#include "data/RecordFieldDisplayValues.h"
#include "data/UntypedJSON.h"
#include "support/HttpTestServer.h"

#include <QtTest>

using namespace Orivex;

namespace {
// An invalid argument leaves its key out of the map altogether, so a row can describe a field with
// no value or no displayValue, as opposed to one that is present but empty.
QVariantMap fieldValue(const QVariant& value, const QVariant& display = QVariant()) {
    QVariantMap map;
    if (value.isValid())
        map.insert(QStringLiteral("value"), value);
    if (display.isValid())
        map.insert(QStringLiteral("displayValue"), display);
    return map;
}
} // namespace

class TestDisplayValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void displayValueOfOneField_data();
    void displayValueOfOneField();
    void displayNameOverValues_data();
    void displayNameOverValues();
    void uiapiDisplayText_data();
    void uiapiDisplayText();
    void uiapiRecordDisplayName();
    void pageContext_data();
    void pageContext();
    void accessModes();
};

void TestDisplayValues::displayValueOfOneField_data() {
    // The column type is QVariant so that one table can hold strings, maps, numbers and nothing.
    // Row values are wrapped explicitly because Qt Test requires the streamed type to match the
    // column type.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("absent") << QVariant() << QVariant();
    QTest::newRow("string") << QVariant(QStringLiteral("Acme")) << QVariant(QStringLiteral("Acme"));
    QTest::newRow("empty string") << QVariant(QString()) << QVariant(QString());
    QTest::newRow("display value wins")
        << QVariant(fieldValue(QStringLiteral("raw"), QStringLiteral("Shown")))
        << QVariant(QStringLiteral("Shown"));
    // An empty displayValue counts as missing, so raw is used. An empty value, in contrast, is a
    // result of its own, as the row with a null display value and an empty string value shows.
    QTest::newRow("empty display value falls back to value")
        << QVariant(fieldValue(QStringLiteral("raw"), QString())) << QVariant(QStringLiteral("raw"));
    // The fallback accepts strings only: 42 is not formatted as text, so the field has no display
    // value.
    QTest::newRow("null display value, number value") << QVariant(fieldValue(42, jsonNull())) << QVariant();
    QTest::newRow("null display value, empty string value")
        << QVariant(fieldValue(QString(), jsonNull())) << QVariant(QString());
    QTest::newRow("number") << QVariant(12.5) << QVariant();
    QTest::newRow("boolean") << QVariant(true) << QVariant();
    QTest::newRow("list") << QVariant(QVariantList{QStringLiteral("a")}) << QVariant();
}

void TestDisplayValues::displayValueOfOneField() {
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    const auto text = displayValue(value);
    QCOMPARE(text ? QVariant(*text) : QVariant(), expected);
}

// The parts are trimmed, blank or absent ones are skipped, and the rest are joined with one space.
// If nothing remains, the field called Name is tried, and without it there is no result.
void TestDisplayValues::displayNameOverValues_data() {
    QTest::addColumn<QStringList>("nameFields");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QVariant>("expected");

    const QStringList firstLast{QStringLiteral("FirstName"), QStringLiteral("LastName")};
    QTest::newRow("both parts")
        << firstLast
        << QVariantMap{{QStringLiteral("FirstName"), fieldValue(QStringLiteral("Jane"))},
                       {QStringLiteral("LastName"), fieldValue(QStringLiteral("Doe"))}}
        << QVariant(QStringLiteral("Jane Doe"));
    QTest::newRow("only the second part")
        << firstLast << QVariantMap{{QStringLiteral("LastName"), QStringLiteral("Doe")}}
        << QVariant(QStringLiteral("Doe"));
    QTest::newRow("blank parts fall back to Name")
        << firstLast
        << QVariantMap{{QStringLiteral("FirstName"), QStringLiteral(" \t")},
                       {QStringLiteral("Name"), fieldValue(QVariant(), QStringLiteral("Acme"))}}
        << QVariant(QStringLiteral("Acme"));
    QTest::newRow("no parts and no Name") << firstLast << QVariantMap() << QVariant();
    // Trimming takes off the no-break space at the end but keeps the leading newline.
    // QString::trimmed would remove both, so it cannot replace the trimming used by displayName.
    QTest::newRow("line breaks are not trimmed")
        << QStringList{QStringLiteral("Title")}
        << QVariantMap{{QStringLiteral("Title"), QStringLiteral("\nCEO\u00A0")}}
        << QVariant(QStringLiteral("\nCEO"));
    QTest::newRow("number parts are skipped")
        << QStringList{QStringLiteral("Code"), QStringLiteral("Name")}
        << QVariantMap{{QStringLiteral("Code"), fieldValue(7)},
                       {QStringLiteral("Name"), fieldValue(QStringLiteral("Widget"))}}
        << QVariant(QStringLiteral("Widget"));
}

void TestDisplayValues::displayNameOverValues() {
    QFETCH(QStringList, nameFields);
    QFETCH(QVariantMap, values);
    QFETCH(QVariant, expected);
    const auto name = displayName(nameFields, values);
    QCOMPARE(name ? QVariant(*name) : QVariant(), expected);
}

void TestDisplayValues::uiapiDisplayText_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("display value") << QByteArray(R"({"value":"x","displayValue":"X"})")
                                   << QVariant(QStringLiteral("X"));
    // Here the empty displayValue is returned as it is, whereas displayValue on a map would go on
    // to "x". Sharing one implementation between the two would break one of these tables.
    QTest::newRow("empty display value wins")
        << QByteArray(R"({"value":"x","displayValue":""})") << QVariant(QString());
    QTest::newRow("string value") << QByteArray(R"({"value":"x","displayValue":null})")
                                  << QVariant(QStringLiteral("x"));
    QTest::newRow("number value") << QByteArray(R"({"value":3})") << QVariant();
}

void TestDisplayValues::uiapiDisplayText() {
    QFETCH(QByteArray, json);
    QFETCH(QVariant, expected);
    const auto text = OrivexUIAPIFieldValues::fromJson(parseJSON(json)).displayText();
    QCOMPARE(text ? QVariant(*text) : QVariant(), expected);
}

void TestDisplayValues::uiapiRecordDisplayName() {
    const auto contact = OrivexUIAPIRecord::fromJson(
        parseJSON(readKitResource(QStringLiteral("mockdata/Record_003xx000004TmiQAAS.json"))));
    QCOMPARE(contact.displayName({QStringLiteral("FirstName"), QStringLiteral("LastName")}),
             std::optional<QString>(QStringLiteral("Jane Doe")));
    // No such field exists in the record, yet a name is still found, so the member falls back in
    // the same way as the free function.
    QCOMPARE(contact.displayName({QStringLiteral("Missing")}),
             std::optional<QString>(QStringLiteral("Jane Doe")));

    const auto numbered = OrivexUIAPIRecord::fromJson(parseJSON(
        R"({"apiName":"Case","childRelationships":{},"eTag":"e","weakEtag":1,"id":"500A",)"
        R"("fields":{"CaseNumber":{"value":1001},"Subject":{"value":"Broken widget","displayValue":null}}})"));
    // The number 1001 is skipped and the null displayValue of Subject gives way to its value.
    QCOMPARE(numbered.displayName({QStringLiteral("CaseNumber"), QStringLiteral("Subject")}),
             std::optional<QString>(QStringLiteral("Broken widget")));
    // With the number skipped and no Name field in this record, nothing is left to fall back on.
    QCOMPARE(numbered.displayName({QStringLiteral("CaseNumber")}), std::nullopt);
}

// Covers how missing attributes are derived. A string recordId makes the page type
// standard__recordPage, otherwise it is standard__objectPage; the action is then home for an
// object page and view for the other types listed. An explicit pageType or actionName takes
// precedence.
void TestDisplayValues::pageContext_data() {
    QTest::addColumn<QVariantMap>("attributes");
    QTest::addColumn<QVariant>("recordId");
    QTest::addColumn<QString>("pageType");
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<QVariant>("pageName");

    QTest::newRow("empty") << QVariantMap() << QVariant() << QStringLiteral("standard__objectPage")
                           << QStringLiteral("home") << QVariant();
    QTest::newRow("record id") << QVariantMap{{QStringLiteral("recordId"), QStringLiteral("001A")}}
                               << QVariant(QStringLiteral("001A")) << QStringLiteral("standard__recordPage")
                               << QStringLiteral("view") << QVariant();
    // A recordId that is not a string is treated as absent, so it does not turn the page into a
    // record page either.
    QTest::newRow("numeric record id")
        << QVariantMap{{QStringLiteral("recordId"), 42}} << QVariant()
        << QStringLiteral("standard__objectPage") << QStringLiteral("home") << QVariant();
    // The default action follows the page type and not the presence of an id: the recordId is
    // still reported, but the action is home and not view.
    QTest::newRow("object page with record id")
        << QVariantMap{{QStringLiteral("recordId"), QStringLiteral("001A")},
                       {QStringLiteral("pageType"), QStringLiteral("standard__objectPage")}}
        << QVariant(QStringLiteral("001A")) << QStringLiteral("standard__objectPage")
        << QStringLiteral("home") << QVariant();
    QTest::newRow("other page type") << QVariantMap{{QStringLiteral("pageType"),
                                                     QStringLiteral("standard__namedPage")},
                                                    {QStringLiteral("pageName"), QStringLiteral("Home")}}
                                     << QVariant() << QStringLiteral("standard__namedPage")
                                     << QStringLiteral("view") << QVariant(QStringLiteral("Home"));
    QTest::newRow("explicit action") << QVariantMap{{QStringLiteral("actionName"), QStringLiteral("edit")}}
                                     << QVariant() << QStringLiteral("standard__objectPage")
                                     << QStringLiteral("edit") << QVariant();
    QTest::newRow("keys are case-sensitive")
        << QVariantMap{{QStringLiteral("RecordId"), QStringLiteral("001A")}} << QVariant()
        << QStringLiteral("standard__objectPage") << QStringLiteral("home") << QVariant();
}

void TestDisplayValues::pageContext() {
    QFETCH(QVariantMap, attributes);
    QFETCH(QVariant, recordId);
    QFETCH(QString, pageType);
    QFETCH(QString, actionName);
    QFETCH(QVariant, pageName);
    const OrivexPageContext context(QStringLiteral("Sales"), QStringLiteral("Account"), attributes);
    QCOMPARE(context.appName(), std::optional<QString>(QStringLiteral("Sales")));
    QCOMPARE(context.objectApiName(), QStringLiteral("Account"));
    QCOMPARE(context.recordId() ? QVariant(*context.recordId()) : QVariant(), recordId);
    QCOMPARE(context.pageType(), std::optional<QString>(pageType));
    QCOMPARE(context.actionName(), std::optional<QString>(actionName));
    QCOMPARE(context.pageName() ? QVariant(*context.pageName()) : QVariant(), pageName);
}

void TestDisplayValues::accessModes() {
    QCOMPARE(orivexAccessMode(QStringLiteral("View")),
             std::optional<OrivexAccessMode>(OrivexAccessMode::View));
    QCOMPARE(orivexAccessMode(QStringLiteral("Create")),
             std::optional<OrivexAccessMode>(OrivexAccessMode::Create));
    QCOMPARE(rawValue(OrivexAccessMode::Edit), QStringLiteral("Edit"));
    // Parsing needs an exact match: case is not folded, the trailing space is not trimmed, and
    // empty text has no default mode.
    for (const QString& text :
         {QStringLiteral("view"), QStringLiteral("VIEW"), QString(), QStringLiteral("View ")})
        QVERIFY(!orivexAccessMode(text));
}

QTEST_GUILESS_MAIN(TestDisplayValues)
#include "tst_displayvalues.moc"
