/*
 * Drives SessionNetwork against HTTP peers on the local machine and checks both the results it
 * returns and the NetworkErrors it throws. Apart from the check of the numeric codes, a test
 * builds a URLRequest, passes it to network.data() and runs the event loop until the task ends;
 * failureOf and sendInto turn a thrown NetworkError into a value that can be compared. The peers
 * decide what goes over the wire, including where it breaks off. EndlessPeerThread runs in a
 * thread of its own, because its test blocks the client's thread on purpose.
 */
#include "network/Network.h"
#include "support/Await.h"
#include "support/BreakingHttpPeer.h"
#include "support/HttpTestServer.h"
#include "support/StreamingHttpPeer.h"

#include <QCoro/QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <atomic>
#include <limits>
#include <map>

namespace {

// A plain HTTP peer that answers "/start" with a 302 to its target and every
// other path with 200; it keeps each request's header block. (HttpTestServer
// cannot send a Location header.)
class RedirectingPeer : public QTcpServer {
public:
    // One newConnection signal may stand for several waiting connections, so the loop takes them
    // until none is left. The socket is the context object of its own connections, so they end
    // with it.
    RedirectingPeer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
        // Without a port argument the system picks a free one, so several peers can run side by
        // side. Tests check isListening() before they rely on url().
        listen(QHostAddress::LocalHost);
    }

    // The port is known only once the server listens. Two peers share the host but differ in port,
    // which is enough to make them different origins.
    QUrl url(const QString& path) const {
        QUrl url(QStringLiteral("http://127.0.0.1"));
        url.setPort(serverPort());
        url.setPath(path);
        return url;
    }
    // The target is read when "/start" is answered, so it has to be set before the request goes
    // out.
    void setTarget(QUrl target) { m_target = std::move(target); }
    // One entry per request in order of arrival, request line included. After a redirect within
    // one peer, index 0 is "/start" and index 1 the landing page.
    const QList<QByteArray>& headerBlocks() const { return m_headerBlocks; }

private:
    // Called for every readyRead. A header block may arrive in pieces, so the bytes are collected
    // per socket until the blank line appears. A request body is not waited for, which suits the
    // GET requests sent here.
    void answer(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray block = buffer.left(end);
        buffer.remove(0, end + 4);
        m_headerBlocks.append(block);
        // The space after the path makes the match exact: "/started" or "/start?x=1" would get the
        // 200 answer.
        if (block.startsWith("GET /start ")) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_target.toEncoded() +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            // The Content-Length of 6 must stay equal to the length of "landed".
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n"
                          "Connection: close\r\n\r\nlanded");
        }
        // This ends the life of the entry that `buffer` refers to, so the reference must not be
        // used from here on. Removing it also keeps a later socket at the same address from
        // inheriting old bytes.
        m_buffers.remove(socket);
        socket->disconnectFromHost();
    }

    QUrl m_target;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QByteArray> m_headerBlocks;
};

// Compares without regard to case, as header names require. The colon is part of the match, so
// "Accept" does not match a line that begins with "Accept-Encoding:". trimmed() takes off the
// carriage return that splitting at the line feed leaves behind.
bool hasHeader(const QByteArray& block, const QByteArray& name) {
    for (const QByteArray& line : block.split('\n')) {
        if (line.trimmed().toLower().startsWith(name.toLower() + ':'))
            return true;
    }
    return false;
}

// Storage owned by the caller: failureOf returns the error, so the result needs another way out.
struct NetworkResultHolder {
    Kestrin::NetworkResult value;
};

} // namespace

class TestNetwork : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sendsMethodHeadersAndBody();
    void returnsHttpErrorStatusAsResult();
    void relativeUrlIsRejected();
    void connectionFailureThrows();
    void redirectWithinTheOriginKeepsCredentials();
    void redirectToAnotherOrigin_data();
    void redirectToAnotherOrigin();
    void outOfRangeTimeoutsAreClamped_data();
    void outOfRangeTimeoutsAreClamped();
    void bodyIsBoundedWhileRead_data();
    void bodyIsBoundedWhileRead();
    void readAheadIsBoundedWhileTheCallerIsBusy_data();
    void readAheadIsBoundedWhileTheCallerIsBusy();
    void wholeExchangeHasADeadline_data();
    void wholeExchangeHasADeadline();
    void transportFailuresThrowAndAnswersReturn_data();
    void transportFailuresThrowAndAnswersReturn();
    void newKindsHaveTheirCodes();
    void framedBodiesCutShortAlwaysFail_data();
    void framedBodiesCutShortAlwaysFail();
    void cutOnlyInTheCompressedStreamIsToldApart_data();
    void cutOnlyInTheCompressedStreamIsToldApart();
};

