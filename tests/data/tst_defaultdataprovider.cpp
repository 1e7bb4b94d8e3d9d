/*
 * Tests a data provider end to end: calls go through the real network class to a local HTTP
 * server, and the tests check both the request that arrived and the value or exception that came
 * back. Where the platform's answers matter, one set of routes serves them from JSON fixtures on
 * disk; elsewhere a test installs its own fixed reply. Each test builds its own server, network
 * and provider, so no state passes from one test to the next. Routes and the network's base URL
 * have to be in place before the first call is awaited. The later tests turn to GraphQL, comparing
 * the exact text of queries and checking that malformed input is refused before anything is sent.
 */
#include "data/DefaultDataProvider.h"
#include "data/JSONDecoding.h"
#include "data/OrivexNetworkImpl.h"
#include "data/UntypedJSON.h"
#include "support/Await.h"
#include "support/HttpTestServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

using namespace Orivex;

namespace {

// The handlers cut these prefixes off the raw path by length, so each one ends in the slash that
// precedes the item list. kBatch itself starts with kObjectInfo, which means that a batch path
// matches both prefixes.
const QString kRecords = QStringLiteral("/services/data/v57.0/ui-api/records/");
const QString kObjectInfo = QStringLiteral("/services/data/v57.0/ui-api/object-info/");
const QString kBatch = QStringLiteral("/services/data/v57.0/ui-api/object-info/batch/");
const QString kRecordUI = QStringLiteral("/services/data/v57.0/ui-api/record-ui/");
const QString kGraphQL = QStringLiteral("/services/data/v57.0/graphql");

// The error body is a JSON array, not an object. That shape is what makes decoders expecting an
// object fail, and several tests below rely on it.
const QByteArray kNotFound =
    R"([{"errorCode":"NOT_FOUND","message":"The requested resource does not exist"}])";

// A fixture of the record set, or nothing. Names come from requests, so only
// plain ids and API names are looked up.
std::optional<QJsonObject> recordFixture(const QString& name) {
    // Anchoring with \A and \z makes the whole name match, so a slash or a dot anywhere rejects it
    // and a name like "../x" cannot lead out of the mockdata directory. Using $ instead of \z
    // would let a trailing newline through.
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9_]+\\z"));
    // A rejected name looks the same to callers as a fixture that does not exist, so the handlers
    // need one test for both cases.
    if (!plain.match(name).hasMatch())
        return std::nullopt;
    QFile file(kitResourcePath(QStringLiteral("mockdata/") + name + QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A fixture that is not valid JSON gives an empty object here rather than nothing, so it would
    // be served as a found record with no keys.
    return QJsonDocument::fromJson(file.readAll()).object();
}

// QJsonDocument holds an array or an object at its top level, so the two cases are built
// separately. Any other value, such as a string, goes through toObject() and comes out as "{}".
QByteArray compact(const QJsonValue& value) {
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// Percent-decoding leaves a plus sign as it is, unlike form decoding, so a "+" in a raw path or
// query stays visible to the tests.
QString decoded(const QByteArray& encoded) {
    return QUrl::fromPercentEncoding(encoded);
}

// The raw text of the path below `prefix`, split at the list separator and
// decoded item by item.
QStringList pathItems(const HttpTestServer::Request& request, const QString& prefix) {
    // Works on the undecoded bytes, so an encoded comma does not act as a separator: "A%2CB,C%2FD"
    // splits into two items and decodes to "A,B" and "C/D". Decoding first would give three.
    const QByteArray rest = request.rawPath.mid(prefix.toUtf8().size());
    // Splitting an empty byte array returns one empty item, so without this check a request for no
    // ids would look like a request for one id with an empty name.
    if (rest.isEmpty())
        return {};
    QStringList items;
    for (const QByteArray& item : rest.split(','))
        items.append(decoded(item));
    return items;
}

// The platform's record-data endpoints, answering from the record fixtures.
void servePlatform(HttpTestServer& server) {
    // Serves exactly one record. A path with no id or with several ids is answered like an unknown
    // record, with 404 and the error array.
    server.onPrefix("GET", kRecords, [](const HttpTestServer::Request& request) {
        const QStringList ids = pathItems(request, kRecords);
        const auto record =
            ids.size() == 1 ? recordFixture(QStringLiteral("Record_") + ids.first()) : std::nullopt;
        if (!record)
            return HttpTestServer::Reply{404, kNotFound};
        // Only the requested fields come back, keyed by their bare names.
        QJsonObject fields;
        // Skips the seven characters of "fields=". The query stays percent-encoded here so that it
        // is split at real commas first and each name is decoded afterwards.
        const QByteArray list =
            request.rawQuery.startsWith("fields=") ? request.rawQuery.mid(7) : QByteArray();
        const QJsonObject all = record->value(QStringLiteral("fields")).toObject();
        // "Account.Name" splits into a type and a field, and the field is copied when the type
        // equals the record's own and the fixture has it. Other names are dropped without an
        // error. An empty list yields one empty item with a single part, so the reply has no
        // fields.
        for (const QByteArray& qualified : list.split(',')) {
            const QStringList parts = decoded(qualified).split(u'.');
            if (parts.size() == 2 && parts.first() == record->value(QStringLiteral("apiName")).toString() &&
                all.contains(parts.last()))
                fields.insert(parts.last(), all.value(parts.last()));
        }
        // Works on a copy of the fixture and replaces just its "fields" member, so the id, the
        // type and other top-level keys reach the provider as stored.
        QJsonObject reply = *record;
        reply.insert(QStringLiteral("fields"), fields);
        return HttpTestServer::Reply{200, compact(reply)};
    });
    // The reply as a whole is 200 even when a type is unknown. Success or failure is told per
    // entry by its own statusCode, and entries keep the order of the types in the path.
    server.onPrefix("GET", kBatch, [](const HttpTestServer::Request& request) {
        QJsonArray results;
        for (const QString& type : pathItems(request, kBatch)) {
            if (const auto info = recordFixture(type + QStringLiteral("_Info")))
                results.append(
                    QJsonObject{{QStringLiteral("result"), *info}, {QStringLiteral("statusCode"), 200}});
            else
                results.append(
                    QJsonObject{{QStringLiteral("result"), QJsonDocument::fromJson(kNotFound).array()},
                                {QStringLiteral("statusCode"), 404}});
        }
        return HttpTestServer::Reply{200, compact(QJsonObject{{QStringLiteral("results"), results}})};
    });
    // Answers for one type only. Its fixture is named after the type, so "Contact" is read from
    // Contact_Info.json.
    server.onPrefix("GET", kObjectInfo, [](const HttpTestServer::Request& request) {
        const QStringList types = pathItems(request, kObjectInfo);
        const auto info =
            types.size() == 1 ? recordFixture(types.first() + QStringLiteral("_Info")) : std::nullopt;
        if (!info)
            return HttpTestServer::Reply{404, kNotFound};
        return HttpTestServer::Reply{200, compact(*info)};
    });
    // Ids without a fixture are left out of the reply without an error. Object infos are keyed by
    // type, so two records of one type share an entry. Both layout members are present but empty.
    server.onPrefix("GET", kRecordUI, [](const HttpTestServer::Request& request) {
        QJsonObject records;
        QJsonObject infos;
        for (const QString& id : pathItems(request, kRecordUI)) {
            if (const auto record = recordFixture(QStringLiteral("Record_") + id)) {
                records.insert(id, *record);
                const QString type = record->value(QStringLiteral("apiName")).toString();
                if (const auto info = recordFixture(type + QStringLiteral("_Info")))
                    infos.insert(type, *info);
            }
        }
        return HttpTestServer::Reply{200,
                                     compact(QJsonObject{{QStringLiteral("layoutUserStates"), QJsonObject()},
                                                         {QStringLiteral("layouts"), QJsonObject()},
                                                         {QStringLiteral("objectInfos"), infos},
                                                         {QStringLiteral("records"), records}})};
    });
    // Picks the reply from the start of the query text, including the page size of 200. A query
    // for another type gets the error fixture, whatever it asks for. Both replies have status 200,
    // so a GraphQL failure shows only in the body.
    server.on("POST", kGraphQL, [](const HttpTestServer::Request& request) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QString query = body.value(QStringLiteral("query")).toString();
        if (query.contains(QLatin1String("query { uiapi { query { Opportunity(first: 200, ")))
            return HttpTestServer::Reply{
                200, readFixture(QStringLiteral("fixtures/records/graphql_Opportunity.json"))};
        return HttpTestServer::Reply{200,
                                     readFixture(QStringLiteral("fixtures/records/graphql_errors.json"))};
    });
}

// A ready-made setup of server, network and provider. Members are destroyed in reverse order, so
// the server outlives the provider and the network held here. A test that needs its own routes
// builds these parts by hand instead.
struct Peer {
    HttpTestServer server;
    std::shared_ptr<OrivexNetworkImpl> network = std::make_shared<OrivexNetworkImpl>();
    std::shared_ptr<DefaultDataProvider> provider;

    // The default headers are the ones recordByFields expects to find on the request. Passing an
    // empty map gives credentials that hold no headers at all.
    explicit Peer(QMap<QString, QString> headers = {
                      {QStringLiteral("Authorization"), QStringLiteral("Bearer 00Dtoken")},
                      {QStringLiteral("X-Org-Id"), QStringLiteral("00Dxx0000001gPL")}}) {
        servePlatform(server);
        // The provider builds relative URLs, and the network adds this base to them, so it has to
        // be set before the first call.
        network->baseURL = server.baseUrl().toString();
        provider = std::make_shared<DefaultDataProvider>(
            network, std::make_shared<OrivexService::StaticCredentialProvider>(std::move(headers)));
    }
};

// Forwards to the kit's network and keeps what it was handed.
class RecordingNetwork : public Kestrin::Network {
public:
    explicit RecordingNetwork(Kestrin::NetworkPtr inner)
        : m_inner(std::move(inner)) {}
    // The copy into the list comes before the move; in the other order the list would keep a
    // moved-from request. The argument is taken by value, so it lives in the coroutine frame while
    // the inner call is awaited.
    QCoro::Task<Kestrin::NetworkResult> data(Kestrin::NetworkRequest request) override {
        requests.append(request);
        co_return co_await m_inner->data(std::move(request));
    }
    // Requests in call order, as the provider built them and before the inner network has seen
    // them. This is the one place where their URLs can be checked as relative.
    QList<Kestrin::NetworkRequest> requests;

private:
    Kestrin::NetworkPtr m_inner;
};

// The body that accountQuery() must produce, character for character. The line breaks stand
// outside the JSON strings, where they are plain white space. The comma before the closing
// parenthesis remains because no order follows, and the uneven spacing in the node list is part of
// the expected text.
QString exampleBody() {
    return QStringLiteral("{\"query\":\n"
                          "\"query { uiapi { query { Account(first: 200, where: {IsDeleted: {eq: false}}, ) "
                          "{ edges { node { Id Name  { "
                          "value, displayValue } Phone  { value, displayValue }  }}}}}}\"\n"
                          "}");
}

// An ordinary query that tests use as it is or change in a local copy. The size of 10 does not
// reach the query text: exampleBody() asks for the first 200.
OrivexQueryData accountQuery() {
    return OrivexQueryData{
        .objectType = QStringLiteral("Account"),
        .fields = {{QStringLiteral("Name"), QStringLiteral("StringValue")},
                   {QStringLiteral("Phone"), QStringLiteral("PhoneNumberValue")}},
        .size = 10,
        .orderBy = std::nullopt,
        .whereMap = std::nullopt,
    };
}

} // namespace

// Qt Test runs the private slots as tests in declaration order, and a slot ending in _data fills
// the table of rows for the slot it is named after. The class has no members, so whatever a test
// needs is created inside it.
class TestDefaultDataProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordByFields();
    void emptyFieldListEndsWithFieldsEquals();
    void requestsAreRelativeWithSixtySecondTimeout();
    void pathArgumentsArePercentEncoded_data();
    void pathArgumentsArePercentEncoded();
    void dotSegmentsAndEmptyArgumentsAreRefused_data();
    void dotSegmentsAndEmptyArgumentsAreRefused();
    void singleRecordReplyChecks_data();
    void singleRecordReplyChecks();
    void objectInfoSummary();
    void objectInfoOfUnknownTypeFails();
    void objectInfoReplyWithoutFields();
    void recordsWithLayouts();
    void batchedObjectInfos();
    void batchWithAnUndecodableEntryFails();
    void cachePolicyChangesNothing_data();
    void cachePolicyChangesNothing();
    void defaultBodiesAreNotImplemented();
    void credentialsWithoutHeadersAddNothing();
    void transportErrorsPassThrough();

