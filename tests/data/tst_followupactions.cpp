/*
 * Drives FollowUpActionsAPI through whole requests against local HTTP servers, and checks how its
 * input and reply types go to and from JSON. A fetch passes through the debug settings first,
 * which can force a failure or a mock answer; otherwise it posts the descriptors with a language,
 * then decodes the body. The tests tell these paths apart by the error type, the number of
 * requests the server saw and the lines in a MemoryLogger. Debug settings and the default locale
 * are shared by the whole process, so both are put back after use.
 */
#include "core/OrivexDebugSettingsModel.h"
#include "data/FollowUpActionsAPI.h"
#include "data/JSONDecoding.h"
#include "data/OrivexNetworkImpl.h"
#include "data/UntypedJSON.h"
#include "support/Await.h"
#include "support/BreakingHttpPeer.h"
#include "support/HttpTestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QtTest>

using namespace Orivex;

namespace {

const QString kPath = QStringLiteral("/services/data/v61.0/connect/follow-up-actions");

// Only the descriptor should matter to the service. The other two fields hold marker text that is
// absent from the request body expected below.
DescriptorInfo info(const char* descriptor) {
    return DescriptorInfo{QString::fromUtf8(descriptor), QStringLiteral("ignored__Source"),
                          QStringLiteral("ignored")};
}

std::shared_ptr<FollowUpActionsAPI> makeAPI(const QUrl& base, Kestrin::LoggerPtr logger = {}) {
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = base.toString();
    // The token contains the word `secret`, which lets a test check that credentials stay out of
    // the log lines.
    auto provider = std::make_shared<OrivexService::StaticCredentialProvider>(
        QMap<QString, QString>{{QStringLiteral("Authorization"), QStringLiteral("Bearer 00Dxx!secret")}});
    return std::make_shared<FollowUpActionsAPI>(network, provider, QMap<QString, QString>{},
                                                std::move(logger));
}

QJsonObject bodyOf(const HttpTestServer::Request& request) {
    return QJsonDocument::fromJson(request.body).object();
}

// Changes the process-wide default locale for one scope. The destructor goes back to the system
// locale, not to whichever was set before, so nested guards would not restore the outer one. It
// must live until the request is built, because the language is taken from it then.
struct LocaleGuard {
    explicit LocaleGuard(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::system()); }
};

// Lets a test look at a fetch while it is still running instead of waiting for its result. The
// arguments are taken by value, so the coroutine keeps its own copies across suspension, but `out`
// is a bare pointer and must outlive the fetch. An error leaves `out` empty, the same as an answer
// that has not come yet.
QCoro::Task<> fetchInto(FollowUpActionsAPIPtr api, QList<DescriptorInfo> infos,
                        std::optional<MarvaneFollowUpActionsResponse>* out) {
    try {
        *out = co_await api->fetchFollowUpActions(std::move(infos));
    } catch (...) {
        out->reset();
    }
}

} // namespace

class TestFollowUpActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and each data row. Without the
    // reset, a mock or failure flag set in one test would answer the requests of the next.
    void init() { OrivexDebugSettingsModel::current().resetToDefaults(); }
    void cleanup() { OrivexDebugSettingsModel::current().resetToDefaults(); }

    void sendsTheRequestAndDecodesTheReply();
    void emptyListSendsEmptyArray();
    void languageIsTheBestSupportedLocale_data();
    void languageIsTheBestSupportedLocale();
    void errorPageIsADecodingError();
    void networkFailureIsLoggedAndRethrown();
    void cutReplyIsTheNetworkErrorNotADecodingError_data();
    void cutReplyIsTheNetworkErrorNotADecodingError();
    void withoutNetworkFailsWithoutCrashing();

    void decodesLeniently();
    void decodingFailures_data();
    void decodingFailures();
    void encodingRoundTrips();

    void simulatedFailureWinsOverMocks();
    void mockModeAnswersFromBundle();
    void mockModeFallsBackToTheService();
    void mockDelayHoldsTheAnswer();
    void bundledMocksAllDecode();

    void componentActionReference_data();
    void componentActionReference();
};