void TestNetwork::sendsMethodHeadersAndBody() {
    HttpTestServer server;
    server.on("POST", QStringLiteral("/echo"),
              HttpTestServer::Reply{201, QByteArrayLiteral("{\"ok\":true}")});
    // The handler is registered for the path alone. The query goes with the URL and is checked
    // separately in what the server saw.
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

// A complete error answer is still an answer: it must come back with its status and body and must
// not throw.
void TestNetwork::returnsHttpErrorStatusAsResult() {
    HttpTestServer server;
    server.on("GET", QStringLiteral("/fail"), HttpTestServer::Reply{500, QByteArrayLiteral("boom")});
    Kestrin::SessionNetwork network;
    auto result = awaitTask(network.data(Kestrin::NetworkRequest(
        Kestrin::URLRequest(QUrl(server.baseUrl().toString() + QStringLiteral("/fail"))))));
    QCOMPARE(result.response.statusCode, 500);
    QCOMPARE(result.data, QByteArrayLiteral("boom"));
}

// The URL has neither scheme nor host, so there is no server to set up; the error has to come from
// the client's own check. QFAIL is reached only when the await returns without throwing.
void TestNetwork::relativeUrlIsRejected() {
    Kestrin::SessionNetwork network;
    try {
        awaitTask(
            network.data(Kestrin::NetworkRequest(Kestrin::URLRequest(QUrl(QStringLiteral("/relative"))))));
        QFAIL("expected a NetworkError");
    } catch (const Kestrin::NetworkError& e) {
        QCOMPARE(e.kind(), Kestrin::NetworkError::Kind::unsupportedURL);
    }
}

void TestNetwork::connectionFailureThrows() {
    quint16 port;
    {
        // The inner scope matters: the server's destructor gives the port back at the closing
        // brace, so nothing should be listening there when the request is made.
        HttpTestServer closed; // take a free port, then release it
        port = static_cast<quint16>(closed.baseUrl().port());
    }
    Kestrin::SessionNetwork network;
    QUrl url(QStringLiteral("http://127.0.0.1/"));
    url.setPort(port);
    QVERIFY_THROWS_EXCEPTION(Kestrin::NetworkError,
                             awaitTask(network.data(Kestrin::NetworkRequest(Kestrin::URLRequest(url)))));
}

void TestNetwork::redirectWithinTheOriginKeepsCredentials() {
    RedirectingPeer peer;
    QVERIFY(peer.isListening());
    peer.setTarget(peer.url(QStringLiteral("/landing")));
    Kestrin::URLRequest request(peer.url(QStringLiteral("/start")));
    request.setValue("Bearer secret", "Authorization");

    Kestrin::SessionNetwork network;
    const auto result = awaitTask(network.data(Kestrin::NetworkRequest(request)));
    QCOMPARE(result.response.statusCode, 200);
    QCOMPARE(result.data, QByteArrayLiteral("landed"));
    // Both requests reached the same peer, so scheme, host and port did not change and the
    // Authorization header may travel along to the second.
    QCOMPARE(peer.headerBlocks().size(), 2);
    QVERIFY(peer.headerBlocks().at(1).startsWith("GET /landing "));
    QVERIFY(hasHeader(peer.headerBlocks().at(1), "Authorization"));
}

void TestNetwork::redirectToAnotherOrigin_data() {
    QTest::addColumn<bool>("withCredentials");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<int>("requestsAtTheOtherOrigin");
    // With credentials the redirect comes back as it is and nothing reaches
    // the other origin; without them it is followed.
    QTest::newRow("with credentials") << true << 302 << 0;
    QTest::newRow("content headers only") << false << 200 << 1;
}

void TestNetwork::redirectToAnotherOrigin() {
    QFETCH(bool, withCredentials);
    QFETCH(int, expectedStatus);
    QFETCH(int, requestsAtTheOtherOrigin);
    RedirectingPeer landing;
    RedirectingPeer peer;
    // Both peers must be up before their ports are used: the difference in port is what makes the
    // redirect leave the origin.
    QVERIFY(landing.isListening() && peer.isListening());
    peer.setTarget(landing.url(QStringLiteral("/landing")));
    Kestrin::URLRequest request(peer.url(QStringLiteral("/start")));
    // Sent in both rows, so the row without credentials also shows that an ordinary header does
    // not stop the redirect from being followed.
    request.setValue("application/json", "Accept");
    if (withCredentials)
        request.setValue("Bearer secret", "Authorization");

    Kestrin::SessionNetwork network;
    const auto result = awaitTask(network.data(Kestrin::NetworkRequest(request)));
    QCOMPARE(result.response.statusCode, expectedStatus);
    // Counting at the landing peer is what proves that the credentials did not leave the origin;
    // the status alone would not show a request that was sent and then discarded.
    QCOMPARE(landing.headerBlocks().size(), requestsAtTheOtherOrigin);
}

// Values that do not convert to a sensible timer interval. NaN is a case of its own because every
// ordering comparison with it is false, so a clamp made of comparisons can let it slip through.
// 1e300 is finite but far beyond the range of an int.
void TestNetwork::outOfRangeTimeoutsAreClamped_data() {
    QTest::addColumn<double>("timeout");
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("beyond int milliseconds") << 1e300;
    QTest::newRow("negative") << -5.0;
    QTest::newRow("zero") << 0.0;
}

void TestNetwork::outOfRangeTimeoutsAreClamped() {
    QFETCH(double, timeout);
    // Turns a matching warning into a test failure. It has to be in place before the request is
    // made, because a timer given a negative interval warns but lets the exchange go on, which the
    // checks on the result would miss.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("negative interval")));
    HttpTestServer server;
    server.on("GET", QStringLiteral("/slowish"),
              HttpTestServer::Reply{200, QByteArrayLiteral("ok"), "text/plain", 50});
    Kestrin::URLRequest request(QUrl(server.baseUrl().toString() + QStringLiteral("/slowish")));
    request.timeoutInterval = timeout;
    Kestrin::SessionNetwork network;
    const auto result = awaitTask(network.data(Kestrin::NetworkRequest(request)));
    QCOMPARE(result.response.statusCode, 200);
    QCOMPARE(result.data, QByteArrayLiteral("ok"));
}

namespace {
// Returns the error, or nullopt after storing the result. On failure *result keeps the value it
// had before. Exceptions of other types are not caught and reach the caller.
std::optional<Kestrin::NetworkError> failureOf(Kestrin::URLRequest request, NetworkResultHolder* result) {
    Kestrin::SessionNetwork network;
    try {
        result->value = awaitTask(network.data(Kestrin::NetworkRequest(std::move(request))), 20000);
    } catch (const Kestrin::NetworkError& e) {
        return e;
    }
    return std::nullopt;
}
} // namespace

// Bodies are counted as they arrive: one over the caller's limit fails before
// more than about the limit is taken from the peer, whatever the peer
// declares; a body at the limit passes whole.
void TestNetwork::bodyIsBoundedWhileRead_data() {
    QTest::addColumn<qint64>("declared"); // -1: no Content-Length
    QTest::addColumn<qint64>("sent");     // -1: never ends
    QTest::addColumn<bool>("accepted");
    // 1024 * 1024 is 1048576. The test function repeats this value and also looks for the number
    // in the error text, so the three places have to change together.
    constexpr qint64 limit = 1024 * 1024;
    QTest::newRow("endless, no length") << qint64(-1) << qint64(-1) << false;
    QTest::newRow("endless, declared over the limit") << qint64(10'000'000'000) << qint64(-1) << false;
    // Accepted although three times the limit is sent: by its Content-Length the body ends after
    // 1000 bytes, so the expected size is min(1000, 3145728) = 1000 and the rest is not part of
    // the answer.
    QTest::newRow("larger than declared") << qint64(1000) << limit * 3 << true;
    // Together with the next row this pins the edge: 1048577 bytes fail and 1048576 pass.
    QTest::newRow("one over, no length") << qint64(-1) << limit + 1 << false;
    QTest::newRow("at the limit, no length") << qint64(-1) << limit << true;
    QTest::newRow("at the limit, declared") << limit << limit << true;
}

void TestNetwork::bodyIsBoundedWhileRead() {
    QFETCH(qint64, declared);
    QFETCH(qint64, sent);
    QFETCH(bool, accepted);
    constexpr qint64 limit = 1024 * 1024;
    StreamingHttpPeer peer;
    StreamingHttpPeer::Script script;
    if (declared >= 0)
        script.declaredLength = declared;
    script.bodyBytes = sent;
    peer.on(QStringLiteral("/body"), script);
    Kestrin::URLRequest request(peer.url(QStringLiteral("/body")));
    request.maximumBodyBytes = limit;
    NetworkResultHolder result;
    const std::optional<Kestrin::NetworkError> error = failureOf(request, &result);
    if (accepted) {
        QVERIFY2(!error, error ? qPrintable(error->localizedDescription()) : "");
        // With a declared length the shorter of the two counts; without one the body is all that
        // was sent.
        QCOMPARE(result.value.data.size(), declared >= 0 ? std::min(declared, sent) : sent);
        // Comparing the content as well as the size shows that no byte was lost or replaced on the
        // way; the peer fills its body with 'x'.
        QCOMPARE(result.value.data, QByteArray(result.value.data.size(), 'x'));
        return;
    }
    QVERIFY(error);
    QCOMPARE(error->kind(), Kestrin::NetworkError::Kind::dataLengthExceedsMaximum);
    QCOMPARE(error->code(), -1103);
    QVERIFY(error->localizedDescription().contains(QStringLiteral("larger than 1048576 bytes")));
    // An endless transfer stopped: the peer sees the connection go.
    if (sent < 0)
        QTRY_COMPARE(peer.abandoned(QStringLiteral("/body")), 1);
    // What the peer got out before the client stopped it: the limit, what
    // the reply may read ahead, and what the connection itself holds.
    QVERIFY2(peer.bytesSent(QStringLiteral("/body")) < limit + StreamingHttpPeer::inFlightAllowance(),
             qPrintable(QString::number(peer.bytesSent(QStringLiteral("/body")))));
}

namespace {
// Sends an endless body from its own thread, as fast as the connection takes
// it, so it keeps sending while the client's thread is busy. Counts the bytes
// the connection accepted.
class EndlessPeerThread : public QThread {
public:
    // 512 MiB, the point at which the peer gives up if nothing holds it back. The test allows a
    // body of twice this size, so the body limit cannot be what ends the exchange.
    static constexpr qint64 kCap = 512LL * 1024 * 1024;

    // Blocks until run() has released the semaphore. run() stores the port before that, so the
    // plain m_port can be read here without a lock.
    quint16 startListening() {
        QThread::start();
        m_listening.acquire();
        return m_port;
    }
    // Must be called before the object goes away, because a QThread must not be destroyed while it
    // runs. The sending loop looks at m_stop at least about every 50 ms, so the wait is short once
    // a client has connected.
    void finish() {
        m_stop = true;
        wait();
    }
    bool connected() const { return m_connected; }
    qint64 sent() const { return m_sent; }

protected:
    // The server and its socket are created here so that they belong to this thread. There is no
    // event loop; the blocking waitFor calls move the data and emit the signals.
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        m_listening.release();
        // If no client comes within 10 seconds the thread ends and m_connected stays false, which
        // the test notices while waiting for it.
        if (!server.waitForNewConnection(10000))
            return;
        QTcpSocket* socket = server.nextPendingConnection();
        QByteArray head;
        while (!head.contains("\r\n\r\n") && socket->waitForReadyRead(5000))
            head += socket->readAll();
        // Connected before the first write, so the count includes the response head. bytesWritten
        // reports what the system accepted from the socket, not what the client has read.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this](qint64 n) { m_sent += n; });
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
        m_connected = true;
        const QByteArray chunk(64 * 1024, 'x');
        // Ends when the test asks for it, when the cap is reached or when the client closes the
        // connection.
        while (!m_stop && m_sent < kCap && socket->state() == QAbstractSocket::ConnectedState) {
            // A socket queues writes without limit, so a new chunk is added only when less than
            // one chunk is waiting. The queue thus stays below 128 KiB and the loop does not fill
            // this side's memory while the client is not reading.
            if (socket->bytesToWrite() < chunk.size())
                socket->write(chunk);
            // The time limit matters when the client takes nothing: the call then returns after 50
            // ms and m_stop is looked at again.
            socket->waitForBytesWritten(50);
        }
        // Drops whatever is still queued; an orderly close would first try to deliver it to a
        // client that may not be reading.
        socket->abort();
    }

private:
    QSemaphore m_listening;
    quint16 m_port = 0;
    // These three are written in one thread and read in the other while both run, hence atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    std::atomic<qint64> m_sent{0};
};
} // namespace

// While the caller's thread is busy the session must not go on reading a
// body into memory: what it holds unread is bounded, and the peer is held
// back by the connection instead.
void TestNetwork::readAheadIsBoundedWhileTheCallerIsBusy_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("GET, no body") << QByteArrayLiteral("GET") << QByteArray();
    QTest::newRow("POST with a body") << QByteArrayLiteral("POST") << QByteArrayLiteral("{\"q\":1}");
}

