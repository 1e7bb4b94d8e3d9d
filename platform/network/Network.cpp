#include "network/Network.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <coroutine>
#include <curl/curl.h>
#include <functional>
#include <limits>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <zlib.h>
#if QT_CONFIG(ssl)
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#endif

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

// Whole milliseconds; 0 (no limit) for an interval that is not a positive
// finite number, the largest int for one beyond it.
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

// User information in a URL is a credential: error texts leave it out.
QString describeURL(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo);
}

// Whether an answer with `status` to a request with `method` carries a body.
bool bodyExpected(const QByteArray& method, int status) {
    return status >= 200 && status != 204 && status != 304 && method.toUpper() != "HEAD";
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
        for (;;) {
            if (m_state == State::ended) {
                if (m_stream.avail_in == 0)
                    break;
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
            if (status == Z_STREAM_END) {
                m_state = State::ended;
                continue;
            }
            // Room left over: all the input there is has been taken.
            if (m_stream.avail_out != 0)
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

// The content codings this session asks for and undoes itself, so it sees
// the bytes as sent: they are counted against the Content-Length, and a
// compressed stream must reach its own end for the body to be whole.
constexpr char kAcceptedCodings[] = "gzip, deflate";

// What the transfer thread may read ahead of the caller's thread. Without a
// bound it takes a body as fast as the peer sends it, however busy the
// caller is; past it the transfer pauses and the connection holds the peer.
constexpr qint64 kReadAheadBytes = 256 * 1024;

using Clock = std::chrono::steady_clock;
using Headers = QList<std::pair<QByteArray, QByteArray>>;

std::optional<QByteArray> headerValue(const Headers& headers, const QByteArray& name) {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return std::nullopt;
}

// One HTTP exchange (no redirects followed) run by libcurl on a thread of
// its own, shared between that thread and the caller's. libcurl sees the
// framing the network access manager hides: a body short of its
// Content-Length or a chunked body without its last chunk ends in an error
// every time, however the close races the last bytes.
struct Exchange {
    // Set before the transfer thread starts, read-only after.
    QByteArray url;
    QByteArray method;
    QByteArray body;
    QList<QByteArray> headerLines;
    int inactivityMs = 0;
    std::optional<QByteArray> proxy; // absent: none
    QByteArray proxyCredentials;
    QByteArray certificateAuthorities; // PEM; empty: libcurl's own

    std::mutex mutex;
    // Guarded by `mutex`.
    QByteArray pending; // off the connection, not yet taken by the caller
    bool paused = false;
    bool resume = false;
    bool cancelled = false;
    CURLM* multi = nullptr;
    QObject* receiver = nullptr;
    std::function<void()> onChange;
    bool notified = false;
    int status = 0;
    // A final (not 1xx) status line has arrived: the answer began.
    bool answerBegan = false;
    Headers headers;
    bool headComplete = false;
    bool done = false;
    CURLcode code = CURLE_OK;
    bool inactive = false;
    QString errorText;

    // Tells the caller's thread something changed; once until it looks.
    void notifyLocked() {
        if (!receiver || notified)
            return;
        notified = true;
        QMetaObject::invokeMethod(receiver, onChange, Qt::QueuedConnection);
    }
    // Stops the transfer and its notifications; from the caller's thread.
    void cancel() {
        const std::lock_guard lock(mutex);
        cancelled = true;
        receiver = nullptr;
        if (multi)
            curl_multi_wakeup(multi);
    }
};

// Transfers still running, so the application can stop them before it goes.
struct LiveTransfers {
    std::mutex mutex;
    std::condition_variable idle;
    std::list<std::weak_ptr<Exchange>> exchanges;
    int running = 0;
};

LiveTransfers& liveTransfers() {
    static auto* live = new LiveTransfers; // outlives every transfer thread
    return *live;
}

void stopLiveTransfers() {
    LiveTransfers& live = liveTransfers();
    std::unique_lock lock(live.mutex);
    for (const auto& weak : live.exchanges) {
        if (const auto exchange = weak.lock())
            exchange->cancel();
    }
    live.idle.wait_for(lock, std::chrono::seconds(10), [&] { return live.running == 0; });
}

void prepareLibcurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        qAddPostRoutine(stopLiveTransfers);
    });
}

