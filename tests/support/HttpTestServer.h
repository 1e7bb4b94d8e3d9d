#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

// A real HTTP peer on 127.0.0.1 for tests. Every request is recorded; the
// reply comes from the first handler whose method and path match, or 404.
class HttpTestServer : public QAbstractHttpServer {
public:
    struct Request {
        QByteArray method;
        QString path;       // decoded path
        QByteArray rawPath; // path as sent on the wire (percent-encoded)
        QUrlQuery query;
        QByteArray rawQuery;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = QByteArrayLiteral("application/json");
        int delayMs = 0;
    };
    using Handler = std::function<Reply(const Request&)>;

    HttpTestServer();

    // Base URL such as http://127.0.0.1:54321 (no trailing slash).
    QUrl baseUrl() const { return m_baseUrl; }

    void on(const QByteArray& method, const QString& path, Handler handler);
    void on(const QByteArray& method, const QString& path, Reply reply);
    // Matches any path that starts with `prefix`.
    void onPrefix(const QByteArray& method, const QString& prefix, Handler handler);

    const QList<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Route {
        QByteArray method;
        QString path;
        bool prefix;
        Handler handler;
    };
    QList<Route> m_routes;
    QList<Request> m_requests;
    QUrl m_baseUrl;
};

// Reads a fixture file that lives beside the test (ORIVEX_TEST_DATA).
QByteArray readFixture(const QString& relativePath);

// The path of a file the kit ships in OrivexSDK/resources (mock data, mock
// type definitions), so tests read the shipped file instead of a copy.
QString kitResourcePath(const QString& relativePath);
QByteArray readKitResource(const QString& relativePath);