void TestNetwork::readAheadIsBoundedWhileTheCallerIsBusy() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    EndlessPeerThread peer;
    QUrl url(QStringLiteral("http://127.0.0.1/endless"));
    url.setPort(peer.startListening());
    Kestrin::URLRequest request(url);
    request.httpMethod = method;
    request.httpBody = body;
    if (!body.isEmpty())
        request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    // 1 GiB, above anything the peer will send, so that only the read-ahead bound and the deadline
    // are at work.
    request.maximumBodyBytes = 2 * EndlessPeerThread::kCap;
    request.resourceTimeoutInterval = 0.2;
    Kestrin::SessionNetwork network;
    QCoro::Task<Kestrin::NetworkResult> task = network.data(Kestrin::NetworkRequest(request));
    // Runs the event loop, which is what lets the request go out and the answer begin. The sleep
    // has to come after it.
    QTRY_VERIFY(peer.connected());
    // Plays the busy caller: the client's thread handles no events for 1.5 seconds while the peer
    // goes on sending. The 0.2 second deadline passes in this time but can take effect only when
    // events run again.
    QThread::msleep(1500);
    // Sampled before awaitTask, which runs the event loop again and would let the client read
    // more, blurring what was held while it was busy.
    const qint64 sentWhileBusy = peer.sent();
    std::optional<Kestrin::NetworkError> error;
    try {
        awaitTask(std::move(task), 20000);
    } catch (const Kestrin::NetworkError& e) {
        error = e;
    }
    // Joined before the checks below, since a failed check leaves the function and would destroy
    // the thread object while it is still running.
    peer.finish();
    QVERIFY2(sentWhileBusy < StreamingHttpPeer::inFlightAllowance(),
             qPrintable(QString::number(sentWhileBusy)));
    // Held back, not cut short: the exchange ends at its deadline.
    QVERIFY(error);
    QCOMPARE(error->kind(), Kestrin::NetworkError::Kind::timedOut);
}

