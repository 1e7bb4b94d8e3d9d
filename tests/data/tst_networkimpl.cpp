#include "data/OrivexNetworkImpl.h"
#include "data/RESTClientSupport.h"
#include "support/Await.h"
#include "support/HttpTestServer.h"

#include <QTcpServer>
#include <QtTest>

using namespace Orivex;

namespace {
QUrl relative(const char* text) {
    return QUrl(QString::fromUtf8(text), QUrl::StrictMode);
}

std::shared_ptr<OrivexNetworkImpl> makeNetwork(const std::optional<QString>& base,
                                               std::shared_ptr<Kestrin::MemoryLogger> logger = {}) {
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = base;
    network->logger = std::move(logger);
    return network;
}

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
} // namespace

class TestNetworkImpl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resolvesURLs_data();
    void resolvesURLs();
    void sendsRelativeRequestToBaseUnchangedOtherwise();
    void encodedSeparatorsStayInsideTheirSegment();
    void httpErrorStatusIsReturnedAndLogged();
    void relativeRequestWithoutBaseFailsWithSessionError();
    void requestWithoutURLIsLoggedAsUnknown();
    void absoluteRequestIgnoresBase();
    void connectionFailureIsRethrownUnwrapped();
    void networkReleasedDuringRequestFinishesTheRequest();
    void userInformationNeverReachesTheLog();

    void credentialsGoOnlyToTheInstance_data();
    void credentialsGoOnlyToTheInstance();
    void credentialsAreAppendedNotReplaced();
    void missingCredentialsAddNothing();
    void instanceURLComesFromTheKitNetwork();
    void debugTracesUseDebugLevelWithoutHeaders();
};

void TestNetworkImpl::resolvesURLs_data() {
    QTest::addColumn<QUrl>("request");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    const QString instance = QStringLiteral("https://acme.example.com");
    QTest::newRow("path and query")
        << relative("/services/data/v62.0/connect/recommended-utterances?sessionId=S1&agentId=A1") << instance
        << QStringLiteral("https://acme.example.com/services/data/v62.0/connect/"
                          "recommended-utterances?sessionId=S1&agentId=A1");
    QTest::newRow("no query, no ?") << relative("/services/data/x") << instance
                                    << QStringLiteral("https://acme.example.com/services/data/x");
    QTest::newRow("base path kept") << relative("/services/data/x?a=1")
                                    << QStringLiteral("https://acme.example.com/prefix/api")
                                    << QStringLiteral(
                                           "https://acme.example.com/prefix/api/services/data/x?a=1");
    QTest::newRow("one separator") << relative("/services/data/x")
                                   << QStringLiteral("https://acme.example.com/root/")
                                   << QStringLiteral("https://acme.example.com/root/services/data/x");
    QTest::newRow("port kept") << relative("/x") << QStringLiteral("http://127.0.0.1:8443")
                               << QStringLiteral("http://127.0.0.1:8443/x");
    QTest::newRow("encoded slash and question mark stay encoded")
        << relative("/services/data/records/a%2Fb%3Fc?fields=Name%2CId&x=%26") << instance
        << QStringLiteral("https://acme.example.com/services/data/records/a%2Fb%3Fc?fields=Name%2CId&x=%26");
    QTest::newRow("dot segments are not resolved away")
        << relative("/services/data/records/..%2F..%2Fadmin") << instance
        << QStringLiteral("https://acme.example.com/services/data/records/..%2F..%2Fadmin");
    QTest::newRow("scheme-relative host is not followed")
        << relative("//evil.example.net/steal?x=1") << instance
        << QStringLiteral("https://acme.example.com/steal?x=1");
    QTest::newRow("absolute untouched") << relative("https://other.example.org/p?q=1") << instance
                                        << QStringLiteral("https://other.example.org/p?q=1");
    QTest::newRow("no base") << relative("/services/data/x") << QString()
                             << QStringLiteral("/services/data/x");
    QTest::newRow("base without scheme")
        << relative("/x") << QStringLiteral("acme.example.com") << QStringLiteral("/x");
    QTest::newRow("empty request URL") << QUrl() << instance << QString();
}

