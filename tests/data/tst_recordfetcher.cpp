/*
 * Runs OrivexRecordFetcher::loadRecords() and checks the records and state it leaves, the calls it
 * made and the lines it logged. A load asks for the records in compact layout, then for
 * information on their object types, and joins both into RecordDisplay entries; if either request
 * fails, placeholders made from the ids take their place. A ScriptedDataProvider answers in most
 * of this, and one test goes through DefaultDataProvider to a local HTTP server. The last tests
 * concern RecordInfoType, which is read from and written to a loosely typed dictionary.
 */
#include "ScriptedDataProvider.h"

#include "agentservice/OrivexAuthCredentials.h"
#include "data/DefaultDataProvider.h"
#include "data/OrivexNetworkImpl.h"
#include "data/OrivexRecordFetcher.h"
#include "data/RecordInfoType.h"
#include "support/Await.h"
#include "support/HttpTestServer.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace Orivex;
using RecordDisplay = OrivexRecordFetcher::RecordDisplay;

namespace {

// These ids also select the prepared records, by fixtureRecord() and by the name of the mock
// resource, so they cannot be changed without the data behind them.
const QString kAccountId = u"001xx000003DGb2AAG"_s;
const QString kContactId = u"003xx000004TmiQAAS"_s;
const QString kOpportunityId = u"006xx000001a2b3AAA"_s;

// Shares the provider with the fetcher, so a test can change the answers between two loads and
// read the recorded calls afterwards.
struct Fixture {
    std::shared_ptr<ScriptedDataProvider> provider = std::make_shared<ScriptedDataProvider>();
    std::shared_ptr<Kestrin::MemoryLogger> logger = std::make_shared<Kestrin::MemoryLogger>();
    std::unique_ptr<OrivexRecordFetcher> fetcher;

    // Without a provider the fetcher gets null, while the member still exists, so its empty call
    // list can be checked in either case.
    explicit Fixture(const QStringList& ids, bool withProvider = true) {
        fetcher = std::make_unique<OrivexRecordFetcher>(withProvider ? provider : nullptr, logger);
        fetcher->setRecordIds(ids);
    }
    // Stored under the record's own id, so change the id before adding the record, as
    // secondAccount() does.
    void addRecord(const OrivexUIAPIRecord& record) { provider->uiRecords.insert(record.id, record); }
    void load() { awaitTask(fetcher->loadRecords()); }
};

// Differs from the Account record in id and name only. Two records of one type let the test see
// that the type is asked for just once.
OrivexUIAPIRecord secondAccount() {
    OrivexUIAPIRecord record = fixtureRecord(kAccountId);
    record.id = u"001xx000003DGb3AAG"_s;
    record.fields[u"Name"_s] = OrivexUIAPIFieldValues{std::nullopt, u"Globex"_s};
    return record;
}

} // namespace

class TestRecordFetcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsDisplaysMatchingObjectTypesIgnoringCase();
    void recordWithoutObjectInformationIsLeftOut();
    void themeGivesIconAndColour_data();
    void themeGivesIconAndColour();
    void noRecordsMeansNoObjectInformationRequest();
    void nothingToFetchEndsReadyWithoutRequests_data();
    void nothingToFetchEndsReadyWithoutRequests();
    void failureShowsPlaceholdersAndLogs_data();
    void failureShowsPlaceholdersAndLogs();
    void everyFinishedLoadNotifies();
    void fetcherDestroyedDuringLoadIsLeftAlone();
    void fetchesThroughDefaultDataProvider();

    void readsRecordInfoPayload_data();
    void readsRecordInfoPayload();
    void writesRecordInfoPayload();
    void unwrapsDataValues();
};

