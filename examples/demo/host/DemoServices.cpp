#include "DemoServices.h"

#include "agentservice/OrivexAuthCredentials.h"
#include "data/MockDataProvider.h"

namespace OrivexDemo {

namespace {

struct RecordingChoice {
    const char* keyword;
    const char* recording;
};

// Words of an utterance that pick the recorded answer the simulated service
// replays for it; the first match wins.
constexpr RecordingChoice kRecordingChoices[] = {
    {"agenda", "Agenda"},
    {"account", "RecordList"},
    {"record", "RecordList"},
    {"pipeline", "Markdown"},
    {"summar", "Markdown"},
    {"phone", "ValidationFailure"},
    {"mobile", "ValidationFailure"},
    {"personal", "ValidationFailure"},
};

} // namespace

QString recordingFor(const QString& utterance) {
    const QString lowered = utterance.toLower();
    for (const RecordingChoice& choice : kRecordingChoices) {
        if (lowered.contains(QLatin1String(choice.keyword)))
            return QLatin1String(choice.recording);
    }
    return QStringLiteral("Message");
}

QList<OrivexService::AgentInfo> demoAgents() {
    const auto type = QStringLiteral("EinsteinCopilot");
    return {OrivexService::AgentInfo(type, QStringLiteral("orivex-agent"),
                                     QStringLiteral("Answers questions about your accounts and meetings"),
                                     QStringLiteral("Orivex Agent"), true, false, false),
            OrivexService::AgentInfo(type, QStringLiteral("sales-coach"),
                                     QStringLiteral("Helps you prepare for customer meetings"),
                                     QStringLiteral("Sales Coach"), false, false, false),
            OrivexService::AgentInfo(type, QStringLiteral("service-desk"),
                                     QStringLiteral("Opens and follows up support cases"),
                                     QStringLiteral("Service Desk"), false, false, false)};
}

Orivex::OrivexMode demoMode(bool employee, const QString& instanceURL) {
    using namespace Orivex;
    if (employee) {
        Kestrin::User user;
        user.userId = QStringLiteral("005DEMO000000001");
        user.org = Kestrin::Org{QStringLiteral("00DDEMO000000001"), false};
        user.username = QStringLiteral("demo.user@example.com");
        user.displayName = QStringLiteral("Demo User");
        user.firstName = QStringLiteral("Demo");
        return OrivexMode::employeeAgent(EmployeeAgentConfiguration{user, instanceURL});
    }
    ServiceAgentConfiguration service;
    service.esDeveloperName = QStringLiteral("Orivex_Demo_Service");
    service.organizationId = QStringLiteral("00DDEMO000000001");
    service.serviceApiURL = instanceURL;
    service.serviceUISettings = ServiceUISettings{.downloadTranscript = true,
                                                  .endConversation = true,
                                                  .validationFailureChunkEnabled = true,
                                                  .useWelcomeUtterances = false,
                                                  .showQueueStatus = true,
                                                  .enableVideoUpload = true,
                                                  .secureForms = true,
                                                  .enableAudioUpload = true};
    service.userVerificationRequired = false;
    service.authorizationMethod = OrivexService::AuthorizationMethod::unverified();
    return OrivexMode::serviceAgent(service);
}

Orivex::OrivexConfiguration demoConfiguration(const Orivex::OrivexMode& mode,
                                              const OrivexService::CredentialProviderPtr& credentials) {
    Orivex::OrivexConfiguration configuration = mode.resolve(credentials, nullptr);
    configuration.enableDebugSettings = true;
    Orivex::OrivexFeatureFlagSettings& flags = configuration.orivexFeatureFlagSettings;
    flags.enableMultiModalInput = true;
    flags.enablePDFFileUpload = true;
    flags.multiAgent = true;
    // Video and audio attachments are internal flags: the service-agent
    // builder takes them from the service's UI settings above; an
    // employee-agent configuration starts without any.
    QHash<QString, bool> internalFlags = flags.internalFlags();
    internalFlags.insert(QStringLiteral("enableVideoUpload"), true);
    internalFlags.insert(QStringLiteral("enableAudioUpload"), true);
    flags = Orivex::OrivexFeatureFlagSettings(
        flags.enableMultiModalInput, flags.enablePDFFileUpload, flags.multiAgent, flags.shouldBlockMicrophone,
        flags.enableVoice, flags.enableOnboarding, std::move(internalFlags));
    configuration.dataProvider = std::make_shared<Orivex::MockDataProvider>();
    return configuration;
}

DemoAgentService::DemoAgentService(OrivexService::OrivexServicingPtr service)
    : SimulatedOrivexService(std::move(service)) {}

QCoro::Task<std::optional<OrivexService::OlvoRemoteConfiguration>>
DemoAgentService::getRemoteConfiguration() {
    const OrivexService::OrivexServicingPtr service = orivexService();
    if (!service)
        co_return std::nullopt;
    co_return co_await service->getRemoteConfiguration();
}

std::optional<QString> DemoAgentService::getCurrentSessionId() const {
    return orivexService() ? orivexService()->getCurrentSessionId() : std::nullopt;
}

std::optional<OrivexService::OrivexSessionInfo> DemoAgentService::getCurrentSessionInfo() const {
    return orivexService() ? orivexService()->getCurrentSessionInfo() : std::nullopt;
}

std::shared_ptr<OrivexService::OrivexServicing> DemoServiceProvider::orivexServiceFor(QString agentId) {
    return std::make_shared<DemoAgentService>(InProcessServiceProvider::orivexServiceFor(std::move(agentId)));
}

std::shared_ptr<OrivexService::OrivexServicing>
DemoServiceProvider::serviceAgentFor(OrivexService::ServiceAgentConfig config) {
    return std::make_shared<DemoAgentService>(InProcessServiceProvider::serviceAgentFor(std::move(config)));
}

DemoSession::DemoSession(bool employee, const QString& instanceURL,
                         const std::function<void(Orivex::OrivexConfiguration&)>& adjust, int eventDelayMs) {
    using namespace Orivex;
    // The in-process service opens sessions and would answer with an echo;
    // the demo's agent service wrapped around it answers the utterances from
    // the recordings, for every agent, also one switched to in the window.
    // It allows the transcript download and offers several agents.
    auto provider = std::make_shared<DemoServiceProvider>();
    provider->setServiceConfigurator([eventDelayMs](OrivexService::InProcessOrivexService& service) {
        service.setEventDelay(eventDelayMs);
        OrivexService::OlvoRemoteConfiguration remote;
        remote.transcriptConfiguration.allowTranscriptDownload = true;
        service.setRemoteConfiguration(remote);
    });
    provider->setAgents(demoAgents());

    auto credentials = std::make_shared<OrivexService::StaticCredentialProvider>(
        QMap<QString, QString>{{QStringLiteral("Authorization"), QStringLiteral("Bearer demo-token")}});
    OrivexClient::Options clientOptions;
    clientOptions.serviceProvider = provider;
    OrivexConfiguration configuration = demoConfiguration(demoMode(employee, instanceURL), credentials);
    if (adjust)
        adjust(configuration);
    m_client = std::make_unique<OrivexClient>(credentials, OrivexMode::fullConfig(std::move(configuration)),
                                              nullptr, nullptr, clientOptions);

    m_started = employee ? m_client->startOrivexConversation()
                         : m_client->startOrivexConversationForESDeveloperName(
                               QStringLiteral("Orivex_Demo_Service"), std::nullopt);
    m_conversation = m_client->registeredConversation(*m_started);
}

DemoSession::~DemoSession() {
    m_started.reset();
    m_conversation.reset();
    m_client.reset();
}

} // namespace OrivexDemo
