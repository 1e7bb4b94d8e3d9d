/*
 * Checks how DestinationFactory turns a URL, a JSON text or a page type with attributes into a
 * destination, and which inputs yield a null pointer instead. The table-driven slots pass one row
 * at a time to the factory, reduce the result to a label with kindOf, then compare fields through
 * the typed cast as. Refused input becomes the label none, so the tables can hold accepted and
 * refused cases side by side. The last two slots use no tables and cover the org: the factory
 * wraps the destination it built, while a quick action reports no org even when given one.
 */
#include "data/DestinationFactory.h"

#include <QtTest>

using namespace Orivex;

namespace {
// Gives null for a null destination as well as for one of another type, so the result doubles as a
// type test.
template <typename T> std::shared_ptr<const T> as(const Kestrin::DestinationPtr& destination) {
    return std::dynamic_pointer_cast<const T>(destination);
}

// The first cast that succeeds decides the label, so a type derived from one tested earlier would
// get the earlier label. Null is tested first because it would otherwise end up as other.
QString kindOf(const Kestrin::DestinationPtr& destination) {
    if (!destination)
        return QStringLiteral("none");
    if (as<Kestrin::Record>(destination))
        return QStringLiteral("record");
    if (as<Kestrin::ObjectHome>(destination))
        return QStringLiteral("objectHome");
    if (as<Kestrin::Link>(destination))
        return QStringLiteral("link");
    if (as<Kestrin::PageReferenceDestination>(destination))
        return QStringLiteral("pageReference");
    if (as<OrgDestinationWrapper>(destination))
        return QStringLiteral("orgWrapper");
    return QStringLiteral("other");
}
} // namespace

// Qt Test pairs a slot with the one of the same name plus _data, and calls the test slot once per
// row. Renaming one of a pair alone would leave QFETCH without its columns.
class TestDestinations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linkDestinations_data();
    void linkDestinations();
    void pageReferenceParsing_data();
    void pageReferenceParsing();
    void pageTypes_data();
    void pageTypes();
    void orgWrapsEveryDestination();
    void quickActionKeepsNoOrg();
};

// Each row fills the five columns in the order declared here. The recordId and type columns are
// compared for record rows alone, where an empty type means that the record has no type.
void TestDestinations::linkDestinations_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("recordId");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantMap>("attributes");

    QTest::newRow("flarion record path")
        << QStringLiteral("https://acme.my.example.com/flarion/r/Account/001xx000003DGb2AAG/view")
        << QStringLiteral("record") << QStringLiteral("001xx000003DGb2AAG") << QStringLiteral("Account")
        << QVariantMap{{QStringLiteral("recordId"), QStringLiteral("001xx000003DGb2AAG")},
                       {QStringLiteral("objectApiName"), QStringLiteral("Account")},
                       {QStringLiteral("actionName"), QStringLiteral("view")}};
    // The action is not cut at the question mark: everything after the last slash, edit?x=1, is
    // expected.
    QTest::newRow("action runs to the end, query included")
        << QStringLiteral("https://acme.my.example.com/flarion/r/Contact/003xx000004TmiQAAS/edit?x=1")
        << QStringLiteral("record") << QStringLiteral("003xx000004TmiQAAS") << QStringLiteral("Contact")
        << QVariantMap{{QStringLiteral("recordId"), QStringLiteral("003xx000004TmiQAAS")},
                       {QStringLiteral("objectApiName"), QStringLiteral("Contact")},
                       {QStringLiteral("actionName"), QStringLiteral("edit?x=1")}};
    // Away from the record path, a long enough segment counts as an id. This one has 16 characters
    // and is kept whole; the URL names no object, so there is no type and recordId is the sole
    // attribute.
    QTest::newRow("id-only path segment of 16")
        << QStringLiteral("https://acme.example.com/x/006xx000001a2b3A") << QStringLiteral("record")
        << QStringLiteral("006xx000001a2b3A") << QString()
        << QVariantMap{{QStringLiteral("recordId"), QStringLiteral("006xx000001a2b3A")}};
    // The match need not end where the segment ends: of the 20 letters a to t, the 18 from a to r
    // are taken and the rest dropped.
    QTest::newRow("segment of 20 takes first 18")
        << QStringLiteral("https://acme.example.com/x/abcdefghijklmnopqrst") << QStringLiteral("record")
        << QStringLiteral("abcdefghijklmnopqr") << QString()
        << QVariantMap{{QStringLiteral("recordId"), QStringLiteral("abcdefghijklmnopqr")}};
    // The search for an id also covers the host. Its first label has 21 characters, so the leading
    // 18, averyveryverylongh, become the id of a record.
    QTest::newRow("long host name is a record id")
        << QStringLiteral("https://averyveryverylonghost.example.com/about") << QStringLiteral("record")
        << QStringLiteral("averyveryverylongh") << QString()
        << QVariantMap{{QStringLiteral("recordId"), QStringLiteral("averyveryverylongh")}};
    QTest::newRow("ordinary web page")
        << QStringLiteral("https://www.example.com/docs/help") << QStringLiteral("link") << QString()
        << QString()
        << QVariantMap{{QStringLiteral("url"), QStringLiteral("https://www.example.com/docs/help")}};
    QTest::newRow("mail link") << QStringLiteral("mailto:jane.doe@acme.example") << QStringLiteral("link")
                               << QString() << QString()
                               << QVariantMap{{QStringLiteral("url"),
                                               QStringLiteral("mailto:jane.doe@acme.example")}};
    QTest::newRow("script link is refused") << QStringLiteral("javascript:alert(1)") << QStringLiteral("none")
                                            << QString() << QString() << QVariantMap();
    QTest::newRow("file link is refused") << QStringLiteral("file:///etc/hosts") << QStringLiteral("none")
                                          << QString() << QString() << QVariantMap();
}