// The inactivity time-out never fires for a peer that sends a byte now and
// then; the overall deadline ends such an exchange.
void TestNetwork::wholeExchangeHasADeadline_data() {
    QTest::addColumn<double>("deadline");
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<bool>("finishes");
    // 1000 bytes at one byte per 100 ms would take about 100 seconds, far past the 0.6 second
    // deadline. The next two rows need about half a second for 5 bytes; a deadline of 0.0 must
    // mean none rather than one that has already passed.
    QTest::newRow("dripping past the deadline") << 0.6 << 1000 << false;
    QTest::newRow("dripping within the deadline") << 10.0 << 5 << true;
    QTest::newRow("no deadline") << 0.0 << 5 << true;
}

void TestNetwork::wholeExchangeHasADeadline() {
    QFETCH(double, deadline);
    QFETCH(int, bodyBytes);
    QFETCH(bool, finishes);
    StreamingHttpPeer peer;
    StreamingHttpPeer::Script script;
    script.declaredLength = bodyBytes;
    script.bodyBytes = bodyBytes;
    script.chunkBytes = 1;
    script.intervalMs = 100;
    peer.on(QStringLiteral("/drip"), script);
    Kestrin::URLRequest request(peer.url(QStringLiteral("/drip")));
    // Fifty times the gap between two bytes, so the inactivity limit has no part in the outcome.
    request.timeoutInterval = 5.0;
    request.resourceTimeoutInterval = deadline;
    QElapsedTimer clock;
    clock.start();
    NetworkResultHolder result;
    const std::optional<Kestrin::NetworkError> error = failureOf(request, &result);
    if (finishes) {
        QVERIFY2(!error, error ? qPrintable(error->localizedDescription()) : "");
        QCOMPARE(result.value.data, QByteArray(bodyBytes, 'x'));
        return;
    }
    QVERIFY(error);
    QCOMPARE(error->kind(), Kestrin::NetworkError::Kind::timedOut);
    // The number comes from the first data row and has to follow it if that deadline changes.
    QVERIFY(error->localizedDescription().contains(QStringLiteral("did not finish within 0.6 s")));
    // The same error kind also stands for inactivity, so the elapsed time helps to show that the
    // overall deadline ended the exchange.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE(peer.abandoned(QStringLiteral("/drip")), 1);
}

namespace {
using Break = BreakingHttpPeer::Break;
using Kind = Kestrin::NetworkError::Kind;
} // namespace

