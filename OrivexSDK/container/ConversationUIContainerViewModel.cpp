#include "container/ConversationUIContainerViewModel.h"

#include "container/OrivexOnboardingViewModel.h"
#include "core/OriVexLocalization.h"
#include "core/OrivexDebugSettingsModel.h"
#include "engine/ConversationManager.h"
#include "forms/OrivexFormsFactory.h"
#include "foundation/KestrinError.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "messages/ReadbackAppender.h"
#include "theme/OrivexThemeProtocols.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace OrivexService;

namespace Orivex {

namespace {

QString describe(std::exception_ptr error) {
    EventInfo info;
    info.error = std::move(error);
    return info.errorDescription();
}

// Runs `task` to its end without the caller waiting; its errors are dropped.
QCoro::Task<> sendIgnoringErrors(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

double nowMillisecondsRounded() {
    return std::round(double(QDateTime::currentMSecsSinceEpoch()));
}

// Closes the session of a conversation nobody shows, once its start has
// settled (a close that ran ahead of the start would leave the session
// open), unless `keep` says another conversation still uses it then.
void closeWhenSettled(OrivexConversation* conversation, std::function<bool()> keep) {
    auto settled = [conversation, keep] {
        switch (conversation->conversationState()) {
        case OrivexConversationState::Initializing:
        case OrivexConversationState::Refreshing:
            return false;
        case OrivexConversationState::Active:
        case OrivexConversationState::Sending:
        case OrivexConversationState::Receiving:
            if (!keep || !keep())
                conversation->closeConversationLater();
            return true;
        case OrivexConversationState::Error:
        case OrivexConversationState::Ended:
            return true;
        }
        return true;
    };
    if (settled())
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(conversation, &AgentConversation::conversationStateChanged, conversation,
                                   [settled, connection] {
                                       if (settled())
                                           QObject::disconnect(*connection);
                                   });
}

// The text an answer shows: its own text, else the text values of its
// components.
QString answerText(const OrivexMessage& message) {
    const QString text = message.message.value_or(QString());
    if (!text.isEmpty())
        return text;
    QStringList parts;
    for (const OrivexComponent& component : message.components) {
        const QString value = component.properties.value(u"value"_s).toString();
        if (!value.isEmpty())
            parts.append(value);
    }
    return parts.join(u"\n\n"_s);
}

} // namespace

// ---------------------------------------------------------------- creation

ConversationUIContainerViewModel::ConversationUIContainerViewModel(Creation& creation, QObject* parent)
    : QObject(parent)
    , m_showTopBar(creation.showTopBar)
    , m_delegate(std::move(creation.delegate))
    , m_flagProvider(creation.flags)
    , m_user(creation.user)
    , m_navigation(std::move(creation.navigation))
    , m_instrumentationHandler(std::move(creation.instrumentationHandler))
    , m_logger(std::move(creation.logger))
    , m_copier(std::move(creation.copier))
    , m_imageProvider(std::move(creation.imageProvider))
    , m_dataProvider(std::move(creation.dataProvider))
    , m_themeManager(std::move(creation.themeManager))
    , m_viewProvider(std::move(creation.viewProvider))
    , m_onAgentSwitch(std::move(creation.onAgentSwitch))
    , m_eventSettings(creation.eventSettings)
    , m_timings(creation.timings)
    , m_viewEngine(creation.viewEngine) {
    m_currentSession = creation.conversation;
    m_sessions.insert(m_currentSession->conversationId(), m_currentSession);

    m_response = new OrivexResponseStateViewModel(m_timings, this);
    connect(m_response, &OrivexResponseStateViewModel::responseStateAssigned, this,
            &ConversationUIContainerViewModel::responseStateAssigned);
    m_response->setLatestResponseTextSource(
        [weakSelf = QPointer(this)] { return weakSelf ? weakSelf->latestResponseText() : QString(); });
    connect(this, &ConversationUIContainerViewModel::displayMessagesUpdated, m_response,
            &OrivexResponseStateViewModel::latestResponseTextChanged);

    m_agentSelection = new OrivexAgentSelectionViewModel(m_flagProvider.multiAgent, this);
    QPointer<ConversationUIContainerViewModel> weakSelf(this);
    m_agentSelection->setConversationAgentIdSource([weakSelf]() -> std::optional<QString> {
        if (!weakSelf || !weakSelf->m_currentSession)
            return std::nullopt;
        return weakSelf->m_currentSession->agentId();
    });
    m_agentSelection->setAlternateTitleSource(
        [weakSelf] { return weakSelf ? weakSelf->alternateTitle() : QString(); });
    connect(this, &ConversationUIContainerViewModel::currentSessionChanged, m_agentSelection,
            &OrivexAgentSelectionViewModel::notifyAlternateTitleChanged);
    connect(m_agentSelection, &OrivexAgentSelectionViewModel::switchRequested, this,
            &ConversationUIContainerViewModel::switchAgentTo);
    connect(m_response, &OrivexResponseStateViewModel::responseStateChanged, m_agentSelection,
            [this] { m_agentSelection->setAnswerLoading(m_response->isLoading()); });

    m_activeForm = new OrivexActiveFormPresenter(this);
    m_activeForm->setSubmittedPreChatFormSource(
        [weakSelf] { return weakSelf ? weakSelf->submittedPreChatForm() : nullptr; });
    connect(this, &ConversationUIContainerViewModel::displayMessagesUpdated, m_activeForm,
            &OrivexActiveFormPresenter::submittedPreChatFormChanged);
    connect(m_activeForm, &OrivexActiveFormPresenter::activeFormChanged, this,
            &ConversationUIContainerViewModel::activeFormChanged);

    m_dictation = new OrivexDictationViewModel({std::move(creation.speechRecognizer),
                                                m_flagProvider.shouldBlockMicrophone,
                                                m_flagProvider.enableVoice, m_logger},
                                               m_response, this);

    m_status =
        new OrivexConversationStatusViewModel({m_eventSettings, m_timings.queueStatus, m_logger}, this);
    m_status->setHumanAgentModeSource([weakSelf] { return weakSelf && weakSelf->isHumanAgentMode(); });
    connect(this, &ConversationUIContainerViewModel::currentSessionChanged, m_status,
            &OrivexConversationStatusViewModel::clearConversationEvents);

    m_recommendations = new OrivexRecommendationsViewModel(m_flagProvider, this);

    m_optionsViewModel = new OrivexConversationOptionsViewModel(this);
    m_readbackContainer =
        new OrivexReadbackContainerViewModel(std::move(creation.readbackVoiceProvider), this);
    m_multiModalViewModel =
        new OrivexMultiModalViewModel(m_flagProvider, m_status->currentParticipantRole(), m_logger, this);
    m_multiModalViewModel->observeParticipantRole(m_status);
    m_interactionController = new OrivexInteractionController(this);
    m_interactionController->setInstrumentationHandler(m_instrumentationHandler);
    m_interactionController->setTypingEventSender([weakSelf] {
        if (!weakSelf || !weakSelf->m_currentSession || !weakSelf->m_currentSession->conversationManager())
            return;
        if (auto service = weakSelf->m_currentSession->conversationManager()->orivexService())
            sendIgnoringErrors(service->sendTypingEvent());
    });
}

ConversationUIContainerViewModel* ConversationUIContainerViewModel::create(Creation creation,
                                                                           QObject* parent) {
    if (!creation.conversation)
        return nullptr;
    const ConversationServicePtr registry = creation.conversationService;
    const bool activate = creation.activate;
    auto* self = new ConversationUIContainerViewModel(creation, parent);
    const OrivexConversationPtr conversation = self->m_currentSession;
    if (registry) {
        QPointer<ConversationUIContainerViewModel> weak(self);
        auto subscription =
            registry->subscribeToFirstAgentList(self, [weak, conversation](const QList<AgentInfo>& agents) {
                if (!weak)
                    return;
                weak->setAgents(agents);
                weak->syncSessionAgentName(conversation);
            });
        self->m_agentInfosConnection = subscription.pending;
        if (!subscription.agents.isEmpty()) {
            self->setAgents(subscription.agents);
            self->syncSessionAgentName(conversation);
        }
    }
    if (activate)
        QMetaObject::invokeMethod(
            self, [self] { self->activateDefaultAgent(); }, Qt::QueuedConnection);
    return self;
}

ConversationUIContainerViewModel::~ConversationUIContainerViewModel() {
    QObject::disconnect(m_agentInfosConnection);
    cancelSubscriptions();
    if (m_currentSession) {
        // The conversation outlives its views; its callbacks must not reach
        // a view model that is gone.
        m_currentSession->setOnUtterancesReceived({});
        m_currentSession->setUtterancesLoading({});
    }
}

void ConversationUIContainerViewModel::log(Kestrin::LogLevel level, const QString& text) const {
    Kestrin::log(m_logger, level, text, "orivex.container");
}

void ConversationUIContainerViewModel::setTimings(ContainerTimings timings) {
    m_timings = timings;
    m_response->setTimings(timings);
    m_status->setQueueStatusDuration(timings.queueStatus);
}

// ---------------------------------------------------------------- published values

void ConversationUIContainerViewModel::setContainerState(ContainerState state) {
    const bool changed = m_containerState != state;
    m_containerState = state;
    if (changed)
        Q_EMIT containerStateChanged();
    containerStateDidChange();
}

void ConversationUIContainerViewModel::containerStateDidChange() {
    log(Kestrin::LogLevel::info, u"containerState = "_s + containerStateName(m_containerState) + u" \n"_s);
    if (m_containerState == ContainerState::Error)
        setResponseState(OrivexResponseState::neutral());
}

void ConversationUIContainerViewModel::setContainerOpen(bool open) {
    const bool changed = m_containerOpen != open;
    m_containerOpen = open;
    if (changed)
        Q_EMIT containerOpenChanged();
    containerOpenDidChange();
}

void ConversationUIContainerViewModel::containerOpenDidChange() {
    if (!m_containerOpen) {
        setRecommendedUtterances({});
        // A chat that is no longer shown does not keep the microphone.
        if (m_dictation->isTranscribing())
            m_dictation->stopTranscription();
    }
    if (responseState().kind == ResponseKind::UnreadMessage)
        setResponseState(OrivexResponseState::neutral());
}

void ConversationUIContainerViewModel::responseStateAssigned() {
    // An answer arriving ends a pending request to scroll to the bottom.
    if (responseState().kind == ResponseKind::NewMessage)
        setScrollToBottom(false);
}

void ConversationUIContainerViewModel::activeFormChanged() {
    // The chat shows again once the form that covered it goes: the answer
    // indicator settles as on any appearance.
    const bool covering = m_activeForm->activeFormOpen();
    if (m_formCovering && !covering && m_containerOpen)
        settleAnswerIndicator();
    m_formCovering = covering;
}

void ConversationUIContainerViewModel::setRecommendedUtterances(QStringList list) {
    if (m_recommendedUtterances == list)
        return;
    m_recommendedUtterances = std::move(list);
    m_recommendations->setUtterances(m_recommendedUtterances);
    Q_EMIT recommendedUtterancesChanged();
}

// The chat another conversation takes over starts without the suggestions of
// the one left, and without waiting for them: what the one left publishes
// later no longer reaches this chat.
void ConversationUIContainerViewModel::leaveSuggestions() {
    setRecommendedUtterances({});
    m_recommendations->setUtterancesLoading(false);
}

void ConversationUIContainerViewModel::setHideInteractionContent(bool value) {
    if (m_hideInteractionContent == value)
        return;
    m_hideInteractionContent = value;
    Q_EMIT hideInteractionContentChanged();
}

void ConversationUIContainerViewModel::setIsChatResetting(bool value) {
    if (m_isChatResetting == value)
        return;
    m_isChatResetting = value;
    Q_EMIT isChatResettingChanged();
}

void ConversationUIContainerViewModel::setScrollToBottom(bool value) {
    // Every write is a request, also one that repeats the value.
    m_scrollToBottom = value;
    Q_EMIT scrollToBottomChanged();
}

void ConversationUIContainerViewModel::setScrollTo(const QString& id) {
    if (m_scrollTo == id)
        return;
    m_scrollTo = id;
    Q_EMIT scrollToChanged();
}

void ConversationUIContainerViewModel::setFocused(bool value) {
    if (m_isFocused == value)
        return;
    m_isFocused = value;
    Q_EMIT isFocusedChanged();
}

void ConversationUIContainerViewModel::setShowConversationEndedMessage(bool value) {
    const bool changed = m_showConversationEndedMessage != value;
    m_showConversationEndedMessage = value;
    if (changed)
        Q_EMIT showConversationEndedMessageChanged();
    updateDisplayMessages();
}

// ---------------------------------------------------------------- agents

void ConversationUIContainerViewModel::setAgents(QList<AgentInfo> agents) {
    m_agentSelection->setAgents(std::move(agents));
    // A list that arrives after activation found nothing to select then:
    // the agent activation would have chosen is selected now.
    if (m_defaultAgentActivated && !m_agentSelection->selectedAgent() &&
        !m_agentSelection->pendingAgentId()) {
        if (const std::optional<AgentInfo> agent = m_agentSelection->defaultAgent())
            updateSelectedAgent(agent->agentType, agent->agentId);
    }
}

void ConversationUIContainerViewModel::syncSessionAgentName(const OrivexConversationPtr& session) {
    if (m_agentSelection->agents().isEmpty() || !session)
        return;
    const QString name = session->agentName();
    if (name.isEmpty())
        return;
    const std::optional<QString> id = session->agentId();
    if (!id)
        return;
    m_agentSelection->syncAgentName(*id, name);
}

void ConversationUIContainerViewModel::activateDefaultAgent() {
    m_defaultAgentActivated = true;
    const std::optional<AgentInfo> agent = m_agentSelection->defaultAgent();
    updateSelectedAgent(agent ? agent->agentType : std::nullopt,
                        agent ? std::optional<QString>(agent->agentId) : std::nullopt);
    subscribeToSession();
    subscribeToServiceEvents();
}

void ConversationUIContainerViewModel::updateSelectedAgent(std::optional<QString> agentType,
                                                           std::optional<QString> agentId) {
    m_agentSelection->setSelectedAgent(m_agentSelection->agentWithId(agentId));
    m_currentSession->setSelectedAgentInfo(m_agentSelection->selectedAgent());
    setCurrentAgent(agentId, agentType);
}

void ConversationUIContainerViewModel::switchAgentTo(const QString& agentId) {
    if (agentId.isEmpty())
        return;
    const QString shown = m_currentSession->agentId().value_or(m_agentSelection->selectedAgentId());
    if (const std::optional<QString>& pending = m_agentSelection->pendingAgentId()) {
        if (agentId == *pending)
            return;
        // Back to the chat still on screen: the newest choice wins.
        if (agentId == shown) {
            cancelPendingSwitch();
            return;
        }
    } else if (agentId == shown) {
        return;
    }
    leaveSuggestions();
    switchAgent(agentId, shown);
}

void ConversationUIContainerViewModel::switchAgent(const QString& to, const QString& from) {
    const double start = nowMillisecondsRounded();
    m_conversations.insert(from, m_sessionMessages);
    // A conversation without an agent id of its own (a service agent's) is
    // found again by the id it was shown under.
    m_leftSessionIds.insert(from, m_currentSession->conversationId());
    activateSession(to, start);
}

void ConversationUIContainerViewModel::cancelPendingSwitch() {
    if (!m_agentSelection->pendingAgentId())
        return;
    // The running creation sees a newer generation and drops its result.
    ++m_switchGeneration;
    m_agentSelection->setPendingAgentId(std::nullopt);
    m_agentSelection->refreshCurrentAgent();
}

void ConversationUIContainerViewModel::activateSession(const QString& agentId, double startTime) {
    const quint64 generation = ++m_switchGeneration;
    m_agentSelection->setPendingAgentId(std::nullopt);

    auto saved = m_conversations.constFind(agentId);
    if (saved != m_conversations.cend()) {
        OrivexConversationPtr found;
        for (const OrivexConversationPtr& session : std::as_const(m_sessions)) {
            if (session->agentId() == agentId) {
                found = session;
                break;
            }
        }
        if (!found)
            found = m_sessions.value(m_leftSessionIds.value(agentId));
        if (found) {
            cancelSubscriptions();
            if (m_currentSession != found) {
                m_currentSession = found;
                Q_EMIT currentSessionChanged();
            }
        }
        // Selected before the rows are rebuilt: they carry its label.
        const std::optional<AgentInfo> agent = m_agentSelection->agentWithId(agentId);
        m_agentSelection->setSelectedAgent(agent);
        m_currentSession->setSelectedAgentInfo(m_agentSelection->selectedAgent());
        setCurrentAgent(agentId, agent ? agent->agentType : std::nullopt);
        m_sessionMessages = *saved;
        m_lastRowId.clear();
        m_standBy.reset();
        updateDisplayMessages();
        if (found) {
            subscribeToSession();
            subscribeToServiceEvents();
        }
        EventInfo info;
        info.name = u"AgentSwitch"_s;
        info.startTime = startTime;
        info.endTime = std::max(startTime, nowMillisecondsRounded());
        dispatchInstrumentationEvent(m_instrumentationHandler,
                                     OrivexInstrumentationEvent::switchAgents(info));
        return;
    }

    // A new conversation is made for the agent. Until it is there the chat
    // keeps showing (and following) the current conversation with its own
    // selection, so a failure or a newer choice leaves a working chat; only
    // the current agent (the selector and the title) names the choice.
    m_agentSelection->setPendingAgentId(agentId);
    m_agentSelection->refreshCurrentAgent();
    createAgentConversation(QPointer<ConversationUIContainerViewModel>(this), agentId, generation, startTime);
}

QCoro::Task<> ConversationUIContainerViewModel::createAgentConversation(
    QPointer<ConversationUIContainerViewModel> self, QString agentId, quint64 generation, double startTime) {
    const AgentSwitch onAgentSwitch = self->m_onAgentSwitch;
    OrivexConversationPtr created;
    std::exception_ptr error;
    try {
        if (!onAgentSwitch)
            throw std::runtime_error("no agent switch operation");
        created = co_await onAgentSwitch(agentId);
        if (!created)
            throw std::runtime_error("the agent switch returned no conversation");
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        // Nobody shows it any more.
        if (created)
            closeWhenSettled(created.get(), {});
        co_return;
    }
    auto report = [&](std::exception_ptr failure) {
        EventInfo info;
        info.name = u"AgentSwitch"_s;
        info.startTime = startTime;
        info.endTime = std::max(startTime, nowMillisecondsRounded());
        info.error = std::move(failure);
        dispatchInstrumentationEvent(self->m_instrumentationHandler,
                                     OrivexInstrumentationEvent::switchAgents(info));
    };
    // A newer choice owns the chat now: this switch did not take effect, and
    // the conversation it made is let go.
    if (generation != self->m_switchGeneration) {
        if (!error)
            error = std::make_exception_ptr(Kestrin::GenericError(u"The switch to agent "_s + agentId +
                                                                      u" was cancelled by a newer choice"_s,
                                                                  0, u"Orivex.AgentSwitch"_s));
        if (created)
            self->releaseDroppedConversation(created);
        report(error);
        co_return;
    }
    OrivexAgentSelectionViewModel* selection = self->m_agentSelection;
    selection->setPendingAgentId(std::nullopt);
    if (error) {
        EventInfo described;
        described.error = error;
        const QString text = described.errorDescription();
        self->log(Kestrin::LogLevel::error, u"Agent switch to "_s + agentId + u" failed: "_s + text);
        // The chat shown before still has its subscriptions and its
        // selection; only the current agent goes back to it.
        selection->refreshCurrentAgent();
        report(error);
        selection->reportSwitchFailure(agentId, text);
        co_return;
    }
    self->cancelSubscriptions();
    // The rows of the conversation left are not this one's: the comparison
    // that locks the latest form starts clean.
    self->m_sessionMessages.clear();
    self->m_lastRowId.clear();
    self->m_standBy.reset();
    self->m_sessions.insert(created->conversationId(), created);
    self->m_currentSession = created;
    Q_EMIT self->currentSessionChanged();
    selection->setSelectedAgent(selection->agentWithId(agentId));
    created->setSelectedAgentInfo(selection->selectedAgent());
    setCurrentAgent(agentId,
                    selection->selectedAgent() ? selection->selectedAgent()->agentType : std::nullopt);
    if (self->m_delegate)
        self->m_delegate->userDidSwitchAgents(created);
    self->subscribeToSession();
    self->subscribeToServiceEvents();
    report(nullptr);
}

void ConversationUIContainerViewModel::releaseDroppedConversation(const OrivexConversationPtr& dropped) {
    QPointer<ConversationUIContainerViewModel> self(this);
    OrivexConversation* conversation = dropped.get();
    // One manager serves every conversation of an agent: a conversation of
    // the same agent on screen or on its way keeps the session.
    closeWhenSettled(conversation, [self, conversation] {
        if (!self)
            return false;
        const std::optional<QString> agent = conversation->agentId();
        const std::optional<QString>& pending = self->m_agentSelection->pendingAgentId();
        if (pending && agent == pending)
            return true;
        const auto manager = conversation->conversationManager();
        for (const OrivexConversationPtr& session : std::as_const(self->m_sessions)) {
            if (session.get() != conversation && manager && session->conversationManager() == manager)
                return true;
        }
        return false;
    });
}

// ---------------------------------------------------------------- session binding

void ConversationUIContainerViewModel::cancelSubscriptions() {
    for (const QMetaObject::Connection& connection : std::as_const(m_cancellableSubscriptions))
        QObject::disconnect(connection);
    m_cancellableSubscriptions.clear();
}

void ConversationUIContainerViewModel::subscribeToSession() {
    OrivexConversation* session = m_currentSession.get();
    rebuildMessageRows();
    m_cancellableSubscriptions.append(
        connect(session, &AgentConversation::conversationStateChanged, this,
                [this](OrivexConversationState state) { handleConversationState(state); }));
    m_cancellableSubscriptions.append(connect(session, &OrivexConversation::messagesChanged, this, [this] {
        handleSessionMessages(m_currentSession->messages());
    }));
    m_cancellableSubscriptions.append(
        connect(session, &OrivexConversation::isHumanAgentModeChanged, m_status,
                &OrivexConversationStatusViewModel::notifyHumanAgentModeChanged));
    m_status->notifyHumanAgentModeChanged();
    // A published value reaches a new subscriber at once.
    handleConversationState(session->conversationState());
    handleSessionMessages(session->messages());
}

void ConversationUIContainerViewModel::handleConversationState(OrivexConversationState state) {
    switch (state) {
    case OrivexConversationState::Initializing:
    case OrivexConversationState::Refreshing:
        setContainerState(ContainerState::Processing);
        setShowConversationEndedMessage(false);
        return;
    case OrivexConversationState::Active:
        settleEmptyChat();
        // A conversation made by a switch gets its manager only when its
        // session starts; the selected agent is handed on once it has one.
        if (m_agentSelection->selectedAgent() && !m_currentSession->selectedAgentInfo())
            m_currentSession->setSelectedAgentInfo(m_agentSelection->selectedAgent());
        bindRecommendedUtteranceCallbacks();
        setContainerState(m_containerState == ContainerState::Ready ? ContainerState::Ready
                                                                    : ContainerState::Starting);
        setShowConversationEndedMessage(m_currentSession->hasEnded());
        return;
    case OrivexConversationState::Error:
        settleEmptyChat();
        setContainerState(ContainerState::Error);
        setShowConversationEndedMessage(false);
        return;
    case OrivexConversationState::Sending:
    case OrivexConversationState::Receiving:
        return;
    case OrivexConversationState::Ended:
        settleEmptyChat();
        setShowConversationEndedMessage(true);
        return;
    }
}

void ConversationUIContainerViewModel::settleEmptyChat() {
    // The stand-by row of a starting session goes once the session left its
    // start without a message.
    if (m_currentSession->messageCount() == 0 && !m_sessionMessages.isEmpty())
        handleSessionMessages({});
}

void ConversationUIContainerViewModel::updateSession(OrivexConversationPtr session) {
    if (!session)
        return;
    // The conversation bound here wins over a switch still on its way.
    cancelPendingSwitch();
    m_sessionMessages.clear();
    m_lastRowId.clear();
    m_standBy.reset();
    m_status->setCurrentParticipant(std::nullopt, std::nullopt);
    setShowConversationEndedMessage(false);
    m_sessions.insert(session->conversationId(), session);
    if (m_currentSession != session) {
        leaveSuggestions();
        m_currentSession = std::move(session);
        Q_EMIT currentSessionChanged();
    }
    updateSelectedAgent(std::nullopt, m_currentSession->agentId());
    cancelSubscriptions();
    subscribeToSession();
    subscribeToServiceEvents();
    updateDisplayMessages();
}

void ConversationUIContainerViewModel::retry() {
    setContainerState(ContainerState::Processing);
    // The reset runs after the tap returns; a failed one is logged and brings
    // the initial error screen back instead of leaving an empty chat.
    [](QPointer<ConversationUIContainerViewModel> self) -> QCoro::Task<> {
        QString error;
        try {
            if (!self->m_currentSession)
                throw OrivexSessionError(OrivexSessionError::Case::conversationManagerNotAvailable);
            co_await self->resetChat();
        } catch (...) {
            error = describe(std::current_exception());
        }
        if (!self || error.isEmpty())
            co_return;
        self->log(Kestrin::LogLevel::error, u"Refreshing the chat failed: "_s + error);
        self->setContainerState(ContainerState::Error);
    }(this);
}

// ---------------------------------------------------------------- response state

void ConversationUIContainerViewModel::updateResponseState(const QList<OrivexMessage>& messages) {
    if (messages.isEmpty())
        return;
    const OrivexMessage& last = messages.constLast();
    if (last.isWelcomeMessage)
        setContainerState(ContainerState::Ready);
    // The indicator is about answers: the user's own message (last while a
    // human agent has not answered yet) is no new answer.
    if (last.isUserMessage)
        return;
    const QString text = last.message.value_or(QString());
    switch (last.state.kind) {
    case OrivexMessageState::Kind::ProgressIndicator:
        setResponseState(OrivexResponseState::loading(last.state.text));
        return;
    case OrivexMessageState::Kind::StreamingText:
    case OrivexMessageState::Kind::StreamingComponent:
        setResponseState(OrivexResponseState::newMessage(text, true));
        return;
    case OrivexMessageState::Kind::Finished:
        setResponseState(OrivexResponseState::newMessage(text, false));
        return;
    case OrivexMessageState::Kind::Initializing:
        return;
    }
}

OrivexMessage ConversationUIContainerViewModel::makeLoadingPlaceholderMessage() {
    setResponseState(OrivexResponseState::loading(std::nullopt));
    OrivexMessage message;
    message.responseId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    message.message = QString();
    message.state = OrivexMessageState::progressIndicator(QString());
    message.isUserMessage = false;
    message.isWelcomeMessage = false;
    message.shouldShowChatStatus = false;
    message.timestamp = QDateTime::currentMSecsSinceEpoch();
    return message;
}

void ConversationUIContainerViewModel::settleAnswerIndicator() {
    m_response->settle();
}

void ConversationUIContainerViewModel::chatAppeared() {
    settleAnswerIndicator();
    if (m_currentSession && shouldShowWelcomeUtterances())
        requestWelcomeUtterances();
}

// ---------------------------------------------------------------- display list

std::optional<QString> ConversationUIContainerViewModel::rowAgentLabel() const {
    if (const auto& selected = m_agentSelection->selectedAgent())
        return selected->label;
    if (auto agent = m_agentSelection->defaultAgent())
        return agent->label;
    return std::nullopt;
}

bool ConversationUIContainerViewModel::awaitsFirstMessage() const {
    // While the session starts, its welcome message may still come; once it
    // runs (or failed, or ended), an empty chat waits for the user instead.
    const OrivexConversationState state = m_currentSession->conversationState();
    return state == OrivexConversationState::Initializing || state == OrivexConversationState::Refreshing;
}

void ConversationUIContainerViewModel::handleSessionMessages(const QList<OrivexMessage>& messages) {
    m_sessionMessages = messages;
    if (messages.isEmpty()) {
        if (awaitsFirstMessage())
            m_sessionMessages = {standByMessage()};
        else if (responseState().isLoading())
            // No answer is on its way in an empty running chat: the input
            // must accept the first message.
            setResponseState(OrivexResponseState::neutral());
    }
    updateResponseState(messages);
    if (!messages.isEmpty() && messages.constLast().isUserMessage) {
        pruneMessageCache(messages);
        if (!m_currentSession->isHumanAgentMode())
            m_sessionMessages.append(standByMessage());
    }
    // The stand-by message is the last entry only while it shows.
    if (m_standBy &&
        (m_sessionMessages.isEmpty() || m_sessionMessages.constLast().responseId != m_standBy->responseId))
        m_standBy.reset();
    markLastFormReadOnly();
    if (shouldShowWelcomeUtterances())
        requestWelcomeUtterances();
    // The conversation's rows follow its change notices in the chat list
    // itself (one row per change); only the rows around them are set here.
    updateDisplayMessages();
}

OrivexMessage ConversationUIContainerViewModel::standByMessage() {
    const OrivexMessage fresh = makeLoadingPlaceholderMessage();
    if (!m_standBy)
        m_standBy = fresh;
    return *m_standBy;
}

void ConversationUIContainerViewModel::updateDisplayMessages() {
    if (MessageListModel* rows = m_messageRows) {
        QList<ConversationUIMessage> trailing;
        if (m_standBy) {
            if (!m_standByRow || m_standByRow->id != m_standBy->responseId)
                m_standByRow =
                    rows->transformer()->rowFor(*m_standBy, nullptr, m_status->currentParticipantName());
            trailing.append(*m_standByRow);
        } else {
            m_standByRow.reset();
        }
        // A submitted pre-chat form stays in the list: its row draws nothing
        // (it is reachable from the options).
        if (m_showConversationEndedMessage) {
            if (!m_endedRow)
                m_endedRow = makeConversationEndedMessage();
            trailing.append(*m_endedRow);
        } else {
            m_endedRow.reset();
        }
        rows->setTrailingRows(std::move(trailing));
    }
    Q_EMIT displayMessagesUpdated();
    setHideInteractionContent(false);
}

ConversationUIMessageViewModel* ConversationUIContainerViewModel::rowViewModel(const QString& id) const {
    return m_messageRows ? m_messageRows->viewModelForId(id) : nullptr;
}

ChatMessageFormData* ConversationUIContainerViewModel::submittedPreChatForm() const {
    if (!m_messageRows || m_messageRows->rows().isEmpty())
        return nullptr;
    ConversationUIMessageViewModel* first = m_messageRows->rows().constFirst().viewModel.get();
    ChatMessageFormData* form = first ? first->formData() : nullptr;
    if (!form || !first->isPreChatForm() || !form->isPreChatFormSubmitted() || !form->contentForSheet())
        return nullptr;
    return form;
}

QString ConversationUIContainerViewModel::latestResponseText() const {
    if (!m_messageRows)
        return {};
    const auto& rows = m_messageRows->rows();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const ConversationUIMessageViewModel* vm = it->viewModel.get();
        const auto& message = vm ? vm->message() : std::nullopt;
        if (!message || message->isUserMessage || message->isWelcomeMessage)
            continue;
        return answerText(*message);
    }
    return {};
}

int ConversationUIContainerViewModel::lastConversationRow() const {
    if (!m_messageRows)
        return -1;
    // Follows the flag, not the rows: the flag changes before the ended row
    // is placed or taken away.
    const int count = m_messageRows->count();
    return count - 1 - (m_showConversationEndedMessage && count > 0 ? 1 : 0);
}

ChatRow ConversationUIContainerViewModel::chatRowOf(const ConversationUIMessage& row) const {
    ChatRow value;
    value.id = row.id;
    ConversationUIMessageViewModel* vm = row.viewModel.get();
    switch (row.kind()) {
    case MessageRow::Kind::Participant:
        value.kind = OrivexContainer::RowKind::Participant;
        break;
    case MessageRow::Kind::ConversationEnded:
        value.kind = OrivexContainer::RowKind::ConversationEnded;
        break;
    default:
        value.kind = m_standBy && row.id == m_standBy->responseId ? OrivexContainer::RowKind::StandBy
                                                                  : OrivexContainer::RowKind::Message;
        break;
    }
    if (vm) {
        value.message = vm->message();
        value.chatStatusTitle = vm->presentation()->chatStatusComponentTitle();
        value.deliveryStatus = vm->presentation()->deliveryStatusText();
        value.formReadOnly = vm->formData() && vm->formData()->readOnly();
    }
    value.participant = row.participant;
    value.joined = row.participantJoined;
    value.agentLabel = row.selectedAgentName;
    value.viewModel = vm;
    value.rowKind = int(row.kind());
    if (vm && vm->messageContent() && !vm->message())
        value.createdAt = m_messageRows ? m_messageRows->transformer()->sortTimestamp(row) : 0;
    return value;
}

QList<ChatRow> ConversationUIContainerViewModel::rowValues(bool shownOnly) const {
    QList<ChatRow> values;
    if (!m_messageRows)
        return values;
    values.reserve(m_messageRows->count());
    for (int i = 0; i < m_messageRows->count(); ++i) {
        const ConversationUIMessage& row = m_messageRows->rowAt(i);
        if (m_endedRow && row.id == m_endedRow->id && !shownOnly)
            continue;
        // A submitted pre-chat form is not shown (its row draws nothing).
        const ConversationUIMessageViewModel* vm = row.viewModel.get();
        if (shownOnly && vm && vm->isPreChatForm() && vm->formData() &&
            vm->formData()->isPreChatFormSubmitted())
            continue;
        values.append(chatRowOf(row));
    }
    return values;
}

QList<ChatRow> ConversationUIContainerViewModel::displayRows() const {
    return rowValues(true);
}

QList<ChatRow> ConversationUIContainerViewModel::uiConvertedMessages() const {
    return rowValues(false);
}

std::optional<ChatRow> ConversationUIContainerViewModel::lastConvertedMessage() const {
    if (!m_messageRows)
        return std::nullopt;
    for (int i = m_messageRows->count() - 1; i >= 0; --i) {
        const ConversationUIMessage& row = m_messageRows->rowAt(i);
        if (m_endedRow && row.id == m_endedRow->id)
            continue;
        return chatRowOf(row);
    }
    return std::nullopt;
}

void ConversationUIContainerViewModel::pruneMessageCache(const QList<OrivexMessage>& keeping) {
    QSet<QString> keep;
    for (const OrivexMessage& message : keeping)
        keep.insert(message.responseId);
    const std::optional<AgentInfo>& selected = m_agentSelection->selectedAgent();
    for (auto it = m_conversations.cbegin(); it != m_conversations.cend(); ++it) {
        if (selected && it.key() == selected->agentId)
            continue;
        for (const OrivexMessage& message : it.value())
            keep.insert(message.responseId);
    }
    if (m_messageRows)
        m_messageRows->transformer()->pruneCache(keep);
}

void ConversationUIContainerViewModel::markLastFormReadOnly() {
    const QString last = m_sessionMessages.isEmpty() ? QString() : m_sessionMessages.constLast().responseId;
    if (!m_lastRowId.isEmpty() && m_lastRowId != last) {
        ConversationUIMessageViewModel* row = rowViewModel(m_lastRowId);
        if (row && row->formData() && !row->formData()->readOnly())
            row->formData()->setReadOnly(true);
    }
    m_lastRowId = last;
}

bool ConversationUIContainerViewModel::shouldShowWelcomeUtterances() {
    const auto variables = m_currentSession->contextVariables();
    if (!variables)
        return false;
    if (!m_agentSelection->selectedAgent()) {
        const auto agent = m_agentSelection->defaultAgent();
        updateSelectedAgent(agent ? agent->agentType : std::nullopt,
                            agent ? std::optional<QString>(agent->agentId) : std::nullopt);
    }
    const std::optional<QString> old = m_currentPageContext;
    for (const OrivexVariable& variable : *variables) {
        if (variable.name != u"currentObjectApiName"_s)
            continue;
        m_currentPageContext = variable.value ? variable.value->stringValue() : std::nullopt;
    }
    const bool pageChanged = old != m_currentPageContext;
    const bool welcomeLast = !m_sessionMessages.isEmpty() && m_sessionMessages.constLast().isWelcomeMessage;
    if (!(pageChanged && welcomeLast) && !m_shouldClearContent)
        return false;
    const auto& flags = m_flagProvider.internalFlags();
    const bool enabled = flags.value(u"useWelcomeUtterances"_s, false);
    const std::optional<AgentInfo>& selected = m_agentSelection->selectedAgent();
    return enabled && selected && selected->stopWelcomePrompts.has_value() && !*selected->stopWelcomePrompts;
}

void ConversationUIContainerViewModel::requestWelcomeUtterances() {
    if (m_welcomeFetchInFlight) {
        m_welcomeFetchWanted = true;
        return;
    }
    m_welcomeFetchInFlight = true;
    runDetached(this, loadWelcomeUtterances(this), u"welcome utterances"_s);
}

QCoro::Task<>
ConversationUIContainerViewModel::loadWelcomeUtterances(QPointer<ConversationUIContainerViewModel> self) {
    for (;;) {
        self->m_welcomeFetchWanted = false;
        const OrivexConversationPtr session = self->m_currentSession;
        const auto variables = session->contextVariables().value_or(QList<OrivexVariable>{});
        std::optional<QList<OrivexQuickAction>> actions;
        try {
            actions = co_await session->welcomeRecommendedUtterances(variables);
        } catch (...) {
            if (self)
                self->log(Kestrin::LogLevel::debug, u"Welcome utterances could not be fetched"_s);
        }
        if (!self)
            co_return;
        // A newer request (or another conversation) makes this result stale.
        if (self->m_welcomeFetchWanted || session != self->m_currentSession)
            continue;
        self->m_welcomeFetchInFlight = false;
        if (actions) {
            self->m_shouldClearContent = false;
            QStringList texts;
            for (const OrivexQuickAction& action : *actions) {
                if (action.userUtterance)
                    texts.append(*action.userUtterance);
            }
            self->setRecommendedUtterances(texts);
        }
        co_return;
    }
}

QCoro::Task<> ConversationUIContainerViewModel::runDetached(QPointer<ConversationUIContainerViewModel> self,
                                                            QCoro::Task<> task, QString what) {
    try {
        co_await std::move(task);
    } catch (...) {
        if (self)
            self->log(Kestrin::LogLevel::error, what + u" failed: "_s + describe(std::current_exception()));
    }
    if (self && what == u"welcome utterances"_s)
        self->m_welcomeFetchInFlight = false;
}

void ConversationUIContainerViewModel::bindRecommendedUtteranceCallbacks() {
    // A conversation left by a switch keeps these callbacks; what it
    // publishes after that is its own and does not reach the chat shown.
    QPointer<ConversationUIContainerViewModel> weak(this);
    const OrivexConversation* const from = m_currentSession.get();
    const auto current = [weak, from] { return weak && weak->m_currentSession.get() == from; };
    m_currentSession->setOnUtterancesReceived([weak, current](QStringList list) {
        if (!weak)
            return;
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, current, list = std::move(list)] {
                if (current())
                    weak->setRecommendedUtterances(list);
            },
            Qt::QueuedConnection);
    });
    m_currentSession->setUtterancesLoading([weak, current](bool loading) {
        if (!weak)
            return;
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, current, loading] {
                if (current())
                    weak->m_recommendations->setUtterancesLoading(loading);
            },
            Qt::QueuedConnection);
    });
}