void TestNetworkImpl::resolvesURLs() {
    QFETCH(QUrl, request);
    QFETCH(QString, base);
    QFETCH(QString, expected);
    const std::optional<QString> baseURL = base.isNull() ? std::nullopt : std::optional<QString>(base);
    QCOMPARE(OrivexNetworkImpl::resolvedURL(request, baseURL).toString(QUrl::FullyEncoded), expected);
}

void TestNetworkImpl::sendsRelativeRequestToBaseUnchangedOtherwise() {
    HttpTestServer server;
    server.on("POST", QStringLiteral("/api/services/data/v61.0/thing"),
              HttpTestServer::Reply{200, "{\"ok\":1}"});
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto network = makeNetwork(server.baseUrl().toString() + QStringLiteral("/api/"), logger);

    Kestrin::URLRequest request(relative("/services/data/v61.0/thing?sessionId=S1&agentId=A1"));
    request.httpMethod = "POST";
    request.httpBody = "{\"k\":true}";
    request.setValue("application/json; charset=utf-8", "Content-Type");
    request.setValue("Bearer abc", "Authorization");

    const auto result = awaitTask(network->data(Kestrin::NetworkRequest(request)));
    QCOMPARE(result.response.statusCode, 200);
    QCOMPARE(result.data, QByteArray("{\"ok\":1}"));
    QCOMPARE(server.requests().size(), 1);
    const auto& seen = server.requests().first();
    QCOMPARE(seen.method, QByteArray("POST"));
    QCOMPARE(seen.path, QStringLiteral("/api/services/data/v61.0/thing"));
    QCOMPARE(seen.rawQuery, QByteArray("sessionId=S1&agentId=A1"));
    QCOMPARE(seen.body, QByteArray("{\"k\":true}"));
    QCOMPARE(seen.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(seen.header("Authorization"), QByteArray("Bearer abc"));

    const QString sent = server.baseUrl().toString() +
                         QStringLiteral("/api/services/data/v61.0/thing?sessionId=S1&agentId=A1");
    QVERIFY(logger->contains(QStringLiteral("Making network request: ") + sent, Kestrin::LogLevel::info));
    QVERIFY(logger->contains(QStringLiteral("Network request completed successfully for: ") + sent,
                             Kestrin::LogLevel::info));
    for (const auto& line : logger->lines())
        QVERIFY2(!line.message.contains(QLatin1String("Bearer")), qPrintable(line.message));
}

void TestNetworkImpl::encodedSeparatorsStayInsideTheirSegment() {
    HttpTestServer server;
    server.onPrefix("GET", QStringLiteral("/services/data/records/"), [](const HttpTestServer::Request&) {
        return HttpTestServer::Reply{200, "{}"};
    });
    auto network = makeNetwork(server.baseUrl().toString());
    const QString id = QStringLiteral("001/../admin?drop=1");
    QUrl url;
    url.setPath(QStringLiteral("/services/data/records/") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
                QUrl::StrictMode);
    url.setQuery(QStringLiteral("fields=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("a&b=c"))),
                 QUrl::StrictMode);
    awaitTask(network->data(Kestrin::NetworkRequest(Kestrin::URLRequest(url))));
    QCOMPARE(server.requests().size(), 1);
    const auto& seen = server.requests().first();
    QCOMPARE(seen.rawPath, QByteArray("/services/data/records/001%2F..%2Fadmin%3Fdrop%3D1"));
    QCOMPARE(seen.query.queryItems().size(), 1);
    QCOMPARE(seen.query.queryItemValue(QStringLiteral("fields"), QUrl::FullyDecoded),
             QStringLiteral("a&b=c"));
}

void TestNetworkImpl::httpErrorStatusIsReturnedAndLogged() {
    HttpTestServer server;
    server.on("GET", QStringLiteral("/fail"), HttpTestServer::Reply{500, "[{\"errorCode\":\"X\"}]"});
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto network = makeNetwork(server.baseUrl().toString(), logger);
    const auto result =
        awaitTask(network->data(Kestrin::NetworkRequest(Kestrin::URLRequest(relative("/fail")))));
    QCOMPARE(result.response.statusCode, 500);
    QCOMPARE(result.data, QByteArray("[{\"errorCode\":\"X\"}]"));
    QVERIFY(logger->contains(QStringLiteral("Network request completed successfully for: "),
                             Kestrin::LogLevel::info));
    QVERIFY(logger->contains(QStringLiteral("HTTP 500")));
}

void TestNetworkImpl::relativeRequestWithoutBaseFailsWithSessionError() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto network = makeNetwork(std::nullopt, logger);
    try {
        awaitTask(network->data(Kestrin::NetworkRequest(Kestrin::URLRequest(relative("/services/data/x")))));
        QFAIL("expected a NetworkError");
    } catch (const Kestrin::NetworkError& error) {
        QCOMPARE(error.kind(), Kestrin::NetworkError::Kind::unsupportedURL);
        QVERIFY(logger->contains(QStringLiteral("Network request failed for: /services/data/x with error: ") +
                                     error.localizedDescription(),
                                 Kestrin::LogLevel::error));
    }
}

void TestNetworkImpl::requestWithoutURLIsLoggedAsUnknown() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto network = makeNetwork(QStringLiteral("https://acme.example.com"), logger);
    QVERIFY_THROWS_EXCEPTION(Kestrin::NetworkError,
                             awaitTask(network->data(Kestrin::NetworkRequest(Kestrin::URLRequest()))));
    QVERIFY(logger->contains(QStringLiteral("Network request failed for: unknown URL with error: "),
                             Kestrin::LogLevel::error));
}