// State of the transfer thread's callbacks.
struct TransferThread {
    Exchange* exchange = nullptr;
    Clock::time_point lastActivity = Clock::now();
};

size_t onBody(char* data, size_t size, size_t count, void* context) {
    auto* thread = static_cast<TransferThread*>(context);
    Exchange& exchange = *thread->exchange;
    const size_t bytes = size * count;
    thread->lastActivity = Clock::now();
    const std::lock_guard lock(exchange.mutex);
    if (exchange.cancelled)
        return 0;
    if (exchange.pending.size() >= kReadAheadBytes) {
        exchange.paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    exchange.pending.append(data, qsizetype(bytes));
    exchange.notifyLocked();
    return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* context) {
    auto* thread = static_cast<TransferThread*>(context);
    Exchange& exchange = *thread->exchange;
    const size_t bytes = size * count;
    thread->lastActivity = Clock::now();
    const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
    const std::lock_guard lock(exchange.mutex);
    if (exchange.cancelled)
        return 0;
    if (line.startsWith("HTTP/")) {
        // A new answer: an interim 1xx or the real one.
        const QList<QByteArray> parts = line.split(' ');
        exchange.status = parts.size() > 1 ? parts.at(1).toInt() : 0;
        exchange.answerBegan = exchange.answerBegan || exchange.status >= 200;
        exchange.headers.clear();
        exchange.headComplete = false;
    } else if (line.isEmpty()) {
        if (exchange.status >= 200) {
            exchange.headComplete = true;
            exchange.notifyLocked();
        }
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        exchange.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return bytes;
}

void runTransfer(std::shared_ptr<Exchange> exchange) {
    TransferThread thread;
    thread.exchange = exchange.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* easy = curl_easy_init();
    curl_slist* headerList = nullptr;
    for (const QByteArray& line : exchange->headerLines)
        headerList = curl_slist_append(headerList, line.constData());
    curl_easy_setopt(easy, CURLOPT_URL, exchange->url.constData());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // The bytes as sent: the content coding is undone by the caller's side.
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &thread);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &thread);
    const QByteArray method = exchange->method.toUpper();
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && exchange->body.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        if (!exchange->body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH") {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(exchange->body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, exchange->body.constData());
        }
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, exchange->method.constData());
    }
    // The session's proxy, never one from the environment that it did not choose.
    curl_easy_setopt(easy, CURLOPT_PROXY, exchange->proxy ? exchange->proxy->constData() : "");
    if (!exchange->proxyCredentials.isEmpty())
        curl_easy_setopt(easy, CURLOPT_PROXYUSERPWD, exchange->proxyCredentials.constData());
    if (!exchange->certificateAuthorities.isEmpty()) {
        curl_blob authorities{exchange->certificateAuthorities.data(),
                              size_t(exchange->certificateAuthorities.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &authorities);
    }

    CURLM* multi = curl_multi_init();
    curl_multi_add_handle(multi, easy);
    bool started = false;
    {
        const std::lock_guard lock(exchange->mutex);
        if (!exchange->cancelled) {
            exchange->multi = multi;
            started = true;
        }
    }
    bool inactive = false;
    bool finished = false;
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    thread.lastActivity = Clock::now();
    while (started) {
        int running = 0;
        curl_multi_perform(multi, &running);
        if (running == 0) {
            int queued = 0;
            while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    code = message->data.result;
                    finished = true;
                }
            }
            break;
        }
        bool resume = false;
        bool paused = false;
        {
            const std::lock_guard lock(exchange->mutex);
            if (exchange->cancelled)
                break;
            resume = std::exchange(exchange->resume, false) && exchange->paused;
            if (resume)
                exchange->paused = false;
            paused = exchange->paused;
        }
        if (resume) {
            thread.lastActivity = Clock::now();
            curl_easy_pause(easy, CURLPAUSE_CONT);
            continue;
        }
        int waitMs = 1000;
        if (!paused && exchange->inactivityMs > 0) {
            const auto quiet =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - thread.lastActivity)
                    .count();
            if (quiet >= exchange->inactivityMs) {
                inactive = true;
                break;
            }
            waitMs = int(std::min<qint64>(waitMs, exchange->inactivityMs - quiet));
        }
        curl_multi_poll(multi, nullptr, 0, std::max(1, waitMs), nullptr);
    }
    {
        const std::lock_guard lock(exchange->mutex);
        exchange->multi = nullptr;
        exchange->done = true;
        exchange->inactive = inactive;
        exchange->code = finished ? code : CURLE_ABORTED_BY_CALLBACK;
        exchange->errorText = errorBuffer[0] ? QString::fromLocal8Bit(errorBuffer)
                                             : QString::fromLatin1(curl_easy_strerror(exchange->code));
        exchange->notifyLocked();
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headerList);
    LiveTransfers& live = liveTransfers();
    const std::lock_guard lock(live.mutex);
    --live.running;
    live.exchanges.remove_if([&](const std::weak_ptr<Exchange>& weak) {
        const auto held = weak.lock();
        return !held || held == exchange;
    });
    live.idle.notify_all();
}