// ---------------------------------------------------------------- synthesised rows

ChatRow ConversationUIContainerViewModel::makeLoadingMessage() const {
    ChatRow row;
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.kind = OrivexContainer::RowKind::StandBy;
    row.agentLabel = rowAgentLabel();
    row.createdAt = QDateTime::currentMSecsSinceEpoch();
    return row;
}

ConversationUIMessage
ConversationUIContainerViewModel::makeParticipantStatusMessage(const ParticipantMessage& participant,
                                                               bool joined) const {
    ConversationMessage content;
    content.isResponse = false;
    content.isWelcome = false;
    content.buttonActions = QList<Action>{};
    content.properties = QVariantMap{
        {u"participantData"_s, QVariantMap{{u"timestamp"_s, QDateTime::currentMSecsSinceEpoch()}}}};
    auto* viewModel = new ConversationUIMessageViewModel(std::move(content), rowEnvironment(), {});
    viewModel->setLoadingState(ContainerState::Ready);
    ConversationUIMessage row;
    row.id = participant.id;
    row.isResponse = false;
    row.selectedAgentName = rowAgentLabel();
    row.viewModel = makeSharedViewModel(viewModel);
    row.fixedKind = MessageRow::Kind::Participant;
    row.participant = participant;
    row.participantJoined = joined;
    return row;
}

