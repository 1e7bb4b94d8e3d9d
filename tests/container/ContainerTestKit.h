#pragma once

// A chat view model on a client wired to the in-process agent service, with
// short timer intervals and a scriptable agent switch.

#include "client/ClientTestKit.h"
#include "container/ConversationUIContainerViewModel.h"
#include "core/OriVexLocalization.h"

#include <QCoro/QCoroTimer>
#include <QQmlEngine>
#include <QQuickWindow>

namespace ContainerTestKit {

using namespace ClientTestKit;
using namespace Orivex;
using namespace OrivexService;
using namespace Qt::StringLiterals;

// How the scripted agent switch answers.
struct SwitchScript {
    int delayMs = 0;
    bool fail = false;
};

inline QCoro::Task<OrivexConversationPtr> scriptedSwitch(OrivexClient* client, QString agentId,
                                                         SwitchScript script) {
    if (script.delayMs > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(script.delayMs);
        co_await timer;
    }
    if (script.fail)
        throw OrivexSDKError::unableToStartASession();
    const auto started = client->startOrivexConversation(agentId);
    co_return client->registeredConversation(*started);
}

// Per agent id, how switching to it behaves.
struct SwitchPlan {
    QHash<QString, SwitchScript> scripts;
    QStringList requested;
};

inline QList<AgentInfo> threeAgents() {
    return {AgentInfo(u"employee"_s, u"agent-a"_s, u"First"_s, u"Alpha"_s, std::nullopt, false, false),
            AgentInfo(u"employee"_s, u"agent-b"_s, u"Second"_s, u"Beta"_s, false, false, false),
            AgentInfo(u"employee"_s, u"agent-c"_s, u"Third"_s, u"Gamma"_s, true, false, false)};
}

// A provider whose registry lists `agents`.
inline std::shared_ptr<InProcessServiceProvider> providerWith(QList<AgentInfo> agents) {
    auto provider = std::make_shared<InProcessServiceProvider>();
    provider->setAgents(std::move(agents));
    return provider;
}

// Starts a conversation with `agentId` and waits until it is active and the
// client knows its agent list; null when either does not happen.
inline OrivexConversationPtr startListed(ClientHarness& h, const QString& agentId) {
    auto conversation = h.start(agentId);
    if (!waitForState(conversation, OrivexConversationState::Active) ||
        !spinUntil([&h] { return h.client->conversationService()->hasCachedAgentInfos(); }))
        return nullptr;
    return conversation;
}

inline ContainerTimings fastTimings() {
    ContainerTimings timings;
    timings.newMessageFade = 30;
    timings.unreadMessage = 60;
    timings.queueStatus = 60;
    return timings;
}

struct ViewModelOptions {
    OrivexUIDelegatePtr delegate;
    ContainerEventSettings events = [] {
        ContainerEventSettings settings;
        settings.temporaryMessageDuration = 60;
        settings.typingIndicatorTimeout = 80;
        return settings;
    }();
    bool showTopBar = true;
    std::shared_ptr<SwitchPlan> plan = std::make_shared<SwitchPlan>();
    OrivexSpeechTranscriberPtr transcriber;
    std::optional<bool> blockMicrophone;
    bool activate = true;
};

// The creation makeViewModel() uses, with the switch the caller gives.
inline ConversationUIContainerViewModel::Creation creationFor(ClientHarness& h,
                                                              const OrivexConversationPtr& conversation) {
    ConversationUIContainerViewModel::Creation creation;
    const OrivexConfiguration& configuration = h.client->orivexConfiguration();
    creation.conversation = conversation;
    creation.flags = configuration.orivexFeatureFlagSettings;
    creation.user = configuration.user;
    creation.instrumentationHandler = configuration.instrumentationHandler;
    creation.logger = h.logger;
    creation.conversationService = h.client->conversationService();
    creation.timings = fastTimings();
    return creation;
}

inline ConversationUIContainerViewModel* makeViewModel(ClientHarness& h,
                                                       const OrivexConversationPtr& conversation,
                                                       ViewModelOptions options = {},
                                                       QObject* parent = nullptr) {
    ConversationUIContainerViewModel::Creation creation = creationFor(h, conversation);
    creation.delegate = options.delegate;
    creation.showTopBar = options.showTopBar;
    if (options.blockMicrophone)
        creation.flags.shouldBlockMicrophone = *options.blockMicrophone;
    creation.speechRecognizer = options.transcriber;
    OrivexClient* client = h.client.get();
    auto plan = options.plan;
    creation.onAgentSwitch = [client, plan](QString agentId) {
        plan->requested.append(agentId);
        return scriptedSwitch(client, agentId, plan->scripts.value(agentId));
    };
    creation.eventSettings = options.events;
    creation.activate = options.activate;
    return ConversationUIContainerViewModel::create(std::move(creation), parent);
}

// The view model follows its conversation (its binding has subscribed).
inline bool listening(const ConversationUIContainerViewModel& vm) {
    return vm.sessionBinding()->subscriptionCount() > 0;
}

// The set-up most chat tests start from: a client on the in-process service
// (`provider`'s, else a new one), a conversation with `agentId` started at
// once, and the chat view model on it, made by make() or open().
struct ContainerChat {
    ClientHarness h;
    OrivexConversationPtr conversation;
    std::unique_ptr<ConversationUIContainerViewModel> vm;