void TestFollowUpActions::sendsTheRequestAndDecodesTheReply() {
    HttpTestServer server;
    server.on(
        "POST", kPath,
        HttpTestServer::Reply{200, readFixture(QStringLiteral("fixtures/followup/reply_actions.json"))});
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto api = makeAPI(server.baseUrl(), logger);
    LocaleGuard locale(QStringLiteral("en_GB"));

    const auto request = api->createRequest({info("c__A")});
    QVERIFY(!request.baseRequest.value("Content-Type"));
    QCOMPARE(request.baseRequest.httpMethod, QByteArray("POST"));
    QCOMPARE(request.baseRequest.timeoutInterval, 60.0);

    const auto response =
        awaitTask(api->fetchFollowUpActions({info("c__OpportunityList"), info("flarion__richTextType")}));
    QCOMPARE(server.requests().size(), 1);
    const auto& seen = server.requests().first();
    QCOMPARE(seen.method, QByteArray("POST"));
    QCOMPARE(seen.path, kPath);
    QCOMPARE(seen.header("Authorization"), QByteArray("Bearer 00Dxx!secret"));
    QCOMPARE(
        bodyOf(seen),
        QJsonDocument::fromJson(
            R"({"followUpActionsInputs":[{"descriptor":"c__OpportunityList","renditionConfig":{"target":"FlarionMobileMarvane"}},)"
            R"({"descriptor":"flarion__richTextType","renditionConfig":{"target":"FlarionMobileMarvane"}}],"language":"en_GB"})")
            .object());

    QVERIFY(response.isSuccess);
    QCOMPARE(response.actions.size(), 1);
    const auto& representation = response.actions.first();
    QCOMPARE(representation.actions.keys(),
             (QStringList{QStringLiteral("$"), QStringLiteral("opportunities")}));
    const auto& opportunities = representation.actions.value(QStringLiteral("opportunities")).propertyActions;
    QCOMPARE(opportunities.size(), 2);
    const ActionConfig viewAll = opportunities.value(QStringLiteral("viewAll"));
    QCOMPARE(viewAll.metadata.label, std::optional<QString>(QStringLiteral("View All")));
    const QVariantMap inner = viewAll.attributes.value(QStringLiteral("componentRef"))
                                  .toMap()
                                  .value(QStringLiteral("attributes"))
                                  .toMap();
    // Numbers in untyped attributes do not share one type: pageSize arrives as LongLong, the first
    // of ids as Double. Code that reads them must convert rather than test for a single type.
    QCOMPARE(inner.value(QStringLiteral("pageSize")).metaType().id(), QMetaType::LongLong);
    QCOMPARE(inner.value(QStringLiteral("ids")).toList().first().metaType().id(), QMetaType::Double);
    QCOMPARE(opportunities.value(QStringLiteral("open")).metadata.label, std::nullopt);
    QCOMPARE(representation.blockRenderers.value(QStringLiteral("opportunities"))
                 .toMap()
                 .value(QStringLiteral("definition")),
             QVariant(QStringLiteral("marvane/recordList")));

    // A request for several descriptors is logged under the first one only; the second must not
    // appear in the info lines.
    QVERIFY(logger->contains(QStringLiteral("Follow up action request for: c__OpportunityList"),
                             Kestrin::LogLevel::info));
    QVERIFY(logger->contains(QStringLiteral("Follow up action response received for: c__OpportunityList"),
                             Kestrin::LogLevel::info));
    QVERIFY(!logger->contains(QStringLiteral("flarion__richTextType"), Kestrin::LogLevel::info));
    for (const auto& line : logger->lines())
        QVERIFY(!line.message.contains(QLatin1String("secret")));

    // Nothing is cached: the same call sends again.
    awaitTask(api->fetchFollowUpActions({info("c__OpportunityList")}));
    QCOMPARE(server.requests().size(), 2);
}