ConversationUIMessage ConversationUIContainerViewModel::makeConversationEndedMessage() const {
    ConversationMessage content;
    content.isWelcome = false;
    content.buttonActions = QList<Action>{};
    content.shouldShowChatStatus = true;
    auto* viewModel = new ConversationUIMessageViewModel(std::move(content), rowEnvironment(), {});
    viewModel->setLoadingState(ContainerState::Ready);
    viewModel->presentation()->setShouldShowChatStatus(true);
    viewModel->presentation()->setChatStatusComponentTitle(
        OriVexLocalization::localized(u"QX_CONVERSATION_ENDED_MESSAGE"_s));
    viewModel->presentation()->setChatStatusComponentStyle(MessageRow::NotificationStyle::GeneralMessage);
    ConversationUIMessage row;
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.isResponse = true;
    row.selectedAgentName = rowAgentLabel();
    row.viewModel = makeSharedViewModel(viewModel);
    row.fixedKind = MessageRow::Kind::ConversationEnded;
    return row;
}

// ---------------------------------------------------------------- service events

void ConversationUIContainerViewModel::subscribeToServiceEvents() {
    OrivexConversation* session = m_currentSession.get();
    if (m_eventSettings.forwardParticipantEvents || m_eventSettings.forwardEscalationEvents ||
        m_eventSettings.showSystemMessagesInline) {
        m_cancellableSubscriptions.append(
            connect(session, &AgentConversation::systemEventReceived, this,
                    [this](const OrivexEvent& event) { handleServiceEvent(event); }));
    }
    if (m_eventSettings.renderTypingIndicators) {
        m_cancellableSubscriptions.append(
            connect(session, &AgentConversation::statusEventReceived, this, [this](const OrivexEvent& event) {
                if (const auto* typing = event.message.asTypingIndicator())
                    m_status->handleTypingIndicator(*typing);
            }));
    }
    m_cancellableSubscriptions.append(
        connect(session, &OrivexConversation::deliveryStatusEventReceived, this,
                [this](const MessageDeliveryStatusEvent& event) { handleDeliveryStatus(event); }));
}