    void queryBodyMatchesForOrdinaryInput();
    void queryAnswersTheConnection();
    void queryOfOtherTypeGivesEmptyMap();
    void graphQLErrorsWithoutDataFail();
    void graphQLErrorsWithDataStillAnswer();
    void whereTexts_data();
    void whereTexts();
    void orderByTexts();
    void whereValueEscaping();
    void injectionIsRejectedBeforeSending_data();
    void injectionIsRejectedBeforeSending();
    void operatorObjectScanner_data();
    void operatorObjectScanner();
};

// Follows one record request through both directions: first the path, query and headers that the
// server saw, then the record decoded from the fixture.
void TestDefaultDataProvider::recordByFields() {
    Peer peer;
    const auto record = awaitTask(
        peer.provider->record(QStringLiteral("Account"), QStringLiteral("001xx000003DGb2AAG"),
                              {QStringLiteral("Name"), QStringLiteral("Phone"), QStringLiteral("Owner")},
                              OrivexCachePolicy::cacheAndNetwork, std::nullopt));
    QCOMPARE(peer.server.requests().size(), 1);
    const auto& request = peer.server.requests().first();
    QCOMPARE(request.method, QByteArrayLiteral("GET"));
    QCOMPARE(request.rawPath, QByteArrayLiteral("/services/data/v57.0/ui-api/records/001xx000003DGb2AAG"));
    // Each field is qualified with the object type and the list keeps the caller's order, joined
    // by plain commas that are not percent-encoded.
    QCOMPARE(request.rawQuery, QByteArrayLiteral("fields=Account.Name,Account.Phone,Account.Owner"));
    QCOMPARE(request.header("Authorization"), QByteArrayLiteral("Bearer 00Dtoken"));
    QCOMPARE(request.header("X-Org-Id"), QByteArrayLiteral("00Dxx0000001gPL"));
    QVERIFY(request.body.isEmpty());

    QCOMPARE(record.recordId, QStringLiteral("001xx000003DGb2AAG"));
    QCOMPARE(record.objectType, QStringLiteral("Account"));
    // A record reply carries no icon data, so these optional members stay unset here.
    QVERIFY(!record.iconUrl && !record.iconColor && !record.fieldmap);
    QVERIFY(record.displayFields.isEmpty());
    QCOMPARE(record.fields.size(), 3);
    // The getter returns the "value" entry of the field's object, not the object itself. The raw
    // object stays reachable through the fields map, as the next check shows.
    QCOMPARE(record.getValueForFieldAPI(QStringLiteral("Phone")), QVariant(QStringLiteral("(415) 555-1212")));
    // The reply's field objects are kept as parsed, null display values included.
    QVERIFY(isJSONNull(
        record.fields.value(QStringLiteral("Phone")).toMap().value(QStringLiteral("displayValue"))));
    // A dotted name steps through a field that holds a nested record: Owner is looked up first,
    // then Name inside it.
    QCOMPARE(record.getValueForFieldAPI(QStringLiteral("Owner.Name")),
             QVariant(QStringLiteral("Dana Whitfield")));
}

// With no fields the query keeps its key and has an empty value, "fields=", instead of being
// dropped. The record route then returns an empty field map, which must decode as a valid record.
void TestDefaultDataProvider::emptyFieldListEndsWithFieldsEquals() {
    Peer peer;
    const auto record =
        awaitTask(peer.provider->record(QStringLiteral("Account"), QStringLiteral("001xx000003DGb2AAG"), {},
                                        OrivexCachePolicy::networkOnly, std::nullopt));
    QCOMPARE(peer.server.requests().first().rawQuery, QByteArrayLiteral("fields="));
    QVERIFY(record.fields.isEmpty());
}

