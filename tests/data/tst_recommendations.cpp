/*
 * Runs RecommendedUtterancesAPI against a local HTTP test server and checks both directions: the
 * exact path, query and headers that go out, and the strings, quick actions or errors that come
 * back. Tests that need answers build a Peer, await a call on its API, then look at the requests
 * the server kept or the lines the shared logger kept. One test aims at a server that is already
 * gone, and the last ones skip the network to check OrivexQuickAction's JSON form and
 * ReferenceDate alone. Data-driven tests take their rows from the function of the same name ending
 * in _data.
 */
#include "data/JSONDecoding.h"
#include "data/OrivexNetworkImpl.h"
#include "data/OrivexQuickAction.h"
#include "data/RecommendedUtterancesAPI.h"
#include "support/Await.h"
#include "support/HttpTestServer.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Orivex;
using OrivexService::JSEncodableValue;
using OrivexService::OrivexVariable;

namespace {
// Serves both as the route the server answers and as the path the tests expect, so a version
// change in the API has to be matched here.
const QString kUtterances = QStringLiteral("/services/data/v62.0/connect/recommended-utterances");
const QString kActions = QStringLiteral("/services/data/v62.0/connect/recommended-actions");
// Compared with the raw query without escaping, so it may hold only characters that need no
// percent-encoding.
const QString kAgent = QStringLiteral("0Xxxx0000000001CAA");

// The server is declared first and therefore destroyed last, after the API and network objects
// that send to it.
struct Peer {
    HttpTestServer server;
    std::shared_ptr<OrivexNetworkImpl> network = std::make_shared<OrivexNetworkImpl>();
    std::shared_ptr<Kestrin::MemoryLogger> logger = std::make_shared<Kestrin::MemoryLogger>();
    std::shared_ptr<RecommendedUtterancesAPI> api;

    // One status goes to both endpoints, so a test for a failing answer need not care which of the
    // two it calls. The body, by contrast, can differ for each.
    Peer(const QByteArray& utterances =
             readFixture(QStringLiteral("fixtures/records/recommended_utterances.json")),
         const QByteArray& actions = readFixture(QStringLiteral("fixtures/records/recommended_actions.json")),
         int status = 200) {
        server.on("GET", kUtterances, HttpTestServer::Reply{status, utterances});
        server.on("GET", kActions, HttpTestServer::Reply{status, actions});
        // The address is known only once the server object exists, so it is read from there and
        // not written down as a constant.
        network->baseURL = server.baseUrl().toString();
        // X-Client sits beside Authorization to show that the provider's whole header map reaches
        // the request, not just the token. The logger goes to the API object alone; the network
        // object keeps the one it was constructed with.
        api = std::make_shared<RecommendedUtterancesAPI>(
            network,
            std::make_shared<OrivexService::StaticCredentialProvider>(
                QMap<QString, QString>{{QStringLiteral("Authorization"), QStringLiteral("Bearer 00Dtoken")},
                                       {QStringLiteral("X-Client"), QStringLiteral("kit")}}),
            QMap<QString, QString>{}, logger);
    }
};

// The type stays "Text" even when the value is a number or null, so the rows below vary name and
// value only.
OrivexVariable variable(const QString& name, std::optional<JSEncodableValue> value) {
    return OrivexVariable(name, QStringLiteral("Text"), std::move(value));
}

// toObject() gives an empty object for any other JSON value, so a mistake in the text shows up in
// the caller's size check and not here.
QJsonObject parsedObject(const QByteArray& text) {
    return parseJSON(text).toObject();
}
} // namespace

class TestRecommendations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void utterancesRequestAndAnswer();
    void utterancesWithoutSession();
    void actionsQueryFollowsVariableOrder_data();
    void actionsQueryFollowsVariableOrder();
    void actionsAnswerDecodes();
    void requestsCarryTimeoutAndHeaders();
    void answersWithoutListsAreEmpty();
    void undecodableAnswersAreLoggedAndRethrown_data();
    void undecodableAnswersAreLoggedAndRethrown();
    void transportFailureIsLoggedAndRethrown();
    void quickActionDecoding_data();
    void quickActionDecoding();
    void quickActionRoundTrip();
    void referenceDates();
};

