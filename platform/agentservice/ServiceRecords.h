#pragma once

#include "agentservice/AbstractResponseMessage.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <optional>

// Records of agent discovery, session set-up and configuration.
namespace OrivexService {

// An agent the signed-in user can talk to. Two agents are the same agent
// exactly when their `agentId`s are equal; the other fields are ignored by ==.
struct AgentInfo {
    std::optional<QString> agentType;
    QString agentId;
    std::optional<QString> description;
    QString label;
    std::optional<bool> isDefault;
    std::optional<bool> stopRecPrompts;
    std::optional<bool> stopWelcomePrompts;

    AgentInfo() = default;
    AgentInfo(std::optional<QString> agentType_, QString agentId_, std::optional<QString> description_,
              QString label_, std::optional<bool> isDefault_ = std::nullopt,
              std::optional<bool> stopRecPrompts_ = std::nullopt,
              std::optional<bool> stopWelcomePrompts_ = std::nullopt)
        : agentType(std::move(agentType_))
        , agentId(std::move(agentId_))
        , description(std::move(description_))
        , label(std::move(label_))
        , isDefault(isDefault_)
        , stopRecPrompts(stopRecPrompts_)
        , stopWelcomePrompts(stopWelcomePrompts_) {}

    bool operator==(const AgentInfo& other) const { return agentId == other.agentId; }
};

// What an answer may be streamed as. Raw values "Text" and "FlarionChunk".
enum class StreamingCapability { Text, FlarionChunk };

QString streamingCapabilityRawValue(StreamingCapability capability);
std::optional<StreamingCapability> streamingCapabilityFromRawValue(const QString& raw);

struct StartSessionRequest {
    using ChunkType = StreamingCapability;
};

// The answer to a session start: the session's id and, for a resumed
// session, its history.
struct StartSessionResponse {
    QString sessionId;
    QList<AbstractResponseMessage> messages;

    bool operator==(const StartSessionResponse&) const = default;
};

struct OrivexSessionInfo {
    QString sessionId;
    std::optional<QString> agentId;
    qint64 startedAt = 0; // milliseconds since 1970

    bool operator==(const OrivexSessionInfo&) const = default;
};

// A conversation of the user with a service agent, for resuming it.
struct RecentConversation {
    QString sessionId;
    std::optional<QString> title;
    std::optional<QString> lastMessage;
    qint64 lastActivityTimestamp = 0; // milliseconds since 1970

    bool operator==(const RecentConversation&) const = default;
};

// An option of the agent's own menu.
struct BotOption {
    QString id;
    QString title;

    bool operator==(const BotOption&) const = default;
};

// The remote configuration of the messaging client; only the transcript
// setting is read.
struct OlvoRemoteConfiguration {
    struct TranscriptConfiguration {
        bool allowTranscriptDownload = false;
        bool operator==(const TranscriptConfiguration&) const = default;
    };
    TranscriptConfiguration transcriptConfiguration;

    bool operator==(const OlvoRemoteConfiguration&) const = default;
};

// How sessions with a service agent are authorised: anonymously, or with an
// identity token of a verified user.
struct AuthorizationMethod {
    enum class Kind { unverified, verified };
    Kind kind = Kind::unverified;
    std::optional<QString> identityToken; // only for `verified`

    static AuthorizationMethod unverified() { return {}; }
    static AuthorizationMethod verified(QString token) { return {Kind::verified, std::move(token)}; }

    bool operator==(const AuthorizationMethod&) const = default;
};

// The deployment of an embedded service that a service agent belongs to.
struct ServiceAgentConfig {
    QString esDeveloperName;
    QString organizationId;
    QString serviceApiURL;
    bool userVerificationRequired = false;
    AuthorizationMethod authorizationMethod;

    ServiceAgentConfig() = default;
    ServiceAgentConfig(QString esDeveloperName_, QString organizationId_, QString serviceApiURL_,
                       bool userVerificationRequired_, AuthorizationMethod authorizationMethod_)
        : esDeveloperName(std::move(esDeveloperName_))
        , organizationId(std::move(organizationId_))
        , serviceApiURL(std::move(serviceApiURL_))
        , userVerificationRequired(userVerificationRequired_)
        , authorizationMethod(std::move(authorizationMethod_)) {}

    bool operator==(const ServiceAgentConfig&) const = default;
};

// Connection settings of the agent service.
struct OrivexConnectionInfo {
    std::optional<QUrl> endpoint;             // replaces the platform's own endpoint when set
    QMap<QString, QString> additionalHeaders; // sent with every request to the platform
    double timeoutInterval = 60.0;            // seconds

    bool operator==(const OrivexConnectionInfo&) const = default;
};

} // namespace OrivexService

Q_DECLARE_METATYPE(OrivexService::AgentInfo)
Q_DECLARE_METATYPE(OrivexService::StartSessionResponse)
Q_DECLARE_METATYPE(OrivexService::RecentConversation)
Q_DECLARE_METATYPE(OrivexService::BotOption)
