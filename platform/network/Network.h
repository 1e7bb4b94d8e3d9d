#pragma once

#include "foundation/KestrinError.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QUrl>
#include <memory>
#include <optional>
#include <utility>

namespace Kestrin {

// A URL request as the platform's URL session takes it. A request without a
// URL has an empty `url`. Header names compare case-insensitively.
struct URLRequest {
    static constexpr double kDefaultResourceTimeoutInterval = 300.0;
    static constexpr qint64 kDefaultMaximumBodyBytes = 32LL * 1024 * 1024;

    enum class CachePolicy { useProtocolCachePolicy, reloadIgnoringLocalCacheData, returnCacheDataElseLoad };

    QUrl url;
    QByteArray httpMethod = QByteArrayLiteral("GET");
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray httpBody;
    // Seconds without any data before the request fails (an inactivity limit).
    double timeoutInterval = 60.0;
    // Seconds the whole exchange may take, however steadily data arrives; a
    // value that is not a positive finite number sets no such limit.
    double resourceTimeoutInterval = kDefaultResourceTimeoutInterval;
    // The most body bytes the caller accepts. The body is counted while it
    // arrives: a longer one (or a declared Content-Length over it) ends the
    // transfer with NetworkError::Kind::dataLengthExceedsMaximum, so no more
    // than this is ever held.
    qint64 maximumBodyBytes = kDefaultMaximumBodyBytes;
    CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy;

    URLRequest() = default;
    explicit URLRequest(QUrl u)
        : url(std::move(u)) {}

    void setValue(const QByteArray& value, const QByteArray& headerField);
    std::optional<QByteArray> value(const QByteArray& headerField) const;
};

// What came back with a reply besides its body.
struct URLResponse {
    QUrl url;
    int statusCode = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> value(const QByteArray& headerField) const;
};

struct NetworkResult {
    QByteArray data;
    URLResponse response;
};

// A request handed to a `Network`; wraps the URL request and says whether the
// network should attach the user's credentials.
struct NetworkRequest {
    explicit NetworkRequest(URLRequest request)
        : baseRequest(std::move(request)) {}
    URLRequest baseRequest;
    bool requiresAuthentication = false;
};

// A failure of the transport: of the connection, the protocol or the
// transfer, before or after a status line arrived. A request that fails this
// way yields no body at all, never the part that arrived.
// HTTP error statuses are not failures of the transport.
class NetworkError : public Error {
public:
    enum class Kind {
        badURL,
        unsupportedURL,
        // No data for the inactivity limit, or the whole exchange over its deadline.
        timedOut,
        // Refused, host not found, no route.
        cannotConnect,
        cancelled,
        // The peer broke the protocol (a malformed status line, headers or chunk).
        badServerResponse,
        // The body is over the request's limit.
        dataLengthExceedsMaximum,
        // Closed or reset by the peer before the answer was complete: with no
        // reply at all, or fewer body bytes than Content-Length, a chunked
        // body cut off (answerBegan() tells these apart).
        networkConnectionLost,
        // The body does not decode with its declared Content-Encoding.
        cannotDecodeContentData,
        // TLS failed or the peer's certificate was refused.
        secureConnectionFailed,
        other
    };
    NetworkError(Kind kind, QString message, QUrl url = {}, bool answerBegan = false)
        : m_kind(kind)
        , m_message(std::move(message))
        , m_url(std::move(url))
        , m_answerBegan(answerBegan) {}
    // A networkConnectionLost whose body arrived as whole as its framing
    // says (its Content-Length, its last chunk, or the close that ends an
    // answer with neither), so that only its compressed stream, stopping
    // before its own end, shows the cut.
    static NetworkError compressedStreamCut(QString message, QUrl url) {
        NetworkError error(Kind::networkConnectionLost, std::move(message), std::move(url), true);
        error.m_cutOnlyInCompressedStream = true;
        return error;
    }
    Kind kind() const { return m_kind; }
    const QUrl& url() const { return m_url; }
    // Whether this is such a cut. A reader of the same answer that does not
    // check where a compressed stream ends takes the cut body as whole.
    bool cutOnlyInCompressedStream() const { return m_cutOnlyInCompressedStream; }
    // Whether the peer's answer had begun (its final status line had arrived)
    // before the failure. The platform session sets it on every error it
    // throws: a connection closed or reset with no reply at all is a
    // networkConnectionLost without it, a body cut short one with it.
    bool answerBegan() const { return m_answerBegan; }
    QString localizedDescription() const override { return m_message; }
    QString domain() const override { return QStringLiteral("NSURLErrorDomain"); }
    int code() const override;

private:
    Kind m_kind;
    QString m_message;
    QUrl m_url;
    bool m_cutOnlyInCompressedStream = false;
    bool m_answerBegan = false;
};

// The networking interface the kit sends every REST request through.
class Network {
public:
    virtual ~Network() = default;
    virtual QCoro::Task<NetworkResult> data(NetworkRequest request) = 0;
};

using NetworkPtr = std::shared_ptr<Network>;

// Sends one request on the platform session, the stand-in for the platform's
// shared URL session: each exchange runs on libcurl on a thread of its own
// and its answer is delivered on the calling thread. A complete answer comes
// back with its status as received, error statuses included. Everything else
// throws NetworkError with its kind, whether or not a status had arrived
// (its answerBegan() says which): a connection closed or reset with no reply
// or after one began, an inactivity time-out, a protocol or decoding
// failure, a body that ends before its framing says it does (short of its
// Content-Length, chunked without its last chunk, a gzip or deflate stream
// without its end), a body over `maximumBodyBytes`, an exchange that
// outlives `resourceTimeoutInterval`. The session asks for gzip and deflate
// itself and hands over the decoded body, unless the caller sets its own
// Accept-Encoding (then the bytes come as sent).
QCoro::Task<NetworkResult> sendOnSharedSession(URLRequest request);

// The least `Network`: sends every request unchanged on the shared session.
class SessionNetwork : public Network {
public:
    QCoro::Task<NetworkResult> data(NetworkRequest request) override;
};

} // namespace Kestrin