void TestDefaultDataProvider::requestsAreRelativeWithSixtySecondTimeout() {
    Peer peer;
    // Placed between the provider and the real network, so the test sees requests before the base
    // URL is applied while the server still answers them.
    auto recording = std::make_shared<RecordingNetwork>(peer.network);
    DefaultDataProvider provider(
        recording, std::make_shared<OrivexService::StaticCredentialProvider>(QMap<QString, QString>{
                       {QStringLiteral("Authorization"), QStringLiteral("Bearer t")}}));
    awaitTask(
        provider.objectInfo(QStringLiteral("Account"), OrivexCachePolicy::cacheOnly, QStringLiteral("tx-1")));
    auto query = accountQuery();
    // The fixture routes have a data reply for Opportunity queries only. Left as Account, this
    // query would get the error fixture and throw before the checks below.
    query.objectType = QStringLiteral("Opportunity");
    awaitTask(provider.query(query, OrivexCachePolicy::cacheOnly, std::nullopt));
    QCOMPARE(recording->requests.size(), 2);
    for (const auto& request : recording->requests) {
        // An empty scheme and host show that the provider leaves the choice of server to the
        // network's base URL.
        QVERIFY(request.baseRequest.url.scheme().isEmpty());
        QVERIFY(request.baseRequest.url.host().isEmpty());
        QCOMPARE(request.baseRequest.timeoutInterval, 60.0);
        // Both calls were made with cacheOnly, yet the request carries the protocol's default
        // policy: the provider's cache policy is not translated into the request's.
        QCOMPARE(request.baseRequest.cachePolicy, Kestrin::URLRequest::CachePolicy::useProtocolCachePolicy);
        QCOMPARE(request.baseRequest.value("Authorization"), std::optional<QByteArray>("Bearer t"));
    }
    QCOMPARE(recording->requests.at(0).baseRequest.httpMethod, QByteArrayLiteral("GET"));
    QCOMPARE(recording->requests.at(1).baseRequest.httpMethod, QByteArrayLiteral("POST"));
    QCOMPARE(recording->requests.at(1).baseRequest.value("Content-Type"),
             std::optional<QByteArray>("application/json; charset=utf-8"));
}

// Rows hold the arguments as a caller would pass them, next to the exact bytes expected on the
// wire. The same arguments are later compared with the decoded path, so each row checks encoding
// in both directions.
void TestDefaultDataProvider::pathArgumentsArePercentEncoded_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("secondary"); // object type, layout type
    QTest::addColumn<QByteArray>("rawPath");
    QTest::addColumn<QByteArray>("rawQuery");

    // Unencoded, the slash would start a new segment, the question mark would start the query and
    // the hash would cut off the rest as a fragment. Encoded they are %2F, %3F and %23, and the id
    // stays whole.
    QTest::newRow("record id with slash, query and fragment")
        << QStringLiteral("record") << QStringList{QStringLiteral("a/b?c#d")} << QStringLiteral("Account")
        << QByteArrayLiteral("/services/data/v57.0/ui-api/records/a%2Fb%3Fc%23d")
        << QByteArrayLiteral("fields=Account.Name");
    // In a query value the separators need encoding too: "&", "=" and "+" become %26, %3D and %2B.
    // Left plain, "&x=1" would be read as a second parameter.
    QTest::newRow("object type in a query value")
        << QStringLiteral("record") << QStringList{QStringLiteral("001A")} << QStringLiteral("Acc&x=1+y")
        << QByteArrayLiteral("/services/data/v57.0/ui-api/records/001A")
        << QByteArrayLiteral("fields=Acc%26x%3D1%2By.Name");
    // The dots stay as they are, but with the slashes encoded the text is one segment, so the
    // request does not climb out of object-info into the batch endpoint.
    QTest::newRow("object info type")
        << QStringLiteral("objectInfo") << QStringList{QStringLiteral("../batch/Account")} << QString()
        << QByteArrayLiteral("/services/data/v57.0/ui-api/object-info/..%2Fbatch%2FAccount") << QByteArray();
    // A comma inside an id becomes %2C while the separators between ids stay plain, so "A,B"
    // remains one id. The repeated "C/D" is sent twice: duplicates are not merged.
    QTest::newRow("layout ids and type")
        << QStringLiteral("layout")
        << QStringList{QStringLiteral("A,B"), QStringLiteral("C/D"), QStringLiteral("C/D")}
        << QStringLiteral("Full&modes=Edit")
        << QByteArrayLiteral("/services/data/v57.0/ui-api/record-ui/A%2CB,C%2FD,C%2FD")
        << QByteArrayLiteral("layoutTypes=Full%26modes%3DEdit");
    // The test passes the Edit access mode with every layout row, yet the expected query holds
    // only layoutTypes. The access mode is not sent.
    QTest::newRow("plain layout request")
        << QStringLiteral("layout") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
        << QStringLiteral("Full") << QByteArrayLiteral("/services/data/v57.0/ui-api/record-ui/A,B")
        << QByteArrayLiteral("layoutTypes=Full");
    // An empty list is allowed and gives a path ending in the slash. This differs from a record id
    // or object type that is an empty string, which the next test expects to be refused.
    QTest::newRow("no layout ids") << QStringLiteral("layout") << QStringList{} << QStringLiteral("Compact")
                                   << QByteArrayLiteral("/services/data/v57.0/ui-api/record-ui/")
                                   << QByteArrayLiteral("layoutTypes=Compact");
    QTest::newRow("batch types") << QStringLiteral("batch")
                                 << QStringList{QStringLiteral("Account"), QStringLiteral("My Obj/x")}
                                 << QString()
                                 << QByteArrayLiteral(
                                        "/services/data/v57.0/ui-api/object-info/batch/Account,My%20Obj%2Fx")
                                 << QByteArray();
}

void TestDefaultDataProvider::pathArgumentsArePercentEncoded() {
    QFETCH(QString, operation);
    QFETCH(QStringList, arguments);
    QFETCH(QString, secondary);
    QFETCH(QByteArray, rawPath);
    QFETCH(QByteArray, rawQuery);

    HttpTestServer server;
    // Accepts any GET path, so a wrongly encoded path is still recorded and shows up as a
    // difference below instead of an unanswered route.
    server.onPrefix("GET", QStringLiteral("/"), [](const HttpTestServer::Request&) {
        return HttpTestServer::Reply{200, QByteArrayLiteral("{}")};
    });
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = server.baseUrl().toString();
    // A null credential provider is accepted; the requests are then sent without credential
    // headers.
    DefaultDataProvider provider(network, nullptr);
    const auto policy = OrivexCachePolicy::cacheAndNetwork;
    // The record and layout branches use the secondary text in different roles: as the object type
    // that qualifies "Name", and as the layout type. The last branch handles the batch rows.
    try {
        if (operation == QLatin1String("record"))
            awaitTask(provider.record(secondary, arguments.first(), {QStringLiteral("Name")}, policy,
                                      std::nullopt));
        else if (operation == QLatin1String("objectInfo"))
            awaitTask(provider.objectInfo(arguments.first(), policy, std::nullopt));
        else if (operation == QLatin1String("layout"))
            awaitTask(provider.recordsForLayoutType(
                secondary, arguments, QList<OrivexAccessMode>{OrivexAccessMode::Edit}, policy, std::nullopt));
        else
            awaitTask(provider.objectInfos(arguments, policy, std::nullopt));
    } catch (const Kestrin::Error&) {
        // An empty object is no valid reply; only the request matters here.
    }
    // Checked before first() is used, because a call that was refused before sending would leave
    // the list empty.
    QCOMPARE(server.requests().size(), 1);
    const auto& request = server.requests().first();
    QCOMPARE(request.rawPath, rawPath);
    QCOMPARE(request.rawQuery, rawQuery);
    if (operation == QLatin1String("record") || operation == QLatin1String("objectInfo")) {
        // The argument arrives as one path segment, unchanged.
        const QString prefix = operation == QLatin1String("record") ? kRecords : kObjectInfo;
        QCOMPARE(pathItems(request, prefix), QStringList{arguments.first()});
    } else if (operation == QLatin1String("layout")) {
        QCOMPARE(pathItems(request, kRecordUI), arguments);
        // Full decoding is needed here, since the expected text may contain "&" or "=" that
        // arrived encoded: "Full%26modes%3DEdit" has to read as "Full&modes=Edit".
        QCOMPARE(request.query.queryItemValue(QStringLiteral("layoutTypes"), QUrl::FullyDecoded), secondary);
    } else {
        QCOMPARE(pathItems(request, kBatch), arguments);
    }
}