void TestFollowUpActions::emptyListSendsEmptyArray() {
    HttpTestServer server;
    server.on("POST", kPath, HttpTestServer::Reply{200, R"({"actions":[],"isSuccess":true})"});
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto api = makeAPI(server.baseUrl(), logger);
    // With no descriptor to name, the request is still sent and the log says `unknown`.
    awaitTask(api->fetchFollowUpActions({}));
    // A missing key would read as an undefined value and differ from an empty array, so this
    // proves that the key is present.
    QCOMPARE(bodyOf(server.requests().first()).value(QStringLiteral("followUpActionsInputs")),
             QJsonValue(QJsonArray()));
    QVERIFY(bodyOf(server.requests().first()).value(QStringLiteral("language")).isString());
    QVERIFY(logger->contains(QStringLiteral("Follow up action request for: unknown")));
    QVERIFY(logger->contains(QStringLiteral("Follow up action response received for: unknown")));
}

void TestFollowUpActions::languageIsTheBestSupportedLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    // A region can fall back to its bare language, as fr_BE does to fr. pt_AO ends at en_US, not
    // at another Portuguese. zh_TW and es_MX are kept whole.
    QTest::newRow("French, Belgium") << QStringLiteral("fr_BE") << QStringLiteral("fr");
    QTest::newRow("Portuguese, Angola") << QStringLiteral("pt_AO") << QStringLiteral("en_US");
    QTest::newRow("Chinese, Taiwan") << QStringLiteral("zh_TW") << QStringLiteral("zh_TW");
    QTest::newRow("Spanish, Mexico") << QStringLiteral("es_MX") << QStringLiteral("es_MX");
}

void TestFollowUpActions::languageIsTheBestSupportedLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, language);
    HttpTestServer server;
    server.on("POST", kPath, HttpTestServer::Reply{200, R"({"actions":[],"isSuccess":true})"});
    auto api = makeAPI(server.baseUrl());
    // The locale changes after the API object is built, so the rows pass only if the language is
    // read for the request, not at construction.
    LocaleGuard guard(locale);
    awaitTask(api->fetchFollowUpActions({info("c__A")}));
    QCOMPARE(bodyOf(server.requests().first()).value(QStringLiteral("language")).toString(), language);
}

void TestFollowUpActions::errorPageIsADecodingError() {
    HttpTestServer server;
    server.on("POST", kPath,
              HttpTestServer::Reply{500, "<html><body>Internal Server Error</body></html>", "text/html"});
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto api = makeAPI(server.baseUrl(), logger);
    // A complete reply with status 500 is no network error: its body goes to the decoder like any
    // other, and the HTML fails there. The status itself can be seen in the debug log.
    QVERIFY_THROWS_EXCEPTION(JSONDecodingError, awaitTask(api->fetchFollowUpActions({info("c__A")})));
    QVERIFY(logger->contains(QStringLiteral("Error decoding follow up action: "), Kestrin::LogLevel::error));
    QVERIFY(logger->contains(QStringLiteral("HTTP 500"), Kestrin::LogLevel::debug));
    QVERIFY(!logger->contains(QStringLiteral("Follow up action response received")));
}