// A transfer that breaks off throws, whatever status came before the break;
// only a whole answer comes back as a result, error statuses included. A
// failure says whether the answer had begun: a connection closed or reset
// before any reply is told apart from a body cut short.
void TestNetwork::transportFailuresThrowAndAnswersReturn_data() {
    QTest::addColumn<Break>("how");
    QTest::addColumn<int>("status");
    // Short in the rows where the peer falls silent, so they end quickly; 5.0 elsewhere, so that a
    // close or reset is noticed well before the limit could turn it into a time-out.
    QTest::addColumn<double>("inactivityLimit");
    QTest::addColumn<std::optional<Kind>>("failure"); // none: a result
    QTest::addColumn<bool>("answerBegan");
    const std::optional<Kind> result;
    const std::optional<Kind> lost(Kind::networkConnectionLost);
    const std::optional<Kind> timedOut(Kind::timedOut);
    QTest::newRow("Content-Length 100, closed after 10") << Break::closedEarly << 200 << 5.0 << lost << true;
    QTest::newRow("chunked, cut inside a chunk, then silent past the inactivity limit")
        << Break::chunkedCut << 200 << 0.3 << timedOut << true;
    QTest::newRow("silent after the status line past the inactivity limit")
        << Break::stalled << 200 << 0.3 << timedOut << true;
    QTest::newRow("reset after the headers") << Break::resetAfterHeaders << 200 << 5.0 << lost << true;
    QTest::newRow("gzip declared, bytes are not")
        << Break::badCompression << 200 << 5.0 << std::optional(Kind::cannotDecodeContentData) << true;
    QTest::newRow("404, closed after 10 of 100") << Break::closedEarly << 404 << 5.0 << lost << true;
    QTest::newRow("500, reset after the headers") << Break::resetAfterHeaders << 500 << 5.0 << lost << true;
    // In this row and the two after it no status line is sent, so the status column has no effect
    // and answerBegan must be false.
    QTest::newRow("closed before the status line")
        << Break::closedBeforeStatus << 200 << 5.0 << lost << false;
    QTest::newRow("reset before the status line") << Break::resetBeforeStatus << 200 << 5.0 << lost << false;
    QTest::newRow("silent before the status line past the inactivity limit")
        << Break::stalledBeforeStatus << 200 << 0.3 << timedOut << false;
    QTest::newRow("404 with a body") << Break::none << 404 << 5.0 << result << true;
    QTest::newRow("500 with a body") << Break::none << 500 << 5.0 << result << true;
    QTest::newRow("complete 200") << Break::none << 200 << 5.0 << result << true;
    QTest::newRow("complete chunked 200") << Break::chunked << 200 << 5.0 << result << true;
    // With neither a length nor chunked framing, HTTP lets the close mark the end of the body, so
    // here the close means success.
    QTest::newRow("200 ended by the close, no length")
        << Break::closeDelimited << 200 << 5.0 << result << true;
}

void TestNetwork::transportFailuresThrowAndAnswersReturn() {
    QFETCH(Break, how);
    QFETCH(int, status);
    QFETCH(double, inactivityLimit);
    QFETCH(std::optional<Kind>, failure);
    QFETCH(bool, answerBegan);
    // 100 bytes, the length that the row names speak of.
    QByteArray body;
    for (int i = 0; i < 10; ++i)
        body += "0123456789";
    BreakingHttpPeer peer;
    peer.on(QStringLiteral("/body"), BreakingHttpPeer::scripted(how, status, body));
    Kestrin::URLRequest request(peer.url(QStringLiteral("/body")));
    request.timeoutInterval = inactivityLimit;
    NetworkResultHolder result;
    const std::optional<Kestrin::NetworkError> error = failureOf(request, &result);
    if (!failure) {
        QVERIFY2(!error, error ? qPrintable(error->localizedDescription()) : "");
        QCOMPARE(result.value.response.statusCode, status);
        QCOMPARE(result.value.data, body);
        return;
    }
    // When an error was expected but a result came back, the message shows its status and size,
    // which tells how much of the cut body was taken as whole.
    QVERIFY2(
        error,
        qPrintable(
            u"HTTP %1 with %2 bytes"_qs.arg(result.value.response.statusCode).arg(result.value.data.size())));
    QVERIFY2(error->kind() == *failure, qPrintable(error->localizedDescription()));
    QCOMPARE(error->answerBegan(), answerBegan);
    // The error must name the request that failed, both as a value and in its text.
    QCOMPARE(error->url(), request.url);
    QVERIFY2(error->localizedDescription().contains(request.url.toString()),
             qPrintable(error->localizedDescription()));
}

// Pins the number behind each kind, so a change to the mapping shows up here. The code for an
// oversized body is checked in bodyIsBoundedWhileRead.
void TestNetwork::newKindsHaveTheirCodes() {
    QCOMPARE(Kestrin::NetworkError(Kind::networkConnectionLost, {}).code(), -1005);
    QCOMPARE(Kestrin::NetworkError(Kind::cannotDecodeContentData, {}).code(), -1016);
    QCOMPARE(Kestrin::NetworkError(Kind::secureConnectionFailed, {}).code(), -1200);
    QCOMPARE(Kestrin::NetworkError(Kind::timedOut, {}).code(), -1001);
}

