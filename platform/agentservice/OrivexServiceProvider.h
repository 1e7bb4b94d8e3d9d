#pragma once

#include "agentservice/InProcessOrivexService.h"
#include "agentservice/OrivexAuthCredentials.h"
#include "logging/Logger.h"
#include "network/Network.h"

#include <memory>
#include <optional>

namespace OrivexService {

// The agent service's provider as the kit builds it. The platform's own
// service cannot be reached from here, so its services run in process
// (InProcessOrivexService): they answer every message with an echo unless a
// test or host scripts them. Build one per client.
class OrivexServiceProvider : public InProcessServiceProvider {
public:
    OrivexServiceProvider(Kestrin::NetworkPtr network, CredentialProviderPtr credentialProvider,
                          QString orgId, std::optional<OrivexConnectionInfo> connectionInfo,
                          std::shared_ptr<OrivexServiceInstrumentationHandling> instrumentationHandler,
                          Kestrin::LoggerPtr logger, std::shared_ptr<OrivexVoiceDelegate> voiceDelegate);

    const Kestrin::NetworkPtr& network() const { return m_network; }
    const CredentialProviderPtr& credentialProvider() const { return m_credentialProvider; }
    const QString& orgId() const { return m_orgId; }
    const std::optional<OrivexConnectionInfo>& connectionInfo() const { return m_connectionInfo; }

    // Registers the device's push token for the whole process. Never fails.
    static void registerDeviceToken(const QString& token);
    // The token registered last; nothing before the first registration.
    static std::optional<QString> registeredDeviceToken();

private:
    Kestrin::NetworkPtr m_network;
    CredentialProviderPtr m_credentialProvider;
    QString m_orgId;
    std::optional<OrivexConnectionInfo> m_connectionInfo;
};

} // namespace OrivexService