void TestRecordFetcher::buildsDisplaysMatchingObjectTypesIgnoringCase() {
    Fixture f({kAccountId, u"001xx000003DGb3AAG"_s});
    f.addRecord(fixtureRecord(kAccountId));
    f.addRecord(secondAccount());
    OrivexUIAPIObjectInfo info = fixtureObjectInfo(u"Account"_s);
    // The information comes back as "ACCOUNT" while the records say "Account", so an exact
    // comparison would find no match and drop both.
    info.apiName = u"ACCOUNT"_s;
    // A label unlike the type name shows which of the two ends up in the display: "Client" must
    // appear there, not "Account".
    info.label = u"Client"_s;
    f.provider->uiObjectInfos = {info};

    QSignalSpy stateSpy(f.fetcher.get(), &OrivexRecordFetcher::stateChanged);
    f.load();

    QCOMPARE(f.fetcher->state(), OrivexRecordFetcher::State::Ready);
    // A load notifies once at its end, not once for each of its two requests.
    QCOMPARE(stateSpy.count(), 1);
    const QList<RecordDisplay> records = f.fetcher->records();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].id, kAccountId);
    QCOMPARE(records[0].name, std::optional<QString>(u"Acme Corporation"_s));
    QCOMPARE(records[0].objectType, std::optional<QString>(u"Client"_s));
    QCOMPARE(records[1].name, std::optional<QString>(u"Globex"_s));
    QCOMPARE(records[1].objectType, std::optional<QString>(u"Client"_s));

    const auto layoutCalls = f.provider->callsOf(u"recordsForLayoutType"_s);
    QCOMPARE(layoutCalls.size(), 1);
    // For this operation the scripted provider notes the layout type in the objectType member.
    QCOMPARE(layoutCalls[0].objectType, u"Compact"_s);
    // Both ids travel in one call, in the order they were set.
    QCOMPARE(layoutCalls[0].ids, (QStringList{kAccountId, u"001xx000003DGb3AAG"_s}));
    QVERIFY(!layoutCalls[0].modes.has_value());
    QCOMPARE(layoutCalls[0].cachePolicy, OrivexCachePolicy::cacheAndNetwork);
    QVERIFY(!layoutCalls[0].transactionId);
    const auto infoCalls = f.provider->callsOf(u"objectInfos"_s);
    QCOMPARE(infoCalls.size(), 1);
    // Two accounts, one name: types are asked for without duplicates.
    QCOMPARE(infoCalls[0].ids, QStringList{u"Account"_s});
    QCOMPARE(infoCalls[0].cachePolicy, OrivexCachePolicy::cacheAndNetwork);

    // The same list as a view sees it, with each record turned into a map.
    const QVariantList values = f.fetcher->property("records").toList();
    QCOMPARE(values.size(), 2);
    QCOMPARE(values[1].toMap().value(u"name"_s).toString(), u"Globex"_s);
}

void TestRecordFetcher::recordWithoutObjectInformationIsLeftOut() {
    Fixture f({kAccountId, kContactId, kOpportunityId});
    f.addRecord(fixtureRecord(kAccountId));
    f.addRecord(fixtureRecord(kContactId));
    f.addRecord(fixtureRecord(kOpportunityId));
    // Contact is missing on purpose, and the other two stand in the opposite order to the records.
    // The result must still list the account first, so it does not take its order from this
    // answer.
    f.provider->uiObjectInfos = {fixtureObjectInfo(u"Opportunity"_s), fixtureObjectInfo(u"Account"_s)};

    f.load();

    const QList<RecordDisplay> records = f.fetcher->records();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].id, kAccountId);
    QCOMPARE(records[1].id, kOpportunityId);
    QCOMPARE(records[1].name, std::optional<QString>(u"Acme - 1,200 Widgets"_s));
    // Contact was asked for like the others; its record is left out because the answer has nothing
    // on it.
    QCOMPARE(f.provider->callsOf(u"objectInfos"_s).value(0).ids,
             (QStringList{u"Account"_s, u"Contact"_s, u"Opportunity"_s}));
}

