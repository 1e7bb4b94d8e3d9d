/*
 * These tests drive OrivexCitationsViewModel through its ordering, numbering, link insertion,
 * titles, opening and record loading. Small builders make the citations and the model, while a
 * scripted provider, a recording navigation, a memory logger and a recording instrumentation
 * handler capture what the model does to its surroundings. Link insertion is checked twice,
 * against hand-written rows and against a plain second implementation fed with random texts.
 * Several effects arrive only from the event loop, so the tests first check what holds right after
 * a call and then wait for the rest.
 */
#include "ScriptedDataProvider.h"

#include "data/OrivexCitationsViewModel.h"
#include "support/Await.h"
#include "support/RecordingInstrumentation.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBoundaryFinder>
#include <QtTest>
#include <limits>

using namespace Orivex;
using OrivexService::CitedReference;
using OrivexService::InlineReferenceMetadata;
using Type = CitedReference::CitedReferenceType;

namespace {

// Without locations inlineMetadata is not touched, which is how the tests express a citation that
// has no place in the text.
CitedReference citation(const QString& id, Type type, const QString& value, QList<qint64> locations = {},
                        std::optional<QString> recordId = std::nullopt,
                        std::optional<QString> label = std::nullopt) {
    CitedReference c;
    c.id = id;
    c.type = type;
    c.value = value;
    c.recordId = std::move(recordId);
    c.label = std::move(label);
    if (!locations.isEmpty()) {
        QList<InlineReferenceMetadata> metadata;
        for (qint64 location : locations)
            metadata.append(InlineReferenceMetadata{location});
        c.inlineMetadata = metadata;
    }
    return c;
}

CitedReference link(const QString& id, QList<qint64> locations) {
    return citation(id, Type::link, u"https://example.com/"_s + id, std::move(locations));
}

QString marker(int n) {
    return u"[[%1]](citation://%1)"_s.arg(n);
}

std::unique_ptr<OrivexCitationsViewModel> makeModel(QList<CitedReference> citations,
                                                    Kestrin::NavigationPtr navigation = nullptr,
                                                    OrivexDataProvidingPtr provider = nullptr,
                                                    OrivexInstrumentationHandlerPtr handler = nullptr,
                                                    Kestrin::LoggerPtr logger = nullptr) {
    return std::make_unique<OrivexCitationsViewModel>(std::move(citations), true, std::move(provider),
                                                      std::move(logger), std::move(navigation),
                                                      std::move(handler), nullptr);
}

// Used where nothing is expected to happen and so no signal or condition can be waited for; it
// gives posted work time to run.
void spin() {
    QTest::qWait(20);
}

// The insertion written the direct way, with the two address patterns as
// regular expressions and the text rewritten after every insertion: the
// reference the single-pass insertion must agree with.
QString insertedTheDirectWay(const QString& text, const QMap<qint64, QList<int>>& positions) {
    const QRegularExpression markdownLink(uR"(\[[^\]]+\]\([^\)]+\))"_s);
    const QRegularExpression bareURL(
        uR"((https?:\/\/[^\s\)\]\}]+|www\.[^\s\)\]\}]+|[a-zA-Z0-9\.-]+\.[a-zA-Z]{2,}(\/[^\s\)\]\}]*)?))"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Half-open ranges of the addresses in the original text, as start and end offsets. They are
    // never shifted, so they must be compared with original places and not with offsets into the
    // rewritten text.
    QList<std::pair<qsizetype, qsizetype>> ranges;
    for (const QRegularExpression* pattern : {&markdownLink, &bareURL}) {
        for (auto it = pattern->globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            ranges.append({match.capturedStart(), match.capturedEnd()});
        }
    }
    // Merging looks only at the last merged range, so the ranges have to be in order of their
    // start.
    std::sort(ranges.begin(), ranges.end());
    QList<std::pair<qsizetype, qsizetype>> merged;
    for (const auto& range : ranges) {
        // Overlapping and touching ranges become one. In "[a](b)x.com" the ranges 0 to 6 and 6 to
        // 11 merge into 0 to 11, so place 6 is no longer an end and gets no space.
        if (!merged.isEmpty() && range.first <= merged.last().second)
            merged.last().second = std::max(merged.last().second, range.second);
        else
            merged.append(range);
    }
    QString result = text;
    qint64 inserted = 0;
    // QMap iterates in ascending key order, so inserted holds exactly the characters added before
    // the current place. With one-digit markers at 4, 10 and 20, the offsets become 4, 29 and 58.
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        // Tested on the original place before anything is added to it, which keeps the largest
        // qint64 from overflowing in the next sum. A place equal to the text size is allowed and
        // appends.
        if (it.key() < 0 || it.key() > text.size())
            continue;
        const qint64 offset = it.key() + inserted;
        // The start and the end of the text need no boundary check; anywhere else a place that
        // would split a grapheme is dropped together with all its markers.
        if (offset > 0 && offset < result.size()) {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, result);
            finder.setPosition(offset);
            if (!finder.isAtBoundary())
                continue;
        }
        QString m;
        for (int n : it.value())
            m += marker(n);
        // One space goes before the whole run of markers, not before each, and only where an
        // address ends exactly at this place. Otherwise the marker would run on from the address.
        if (std::any_of(merged.cbegin(), merged.cend(), [&](const auto& r) { return r.second == it.key(); }))
            m.prepend(u' ');
        result.insert(offset, m);
        // Counts the added space too, since it is already part of m.
        inserted += m.size();
    }
    return result;
}

} // namespace