// What a coroutine awaits until its hop is over.
struct Completion {
    bool finished = false;
    std::coroutine_handle<> waiter;
    struct Awaiter {
        Completion* completion;
        bool await_ready() const noexcept { return completion->finished; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { completion->waiter = handle; }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{this}; }
};

// The caller's side of one exchange: takes the body as it arrives, against
// the request's limits, and undoes its content coding.
struct Hop {
    enum class Failure { none, tooLarge, deadline, undecodable };
    std::shared_ptr<Exchange> exchange;
    std::weak_ptr<Hop> self;
    QObject* receiver = nullptr;
    Completion completion;
    QByteArray body;
    qint64 limit = 0;
    qint64 received = 0; // bytes as sent, before decoding
    Failure failure = Failure::none;
    bool decodes = false;
    bool headSeen = false;
    bool bodyAllowed = true;
    std::unique_ptr<ContentDecoder> decoder;
    QString decodingError;
    // The head of the answer, once complete.
    int status = 0;
    Headers headers;
    bool closed = false;

    void fail(Failure why) {
        if (failure != Failure::none)
            return;
        failure = why;
        body.clear();
        exchange->cancel();
        finish();
    }

    // Resumes the awaiting coroutine from the event loop, never from inside
    // a handler of this hop: the coroutine may end the hop.
    void finish() {
        if (std::exchange(completion.finished, true) || closed)
            return;
        QMetaObject::invokeMethod(
            receiver,
            [weak = self] {
                const std::shared_ptr<Hop> hop = weak.lock();
                if (!hop || hop->closed)
                    return;
                if (const auto handle = std::exchange(hop->completion.waiter, {}))
                    handle.resume();
            },
            Qt::QueuedConnection);
    }

    void onChange() {
        if (closed)
            return;
        QByteArray bytes;
        bool head = false;
        bool done = false;
        {
            const std::lock_guard lock(exchange->mutex);
            exchange->notified = false;
            bytes = std::exchange(exchange->pending, {});
            if (exchange->paused && !exchange->resume) {
                exchange->resume = true;
                if (exchange->multi)
                    curl_multi_wakeup(exchange->multi);
            }
            if (exchange->headComplete && !headSeen) {
                headSeen = head = true;
                status = exchange->status;
                headers = exchange->headers;
            }
            done = exchange->done;
        }
        if (head)
            takeHead();
        if (!bytes.isEmpty())
            take(bytes);
        if (done)
            finish();
    }

    QByteArray coding() const {
        const QByteArray value =
            headerValue(headers, "Content-Encoding").value_or(QByteArray()).trimmed().toLower();
        return value == "identity" ? QByteArray() : value;
    }

    std::optional<qint64> declaredLength() const {
        bool known = false;
        const qint64 length =
            headerValue(headers, "Content-Length").value_or(QByteArray()).trimmed().toLongLong(&known);
        return known ? std::optional(length) : std::nullopt;
    }

    void takeHead() {
        if (failure != Failure::none || !bodyAllowed)
            return;
        if (const auto declared = declaredLength(); declared && *declared > limit) {
            fail(Failure::tooLarge);
            return;
        }
        if (!decodes)
            return;
        const QByteArray contentCoding = coding();
        if (contentCoding == "gzip" || contentCoding == "x-gzip" || contentCoding == "deflate") {
            decoder = std::make_unique<ContentDecoder>();
        } else if (!contentCoding.isEmpty()) {
            decodingError =
                QStringLiteral("unsupported content coding \"%1\"").arg(QString::fromLatin1(contentCoding));
            fail(Failure::undecodable);
        }
    }