// The rows cover each accepted length of colour text, and one that is not accepted.
void TestRecordFetcher::themeGivesIconAndColour_data() {
    QTest::addColumn<bool>("withTheme");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QColor>("expectedColor");
    QTest::newRow("no theme") << false << QString() << QColor();
    QTest::newRow("six digits") << true << u"7F8DE1"_s << QColor(0x7F, 0x8D, 0xE1, 0xFF);
    // Each digit is doubled, so 0, F and 8 become 00, FF and 88; the leading "#" is optional.
    QTest::newRow("three digits with hash") << true << u"#0F8"_s << QColor(0x00, 0xFF, 0x88, 0xFF);
    // Alpha comes first: 80 is the alpha and 11, 22, 33 are red, green and blue.
    QTest::newRow("eight digits, alpha first") << true << u"80112233"_s << QColor(0x11, 0x22, 0x33, 0x80);
    // Five digits fit no form. The result is a fixed, almost transparent colour with channels of
    // 1, 1, 0 and alpha 1 out of 255, not an empty optional.
    QTest::newRow("other length") << true << u"12345"_s << QColor(1, 1, 0, 1);
}

void TestRecordFetcher::themeGivesIconAndColour() {
    QFETCH(bool, withTheme);
    QFETCH(QString, color);
    QFETCH(QColor, expectedColor);
    Fixture f({kContactId});
    f.addRecord(fixtureRecord(kContactId));
    OrivexUIAPIObjectInfo info = fixtureObjectInfo(u"Contact"_s);
    if (withTheme)
        info.themeInfo->color = color;
    else
        info.themeInfo.reset();
    f.provider->uiObjectInfos = {info};

    f.load();

    const QList<RecordDisplay> records = f.fetcher->records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].name, std::optional<QString>(u"Jane Doe"_s));
    QCOMPARE(records[0].objectType, std::optional<QString>(u"Contact"_s));
    QVERIFY(!records[0].fallbackIconImage);
    // Icon address and colour both come from the theme, so without one both are absent, while name
    // and type are still filled in.
    if (!withTheme) {
        QVERIFY(!records[0].iconUrl);
        QVERIFY(!records[0].iconColor);
        return;
    }
    QCOMPARE(
        records[0].iconUrl,
        std::optional<QString>(u"https://acme.my.example.com/img/icon/t4v35/standard/contact_120.png"_s));
    QVERIFY(records[0].iconColor);
    // rgba() compares the four 8-bit channels and leaves out how QColor stores them, which its own
    // equality would include.
    QCOMPARE(records[0].iconColor->rgba(), expectedColor.rgba());
}

void TestRecordFetcher::noRecordsMeansNoObjectInformationRequest() {
    // No record was added under this id, so the first request succeeds with an empty answer.
    Fixture f({u"001000000000000AAA"_s});
    f.provider->failing.insert(u"objectInfos"_s); // an empty request would only fail

    f.load();

    QCOMPARE(f.fetcher->state(), OrivexRecordFetcher::State::Ready);
    QVERIFY(f.fetcher->records().isEmpty());
    QCOMPARE(f.provider->callsOf(u"recordsForLayoutType"_s).size(), 1);
    QVERIFY(f.provider->callsOf(u"objectInfos"_s).isEmpty());
    // An empty answer is not a failure: the list is empty, with no placeholders and no log line.
    QVERIFY(f.logger->lines().isEmpty());
}

void TestRecordFetcher::nothingToFetchEndsReadyWithoutRequests_data() {
    QTest::addColumn<bool>("withProvider");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("no provider") << false << QStringList{kAccountId};
    QTest::newRow("no ids") << true << QStringList{};
}

void TestRecordFetcher::nothingToFetchEndsReadyWithoutRequests() {
    QFETCH(bool, withProvider);
    QFETCH(QStringList, ids);
    Fixture f(ids, withProvider);
    // A new fetcher reports Loading before any load was started, so it takes a finished load to
    // reach Ready even when there is nothing to do.
    QCOMPARE(f.fetcher->state(), OrivexRecordFetcher::State::Loading);

    f.load();

    QCOMPARE(f.fetcher->state(), OrivexRecordFetcher::State::Ready);
    QVERIFY(f.fetcher->records().isEmpty());
    QVERIFY(f.provider->calls.isEmpty());
    QVERIFY(f.logger->lines().isEmpty());
}

void TestRecordFetcher::failureShowsPlaceholdersAndLogs_data() {
    QTest::addColumn<QString>("failingOperation");
    QTest::newRow("records") << u"recordsForLayoutType"_s;
    QTest::newRow("object information") << u"objectInfos"_s;
}