void ConversationUIContainerViewModel::handleServiceEvent(const OrivexEvent& event) {
    const AbstractResponseMessage& message = event.message;
    if (const auto* typing = message.asTypingIndicator()) {
        m_status->handleTypingIndicator(*typing);
    } else if (const auto* joined = message.asParticipantJoined()) {
        handleParticipantChange(*joined, true);
        if (joined->participantRole == ParticipantRole::agent && m_status->queueStatusMessage())
            m_status->setQueueStatusMessage(std::nullopt);
    } else if (const auto* left = message.asParticipantLeft()) {
        handleParticipantChange(*left, false);
    } else if (const auto* status = message.asSystemStatus()) {
        m_status->handleSystemStatus(*status);
    } else if (const auto* escalation = message.asAgentEscalation()) {
        m_status->setEscalationStatus(*escalation);
    } else if (const auto* queue = message.asQueuePosition()) {
        m_status->handleQueuePosition(queue->position);
    } else if (const auto* routing = message.asRoutingResult()) {
        if (routing->isEWTAvailable)
            m_status->handleEstimatedWaitTime(routing->estimatedWaitTimeInSeconds);
    }
}

void ConversationUIContainerViewModel::handleParticipantChange(const ParticipantMessage& message,
                                                               bool joined) {
    if (m_messageRows)
        m_messageRows->insertStatusRow(makeParticipantStatusMessage(message, joined));
    updateDisplayMessages();
    m_status->handleParticipantChange(message, joined);
}