// Percent-encoding does not help with these values: a dot is an unreserved character and stays as
// it is, and URL resolution removes a segment that is just "." or "..". The list rows have one
// item because that item is then the whole segment, while "..,A" is an ordinary one.
void TestDefaultDataProvider::dotSegmentsAndEmptyArgumentsAreRefused_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("record id ..") << QStringLiteral("record") << QStringList{QStringLiteral("..")};
    QTest::newRow("record id .") << QStringLiteral("record") << QStringList{QStringLiteral(".")};
    QTest::newRow("empty record id") << QStringLiteral("record") << QStringList{QString()};
    QTest::newRow("object type ..") << QStringLiteral("objectInfo") << QStringList{QStringLiteral("..")};
    QTest::newRow("empty object type") << QStringLiteral("objectInfo") << QStringList{QString()};
    QTest::newRow("single layout id ..") << QStringLiteral("layout") << QStringList{QStringLiteral("..")};
    QTest::newRow("single batch type .") << QStringLiteral("batch") << QStringList{QStringLiteral(".")};
}

// Runs each row against the full set of fixture routes, so a request that slipped through would be
// answered and counted instead of failing for lack of a route.
void TestDefaultDataProvider::dotSegmentsAndEmptyArgumentsAreRefused() {
    QFETCH(QString, operation);
    QFETCH(QStringList, arguments);
    Peer peer;
    const auto policy = OrivexCachePolicy::cacheAndNetwork;
    try {
        if (operation == QLatin1String("record"))
            awaitTask(peer.provider->record(QStringLiteral("Account"), arguments.first(), {}, policy,
                                            std::nullopt));
        else if (operation == QLatin1String("objectInfo"))
            awaitTask(peer.provider->objectInfo(arguments.first(), policy, std::nullopt));
        else if (operation == QLatin1String("layout"))
            awaitTask(peer.provider->recordsForLayoutType(QStringLiteral("Full"), arguments, std::nullopt,
                                                          policy, std::nullopt));
        else
            awaitTask(peer.provider->objectInfos(arguments, policy, std::nullopt));
        // Reached only when the awaited call returned normally, so a row cannot pass without the
        // exception.
        QFAIL("the request must be refused");
    } catch (const DefaultDataProviderException& error) {
        QCOMPARE(error.error(), DefaultDataProviderError::BadURL);
        QCOMPARE(error.localizedDescription(), QStringLiteral("Invalid URL for data provider request"));
    }
    // The refusal has to come before the network is used; an exception raised after a reply would
    // satisfy the checks above but not this one.
    QVERIFY(peer.server.requests().isEmpty());
}

// The three outcomes separate where a reply fails. "decodeFailure" means that the JSON was
// readable but is not a record, "reader" means that it could not be parsed at all, and "ok" means
// that a record came back.
void TestDefaultDataProvider::singleRecordReplyChecks_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("expected"); // "ok", "decodeFailure" or "reader"

    // Keys that the decoder does not know, such as eTag, are ignored. The required ones are a text
    // id, a text apiName and an object under fields, even if that object is empty.
    QTest::newRow("valid with extra keys")
        << QByteArray(R"({"id":"001A","apiName":"Account","fields":{},"eTag":"x"})") << QStringLiteral("ok");
    QTest::newRow("id is a number") << QByteArray(R"({"id":1,"apiName":"Account","fields":{}})")
                                    << QStringLiteral("decodeFailure");
    QTest::newRow("fields missing") << QByteArray(R"({"id":"001A","apiName":"Account"})")
                                    << QStringLiteral("decodeFailure");
    QTest::newRow("fields is a list")
        << QByteArray(R"({"id":"001A","apiName":"Account","fields":[]})") << QStringLiteral("decodeFailure");
    QTest::newRow("empty object") << QByteArray("{}") << QStringLiteral("decodeFailure");
    // The array is valid JSON, so it passes the parser and fails at the check for a record. The
    // HTML row below does not get that far.
    QTest::newRow("error array") << kNotFound << QStringLiteral("decodeFailure");
    QTest::newRow("not JSON") << QByteArray("<html>Service Unavailable</html>") << QStringLiteral("reader");
}

void TestDefaultDataProvider::singleRecordReplyChecks() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);
    HttpTestServer server;
    server.onPrefix("GET", kRecords, [reply](const HttpTestServer::Request&) {
        // Every row is served with status 503, the valid one included. As that row still expects a
        // record, the outcome depends on the body and not on the HTTP status.
        return HttpTestServer::Reply{503, reply};
    });
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = server.baseUrl().toString();
    DefaultDataProvider provider(network, nullptr);
    try {
        const auto record = awaitTask(provider.record(QStringLiteral("Account"), QStringLiteral("001A"), {},
                                                      OrivexCachePolicy::cacheAndNetwork, std::nullopt));
        // Each way out of the call first compares the expected word with its own, so a row that
        // ends by the wrong route fails even when the details there would match.
        QCOMPARE(expected, QStringLiteral("ok"));
        QCOMPARE(record.recordId, QStringLiteral("001A"));
    } catch (const DefaultDataProviderException& error) {
        QCOMPARE(expected, QStringLiteral("decodeFailure"));
        QCOMPARE(error.error(), DefaultDataProviderError::DecodeFailure);
        QCOMPARE(error.localizedDescription(), QStringLiteral("Failed to decode response data"));
    } catch (const JSONDecodingError& error) {
        QCOMPARE(expected, QStringLiteral("reader"));
        QCOMPARE(error.kind(), JSONDecodingError::Kind::dataCorrupted);
    }
}

// Checks how an object-info reply is condensed into a summary: labels, field types, references,
// name fields and theme all come from the Contact fixture.
void TestDefaultDataProvider::objectInfoSummary() {
    Peer peer;
    const auto summary = awaitTask(peer.provider->objectInfo(
        QStringLiteral("Contact"), OrivexCachePolicy::cacheAndNetwork, std::nullopt));
    QCOMPARE(peer.server.requests().first().rawPath,
             QByteArrayLiteral("/services/data/v57.0/ui-api/object-info/Contact"));
    QCOMPARE(summary.objectType, QStringLiteral("Contact"));
    QCOMPARE(summary.labelPlural, QStringLiteral("Contacts"));
    // The fields map is optional in the summary and is dereferenced here without a check;
    // objectInfoReplyWithoutFields covers a reply that has none.
    QCOMPARE(summary.fields->value(QStringLiteral("Email")).dataType, QStringLiteral("Email"));
    const auto account = summary.fields->value(QStringLiteral("AccountId"));
    QVERIFY(account.reference);
    QCOMPARE(account.referenceToInfos.first().apiName, QStringLiteral("Account"));
    // The name parts are listed with FirstName before LastName, the order in which
    // recordsWithLayouts passes them to build a display name.
    QCOMPARE(summary.nameFields, std::optional<QStringList>(
                                     QStringList{QStringLiteral("FirstName"), QStringLiteral("LastName")}));
    QCOMPARE(summary.theme.iconColor, QStringLiteral("A094ED"));
    QVERIFY(summary.theme.iconUrl->endsWith(QLatin1String("contact_120.png")));
    QVERIFY(!summary.theme.fallbackImage);
}

// An unknown type gets the 404 error array. Unlike record(), which reports such a body as
// DecodeFailure, objectInfo() lets the JSON decoder's own typeMismatch reach the caller.
void TestDefaultDataProvider::objectInfoOfUnknownTypeFails() {
    Peer peer;
    try {
        awaitTask(peer.provider->objectInfo(QStringLiteral("Bogus__c"), OrivexCachePolicy::cacheAndNetwork,
                                            std::nullopt));
        QFAIL("a 404 error body must not decode");
    } catch (const JSONDecodingError& error) {
        QCOMPARE(error.kind(), JSONDecodingError::Kind::typeMismatch);
    }
}

