/*
 * Lets a test run a real client against a scripted service and watch what comes out.
 * `ClientHarness` builds a configuration, credentials and a type-mapper factory, hands them to the
 * client with an in-process provider, and opens conversations on it. A `Recorder` attached to such
 * a conversation collects what it emits, while the wait helpers run the event loop until a
 * condition holds or time is up. The remaining functions make messages and events to feed in, or
 * flatten a conversation into strings to compare.
 */
#pragma once

// Shared pieces of the client tests: the test kit's FakeTypeMapping as the
// client's type mapper, configurations, and a client wired to an in-process
// agent service with an instrumentation recorder.

#include "agentservice/inprocess/InProcessOrivexService.h"
#include "client/OrivexClient.h"
#include "core/OrivexDebugSettingsModel.h"
#include "engine/ConversationManager.h"
#include "logging/Logger.h"
#include "support/Await.h"
#include "support/FakeTypeMapping.h"
#include "support/RecordingInstrumentation.h"
#include "typemapping/TypeMapping.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

namespace ClientTestKit {

using namespace Orivex;
using namespace OrivexService;
using namespace Qt::StringLiterals;

inline ConversationService::TypeMapperFactory echoMapperFactory() {
    // All three arguments are ignored and each call makes a new mapper, so this factory shares no
    // mapper state between callers.
    return [](std::shared_ptr<TypeMappingAPI>, std::shared_ptr<FollowUpActionsAPI>,
              OrivexInstrumentationHandlerPtr) -> std::shared_ptr<TypeMapping> {
        return std::make_shared<FakeTypeMapping>();
    };
}

// The platform instance of the test configurations: a loopback port where
// nothing listens, so a request the kit makes on its own (recommended
// utterances after an answer) fails at once and never leaves the machine.
inline const QString kInstanceURL = QStringLiteral("http://127.0.0.1:9");

// Only the internal flags can vary; the six fixed switches stay off in every test configuration.
inline OrivexFeatureFlagSettings flags(QHash<QString, bool> internal = {}) {
    return OrivexFeatureFlagSettings(false, false, false, false, false, false, std::move(internal));
}

// `firstName` and `avatarURL` are left unset, so code under test meets a user without the optional
// details.
inline Kestrin::User employee() {
    Kestrin::User user;
    user.userId = u"005xx"_s;
    user.org = Kestrin::Org{u"00Dxx"_s, false};
    user.username = u"ada@example.test"_s;
    user.displayName = u"Ada"_s;
    return user;
}

// An aggregate with defaults: a test names just the values it changes, in declaration order if it
// uses designated initialisers.
struct ConfigurationValues {
    std::optional<QList<AgentInfo>> availableAgents;
    QHash<QString, bool> internalFlags;
    std::optional<QString> serviceApiURL;
    bool userVerificationRequired = false;
    std::optional<AuthorizationMethod> authorizationMethod;
};

inline OrivexConfiguration fullConfiguration(Kestrin::LoggerPtr logger,
                                             OrivexInstrumentationHandlerPtr handler,
                                             ConfigurationValues values = {}) {
    // Arguments are matched by position alone. A `nullptr` converts to many pointer types, so a
    // shifted one can still compile; check the order against the constructor when adding a
    // parameter.
    return OrivexConfiguration(employee(), values.availableAgents, nullptr, false, kInstanceURL, nullptr,
                               nullptr, std::move(handler), flags(values.internalFlags), std::nullopt,
                               nullptr, nullptr, std::move(logger), nullptr, nullptr, nullptr,
                               values.serviceApiURL, values.userVerificationRequired,
                               values.authorizationMethod);
}

inline std::shared_ptr<CredentialProviderPtr::element_type> credentials() {
    return std::make_shared<StaticCredentialProvider>(
        QMap<QString, QString>{{u"Authorization"_s, u"Bearer t"_s}});
}

// A client on an in-process provider that the test scripts.
struct ClientHarness {
    // Kept here as well as in the client's options, so a test can go on reaching the service
    // through `service()`.
    std::shared_ptr<InProcessServiceProvider> provider;
    std::shared_ptr<Kestrin::MemoryLogger> logger = std::make_shared<Kestrin::MemoryLogger>();
    std::shared_ptr<RecordingInstrumentationHandler> instrumentation =
        std::make_shared<RecordingInstrumentationHandler>();
    std::unique_ptr<OrivexClient> client;