Q_DECLARE_METATYPE(QList<QList<qint64>>)

class TestCitations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before each test function and before each data row, so no row starts
    // with bot context left by the one before.
    void init() { resetBotContextForTesting(); }
    void citationsWithInlinePositionsComeFirst();
    void numbersCitationsAndPostsThem();
    void insertsCitationLinks_data();
    void insertsCitationLinks();
    void agreesWithTheDirectInsertion();
    void absentOrEmptyTextGivesNothing();
    void recordIdsFromRecordsThenRecordIds();
    void titlesAndObjectTypesUseFetchedRecords();
    void opensCitationsFromTheEventLoop_data();
    void opensCitationsFromTheEventLoop();
    void openingWithoutNavigationDoesNothing();
    void loadingOpensSheetAndReportsEvenOnFailure_data();
    void loadingOpensSheetAndReportsEvenOnFailure();
};

// The order is stable within both groups: B stays before D although D's place 1 comes earlier in
// the text than B's place 3. Places decide the group, not the rank inside it.
void TestCitations::citationsWithInlinePositionsComeFirst() {
    auto model = makeModel({citation(u"A"_s, Type::record, u"001A"_s), link(u"B"_s, {3}),
                            citation(u"C"_s, Type::record, u"001C"_s), link(u"D"_s, {1})});
    QStringList order;
    for (const auto& c : model->citations())
        order.append(c.id);
    QCOMPARE(order, (QStringList{u"B"_s, u"D"_s, u"A"_s, u"C"_s}));

    model->assignCitationIndexes();
    // The numbers arrive from the event loop, so this has to poll; B has index 1 because it leads
    // the reordered list.
    QTRY_COMPARE(model->citations().first().citationIndex, std::optional<int>(1));
    QCOMPARE(model->citations().first().id, u"B"_s);
}

void TestCitations::numbersCitationsAndPostsThem() {
    auto model = makeModel({link(u"A"_s, {3}), citation(u"B"_s, Type::record, u"001B"_s),
                            citation(u"C"_s, Type::record, u"001C"_s)});
    QSignalSpy spy(model.get(), &OrivexCitationsViewModel::citationsChanged);

    const QMap<qint64, QList<int>> positions = model->assignCitationIndexes();

    // The returned map goes from a place in the text to the numbers shown there. It is complete at
    // once and lists only citations with a place, so B and C are absent.
    QCOMPARE(positions, (QMap<qint64, QList<int>>{{3, {1}}}));
    QVERIFY(!model->citations().first().citationIndex); // applied from the event loop, not during the call
    QVERIFY(spy.wait());
    QList<std::optional<int>> numbers;
    for (const auto& c : model->citations())
        numbers.append(c.citationIndex);
    // Citations without a place share the one number after the inline ones: A takes 1, then B and
    // C both get 2.
    QCOMPARE(numbers, (QList<std::optional<int>>{1, 2, 2}));
    const QVariantList values = model->property("citations").toList();
    QCOMPARE(values.value(2).toMap().value(u"citationIndex"_s).toInt(), 2);

    // A citation can have several places and a place several citations. A is number 1 at 9 and 2,
    // B is number 2 at 2, so place 2 holds 1 and 2 while place 9 holds 1.
    auto twice = makeModel({link(u"A"_s, {9, 2}), link(u"B"_s, {2})});
    QCOMPARE(twice->assignCitationIndexes(), (QMap<qint64, QList<int>>{{2, {1, 2}}, {9, {1}}}));
}