void ConversationUIContainerViewModel::handleDeliveryStatus(const MessageDeliveryStatusEvent& event) {
    if (!rowViewModel(event.messageId)) {
        log(Kestrin::LogLevel::warning,
            u"No message found for delivery status update, ID: "_s + event.messageId);
        return;
    }
    // The message row draws the delivered or read line under the message.
    forwardDeliveryStatus(event.messageId, event.deliveryStatus, event.timestamp);
}

void ConversationUIContainerViewModel::forwardDeliveryStatus(
    const QString& rowId, OrivexService::MessageDeliveryStatus::DeliveryStatus status, qint64 timestamp) {
    ConversationUIMessageViewModel* row = rowViewModel(rowId);
    if (!row)
        return;
    using From = OrivexService::MessageDeliveryStatus::DeliveryStatus;
    using To = ConversationUIMessageViewModel::DeliveryStatus;
    To mapped = To::sending;
    switch (status) {
    case From::sending:
        mapped = To::sending;
        break;
    case From::sent:
        mapped = To::sent;
        break;
    case From::delivered:
        mapped = To::delivered;
        break;
    case From::read:
        mapped = To::read;
        break;
    case From::failed:
        mapped = To::failed;
        break;
    }
    row->updateDeliveryStatus(mapped, timestamp);
}

