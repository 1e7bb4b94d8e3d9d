#pragma once

#include "agentservice/OrivexAuthCredentials.h"
#include "data/DescriptorInfo.h"
#include "foundation/KestrinError.h"
#include "logging/Logger.h"
#include "network/Network.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace Orivex {

// Request body of the follow-up-actions service.
struct FollowUpActionsInput {
    struct RenditionConfig {
        QString target;
        std::optional<bool> subViewDefinitions;
        bool operator==(const RenditionConfig&) const = default;
    };
    struct Input {
        QString descriptor;
        RenditionConfig renditionConfig;
        bool operator==(const Input&) const = default;
    };

    QList<Input> followUpActionsInputs;
    std::optional<QString> language;

    QJsonObject toJson() const;
    // Throws JSONDecodingError.
    static FollowUpActionsInput fromJson(const QJsonValue& value, const QStringList& codingPath = {});
    bool operator==(const FollowUpActionsInput&) const = default;
};

struct ActionMetadata {
    std::optional<QString> label;
    std::optional<bool> singleUse;

    QJsonObject toJson() const;
    static ActionMetadata fromJson(const QJsonValue& value, const QStringList& codingPath);
    bool operator==(const ActionMetadata&) const = default;
};

// One follow-up action. "definition" and "metadata" are required; a missing
// or malformed "attributes" reads as an empty map.
struct ActionConfig {
    QString definition;
    ActionMetadata metadata;
    QVariantMap attributes;

    // Throws JSONEncodingError for an attribute value of no untyped kind.
    QJsonObject toJson() const;
    static ActionConfig fromJson(const QJsonValue& value, const QStringList& codingPath);
    bool operator==(const ActionConfig&) const = default;
};

struct PropertyActions {
    QMap<QString, ActionConfig> propertyActions;

    QJsonObject toJson() const;
    static PropertyActions fromJson(const QJsonValue& value, const QStringList& codingPath);
    bool operator==(const PropertyActions&) const = default;
};

// Must be an object. A missing, null or in any part malformed "actions" reads
// as an empty map (one broken action empties the whole map); a missing or
// malformed "blockRenderers" reads as an empty map.
struct FollowUpActionsRepresentation {
    QMap<QString, PropertyActions> actions;
    QVariantMap blockRenderers;

    QJsonObject toJson() const;
    static FollowUpActionsRepresentation fromJson(const QJsonValue& value, const QStringList& codingPath);
    bool operator==(const FollowUpActionsRepresentation&) const = default;
};

struct MarvaneFollowUpActionsResponse {
    QList<FollowUpActionsRepresentation> actions;
    std::optional<QString> errorMessage;
    bool isSuccess = false;

    // Throws JSONDecodingError (dataCorrupted for bytes that are not JSON).
    static MarvaneFollowUpActionsResponse decode(const QByteArray& data);
    static MarvaneFollowUpActionsResponse fromJson(const QJsonValue& value,
                                                   const QStringList& codingPath = {});
    QJsonObject toJson() const;
    bool operator==(const MarvaneFollowUpActionsResponse&) const = default;
};

// Raised only for a request that cannot be formed (`invalidInput`); other
// failures are the network's, encoder's or decoder's own errors, unwrapped.
class FollowUpActionsAPIError : public Kestrin::Error {
public:
    enum class Kind { other, invalidURL, NetworkAPIRequired, invalidInput, noData, noSelf };

    explicit FollowUpActionsAPIError(Kind kind, std::exception_ptr underlying = {})
        : m_kind(kind)
        , m_underlying(std::move(underlying)) {}
    Kind kind() const { return m_kind; }
    const std::exception_ptr& underlying() const { return m_underlying; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.FollowUpActionsAPIError"); }
    int code() const override { return static_cast<int>(m_kind); }

private:
    Kind m_kind;
    std::exception_ptr m_underlying;
};

// Client of the platform's follow-up-actions service, one per conversation
// manager. Nothing is cached; every call sends a request unless a debug switch
// answers first. Hold it in a shared_ptr.
class FollowUpActionsAPI : public std::enable_shared_from_this<FollowUpActionsAPI> {
public:
    static constexpr const char* path = "/services/data/v61.0/connect/follow-up-actions";

    // `instanceURL`: see applyCredentials; taken from an OrivexNetworkImpl
    // network when absent.
    FollowUpActionsAPI(Kestrin::NetworkPtr network, OrivexService::CredentialProviderPtr credentialProvider,
                       QMap<QString, QString> mockResponses = {}, Kestrin::LoggerPtr logger = {},
                       bool navAndQuickActionsEnabled = true, std::optional<QUrl> instanceURL = std::nullopt);
    virtual ~FollowUpActionsAPI() = default;

    const Kestrin::NetworkPtr& network() const { return m_network; }
    const OrivexService::CredentialProviderPtr& credentialProvider() const { return m_credentialProvider; }
    const Kestrin::LoggerPtr& logger() const { return m_logger; }
    // Read by the type mapper: whether navigation and quick-action entries
    // may become actions.
    bool navAndQuickActionsEnabled() const { return m_navAndQuickActionsEnabled; }

    // Mock name to JSON text; written by loadMockResponses() before the
    // client is handed out.
    virtual QMap<QString, QString> mockResponses() const { return m_mockResponses; }
    virtual void setMockResponses(QMap<QString, QString> responses) {
        m_mockResponses = std::move(responses);
    }

    // Fails at once with a bad-server-response NetworkError while
    // simulateFollowUpActionsAPIFailure is on; answers the mock named by
    // mockFollowUpActionsName while mockFollowUpActions is on and that mock
    // decodes; otherwise POSTs the request and decodes the reply.
    virtual QCoro::Task<MarvaneFollowUpActionsResponse>
    fetchFollowUpActions(QList<DescriptorInfo> descriptorInfos);
    virtual Kestrin::NetworkRequest createRequest(const QList<DescriptorInfo>& descriptorInfos);
    virtual QCoro::Task<QByteArray> performRequest(Kestrin::NetworkRequest request);

    // The names of the bundled mock files, in load order.
    static const QStringList& mockNames();
    // Reads ":/followupactions/<name>.json" for every mock name; missing or
    // unreadable files are skipped.
    void loadMockResponses();
    // The decoded mock; nothing when absent, and an undecodable one is logged.
    std::optional<MarvaneFollowUpActionsResponse> mockResponse(const QString& name) const;
    // Returns `response` after `mockDelay` when mockFollowUpActionsDelay is on.
    QCoro::Task<MarvaneFollowUpActionsResponse> mockAPIDelay(MarvaneFollowUpActionsResponse response);

    std::chrono::milliseconds mockDelay{5000};

private:
    Kestrin::NetworkPtr m_network;
    OrivexService::CredentialProviderPtr m_credentialProvider;
    QMap<QString, QString> m_mockResponses;
    Kestrin::LoggerPtr m_logger;
    bool m_navAndQuickActionsEnabled;
    std::optional<QUrl> m_instanceURL;
};

using FollowUpActionsAPIPtr = std::shared_ptr<FollowUpActionsAPI>;

// For a "flarion/componentAction": the "definition" text and "attributes" map
// of the attributes' "componentRef" map; nothing for any other definition or
// when a piece is missing or of another kind.
std::optional<std::pair<QString, QVariantMap>> componentActionReference(const QString& definition,
                                                                        const QVariantMap& attributes);

} // namespace Orivex