// A reply without "fields" gives a map that is set but empty, while the name fields stay unset.
// Code that reads the summary can therefore tell the two apart.
void TestDefaultDataProvider::objectInfoReplyWithoutFields() {
    HttpTestServer server;
    server.onPrefix("GET", kObjectInfo, HttpTestServer::Handler([](const HttpTestServer::Request&) {
                        return HttpTestServer::Reply{
                            200,
                            QByteArrayLiteral(R"({"apiName":"Note","label":"Note","labelPlural":"Notes",)"
                                              R"("themeInfo":{"color":"E6D478","iconUrl":""}})")};
                    }));
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = server.baseUrl().toString();
    DefaultDataProvider provider(network, nullptr);
    const auto summary = awaitTask(
        provider.objectInfo(QStringLiteral("Note"), OrivexCachePolicy::cacheAndNetwork, std::nullopt));
    QVERIFY(summary.fields);
    QVERIFY(summary.fields->isEmpty());
    QVERIFY(!summary.nameFields);
}

// Asks for three records of which the server knows two. The unknown id is absent from the reply,
// and the call returns the other two instead of failing.
void TestDefaultDataProvider::recordsWithLayouts() {
    Peer peer;
    const auto records = awaitTask(peer.provider->recordsForLayoutType(
        QStringLiteral("Compact"),
        {QStringLiteral("003xx000004TmiQAAS"), QStringLiteral("001xx000003DGb2AAG"),
         QStringLiteral("001xx0000MISSING")},
        QList<OrivexAccessMode>{OrivexAccessMode::View}, OrivexCachePolicy::cacheAndNetwork, std::nullopt));
    const auto& request = peer.server.requests().first();
    QCOMPARE(
        request.rawPath,
        QByteArrayLiteral(
            "/services/data/v57.0/ui-api/record-ui/003xx000004TmiQAAS,001xx000003DGb2AAG,001xx0000MISSING"));
    // The View access mode passed above leaves no trace in the query, the same as in the layout
    // rows of the encoding test.
    QCOMPARE(request.rawQuery, QByteArrayLiteral("layoutTypes=Compact"));
    QCOMPARE(records.size(), 2);
    QStringList ids;
    for (const auto& record : records)
        ids.append(record.id);
    // The reply holds records in an object keyed by id, which does not carry the order of the
    // request: the 003 id was asked for first but sorts after 001. Sorting keeps the comparison
    // independent of that.
    ids.sort();
    QCOMPARE(ids, (QStringList{QStringLiteral("001xx000003DGb2AAG"), QStringLiteral("003xx000004TmiQAAS")}));
    for (const auto& record : records) {
        if (record.apiName == QLatin1String("Contact"))
            QCOMPARE(record.displayName({QStringLiteral("FirstName"), QStringLiteral("LastName")}),
                     std::optional<QString>(QStringLiteral("Jane Doe")));
    }
}

// The results keep the order of the request. Opportunity is asked for before Account, so a reply
// sorted by name would fail the index checks below.
void TestDefaultDataProvider::batchedObjectInfos() {
    Peer peer;
    const auto infos =
        awaitTask(peer.provider->objectInfos({QStringLiteral("Opportunity"), QStringLiteral("Account")},
                                             OrivexCachePolicy::cacheAndNetwork, std::nullopt));
    QCOMPARE(peer.server.requests().first().rawPath,
             QByteArrayLiteral("/services/data/v57.0/ui-api/object-info/batch/Opportunity,Account"));
    QCOMPARE(infos.size(), 2);
    QCOMPARE(infos.at(0).apiName, QStringLiteral("Opportunity"));
    QCOMPARE(infos.at(1).apiName, QStringLiteral("Account"));
    QCOMPARE(infos.at(1).fields.value(QStringLiteral("Industry")).dataType, QStringLiteral("Picklist"));
}

// The HTTP status is 200 and the Account entry is good, but the second entry holds the error array
// in place of an object info. One such entry fails the whole call, and no partial list is
// returned.
void TestDefaultDataProvider::batchWithAnUndecodableEntryFails() {
    Peer peer;
    QVERIFY_THROWS_EXCEPTION(JSONDecodingError, awaitTask(peer.provider->objectInfos(
                                                    {QStringLiteral("Account"), QStringLiteral("Bogus__c")},
                                                    OrivexCachePolicy::cacheAndNetwork, std::nullopt)));
}

// The policy travels as an int and is cast back in the test. An empty transaction text stands for
// no transaction at all.
void TestDefaultDataProvider::cachePolicyChangesNothing_data() {
    QTest::addColumn<int>("policy");
    QTest::addColumn<QString>("transaction");
    QTest::newRow("staleWhileRevalidate") << int(OrivexCachePolicy::staleWhileRevalidate) << QString();
    QTest::newRow("cacheAndNetwork with transaction")
        << int(OrivexCachePolicy::cacheAndNetwork) << QStringLiteral("tx");
    QTest::newRow("networkOnly") << int(OrivexCachePolicy::networkOnly) << QString();
    QTest::newRow("cacheOnly") << int(OrivexCachePolicy::cacheOnly) << QStringLiteral("tx-2");
}

// Runs the same two calls under each policy and expects identical requests and results, which
// shows that neither the policy nor the transaction id has an effect here.
void TestDefaultDataProvider::cachePolicyChangesNothing() {
    QFETCH(int, policy);
    QFETCH(QString, transaction);
    const auto cachePolicy = OrivexCachePolicy(policy);
    const std::optional<QString> tx =
        transaction.isEmpty() ? std::nullopt : std::optional<QString>(transaction);
    Peer peer;
    const auto record =
        awaitTask(peer.provider->record(QStringLiteral("Opportunity"), QStringLiteral("006xx000001a2b3AAA"),
                                        {QStringLiteral("Amount")}, cachePolicy, tx));
    const auto connection = awaitTask(peer.provider->query(
        OrivexQueryData{.objectType = QStringLiteral("Opportunity"),
                        .fields = {{QStringLiteral("Name"), QStringLiteral("StringValue")}},
                        .size = 5,
                        .orderBy = std::nullopt,
                        .whereMap = std::nullopt},
        cachePolicy, tx));
    // Two requests for two calls, in the cacheOnly row as well: that policy does not keep the
    // provider from using the network.
    QCOMPARE(peer.server.requests().size(), 2);
    QCOMPARE(peer.server.requests().at(0).rawQuery, QByteArrayLiteral("fields=Opportunity.Amount"));
    // The size of 5 does not appear either; the text asks for the first 200.
    QCOMPARE(peer.server.requests().at(1).body,
             QByteArrayLiteral(
                 "{\"query\":\n\"query { uiapi { query { Opportunity(first: 200, where: {IsDeleted: {eq: "
                 "false}}, ) { edges { node { Id Name  { value, displayValue }  }}}}}}\"\n}"));
    for (const auto& request : peer.server.requests()) {
        // Both transaction ids used in the rows, "tx" and "tx-2", contain "tx", so one search
        // covers them.
        QVERIFY(!request.rawQuery.contains("tx"));
        QVERIFY(!request.body.contains("tx"));
    }
    // A JSON number with a fraction arrives as a double. Whole numbers are checked as 64-bit
    // integers in queryAnswersTheConnection.
    QCOMPARE(record.getValueForFieldAPI(QStringLiteral("Amount")), QVariant(140000.5));
    QCOMPARE(connection.value(QStringLiteral("edges")).toList().size(), 2);
}