void TestCitations::insertsCitationLinks_data() {
    QTest::addColumn<QString>("text");
    // The outer index picks the citation and the inner list gives its places. In rows where each
    // citation has a place, entry i carries number i + 1.
    QTest::addColumn<QList<QList<qint64>>>("locations");
    QTest::addColumn<QString>("expected");

    // Sixteen characters, so place 15 is just before the full stop and 16 would be the end.
    const QString sixteen = u"Revenue grew 12."_s;
    QTest::newRow("before the full stop")
        << sixteen << QList<QList<qint64>>{{15}} << u"Revenue grew 12"_s + marker(1) + u"."_s;
    QTest::newRow("two at one place, ascending") << sixteen << QList<QList<qint64>>{{15}, {15}}
                                                 << u"Revenue grew 12"_s + marker(1) + marker(2) + u"."_s;
    QTest::newRow("no inline positions") << sixteen << QList<QList<qint64>>{{}} << sixteen;
    // The numbers follow the citation order, not the text order, so the marker at place 4 is 2 and
    // the one at 20 is 1.
    QTest::newRow("shifted by earlier links")
        << u"abcdefghijklmnopqrstuvwxyz"_s << QList<QList<qint64>>{{20}, {4}, {10}}
        << u"abcd"_s + marker(2) + u"efghij"_s + marker(3) + u"klmnopqrst"_s + marker(1) + u"uvwxyz"_s;
    // The address covers 4 to 26, so place 26 is its end. The text's own space after it does not
    // count, and the marker ends up with a space on both sides.
    QTest::newRow("right after a bare URL gets a space")
        << u"See https://acme.example/a and more"_s << QList<QList<qint64>>{{26}}
        << u"See https://acme.example/a "_s + marker(1) + u" and more"_s;
    QTest::newRow("inside a URL gets none")
        << u"See https://acme.example/a and more"_s << QList<QList<qint64>>{{10}}
        << u"See https:"_s + marker(1) + u"//acme.example/a and more"_s;
    // The link runs from 5 to 35, while the bare address inside it stops at 34, before the closing
    // bracket. Only the end of the outer link matters here.
    QTest::newRow("right after a Markdown link gets a space")
        << u"Read [the doc](https://x.example/d) now"_s << QList<QList<qint64>>{{35}}
        << u"Read [the doc](https://x.example/d) "_s + marker(1) + u" now"_s;
    // A skipped citation keeps its number: the first one, at 9, is past the five characters and
    // vanishes, and the appended marker is still 2.
    QTest::newRow("beyond the end skipped, at the end appended")
        << u"short"_s << QList<QList<qint64>>{{9}, {5}} << u"short"_s + marker(2);
    QTest::newRow("negative location skipped") << u"short"_s << QList<QList<qint64>>{{-1}} << u"short"_s;
    QTest::newRow("largest location skipped without overflow")
        << u"short"_s << QList<QList<qint64>>{{std::numeric_limits<qint64>::max()}, {2}}
        << u"sh"_s + marker(2) + u"ort"_s;
    // Places count UTF-16 units. The emoji takes units 1 and 2, so place 2 would cut it in half
    // and place 3 is right after it.
    QTest::newRow("inside a surrogate pair skipped")
        << u"a\U0001F600b"_s << QList<QList<qint64>>{{2}, {3}} << u"a\U0001F600"_s + marker(2) + u"b"_s;
    // The accent is a separate unit at 4, so place 4 would part it from its letter.
    QTest::newRow("inside a combined character skipped")
        << u"cafe\u0301!"_s << QList<QList<qint64>>{{4}, {5}} << u"cafe\u0301"_s + marker(2) + u"!"_s;
    // Each flag is a pair of regional indicators of two units each. Place 2 falls between the
    // halves of the first flag, place 4 between the two flags.
    QTest::newRow("inside a flag skipped, between flags kept")
        << u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA"_s << QList<QList<qint64>>{{2}, {4}}
        << u"\U0001F1EB\U0001F1F7"_s + marker(2) + u"\U0001F1E9\U0001F1EA"_s;
    QTest::newRow("inside CR LF skipped")
        << u"a\r\nb"_s << QList<QList<qint64>>{{2}, {3}} << u"a\r\n"_s + marker(2) + u"b"_s;
    // Place 19 follows the host name but is still inside the address, which continues with the
    // path up to 23, so only the second marker gets a space.
    QTest::newRow("after a host name and after a path")
        << u"go acme.example.com/x/y then"_s << QList<QList<qint64>>{{19}, {23}}
        << u"go acme.example.com"_s + marker(1) + u"/x/y "_s + marker(2) + u" then"_s;
    // The bare address pattern ends with letters only, so it matches "v1.2.ab" up to 7 and leaves
    // out the 3. Place 8 is therefore ordinary text.
    QTest::newRow("host name ends at the last dot with two letters")
        << u"v1.2.ab3 x"_s << QList<QList<qint64>>{{7}, {8}}
        << u"v1.2.ab "_s + marker(1) + u"3"_s + marker(2) + u" x"_s;
    QTest::newRow("www address and upper-case scheme")
        << u"(www.a) HTTPS://B]"_s << QList<QList<qint64>>{{6}, {17}}
        << u"(www.a "_s + marker(1) + u") HTTPS://B "_s + marker(2) + u"]"_s;
    // Neither bracket run forms a complete Markdown link and there is no bare address, so no space
    // is added. Place 12 is the end of the text.
    QTest::newRow("unclosed brackets protect nothing") << u"[[[a]x [b](c"_s << QList<QList<qint64>>{{5}, {12}}
                                                       << u"[[[a]"_s + marker(1) + u"x [b](c"_s + marker(2);
}

