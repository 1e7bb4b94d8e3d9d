/*
 * Fetches type definitions over HTTP and keeps the decoded answers, keyed by request body. A fetch
 * passes the simulated-failure check, builds its key and asks the cache manager, which answers
 * from its cache, joins a request under way, or starts the operation that builds, sends and
 * decodes the POST. The running request and its waiters share one Pending record, which carries
 * the result or the error between them. The maps take no lock, so every call has to stay on one
 * thread.
 */
#include "typemapping/TypeMappingAPI.h"

#include "core/OrivexDebugSettingsModel.h"
#include "data/RESTClientSupport.h"
#include "typemapping/TypeMappingInputRepresentation.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace Orivex {

namespace {

QString firstDescriptor(const QList<DescriptorInfo>& infos) {
    return infos.isEmpty() ? QStringLiteral("unknown") : infos.first().descriptor;
}

// Resumes on the next turn of the event loop, so that the code completing a
// shared request never runs its waiters inside its own stack frame.
void resumeLater(std::coroutine_handle<> handle) {
    // With the application as context object, a queued resume is dropped if the application is
    // destroyed first. Without an application there is no loop to post to, so the waiter runs
    // inside finish().
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [handle] { handle.resume(); }, Qt::QueuedConnection);
    else
        handle.resume();
}
} // namespace

QString TypeMappingAPIError::localizedDescription() const {
    // `other` without an underlying exception falls through to the numbered text; noData, for
    // example, reads "error 4".
    if (m_kind == Kind::other && m_underlying)
        return Kestrin::describeException(m_underlying);
    return QStringLiteral("The operation couldn't be completed. (Orivex.TypeMappingAPIError error %1.)")
        .arg(static_cast<int>(m_kind));
}

// One request under way, awaited by every caller of its key.
struct TypeMappingAPI::CacheManager::Pending {
    bool done = false;
    TypeMappingResponsePtr result;
    std::exception_ptr error;
    QList<std::coroutine_handle<>> waiters;

    void finish() {
        // Set before any waiter resumes: a caller that arrives from here on takes the outcome at
        // once instead of joining a list that has already been emptied.
        done = true;
        const auto handles = std::exchange(waiters, {});
        for (const auto handle : handles)
            resumeLater(handle);
    }
};

struct TypeMappingAPI::CacheManager::PendingAwaiter {
    std::shared_ptr<Pending> pending;

    bool await_ready() const noexcept { return pending->done; }
    void await_suspend(std::coroutine_handle<> handle) { pending->waiters.append(handle); }
    TypeMappingResponsePtr await_resume() const {
        if (pending->error)
            std::rethrow_exception(pending->error);
        return pending->result;
    }
};

QCoro::Task<TypeMappingResponsePtr> TypeMappingAPI::CacheManager::response(QString key, Operation operation) {
    if (const auto cached = m_typeMappingCache.constFind(key); cached != m_typeMappingCache.constEnd())
        co_return *cached;
    // value() gives a null pointer for a key with no request under way.
    std::shared_ptr<Pending> pending = m_pendingRequests.value(key);
    if (!pending) {
        pending = std::make_shared<Pending>();
        // Has to come before run(): a QCoro task starts at once and may finish within the call.
        // Inserted afterwards, the finished record would stay in the map, and after a failure
        // later callers would keep getting the old error.
        m_pendingRequests.insert(key, pending);
        // Started, not awaited: `run` owns the request and catches everything.
        run(shared_from_this(), key, pending, std::move(operation));
    }
    // A named awaiter: GCC 12 destroys a braced temporary inside a co_await
    // expression twice.
    PendingAwaiter awaiter{std::move(pending)};
    TypeMappingResponsePtr result = co_await awaiter;
    co_return result;
}

// Static, with by-value parameters, so the coroutine frame itself keeps the manager, the record
// and the operation alive across the await, whatever the callers do.
QCoro::Task<> TypeMappingAPI::CacheManager::run(std::shared_ptr<CacheManager> self, QString key,
                                                std::shared_ptr<Pending> pending, Operation operation) {
    try {
        TypeMappingResponsePtr result = co_await operation();
        // Turned into an error here so that no null answer gets into the cache or to a waiter.
        if (!result)
            throw TypeMappingAPIError(TypeMappingAPIError::Kind::noData);
        self->m_typeMappingCache.insert(key, result);
        pending->result = std::move(result);
    } catch (...) {
        pending->error = std::current_exception();
    }
    // Only this run's own record is removed, on success and on failure alike; a failed key is then
    // free for a new attempt.
    if (self->m_pendingRequests.value(key) == pending)
        self->m_pendingRequests.remove(key);
    // Last, once both maps are settled: a waiter resumed in place finds the answer cached, or can
    // start a new request after a failure.
    pending->finish();
}

TypeMappingAPI::TypeMappingAPI(Kestrin::NetworkPtr network,
                               OrivexService::CredentialProviderPtr credentialProvider,
                               Kestrin::LoggerPtr logger, std::shared_ptr<CacheManager> cacheManager,
                               std::optional<QUrl> instanceURL)
    : m_network(std::move(network))
    , m_credentialProvider(std::move(credentialProvider))
    , m_logger(std::move(logger))
    , m_cacheManager(cacheManager ? std::move(cacheManager) : std::make_shared<CacheManager>())
    , m_instanceURL(std::move(instanceURL)) {}