namespace {
using Script = BreakingHttpPeer::Script;
using Ending = BreakingHttpPeer::Ending;

// Some kilobytes that compress to some hundreds of bytes, so a cut can fall
// anywhere inside the compressed stream.
QByteArray sampleBody() {
    // Built from the line number alone, so every call gives the same 6010 bytes and a later call
    // can serve as the expected value. The hash digits vary from line to line, which keeps the
    // compressed stream long enough to be cut in interesting places.
    QByteArray body;
    for (int line = 0; line < 120; ++line) {
        body += "line " + QByteArray::number(line) + ": " +
                QCryptographicHash::hash(QByteArray::number(line), QCryptographicHash::Sha1).toHex() + '\n';
    }
    return body;
}

// Each header in `headers` must bring its own line ending. `wire` is not checked against them: a
// cut is made by announcing more than is sent.
Script answer(const QByteArray& headers, const QByteArray& wire, Ending ending) {
    Script script;
    script.head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n" + headers;
    script.wire = wire;
    script.ending = ending;
    return script;
}

// Pass the bytes that the header should promise, not those that will be sent. A cut row gives the
// whole body here and a shorter piece as the wire.
QByteArray lengthOf(const QByteArray& bytes) {
    return "Content-Length: " + QByteArray::number(bytes.size()) + "\r\n";
}

// `bytes` in three chunks and the last-chunk mark; when `cut`, the third
// chunk stops halfway and nothing follows it.
QByteArray chunkedWire(const QByteArray& bytes, bool cut) {
    QByteArray wire;
    // The last chunk takes what the division leaves over: 6010 bytes give chunks of 2003, 2003 and
    // 2004.
    const qsizetype third = bytes.size() / 3;
    const QList<QByteArray> chunks{bytes.left(third), bytes.mid(third, third), bytes.mid(2 * third)};
    for (const QByteArray& chunk : chunks) {
        // Chunk sizes are written in hexadecimal, so 2003 becomes "7d3".
        wire += QByteArray::number(chunk.size(), 16) + "\r\n";
        // Compares addresses, not contents, so an earlier chunk with equal bytes is not taken for
        // the last. With the sizes above, the wire then announces 2004 bytes and stops after 1002.
        if (cut && &chunk == &chunks.last())
            return wire + chunk.left(chunk.size() / 2);
        wire += chunk + "\r\n";
    }
    // The chunk of size zero followed by an empty line is what tells a reader that the body is
    // complete.
    return wire + "0\r\n\r\n";
}

// The first `count` of the three chunks above, each whole, and nothing after
// them: a chunked body that stops at a chunk boundary.
QByteArray chunksUpTo(const QByteArray& bytes, int count) {
    const QByteArray whole = chunkedWire(bytes, false);
    qsizetype end = 0;
    for (int chunk = 0; chunk < count; ++chunk) {
        // Reads each size and jumps over that many bytes, so a line break that happens to occur
        // inside compressed data is not mistaken for framing. For the 6010-byte body the first
        // size line ends at 3, so the chunk ends at 3 + 2 + 2003 + 2 = 2010. With a count of 3
        // only the closing "0\r\n\r\n" is missing.
        const qsizetype sizeLine = whole.indexOf("\r\n", end);
        end = sizeLine + 2 + whole.mid(end, sizeLine - end).toLongLong(nullptr, 16) + 2;
    }
    return whole.left(end);
}

// After a run either error is set and data is still empty, or error is empty and data holds the
// body.
struct Outcome {
    std::optional<Kestrin::NetworkError> error;
    QByteArray data;
};

// The callers drop the returned task and learn of the end through *finished, so both pointers must
// stay valid until it has been counted. The request is taken by value and the session is a local
// of the coroutine, so both last across the suspension.
QCoro::Task<> sendInto(Kestrin::URLRequest request, Outcome* outcome, int* finished) {
    Kestrin::SessionNetwork network;
    try {
        outcome->data = (co_await network.data(Kestrin::NetworkRequest(std::move(request)))).data;
    } catch (const Kestrin::NetworkError& e) {
        outcome->error = e;
    }
    // Counted last and on both paths, so whoever sees the count may read the outcome.
    ++*finished;
}
} // namespace