void TestNetworkImpl::absoluteRequestIgnoresBase() {
    HttpTestServer server;
    server.on("GET", QStringLiteral("/direct"), HttpTestServer::Reply{204, {}});
    auto network = makeNetwork(QStringLiteral("http://127.0.0.1:%1/base").arg(closedPort()));
    const QUrl absolute(server.baseUrl().toString() + QStringLiteral("/direct?x=1"));
    const auto result = awaitTask(network->data(Kestrin::NetworkRequest(Kestrin::URLRequest(absolute))));
    QCOMPARE(result.response.statusCode, 204);
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().path, QStringLiteral("/direct"));
}

void TestNetworkImpl::connectionFailureIsRethrownUnwrapped() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto network = makeNetwork(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), logger);
    try {
        awaitTask(network->data(Kestrin::NetworkRequest(Kestrin::URLRequest(relative("/x")))));
        QFAIL("expected a NetworkError");
    } catch (const Kestrin::NetworkError& error) {
        QCOMPARE(error.kind(), Kestrin::NetworkError::Kind::cannotConnect);
        QVERIFY(logger->contains(QStringLiteral("Network request failed for: http://127.0.0.1:"),
                                 Kestrin::LogLevel::error));
    }
}

void TestNetworkImpl::networkReleasedDuringRequestFinishesTheRequest() {
    HttpTestServer server;
    server.on("GET", QStringLiteral("/slow"), HttpTestServer::Reply{200, "{}", "application/json", 100});
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    auto network = makeNetwork(server.baseUrl().toString(), logger);
    auto request = network->data(Kestrin::NetworkRequest(Kestrin::URLRequest(relative("/slow"))));
    network.reset();
    const auto result = awaitTask(std::move(request));
    QCOMPARE(result.response.statusCode, 200);
    QVERIFY(logger->contains(QStringLiteral("Network request completed successfully for: "),
                             Kestrin::LogLevel::info));
}