void TestCitations::insertsCitationLinks() {
    QFETCH(QString, text);
    QFETCH(QList<QList<qint64>>, locations);
    QFETCH(QString, expected);
    QList<CitedReference> citations;
    for (qsizetype i = 0; i < locations.size(); ++i)
        citations.append(link(QString::number(i), locations[i]));
    auto model = makeModel(citations);

    QCOMPARE(model->textWithInlineCitations(text), std::optional<QString>(expected));
    // Numbering again gives the same text.
    QCOMPARE(model->textWithInlineCitations(text), std::optional<QString>(expected));
}

// Random texts built from the pieces the address patterns and the character
// boundaries care about, with random places, against the direct insertion.
void TestCitations::agreesWithTheDirectInsertion() {
    // Chosen to collide when joined: address fragments, line endings, unusual spaces, a lone
    // accent, a joiner, and one regional indicator that forms a flag only next to another. U+017F
    // and U+212A match s and k when case is ignored, so they can be part of an address.
    const QStringList pieces{
        u"["_s,      u"]"_s,      u"("_s,          u")"_s,          u"}"_s,      u"."_s,      u"-"_s,
        u"/"_s,      u" "_s,      u"\n"_s,         u"\r\n"_s,       u"\u00A0"_s, u"\u180E"_s, u"a"_s,
        u"Zq"_s,     u"7"_s,      u"http"_s,       u"HTTPS"_s,      u"://"_s,    u"www."_s,   u"\u017F"_s,
        u"\u212A"_s, u"\u0301"_s, u"\U0001F600"_s, u"\U0001F1EB"_s, u"\u200D"_s, u"\u00E9"_s, u"com"_s};
    // The fixed seed produces the same texts on each run, so a mismatch can be reproduced.
    QRandomGenerator random(2812);
    for (int round = 0; round < 400; ++round) {
        QString text;
        // At least one piece, because empty text gives no result and the check for a value below
        // would fail.
        const int count = 1 + int(random.bounded(40));
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(pieces.size()));
        QList<CitedReference> citations;
        const int places = int(random.bounded(8));
        // The bound is exclusive, so places run from 0 to one past the end. For a text of three
        // characters that is 0 to 4, where 3 appends and 4 must be skipped.
        for (int i = 0; i < places; ++i)
            citations.append(link(QString::number(i), {qint64(random.bounded(int(text.size()) + 2))}));
        auto model = makeModel(citations);
        const std::optional<QString> actual = model->textWithInlineCitations(text);
        QVERIFY(actual);
        // The reference takes its places and numbers from the model, so this comparison is about
        // where and how markers are inserted; numbering has its own test.
        const QString expected = insertedTheDirectWay(text, model->assignCitationIndexes());
        // Printed before the comparison because QCOMPARE leaves the function on a mismatch.
        if (*actual != expected)
            qWarning() << "text" << text;
        QCOMPARE(*actual, expected);
    }
}