// A body whose framing says where it ends (a Content-Length, chunked framing,
// a compressed stream's own end) and that stops before that end is a failure
// on every run, whatever the encoding and however the race between the last
// bytes and the close falls; whole bodies of each shape come back whole.
void TestNetwork::framedBodiesCutShortAlwaysFail_data() {
    QTest::addColumn<Script>("script");
    QTest::addColumn<double>("inactivityLimit");
    QTest::addColumn<std::optional<Kind>>("failure"); // none: the whole body
    const QByteArray body = sampleBody();
    const QByteArray gzipped = BreakingHttpPeer::gzip(body);
    const QByteArray deflated = BreakingHttpPeer::deflate(body);
    const QByteArray gzipHeader = "Content-Encoding: gzip\r\n";
    const QByteArray chunkedHeader = "Transfer-Encoding: chunked\r\n";
    const std::optional<Kind> lost(Kind::networkConnectionLost);
    const std::optional<Kind> timedOut(Kind::timedOut);
    const std::optional<Kind> whole;
    // Eight bytes in the middle are changed and the length is kept. The framing is then satisfied
    // and the stream does not stop short, which leaves a decoding error as the expected outcome.
    // XOR with a value other than zero is sure to change each byte.
    QByteArray corrupt = gzipped;
    for (qsizetype i = corrupt.size() / 2; i < corrupt.size() / 2 + 8; ++i)
        corrupt[i] = char(corrupt.at(i) ^ 0x5a);

    // Each place is given for both encodings, because the plain and the gzip body differ in
    // length. "the start" sends headers only; "the last byte" sends one byte too few, for example
    // 6009 of 6010.
    const struct {
        const char* at;
        qsizetype plainBytes;
        qsizetype gzipBytes;
    } cuts[] = {{"the start", 0, 0},
                {"the middle", body.size() / 2, gzipped.size() / 2},
                {"the last byte", body.size() - 1, gzipped.size() - 1}};
    for (const auto& cut : cuts) {
        QTest::addRow("Content-Length, plain, closed at %s", cut.at)
            << answer(lengthOf(body), body.left(cut.plainBytes), Ending::close) << 5.0 << lost;
        QTest::addRow("Content-Length, gzip, closed at %s", cut.at)
            << answer(gzipHeader + lengthOf(gzipped), gzipped.left(cut.gzipBytes), Ending::close) << 5.0
            << lost;
    }
    QTest::newRow("Content-Length, deflate, closed in the middle")
        << answer("Content-Encoding: deflate\r\n" + lengthOf(deflated), deflated.left(deflated.size() / 2),
                  Ending::close)
        << 5.0 << lost;
    // Big enough that the reading side is held back by its read-ahead bound
    // when the close comes: where the network access manager used to take
    // such a cut chunked body as whole now and then.
    QByteArray large;
    // 40 copies of 6010 bytes make 240400 bytes, so each chunk is about 80 KB.
    for (int copy = 0; copy < 40; ++copy)
        large += body;
    QTest::newRow("chunked, plain, large, cut inside a chunk, closed")
        << answer(chunkedHeader, chunkedWire(large, true), Ending::close) << 5.0 << lost;
    QTest::newRow("chunked, plain, cut inside a chunk, closed")
        << answer(chunkedHeader, chunkedWire(body, true), Ending::close) << 5.0 << lost;
    QTest::newRow("chunked, gzip, cut inside a chunk, closed")
        << answer(chunkedHeader + gzipHeader, chunkedWire(gzipped, true), Ending::close) << 5.0 << lost;
    // After the third chunk all data has arrived, and for gzip the stream is complete too; only
    // the last-chunk mark is missing. That still has to count as cut short.
    const std::pair<const char*, int> boundaries[] = {{"the first chunk", 1}, {"the third chunk", 3}};
    for (const auto& [after, chunks] : boundaries) {
        QTest::addRow("chunked, plain, closed after %s", after)
            << answer(chunkedHeader, chunksUpTo(body, chunks), Ending::close) << 5.0 << lost;
        QTest::addRow("chunked, gzip, closed after %s", after)
            << answer(chunkedHeader + gzipHeader, chunksUpTo(gzipped, chunks), Ending::close) << 5.0 << lost;
    }
    // The peer stops without closing, so nothing but the inactivity limit can end these two rows,
    // and the failure is a time-out instead of a lost connection.
    QTest::newRow("chunked, plain, cut inside a chunk, stalled")
        << answer(chunkedHeader, chunkedWire(body, true), Ending::stall) << 0.3 << timedOut;
    QTest::newRow("chunked, gzip, cut inside a chunk, stalled")
        << answer(chunkedHeader + gzipHeader, chunkedWire(gzipped, true), Ending::stall) << 0.3 << timedOut;
    // Without a length the close would be a proper end of the body, so only the unfinished gzip
    // stream gives the cut away.
    QTest::newRow("gzip, no length, closed in the middle")
        << answer(gzipHeader, gzipped.left(gzipped.size() / 2), Ending::close) << 5.0 << lost;
    // A gzip stream ends with eight bytes that hold a checksum and the plain size. The
    // Content-Length matches the shortened stream, so all the plain data can be unpacked, and the
    // missing trailer is the only sign.
    QTest::newRow("gzip, whole Content-Length, stream without its trailer")
        << answer(gzipHeader + lengthOf(gzipped.left(gzipped.size() - 8)), gzipped.left(gzipped.size() - 8),
                  Ending::close)
        << 5.0 << lost;
    QTest::newRow("gzip, Content-Length, corrupt stream")
        << answer(gzipHeader + lengthOf(corrupt), corrupt, Ending::close) << 5.0
        << std::optional(Kind::cannotDecodeContentData);

    // The rows from here on are the counterpart: without them, a client that failed every answer
    // would pass.
    QTest::newRow("whole, Content-Length, plain")
        << answer(lengthOf(body), body, Ending::close) << 5.0 << whole;
    QTest::newRow("whole, Content-Length, gzip")
        << answer(gzipHeader + lengthOf(gzipped), gzipped, Ending::close) << 5.0 << whole;
    QTest::newRow("whole, Content-Length, deflate")
        << answer("Content-Encoding: deflate\r\n" + lengthOf(deflated), deflated, Ending::close) << 5.0
        << whole;
    QTest::newRow("whole, chunked, plain")
        << answer(chunkedHeader, chunkedWire(body, false), Ending::close) << 5.0 << whole;
    QTest::newRow("whole, chunked, gzip")
        << answer(chunkedHeader + gzipHeader, chunkedWire(gzipped, false), Ending::close) << 5.0 << whole;
    QTest::newRow("whole, gzip, no length, ended by the close")
        << answer(gzipHeader, gzipped, Ending::close) << 5.0 << whole;
    QTest::newRow("whole, plain, no length, ended by the close")
        << answer({}, body, Ending::close) << 5.0 << whole;
}

