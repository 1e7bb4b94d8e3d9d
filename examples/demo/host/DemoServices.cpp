/*
 * Runs the demo chat on simulated agents: keywords in an utterance pick a recording to replay or a
 * secure form built here. DemoSession prepares a provider and a configuration, creates the client
 * from them and starts the first conversation. The provider wraps each in-process service in a
 * DemoAgentService, which takes sends and replies itself and passes session and remote
 * configuration queries to the wrapped one. The choice between recording and form travels through
 * the debug settings' streamed mock name, so that name must be set before sendMessage runs. A
 * form's id is remembered when it is sent, which lets sendReply recognise the answer.
 */
#include "DemoServices.h"

#include "agentservice/OrivexAuthCredentials.h"
#include "core/OrivexDebugSettingsModel.h"
#include "data/MockDataProvider.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace OrivexDemo {

namespace {

// One row of the keyword table. Rows are tried from the top, so a row's place decides when an
// utterance contains several keywords.
struct RecordingChoice {
    // Must be lower case, as it is compared with the lowered utterance.
    const char* keyword;
    const char* recording;
    // Only the whole word or its plural counts: "form" picks nothing in
    // "information" or "platform".
    bool wholeWord = false;
};

// Shared by the table and secureFormAnswer(), so the name recordingFor returns for a form and the
// one sendMessage compares cannot drift apart.
constexpr char kSecureFormAnswer[] = "SecureForm";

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
    {"form", kSecureFormAnswer, true},
};

// Expects text already in lower case. Without wholeWord a keyword also counts inside a longer
// word: "account" is found in "accounting", and "summar" covers both "summary" and "summarize".
bool mentions(const QString& lowered, const RecordingChoice& choice) {
    const QLatin1String keyword(choice.keyword);
    if (!choice.wholeWord)
        return lowered.contains(keyword);
    // For "form" the pattern is \bforms?\b, which takes "form" and "forms" but not "formal". The
    // Unicode option makes accented letters count as part of a word, so \b does not see a word end
    // in front of them. Escaping keeps a keyword with special characters literal.
    const QRegularExpression word(QStringLiteral("\\b%1s?\\b").arg(QRegularExpression::escape(keyword)),
                                  QRegularExpression::UseUnicodePropertiesOption);
    return word.match(lowered).hasMatch();
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Uses `name` as the identifier too, so a field's identifier is unique only if its name is. Length
// limits, options and the date setting are left for the caller to fill in.
OrivexService::ZorbFormField formField(const QString& name, const QString& label,
                                       OrivexService::ZorbFormFieldType type, int order, bool required) {
    OrivexService::ZorbFormField field;
    field.identifier = name;
    field.name = name;
    field.label = label;
    field.type = type;
    field.order = order;
    field.isRequired = required;
    return field;
}

QCoro::Task<> pauseFor(std::chrono::milliseconds duration) {
    // The timer lives in the coroutine frame and so lasts until the wait is over.
    QTimer timer;
    timer.setSingleShot(true);
    // Qt's default coarse timer may be off by 5 percent, 50 ms in a second; the precise type keeps
    // the pacing of answers even.
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration);
    co_await timer;
}

} // namespace

QString recordingFor(const QString& utterance) {
    const QString lowered = utterance.toLower();
    // Table order decides, not the order of words: "Show my account agenda" gives "Agenda", since
    // that row stands above "account". An empty utterance matches no row and falls through to
    // "Message".
    for (const RecordingChoice& choice : kRecordingChoices) {
        if (mentions(lowered, choice))
            return QLatin1String(choice.recording);
    }
    return QStringLiteral("Message");
}

QString secureFormAnswer() {
    return QLatin1String(kSecureFormAnswer);
}

