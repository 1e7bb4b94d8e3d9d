#pragma once

#include "agentservice/OrivexAuthCredentials.h"
#include "agentservice/ServiceRecords.h"
#include "client/OrivexHostHooks.h"
#include "core/OrivexFeatureFlagSettings.h"
#include "core/OrivexInstrumentation.h"
#include "data/OrivexDataProviding.h"
#include "logging/Logger.h"
#include "navigation/Navigation.h"
#include "network/Network.h"
#include "user/User.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace Orivex {

struct ServiceAgentConfiguration;
struct EmployeeAgentConfiguration;

// Everything a client needs to talk to agents, resolved once from an
// OrivexMode and never changed afterwards. A plain value: the client keeps
// one, and the registry and every manager copy what they need of it.
struct OrivexConfiguration {
    // Every argument is stored as given; an absent `kestrinNetwork` becomes an
    // OrivexNetworkImpl that logs through `kestrinLogger` and resolves
    // relative paths against `forceConfigEndpoint`.
    OrivexConfiguration(Kestrin::User user, std::optional<QList<OrivexService::AgentInfo>> availableAgents,
                        OrivexCopyingPtr orivexCopier, bool enableDebugSettings, QString forceConfigEndpoint,
                        OrivexDataProvidingPtr dataProvider, OrivexImageProvidingPtr imageProvider,
                        OrivexInstrumentationHandlerPtr instrumentationHandler,
                        OrivexFeatureFlagSettings orivexFeatureFlagSettings,
                        std::optional<OrivexService::OrivexConnectionInfo> orivexConnectionInfo,
                        Kestrin::NetworkPtr kestrinNetwork, Kestrin::NavigationPtr kestrinNavigation,
                        Kestrin::LoggerPtr kestrinLogger, OrivexReadbackHandlerPtr ttsVoiceProvider,
                        OrivexSpeechTranscriberPtr speechRecognizer, OrivexThemeManagingPtr themeManager,
                        std::optional<QString> serviceApiURL, bool userVerificationRequired,
                        std::optional<OrivexService::AuthorizationMethod> authorizationMethod);

    Kestrin::User user;
    bool enableDebugSettings;
    OrivexFeatureFlagSettings orivexFeatureFlagSettings;
    std::optional<QList<OrivexService::AgentInfo>> availableAgents;
    // The platform instance URL.
    QString forceConfigEndPoint;
    std::optional<OrivexService::OrivexConnectionInfo> orivexConnectionInfo;
    OrivexDataProvidingPtr dataProvider;
    OrivexImageProvidingPtr imageProvider;
    OrivexCopyingPtr orivexCopier;
    OrivexInstrumentationHandlerPtr instrumentationHandler;
    // Never null once constructed.
    Kestrin::NetworkPtr kestrinNetwork;
    Kestrin::NavigationPtr kestrinNavigation;
    Kestrin::LoggerPtr kestrinLogger;
    OrivexReadbackHandlerPtr ttsVoiceProvider;
    OrivexSpeechTranscriberPtr speechRecognizer;
    OrivexThemeManagingPtr themeManager;
    std::optional<QString> serviceApiURL;
    bool userVerificationRequired;
    std::optional<OrivexService::AuthorizationMethod> authorizationMethod;

    const QString& forceConfigEndpoint() const { return forceConfigEndPoint; }

    // The authorisation of service-agent sessions: the configured method, or
    // the unverified one when none is configured.
    OrivexService::AuthorizationMethod effectiveAuthorizationMethod() const;

    static OrivexConfiguration forServiceAgent(const ServiceAgentConfiguration& configuration,
                                               OrivexThemeManagingPtr themeManager);
    static OrivexConfiguration forEmployeeAgent(const EmployeeAgentConfiguration& configuration,
                                                OrivexService::CredentialProviderPtr credentialProvider,
                                                OrivexThemeManagingPtr themeManager);
};

// The eight switches of a service-agent chat; each becomes the internal
// feature flag of the same name.
struct ServiceUISettings {
    bool downloadTranscript = false;
    bool endConversation = false;
    bool validationFailureChunkEnabled = false;
    bool useWelcomeUtterances = false;
    bool showQueueStatus = false;
    bool enableVideoUpload = false;
    bool secureForms = false;
    bool enableAudioUpload = false;

    // Flag key to value, exactly the eight keys.
    QHash<QString, bool> internalFlags() const;

    bool operator==(const ServiceUISettings&) const = default;
};

// A customer talking to a service agent of an embedded-service deployment.
struct ServiceAgentConfiguration {
    // Not read by the builder: the host names the deployment again when it
    // starts a service conversation.
    QString esDeveloperName;
    QString organizationId;
    QString serviceApiURL;
    ServiceUISettings serviceUISettings;
    bool userVerificationRequired = false;
    OrivexService::AuthorizationMethod authorizationMethod;
};

// A signed-in employee talking to the organisation's agents.
struct EmployeeAgentConfiguration {
    Kestrin::User user;
    QString forceConfigEndpoint;
};

// How a host describes what the client should talk to.
struct OrivexMode {
    std::variant<OrivexConfiguration, ServiceAgentConfiguration, EmployeeAgentConfiguration> value;

    static OrivexMode fullConfig(OrivexConfiguration configuration) { return {std::move(configuration)}; }
    static OrivexMode serviceAgent(ServiceAgentConfiguration configuration) {
        return {std::move(configuration)};
    }
    static OrivexMode employeeAgent(EmployeeAgentConfiguration configuration) {
        return {std::move(configuration)};
    }

    // A full configuration unchanged (the two arguments are not used); the
    // matching builder otherwise.
    OrivexConfiguration resolve(const OrivexService::CredentialProviderPtr& credentialProvider,
                                const OrivexThemeManagingPtr& themeManager) const;
};

// The kit's own logger for configurations it builds itself. Every line goes
// to the "orivex.client" logging category at one level, whatever level it was
// logged with, so hosts filter it with QT_LOGGING_RULES like any Qt output.
class OrivexLogger : public Kestrin::Logger {
public:
    using Kestrin::Logger::log;
    void log(const QString& message, Kestrin::LogLevel level, const char* category) override;
};

// A bot and its session as the platform describes them in JSON. Nothing in
// the kit creates or reads one; hosts decode it from their own payloads.
struct OrivexBotInfo {
    QString botId;
    std::optional<QString> sessionId;
    // Always false: decoding ignores the key.
    bool isMultiSession = false;

    // Requires "botId" (a text); reads "sessionId" when present. Throws
    // JSONDecodingError otherwise.
    static OrivexBotInfo fromJson(const QJsonValue& json);
    static OrivexBotInfo decode(const QByteArray& data);
    // "botId", then "sessionId" only when present, then "isMultiSession".
    QJsonObject toJson() const;
    QByteArray encode() const;

    bool operator==(const OrivexBotInfo&) const = default;

private:
    OrivexBotInfo() = default;
};

} // namespace Orivex