void TestFollowUpActions::networkFailureIsLoggedAndRethrown() {
    quint16 port;
    {
        // Listening on port 0 lets the system pick a free port. The probe closes at the end of the
        // block, so nothing should be listening there when the API connects, and the attempt is
        // refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto api = makeAPI(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), logger);
    try {
        awaitTask(api->fetchFollowUpActions({info("c__A")}));
        QFAIL("expected a NetworkError");
    } catch (const Kestrin::NetworkError& error) {
        QCOMPARE(error.kind(), Kestrin::NetworkError::Kind::cannotConnect);
        QVERIFY(logger->contains(QStringLiteral("Error retrieving follow up action: ") +
                                     error.localizedDescription(),
                                 Kestrin::LogLevel::error));
    }
}

// A reply that breaks off reaches the caller as the network's error, logged
// as a failed retrieval; its first bytes are never decoded.
void TestFollowUpActions::cutReplyIsTheNetworkErrorNotADecodingError_data() {
    QTest::addColumn<BreakingHttpPeer::Break>("how");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("whole");
    QTest::newRow("Content-Length, closed after a tenth")
        << BreakingHttpPeer::Break::closedEarly << 200 << false;
    QTest::newRow("reset after the headers") << BreakingHttpPeer::Break::resetAfterHeaders << 200 << false;
    // Here the cut decides, not the status. A complete 500 page reaches the decoder, as
    // errorPageIsADecodingError shows, but one that breaks off must end as networkConnectionLost.
    QTest::newRow("500, closed after a tenth") << BreakingHttpPeer::Break::closedEarly << 500 << false;
    // The same body delivered whole has to decode, which shows that the failures in the other rows
    // come from the break and not from the JSON.
    QTest::newRow("complete 200") << BreakingHttpPeer::Break::none << 200 << true;
}

void TestFollowUpActions::cutReplyIsTheNetworkErrorNotADecodingError() {
    QFETCH(BreakingHttpPeer::Break, how);
    QFETCH(int, status);
    QFETCH(bool, whole);
    // The 200 padding letters make the body 249 bytes long, 47 before them and 2 after. A tenth is
    // about 24 bytes, which ends inside the isSuccess key, so a decoder given that piece would
    // fail with a JSONDecodingError and land in the second catch below.
    const QByteArray body =
        R"({"actions":[],"isSuccess":true,"errorMessage":")" + QByteArray(200, 'm') + R"("})";
    BreakingHttpPeer peer;
    peer.on(kPath, BreakingHttpPeer::scripted(how, status, body, "application/json"));
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto api = makeAPI(peer.url(QString()), logger);
    if (whole) {
        const MarvaneFollowUpActionsResponse response = awaitTask(api->fetchFollowUpActions({info("c__A")}));
        QVERIFY(response.isSuccess);
        QCOMPARE(response.errorMessage.value_or(QString()), QString(200, QLatin1Char('m')));
        return;
    }
    try {
        awaitTask(api->fetchFollowUpActions({info("c__A")}));
        QFAIL("expected a NetworkError");
    } catch (const Kestrin::NetworkError& error) {
        QCOMPARE(error.kind(), Kestrin::NetworkError::Kind::networkConnectionLost);
        QVERIFY(logger->contains(QStringLiteral("Error retrieving follow up action: ") +
                                     error.localizedDescription(),
                                 Kestrin::LogLevel::error));
    } catch (const JSONDecodingError& error) {
        QFAIL(qPrintable(QStringLiteral("a decoding error: ") + error.localizedDescription()));
    }
    QCOMPARE(peer.requests(kPath), 1);
    QVERIFY(!logger->contains(QStringLiteral("Error decoding follow up action")));
    QVERIFY(!logger->contains(QStringLiteral("Follow up action response received")));
}

void TestFollowUpActions::withoutNetworkFailsWithoutCrashing() {
    // Neither a network nor a credential provider is given. The missing network has to surface as
    // a typed error when the task is awaited, not as a null dereference.
    auto api = std::make_shared<FollowUpActionsAPI>(nullptr, nullptr, QMap<QString, QString>{});
    try {
        awaitTask(api->fetchFollowUpActions({info("c__A")}));
        QFAIL("expected a FollowUpActionsAPIError");
    } catch (const FollowUpActionsAPIError& error) {
        QCOMPARE(error.kind(), FollowUpActionsAPIError::Kind::NetworkAPIRequired);
    }
}

void TestFollowUpActions::decodesLeniently() {
    const auto response = MarvaneFollowUpActionsResponse::decode(
        readFixture(QStringLiteral("fixtures/followup/reply_lenient.json")));
    QVERIFY(!response.isSuccess);
    QCOMPARE(response.errorMessage, std::optional<QString>(QStringLiteral("Partial configuration")));
    QCOMPARE(response.actions.size(), 3);
    // An empty object: two empty maps.
    QVERIFY(response.actions.at(0).actions.isEmpty());
    QVERIFY(response.actions.at(0).blockRenderers.isEmpty());
    // One action without metadata empties the whole map, the fine one included.
    QVERIFY(response.actions.at(1).actions.isEmpty());
    QVERIFY(response.actions.at(1).blockRenderers.isEmpty());
    // Attributes of the wrong kind read as an empty map.
    const auto& kept = response.actions.at(2).actions.value(QStringLiteral("name")).propertyActions;
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept.value(QStringLiteral("noAttributes")).attributes.isEmpty());
    QCOMPARE(kept.value(QStringLiteral("noAttributes")).metadata.label,
             std::optional<QString>(QStringLiteral("Copy")));
}