void TestDefaultDataProvider::defaultBodiesAreNotImplemented() {
    Peer peer;
    // Calls through the interface type, where these two operations have default bodies. They
    // report their own error type, not the provider's exception, and the last check shows that
    // they send nothing.
    OrivexDataProviding& provider = *peer.provider;
    try {
        awaitTask(provider.recordForLayoutType(QStringLiteral("Full"), QStringLiteral("001xx000003DGb2AAG"),
                                               {OrivexAccessMode::View}, OrivexCachePolicy::cacheAndNetwork,
                                               std::nullopt));
        QFAIL("expected NotImplemented");
    } catch (const OrivexDataProviderError& error) {
        QCOMPARE(error.error(), OrivexDataProviderErrors::NotImplemented);
    }
    try {
        awaitTask(provider.recordsForObjectType(
            QStringLiteral("Account"), {QStringLiteral("001xx000003DGb2AAG")}, {QStringLiteral("Name")},
            OrivexCachePolicy::cacheAndNetwork, std::nullopt));
        QFAIL("expected NotImplemented");
    } catch (const OrivexDataProviderError& error) {
        QCOMPARE(error.error(), OrivexDataProviderErrors::NotImplemented);
    }
    QVERIFY(peer.server.requests().isEmpty());
}

// An empty set of credentials must leave the header out entirely, which hasHeader tells apart from
// a header with an empty value.
void TestDefaultDataProvider::credentialsWithoutHeadersAddNothing() {
    Peer peer(QMap<QString, QString>{});
    awaitTask(peer.provider->objectInfo(QStringLiteral("Account"), OrivexCachePolicy::cacheAndNetwork,
                                        std::nullopt));
    QVERIFY(!peer.server.requests().first().hasHeader("Authorization"));
}

void TestDefaultDataProvider::transportErrorsPassThrough() {
    QUrl closed;
    {
        // The server exists just long enough to yield an address. When the block ends it is
        // destroyed, so nothing listens at the stored URL and the connection fails.
        HttpTestServer gone;
        closed = gone.baseUrl();
    }
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = closed.toString();
    DefaultDataProvider provider(network, nullptr);
    // The network's own exception type must arrive as it was thrown, so a caller can tell an
    // unreachable server from a reply that could not be decoded.
    QVERIFY_THROWS_EXCEPTION(Kestrin::NetworkError, awaitTask(provider.objectInfo(
                                                        QStringLiteral("Account"),
                                                        OrivexCachePolicy::cacheAndNetwork, std::nullopt)));
}

// MARK: GraphQL

void TestDefaultDataProvider::queryBodyMatchesForOrdinaryInput() {
    HttpTestServer server;
    server.on("POST", kGraphQL,
              HttpTestServer::Reply{
                  200, QByteArrayLiteral(R"({"data":{"uiapi":{"query":{"Account":{"edges":[]}}}}})")});
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = server.baseUrl().toString();
    DefaultDataProvider provider(
        network, std::make_shared<OrivexService::StaticCredentialProvider>(
                     QMap<QString, QString>{{QStringLiteral("Authorization"), QStringLiteral("Bearer t")}}));
    const auto connection =
        awaitTask(provider.query(accountQuery(), OrivexCachePolicy::cacheAndNetwork, std::nullopt));
    QCOMPARE(server.requests().size(), 1);
    const auto& request = server.requests().first();
    QCOMPARE(request.method, QByteArrayLiteral("POST"));
    QCOMPARE(request.rawPath, kGraphQL.toUtf8());
    QVERIFY(request.rawQuery.isEmpty());
    QCOMPARE(request.header("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8"));
    QCOMPARE(request.header("Authorization"), QByteArrayLiteral("Bearer t"));
    // Compares the whole body including white space, so a change in spacing fails here even if the
    // query means the same. The line after it confirms that this layout is still valid JSON.
    QCOMPARE(QString::fromUtf8(request.body), exampleBody());
    QVERIFY(QJsonDocument::fromJson(request.body).isObject());
    // The caller gets the part below data, uiapi, query and the object type, not the whole reply.
    QCOMPARE(connection, (QVariantMap{{QStringLiteral("edges"), QVariantList{}}}));
}

void TestDefaultDataProvider::queryAnswersTheConnection() {
    Peer peer;
    // The fields are sent as Amount, IsPrivate, Name, because the map iterates by key and not in
    // the order written here. The type texts decide the selection: the "Boolean" field is
    // requested bare, while the other two ask for value and displayValue.
    OrivexQueryData query{
        .objectType = QStringLiteral("Opportunity"),
        .fields = {{QStringLiteral("Name"), QStringLiteral("StringValue")},
                   {QStringLiteral("Amount"), QStringLiteral("CurrencyValue")},
                   {QStringLiteral("IsPrivate"), QStringLiteral("Boolean")}},
        .size = 20,
        .orderBy = QList<QMap<QString, QString>>{{{QStringLiteral("CloseDate"), QStringLiteral("DESC")}}},
        .whereMap = QVariantMap{{QStringLiteral("AccountId"), QStringLiteral("001xx000003DGb2AAG")}},
    };
    const auto connection =
        awaitTask(peer.provider->query(query, OrivexCachePolicy::cacheAndNetwork, std::nullopt));
    // Reading the query back through the JSON parser removes one level of escaping, so the
    // expected text below has plain GraphQL quotes.
    const QString sent = QJsonDocument::fromJson(peer.server.requests().first().body)
                             .object()
                             .value(QStringLiteral("query"))
                             .toString();
    QCOMPARE(sent,
             QStringLiteral(
                 "query { uiapi { query { Opportunity(first: 200, where: {IsDeleted: {eq: false}, AccountId: "
                 "{eq: \"001xx000003DGb2AAG\"}}, orderBy: { CloseDate: {order: DESC, nulls: LAST}  }) "
                 "{ edges { node { Id Amount  { value, displayValue } IsPrivate Name  { value, "
                 "displayValue }  }}}}}}"));
    const QVariantList edges = connection.value(QStringLiteral("edges")).toList();
    QCOMPARE(edges.size(), 2);
    const QVariantMap node = edges.first().toMap().value(QStringLiteral("node")).toMap();
    QCOMPARE(node.value(QStringLiteral("Id")), QVariant(QStringLiteral("006xx000001a2b3AAA")));
    // A whole number in the reply becomes a 64-bit integer and not a double. The fraction case is
    // checked in cachePolicyChangesNothing.
    QCOMPARE(node.value(QStringLiteral("Probability")), QVariant::fromValue<qint64>(75));
    QCOMPARE(node.value(QStringLiteral("IsPrivate")), QVariant(false));
    QVERIFY(isJSONNull(node.value(QStringLiteral("Name")).toMap().value(QStringLiteral("displayValue"))));
    QCOMPARE(connection.value(QStringLiteral("totalCount")), QVariant::fromValue<qint64>(2));
}

// The reply has data for Account while Contact was asked for. The result is an empty map and no
// exception, and the empty "errors" list does not count as a failure.
void TestDefaultDataProvider::queryOfOtherTypeGivesEmptyMap() {
    HttpTestServer server;
    server.on(
        "POST", kGraphQL,
        HttpTestServer::Reply{
            200, QByteArrayLiteral(R"({"data":{"uiapi":{"query":{"Account":{"edges":[]}}}},"errors":[]})")});
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = server.baseUrl().toString();
    DefaultDataProvider provider(network, nullptr);
    auto query = accountQuery();
    query.objectType = QStringLiteral("Contact");
    QVERIFY(awaitTask(provider.query(query, OrivexCachePolicy::cacheAndNetwork, std::nullopt)).isEmpty());
}

void TestDefaultDataProvider::graphQLErrorsWithoutDataFail() {
    Peer peer;
    auto query = accountQuery();
    // The added field gives the query a reason to fail, but the route does not look at it: any
    // query that is not for Opportunity gets the error fixture, whose message names this field.
    query.fields.insert(QStringLiteral("Bogus__c"), QStringLiteral("StringValue"));
    try {
        awaitTask(peer.provider->query(query, OrivexCachePolicy::cacheAndNetwork, std::nullopt));
        QFAIL("a reply with errors and no data must fail");
    } catch (const GraphQLQueryError& error) {
        // The exception keeps the single message as a list entry, and its description also
        // includes the error's classification.
        QCOMPARE(error.messages().size(), 1);
        QVERIFY(error.messages().first().contains(QLatin1String("Bogus__c")));
        QVERIFY(error.localizedDescription().contains(QLatin1String("FieldUndefined")));
    }
}