    // Passing a provider lets a test prepare it before the client exists, or share one between
    // harnesses; null gets a fresh one.
    explicit ClientHarness(ConfigurationValues values = {},
                           std::shared_ptr<InProcessServiceProvider> serviceProvider = nullptr) {
        provider =
            serviceProvider ? std::move(serviceProvider) : std::make_shared<InProcessServiceProvider>();
        OrivexClient::Options options;
        options.serviceProvider = provider;
        options.typeMapperFactory = echoMapperFactory();
        // The logger and the recorder given to the client are the harness's own objects, so a test
        // reads from these fields what the client wrote.
        client = std::make_unique<OrivexClient>(
            credentials(), OrivexMode::fullConfig(fullConfiguration(logger, instrumentation, values)),
            nullptr, nullptr, std::move(options));
    }

    // The client goes first, while the provider, logger and instrumentation fields still exist,
    // whatever order the fields are declared in.
    ~ClientHarness() { client.reset(); }

    // The result is null when the client returns none or one of another conversation type, so
    // check it before use. Passing `std::nullopt` as the agent is not the same as omitting it,
    // which selects "orivex-agent".
    QSharedPointer<OrivexConversation> start(std::optional<QString> agentId = u"orivex-agent"_s,
                                             std::optional<QString> sessionId = std::nullopt) {
        return qSharedPointerDynamicCast<OrivexConversation>(
            client->startOrivexConversation(agentId, sessionId));
    }

    QSharedPointer<OrivexConversation> startService(const QString& name,
                                                    std::optional<QString> sessionId = std::nullopt) {
        return qSharedPointerDynamicCast<OrivexConversation>(
            client->startOrivexConversationForESDeveloperName(name, sessionId));
    }

    // Asked of the provider on each call, not cached; a test with several conversations should
    // keep the pointer it needs.
    std::shared_ptr<InProcessOrivexService> service() const { return provider->lastService(); }
};

// The check reads the present state only, so one entered and left between two checks is missed;
// `Recorder` keeps such passing states.
inline bool waitForState(const QSharedPointer<OrivexConversation>& conversation,
                         OrivexConversationState state, int timeoutMs = 5000) {
    return spinUntil([&] { return conversation->conversationState() == state; }, timeoutMs);
}

// Waits until the conversation is active with nothing queued or in flight
// and no answer streaming: the service has sent everything, and its manager
// has handled it, delivered any update it held back and finished refreshing
// the recommended utterances, so nothing of the answer arrives after the wait
// or outlives the test.
inline bool waitUntilIdle(const QSharedPointer<OrivexConversation>& conversation,
                          const std::shared_ptr<InProcessOrivexService>& service, int timeoutMs = 5000) {
    return spinUntil(
        [&] {
            // Fetched again at each check. A manager of another type casts to null, and its
            // settled test is then skipped, as is the event count when `service` is null.
            const auto manager =
                std::dynamic_pointer_cast<ConversationManager>(conversation->conversationManager());
            // The conditions must hold together in one check: an active conversation with an empty
            // queue but one pending service event keeps waiting.
            return conversation->conversationState() == OrivexConversationState::Active &&
                   conversation->utteranceQueue().isEmpty() && !conversation->isProcessingQueue() &&
                   (!service || service->pendingEventCount() == 0) && (!manager || manager->isSettled());
        },
        timeoutMs);
}

// Runs for the whole span even when nothing happens, which suits checking that something does not
// arrive. Each pass handles events for about 5 ms at most, so with 20 a pass begun at 19 may end
// near 24, or later if a handler is slow. Zero or less processes nothing.
inline void processEventsFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Records what a conversation publishes, in order: "state:<name>",
// "append:<index>", "replace:<index>", "reset".
class Recorder : public QObject {
public:
    // State and message changes share this one list, so their relative order can be compared;
    // system, status and delivery events go only to their own lists.
    QStringList log;
    QList<OrivexConversationState> states;
    QList<OrivexEvent> systemEvents;
    QList<OrivexEvent> statusEvents;
    QList<MessageDeliveryStatusEvent> deliveries;

