#include "agentservice/OrivexServiceProvider.h"

#include <QMutex>
#include <QMutexLocker>

namespace OrivexService {

namespace {

struct TokenSlot {
    QMutex mutex;
    std::optional<QString> token;
};

TokenSlot& tokenSlot() {
    static TokenSlot slot;
    return slot;
}

} // namespace

OrivexServiceProvider::OrivexServiceProvider(
    Kestrin::NetworkPtr network, CredentialProviderPtr credentialProvider, QString orgId,
    std::optional<OrivexConnectionInfo> connectionInfo,
    std::shared_ptr<OrivexServiceInstrumentationHandling> instrumentationHandler, Kestrin::LoggerPtr logger,
    std::shared_ptr<OrivexVoiceDelegate> voiceDelegate)
    : InProcessServiceProvider(std::move(instrumentationHandler), voiceDelegate, std::move(logger))
    , m_network(std::move(network))
    , m_credentialProvider(std::move(credentialProvider))
    , m_orgId(std::move(orgId))
    , m_connectionInfo(std::move(connectionInfo)) {}

void OrivexServiceProvider::registerDeviceToken(const QString& token) {
    QMutexLocker lock(&tokenSlot().mutex);
    tokenSlot().token = token;
}

std::optional<QString> OrivexServiceProvider::registeredDeviceToken() {
    QMutexLocker lock(&tokenSlot().mutex);
    return tokenSlot().token;
}

} // namespace OrivexService
