#pragma once

#include "agentservice/OrivexAuthCredentials.h"
#include "agentservice/OrivexServiceProviding.h"
#include "logging/Logger.h"
#include "network/Network.h"

#include <memory>
#include <optional>

namespace OrivexService {

// The platform's own provider, which a client builds when its host hands it
// none. The platform's agent service cannot be reached from this build, so
// the provider says so instead of answering: the agent fetch and every
// request of the services it makes fail with OrivexError NotConnected (whose
// text names the remedy, `unavailableError()`), each failure is logged as an
// error, bot options are an empty list and the services' event streams stay
// silent. Nothing ever answers in the agent's place. A host (or a test, the
// demo) gives the client a provider of its own instead.
class OrivexServiceProvider : public OrivexServiceProviding {
public:
    OrivexServiceProvider(Kestrin::NetworkPtr network, CredentialProviderPtr credentialProvider,
                          QString orgId, std::optional<OrivexConnectionInfo> connectionInfo,
                          std::shared_ptr<OrivexServiceInstrumentationHandling> instrumentationHandler,
                          Kestrin::LoggerPtr logger, std::shared_ptr<OrivexVoiceDelegate> voiceDelegate);

    const Kestrin::NetworkPtr& network() const { return m_network; }
    const CredentialProviderPtr& credentialProvider() const { return m_credentialProvider; }
    const QString& orgId() const { return m_orgId; }
    const std::optional<OrivexConnectionInfo>& connectionInfo() const { return m_connectionInfo; }
    const std::shared_ptr<OrivexServiceInstrumentationHandling>& instrumentationHandler() const {
        return m_instrumentationHandler;
    }
    const Kestrin::LoggerPtr& logger() const { return m_logger; }
    const std::shared_ptr<OrivexVoiceDelegate>& voiceDelegate() const { return m_voiceDelegate; }

    // The error every call of this provider and of its services fails with.
    static OrivexError unavailableError();

    // Throws `unavailableError()`.
    QCoro::Task<QList<AgentInfo>> getAvailableAgents(std::optional<QStringList> agentTypes,
                                                     std::optional<QString> appName) override;
    // A new service whose calls fail with `unavailableError()`.
    std::shared_ptr<OrivexServicing> orivexServiceFor(QString agentId) override;
    std::shared_ptr<OrivexServicing> serviceAgentFor(ServiceAgentConfig config) override;

    // Registers the device's push token for the whole process. Never fails.
    static void registerDeviceToken(const QString& token);
    // The token registered last; nothing before the first registration.
    static std::optional<QString> registeredDeviceToken();

private:
    Kestrin::NetworkPtr m_network;
    CredentialProviderPtr m_credentialProvider;
    QString m_orgId;
    std::optional<OrivexConnectionInfo> m_connectionInfo;
    std::shared_ptr<OrivexServiceInstrumentationHandling> m_instrumentationHandler;
    Kestrin::LoggerPtr m_logger;
    std::shared_ptr<OrivexVoiceDelegate> m_voiceDelegate;
};

} // namespace OrivexService