// Data and errors arrive together here. The data wins: the call returns the one edge and the error
// message is not raised, in contrast to the test before.
void TestDefaultDataProvider::graphQLErrorsWithDataStillAnswer() {
    HttpTestServer server;
    server.on("POST", kGraphQL,
              HttpTestServer::Reply{
                  200, QByteArrayLiteral(
                           R"({"data":{"uiapi":{"query":{"Account":{"edges":[{"node":{"Id":"001A"}}]}}}},)"
                           R"("errors":[{"message":"Field Phone is not accessible"}]})")});
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = server.baseUrl().toString();
    DefaultDataProvider provider(network, nullptr);
    const auto connection =
        awaitTask(provider.query(accountQuery(), OrivexCachePolicy::cacheAndNetwork, std::nullopt));
    QCOMPARE(connection.value(QStringLiteral("edges")).toList().size(), 1);
}

// Every expected text begins with the IsDeleted condition, which is added even when the caller
// gives no conditions. The caller's own entries follow in key order, because they come from a
// sorted map.
void TestDefaultDataProvider::whereTexts_data() {
    QTest::addColumn<QVariantMap>("where");
    QTest::addColumn<QString>("expected"); // the where text of the query, as GraphQL

    QTest::newRow("absent") << QVariantMap() << QStringLiteral("where: {IsDeleted: {eq: false}}");
    QTest::newRow("one value") << QVariantMap{{QStringLiteral("AccountId"), QStringLiteral("A1")}}
                               << QStringLiteral("where: {IsDeleted: {eq: false}, AccountId: {eq: \"A1\"}}");
    // The map under "or" becomes a list with one object per entry, so {Industry, Type} turns into
    // [{Industry: ...}, {Type: ...}].
    QTest::newRow("or of two")
        << QVariantMap{{QStringLiteral("or"),
                        QVariantMap{{QStringLiteral("Industry"), QStringLiteral("Tech")},
                                    {QStringLiteral("Type"), QStringLiteral("Prospect")}}}}
        << QStringLiteral("where: {IsDeleted: {eq: false}, or: [{Industry: {eq: \"Tech\"}}, {Type: "
                          "{eq: \"Prospect\"}}]}");
    // A text that is itself a GraphQL object is inserted as it stands, without quotes or an added
    // eq. An ordinary text such as "A1" above is quoted and wrapped in eq.
    QTest::newRow("operator object text")
        << QVariantMap{{QStringLiteral("Amount"), QStringLiteral("{gt: 100}")}}
        << QStringLiteral("where: {IsDeleted: {eq: false}, Amount: {gt: 100}}");
    QTest::newRow("ne null") << QVariantMap{{QStringLiteral("Status"), QStringLiteral("{ne: null}")}}
                             << QStringLiteral("where: {IsDeleted: {eq: false}, Status: {ne: null}}");
    // A group without entries contributes nothing, but its separator is still written. The comma
    // left over does no harm, since GraphQL treats commas as white space.
    QTest::newRow("empty and") << QVariantMap{{QStringLiteral("and"), QVariantMap()}}
                               << QStringLiteral("where: {IsDeleted: {eq: false}, }");
    // A number or boolean directly under a field name is written as a quoted string: 5 becomes "5"
    // and true becomes "true". Inside an operator map, as in the last row, numbers stay bare.
    QTest::newRow("integer and boolean")
        << QVariantMap{{QStringLiteral("Count"), QVariant::fromValue<qint64>(5)},
                       {QStringLiteral("Active"), true}}
        << QStringLiteral("where: {IsDeleted: {eq: false}, Active: {eq: \"true\"}, Count: {eq: \"5\"}}");
    // "and" acts as a group only when its value is a map. With a text value it is treated like any
    // other field name.
    QTest::newRow("and that is not a map")
        << QVariantMap{{QStringLiteral("and"), QStringLiteral("x")}}
        << QStringLiteral("where: {IsDeleted: {eq: false}, and: {eq: \"x\"}}");
    // Groups nest by recursion: the inner "or" becomes one more object in the list of the outer
    // "and", next to the plain condition on Name.
    QTest::newRow("nested or inside and")
        << QVariantMap{{QStringLiteral("and"),
                        QVariantMap{{QStringLiteral("Name"), QStringLiteral("Acme")},
                                    {QStringLiteral("or"),
                                     QVariantMap{{QStringLiteral("Type"), QStringLiteral("A")}}}}}}
        << QStringLiteral(
               "where: {IsDeleted: {eq: false}, and: [{Name: {eq: \"Acme\"}}, {or: [{Type: {eq: \"A\"}}]}]}");
    // A map under an ordinary field name is read as operators rather than as a group. Its entries
    // are written into one object, ordered by key, with gte before lt.
    QTest::newRow("map value is an operator object")
        << QVariantMap{{QStringLiteral("Amount"),
                        QVariantMap{{QStringLiteral("gte"), 1.5},
                                    {QStringLiteral("lt"), QVariant::fromValue<qint64>(9)}}}}
        << QStringLiteral("where: {IsDeleted: {eq: false}, Amount: {gte: 1.5, lt: 9}}");
}

void TestDefaultDataProvider::whereTexts() {
    QFETCH(QVariantMap, where);
    QFETCH(QString, expected);
    // The row named "absent" passes no map at all. An empty map in any other row would be passed
    // on as a map, because an optional holding an empty map is a different input from an empty
    // optional.
    const std::optional<QVariantMap> whereMap =
        where.isEmpty() && QByteArray(QTest::currentDataTag()) == "absent"
            ? std::nullopt
            : std::optional<QVariantMap>(where);
    QCOMPARE(DefaultDataProvider::whereText(whereMap), expected);
    // The body carries it JSON-escaped once and parses back to the same text.
    const QString body =
        DefaultDataProvider::graphQLQueryBody(QStringLiteral("Account"), {}, QString(), expected);
    const QString query =
        QJsonDocument::fromJson(body.toUtf8()).object().value(QStringLiteral("query")).toString();
    QVERIFY(query.contains(expected));
}

// Every entry is followed by a space and the closing part starts with another. That gives the
// double space before the last brace, and "{  }" for an empty list. Nulls come last for ascending
// and descending order alike.
void TestDefaultDataProvider::orderByTexts() {
    QCOMPARE(DefaultDataProvider::orderByText({{{QStringLiteral("Name"), QStringLiteral("ASC")}}}),
             QStringLiteral("orderBy: { Name: {order: ASC, nulls: LAST}  }"));
    QCOMPARE(DefaultDataProvider::orderByText({}), QStringLiteral("orderBy: {  }"));
    QCOMPARE(
        DefaultDataProvider::orderByText({{{QStringLiteral("Amount"), QStringLiteral("DESC")}},
                                          {{QStringLiteral("Name"), QStringLiteral("ASC")}}}),
        QStringLiteral("orderBy: { Amount: {order: DESC, nulls: LAST} Name: {order: ASC, nulls: LAST}  }"));
}

void TestDefaultDataProvider::whereValueEscaping() {
    // The value combines what could end or break a string: quotes, a backslash, closing braces, a
    // comment sign, a line break and a control character.
    const QString hostile = QStringLiteral("O\"Brien\\\"}} #\n\x01");
    Peer peer;
    auto query = accountQuery();
    // The Opportunity route returns data, so the call finishes normally and the test can look at
    // what was sent.
    query.objectType = QStringLiteral("Opportunity");
    query.whereMap = QVariantMap{{QStringLiteral("Name"), hostile}};
    awaitTask(peer.provider->query(query, OrivexCachePolicy::cacheAndNetwork, std::nullopt));
    const QByteArray body = peer.server.requests().first().body;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // A value that broke out of the JSON string could add members to the body; a single key shows
    // that it did not.
    QCOMPARE(document.object().keys(), QStringList{QStringLiteral("query")});
    const QString sent = document.object().value(QStringLiteral("query")).toString();
    // One GraphQL string holds the whole value; the query around it is intact.
    QVERIFY(sent.contains(QStringLiteral("Name: {eq: \"O\\\"Brien\\\\\\\"}} #\\n\\u0001\"}}")));
    QVERIFY(sent.endsWith(QLatin1String(" }}}}}}")));
    // The line break must be in the query as the two characters backslash and n. GraphQL does not
    // allow a real line break inside a quoted string.
    QVERIFY(!sent.contains(u'\n'));
    // The same value written by hand as the doubly escaped body text.
    QVERIFY(body.contains(R"(Name: {eq: \"O\\\"Brien\\\\\\\"}} #\\n\\u0001\"}})"));
}

