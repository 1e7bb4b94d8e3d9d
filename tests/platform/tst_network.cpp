#include "network/Network.h"
#include "support/Await.h"
#include "support/HttpTestServer.h"

#include <QCoro/QCoroTask>
#include <QtTest>

class TestNetwork : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sendsMethodHeadersAndBody();
    void returnsHttpErrorStatusAsResult();
    void relativeUrlIsRejected();
    void connectionFailureThrows();
};

void TestNetwork::sendsMethodHeadersAndBody() {
    HttpTestServer server;
    server.on("POST", QStringLiteral("/echo"), HttpTestServer::Reply{201, QByteArrayLiteral("{\"ok\":true}")});
    Kestrin::URLRequest request(QUrl(server.baseUrl().toString() + QStringLiteral("/echo?x=1")));
    request.httpMethod = "POST";
    request.httpBody = "{\"a\":1}";
    request.setValue("application/json", "Content-Type");
    request.setValue("Bearer t", "Authorization");

    Kestrin::SessionNetwork network;
    auto result = awaitTask(network.data(Kestrin::NetworkRequest(request)));
    QCOMPARE(result.response.statusCode, 201);
    QCOMPARE(result.data, QByteArrayLiteral("{\"ok\":true}"));
    QCOMPARE(server.requests().size(), 1);
    const auto& seen = server.requests().first();
    QCOMPARE(seen.method, QByteArrayLiteral("POST"));
    QCOMPARE(seen.query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
    QCOMPARE(seen.body, QByteArrayLiteral("{\"a\":1}"));
    QCOMPARE(seen.header("Authorization"), QByteArrayLiteral("Bearer t"));
}

void TestNetwork::returnsHttpErrorStatusAsResult() {
    HttpTestServer server;
    server.on("GET", QStringLiteral("/fail"), HttpTestServer::Reply{500, QByteArrayLiteral("boom")});
    Kestrin::SessionNetwork network;
    auto result = awaitTask(network.data(
        Kestrin::NetworkRequest(Kestrin::URLRequest(QUrl(server.baseUrl().toString() + QStringLiteral("/fail"))))));
    QCOMPARE(result.response.statusCode, 500);
    QCOMPARE(result.data, QByteArrayLiteral("boom"));
}

void TestNetwork::relativeUrlIsRejected() {
    Kestrin::SessionNetwork network;
    try {
        awaitTask(network.data(Kestrin::NetworkRequest(Kestrin::URLRequest(QUrl(QStringLiteral("/relative"))))));
        QFAIL("expected a NetworkError");
    } catch (const Kestrin::NetworkError& e) {
        QCOMPARE(e.kind(), Kestrin::NetworkError::Kind::unsupportedURL);
    }
}

void TestNetwork::connectionFailureThrows() {
    quint16 port;
    {
        HttpTestServer closed; // take a free port, then release it
        port = static_cast<quint16>(closed.baseUrl().port());
    }
    Kestrin::SessionNetwork network;
    QUrl url(QStringLiteral("http://127.0.0.1/"));
    url.setPort(port);
    QVERIFY_THROWS_EXCEPTION(Kestrin::NetworkError,
                             awaitTask(network.data(Kestrin::NetworkRequest(Kestrin::URLRequest(url)))));
}

QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