    // Signals emitted before construction are lost, so create the recorder before the action under
    // test. `this` is the context of every connection, which therefore ends with the recorder; the
    // conversation is not kept alive by it.
    explicit Recorder(OrivexConversation* conversation) {
        connect(conversation, &AgentConversation::conversationStateChanged, this,
                [this](OrivexConversationState s) {
                    states.append(s);
                    log.append(u"state:"_s + debugString(s));
                });
        connect(conversation, &OrivexConversation::messageAppended, this,
                [this](int i) { log.append(u"append:"_s + QString::number(i)); });
        connect(conversation, &OrivexConversation::messageReplaced, this,
                [this](int i) { log.append(u"replace:"_s + QString::number(i)); });
        connect(conversation, &OrivexConversation::messagesReset, this, [this] { log.append(u"reset"_s); });
        connect(conversation, &AgentConversation::systemEventReceived, this,
                [this](const OrivexEvent& e) { systemEvents.append(e); });
        connect(conversation, &AgentConversation::statusEventReceived, this,
                [this](const OrivexEvent& e) { statusEvents.append(e); });
        connect(conversation, &OrivexConversation::deliveryStatusEventReceived, this,
                [this](const MessageDeliveryStatusEvent& e) { deliveries.append(e); });
    }

    // `filter` matches substrings and keeps the order; no other entry written here contains
    // "state:", so the result pairs up one to one with `states`.
    QStringList stateLog() const { return log.filter(u"state:"_s); }
};

// Events made with the default origin share it; pass another where a test must tell origins apart.
inline OrivexEvent eventOf(const AbstractResponseMessage& message, const QString& origin = u"origin-x"_s) {
    return OrivexEvent(nowMilliseconds(), origin, u"trace"_s, 0, message);
}

// The id and name are fixed, so two calls describe the same participant, differing at most in
// role.
inline AbstractResponseMessage participantJoined(ParticipantRole role) {
    ParticipantMessage participant;
    participant.id = u"p-1"_s;
    participant.participantName = u"Sam"_s;
    participant.participantRole = role;
    return ParticipantJoinedMessage{participant};
}

// Give a second message its own `id`, or both carry "inform-1".
inline AbstractResponseMessage inform(const QString& text, const QString& id = u"inform-1"_s) {
    InformMessage message;
    message.id = id;
    message.message = text;
    return message;
}

// A messaging-channel form of one required e-mail field named "Email".
inline FormMessage emailFormMessage(const QString& id, ZorbFormType type = ZorbFormType::secure) {
    ZorbFormField email;
    // The identifier and the name differ only in case, so a case-sensitive comparison shows which
    // of them the code used.
    email.identifier = u"email"_s;
    email.name = u"Email"_s;
    email.label = u"E-mail"_s;
    email.type = ZorbFormFieldType::email;
    email.isRequired = true;
    FormMessage form;
    form.id = id;
    form.form.type = type;
    form.form.title = u"Contact details"_s;
    form.form.fields = {email};
    return form;
}

inline QStringList texts(const QList<OrivexMessage>& messages) {
    QStringList result;
    for (const OrivexMessage& message : messages)
        result.append((message.isUserMessage ? u"user:"_s : u"agent:"_s) +
                      message.message.value_or(u"<none>"_s));
    return result;
}

} // namespace ClientTestKit