void TestNetwork::framedBodiesCutShortAlwaysFail() {
    QFETCH(Script, script);
    QFETCH(double, inactivityLimit);
    QFETCH(std::optional<Kind>, failure);
    constexpr int kRuns = 40;
    BreakingHttpPeer peer;
    peer.on(QStringLiteral("/body"), script);
    Kestrin::URLRequest request(peer.url(QStringLiteral("/body")));
    request.timeoutInterval = inactivityLimit;
    // All runs at once: each has its own connection and its own race between
    // the last bytes and the close, and the stalled rows wait out their
    // limit together.
    std::vector<Outcome> outcomes(kRuns);
    // The vector above has its full size from the start, because the coroutines keep pointers to
    // its elements and a reallocation would leave them dangling.
    int finished = 0;
    for (Outcome& outcome : outcomes)
        sendInto(request, &outcome, &finished);
    // The peer and the clients are served by the event loop that this call keeps running; a
    // blocking wait would stop both.
    QVERIFY(spinUntil([&] { return finished == kRuns; }, 30000));

    int results = 0;
    // Counted by kind so that one odd run among the forty is noticed.
    std::map<Kind, int> kinds;
    for (const Outcome& outcome : outcomes) {
        if (outcome.error)
            ++kinds[outcome.error->kind()];
        else
            ++results;
    }
    qInfo("%d of %d runs came back as a result", results, kRuns);
    if (!failure) {
        for (const Outcome& outcome : outcomes) {
            QVERIFY2(!outcome.error, outcome.error ? qPrintable(outcome.error->localizedDescription()) : "");
            // Every row that expects success sends the sample body in some encoding, so the
            // comparison holds after decoding.
            QCOMPARE(outcome.data, sampleBody());
        }
        return;
    }
    QCOMPARE(results, 0);
    // Indexing adds a zero when the kind did not occur, so the check then fails with a count
    // instead of reading a missing entry.
    QCOMPARE(kinds[*failure], kRuns);
}

// Of the cut bodies, those that arrived as whole as their framing says and
// whose compressed stream alone stops short are told apart from the cuts the
// framing shows; another reader of the same answer cannot see them.
void TestNetwork::cutOnlyInTheCompressedStreamIsToldApart_data() {
    QTest::addColumn<Script>("script");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("onlyInStream");
    const QByteArray body = sampleBody();
    const QByteArray gzipped = BreakingHttpPeer::gzip(body);
    const QByteArray deflated = BreakingHttpPeer::deflate(body);
    const QByteArray deflatedHalf = deflated.left(deflated.size() / 2);
    const QByteArray gzippedHalf = gzipped.left(gzipped.size() / 2);
    const QByteArray gzipHeader = "Content-Encoding: gzip\r\n";
    const QByteArray chunkedHeader = "Transfer-Encoding: chunked\r\n";
    QByteArray corrupt = gzipped;
    for (qsizetype i = corrupt.size() / 2; i < corrupt.size() / 2 + 8; ++i)
        corrupt[i] = char(corrupt.at(i) ^ 0x5a);
    const Kind lost = Kind::networkConnectionLost;
    QTest::newRow("gzip, no length, closed in the middle")
        << answer(gzipHeader, gzippedHalf, Ending::close) << lost << true;
    QTest::newRow("deflate, no length, closed in the middle")
        << answer("Content-Encoding: deflate\r\n", deflatedHalf, Ending::close) << lost << true;
    // The length describes the half that is sent, so the framing is fulfilled and the cut lies in
    // the stream alone. The next row does the same with complete chunked framing.
    QTest::newRow("gzip, Content-Length of the half sent")
        << answer(gzipHeader + lengthOf(gzippedHalf), gzippedHalf, Ending::close) << lost << true;
    QTest::newRow("gzip, chunked with its last chunk, stream cut")
        << answer(chunkedHeader + gzipHeader, chunkedWire(gzippedHalf, false), Ending::close) << lost << true;
    // The same half stream as above, but the length promises all of it. The framing already shows
    // the cut, so the flag must be false.
    QTest::newRow("gzip, Content-Length, closed in the middle")
        << answer(gzipHeader + lengthOf(gzipped), gzippedHalf, Ending::close) << lost << false;
    QTest::newRow("gzip, chunked, cut inside a chunk, closed")
        << answer(chunkedHeader + gzipHeader, chunkedWire(gzipped, true), Ending::close) << lost << false;
    QTest::newRow("gzip, chunked, closed at a chunk boundary")
        << answer(chunkedHeader + gzipHeader, chunksUpTo(gzipped, 1), Ending::close) << lost << false;
    // The reverse case: the gzip stream is complete and only the framing is unfinished.
    QTest::newRow("gzip, chunked, every chunk but the last-chunk mark, closed")
        << answer(chunkedHeader + gzipHeader, chunksUpTo(gzipped, 3), Ending::close) << lost << false;
    QTest::newRow("plain, Content-Length, closed in the middle")
        << answer(lengthOf(body), body.left(body.size() / 2), Ending::close) << lost << false;
    // Damaged but not short, so it is a decoding error and the flag stays false.
    QTest::newRow("gzip, Content-Length, corrupt stream")
        << answer(gzipHeader + lengthOf(corrupt), corrupt, Ending::close) << Kind::cannotDecodeContentData
        << false;
}

void TestNetwork::cutOnlyInTheCompressedStreamIsToldApart() {
    QFETCH(Script, script);
    QFETCH(Kind, kind);
    QFETCH(bool, onlyInStream);
    BreakingHttpPeer peer;
    peer.on(QStringLiteral("/body"), script);
    Outcome outcome;
    int finished = 0;
    sendInto(Kestrin::URLRequest(peer.url(QStringLiteral("/body"))), &outcome, &finished);
    QVERIFY(spinUntil([&] { return finished == 1; }, 30000));
    QVERIFY(outcome.error);
    QCOMPARE(outcome.error->kind(), kind);
    QCOMPARE(outcome.error->cutOnlyInCompressedStream(), onlyInStream);
    // In every row the headers arrive before the break, so the answer has begun each time.
    QVERIFY(outcome.error->answerBegan());
    // What was decoded before the cut is not handed out along with the error.
    QVERIFY(outcome.data.isEmpty());
}

// Creates a QCoreApplication, which supplies the event loop that the sockets need without
// requiring a display.
QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