// The `order` values 1 to 5 follow the sequence of the list at the end; a field put in between
// needs both adjusted.
OrivexService::ZorbForm demoSecureForm() {
    using OrivexService::ZorbFormFieldOption;
    using Type = OrivexService::ZorbFormFieldType;
    OrivexService::ZorbForm form;
    form.type = OrivexService::ZorbFormType::secure;
    form.secureFormMetadata = OrivexService::SecureFormMetadata{
        OrivexService::SecureFormTitle{QStringLiteral("Contact details")},
        OrivexService::SecureFormTitle{QStringLiteral("How can our team reach you about your case?")}};

    OrivexService::ZorbFormField name =
        formField(QStringLiteral("FullName"), QStringLiteral("Full name"), Type::text, 1, true);
    name.maxLength = 80;
    OrivexService::ZorbFormField email =
        formField(QStringLiteral("Email"), QStringLiteral("Email"), Type::email, 2, true);
    email.maxLength = 80;
    OrivexService::ZorbFormField updates =
        formField(QStringLiteral("CaseUpdates"), QStringLiteral("Send me updates about my case"),
                  Type::checkbox, 3, false);
    updates.options = QList<ZorbFormFieldOption>{{QStringLiteral("True"), QStringLiteral("true")},
                                                 {QStringLiteral("False"), QStringLiteral("false")}};
    OrivexService::ZorbFormField topic =
        formField(QStringLiteral("Topic"), QStringLiteral("Topic"), Type::choiceList, 4, true);
    topic.options = QList<ZorbFormFieldOption>{{QStringLiteral("Billing"), QStringLiteral("Billing")},
                                               {QStringLiteral("Delivery"), QStringLiteral("Delivery")},
                                               {QStringLiteral("Returns"), QStringLiteral("Returns")}};
    OrivexService::ZorbFormField callback =
        formField(QStringLiteral("CallbackDate"), QStringLiteral("Preferred callback date"), Type::datePicker,
                  5, false);
    // Asks for a date without a time of day.
    callback.isDateAndTime = false;
    // The list takes copies, so a limit or option set on a field after this line would not reach
    // the form.
    form.fields = {name, email, updates, topic, callback};
    return form;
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
    // Both modes use the same organization id; the employee one adds a made-up user, while the
    // service one identifies itself by a developer name and needs no user.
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
    // DemoSession starts the service conversation with this same name as a literal of its own;
    // change both together.
    service.esDeveloperName = QStringLiteral("Orivex_Demo_Service");
    service.organizationId = QStringLiteral("00DDEMO000000001");
    service.serviceApiURL = instanceURL;
    // Designated initialisers must follow the order in which ServiceUISettings declares its
    // members, so a new entry goes where the struct has it.
    service.serviceUISettings = ServiceUISettings{.downloadTranscript = true,
                                                  .endConversation = true,
                                                  .validationFailureChunkEnabled = true,
                                                  .useWelcomeUtterances = false,
                                                  .showQueueStatus = true,
                                                  .enableVideoUpload = true,
                                                  .secureForms = true,
                                                  .enableAudioUpload = true};
    // Goes together with the unverified authorization below: no user is signed in here.
    service.userVerificationRequired = false;
    service.authorizationMethod = OrivexService::AuthorizationMethod::unverified();
    return OrivexMode::serviceAgent(service);
}

Orivex::OrivexConfiguration demoConfiguration(const Orivex::OrivexMode& mode,
                                              const OrivexService::CredentialProviderPtr& credentials) {
    // The mode is resolved into a plain configuration first, because the changes below need fields
    // to write to. DemoSession wraps the result into a mode again.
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
    // insert() replaces an existing value, so both flags end up true whatever the mode brought
    // along.
    internalFlags.insert(QStringLiteral("enableVideoUpload"), true);
    internalFlags.insert(QStringLiteral("enableAudioUpload"), true);
    // The internal flags go in through the constructor, so the settings are built anew. The other
    // six values are read from the old object before the assignment replaces it; one left out here
    // would lose what was set above.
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
    // This copy stays in the coroutine frame and keeps the wrapped service alive while its answer
    // is awaited.
    const OrivexService::OrivexServicingPtr service = orivexService();
    if (!service)
        co_return std::nullopt;
    co_return co_await service->getRemoteConfiguration();
}

// Without a wrapped service there is no session, and the result is empty.
std::optional<QString> DemoAgentService::getCurrentSessionId() const {
    return orivexService() ? orivexService()->getCurrentSessionId() : std::nullopt;
}

std::optional<OrivexService::OrivexSessionInfo> DemoAgentService::getCurrentSessionInfo() const {
    return orivexService() ? orivexService()->getCurrentSessionInfo() : std::nullopt;
}