void TestFollowUpActions::decodingFailures_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("path");
    // The empty object in actions is valid, as decodesLeniently shows, so only the missing
    // isSuccess can cause this failure.
    QTest::newRow("no isSuccess") << QByteArray(R"({"actions":[{}]})")
                                  << QStringList{QStringLiteral("isSuccess")};
    QTest::newRow("isSuccess null") << QByteArray(R"({"actions":[],"isSuccess":null})")
                                    << QStringList{QStringLiteral("isSuccess")};
    QTest::newRow("no actions") << QByteArray(R"({"isSuccess":true})")
                                << QStringList{QStringLiteral("actions")};
    // Leniency stops at the elements of actions: bad content inside an object empties its map, but
    // an element that is no object fails the reply. The path names the key first, then the
    // position as `Index 0`.
    QTest::newRow("representation not an object")
        << QByteArray(R"({"actions":["x"],"isSuccess":true})")
        << QStringList{QStringLiteral("actions"), QStringLiteral("Index 0")};
    QTest::newRow("errorMessage a number")
        << QByteArray(R"({"actions":[],"isSuccess":true,"errorMessage":3})")
        << QStringList{QStringLiteral("errorMessage")};
    // The value at the root is already wrong, before a key is entered, so the path is empty.
    QTest::newRow("top-level array") << QByteArray(R"([{"errorCode":"INVALID_SESSION_ID"}])")
                                     << QStringList{};
}

void TestFollowUpActions::decodingFailures() {
    QFETCH(QByteArray, json);
    QFETCH(QStringList, path);
    try {
        MarvaneFollowUpActionsResponse::decode(json);
        QFAIL("expected a JSONDecodingError");
    } catch (const JSONDecodingError& error) {
        QCOMPARE(error.codingPath(), path);
    }
}

void TestFollowUpActions::encodingRoundTrips() {
    const auto original = MarvaneFollowUpActionsResponse::decode(
        readFixture(QStringLiteral("fixtures/followup/reply_actions.json")));
    QCOMPARE(MarvaneFollowUpActionsResponse::fromJson(original.toJson()), original);
    // An absent errorMessage is left out when encoding, not written as null. The same holds for
    // language below.
    QVERIFY(!original.toJson().contains(QStringLiteral("errorMessage")));

    FollowUpActionsInput input;
    input.followUpActionsInputs.append(
        {QStringLiteral("c__A"), {QStringLiteral("FlarionMobileMarvane"), true}});
    QCOMPARE(FollowUpActionsInput::fromJson(input.toJson()), input);
    QVERIFY(!input.toJson().contains(QStringLiteral("language")));

    ActionConfig invalid;
    invalid.definition = QStringLiteral("x");
    // Attributes are untyped, so a QVariantMap can hold values that JSON has no form for. A
    // QDateTime must be refused with an error rather than silently turned into something else.
    invalid.attributes.insert(QStringLiteral("when"), QDateTime::currentDateTimeUtc());
    QVERIFY_THROWS_EXCEPTION(JSONEncodingError, invalid.toJson());
}