    void take(const QByteArray& bytes) {
        if (failure != Failure::none)
            return;
        if (bytes.size() > limit - received) {
            fail(Failure::tooLarge);
            return;
        }
        received += bytes.size();
        if (!decoder) {
            body.append(bytes);
            return;
        }
        if (!decoder->feed(bytes, body, limit)) {
            if (decoder->overLimit()) {
                fail(Failure::tooLarge);
            } else {
                decodingError = decoder->message();
                fail(Failure::undecodable);
            }
        }
    }
};

// Ends a hop however its coroutine ends: the transfer stops, and the
// receiver goes once the events queued for it are dropped.
struct HopGuard {
    std::shared_ptr<Hop> hop;
    QObject* receiver;
    ~HopGuard() {
        hop->closed = true;
        hop->exchange->cancel();
        receiver->deleteLater();
    }
};

// The proxy the application chose for `url`, as libcurl names it.
std::optional<QByteArray> proxyFor(const QUrl& url, QByteArray* credentials) {
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    for (const QNetworkProxy& proxy : proxies) {
        QByteArray scheme;
        switch (proxy.type()) {
        case QNetworkProxy::NoProxy:
            return std::nullopt;
        case QNetworkProxy::HttpProxy:
        case QNetworkProxy::HttpCachingProxy:
            scheme = "http";
            break;
        case QNetworkProxy::Socks5Proxy:
            scheme = "socks5h";
            break;
        default:
            continue;
        }
        if (!proxy.user().isEmpty()) {
            *credentials =
                QUrl::toPercentEncoding(proxy.user()) + ':' + QUrl::toPercentEncoding(proxy.password());
        }
        QUrl address;
        address.setScheme(QString::fromLatin1(scheme));
        address.setHost(proxy.hostName());
        address.setPort(proxy.port());
        return address.toEncoded();
    }
    return std::nullopt;
}

// The certificate authorities the application trusts, for libcurl; empty
// when the platform's own store is to be used.
QByteArray certificateAuthorities() {
    QByteArray pem;
#if QT_CONFIG(ssl)
    if (QSslSocket::supportsSsl()) {
        for (const QSslCertificate& certificate : QSslConfiguration::defaultConfiguration().caCertificates())
            pem += certificate.toPem();
    }
#endif
    return pem;
}

struct HopResult {
    std::shared_ptr<Hop> hop;
    std::optional<NetworkError> failure;
};

QString withStatus(const QString& url, int status, const QString& text) {
    return status != 0 ? QStringLiteral("The connection to %1 was lost after HTTP %2, before the "
                                        "response was complete: %3")
                             .arg(url, QString::number(status), text)
                       : QStringLiteral("The connection to %1 was lost: %2").arg(url, text);
}

// The error for an exchange that failed in transport; the body that had
// arrived is dropped.
NetworkError transferFailure(const URLRequest& request, const Exchange& exchange, int status) {
    const QString url = describeURL(request.url);
    const auto error = [&](NetworkError::Kind kind, const QString& message) {
        return NetworkError(kind, message, request.url, exchange.answerBegan);
    };
    if (exchange.inactive) {
        return error(NetworkError::Kind::timedOut,
                     QStringLiteral("The request to %1 received no data for %2 s")
                         .arg(url, QString::number(request.timeoutInterval)));
    }
    const QString text = exchange.errorText;
    switch (exchange.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return error(NetworkError::Kind::cannotConnect,
                     QStringLiteral("Could not connect to %1: %2").arg(url, text));
    case CURLE_OPERATION_TIMEDOUT:
        return error(NetworkError::Kind::timedOut,
                     QStringLiteral("The request to %1 timed out: %2").arg(url, text));
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return error(NetworkError::Kind::networkConnectionLost, withStatus(url, status, text));
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return error(NetworkError::Kind::badServerResponse,
                     QStringLiteral("The response from %1 is malformed: %2").arg(url, text));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return error(NetworkError::Kind::secureConnectionFailed,
                     QStringLiteral("A secure connection to %1 failed: %2").arg(url, text));
    case CURLE_URL_MALFORMAT:
        return error(NetworkError::Kind::badURL, QStringLiteral("bad URL: %1").arg(url));
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR:
        return error(NetworkError::Kind::cancelled,
                     QStringLiteral("The request to %1 was cancelled").arg(url));
    default:
        return error(NetworkError::Kind::other,
                     QStringLiteral("The request to %1 failed: %2").arg(url, text));
    }
}

// Sends one request to `url` and waits for the whole answer, within
// `deadlineMs` (0: none).
QCoro::Task<HopResult> exchangeOnce(const URLRequest& request, const QUrl& url, QByteArray method,
                                    QByteArray body, bool decodes, int deadlineMs) {
    auto exchange = std::make_shared<Exchange>();
    exchange->url = url.toEncoded();
    exchange->method = method;
    exchange->body = std::move(body);
    exchange->inactivityMs = transferTimeoutMs(request.timeoutInterval);
    bool hasContentType = false;
    bool hasExpect = false;
    for (const auto& [name, value] : request.headers) {
        if (name.trimmed().isEmpty() || name.contains('\n') || name.contains('\r') || value.contains('\n') ||
            value.contains('\r'))
            continue;
        hasContentType = hasContentType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        hasExpect = hasExpect || name.compare("Expect", Qt::CaseInsensitive) == 0;
        // "Name;" is how libcurl sends a header with an empty value.
        exchange->headerLines.append(value.isEmpty() ? name + ';' : name + ": " + value);
    }
    if (decodes)
        exchange->headerLines.append(QByteArray("Accept-Encoding: ") + kAcceptedCodings);
    if (!hasContentType)
        exchange->headerLines.append("Content-Type:"); // none of libcurl's own
    if (!hasExpect)
        exchange->headerLines.append("Expect:");
    exchange->proxy = proxyFor(url, &exchange->proxyCredentials);
    if (url.scheme() == QLatin1String("https"))
        exchange->certificateAuthorities = certificateAuthorities();

    auto hop = std::make_shared<Hop>();
    hop->self = hop;
    hop->exchange = exchange;
    hop->limit = std::max<qint64>(0, request.maximumBodyBytes);
    hop->decodes = decodes;
    hop->bodyAllowed = method.toUpper() != "HEAD";
    auto* receiver = new QObject;
    hop->receiver = receiver;
    HopGuard guard{hop, receiver};
    exchange->receiver = receiver;
    exchange->onChange = [weak = std::weak_ptr(hop)] {
        if (const std::shared_ptr<Hop> held = weak.lock())
            held->onChange();
    };
    if (deadlineMs > 0) {
        auto* deadline = new QTimer(receiver);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, receiver, [weak = std::weak_ptr(hop)] {
            if (const std::shared_ptr<Hop> held = weak.lock())
                held->fail(Hop::Failure::deadline);
        });
        deadline->start(deadlineMs);
    }