void TestRecommendations::utterancesRequestAndAnswer() {
    Peer peer;
    const QStringList utterances = awaitTask(peer.api->recommendedUtterances(kAgent, QStringLiteral("S1")));
    QCOMPARE(utterances, (QStringList{QStringLiteral("Show my open opportunities"),
                                      QStringLiteral("Summarize Acme Corporation"),
                                      QStringLiteral("Draft a follow-up email to Jane Doe")}));
    // The call must cost exactly one request.
    QCOMPARE(peer.server.requests().size(), 1);
    const auto& request = peer.server.requests().first();
    QCOMPARE(request.method, QByteArrayLiteral("GET"));
    QCOMPARE(request.rawPath, kUtterances.toUtf8());
    // The raw bytes are compared, so the order counts: session before agent.
    QCOMPARE(request.rawQuery, QByteArrayLiteral("sessionId=S1&agentId=") + kAgent.toUtf8());
    QCOMPARE(request.header("X-Grellin-Entity-Encoding"), QByteArrayLiteral("false"));
    QCOMPARE(request.header("Authorization"), QByteArrayLiteral("Bearer 00Dtoken"));
    QCOMPARE(request.header("X-Client"), QByteArrayLiteral("kit"));
    QVERIFY(request.body.isEmpty());
    // A GET without a body must not announce a content type either.
    QVERIFY(!request.hasHeader("Content-Type"));
}

void TestRecommendations::utterancesWithoutSession() {
    Peer peer;
    awaitTask(peer.api->recommendedUtterances(QStringLiteral("A1"), std::nullopt));
    // A missing session removes the whole item. It does not leave a bare "sessionId", unlike a
    // context variable without a value, which keeps its name in the query.
    QCOMPARE(peer.server.requests().first().rawQuery, QByteArrayLiteral("agentId=A1"));
    awaitTask(peer.api->welcomeRecommendedUtterances(QStringLiteral("A1"), std::nullopt, {}));
    // The same server has already recorded the utterances request, so this one is the last in the
    // list.
    QCOMPARE(peer.server.requests().last().rawQuery, QByteArrayLiteral("formFactor=SMALL&agentId=A1"));
}

// Each expected query starts with formFactor and ends with session and agent; the variables stand
// between them in the order they were passed.
void TestRecommendations::actionsQueryFollowsVariableOrder_data() {
    QTest::addColumn<QList<OrivexVariable>>("variables");
    QTest::addColumn<QByteArray>("query");

    // Three variables are renamed on the way out: currentObjectApiName to objectApiName,
    // currentPageType to pageType and currentAppName to customApplicationName. The last has no
    // value, so its name stands alone, without an equals sign.
    QTest::newRow("documented order example")
        << QList<OrivexVariable>{variable(QStringLiteral("currentObjectApiName"),
                                          JSEncodableValue::string(QStringLiteral("Account"))),
                                 variable(QStringLiteral("currentPageType"),
                                          JSEncodableValue::string(QStringLiteral("T"))),
                                 variable(QStringLiteral("currentAppName"), std::nullopt)}
        << QByteArrayLiteral("formFactor=SMALL&objectApiName=Account&pageType=T&customApplicationName&"
                             "sessionId=S1&agentId=A1");
    // The integer 7 is not turned into text, so only the name is sent. currentRecordId is skipped
    // although it holds a string, because it has no query name. The two currentPageType entries
    // both survive, as "pageType=a" and then "pageType" for the null.
    QTest::newRow("number value gives bare name, unknown names skipped, duplicates kept")
        << QList<OrivexVariable>{variable(QStringLiteral("currentAppName"), JSEncodableValue::integer(7)),
                                 variable(QStringLiteral("currentRecordId"),
                                          JSEncodableValue::string(QStringLiteral("001A"))),
                                 variable(QStringLiteral("currentPageType"),
                                          JSEncodableValue::string(QStringLiteral("a"))),
                                 variable(QStringLiteral("currentPageType"), JSEncodableValue::null())}
        << QByteArrayLiteral(
               "formFactor=SMALL&customApplicationName&pageType=a&pageType&sessionId=S1&agentId=A1");
    // Left as they are, "&" would start a new item and "#" would end the query. Hence the space
    // becomes %20, "&" %26, "+" %2B, "=" %3D and "#" %23.
    QTest::newRow("values stay inside their item")
        << QList<OrivexVariable>{variable(QStringLiteral("currentAppName"),
                                          JSEncodableValue::string(QStringLiteral("Sales & Service+=#1")))}
        << QByteArrayLiteral("formFactor=SMALL&customApplicationName=Sales%20%26%20Service%2B%3D%231&"
                             "sessionId=S1&agentId=A1");
}