// When the second request fails, the records have already arrived. They are dropped all the same,
// and both rows end with the same placeholders.
void TestRecordFetcher::failureShowsPlaceholdersAndLogs() {
    QFETCH(QString, failingOperation);
    Fixture f({kAccountId, kContactId});
    f.addRecord(fixtureRecord(kAccountId));
    f.addRecord(fixtureRecord(kContactId));
    f.provider->uiObjectInfos = {fixtureObjectInfo(u"Account"_s)};
    f.provider->failing.insert(failingOperation);

    f.load();

    QCOMPARE(f.fetcher->state(), OrivexRecordFetcher::State::Ready);
    QCOMPARE(f.fetcher->records(), f.fetcher->placeholderRecords());
    const QList<RecordDisplay> records = f.fetcher->records();
    QCOMPARE(records.size(), 2);
    // A placeholder shows the id in place of the name and leaves type and icon empty.
    QCOMPARE(records[1],
             (RecordDisplay{kContactId, kContactId, std::nullopt, std::nullopt, nullptr, std::nullopt}));
    // One failed load gives one line, whichever request failed.
    QCOMPARE(f.logger->lines().size(), 1);
    const auto& line = f.logger->lines().first();
    QCOMPARE(line.level, Kestrin::LogLevel::error);
    // The text names the operation that failed and then, on a new line, the provider's own error.
    QVERIFY(
        line.message.startsWith(u"Unable to fetch the records: scripted failure of "_s + failingOperation));
    QVERIFY(line.message.contains(u" \n error: Scripted code 500: "_s));
}

// The second load goes from Ready to Ready and must still notify, because the records may have
// changed although the state did not.
void TestRecordFetcher::everyFinishedLoadNotifies() {
    Fixture f({kAccountId});
    f.addRecord(fixtureRecord(kAccountId));
    f.provider->uiObjectInfos = {fixtureObjectInfo(u"Account"_s)};
    QSignalSpy spy(f.fetcher.get(), &OrivexRecordFetcher::stateChanged);

    f.load();
    // The second load now finds nothing, and its empty result has to replace the record from the
    // first.
    f.provider->uiRecords.clear();
    f.load();

    QCOMPARE(spy.count(), 2);
    QCOMPARE(f.fetcher->state(), OrivexRecordFetcher::State::Ready);
    QVERIFY(f.fetcher->records().isEmpty());
}

void TestRecordFetcher::fetcherDestroyedDuringLoadIsLeftAlone() {
    auto provider = std::make_shared<ScriptedDataProvider>();
    provider->uiRecords.insert(kAccountId, fixtureRecord(kAccountId));
    provider->uiObjectInfos = {fixtureObjectInfo(u"Account"_s)};
    auto* fetcher = new OrivexRecordFetcher(provider, nullptr);
    fetcher->setRecordIds({kAccountId});
    QPointer<OrivexRecordFetcher> watched(fetcher);

    // The task is held separately from the fetcher and is awaited only after the fetcher is
    // deleted, so it must not touch the fetcher when it resumes.
    auto task = fetcher->loadRecords();
    delete fetcher;
    awaitTask(std::move(task));

    QVERIFY(!watched);
    // The load still made its object information request, which needs the provider alone; the
    // shared pointer keeps that alive.
    QCOMPARE(provider->callsOf(u"objectInfos"_s).size(), 1);
}