void TestNetworkImpl::userInformationNeverReachesTheLog() {
    HttpTestServer server;
    server.on("GET", QStringLiteral("/x"), HttpTestServer::Reply{200, "{}"});
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    QUrl base = server.baseUrl();
    base.setUserInfo(QStringLiteral("user:pw-secret"));
    auto network = makeNetwork(base.toString(), logger);
    awaitTask(network->data(Kestrin::NetworkRequest(Kestrin::URLRequest(relative("/x")))));
    QCOMPARE(server.requests().size(), 1);

    // The transport refuses the scheme and names the URL in its error.
    auto refused = makeNetwork(QStringLiteral("ftp://user:pw-secret@127.0.0.1/base"), logger);
    QVERIFY_THROWS_EXCEPTION(
        Kestrin::NetworkError,
        awaitTask(refused->data(Kestrin::NetworkRequest(Kestrin::URLRequest(relative("/x"))))));
    Kestrin::URLRequest traced(base.resolved(relative("/x")));
    debugPrintRequest(logger, traced);
    debugPrintResponseError(logger, traced,
                            std::make_exception_ptr(Kestrin::GenericError(QStringLiteral("offline"))));

    QVERIFY(logger->contains(QStringLiteral("with error: "), Kestrin::LogLevel::error));
    QVERIFY(logger->lines().size() >= 5);
    for (const auto& line : logger->lines())
        QVERIFY2(!line.message.contains(QLatin1String("pw-secret")), qPrintable(line.message));
}

void TestNetworkImpl::credentialsGoOnlyToTheInstance_data() {
    QTest::addColumn<QString>("requestURL");
    QTest::addColumn<QString>("instance");
    QTest::addColumn<bool>("attached");
    QTest::newRow("relative, host network") << QStringLiteral("/services/data/x") << QString() << true;
    QTest::newRow("relative, https instance")
        << QStringLiteral("/services/data/x") << QStringLiteral("https://acme.example.com") << true;
    QTest::newRow("relative, loopback http instance")
        << QStringLiteral("/services/data/x") << QStringLiteral("http://127.0.0.1:9000") << true;
    QTest::newRow("relative, plain http instance")
        << QStringLiteral("/services/data/x") << QStringLiteral("http://acme.example.com") << false;
    QTest::newRow("absolute, same origin") << QStringLiteral("https://acme.example.com/services/data/x")
                                           << QStringLiteral("https://acme.example.com") << true;
    QTest::newRow("absolute, host case differs") << QStringLiteral("https://ACME.example.com/x")
                                                 << QStringLiteral("https://acme.example.com/base") << true;
    QTest::newRow("absolute, other host") << QStringLiteral("https://cdn.example.net/favicon.ico")
                                          << QStringLiteral("https://acme.example.com") << false;
    QTest::newRow("absolute, look-alike host") << QStringLiteral("https://acme.example.com.evil.net/x")
                                               << QStringLiteral("https://acme.example.com") << false;
    QTest::newRow("absolute, other port") << QStringLiteral("https://acme.example.com:8443/x")
                                          << QStringLiteral("https://acme.example.com") << false;
    QTest::newRow("absolute, downgraded scheme")
        << QStringLiteral("http://acme.example.com/x") << QStringLiteral("https://acme.example.com") << false;
    QTest::newRow("absolute, unknown instance")
        << QStringLiteral("https://acme.example.com/x") << QString() << false;
    QTest::newRow("absolute, loopback same origin")
        << QStringLiteral("http://localhost:9000/x") << QStringLiteral("http://localhost:9000") << true;
    QTest::newRow("absolute, plain http same origin")
        << QStringLiteral("http://acme.example.com/x") << QStringLiteral("http://acme.example.com") << false;
    QTest::newRow("scheme-relative other host")
        << QStringLiteral("//evil.example.net/x") << QStringLiteral("https://acme.example.com") << false;
}

void TestNetworkImpl::credentialsGoOnlyToTheInstance() {
    QFETCH(QString, requestURL);
    QFETCH(QString, instance);
    QFETCH(bool, attached);
    auto provider = std::make_shared<OrivexService::StaticCredentialProvider>(
        QMap<QString, QString>{{QStringLiteral("Authorization"), QStringLiteral("Bearer secret")}});
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    Kestrin::URLRequest request(QUrl(requestURL, QUrl::StrictMode));
    const std::optional<QUrl> instanceURL =
        instance.isNull() ? std::nullopt : std::optional<QUrl>(QUrl(instance));
    QCOMPARE(applyCredentials(request, provider, instanceURL, logger), attached);
    QCOMPARE(request.value("Authorization").has_value(), attached);
    QCOMPARE(logger->contains(QStringLiteral("Credentials withheld"), Kestrin::LogLevel::warning), !attached);
    for (const auto& line : logger->lines())
        QVERIFY(!line.message.contains(QLatin1String("secret")));
}

