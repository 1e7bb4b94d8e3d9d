#include "network/Network.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThreadStorage>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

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
    case Kind::other:
        return -1;
    }
    return -1;
}

namespace {
QNetworkAccessManager& sharedSession() {
    static QThreadStorage<QNetworkAccessManager*> managers;
    if (!managers.hasLocalData())
        managers.setLocalData(new QNetworkAccessManager);
    return *managers.localData();
}

NetworkError::Kind kindFor(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::TimeoutError:
        return NetworkError::Kind::timedOut;
    case QNetworkReply::OperationCanceledError:
        return NetworkError::Kind::cancelled;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return NetworkError::Kind::cannotConnect;
    case QNetworkReply::ProtocolUnknownError:
        return NetworkError::Kind::unsupportedURL;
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

// The body of one reply as it is read, against the request's limits.
struct Transfer {
    enum class Failure { none, tooLarge, deadline };
    QByteArray body;
    qint64 limit = 0;
    Failure failure = Failure::none;

    void drain(QNetworkReply* reply) {
        if (failure != Failure::none)
            return;
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        if (available > limit - body.size()) {
            failure = Failure::tooLarge;
            body.clear();
            reply->abort();
            return;
        }
        body.append(reply->read(available));
    }
};

// User information in a URL is a credential: error texts leave it out.
QString describeURL(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo);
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
                               .arg(describeURL(request.url))
                               .arg(transfer->limit),
                           request.url);
    }
    if (transfer->failure == Transfer::Failure::deadline) {
        throw NetworkError(NetworkError::Kind::timedOut,
                           QStringLiteral("The request to %1 did not finish within %2 s")
                               .arg(describeURL(request.url))
                               .arg(request.resourceTimeoutInterval),
                           request.url);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        throw NetworkError(kindFor(reply->error()), reply->errorString(), request.url);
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
