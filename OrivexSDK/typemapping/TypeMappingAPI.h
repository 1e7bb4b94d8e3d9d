#pragma once

#include "agentservice/OrivexAuthCredentials.h"
#include "data/DescriptorInfo.h"
#include "foundation/KestrinError.h"
#include "logging/Logger.h"
#include "network/Network.h"
#include "typemapping/TypeMappingResponse.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Orivex {

// Raised by the type-definition client only for a request that cannot be
// formed (`invalidInput`); every other failure is the network's, encoder's or
// decoder's own error, unwrapped.
class TypeMappingAPIError : public Kestrin::Error {
public:
    enum class Kind { other, invalidURL, NetworkAPIRequired, invalidInput, noData, noSelf };

    explicit TypeMappingAPIError(Kind kind, std::exception_ptr underlying = {})
        : m_kind(kind)
        , m_underlying(std::move(underlying)) {}
    Kind kind() const { return m_kind; }
    // Set for `other`.
    const std::exception_ptr& underlying() const { return m_underlying; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.TypeMappingAPIError"); }
    int code() const override { return static_cast<int>(m_kind); }

private:
    Kind m_kind;
    std::exception_ptr m_underlying;
};

// Client of the platform's type-definition service, one per conversation
// manager, with its own cache. Must be owned by a shared_ptr: a request in
// flight keeps the client alive until it ends.
class TypeMappingAPI : public std::enable_shared_from_this<TypeMappingAPI> {
public:
    static constexpr const char* path = "/services/data/v63.0/connect/experience-model/types";

    // Keeps answers per key for the life of its client and joins concurrent
    // requests for one key into a single run of the operation. Failures are
    // never kept: the next call for a failed key runs the operation again.
    // Used on the event-loop thread only.
    class CacheManager : public std::enable_shared_from_this<CacheManager> {
    public:
        using Operation = std::function<QCoro::Task<TypeMappingResponsePtr>()>;

        // The cached answer; else the answer of the request already under way
        // for `key`; else runs `operation` once and shares its one result or
        // error with every caller that arrives meanwhile. The shared run is
        // not cancelled when a caller stops waiting; its success is cached.
        QCoro::Task<TypeMappingResponsePtr> response(QString key, Operation operation);

        bool isCached(const QString& key) const { return m_typeMappingCache.contains(key); }
        bool isPending(const QString& key) const { return m_pendingRequests.contains(key); }
        qsizetype cachedCount() const { return m_typeMappingCache.size(); }
        qsizetype pendingCount() const { return m_pendingRequests.size(); }

    private:
        struct Pending;
        struct PendingAwaiter;
        static QCoro::Task<> run(std::shared_ptr<CacheManager> self, QString key,
                                 std::shared_ptr<Pending> pending, Operation operation);

        QHash<QString, TypeMappingResponsePtr> m_typeMappingCache;
        QHash<QString, std::shared_ptr<Pending>> m_pendingRequests;
    };

    // `instanceURL` is the platform instance that relative requests resolve
    // to; when absent it is taken from the network when that is the kit's own
    // OrivexNetworkImpl. Credentials only go to that origin (applyCredentials).
    TypeMappingAPI(Kestrin::NetworkPtr network, OrivexService::CredentialProviderPtr credentialProvider,
                   Kestrin::LoggerPtr logger = {}, std::shared_ptr<CacheManager> cacheManager = {},
                   std::optional<QUrl> instanceURL = std::nullopt);
    virtual ~TypeMappingAPI() = default;

    const Kestrin::NetworkPtr& network() const { return m_network; }
    const OrivexService::CredentialProviderPtr& credentialProvider() const { return m_credentialProvider; }
    const Kestrin::LoggerPtr& logger() const { return m_logger; }
    const std::shared_ptr<CacheManager>& cacheManager() const { return m_cacheManager; }

    // The type definitions for `descriptorInfos`: fails at once with a
    // bad-server-response NetworkError while the debug switch
    // simulateTypeMappingAPIFailure is on; otherwise answers from the cache or
    // one shared request. Never yields null.
    virtual QCoro::Task<TypeMappingResponsePtr> fetchTypes(QList<DescriptorInfo> descriptorInfos);
    // Same as fetchTypes.
    QCoro::Task<TypeMappingResponsePtr> fetchTypeDefinitions(QList<DescriptorInfo> descriptorInfos);

    // The POST request with JSON body and credentials (see applyCredentials).
    virtual Kestrin::NetworkRequest createRequest(const QList<DescriptorInfo>& descriptorInfos);
    // Sends the request and returns the body whatever the HTTP status.
    virtual QCoro::Task<QByteArray> performRequest(Kestrin::NetworkRequest request);

    // Cache key: the request body itself (language, descriptors, source
    // descriptors and properties), so that two requests differing in anything
    // that shapes the answer never share an entry.
    static QString cacheKey(const QList<DescriptorInfo>& descriptorInfos);

protected:
    QCoro::Task<TypeMappingResponsePtr> requestTypes(QList<DescriptorInfo> descriptorInfos);
    // Throws the simulated failure when the debug switch is on.
    static void checkSimulatedFailure();

private:
    Kestrin::NetworkPtr m_network;
    OrivexService::CredentialProviderPtr m_credentialProvider;
    Kestrin::LoggerPtr m_logger;
    std::shared_ptr<CacheManager> m_cacheManager;
    std::optional<QUrl> m_instanceURL;
};

using TypeMappingAPIPtr = std::shared_ptr<TypeMappingAPI>;

} // namespace Orivex