void TestNetworkImpl::credentialsAreAppendedNotReplaced() {
    auto provider = std::make_shared<OrivexService::StaticCredentialProvider>(
        QMap<QString, QString>{{QStringLiteral("Authorization"), QStringLiteral("Bearer t")},
                               {QStringLiteral("X-Org"), QStringLiteral("00D")}});
    Kestrin::URLRequest request(QUrl(QStringLiteral("/services/data/x")));
    request.setValue("application/json", "Content-Type");
    request.headers.append(std::pair<QByteArray, QByteArray>("X-Org", "host"));
    QVERIFY(applyCredentials(request, provider, std::nullopt));
    QCOMPARE(request.headers.size(), 4);
    int orgHeaders = 0;
    for (const auto& header : request.headers)
        orgHeaders += header.first == "X-Org" ? 1 : 0;
    QCOMPARE(orgHeaders, 2);
}

void TestNetworkImpl::missingCredentialsAddNothing() {
    auto provider = std::make_shared<OrivexService::StaticCredentialProvider>(QMap<QString, QString>{});
    Kestrin::URLRequest request(QUrl(QStringLiteral("/services/data/x")));
    QVERIFY(!applyCredentials(request, provider, std::nullopt));
    QVERIFY(request.headers.isEmpty());
    QVERIFY(!applyCredentials(request, nullptr, std::nullopt));
}

void TestNetworkImpl::instanceURLComesFromTheKitNetwork() {
    QVERIFY(!instanceURLOf(std::make_shared<Kestrin::SessionNetwork>()));
    QVERIFY(!instanceURLOf(makeNetwork(std::nullopt)));
    QCOMPARE(instanceURLOf(makeNetwork(QStringLiteral("https://acme.example.com"))),
             std::optional<QUrl>(QUrl(QStringLiteral("https://acme.example.com"))));
}

void TestNetworkImpl::debugTracesUseDebugLevelWithoutHeaders() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    Kestrin::URLRequest request(QUrl(QStringLiteral("/services/data/x%2Fy")));
    request.httpMethod = "POST";
    request.httpBody = "{\"language\":\"en_US\"}";
    request.setValue("Bearer secret", "Authorization");
    debugPrintRequest(logger, request);
    Kestrin::NetworkResult result;
    result.data = "{\"types\":[]}";
    result.response.statusCode = 401;
    debugPrintResponse(logger, request, result);
    debugPrintResponseError(logger, request,
                            std::make_exception_ptr(Kestrin::GenericError(QStringLiteral("offline"))));
    QCOMPARE(logger->lines().size(), 3);
    for (const auto& line : logger->lines()) {
        QCOMPARE(line.level, Kestrin::LogLevel::debug);
        QVERIFY(!line.message.contains(QLatin1String("secret")));
        QVERIFY(line.message.contains(QLatin1String("/services/data/x%2Fy")));
    }
    QVERIFY(logger->lines().at(0).message.contains(QLatin1String("{\"language\":\"en_US\"}")));
    QVERIFY(logger->lines().at(1).message.contains(QLatin1String("HTTP 401")));
    QVERIFY(logger->lines().at(1).message.contains(QLatin1String("{\"types\":[]}")));
    QVERIFY(logger->lines().at(2).message.contains(QLatin1String("with error: offline")));

    // A body that is not UTF-8 text is not traced.
    logger->clear();
    request.httpBody = QByteArray("\xff\xfe\x00", 3);
    debugPrintRequest(logger, request);
    QVERIFY(logger->lines().isEmpty());
}

QTEST_GUILESS_MAIN(TestNetworkImpl)
#include "tst_networkimpl.moc"
