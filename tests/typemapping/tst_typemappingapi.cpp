/*
 * Drives a type-mapping client and its mock variant through real HTTP round trips to an in-process
 * server, then checks the request bytes, the decoded reply, the cache counters and the log. The
 * helpers build a network pointed at that server, a credential provider with a recognisable token,
 * and coroutines that run two calls at once and keep their results or exceptions as values. Tests
 * block on a coroutine with awaitTask, or step the event loop with spinUntil when they must look
 * at a call in mid-flight. The server's request count is the main evidence: a cache hit or a
 * shared call leaves it unchanged. Debug settings are shared by the whole process, so they are
 * reset around each test.
 */
#include "core/OrivexDebugSettingsModel.h"
#include "data/JSONDecoding.h"
#include "data/OrivexNetworkImpl.h"
#include "support/Await.h"
#include "support/HttpTestServer.h"
#include "typemapping/MockTypeMappingAPI.h"
#include "typemapping/TypeMappingAPI.h"
#include "typemapping/TypeMappingInputRepresentation.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QtTest>

using namespace Orivex;

namespace {

// Path without a host: requests are built with this as their whole URL, and the network's baseURL
// decides which server they reach.
const QString kPath = QStringLiteral("/services/data/v63.0/connect/experience-model/types");

DescriptorInfo info(const char* descriptor, std::optional<QString> source = std::nullopt,
                    std::optional<QString> property = std::nullopt) {
    return DescriptorInfo{QString::fromUtf8(descriptor), std::move(source), std::move(property)};
}

// Without baseURL, the host-less request URL would have no server to go to.
std::shared_ptr<OrivexNetworkImpl> networkFor(const HttpTestServer& server) {
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = server.baseUrl().toString();
    return network;
}

// The trace test searches the log for the word "secret" from this token. If the token changes,
// change that search too, or it will pass without checking anything.
OrivexService::CredentialProviderPtr bearer() {
    return std::make_shared<OrivexService::StaticCredentialProvider>(
        QMap<QString, QString>{{QStringLiteral("Authorization"), QStringLiteral("Bearer 00Dxx!secret")}});
}

// Result of one finished call; error stays null unless the call threw.
struct Outcome {
    TypeMappingResponsePtr response;
    std::exception_ptr error;
};

// Turns a throw into a value. Without this, an exception from the first of two calls would leave
// concurrently() before the second was awaited, and its outcome would be lost.
QCoro::Task<Outcome> capture(QCoro::Task<TypeMappingResponsePtr> task) {
    Outcome outcome;
    try {
        outcome.response = co_await std::move(task);
    } catch (...) {
        // Keeps the exception's dynamic type, which isError needs when it rethrows later.
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Starts both calls before awaiting either (tasks run eagerly to their first
// suspension), so the second arrives while the first is in flight.
QCoro::Task<QList<Outcome>> concurrently(TypeMappingAPIPtr api, QList<DescriptorInfo> first,
                                         QList<DescriptorInfo> second) {
    QCoro::Task<Outcome> a = capture(api->fetchTypes(first));
    QCoro::Task<Outcome> b = capture(api->fetchTypes(second));
    QList<Outcome> outcomes;
    // Outcomes follow argument order, not completion order: index 0 belongs to the first list even
    // if the second call finishes earlier.
    outcomes.append(co_await std::move(a));
    outcomes.append(co_await std::move(b));
    co_return outcomes;
}

// Rethrows to test the type, so a class derived from E matches as well. The pointer must not be
// null, since rethrowing a null exception_ptr is undefined.
template <typename E> bool isError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Answers with a type-definition file the kit ships.
HttpTestServer::Handler fixtureReply(const QString& resource, int delayMs = 0) {
    // Captures by value because the handler runs after fixtureReply has returned. The resource is
    // read again for each request.
    return [resource, delayMs](const HttpTestServer::Request&) {
        return HttpTestServer::Reply{200, readKitResource(resource), "application/json", delayMs};
    };
}

} // namespace

class TestTypeMappingAPI : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A simulated-failure flag left on by an earlier test would make later fetches throw, so each
    // test starts from the defaults.
    void init() { OrivexDebugSettingsModel::current().resetToDefaults(); }
    // Qt Test calls this even when a check has ended the test early, so tests that switch the
    // failure flag on need not switch it off themselves.
    void cleanup() { OrivexDebugSettingsModel::current().resetToDefaults(); }

    void sendsTheRequestAndDecodesTheReply();
    void emptyListStillSendsARequest();
    void concurrentIdenticalCallsShareOneRequest();
    void concurrentFailuresAreSharedAndNotCached();
    void differentKeysRunInParallel();
    void keyCoversEverythingThatShapesTheRequest();
    void simulatedFailureBypassesTheCache();
    void credentialsStayOffUnsafeInstances();
    void providerWithoutHeadersSendsOnlyContentType();
    void networkFailureIsLoggedAndRethrown();
    void withoutNetworkFailsWithoutCrashing();
    void tracesAreDebugLevelWithStatusAndNoCredentials();

    void mockAnswersFromCannedTexts();
    void mockWithoutAgentUsesServiceAndCache();
    void mockFailsWhenSimulatedFailureIsOn();
    void mockFallsBackOnUndecodableText();
    void bundledMockResponsesDecode();
};

void TestTypeMappingAPI::sendsTheRequestAndDecodesTheReply() {
    HttpTestServer server;
    server.on("POST", kPath, fixtureReply(QStringLiteral("typemapping/RichText.json")));
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto api = std::make_shared<TypeMappingAPI>(networkFor(server), bearer(), logger);

    // One entry with a source descriptor and one without, so the body check covers both shapes.
    // The order matters too: the info-level log lines name the first descriptor.
    const QList<DescriptorInfo> infos{
        info("flarion__richTextType", QStringLiteral("c__Answer"), QStringLiteral("body")),
        info("flarion__recordInfoType")};
    // Enters through fetchTypeDefinitions, whereas the other tests call fetchTypes. The isCached
    // check at the end shows that this route fills the same cache.
    const TypeMappingResponsePtr response = awaitTask(api->fetchTypeDefinitions(infos));
    QVERIFY(response);
    // Compares by value with a separate decoding of the fixture, so the reply must survive the
    // transport and the decoder unchanged.
    QCOMPARE(*response,
             TypeMappingResponse::decode(readKitResource(QStringLiteral("typemapping/RichText.json"))));

    QCOMPARE(server.requests().size(), 1);
    const auto& seen = server.requests().first();
    QCOMPARE(seen.method, QByteArray("POST"));
    QCOMPARE(seen.path, kPath);
    QVERIFY(seen.rawQuery.isEmpty());
    QCOMPARE(seen.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(seen.header("Authorization"), QByteArray("Bearer 00Dxx!secret"));
    QCOMPARE(seen.body, TypeMappingInputRepresentation(infos, true).toJsonBytes());
    const QJsonObject body = QJsonDocument::fromJson(seen.body).object();
    QCOMPARE(body.value(QStringLiteral("typeConfigs")).toArray().size(), 2);
    QCOMPARE(body.value(QStringLiteral("typeConfigs"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("sourceDescriptor")),
             QJsonValue(QJsonObject{{QStringLiteral("descriptor"), QStringLiteral("c__Answer")},
                                    {QStringLiteral("propertyName"), QStringLiteral("body")}}));

    QVERIFY(logger->contains(QStringLiteral("Request ES Type Info for: flarion__richTextType"),
                             Kestrin::LogLevel::info));
    QVERIFY(logger->contains(QStringLiteral("ES Type response received for: flarion__richTextType"),
                             Kestrin::LogLevel::info));
    // The second descriptor must stay out of info-level lines. The check is limited to that level
    // because debug traces carry the request body, which does name it.
    QVERIFY(!logger->contains(QStringLiteral("flarion__recordInfoType"), Kestrin::LogLevel::info));
    QVERIFY(api->cacheManager()->isCached(TypeMappingAPI::cacheKey(infos)));
    QCOMPARE(api->cacheManager()->pendingCount(), 0);
}

void TestTypeMappingAPI::emptyListStillSendsARequest() {
    HttpTestServer server;
    server.on("POST", kPath, HttpTestServer::Reply{200, "{\"types\":[]}"});
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto api = std::make_shared<TypeMappingAPI>(networkFor(server), bearer(), logger);
    const auto response = awaitTask(api->fetchTypes({}));
    QVERIFY(response->types.isEmpty());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(
        QJsonDocument::fromJson(server.requests().first().body).object().value(QStringLiteral("typeConfigs")),
        QJsonValue(QJsonArray()));
    // With no first descriptor to name, the log lines say "unknown".
    QVERIFY(logger->contains(QStringLiteral("Request ES Type Info for: unknown")));
    QVERIFY(logger->contains(QStringLiteral("ES Type response received for: unknown")));
    // An empty list has a cache key like any other, so repeating the call leaves the count at 1.
    awaitTask(api->fetchTypes({}));
    QCOMPARE(server.requests().size(), 1);
}

void TestTypeMappingAPI::concurrentIdenticalCallsShareOneRequest() {
    HttpTestServer server;
    // The delay keeps the first request unanswered while the second call starts, so the second
    // cannot be served from a finished cache entry.
    server.on("POST", kPath, fixtureReply(QStringLiteral("typemapping/RichText.json"), 150));
    auto api = std::make_shared<TypeMappingAPI>(networkFor(server), bearer());
    const QList<DescriptorInfo> infos{info("flarion__richTextType")};

    const QList<Outcome> outcomes = awaitTask(concurrently(api, infos, infos));
    QVERIFY(!outcomes.at(0).error && !outcomes.at(1).error);
    QVERIFY(outcomes.at(0).response);
    // Compares addresses, not contents: both callers must receive the very same object, which two
    // separately decoded replies would not give.
    QCOMPARE(outcomes.at(0).response.get(), outcomes.at(1).response.get());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(api->cacheManager()->pendingCount(), 0);
    QCOMPARE(api->cacheManager()->cachedCount(), 1);

    // Nothing is pending any more, so this call tests the stored entry rather than the sharing of
    // a request in flight.
    const auto third = awaitTask(api->fetchTypes(infos));
    QCOMPARE(third.get(), outcomes.at(0).response.get());
    QCOMPARE(server.requests().size(), 1);
}

void TestTypeMappingAPI::concurrentFailuresAreSharedAndNotCached() {
    HttpTestServer server;
    server.on("POST", kPath,
              HttpTestServer::Reply{503, "<html>Service Unavailable</html>", "text/html", 150});
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto api = std::make_shared<TypeMappingAPI>(networkFor(server), bearer(), logger);
    const QList<DescriptorInfo> infos{info("c__Broken")};

    const QList<Outcome> outcomes = awaitTask(concurrently(api, infos, infos));
    QCOMPARE(server.requests().size(), 1);
    for (const Outcome& outcome : outcomes) {
        QVERIFY(!outcome.response);
        QVERIFY(isError<JSONDecodingError>(outcome.error));
    }
    QVERIFY(logger->contains(QStringLiteral("Error decoding ES Type: "), Kestrin::LogLevel::error));
    // Decoding and transport failures have separate log prefixes, and one failure must not be
    // reported under both.
    QVERIFY(!logger->contains(QStringLiteral("Error retrieving ES Type: ")));
    QCOMPARE(api->cacheManager()->pendingCount(), 0);
    QCOMPARE(api->cacheManager()->cachedCount(), 0);

    // A stored failure would be answered without traffic. The count going from 1 to 2 shows that a
    // later call tries the server again.
    QVERIFY_THROWS_EXCEPTION(JSONDecodingError, awaitTask(api->fetchTypes(infos)));
    QCOMPARE(server.requests().size(), 2);
}

void TestTypeMappingAPI::differentKeysRunInParallel() {
    HttpTestServer server;
    server.on("POST", kPath, fixtureReply(QStringLiteral("typemapping/RichText.json"), 300));
    auto api = std::make_shared<TypeMappingAPI>(networkFor(server), bearer());
    // Same descriptors in a different order. Order is part of the key, so these count as two
    // requests and two cache entries.
    const QList<DescriptorInfo> ab{info("A"), info("B")};
    const QList<DescriptorInfo> ba{info("B"), info("A")};

    std::optional<QList<Outcome>> outcomes;
    // The lambda captures nothing and takes all it needs as parameters, because a coroutine copies
    // its parameters into its own frame, while captures stay in the lambda object. The pointer is
    // written only after both calls finish, so outcomes must outlive the coroutine.
    auto watcher = [](TypeMappingAPIPtr api, QList<DescriptorInfo> x, QList<DescriptorInfo> y,
                      std::optional<QList<Outcome>>* out) -> QCoro::Task<> {
        *out = co_await concurrently(std::move(api), std::move(x), std::move(y));
    };
    auto running = watcher(api, ab, ba, &outcomes);
    // Spins rather than awaiting, since the test has to look while both calls are open. The 300 ms
    // reply delay provides that window: if the calls ran one after the other, the first would have
    // to complete before the second request appeared.
    QVERIFY(spinUntil([&] { return server.requests().size() == 2; }));
    QVERIFY(!outcomes);
    QCOMPARE(api->cacheManager()->pendingCount(), 2);
    QVERIFY(spinUntil([&] { return outcomes.has_value(); }));
    QVERIFY(outcomes->at(0).response && outcomes->at(1).response);
    // Both replies come from the same fixture, yet each key must have its own object.
    QVERIFY(outcomes->at(0).response.get() != outcomes->at(1).response.get());
    QCOMPARE(api->cacheManager()->cachedCount(), 2);
}

void TestTypeMappingAPI::keyCoversEverythingThatShapesTheRequest() {
    HttpTestServer server;
    server.on("POST", kPath, fixtureReply(QStringLiteral("typemapping/RichText.json")));
    auto api = std::make_shared<TypeMappingAPI>(networkFor(server), bearer());

    // Neighbouring cases differ in one respect: p against q changes the property, S1 against S2
    // the source. The last two guard against a key made by plain joining, where the single
    // descriptor "D,E" and the pair D and E would both become "D,E".
    const QList<QList<DescriptorInfo>> distinct{
        {info("D")},
        {info("D", QStringLiteral("S1"), QStringLiteral("p"))},
        {info("D", QStringLiteral("S1"), QStringLiteral("q"))},
        {info("D", QStringLiteral("S2"), QStringLiteral("p"))},
        {info("D,E")},
        {info("D"), info("E")},
    };
    for (const auto& infos : distinct)
        awaitTask(api->fetchTypes(infos));
    // Six lists must give six requests and six entries. A smaller count means that two of the
    // lists share a key.
    QCOMPARE(server.requests().size(), distinct.size());
    QCOMPARE(api->cacheManager()->cachedCount(), distinct.size());

    // A property without a source descriptor is not sent, so the request and
    // the key are those of the bare descriptor.
    awaitTask(api->fetchTypes({info("D", std::nullopt, QStringLiteral("p"))}));
    QCOMPARE(server.requests().size(), distinct.size());

    // The empty list is there just to read the language a representation gets by default. The key
    // has to contain it, as the language is part of what is requested.
    QVERIFY(
        TypeMappingAPI::cacheKey({info("D")}).contains(TypeMappingInputRepresentation({}, true).language));
}

void TestTypeMappingAPI::simulatedFailureBypassesTheCache() {
    HttpTestServer server;
    server.on("POST", kPath, fixtureReply(QStringLiteral("typemapping/RichText.json")));
    auto api = std::make_shared<TypeMappingAPI>(networkFor(server), bearer());
    const QList<DescriptorInfo> infos{info("flarion__richTextType")};
    // Fills the cache first, so that the failure below can only mean the flag takes precedence
    // over a stored entry.
    const auto cached = awaitTask(api->fetchTypes(infos));

    OrivexDebugSettingsModel::current().setSimulateTypeMappingAPIFailure(true);
    try {
        awaitTask(api->fetchTypes(infos));
        QFAIL("expected the simulated failure");
    } catch (const Kestrin::NetworkError& error) {
        QCOMPARE(error.kind(), Kestrin::NetworkError::Kind::badServerResponse);
        QCOMPARE(error.code(), -1011);
    }
    // A key that is not cached fails too, and the count staying at 1 shows that neither simulated
    // failure reached the server.
    QVERIFY_THROWS_EXCEPTION(Kestrin::NetworkError, awaitTask(api->fetchTypes({info("other")})));
    QCOMPARE(server.requests().size(), 1);

    OrivexDebugSettingsModel::current().setSimulateTypeMappingAPIFailure(false);
    // Getting the same object back shows that the simulated failure did not evict or replace the
    // entry.
    QCOMPARE(awaitTask(api->fetchTypes(infos)).get(), cached.get());
    QCOMPARE(server.requests().size(), 1);
}

void TestTypeMappingAPI::credentialsStayOffUnsafeInstances() {
    HttpTestServer server;
    server.on("POST", kPath, fixtureReply(QStringLiteral("typemapping/RichText.json")));
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    // The configured instance is a plain-http remote host: the request still
    // goes out (the network routes it), but without credentials.
    auto api = std::make_shared<TypeMappingAPI>(networkFor(server), bearer(), logger, nullptr,
                                                QUrl(QStringLiteral("http://acme.example.com")));
    awaitTask(api->fetchTypes({info("flarion__richTextType")}));
    QCOMPARE(server.requests().size(), 1);
    // The same provider does put its header on the wire in sendsTheRequestAndDecodesTheReply,
    // where no instance URL is passed, so that argument is what makes the difference here.
    QVERIFY(!server.requests().first().hasHeader("Authorization"));
    QVERIFY(logger->contains(QStringLiteral("Credentials withheld"), Kestrin::LogLevel::warning));
}

void TestTypeMappingAPI::providerWithoutHeadersSendsOnlyContentType() {
    HttpTestServer server;
    server.on("POST", kPath, HttpTestServer::Reply{200, "{\"types\":[]}"});
    auto api = std::make_shared<TypeMappingAPI>(
        networkFor(server),
        std::make_shared<OrivexService::StaticCredentialProvider>(QMap<QString, QString>{}));
    // Inspects the request before the network handles it, so the header count is not affected by
    // anything the transport adds.
    const auto request = api->createRequest({info("D")});
    QCOMPARE(request.baseRequest.headers.size(), 1);
    QCOMPARE(request.baseRequest.headers.first().first, QByteArray("Content-Type"));
    QCOMPARE(request.baseRequest.url, QUrl(kPath));
    QCOMPARE(request.baseRequest.timeoutInterval, 60.0);
    awaitTask(api->fetchTypes({info("D")}));
    QVERIFY(!server.requests().first().hasHeader("Authorization"));
}

void TestTypeMappingAPI::networkFailureIsLoggedAndRethrown() {
    quint16 port;
    {
        // Listening on port 0 makes the system choose a free port. The probe closes at the end of
        // the block, leaving a port number with no listener behind it, so the connection is
        // refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = QStringLiteral("http://127.0.0.1:%1").arg(port);
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto api = std::make_shared<TypeMappingAPI>(network, bearer(), logger);
    try {
        awaitTask(api->fetchTypes({info("D")}));
        QFAIL("expected a NetworkError");
    } catch (const Kestrin::NetworkError& error) {
        QCOMPARE(error.kind(), Kestrin::NetworkError::Kind::cannotConnect);
        // The log line must carry the same description as the exception the caller receives, under
        // the transport prefix rather than the decoding one.
        QVERIFY(logger->contains(QStringLiteral("Error retrieving ES Type: ") + error.localizedDescription(),
                                 Kestrin::LogLevel::error));
    }
    // A failed call must clear its pending entry as well as store nothing; otherwise later calls
    // with this key would join a request that has already ended.
    QCOMPARE(api->cacheManager()->cachedCount(), 0);
    QCOMPARE(api->cacheManager()->pendingCount(), 0);
}

void TestTypeMappingAPI::withoutNetworkFailsWithoutCrashing() {
    // A null network must surface as a TypeMappingAPIError from the awaited call, not as a null
    // dereference.
    auto api = std::make_shared<TypeMappingAPI>(nullptr, bearer());
    try {
        awaitTask(api->fetchTypes({info("D")}));
        QFAIL("expected a TypeMappingAPIError");
    } catch (const TypeMappingAPIError& error) {
        QCOMPARE(error.kind(), TypeMappingAPIError::Kind::NetworkAPIRequired);
    }
    QCOMPARE(api->cacheManager()->cachedCount(), 0);
    QCOMPARE(api->cacheManager()->pendingCount(), 0);
}

void TestTypeMappingAPI::tracesAreDebugLevelWithStatusAndNoCredentials() {
    HttpTestServer server;
    // The body is valid JSON but an array rather than an object with "types", so the call ends in
    // a decoding error while the status still shows up in the trace.
    server.on("POST", kPath, HttpTestServer::Reply{401, R"([{"errorCode":"INVALID_SESSION_ID"}])"});
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto api = std::make_shared<TypeMappingAPI>(networkFor(server), bearer(), logger);
    QVERIFY_THROWS_EXCEPTION(JSONDecodingError, awaitTask(api->fetchTypes({info("D")})));
    QVERIFY(logger->contains(QStringLiteral("\"typeConfigs\""), Kestrin::LogLevel::debug));
    QVERIFY(logger->contains(QStringLiteral("HTTP 401"), Kestrin::LogLevel::debug));
    QVERIFY(logger->contains(QStringLiteral("INVALID_SESSION_ID"), Kestrin::LogLevel::debug));
    // Scans lines of every level, because the token must not leak through the error or info
    // messages either.
    for (const auto& line : logger->lines())
        QVERIFY2(!line.message.contains(QLatin1String("secret")), qPrintable(line.message));
}

void TestTypeMappingAPI::mockAnswersFromCannedTexts() {
    HttpTestServer server;
    auto api = std::make_shared<MockTypeMappingAPI>(
        networkFor(server), bearer(), nullptr, QStringLiteral("ListText"),
        QMap<QString, QString>{
            {QStringLiteral("RichText"),
             QString::fromUtf8(readKitResource(QStringLiteral("typemapping/RichText.json")))},
            {QStringLiteral("ListText"),
             QString::fromUtf8(readKitResource(QStringLiteral("typemapping/ListText.json")))}});
    // The descriptor contains "RichText" in different letter case, and that match wins over the
    // agent id "ListText".
    const auto rich = awaitTask(api->fetchTypes({info("c__MyRICHTextAnswer")}));
    QCOMPARE(rich->types.first().descriptor, QStringLiteral("flarion__richTextType"));
    // The first descriptor matches neither key, so the agent id picks the text. The second would
    // match "RichText", but it does not influence the choice.
    const auto list = awaitTask(api->fetchTypes({info("c__OpportunityList"), info("flarion__richTextType")}));
    QCOMPARE(list->types.first().descriptor, QStringLiteral("c__OpportunityList"));

    api->agentId = QStringLiteral("QueryRecordResponse");
    // At this point neither the descriptor nor the new agent id leads to a text, so the result is
    // empty. Inserting a "RecordInfo" entry changes that; its content is irrelevant here, so the
    // list fixture is reused.
    QVERIFY(!api->cannedResponse({info("flarion__recordInfoType")}));
    api->mockResponses.insert(
        QStringLiteral("RecordInfo"),
        QString::fromUtf8(readKitResource(QStringLiteral("typemapping/ListText.json"))));
    QVERIFY(api->cannedResponse({info("flarion__RecordInfoType")}));
    QCOMPARE(server.requests().size(), 0);
    // Canned answers bypass the cache as well as the server, which is why changes to agentId and
    // mockResponses take effect at once.
    QCOMPARE(api->cacheManager()->cachedCount(), 0);
}

void TestTypeMappingAPI::mockWithoutAgentUsesServiceAndCache() {
    HttpTestServer server;
    server.on("POST", kPath, fixtureReply(QStringLiteral("typemapping/ListText.json")));
    // The agent id is absent, so the "ListText" entry must be ignored although it is there. The
    // calls then behave as in the real client: one request, then a cache hit.
    auto api = std::make_shared<MockTypeMappingAPI>(
        networkFor(server), bearer(), nullptr, std::nullopt,
        QMap<QString, QString>{{QStringLiteral("ListText"), QStringLiteral("{\"types\":[]}")}});
    awaitTask(api->fetchTypes({info("c__OpportunityList")}));
    awaitTask(api->fetchTypes({info("c__OpportunityList")}));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(api->cacheManager()->cachedCount(), 1);
}

void TestTypeMappingAPI::mockFailsWhenSimulatedFailureIsOn() {
    HttpTestServer server;
    auto api = std::make_shared<MockTypeMappingAPI>(
        networkFor(server), bearer(), nullptr, QStringLiteral("ListText"),
        QMap<QString, QString>{{QStringLiteral("ListText"), QStringLiteral("{\"types\":[]}")}});
    // A usable canned text exists for this agent id, so the throw shows that the flag is honoured
    // before canned texts are.
    OrivexDebugSettingsModel::current().setSimulateTypeMappingAPIFailure(true);
    QVERIFY_THROWS_EXCEPTION(Kestrin::NetworkError, awaitTask(api->fetchTypes({info("x")})));
    QCOMPARE(server.requests().size(), 0);
}

void TestTypeMappingAPI::mockFallsBackOnUndecodableText() {
    HttpTestServer server;
    server.on("POST", kPath, HttpTestServer::Reply{200, "{\"types\":[]}"});
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    // The canned text parses as JSON, but its one type entry has no fields, so decoding fails and
    // the mock turns to the server.
    auto api = std::make_shared<MockTypeMappingAPI>(
        networkFor(server), bearer(), logger, QStringLiteral("Broken"),
        QMap<QString, QString>{{QStringLiteral("Broken"), QStringLiteral("{\"types\":[{}]}")}});
    const auto response = awaitTask(api->fetchTypes({info("x")}));
    // An empty list identifies the server's reply, since the canned text holds one entry.
    QVERIFY(response->types.isEmpty());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(logger->lines().isEmpty(), false);
    bool loggedError = false;
    for (const auto& line : logger->lines())
        loggedError = loggedError || (line.level == Kestrin::LogLevel::error &&
                                      line.message.contains(QLatin1String("namespacePrefix")));
    QVERIFY(loggedError);
}

void TestTypeMappingAPI::bundledMockResponsesDecode() {
    const QMap<QString, QString> bundled = MockTypeMappingAPI::bundledMockResponses();
    // QMap returns its keys sorted, so the expected names must be listed in alphabetical order
    // when a text is added.
    QCOMPARE(bundled.keys(), (QStringList{QStringLiteral("ListText"), QStringLiteral("RecordInfo"),
                                          QStringLiteral("RichText")}));
    for (const QString& text : bundled)
        QVERIFY(!TypeMappingResponse::decode(text.toUtf8()).types.isEmpty());
}

// Provides a main with a QCoreApplication, which gives the network code its event loop without
// needing a display. The .moc include that follows is required because the Q_OBJECT class is
// defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestTypeMappingAPI)
#include "tst_typemappingapi.moc"