// Runs both requests over real HTTP, so the paths, the query and the decoding of the answers are
// covered as well.
void TestRecordFetcher::fetchesThroughDefaultDataProvider() {
    HttpTestServer server;
    const QJsonObject record =
        parseJSON(readKitResource(u"mockdata/Record_"_s + kOpportunityId + u".json"_s)).toObject();
    const QJsonObject info = parseJSON(readKitResource(u"mockdata/Opportunity_Info.json"_s)).toObject();
    // Matched by prefix because the ids follow in the path. The handlers capture record and info
    // by reference, so both must live until the load has ended.
    server.onPrefix("GET", u"/services/data/v57.0/ui-api/record-ui/"_s, [&](const HttpTestServer::Request&) {
        const QJsonObject body{{u"records"_s, QJsonObject{{kOpportunityId, record}}},
                               {u"objectInfos"_s, QJsonObject{{u"Opportunity"_s, info}}}};
        return HttpTestServer::Reply{200, QJsonDocument(body).toJson()};
    });
    server.onPrefix(
        "GET", u"/services/data/v57.0/ui-api/object-info/batch/"_s, [&](const HttpTestServer::Request&) {
            // In a batch answer each result sits in its own wrapper with its own status, apart
            // from the status of the HTTP reply.
            const QJsonObject body{
                {u"results"_s, QJsonArray{QJsonObject{{u"result"_s, info}, {u"statusCode"_s, 200}}}}};
            return HttpTestServer::Reply{200, QJsonDocument(body).toJson()};
        });
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = server.baseUrl().toString();
    auto credentials = std::make_shared<OrivexService::StaticCredentialProvider>(
        QMap<QString, QString>{{u"Authorization"_s, u"Bearer T"_s}});
    OrivexRecordFetcher fetcher(std::make_shared<DefaultDataProvider>(network, credentials), nullptr);
    fetcher.setRecordIds({kOpportunityId});

    awaitTask(fetcher.loadRecords());

    // Also fixes the order: records first, since the types to ask about are known only from them.
    QCOMPARE(server.requests().size(), 2);
    const auto& layout = server.requests()[0];
    QCOMPARE(layout.method, QByteArray("GET"));
    QCOMPARE(layout.path, u"/services/data/v57.0/ui-api/record-ui/"_s + kOpportunityId);
    QCOMPARE(layout.query.queryItemValue(u"layoutTypes"_s), u"Compact"_s);
    QCOMPARE(server.requests()[1].path, u"/services/data/v57.0/ui-api/object-info/batch/Opportunity"_s);
    const QList<RecordDisplay> records = fetcher.records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].name, std::optional<QString>(u"Acme - 1,200 Widgets"_s));
    QCOMPARE(records[0].objectType, std::optional<QString>(u"Opportunity"_s));
    // rgb() leaves alpha out of the comparison.
    QCOMPARE(records[0].iconColor->rgb(), QColor(0xFC, 0xB9, 0x5B).rgb());
}

// In the last three columns an invalid QVariant means that the field is expected to be empty.
void TestRecordFetcher::readsRecordInfoPayload_data() {
    QTest::addColumn<QVariant>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("apiName");
    QTest::addColumn<QVariant>("label");
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<QVariant>("data");
    const QVariantMap account{{u"apiName"_s, u"Account"_s}, {u"label"_s, u"Account"_s}};
    const QVariantMap fields{{u"Name"_s, QVariantMap{{u"value"_s, u"Acme"_s}}}};
    QTest::newRow("absent") << QVariant() << false << QString() << QVariant() << QVariant() << QVariant();
    // Without a usable kObjectInfo, holding an apiName that is a string, there is no result at
    // all, even if other keys are fine.
    QTest::newRow("no kObjectInfo") << QVariant(QVariantMap{{u"id"_s, u"001"_s}}) << false << QString()
                                    << QVariant() << QVariant() << QVariant();
    QTest::newRow("kObjectInfo not a map") << QVariant(QVariantMap{{u"kObjectInfo"_s, u"Account"_s}}) << false
                                           << QString() << QVariant() << QVariant() << QVariant();
    QTest::newRow("apiName not a string")
        << QVariant(QVariantMap{{u"kObjectInfo"_s, QVariantMap{{u"apiName"_s, 7}}}}) << false << QString()
        << QVariant() << QVariant() << QVariant();
    QTest::newRow("complete") << QVariant(QVariantMap{
                                     {u"kObjectInfo"_s, account}, {u"id"_s, u"001"_s}, {u"data"_s, fields}})
                              << true << u"Account"_s << QVariant(u"Account"_s) << QVariant(u"001"_s)
                              << QVariant(fields);
    // The optional parts are more lenient: one of the wrong type is dropped and the rest is kept.
    // Nothing is converted, so the id 5 becomes absent and not "5".
    QTest::newRow("number id, list data, number label")
        << QVariant(QVariantMap{{u"kObjectInfo"_s, QVariantMap{{u"apiName"_s, u"Case"_s}, {u"label"_s, 3}}},
                                {u"id"_s, qint64(5)},
                                {u"data"_s, QVariantList{1}}})
        << true << u"Case"_s << QVariant() << QVariant() << QVariant();
}