// A wanted failure goes to the simulated service even while the form is chosen, so failures can be
// tried out under any name.
QCoro::Task<> DemoAgentService::sendMessage(OrivexService::OrivexUtterance utterance) {
    if (returnFailure() ||
        Orivex::OrivexDebugSettingsModel::current().streamedMockName() != secureFormAnswer()) {
        co_await SimulatedOrivexService::sendMessage(std::move(utterance));
        co_return;
    }
    OrivexService::FormMessage form{newId(), demoSecureForm()};
    // Noted before the first event goes out, since the user may answer while publish() is still
    // pausing. Ids are not removed, so a second reply to the same form is treated as the first
    // was.
    m_sentForms.insert(form.id);
    QList<OrivexService::AbstractResponseMessage> answer{
        form, OrivexService::EndOfTurnMessage{newId(), std::nullopt}};
    co_await publish(std::move(answer));
}

QCoro::Task<> DemoAgentService::sendReply(QList<OrivexService::SourceTypeMessage> reply, QString replyToId) {
    // Both conditions count: the id must belong to a form sent by this very object, and at least
    // one value must be of the secure-form type. An empty reply fails the second and goes to the
    // simulated service. The check runs before `reply` is moved away.
    const bool answersSentForm =
        m_sentForms.contains(replyToId) &&
        std::any_of(reply.cbegin(), reply.cend(), [](const OrivexService::SourceTypeMessage& value) {
            return value.type == OrivexService::SourceTypeMessage::secureFormType();
        });
    if (!answersSentForm) {
        co_await SimulatedOrivexService::sendReply(std::move(reply), std::move(replyToId));
        co_return;
    }
    // The content of the values is not examined, so every reply that gets here is accepted. The
    // result carries the form's id in both fields, which ties it to the form that was sent.
    OrivexService::FormResultMessage result;
    result.id = newId();
    result.formId = replyToId;
    result.inReplyToEntryId = replyToId;
    result.success = true;
    QList<OrivexService::AbstractResponseMessage> answer{
        OrivexService::FormResponseMessage{newId(), replyToId}, result,
        OrivexService::EndOfTurnMessage{newId(), std::nullopt}};
    co_await publish(std::move(answer));
}

// Takes the list by value, so the messages live in the coroutine frame across the pauses.
QCoro::Task<> DemoAgentService::publish(QList<OrivexService::AbstractResponseMessage> messages) {
    const QString origin = newId();
    const QString trace = newId();
    // Copied into the frame so that it can be tested without touching `this`, which may be gone
    // after a pause.
    const std::weak_ptr<int> alive = m_alive;
    qint64 offset = 0;
    for (const OrivexService::AbstractResponseMessage& message : std::as_const(messages)) {
        // The events of one answer share origin and trace and differ in the offset: a form answer
        // uses 0 and 1, the reply to a form 0, 1 and 2.
        eventPublisher()->send(OrivexService::OrivexEvent(QDateTime::currentMSecsSinceEpoch(), origin, trace,
                                                          offset++, message));
        const double scaled = static_cast<double>(pauseAfter(message).count()) * pauseScale();
        // Rounded to whole milliseconds, halves away from zero: 250 at a scale of 0.5 waits 125,
        // and 125 waits 63.
        co_await pauseFor(std::chrono::milliseconds(std::llround(scaled)));
        // Has to come right after the pause: the next round calls members of the service, which
        // may have been destroyed in the meantime.
        if (alive.expired())
            co_return;
    }
}

std::shared_ptr<OrivexService::OrivexServicing> DemoServiceProvider::orivexServiceFor(QString agentId) {
    // The qualified call reaches the base class directly; an unqualified one would come back to
    // this override and never end.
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
    // The delay is captured by value, so the configurator does not depend on the constructor's
    // parameter still being there.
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
    // Runs last before the configuration is moved into the client, so it can override every
    // setting made above; an empty function is skipped.
    if (adjust)
        adjust(configuration);
    m_client = std::make_unique<OrivexClient>(credentials, OrivexMode::fullConfig(std::move(configuration)),
                                              nullptr, nullptr, clientOptions);

    m_started = employee ? m_client->startOrivexConversation()
                         : m_client->startOrivexConversationForESDeveloperName(
                               QStringLiteral("Orivex_Demo_Service"), std::nullopt);
    // Needs the conversation just started, which is dereferenced here without a null check. The
    // lookup may yield null, so users of conversation() have to test it.
    m_conversation = m_client->registeredConversation(*m_started);
}

// Both conversation handles are released before the client that made them. Left to the members'
// own order, m_conversation would go before m_started.
DemoSession::~DemoSession() {
    m_started.reset();
    m_conversation.reset();
    m_client.reset();
}

} // namespace OrivexDemo