void TestCitations::absentOrEmptyTextGivesNothing() {
    // The citation has a valid place at 0, so the missing result comes from the text and not from
    // a lack of markers.
    auto model = makeModel({link(u"A"_s, {0})});
    QVERIFY(!model->textWithInlineCitations(std::nullopt));
    QVERIFY(!model->textWithInlineCitations(QString()));
}

void TestCitations::recordIdsFromRecordsThenRecordIds() {
    auto model = makeModel({citation(u"1"_s, Type::record, u"A"_s),
                            citation(u"2"_s, Type::link, u"https://x.example"_s, {}, u"B"_s),
                            citation(u"3"_s, Type::record, u"C"_s, {}, u"D"_s)});
    // First the values of the record citations, A and C, then the separate record ids, B and D,
    // each in list order. The web address of citation 2 is not among them.
    QCOMPARE(model->recordIds(), (QStringList{u"A"_s, u"C"_s, u"B"_s, u"D"_s}));
}

void TestCitations::titlesAndObjectTypesUseFetchedRecords() {
    auto provider = std::make_shared<ScriptedDataProvider>();
    provider->uiRecords.insert(u"003xx000004TmiQAAS"_s, fixtureRecord(u"003xx000004TmiQAAS"_s));
    provider->uiObjectInfos = {fixtureObjectInfo(u"Contact"_s)};
    // Its label must win over the fetched name "Jane Doe", although it refers to the same record
    // as the next two.
    const CitedReference labelled =
        citation(u"1"_s, Type::record, u"003xx000004TmiQAAS"_s, {}, std::nullopt, u"Key contact"_s);
    const CitedReference plain = citation(u"2"_s, Type::record, u"003xx000004TmiQAAS"_s);
    const CitedReference viaRecordId =
        citation(u"3"_s, Type::link, u"https://x.example"_s, {}, u"003xx000004TmiQAAS"_s);
    // The provider has no such record and leaves it out of its answer, so the title falls back to
    // the citation's value and the object type stays empty.
    const CitedReference unknown = citation(u"4"_s, Type::record, u"001000000000000AAA"_s);
    auto model = makeModel({labelled, plain, viaRecordId, unknown}, nullptr, provider);

    awaitTask(model->loadRecords());

    QCOMPARE(model->title(labelled), u"Key contact"_s);
    QCOMPARE(model->title(plain), u"Jane Doe"_s);
    QCOMPARE(model->title(viaRecordId), u"Jane Doe"_s);
    QCOMPARE(model->objectType(viaRecordId), std::optional<QString>(u"Contact"_s));
    QCOMPARE(model->title(unknown), u"001000000000000AAA"_s);
    QVERIFY(!model->objectType(unknown));
}

void TestCitations::opensCitationsFromTheEventLoop_data() {
    QTest::addColumn<CitedReference>("cited");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    // For a record citation the value is the target, even when a separate record id is set. For a
    // link the order is reversed: a record id turns it into a record destination and the web
    // address is not used.
    QTest::newRow("record") << citation(u"1"_s, Type::record, u"001A"_s, {}, u"ignored"_s) << u"record"_s
                            << u"001A"_s;
    QTest::newRow("link with record id")
        << citation(u"2"_s, Type::link, u"https://x.example"_s, {}, u"003B"_s) << u"record"_s << u"003B"_s;
    QTest::newRow("web link") << citation(u"3"_s, Type::link, u"https://docs.example.com/guide?x=1"_s)
                              << u"link"_s << u"https://docs.example.com/guide?x=1"_s;
    QTest::newRow("not a URL") << citation(u"4"_s, Type::link, u"not a url at all"_s) << u"none"_s
                               << QString();
    QTest::newRow("unsafe scheme") << citation(u"5"_s, Type::link, u"javascript:alert(1)"_s) << u"none"_s
                                   << QString();
}