    explicit ContainerChat(std::shared_ptr<InProcessServiceProvider> provider = nullptr,
                           std::optional<QString> agentId = u"orivex-agent"_s)
        : h(ConfigurationValues{}, std::move(provider))
        , conversation(h.start(std::move(agentId))) {}

    // Makes the view model now; it binds itself once the event loop runs.
    ConversationUIContainerViewModel* make(ViewModelOptions options = {}) {
        vm.reset(makeViewModel(h, conversation, std::move(options)));
        return vm.get();
    }
    // Waits until the conversation is active, makes the view model and waits
    // until it follows the conversation; false when a wait fails.
    bool open(ViewModelOptions options = {}) {
        if (!waitForState(conversation, OrivexConversationState::Active))
            return false;
        make(std::move(options));
        return spinUntil([this] { return listening(*vm); });
    }
};

// The set-up of the view tests of chat cards: an active conversation, its
// chat view model (no top bar) owned by a window `height` high, and a QML
// engine that finds the kit's modules.
struct ChatWindow {
    ClientHarness h;
    OrivexConversationPtr conversation;
    QQmlEngine engine;
    QQuickWindow window;
    ConversationUIContainerViewModel* viewModel = nullptr;

    explicit ChatWindow(int height) {
        engine.addImportPath(u"qrc:/"_s);
        conversation = h.start();
        waitForState(conversation, OrivexConversationState::Active);
        ViewModelOptions options;
        options.showTopBar = false;
        viewModel = makeViewModel(h, conversation, options, &window);
        window.resize(420, height);
    }
};

inline OrivexMessage agentMessage(const QString& id, const QString& text, OrivexMessageState state) {
    OrivexMessage message;
    message.responseId = id;
    message.message = text;
    message.state = state;
    message.timestamp = nowMilliseconds();
    return message;
}

inline OrivexMessage userMessage(const QString& id, const QString& text) {
    OrivexMessage message = agentMessage(id, text, OrivexMessageState::finished());
    message.isUserMessage = true;
    return message;
}

// Each shown row as "message", "standBy", "participant" or "ended".
inline QStringList rowKinds(const ConversationUIContainerViewModel& vm) {
    QStringList kinds;
    for (const ChatRow& row : vm.displayRows()) {
        if (row.standBy)
            kinds.append(u"standBy"_s);
        else if (row.kind == MessageRow::Kind::Participant)
            kinds.append(u"participant"_s);
        else if (row.kind == MessageRow::Kind::ConversationEnded)
            kinds.append(u"ended"_s);
        else
            kinds.append(u"message"_s);
    }
    return kinds;
}

inline QStringList rowTexts(const ConversationUIContainerViewModel& vm) {
    QStringList texts;
    for (const ChatRow& row : vm.displayRows()) {
        if (row.isMessage())
            texts.append((row.message->isUserMessage ? u"user:"_s : u"agent:"_s) + row.text());
    }
    return texts;
}

// Records every containerState the view model passes through.
class StateLog : public QObject {
public:
    QList<ContainerState> states;
    explicit StateLog(ConversationUIContainerViewModel* vm) {
        connect(vm, &ConversationUIContainerViewModel::containerStateChanged, this,
                [this, vm] { states.append(vm->containerState()); });
    }
};

} // namespace ContainerTestKit