    prepareLibcurl();
    {
        LiveTransfers& live = liveTransfers();
        const std::lock_guard lock(live.mutex);
        ++live.running;
        live.exchanges.push_back(exchange);
    }
    std::thread(runTransfer, exchange).detach();
    co_await hop->completion;

    HopResult result;
    result.hop = hop;
    const QString described = describeURL(request.url);
    bool began = false;
    {
        const std::lock_guard lock(exchange->mutex);
        began = exchange->answerBegan;
    }
    switch (hop->failure) {
    case Hop::Failure::tooLarge:
        result.failure = NetworkError(NetworkError::Kind::dataLengthExceedsMaximum,
                                      QStringLiteral("The response from %1 is larger than %2 bytes")
                                          .arg(described, QString::number(hop->limit)),
                                      request.url, began);
        co_return result;
    case Hop::Failure::deadline:
        result.failure = NetworkError(NetworkError::Kind::timedOut,
                                      QStringLiteral("The request to %1 did not finish within %2 s")
                                          .arg(described, QString::number(request.resourceTimeoutInterval)),
                                      request.url, began);
        co_return result;
    case Hop::Failure::undecodable:
        result.failure = NetworkError(NetworkError::Kind::cannotDecodeContentData,
                                      QStringLiteral("The response from %1 could not be decoded: %2")
                                          .arg(described, hop->decodingError),
                                      request.url, began);
        co_return result;
    case Hop::Failure::none:
        break;
    }
    {
        const std::lock_guard lock(exchange->mutex);
        if (exchange->inactive || exchange->code != CURLE_OK) {
            result.failure = transferFailure(request, *exchange, hop->headSeen ? hop->status : 0);
            hop->body.clear();
            co_return result;
        }
    }
    if (!hop->headSeen) {
        result.failure = NetworkError(NetworkError::Kind::badServerResponse,
                                      QStringLiteral("The response from %1 has no status").arg(described),
                                      request.url, began);
        co_return result;
    }
    if (!bodyExpected(method, hop->status))
        co_return result;
    // libcurl holds the body to its Content-Length; counted again here on
    // the bytes as sent, so no short body ever passes.
    if (const auto declared = hop->declaredLength(); declared && *declared > hop->received) {
        result.failure =
            NetworkError(NetworkError::Kind::networkConnectionLost,
                         QStringLiteral("The response from %1 ended %2 bytes short of its Content-Length")
                             .arg(described, QString::number(*declared - hop->received)),
                         request.url, true);
        hop->body.clear();
        co_return result;
    }
    // A compressed body is whole only when its stream reached its own end,
    // whatever the framing around it. An answer that declared an empty body
    // has no stream to end.
    if (decodes && !hop->coding().isEmpty() && hop->declaredLength() != std::optional<qint64>(0) &&
        !(hop->decoder && hop->decoder->state() == ContentDecoder::State::ended)) {
        result.failure = NetworkError::compressedStreamCut(
            QStringLiteral("The response from %1 ended before its compressed stream did").arg(described),
            request.url);
        hop->body.clear();
    }
    co_return result;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int portOf(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           portOf(a) == portOf(b);
}

constexpr int kMaximumRedirects = 50;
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
    // A caller that names its own codings gets the bytes as sent.
    const bool decodes = !request.value("Accept-Encoding");
    // Every header goes again with a redirect, so a request that may carry
    // credentials follows redirects only within its own origin, and any
    // other request never from https to http; any other redirect comes back
    // as the answer.
    const bool sameOriginOnly = !carriesOnlyContentHeaders(request);
    const int deadlineMs = transferTimeoutMs(request.resourceTimeoutInterval);
    QElapsedTimer clock;
    clock.start();
    QUrl url = request.url;
    QByteArray method = request.httpMethod;
    QByteArray body = request.httpBody;
    for (int redirects = 0;; ++redirects) {
        int remainingMs = 0;
        if (deadlineMs > 0) {
            remainingMs = int(std::max<qint64>(1, deadlineMs - clock.elapsed()));
        }
        HopResult hop = co_await exchangeOnce(request, url, method, body, decodes, remainingMs);
        const Hop& answer = *hop.hop;
        const std::optional<QByteArray> location = headerValue(answer.headers, "Location");
        if (answer.headSeen && isRedirect(answer.status) && location &&
            (!hop.failure || hop.failure->kind() == NetworkError::Kind::networkConnectionLost)) {
            const QUrl target = url.resolved(QUrl::fromEncoded(location->trimmed()));
            const bool web =
                target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https");
            const bool allowed = web && !target.host().isEmpty() &&
                                 (sameOriginOnly ? sameOrigin(url, target)
                                                 : !(url.scheme() == QLatin1String("https") &&
                                                     target.scheme() == QLatin1String("http")));
            if (allowed && redirects < kMaximumRedirects) {
                if (answer.status == 303 ||
                    ((answer.status == 301 || answer.status == 302) && method.toUpper() == "POST")) {
                    if (method.toUpper() != "HEAD")
                        method = "GET";
                    body.clear();
                }
                url = target;
                continue;
            }
            // Not followed: the status and Location are the answer; a body
            // that broke off does not matter.
            NetworkResult result;
            if (!hop.failure)
                result.data = hop.hop->body;
            result.response.url = url;
            result.response.statusCode = answer.status;
            result.response.headers = answer.headers;
            co_return result;
        }
        if (hop.failure)
            throw *hop.failure;
        NetworkResult result;
        result.data = std::move(hop.hop->body);
        result.response.url = url;
        result.response.statusCode = answer.status;
        result.response.headers = answer.headers;
        co_return result;
    }
}

QCoro::Task<NetworkResult> SessionNetwork::data(NetworkRequest request) {
    co_return co_await sendOnSharedSession(std::move(request.baseRequest));
}

} // namespace Kestrin