// ---------------------------------------------------------------- chat rows

MessageRowEnvironment ConversationUIContainerViewModel::rowEnvironment() const {
    MessageRowEnvironment environment;
    environment.session = m_currentSession;
    environment.user = m_user;
    environment.imageProvider = m_imageProvider;
    environment.dataProvider = m_dataProvider;
    environment.flagProvider = m_flagProvider;
    environment.navigation = m_navigation;
    environment.instrumentationHandler = m_instrumentationHandler;
    environment.logger = m_logger;
    environment.copier = m_copier;
    environment.viewProvider = m_viewProvider;
    environment.readbackTextAppenderFactory =
        std::make_shared<OrivexReadbackAppenderFactory>(m_readbackContainer);
    return environment;
}

void ConversationUIContainerViewModel::rebuildMessageRows() {
    if (m_messageRowsSession == m_currentSession.get() && m_messageRows)
        return;
    if (m_messageRows && m_messageRowsSession)
        m_parkedMessageRows.insert(m_messageRowsSession, m_messageRows);
    m_messageRows = nullptr;
    m_messageRowsSession = m_currentSession.get();
    QPointer<MessageListModel> parked = m_parkedMessageRows.take(m_currentSession.get());
    // Rows of conversations the chat no longer keeps go.
    QSet<const OrivexConversation*> kept;
    for (const OrivexConversationPtr& session : std::as_const(m_sessions))
        kept.insert(session.get());
    for (auto it = m_parkedMessageRows.begin(); it != m_parkedMessageRows.end();) {
        if (it.value() && kept.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value().data();
        it = m_parkedMessageRows.erase(it);
    }
    // The rows around the conversation's own belong to the model shown.
    m_standByRow.reset();
    m_endedRow.reset();
    if (parked) {
        m_messageRows = parked;
        Q_EMIT displayMessagesChanged();
        return;
    }
    if (!m_savedFormData)
        m_savedFormData = std::make_shared<SavedFormDataStore>();
    auto* rows = new MessageListModel(m_currentSession, rowEnvironment(), m_savedFormData, this);
    rows->transformer()->setFormSheetPresenter(m_activeForm->formSheetPresenter());
    // A form that was sent or changed its submission state can change which
    // rows show (a sent pre-chat form leaves the list for the options).
    rows->transformer()->onDisplayRefreshNeeded = [self = QPointer(this)] {
        if (self)
            self->updateDisplayMessages();
    };
    // A form link's sheet shows the form view, built by the chat view's
    // engine when the row is bound.
    rows->transformer()->setFormViewFactory(
        [self = QPointer(this)](const OrivexComponent& formLink,
                                ChatMessageFormData* formData) -> QQmlComponent* {
            QQmlEngine* engine = self ? self->viewEngine() : nullptr;
            if (!engine) {
                if (self)
                    self->log(Kestrin::LogLevel::warning,
                              u"No view engine: the form of this message has no sheet"_s);
                return nullptr;
            }
            return OrivexFormsFactory::formSheetContent(*engine, formLink.properties, formData);
        });
    m_messageRows = rows;
    Q_EMIT displayMessagesChanged();
}

QQmlEngine* ConversationUIContainerViewModel::viewEngine() const {
    if (m_viewEngine)
        return m_viewEngine;
    return qobject_cast<QQmlEngine*>(qjsEngine(this));
}

// ---------------------------------------------------------------- user actions

void ConversationUIContainerViewModel::startTranscriptionForView(const QJSValue& done) {
    m_dictation->startTranscriptionForView(done);
}

void ConversationUIContainerViewModel::stopTranscription() {
    m_dictation->stopTranscription();
}

void ConversationUIContainerViewModel::userInitiatedVoice() {
    if (m_delegate && m_currentSession)
        m_delegate->userInitiatedVoice(m_currentSession);
}

bool ConversationUIContainerViewModel::closeActiveForm() {
    return m_activeForm->closeActiveForm();
}

QCoro::Task<> ConversationUIContainerViewModel::resetChat() {
    pruneMessageCache({});
    m_status->setCurrentParticipant(std::nullopt, std::nullopt);
    setRecommendedUtterances({});
    m_shouldClearContent = true;
    const OrivexConversationPtr session = m_currentSession;
    co_await session->closeConversation();
    co_await session->reset();
}

void ConversationUIContainerViewModel::resetChatLater() {
    if (m_isChatResetting)
        return;
    setIsChatResetting(true);
    [](QPointer<ConversationUIContainerViewModel> self) -> QCoro::Task<> {
        QString error;
        try {
            co_await self->resetChat();
        } catch (...) {
            error = describe(std::current_exception());
        }
        if (!self)
            co_return;
        if (!error.isEmpty())
            self->log(Kestrin::LogLevel::error, u"Chat reset failed: "_s + error);
        self->setIsChatResetting(false);
        Q_EMIT self->chatResetFinished(error);
    }(this);
}

QObject* ConversationUIContainerViewModel::debugSettings() const {
    QObject* model = &OrivexDebugSettingsModel::current();
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

void ConversationUIContainerViewModel::copyToClipboard(const QString& text) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->clipboard()->setText(text);
}

void ConversationUIContainerViewModel::resetOnboardingContent() {
    OrivexOnboardingViewModel::resetOnboardingContent();
}

QString ConversationUIContainerViewModel::alternateTitle() const {
    if (!m_currentSession || m_currentSession->conversationMode() != OrivexAPIMode::CorvaLinkAPI ||
        !m_themeManager)
        return {};
    const CustomAgentNames names = m_themeManager->customAgentNames();
    return names.value(AgentNameType::serviceAIAgentName).value_or(QString());
}

void ConversationUIContainerViewModel::endConversationLater() {
    if (m_currentSession)
        m_currentSession->endConversationLater();
}

QCoro::Task<> ConversationUIContainerViewModel::sendRecommendedUtterance(QString utterance) {
    EventInfo info;
    info.name = OrivexInstrumentationMarker::recommendedActionClick;
    info.properties.insert(EventInfoProperty::buttonLabel, utterance);
    dispatchInstrumentationEvent(m_instrumentationHandler,
                                 OrivexInstrumentationEvent::userInteractionEvent(info));
    co_await sendUtterance(std::move(utterance), std::nullopt);
}

QCoro::Task<> ConversationUIContainerViewModel::sendUtterance(QString utterance,
                                                              std::optional<OrivexAttachment> attachment) {
    const OrivexUIDelegatePtr delegate = m_delegate;
    const OrivexConversationPtr session = m_currentSession;
    OrivexUtterance chosen(std::move(utterance), std::move(attachment));
    if (delegate)
        chosen = co_await delegate->modifyUtteranceBeforeSending(chosen);
    co_await session->sendUtterance(chosen.utterance, chosen.attachment);
    if (delegate)
        delegate->didSendUtterance(chosen);
}

void ConversationUIContainerViewModel::submitUtterance(const QString& utterance) {
    const QString text = utterance.trimmed();
    if (text.isEmpty())
        return;
    runDetached(this, sendUtterance(text, std::nullopt), u"send"_s);
}

void ConversationUIContainerViewModel::submitRecommendedUtterance(const QString& utterance) {
    runDetached(this, sendRecommendedUtterance(utterance), u"send"_s);
}

void ConversationUIContainerViewModel::setAppSettingsUrl(const QUrl& url) {
    OrivexDictationViewModel::setAppSettingsUrl(url);
}

QUrl ConversationUIContainerViewModel::appSettingsUrl() {
    return OrivexDictationViewModel::appSettingsUrl();
}

void ConversationUIContainerViewModel::openAppSettings() {
    m_dictation->openAppSettings();
}

} // namespace Orivex