void TestDestinations::linkDestinations() {
    QFETCH(QString, url);
    QFETCH(QString, kind);
    QFETCH(QString, recordId);
    QFETCH(QString, type);
    QFETCH(QVariantMap, attributes);
    const auto destination = DestinationFactory::linkDestination(QUrl(url));
    // A failed comparison leaves the slot, so the casts below run on a result already known to
    // have the expected type and can be dereferenced.
    QCOMPARE(kindOf(destination), kind);
    if (kind == QLatin1String("record")) {
        const auto record = as<Kestrin::Record>(destination);
        QCOMPARE(record->id, recordId);
        // Keeps an absent type apart from an empty one: a record that held an empty string here
        // would fail.
        QCOMPARE(record->type, type.isEmpty() ? std::nullopt : std::optional<QString>(type));
        QCOMPARE(record->attributes, attributes);
        QVERIFY(!record->state);
        QVERIFY(!record->original());
    } else if (kind == QLatin1String("link")) {
        const auto link = as<Kestrin::Link>(destination);
        QCOMPARE(link->url, QUrl(url));
        QCOMPARE(link->attributes, attributes);
    }
}

void TestDestinations::pageReferenceParsing_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("kind");

    QTest::newRow("record")
        << QStringLiteral(
               R"({"type":"standard__recordPage","attributes":{"recordId":"001A","objectApiName":"Account"}})")
        << QStringLiteral("record");
    QTest::newRow("array") << QStringLiteral(R"([{"type":"standard__recordPage"}])")
                           << QStringLiteral("none");
    QTest::newRow("invalid JSON") << QStringLiteral(R"({"type":)") << QStringLiteral("none");
    QTest::newRow("type is a number")
        << QStringLiteral(R"({"type":5,"attributes":{}})") << QStringLiteral("none");
    // The string contains a valid encoded object with a recordId, yet it is not decoded: the
    // record page finds no id and is refused. In the next row a type without required attributes
    // accepts a string.
    QTest::newRow("attributes as a string, record page")
        << QStringLiteral(
               "{\"type\":\"standard__recordPage\",\"attributes\":\"{\\\"recordId\\\":\\\"001A\\\"}\"}")
        << QStringLiteral("none");
    QTest::newRow("attributes as a string, unknown type")
        << QStringLiteral(R"({"type":"comm__namedPage","attributes":"x"})")
        << QStringLiteral("pageReference");
    QTest::newRow("state kept")
        << QStringLiteral(R"({"type":"standard__objectPage","attributes":{"objectApiName":"Case"},)"
                          R"("state":{"filterName":"Recent"}})")
        << QStringLiteral("objectHome");
}

void TestDestinations::pageReferenceParsing() {
    QFETCH(QString, json);
    QFETCH(QString, kind);
    const auto destination = DestinationFactory::create(json, std::nullopt, nullptr);
    QCOMPARE(kindOf(destination), kind);
    // The expected values are fixed here and not in the table, so a new row that yields an
    // ObjectHome must also use Case and this state, or the values must become columns.
    if (const auto home = as<Kestrin::ObjectHome>(destination)) {
        QCOMPARE(home->type, QStringLiteral("Case"));
        QCOMPARE(home->state, std::optional<QVariantMap>(
                                  QVariantMap{{QStringLiteral("filterName"), QStringLiteral("Recent")}}));
    }
    // Empty attributes prove that the string "x" was dropped and not stored under some key.
    if (const auto reference = as<Kestrin::PageReferenceDestination>(destination)) {
        QCOMPARE(reference->type, QStringLiteral("comm__namedPage"));
        QVERIFY(reference->attributes.isEmpty());
    }
}

