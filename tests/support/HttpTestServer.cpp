/*
 * Serves table-driven HTTP replies on loopback and keeps a record of the requests it receives.
 * Construction starts the listener, after which tests add routes through the `on` overloads and
 * `onPrefix`, which share one ordered list. An incoming request is copied into a `Request`,
 * recorded, then matched against that list; the chosen handler's `Reply` goes out at once or after
 * its delay. The free functions at the end load test data from disk, relative to the folder named
 * by ORIVEX_TEST_DATA.
 */
#include "support/HttpTestServer.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

QByteArray HttpTestServer::Request::header(const QByteArray& name) const {
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

// Tells an absent header from one sent with an empty value, which `header` alone cannot do.
bool HttpTestServer::Request::hasHeader(const QByteArray& name) const {
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

HttpTestServer::HttpTestServer() {
    // Port 0 lets the system pick a free port, so the base URL can only be completed from the
    // returned value.
    const quint16 port = listen(QHostAddress::LocalHost, 0);
    m_baseUrl.setScheme(QStringLiteral("http"));
    m_baseUrl.setHost(QStringLiteral("127.0.0.1"));
    m_baseUrl.setPort(port);
}

void HttpTestServer::on(const QByteArray& method, const QString& path, Handler handler) {
    m_routes.append({method, path, false, std::move(handler)});
}

void HttpTestServer::on(const QByteArray& method, const QString& path, Reply reply) {
    on(method, path, [reply](const Request&) { return reply; });
}

void HttpTestServer::onPrefix(const QByteArray& method, const QString& prefix, Handler handler) {
    m_routes.append({method, prefix, true, std::move(handler)});
}

namespace {
// Routes compare with these exact upper-case spellings, so a route registered as "get" matches
// nothing.
QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
}
} // namespace

bool HttpTestServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    Request recorded;
    recorded.method = methodName(request.method());
    recorded.path = request.url().path();
    // Kept beside the decoded path because decoding loses detail: "/a%2Fb" gives "/a/b" in `path`,
    // which is what routes match, and stays "/a%2Fb" here.
    recorded.rawPath = request.url().path(QUrl::FullyEncoded).toUtf8();
    recorded.query = request.query();
    recorded.rawQuery = request.url().query(QUrl::FullyEncoded).toUtf8();
    for (const auto& h : request.headers())
        recorded.headers.append({h.first, h.second});
    recorded.body = request.body();
    // Recorded before routing, so unmatched requests are listed too and a handler that reads
    // `requests()` already sees its own.
    m_requests.append(recorded);

    Reply reply{404, QByteArrayLiteral("{\"error\":\"not found\"}")};
    for (const Route& route : m_routes) {
        if (route.method != recorded.method)
            continue;
        // A prefix is compared as plain text: "/files" also takes "/files2". The first match ends
        // the search, so specific routes must be registered before broader ones.
        if (route.prefix ? recorded.path.startsWith(route.path) : recorded.path == route.path) {
            reply = route.handler(recorded);
            break;
        }
    }

    // Shared ownership keeps the move-only responder alive inside a copyable lambda until a
    // delayed reply is sent.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    auto send = [responder, reply]() {
        responder->write(reply.body, reply.contentType,
                         static_cast<QHttpServerResponder::StatusCode>(reply.status));
    };
    if (reply.delayMs > 0) {
        // The client may disconnect during the delay; the guard then turns null and nothing is
        // written. Using `this` as context drops the timer if the server is destroyed first.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(reply.delayMs, this, [guard, send]() {
            if (guard)
                send();
        });
    } else {
        send();
    }
    // True even for the 404 fallback, since a response has been sent or scheduled and
    // `missingHandler` must not add another.
    return true;
}

void HttpTestServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(QHttpServerResponder::StatusCode::NotFound);
}

QByteArray readFixture(const QString& relativePath) {
    const QString dir = qEnvironmentVariable("ORIVEX_TEST_DATA");
    QFile file(dir + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

QString kitResourcePath(const QString& relativePath) {
    // ORIVEX_TEST_DATA is tests/<folder> of the source tree.
    return qEnvironmentVariable("ORIVEX_TEST_DATA") + QStringLiteral("/../../OrivexSDK/resources/") +
           relativePath;
}

QByteArray readKitResource(const QString& relativePath) {
    QFile file(kitResourcePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing kit resource %s", qPrintable(file.fileName()));
    return file.readAll();
}