void TestCitations::opensCitationsFromTheEventLoop() {
    QFETCH(CitedReference, cited);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    auto navigation = std::make_shared<Kestrin::RecordingNavigation>();
    auto model = makeModel({cited}, navigation);
    // Opened first so that the closing by openCitation() can be seen.
    model->setSheetPresenting(true);

    model->openCitation(cited);

    // The sheet closes during the call, but the destination must not be there yet: navigation
    // follows from the event loop. This also holds for the rows that open nothing.
    QVERIFY(!model->isSheetPresenting());
    QVERIFY(navigation->destinations.isEmpty());
    if (kind == u"none"_s) {
        // Nothing to wait for: the posted open has run once the loop was
        // given a turn.
        spin();
        QVERIFY(navigation->destinations.isEmpty());
        return;
    }
    QTRY_COMPARE(navigation->destinations.size(), qsizetype(1));
    if (kind == u"record"_s) {
        const auto* record = dynamic_cast<const Kestrin::Record*>(navigation->destinations[0].get());
        QVERIFY(record);
        QCOMPARE(record->id, target);
        // The destination carries only the id; its type is left unset.
        QVERIFY(!record->type);
    } else {
        const auto* linkDestination = dynamic_cast<const Kestrin::Link*>(navigation->destinations[0].get());
        QVERIFY(linkDestination);
        QCOMPARE(linkDestination->url.toString(), target);
    }
}

void TestCitations::openingWithoutNavigationDoesNothing() {
    const CitedReference cited = citation(u"1"_s, Type::record, u"001A"_s);
    auto model = makeModel({cited});
    model->setSheetPresenting(true);
    model->openCitation(cited);
    // Without a navigation the call has no effect at all, so the sheet stays open, unlike in the
    // test above.
    QVERIFY(model->isSheetPresenting());
}

void TestCitations::loadingOpensSheetAndReportsEvenOnFailure_data() {
    QTest::addColumn<bool>("fail");
    QTest::newRow("fetched") << false;
    QTest::newRow("failed") << true;
}

void TestCitations::loadingOpensSheetAndReportsEvenOnFailure() {
    QFETCH(bool, fail);
    auto provider = std::make_shared<ScriptedDataProvider>();
    provider->uiRecords.insert(u"001xx000003DGb2AAG"_s, fixtureRecord(u"001xx000003DGb2AAG"_s));
    provider->uiObjectInfos = {fixtureObjectInfo(u"Account"_s)};
    // Only the record fetch is made to fail; the object information is still answered.
    if (fail)
        provider->failing.insert(u"recordsForLayoutType"_s);
    auto handler = std::make_shared<RecordingInstrumentationHandler>();
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto model = makeModel({citation(u"1"_s, Type::record, u"001xx000003DGb2AAG"_s)}, nullptr, provider,
                           handler, logger);
    QSignalSpy sheetSpy(model.get(), &OrivexCitationsViewModel::isSheetPresentingChanged);

    // The scripted exception must not come out of this await, since the checks below run for both
    // rows.
    awaitTask(model->loadCitationRecords());

    QVERIFY(model->isSheetPresenting());
    QCOMPARE(sheetSpy.count(), 1);
    QCOMPARE(model->state(), OrivexRecordFetcher::State::Ready);
    // A failed fetch still leaves one record, named after its id, so the sheet has something to
    // show for the citation.
    QCOMPARE(model->records().size(), 1);
    QCOMPARE(model->records().first().name,
             std::optional<QString>(fail ? u"001xx000003DGb2AAG"_s : u"Acme Corporation"_s));
    // Compared with fail, so the error has to be logged when the fetch fails and must be absent
    // when it succeeds.
    QCOMPARE(logger->contains(u"Unable to fetch the records: "_s, Kestrin::LogLevel::error), fail);
    // Exactly one event in both rows, and it carries no error even when the fetch failed; the
    // failure shows up only in the log.
    QCOMPARE(handler->events.size(), 1);
    QCOMPARE(handler->events[0].kind, OrivexInstrumentationEvent::Kind::userInteractionEvent);
    QCOMPARE(handler->events[0].eventInfo.name, u"citations_response"_s);
    QVERIFY(!handler->events[0].eventInfo.startTime);
    QVERIFY(!handler->events[0].eventInfo.error);
}

// Runs on a core application without a GUI, which still provides the event loop that the timers
// and posted calls need.
QTEST_GUILESS_MAIN(TestCitations)
#include "tst_citations.moc"