void TestRecordFetcher::readsRecordInfoPayload() {
    QFETCH(QVariant, payload);
    QFETCH(bool, valid);
    QFETCH(QString, apiName);
    QFETCH(QVariant, label);
    QFETCH(QVariant, id);
    QFETCH(QVariant, data);
    // Maps the "absent" row to nullopt, so it is not mistaken for an empty dictionary.
    const auto info =
        RecordInfoType::fromDictionary(payload.isValid() ? std::optional(payload.toMap()) : std::nullopt);
    QCOMPARE(info.has_value(), valid);
    // There is no value to look into for these rows, and reading through the empty optional would
    // be undefined.
    if (!valid)
        return;
    QCOMPARE(info->kObjectInfo.apiName, apiName);
    QCOMPARE(info->kObjectInfo.label.has_value(), label.isValid());
    if (label.isValid())
        QCOMPARE(*info->kObjectInfo.label, label.toString());
    QCOMPARE(info->id.has_value(), id.isValid());
    if (id.isValid())
        QCOMPARE(*info->id, id.toString());
    QCOMPARE(info->data.has_value(), data.isValid());
    if (data.isValid())
        QCOMPARE(*info->data, data.toMap());
}

void TestRecordFetcher::writesRecordInfoPayload() {
    // Absent members leave no key behind, neither at the top nor inside kObjectInfo.
    const RecordInfoType bare{KObjectInfoType{u"Account"_s, std::nullopt}, std::nullopt, std::nullopt};
    QCOMPARE(bare.dictionaryRepresentation(),
             (QVariantMap{{u"kObjectInfo"_s, QVariantMap{{u"apiName"_s, u"Account"_s}}}}));

    const RecordInfoType full{KObjectInfoType{u"Account"_s, u"Account"_s}, u"001"_s,
                              QVariantMap{{u"Phone"_s, u"555"_s}}};
    const QVariantMap dictionary = full.dictionaryRepresentation();
    // QVariantMap keeps its keys sorted, hence this order and not the order of the members.
    QCOMPARE(dictionary.keys(), (QStringList{u"data"_s, u"id"_s, u"kObjectInfo"_s}));
    QCOMPARE(RecordInfoType::fromDictionary(dictionary), std::optional(full));
}

// Keeps the entries that are maps with a plain "value", and puts that value in the entry's place.
// A becomes 5 and loses its displayValue; B is no map, the value of C is itself a map, and D has
// no value, so these three vanish.
void TestRecordFetcher::unwrapsDataValues() {
    const RecordInfoType info{
        KObjectInfoType{u"Account"_s, std::nullopt}, u"001"_s,
        QVariantMap{
            {u"A"_s, QVariantMap{{u"value"_s, qint64(5)}, {u"displayValue"_s, u"5"_s}}},
            {u"B"_s, u"bare"_s},
            {u"C"_s, QVariantMap{{u"value"_s, QVariantMap{{u"fields"_s, QVariantMap{}}}}}},
            {u"D"_s, QVariantMap{}},
        }};
    const RecordInfoType unwrapped = info.unwrappingDataValues();
    QCOMPARE(unwrapped.kObjectInfo, info.kObjectInfo);
    QCOMPARE(unwrapped.id, info.id);
    QCOMPARE(unwrapped.data, std::optional(QVariantMap{{u"A"_s, qint64(5)}}));

    // Missing data stays missing and does not turn into an empty map.
    const RecordInfoType noData{KObjectInfoType{u"Account"_s, std::nullopt}, std::nullopt, std::nullopt};
    QVERIFY(!noData.unwrappingDataValues().data);
}

QTEST_GUILESS_MAIN(TestRecordFetcher)
#include "tst_recordfetcher.moc"