// Three types need an attribute: recordId for a record, objectApiName for an object page and url
// for a web page. Without a usable one the result is null; the other types become page references,
// even with no attributes.
void TestDestinations::pageTypes_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantMap>("attributes");
    QTest::addColumn<QString>("kind");

    QTest::newRow("record without id")
        << QStringLiteral("standard__recordPage")
        << QVariantMap{{QStringLiteral("objectApiName"), QStringLiteral("Account")}}
        << QStringLiteral("none");
    QTest::newRow("record id not a string")
        << QStringLiteral("standard__recordPage") << QVariantMap{{QStringLiteral("recordId"), 5}}
        << QStringLiteral("none");
    QTest::newRow("object home") << QStringLiteral("standard__objectPage")
                                 << QVariantMap{{QStringLiteral("objectApiName"),
                                                 QStringLiteral("Opportunity")}}
                                 << QStringLiteral("objectHome");
    QTest::newRow("object home without name")
        << QStringLiteral("standard__objectPage") << QVariantMap() << QStringLiteral("none");
    QTest::newRow("web page") << QStringLiteral("standard__webPage")
                              << QVariantMap{{QStringLiteral("url"),
                                              QStringLiteral("https://example.com/a?b=1")}}
                              << QStringLiteral("link");
    QTest::newRow("web page without url")
        << QStringLiteral("standard__webPage") << QVariantMap() << QStringLiteral("none");
    QTest::newRow("web page with unparsable url")
        << QStringLiteral("standard__webPage")
        << QVariantMap{{QStringLiteral("url"), QStringLiteral("http://[::1")}} << QStringLiteral("none");
    QTest::newRow("known other type") << QStringLiteral("standard__namedPage")
                                      << QVariantMap{{QStringLiteral("pageName"), QStringLiteral("home")}}
                                      << QStringLiteral("pageReference");
    QTest::newRow("unknown type") << QStringLiteral("custom__thing") << QVariantMap()
                                  << QStringLiteral("pageReference");
}

void TestDestinations::pageTypes() {
    QFETCH(QString, type);
    QFETCH(QVariantMap, attributes);
    QFETCH(QString, kind);
    const auto original = std::make_shared<Kestrin::ObjectHome>(QStringLiteral("Origin"));
    const auto destination =
        DestinationFactory::create(type, attributes, std::nullopt, std::nullopt, original);
    QCOMPARE(kindOf(destination), kind);
    if (destination) {
        // Pointers are compared, so the factory has to hand on this very object and not an equal
        // copy. The explicit DestinationPtr gives both sides of QCOMPARE the same type.
        QCOMPARE(destination->original(), Kestrin::DestinationPtr(original));
        if (const auto reference = as<Kestrin::PageReferenceDestination>(destination))
            QCOMPARE(reference->type, type);
        if (const auto link = as<Kestrin::Link>(destination))
            QCOMPARE(link->url, QUrl(QStringLiteral("https://example.com/a?b=1")));
    }
}

// With an org, the result is a wrapper whose original() is the built destination, so reaching the
// record takes two casts: first to the wrapper, then on its original.
void TestDestinations::orgWrapsEveryDestination() {
    const Kestrin::Org org{QStringLiteral("00Dxx0000001gPL"), false};
    const auto wrapped = DestinationFactory::create(
        QStringLiteral("standard__recordPage"),
        QVariantMap{{QStringLiteral("recordId"), QStringLiteral("001A")}}, std::nullopt, org, nullptr);
    const auto wrapper = as<OrgDestinationWrapper>(wrapped);
    QVERIFY(wrapper);
    QCOMPARE(wrapper->org()->id, org.id);
    const auto inner = as<Kestrin::Record>(wrapper->original());
    QVERIFY(inner);
    QCOMPARE(inner->id, QStringLiteral("001A"));

    const auto fromJson = DestinationFactory::create(
        QStringLiteral("{\"type\":\"standard__webPage\",\"attributes\":{\"url\":\"https://example.com\"}}"),
        org, nullptr);
    QVERIFY(as<Kestrin::Link>(as<OrgDestinationWrapper>(fromJson)->original()));

    // The recordId is missing, so there is nothing to wrap. The result is null and not a wrapper
    // around null, which lets callers test the outer pointer alone.
    QVERIFY(
        !DestinationFactory::create(QStringLiteral("standard__recordPage"), {}, std::nullopt, org, nullptr));
}

void TestDestinations::quickActionKeepsNoOrg() {
    const auto target = std::make_shared<Kestrin::Record>(QStringLiteral("001A"), QStringLiteral("Account"));
    const auto action = makeQuickAction(QStringLiteral("Account.LogACall"), {{QStringLiteral("a"), 1}},
                                        target, Kestrin::Org{QStringLiteral("00D"), true}, nullptr);
    QCOMPARE(action->actionName, QStringLiteral("Account.LogACall"));
    QCOMPARE(action->target->id, QStringLiteral("001A"));
    QCOMPARE(action->attributes.value(QStringLiteral("a")), QVariant(1));
    // This calls the free function org, which no local variable hides here, unlike in the slot
    // above. It has to come back empty although an Org was passed to makeQuickAction.
    QVERIFY(!org(*action));
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDestinations)
#include "tst_destinations.moc"