void TypeMappingAPI::checkSimulatedFailure() {
    if (OrivexDebugSettingsModel::current().simulateTypeMappingAPIFailure()) {
        throw Kestrin::NetworkError(
            Kestrin::NetworkError::Kind::badServerResponse,
            QStringLiteral("The operation couldn't be completed. (NSURLErrorDomain error -1011.)"));
    }
}

QString TypeMappingAPI::cacheKey(const QList<DescriptorInfo>& descriptorInfos) {
    // Asked at every chunk of a streamed answer, for the same few types: the
    // keys made last are kept per thread, with the languages they were made
    // for (part of the key).
    struct Made {
        QList<DescriptorInfo> infos;
        QStringList languages;
        QString key;
    };
    constexpr qsizetype kKept = 8;
    thread_local QList<Made> made;
    const QStringList languages = TypeMappingInputRepresentation::devicePreferredLanguages();
    for (const Made& entry : std::as_const(made)) {
        // Descriptors compare in order, so the same ones in another order make another key. The
        // whole language list is compared although only its first entry shapes the key; a change
        // further down merely rebuilds an equal key.
        if (entry.infos == descriptorInfos && entry.languages == languages)
            return entry.key;
    }
    QString key =
        QString::fromUtf8(TypeMappingInputRepresentation(descriptorInfos, true, languages).toJsonBytes());
    // A hit does not move its entry, so the ninth distinct input drops the one made earliest, not
    // the one used least recently.
    if (made.size() >= kKept)
        made.removeFirst();
    made.append(Made{descriptorInfos, languages, key});
    return key;
}

QCoro::Task<TypeMappingResponsePtr> TypeMappingAPI::fetchTypes(QList<DescriptorInfo> descriptorInfos) {
    // Comes before the cache, so even a cached key fails while the switch is on. Thrown inside the
    // coroutine, it reaches the caller at the co_await.
    checkSimulatedFailure();
    const QString key = cacheKey(descriptorInfos);
    // The operation holds the client: a shared request outlives its callers.
    std::shared_ptr<TypeMappingAPI> self = shared_from_this();
    // requestTypes holds only a plain `this`; the captured `self` sits in run's operation
    // parameter and so outlasts that await.
    CacheManager::Operation operation = [self, descriptorInfos]() {
        return self->requestTypes(descriptorInfos);
    };
    co_return co_await m_cacheManager->response(key, std::move(operation));
}

QCoro::Task<TypeMappingResponsePtr>
TypeMappingAPI::fetchTypeDefinitions(QList<DescriptorInfo> descriptorInfos) {
    // Goes through the virtual fetchTypes, so an override of that one serves both names.
    return fetchTypes(std::move(descriptorInfos));
}

Kestrin::NetworkRequest TypeMappingAPI::createRequest(const QList<DescriptorInfo>& descriptorInfos) {
    const QUrl url(QString::fromLatin1(path), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        throw TypeMappingAPIError(TypeMappingAPIError::Kind::invalidInput);
    Kestrin::URLRequest request(url);
    request.timeoutInterval = 60.0;
    request.cachePolicy = Kestrin::URLRequest::CachePolicy::useProtocolCachePolicy;
    request.httpMethod = "POST";
    request.headers.append(
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")});
    applyCredentials(request, m_credentialProvider, m_instanceURL ? m_instanceURL : instanceURLOf(m_network),
                     m_logger, lcOrivexTypeMapping());
    // Uses the same descriptors and flag as cacheKey. Change one and the other has to follow, or
    // the key no longer describes the request that was sent.
    request.httpBody = TypeMappingInputRepresentation(descriptorInfos, true).toJsonBytes();
    return Kestrin::NetworkRequest(std::move(request));
}

QCoro::Task<QByteArray> TypeMappingAPI::performRequest(Kestrin::NetworkRequest request) {
    // The constructor accepts a null network; it is refused only here, when a request is about to
    // be sent.
    if (!m_network)
        throw TypeMappingAPIError(TypeMappingAPIError::Kind::NetworkAPIRequired);
    co_return co_await sendTracedRequest(m_network, std::move(request), m_logger,
                                         QStringLiteral("Error retrieving ES Type: "), lcOrivexTypeMapping());
}

QCoro::Task<TypeMappingResponsePtr> TypeMappingAPI::requestTypes(QList<DescriptorInfo> descriptorInfos) {
    Kestrin::NetworkRequest request = createRequest(descriptorInfos);
    const QString first = firstDescriptor(descriptorInfos);
    Kestrin::log(m_logger, Kestrin::LogLevel::info, QStringLiteral("Request ES Type Info for: %1").arg(first),
                 lcOrivexTypeMapping());
    const QByteArray body = co_await performRequest(std::move(request));
    std::shared_ptr<TypeMappingResponse> response;
    try {
        response = std::make_shared<TypeMappingResponse>(TypeMappingResponse::decode(body));
    } catch (const Kestrin::Error& error) {
        Kestrin::log(m_logger, Kestrin::LogLevel::error,
                     QStringLiteral("Error decoding ES Type: %1").arg(error.localizedDescription()),
                     lcOrivexTypeMapping());
        // Rethrows the original error with its type intact; run() then stores it for every waiter,
        // and nothing is cached.
        throw;
    }
    Kestrin::log(m_logger, Kestrin::LogLevel::info,
                 QStringLiteral("ES Type response received for: %1").arg(first), lcOrivexTypeMapping());
    co_return response;
}

} // namespace Orivex