void TestRecommendations::actionsQueryFollowsVariableOrder() {
    QFETCH(QList<OrivexVariable>, variables);
    QFETCH(QByteArray, query);
    Peer peer;
    awaitTask(peer.api->welcomeRecommendedUtterances(QStringLiteral("A1"), QStringLiteral("S1"), variables));
    const auto& request = peer.server.requests().first();
    QCOMPARE(request.rawPath, kActions.toUtf8());
    QCOMPARE(request.rawQuery, query);
    // Applies to the row whose tag begins with "values"; the match is on the tag text, so renaming
    // that row means changing this too. Decoding has to give back the original string in one
    // piece.
    if (QByteArray(QTest::currentDataTag()).startsWith("values"))
        QCOMPARE(request.query.queryItemValue(QStringLiteral("customApplicationName"), QUrl::FullyDecoded),
                 QStringLiteral("Sales & Service+=#1"));
}

void TestRecommendations::actionsAnswerDecodes() {
    Peer peer;
    const auto actions = awaitTask(peer.api->welcomeRecommendedUtterances(kAgent, QStringLiteral("S1"), {}));
    QCOMPARE(actions.size(), 3);
    const OrivexQuickAction& first = actions.first();
    QCOMPARE(first.label, std::optional<QString>(QStringLiteral("Summarize Record")));
    QCOMPARE(first.userUtterance, std::optional<QString>(QStringLiteral("Summarize this account")));
    QCOMPARE(first.isGlobal, std::optional<bool>(false));
    QCOMPARE(first.namespace_, std::optional<QString>(QStringLiteral("flarion")));
    // Dates arrive as seconds counted from the start of 2001 and stay doubles: 736300800.5 is 8522
    // days of 86400 seconds plus half a second, and the half must not be rounded away.
    QCOMPARE(first.createdDate->secondsSinceReferenceDate, 736300800.5);
    QCOMPARE(first.lastModifiedDate->secondsSinceReferenceDate, 736387200.0);
    QCOMPARE(first.planTemplateInput->value(QStringLiteral("recordId")).stringValue(),
             std::optional<QString>(QStringLiteral("001xx000003DGb2AAG")));
    QVERIFY(first.planTemplateInput->value(QStringLiteral("tone")).isNull());
    QCOMPARE(first.planTemplateInput->value(QStringLiteral("maxLength")).numberValue(),
             std::optional<double>(500));
    // A key the answer leaves out gives an empty optional and does not fail the decoding of that
    // action.
    QVERIFY(!actions.at(1).icon);
    QCOMPARE(actions.at(1).isGlobal, std::optional<bool>(true));
    QCOMPARE(actions.at(2).isStandard, std::optional<bool>(false));
}

// Looks at the requests before they are sent, for what the server cannot see, such as the timeout.
void TestRecommendations::requestsCarryTimeoutAndHeaders() {
    Peer peer;
    const auto utterances = peer.api->createRecommendedUtterancesRequest(kAgent, QStringLiteral("S1"));
    // The arguments run the other way round from the utterances call: session first, then agent.
    // Both are strings, so the compiler would not notice a swap.
    const auto actions = peer.api->createRecommendedActionsRequest(QStringLiteral("S1"), kAgent, {});
    for (const auto& request : {utterances, actions}) {
        QCOMPARE(request.baseRequest.timeoutInterval, 120.0);
        QCOMPARE(request.baseRequest.httpMethod, QByteArrayLiteral("GET"));
        // The URL is still relative at this point; host and scheme come from the network object's
        // baseURL when the request is sent.
        QVERIFY(request.baseRequest.url.scheme().isEmpty());
        QCOMPARE(request.baseRequest.value("X-Grellin-Entity-Encoding"), std::optional<QByteArray>("false"));
        QCOMPARE(request.baseRequest.value("Authorization"), std::optional<QByteArray>("Bearer 00Dtoken"));
    }
    // With neither session nor agent, formFactor is left alone, with no trailing "&" or empty
    // items.
    const auto noAgent = peer.api->createRecommendedActionsRequest(std::nullopt, std::nullopt, {});
    QCOMPARE(noAgent.baseRequest.url.query(QUrl::FullyEncoded), QStringLiteral("formFactor=SMALL"));
}