void TestFollowUpActions::simulatedFailureWinsOverMocks() {
    HttpTestServer server;
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto api = makeAPI(server.baseUrl(), logger);
    api->loadMockResponses();
    auto& settings = OrivexDebugSettingsModel::current();
    // Both switches are on and the mocks are loaded, so the outcome shows the order: the failure
    // wins. It comes before sending and logging too, hence no requests and no log lines.
    settings.setSimulateFollowUpActionsAPIFailure(true);
    settings.setMockFollowUpActions(true);
    try {
        awaitTask(api->fetchFollowUpActions({info("c__A")}));
        QFAIL("expected the simulated failure");
    } catch (const Kestrin::NetworkError& error) {
        QCOMPARE(error.kind(), Kestrin::NetworkError::Kind::badServerResponse);
    }
    QCOMPARE(server.requests().size(), 0);
    QVERIFY(logger->lines().isEmpty());
}

void TestFollowUpActions::mockModeAnswersFromBundle() {
    HttpTestServer server;
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto api = makeAPI(server.baseUrl(), logger);
    api->loadMockResponses();
    auto& settings = OrivexDebugSettingsModel::current();
    settings.setMockFollowUpActions(true);
    settings.setMockFollowUpActionsName(QStringLiteral("ViewMore"));
    // With the delay left on, the answer would first wait for mockDelay.
    settings.setMockFollowUpActionsDelay(false);
    const auto response = awaitTask(api->fetchFollowUpActions({info("c__A")}));
    QCOMPARE(response, *api->mockResponse(QStringLiteral("ViewMore")));
    QCOMPARE(response.actions.first().actions.value(QStringLiteral("$")).propertyActions.firstKey(),
             QStringLiteral("viewMore"));
    QCOMPARE(server.requests().size(), 0);
    QVERIFY(logger->lines().isEmpty());
}

void TestFollowUpActions::mockModeFallsBackToTheService() {
    HttpTestServer server;
    server.on("POST", kPath, HttpTestServer::Reply{200, R"({"actions":[],"isSuccess":true})"});
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto api = makeAPI(server.baseUrl(), logger);
    // The text lacks isSuccess, which the decoder requires, so this mock exists by name but cannot
    // be used.
    api->setMockResponses({{QStringLiteral("Broken"), QStringLiteral("{\"actions\":[]}")}});
    auto& settings = OrivexDebugSettingsModel::current();
    settings.setMockFollowUpActions(true);
    settings.setMockFollowUpActionsDelay(false);

    // Two ways to miss: a name with no mock, then one whose text does not decode. Each time the
    // fetch goes on to the server, so the count rises from 1 to 2, and the bad text also leaves an
    // error line that names the missing key.
    settings.setMockFollowUpActionsName(QStringLiteral("NoSuchMock"));
    awaitTask(api->fetchFollowUpActions({info("c__A")}));
    QCOMPARE(server.requests().size(), 1);

    settings.setMockFollowUpActionsName(QStringLiteral("Broken"));
    awaitTask(api->fetchFollowUpActions({info("c__A")}));
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(logger->contains(QStringLiteral("isSuccess"), Kestrin::LogLevel::error));
}

void TestFollowUpActions::mockDelayHoldsTheAnswer() {
    HttpTestServer server;
    auto api = makeAPI(server.baseUrl());
    api->loadMockResponses();
    // The delay switch is not set here, so the test rests on resetToDefaults leaving it on.
    api->mockDelay = std::chrono::milliseconds(1500);
    auto& settings = OrivexDebugSettingsModel::current();
    settings.setMockFollowUpActions(true);
    settings.setMockFollowUpActionsName(QStringLiteral("Copy"));

    std::optional<MarvaneFollowUpActionsResponse> delayed;
    auto running = fetchInto(api, {info("c__A")}, &delayed);
    // A turn of the event loop runs what is due; the answer waits for the delay.
    QCoreApplication::processEvents();
    QVERIFY(!delayed.has_value());
    QVERIFY(spinUntil([&] { return delayed.has_value(); }, 60000));

    settings.setMockFollowUpActionsDelay(false);
    std::optional<MarvaneFollowUpActionsResponse> immediate;
    // A QCoro task runs at once up to its first real suspension. With the delay off the mock path
    // must have none, so the result is there when fetchInto returns, without a turn of the event
    // loop.
    auto direct = fetchInto(api, {info("c__A")}, &immediate);
    QVERIFY(immediate.has_value());
    QCOMPARE(server.requests().size(), 0);
}