// Each row spoils one part of an otherwise ordinary query, so a failing row points to the check
// for that part.
void TestDefaultDataProvider::injectionIsRejectedBeforeSending_data() {
    QTest::addColumn<QString>("objectType");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariantMap>("where");
    QTest::addColumn<QString>("orderField");
    QTest::addColumn<QString>("direction");

    const QString ok = QStringLiteral("Name");
    const QVariantMap none;
    // Names are inserted into the query without quotes, so they cannot be escaped and must be
    // refused. This one would put a second selection in front of the real one.
    QTest::newRow("object type") << QStringLiteral(
                                        "Account(first: 1) { edges { node { Secret } } } x: Account")
                                 << ok << none << ok << QStringLiteral("ASC");
    QTest::newRow("object type with quote")
        << QStringLiteral("Acc\"ount") << ok << none << ok << QStringLiteral("ASC");
    QTest::newRow("field name") << QStringLiteral("Account") << QStringLiteral("Name } } } } } }") << none
                                << ok << QStringLiteral("ASC");
    QTest::newRow("where key") << QStringLiteral("Account") << ok
                               << QVariantMap{{QStringLiteral("Id: {ne: null}} #"), QStringLiteral("x")}}
                               << ok << QStringLiteral("ASC");
    // The text starts with a complete object and goes on after it. Checking just the beginning
    // would accept it, so the scan has to cover the whole text.
    QTest::newRow("operator object closing the query")
        << QStringLiteral("Account") << ok
        << QVariantMap{{QStringLiteral("Amount"),
                        QStringLiteral("{gt: 1}}) { edges { node { Secret__c } } } } } } #")}}
        << ok << QStringLiteral("ASC");
    QTest::newRow("operator object with a comment")
        << QStringLiteral("Account") << ok
        << QVariantMap{{QStringLiteral("Amount"), QStringLiteral("{gt: 1} # rest")}} << ok
        << QStringLiteral("ASC");
    // A text that opens like an operator object but does not parse as one is refused; it is not
    // quoted as an ordinary string instead.
    QTest::newRow("unbalanced operator object")
        << QStringLiteral("Account") << ok
        << QVariantMap{{QStringLiteral("Amount"), QStringLiteral("{gt: 100")}} << ok << QStringLiteral("ASC");
    // Keys of an operator map are written bare like field names, so they need the same check even
    // though the value is a harmless number.
    QTest::newRow("operator object key")
        << QStringLiteral("Account") << ok
        << QVariantMap{{QStringLiteral("Amount"),
                        QVariantMap{{QStringLiteral("gt: 1} x"), QVariant::fromValue<qint64>(1)}}}}
        << ok << QStringLiteral("ASC");
    QTest::newRow("order-by field") << QStringLiteral("Account") << ok << none
                                    << QStringLiteral("Name: {order: ASC}} x") << QStringLiteral("ASC");
    QTest::newRow("direction") << QStringLiteral("Account") << ok << none << ok
                               << QStringLiteral("ASC, nulls: FIRST} }) { x");
    // The direction is compared with its case: "ASC" and "DESC" are accepted elsewhere in these
    // tests, while "asc" is refused and not converted.
    QTest::newRow("lower-case direction")
        << QStringLiteral("Account") << ok << none << ok << QStringLiteral("asc");
    QVariantMap deep{{QStringLiteral("Name"), QStringLiteral("x")}};
    // Wraps the single Name condition in maxWhereDepth + 2 "and" groups, which puts it beyond the
    // limit on nesting whatever value the constant has.
    for (int i = 0; i < DefaultDataProvider::maxWhereDepth + 2; ++i)
        deep = QVariantMap{{QStringLiteral("and"), deep}};
    QTest::newRow("nesting too deep")
        << QStringLiteral("Account") << ok << deep << ok << QStringLiteral("ASC");
}

void TestDefaultDataProvider::injectionIsRejectedBeforeSending() {
    QFETCH(QString, objectType);
    QFETCH(QString, field);
    QFETCH(QVariantMap, where);
    QFETCH(QString, orderField);
    QFETCH(QString, direction);
    Peer peer;
    const OrivexQueryData query{
        .objectType = objectType,
        .fields = {{field, QStringLiteral("StringValue")}},
        .size = 1,
        .orderBy = QList<QMap<QString, QString>>{{{orderField, direction}}},
        .whereMap = where.isEmpty() ? std::nullopt : std::optional<QVariantMap>(where),
    };
    try {
        awaitTask(peer.provider->query(query, OrivexCachePolicy::cacheAndNetwork, std::nullopt));
        QFAIL("the query must be refused");
    } catch (const DefaultDataProviderException& error) {
        QCOMPARE(error.error(), DefaultDataProviderError::InvalidQuery);
        // Compares only the start of the message, which leaves room for details after it.
        QVERIFY(error.localizedDescription().startsWith(
            QLatin1String("Invalid query for data provider request")));
    }
    // An exception alone would not show when the check ran. The empty request list proves that the
    // query was refused before it reached the network.
    QVERIFY(peer.server.requests().isEmpty());
}

// The scanner decides which texts may enter a query without quotes, so it must accept exactly one
// complete object value and nothing around it.
void TestDefaultDataProvider::operatorObjectScanner_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("simple") << QStringLiteral("{gt: 100}") << true;
    QTest::newRow("null") << QStringLiteral("{ne: null}") << true;
    // The escaped quote inside "b\"c" must not end the string, or the rest of the text would be
    // read as stray tokens.
    QTest::newRow("list of strings") << QStringLiteral("{in: [\"a\", \"b\\\"c\"]}") << true;
    QTest::newRow("nested and negative float") << QStringLiteral("{gte: {value: -1.5e3}, lt: 0}") << true;
    // TODAY without quotes is an enum value and as valid as true or null; only a name in that
    // place is needed, not a known one.
    QTest::newRow("enum and bool") << QStringLiteral("{eq: TODAY, x: true}") << true;
    QTest::newRow("trailing text") << QStringLiteral("{gt: 1} x") << false;
    QTest::newRow("two objects") << QStringLiteral("{gt: 1} {lt: 2}") << false;
    // A comment runs to the end of the line, so the brace after the hash belongs to the comment
    // and the object is never closed.
    QTest::newRow("comment") << QStringLiteral("{gt: 1 # }") << false;
    // The request body has just the "query" member and no variables, so a variable could not be
    // given a value.
    QTest::newRow("variable") << QStringLiteral("{gt: $x}") << false;
    QTest::newRow("unterminated string") << QStringLiteral("{eq: \"x}") << false;
    // GraphQL knows a fixed set of escapes and \q is not one of them, so the string is invalid
    // although it is closed properly.
    QTest::newRow("bad escape") << QStringLiteral("{eq: \"\\q\"}") << false;
    QTest::newRow("missing colon") << QStringLiteral("{gt 1}") << false;
    // GraphQL numbers may not start with a zero followed by further digits: 0 is valid, as the lt
    // operand above shows, but 012 is not.
    QTest::newRow("leading zero") << QStringLiteral("{gt: 012}") << false;
    // The brace arrives while the list is still open, so counting braces alone would accept this
    // text.
    QTest::newRow("unclosed list") << QStringLiteral("{in: [1, 2}") << false;
}

void TestDefaultDataProvider::operatorObjectScanner() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(DefaultDataProvider::isGraphQLObjectValue(text), valid);
}

// Creates a QCoreApplication without GUI parts, which supplies the event loop that the sockets and
// awaited tasks need. The moc output is included after it because the Q_OBJECT class is defined in
// a source file and not in a header.
QTEST_GUILESS_MAIN(TestDefaultDataProvider)
#include "tst_defaultdataprovider.moc"