void TestRecommendations::answersWithoutListsAreEmpty() {
    // The two bodies cover the two ways a list can be absent: the key is missing, or it is there
    // with null. The second also says isSuccess false, which is not treated as an error: the
    // result is just empty.
    Peer peer(QByteArrayLiteral(R"({"isSuccess":true})"),
              QByteArrayLiteral(R"({"isSuccess":false,"marvaneQuickActions":null})"));
    QVERIFY(awaitTask(peer.api->recommendedUtterances(kAgent, std::nullopt)).isEmpty());
    QVERIFY(awaitTask(peer.api->welcomeRecommendedUtterances(kAgent, std::nullopt, {})).isEmpty());
    QVERIFY(!peer.logger->contains(QStringLiteral("Error"), Kestrin::LogLevel::error));
}

// The kind is kept as an int so that the column needs no metatype for the enum. The actions flag
// picks which of the two calls meets the body.
void TestRecommendations::undecodableAnswersAreLoggedAndRethrown_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("actions");
    QTest::addColumn<int>("kind");

    // isSuccess is required even though its value does not decide the result.
    QTest::newRow("no isSuccess") << QByteArray(R"({"utterances":["a"]})") << 200 << false
                                  << int(JSONDecodingError::Kind::keyNotFound);
    // A 500 status is not turned into an error of its own; the page goes to the decoder and fails
    // there as corrupted data.
    QTest::newRow("server error page") << QByteArray("<html>Internal Server Error</html>") << 500 << false
                                       << int(JSONDecodingError::Kind::dataCorrupted);
    // The text is valid JSON, but an array where an object is expected, hence a type mismatch and
    // not corrupted data.
    QTest::newRow("error array") << QByteArray(R"([{"errorCode":"INVALID_SESSION_ID"}])") << 401 << true
                                 << int(JSONDecodingError::Kind::typeMismatch);
    // The first action is fine and the second has a text date. No partial list comes back: one bad
    // element fails the whole answer.
    QTest::newRow("date as text fails the whole answer")
        << QByteArray(
               R"({"isSuccess":true,"marvaneQuickActions":[{"label":"a"},{"createdDate":"2024-05-01T00:00:00Z"}]})")
        << 200 << true << int(JSONDecodingError::Kind::typeMismatch);
}

void TestRecommendations::undecodableAnswersAreLoggedAndRethrown() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, actions);
    QFETCH(int, kind);
    Peer peer(body, body, status);
    try {
        if (actions)
            awaitTask(peer.api->welcomeRecommendedUtterances(kAgent, std::nullopt, {}));
        else
            awaitTask(peer.api->recommendedUtterances(kAgent, std::nullopt));
        // Reached only if the call returned normally, which for these rows is the failure.
        QFAIL("the answer must not decode");
    } catch (const JSONDecodingError& error) {
        QCOMPARE(int(error.kind()), kind);
    }
    // The actions call logs under the same "Recommended Utterances" wording, so one check serves
    // both kinds of row.
    QVERIFY(peer.logger->contains(QStringLiteral("Error decoding Recommended Utterances: "),
                                  Kestrin::LogLevel::error));
    // Decoding and transport problems have separate messages, and a failed decoding must not be
    // reported as both.
    QVERIFY(!peer.logger->contains(QStringLiteral("Error retrieving Recommended Utterances: ")));
}

// The inner block starts a server just to obtain a free port and ends it again, so the address is
// well formed but nothing listens there.
void TestRecommendations::transportFailureIsLoggedAndRethrown() {
    QUrl closed;
    {
        HttpTestServer gone;
        closed = gone.baseUrl();
    }
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = closed.toString();
    // Network and API share one logger, so the lines of both layers can be checked in one place.
    network->logger = logger;
    // No credential provider is given; the request must still get as far as the connection
    // attempt.
    RecommendedUtterancesAPI api(network, nullptr, {}, logger);
    QVERIFY_THROWS_EXCEPTION(Kestrin::NetworkError,
                             awaitTask(api.recommendedUtterances(kAgent, std::nullopt)));
    // Counted, because contains() would also pass if the API logged the same failure twice.
    int clientLines = 0;
    for (const auto& line : logger->lines()) {
        if (line.message.startsWith(QLatin1String("Error retrieving Recommended Utterances: ")) &&
            line.level == Kestrin::LogLevel::error)
            ++clientLines;
    }
    QCOMPARE(clientLines, 1);
    QVERIFY(logger->contains(QStringLiteral("Network request failed for: "), Kestrin::LogLevel::error));
}