void TestFollowUpActions::bundledMocksAllDecode() {
    auto api = makeAPI(QUrl(QStringLiteral("https://acme.example.com")));
    api->loadMockResponses();
    // Equal counts together with a hit for each name mean that no listed mock is missing and no
    // extra one was loaded.
    QCOMPARE(api->mockResponses().size(), FollowUpActionsAPI::mockNames().size());
    for (const QString& name : FollowUpActionsAPI::mockNames()) {
        const auto response = api->mockResponse(name);
        QVERIFY2(response.has_value(), qPrintable(name));
        QVERIFY(!response->actions.isEmpty());
        // Since the lenient decoder turns a malformed action into an empty map without an error, a
        // successful decode alone would not prove that the mock has usable content.
        QVERIFY(!response->actions.first().actions.isEmpty());
    }
}

void TestFollowUpActions::componentActionReference_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QVariantMap>("attributes");
    QTest::addColumn<bool>("found");
    const QVariantMap inner{{QStringLiteral("content"), QStringLiteral("{!$attrs.summary}")}};
    const QVariantMap good{
        {QStringLiteral("componentRef"),
         QVariantMap{{QStringLiteral("definition"), QStringLiteral("marvane/copyToClipboard")},
                     {QStringLiteral("attributes"), inner}}}};
    QTest::newRow("component action") << QStringLiteral("flarion/componentAction") << good << true;
    QTest::newRow("other definition") << QStringLiteral("flarion__navigationAction") << good << false;
    QTest::newRow("no inner attributes")
        << QStringLiteral("flarion/componentAction")
        << QVariantMap{{QStringLiteral("componentRef"),
                        QVariantMap{
                            {QStringLiteral("definition"), QStringLiteral("marvane/copyToClipboard")}}}}
        << false;
    // componentRef needs both parts: a textual definition and inner attributes. The number 3 is
    // not converted to text.
    QTest::newRow("definition not text")
        << QStringLiteral("flarion/componentAction")
        << QVariantMap{{QStringLiteral("componentRef"),
                        QVariantMap{{QStringLiteral("definition"), QVariant::fromValue<qint64>(3)},
                                    {QStringLiteral("attributes"), inner}}}}
        << false;
    QTest::newRow("componentRef not a map")
        << QStringLiteral("flarion/componentAction")
        << QVariantMap{{QStringLiteral("componentRef"), QStringLiteral("x")}} << false;
}

void TestFollowUpActions::componentActionReference() {
    QFETCH(QString, definition);
    QFETCH(QVariantMap, attributes);
    QFETCH(bool, found);
    // The Orivex:: prefix is needed because the member function of the same name hides the free
    // one in this scope.
    const auto reference = Orivex::componentActionReference(definition, attributes);
    QCOMPARE(reference.has_value(), found);
    if (found) {
        // The pair holds the inner definition and the inner attributes, not the outer ones. The
        // placeholder in content comes back as written, without being filled in.
        QCOMPARE(reference->first, QStringLiteral("marvane/copyToClipboard"));
        QCOMPARE(reference->second.value(QStringLiteral("content")).toString(),
                 QStringLiteral("{!$attrs.summary}"));
    }
}

// QTEST_GUILESS_MAIN supplies a QCoreApplication, which the sockets, timers and processEvents
// need, without a GUI.
QTEST_GUILESS_MAIN(TestFollowUpActions)
#include "tst_followupactions.moc"
