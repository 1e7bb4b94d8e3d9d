#include "network/Network.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <zlib.h>

namespace Kestrin {

void URLRequest::setValue(const QByteArray& value, const QByteArray& headerField) {
    for (auto& header : headers) {
        if (header.first.compare(headerField, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({headerField, value});
}

std::optional<QByteArray> URLRequest::value(const QByteArray& headerField) const {
    for (const auto& header : headers) {
        if (header.first.compare(headerField, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return std::nullopt;
}

std::optional<QByteArray> URLResponse::value(const QByteArray& headerField) const {
    for (const auto& header : headers) {
        if (header.first.compare(headerField, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return std::nullopt;
}

int NetworkError::code() const {
    // The URL-loading system's codes, so callers that compare codes keep working.
    switch (m_kind) {
    case Kind::badURL:
        return -1000;
    case Kind::unsupportedURL:
        return -1002;
    case Kind::timedOut:
        return -1001;
    case Kind::cannotConnect:
        return -1004;
    case Kind::cancelled:
        return -999;
    case Kind::badServerResponse:
        return -1011;
    case Kind::dataLengthExceedsMaximum:
        return -1103;
    case Kind::networkConnectionLost:
        return -1005;
    case Kind::cannotDecodeContentData:
        return -1016;
    case Kind::secureConnectionFailed:
        return -1200;
    case Kind::other:
        return -1;
    }
    return -1;
}

namespace {
// The application thread's session. It goes with the application: its HTTP
// thread may still be winding a connection down, and must be stopped while
// the application it delivers to is still there, not by the static
// destructors after it.
QNetworkAccessManager* applicationSession = nullptr;

void dropApplicationSession() {
    delete std::exchange(applicationSession, nullptr);
}

QNetworkAccessManager& sharedSession() {
    const QCoreApplication* const application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        if (!applicationSession) {
            applicationSession = new QNetworkAccessManager;
            qAddPostRoutine(dropApplicationSession);
        }
        return *applicationSession;
    }
    // Other threads: one session each, deleted as the thread ends.
    static QThreadStorage<QNetworkAccessManager*> managers;
    if (!managers.hasLocalData())
        managers.setLocalData(new QNetworkAccessManager);
    return *managers.localData();
}

// The errors the session sets for a complete answer whose status is 400 or
// more: the answer itself, which the caller examines, not a failure.
bool isErrorStatusAnswer(QNetworkReply::NetworkError error, int status) {
    if (status < 400)
        return false;
    switch (error) {
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

// A redirect the policy does not follow comes back as the answer: the 3xx
// status tells the caller where it was sent.
bool isUnfollowedRedirect(QNetworkReply::NetworkError error, int status) {
    return status >= 300 && status < 400 &&
           (error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError);
}

NetworkError::Kind kindFor(QNetworkReply::NetworkError error, bool hasInactivityLimit) {
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return NetworkError::Kind::timedOut;
    case QNetworkReply::OperationCanceledError:
        // Nothing but the session's own transfer time-out aborts a reply
        // this code did not abort itself.
        return hasInactivityLimit ? NetworkError::Kind::timedOut : NetworkError::Kind::cancelled;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return NetworkError::Kind::cannotConnect;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return NetworkError::Kind::networkConnectionLost;
    case QNetworkReply::SslHandshakeFailedError:
        return NetworkError::Kind::secureConnectionFailed;
    case QNetworkReply::ProtocolUnknownError:
        return NetworkError::Kind::unsupportedURL;
    case QNetworkReply::ProtocolFailure:
        return NetworkError::Kind::badServerResponse;
    // Below 400 the session sets this only for a body its content coding
    // cannot undo; at 400 and above it is a status answer, not a failure.
    case QNetworkReply::UnknownContentError:
        return NetworkError::Kind::cannotDecodeContentData;
    default:
        return NetworkError::Kind::other;
    }
}

// Whole milliseconds for the session; 0 (no time-out) for an interval that is
// not a positive finite number, the largest int for one beyond it.
int transferTimeoutMs(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0)
        return 0;
    const double milliseconds = seconds * 1000.0;
    if (milliseconds >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return std::max(1, static_cast<int>(milliseconds));
}

// Whether every header of `request` only describes or negotiates content;
// any other header may be a credential.
bool carriesOnlyContentHeaders(const URLRequest& request) {
    static const QByteArrayList contentHeaders{"accept",        "accept-encoding", "accept-language",
                                               "cache-control", "content-type",    "content-language",
                                               "user-agent"};
    for (const auto& header : request.headers) {
        if (!contentHeaders.contains(header.first.toLower()))
            return false;
    }
    return true;
}

// What the session may read ahead of a body's handlers. Without a bound its
// reading thread takes a body as fast as the peer sends it, however busy this
// thread is, and holds it all in memory until this thread gets to count it.
constexpr qint64 kReadAheadBytes = 256 * 1024;

// The session hands a reply's buffer size to its reading thread when the
// request gets under way, and a request with a body only takes a size set
// after that; so the bound is set now, once the queued start has run, and
// again when the request is connecting or sent (whichever comes).
void boundReadAhead(QNetworkReply* reply) {
    const auto bound = [reply] { reply->setReadBufferSize(kReadAheadBytes); };
    bound();
    QMetaObject::invokeMethod(reply, bound, Qt::QueuedConnection);
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, reply, bound);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, bound);
}

// Undoes a gzip or deflate content coding as the bytes arrive and knows
// whether the compressed stream reached its own end: a stream cut short is
// told apart from a whole one, whatever the framing around it said.
class ContentDecoder {
public:
    enum class State { running, ended, corrupt };

    ContentDecoder() {
        // Either a gzip or a zlib header, told apart by the stream itself.
        if (inflateInit2(&m_stream, 32 + MAX_WBITS) != Z_OK)
            m_state = State::corrupt;
        else
            m_initialised = true;
    }
    ~ContentDecoder() {
        if (m_initialised)
            inflateEnd(&m_stream);
    }
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    State state() const { return m_state; }
    // Whether no bytes at all came in.
    bool empty() const { return !m_fed; }

    // Appends what `input` decodes to to `output`; false once the stream is
    // corrupt or `output` would grow past `limit` (then `overLimit()`).
    bool feed(const QByteArray& input, QByteArray& output, qint64 limit) {
        if (m_state == State::corrupt || m_overLimit)
            return false;
        m_fed = m_fed || !input.isEmpty();
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        m_stream.avail_in = uInt(input.size());
        char buffer[16 * 1024];
        while (m_stream.avail_in > 0) {
            if (m_state == State::ended) {
                // Another gzip member follows the first one.
                if (inflateReset(&m_stream) != Z_OK) {
                    m_state = State::corrupt;
                    return false;
                }
                m_state = State::running;
            }
            m_stream.next_out = reinterpret_cast<Bytef*>(buffer);
            m_stream.avail_out = sizeof buffer;
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            const qsizetype produced = qsizetype(sizeof buffer - m_stream.avail_out);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                m_state = State::corrupt;
                return false;
            }
            if (produced > limit - output.size()) {
                m_overLimit = true;
                return false;
            }
            output.append(buffer, produced);
            if (status == Z_STREAM_END)
                m_state = State::ended;
            else if (status == Z_BUF_ERROR && produced == 0)
                break;
        }
        return true;
    }
    bool overLimit() const { return m_overLimit; }
    QString message() const {
        return m_stream.msg ? QString::fromLatin1(m_stream.msg) : QStringLiteral("corrupt compressed data");
    }

private:
    z_stream m_stream{};
    State m_state = State::running;
    bool m_initialised = false;
    bool m_overLimit = false;
    bool m_fed = false;
};

// The content codings this session asks for and undoes itself. It sends
// its own Accept-Encoding, so the network access manager hands over the
// bytes as sent: they are counted against the Content-Length, and the
// compressed stream must reach its end for the body to be whole.
constexpr char kAcceptedCodings[] = "gzip, deflate";

// The content coding of a reply, lower case; empty for none or identity.
QByteArray contentCoding(const QNetworkReply& reply) {
    const QByteArray coding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return coding == "identity" ? QByteArray() : coding;
}

// The body of one reply as it is read, against the request's limits.
struct Transfer {
    enum class Failure { none, tooLarge, deadline, undecodable };
    QByteArray body;
    qint64 limit = 0;
    // Bytes as they came off the connection, before any decoding.
    qint64 received = 0;
    Failure failure = Failure::none;
    // Whether this session undoes the content coding (it asked for it).
    bool decodes = false;
    bool started = false;
    std::unique_ptr<ContentDecoder> decoder;
    QString decodingError;

    void drain(QNetworkReply* reply) {
        if (failure != Failure::none)
            return;
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        if (!started) {
            started = true;
            if (decodes) {
                const QByteArray coding = contentCoding(*reply);
                if (coding == "gzip" || coding == "x-gzip" || coding == "deflate") {
                    decoder = std::make_unique<ContentDecoder>();
                } else if (!coding.isEmpty()) {
                    fail(reply, Failure::undecodable);
                    decodingError = QStringLiteral("unsupported content coding \"%1\"")
                                        .arg(QString::fromLatin1(coding));
                    return;
                }
            }
        }
        if (available > limit - received) {
            fail(reply, Failure::tooLarge);
            return;
        }
        const QByteArray bytes = reply->read(available);
        received += bytes.size();
        if (!decoder) {
            body.append(bytes);
            return;
        }
        if (!decoder->feed(bytes, body, limit)) {
            if (decoder->overLimit()) {
                fail(reply, Failure::tooLarge);
            } else {
                decodingError = decoder->message();
                fail(reply, Failure::undecodable);
            }
        }
    }

    void fail(QNetworkReply* reply, Failure why) {
        failure = why;
        body.clear();
        reply->abort();
    }
};

// User information in a URL is a credential: error texts leave it out.
QString describeURL(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo);
}

// Whether an answer with `status` to `request` carries a body at all.
bool bodyExpected(const URLRequest& request, int status) {
    return status >= 200 && status != 204 && status != 304 && request.httpMethod.toUpper() != "HEAD";
}

// The error for a reply that failed in transport. The message says what
// was lost; the body that had arrived is dropped by the caller.
NetworkError transportFailure(const URLRequest& request, const QNetworkReply& reply,
                              NetworkError::Kind kind) {
    const QString url = describeURL(request.url);
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (kind) {
    case NetworkError::Kind::timedOut:
        return NetworkError(kind,
                            QStringLiteral("The request to %1 received no data for %2 s")
                                .arg(url, QString::number(request.timeoutInterval)),
                            request.url);
    case NetworkError::Kind::networkConnectionLost:
        return NetworkError(
            kind,
            status != 0 ? QStringLiteral("The connection to %1 was lost after HTTP %2, before the "
                                         "response was complete: %3")
                              .arg(url, QString::number(status), reply.errorString())
                        : QStringLiteral("The connection to %1 was lost: %2").arg(url, reply.errorString()),
            request.url);
    case NetworkError::Kind::cannotDecodeContentData:
        return NetworkError(
            kind,
            QStringLiteral("The response from %1 could not be decoded: %2").arg(url, reply.errorString()),
            request.url);
    default:
        return NetworkError(kind, reply.errorString(), request.url);
    }
}

// Bytes a body lacks against its declared Content-Length, counted as they
// came off the connection (compressed or not), when the session took it as
// complete; nothing when it is whole or carries no such promise.
// Hazard: Qt 6.4 ends a reply without an error now and then when the peer
// closes or resets the connection in the middle of a body, as if the close
// had ended it. This count catches that for a body with a Content-Length,
// and the end of a compressed stream for a compressed one.
std::optional<qint64> missingBodyBytes(const URLRequest& request, const QNetworkReply& reply, int status,
                                       qint64 received) {
    if (!bodyExpected(request, status))
        return std::nullopt;
    bool known = false;
    const qint64 declared = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (!known || declared <= received)
        return std::nullopt;
    return declared - received;
}
} // namespace

QCoro::Task<NetworkResult> sendOnSharedSession(URLRequest request) {
    if (request.url.isEmpty() || request.url.isRelative() || request.url.host().isEmpty()) {
        throw NetworkError(NetworkError::Kind::unsupportedURL,
                           QStringLiteral("unsupported URL: %1").arg(describeURL(request.url)), request.url);
    }
    const QString scheme = request.url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        throw NetworkError(NetworkError::Kind::unsupportedURL,
                           QStringLiteral("unsupported URL: %1").arg(describeURL(request.url)), request.url);
    }
    QNetworkRequest qrequest(request.url);
    for (const auto& [name, value] : request.headers)
        qrequest.setRawHeader(name, value);
    // A caller that names its own codings gets the bytes as sent.
    const bool decodes = !request.value("Accept-Encoding");
    if (decodes)
        qrequest.setRawHeader("Accept-Encoding", kAcceptedCodings);
    qrequest.setTransferTimeout(transferTimeoutMs(request.timeoutInterval));
    // The session resends every header on a redirect, so a request that may
    // carry credentials follows redirects only within its own origin; any
    // other redirect comes back as the reply.
    qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          carriesOnlyContentHeaders(request) ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                             : QNetworkRequest::SameOriginRedirectPolicy);
    if (request.cachePolicy == URLRequest::CachePolicy::reloadIgnoringLocalCacheData)
        qrequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply* reply = sharedSession().sendCustomRequest(qrequest, request.httpMethod, request.httpBody);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> guard(
        reply, [](QNetworkReply* r) { r->deleteLater(); });

    // The body is drained as it arrives, so the reply never buffers more than
    // one chunk and the count is exact, and the session never reads far
    // ahead of it. The handlers share the transfer state by pointer: none of
    // them depends on this coroutine's frame.
    boundReadAhead(reply);
    auto transfer = std::make_shared<Transfer>();
    transfer->limit = std::max<qint64>(0, request.maximumBodyBytes);
    transfer->decodes = decodes;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer] {
        bool known = false;
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && declared > transfer->limit && transfer->failure == Transfer::Failure::none) {
            transfer->failure = Transfer::Failure::tooLarge;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer] { transfer->drain(reply); });
    if (const int deadlineMs = transferTimeoutMs(request.resourceTimeoutInterval); deadlineMs > 0) {
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [reply, transfer] {
            if (transfer->failure == Transfer::Failure::none) {
                transfer->failure = Transfer::Failure::deadline;
                reply->abort();
            }
        });
        deadline->start(deadlineMs);
    }
    co_await reply;
    transfer->drain(reply);

    if (transfer->failure == Transfer::Failure::tooLarge) {
        throw NetworkError(NetworkError::Kind::dataLengthExceedsMaximum,
                           QStringLiteral("The response from %1 is larger than %2 bytes")
                               .arg(describeURL(request.url), QString::number(transfer->limit)),
                           request.url);
    }
    if (transfer->failure == Transfer::Failure::deadline) {
        throw NetworkError(
            NetworkError::Kind::timedOut,
            QStringLiteral("The request to %1 did not finish within %2 s")
                .arg(describeURL(request.url), QString::number(request.resourceTimeoutInterval)),
            request.url);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (transfer->failure == Transfer::Failure::undecodable) {
        throw NetworkError(NetworkError::Kind::cannotDecodeContentData,
                           QStringLiteral("The response from %1 could not be decoded: %2")
                               .arg(describeURL(request.url), transfer->decodingError),
                           request.url);
    }
    const QNetworkReply::NetworkError error = reply->error();
    // A redirect that is not followed may end before its own body: only its
    // status and Location matter.
    const bool unfollowedRedirect = isUnfollowedRedirect(error, status);
    if (error != QNetworkReply::NoError && !isErrorStatusAnswer(error, status) && !unfollowedRedirect)
        throw transportFailure(request, *reply, kindFor(error, qrequest.transferTimeout() > 0));
    if (const std::optional<qint64> missing =
            unfollowedRedirect ? std::nullopt : missingBodyBytes(request, *reply, status, transfer->received))
        throw NetworkError(NetworkError::Kind::networkConnectionLost,
                           QStringLiteral("The response from %1 ended %2 bytes short of its Content-Length")
                               .arg(describeURL(request.url), QString::number(*missing)),
                           request.url);
    // A compressed body is whole only when its stream reached its own end,
    // whether the framing around it was a length, chunks or the close. An
    // answer that may carry no body, or declared an empty one, has no
    // stream to end.
    bool lengthKnown = false;
    const qint64 declaredLength = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
    if (!unfollowedRedirect && transfer->decodes && bodyExpected(request, status) &&
        !contentCoding(*reply).isEmpty() && !(lengthKnown && declaredLength == 0)) {
        const bool ended = transfer->decoder && transfer->decoder->state() == ContentDecoder::State::ended;
        if (!ended)
            throw NetworkError(NetworkError::Kind::networkConnectionLost,
                               QStringLiteral("The response from %1 ended before its compressed stream did")
                                   .arg(describeURL(request.url)),
                               request.url);
    }
    NetworkResult result;
    result.data = std::move(transfer->body);
    result.response.url = reply->url();
    result.response.statusCode = status;
    for (const auto& pair : reply->rawHeaderPairs())
        result.response.headers.append({pair.first, pair.second});
    co_return result;
}

QCoro::Task<NetworkResult> SessionNetwork::data(NetworkRequest request) {
    co_return co_await sendOnSharedSession(std::move(request.baseRequest));
}

} // namespace Kestrin