// Rows marked ok must not give a non-null label or type, since the test checks that both are empty
// after decoding.
void TestRecommendations::quickActionDecoding_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");

    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("label null") << QByteArray(R"({"label":null})") << true;
    QTest::newRow("numeric date") << QByteArray(R"({"createdDate":736300800})") << true;
    // Date text is refused and not parsed; the row above shows the accepted form, a number.
    QTest::newRow("ISO date text") << QByteArray(R"({"createdDate":"2024-05-01T00:00:00Z"})") << false;
    QTest::newRow("isGlobal as text") << QByteArray(R"({"isGlobal":"true"})") << false;
    QTest::newRow("isGlobal as boolean") << QByteArray(R"({"isGlobal":true})") << true;
    // Unknown keys are ignored, and since "id" is not among the known ones it is also lost when
    // the action is written again.
    QTest::newRow("extra keys") << QByteArray(R"({"id":"x","somethingElse":[1]})") << true;
    QTest::newRow("planTemplateInput not an object") << QByteArray(R"({"planTemplateInput":[1]})") << false;
    // The text is a bare JSON string. It has to parse, so that the error comes from the action
    // decoder as a type mismatch.
    QTest::newRow("not an object") << QByteArray(R"("label")") << false;
}

void TestRecommendations::quickActionDecoding() {
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    try {
        const auto action = OrivexQuickAction::fromJson(parseJSON(json));
        // Fails the test when a row meant to be refused decodes after all.
        QVERIFY(ok);
        QVERIFY(!action.label);
        QVERIFY(!action.type);
        const QJsonObject encoded = action.toJson();
        QVERIFY(!encoded.contains(QStringLiteral("id")));
        // A null label becomes an empty optional and is then left out, so null does not come back
        // as null.
        QVERIFY(!encoded.contains(QStringLiteral("label")));
        if (QByteArray(QTest::currentDataTag()) == "empty object")
            QVERIFY(encoded.isEmpty());
    } catch (const JSONDecodingError& error) {
        QVERIFY2(!ok, qPrintable(error.localizedDescription()));
        QCOMPARE(error.kind(), JSONDecodingError::Kind::typeMismatch);
    }
}

// Sets all fifteen keys, so a field forgotten in either fromJson or toJson shows up. The fractions
// .25 and .5 are exact in binary, which lets the objects be compared for equality. Unlike a null
// label, the null inside planTemplateInput has to survive.
void TestRecommendations::quickActionRoundTrip() {
    const QByteArray full =
        R"({"type":"copilotAction","label":"Summarize","icon":"utility:summary","description":"d","planTemplateId":"0hf1",)"
        R"("intent":"i","userUtterance":"u","actionApiName":"SummarizeRecord","createdDate":736300800.25,)"
        R"("lastModifiedDate":1.5,"isGlobal":false,"planTemplateInput":{"s":"x","n":2.5,"z":null,"o":{"k":[1,true]}},)"
        R"("isStandard":true,"orgAccess":"Unrestricted","namespace":"flarion"})";
    const QJsonObject source = parsedObject(full);
    const QJsonObject encoded = OrivexQuickAction::fromJson(source).toJson();
    QCOMPARE(encoded.size(), 15);
    QCOMPARE(encoded, source);
}

void TestRecommendations::referenceDates() {
    // One day of 86400 seconds plus half a second, which lands on the second day of 2001 at 500
    // ms. QDateTime keeps milliseconds, so the way back is exact for this value.
    const ReferenceDate date{86400.5};
    QCOMPARE(date.toDateTime(), QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), QTimeZone::utc()));
    QCOMPARE(ReferenceDate::fromDateTime(date.toDateTime()), date);
}

QTEST_GUILESS_MAIN(TestRecommendations)
#include "tst_recommendations.moc"
