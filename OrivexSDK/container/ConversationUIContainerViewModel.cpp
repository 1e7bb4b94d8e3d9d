#include "container/ConversationUIContainerViewModel.h"

#include "container/OrivexConversationOptionsViewModel.h"
#include "container/OrivexOnboardingViewModel.h"
#include "core/OriVexLocalization.h"
#include "core/OrivexDebugSettingsModel.h"
#include "engine/ConversationManager.h"
#include "theme/OrivexThemeProtocols.h"
#include "voice/SpeechRecognizer.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlEngine>

#include <QDateTime>

using namespace Qt::StringLiterals;
using namespace OrivexService;

namespace Orivex {

namespace {

QString describe(std::exception_ptr error) {
    EventInfo info;
    info.error = std::move(error);
    return info.errorDescription();
}

// The view model as the transcriber's delegate. The transcriber holds this
// weakly; once the view model is gone its writes go nowhere.
class TranscriberDelegate final : public OrivexSpeechTranscriberDelegate {
public:
    explicit TranscriberDelegate(ConversationUIContainerViewModel* viewModel)
        : m_viewModel(viewModel) {}
    bool isTranscribing() const override { return m_viewModel && m_viewModel->isTranscribing(); }
    void setIsTranscribing(bool isTranscribing) override {
        if (m_viewModel)
            m_viewModel->setIsTranscribing(isTranscribing);
    }
    QString transcript() const override { return m_viewModel ? m_viewModel->transcript() : QString(); }
    void setTranscript(const QString& transcript) override {
        if (m_viewModel)
            m_viewModel->setTranscript(transcript);
    }

private:
    QPointer<ConversationUIContainerViewModel> m_viewModel;
};

// The numeric code and text of any error, as the platform reports them.
std::pair<int, QString> codeAndDescription(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Kestrin::Error& e) {
        return {e.code(), e.localizedDescription()};
    } catch (const std::exception& e) {
        return {0, QString::fromUtf8(e.what())};
    } catch (...) {
        return {0, QStringLiteral("unknown error")};
    }
}

} // namespace

// Runs `task` to its end without the caller waiting; its errors are dropped.
static QCoro::Task<> sendIgnoringErrors(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// ---------------------------------------------------------------- creation

ConversationUIContainerViewModel::ConversationUIContainerViewModel(Creation& creation, QObject* parent)
    : QObject(parent)
    , m_showTopBar(creation.showTopBar)
    , m_delegate(std::move(creation.delegate))
    , m_flagProvider(creation.flags)
    , m_shouldBlockMicrophone(creation.flags.shouldBlockMicrophone)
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
    , m_speechRecognizer(std::move(creation.speechRecognizer))
    , m_eventSettings(creation.eventSettings)
    , m_timings(creation.timings)
    , m_viewEngine(creation.viewEngine) {
    m_currentSession = creation.conversation;
    m_sessions.insert(m_currentSession->conversationId(), m_currentSession);
    m_optionsViewModel = new OrivexConversationOptionsViewModel(this);
    m_readbackContainer =
        new OrivexReadbackContainerViewModel(std::move(creation.readbackVoiceProvider), this);
    m_multiModalViewModel =
        new OrivexMultiModalViewModel(m_flagProvider, currentParticipantRole(), m_logger, this);
    m_multiModalViewModel->observeParticipantRole(this);
    m_interactionController = new OrivexInteractionController(this);
    m_interactionController->setInstrumentationHandler(m_instrumentationHandler);
    QPointer<ConversationUIContainerViewModel> weakSelf(this);
    m_interactionController->setTypingEventSender([weakSelf] {
        if (!weakSelf || !weakSelf->m_currentSession || !weakSelf->m_currentSession->conversationManager())
            return;
        if (auto service = weakSelf->m_currentSession->conversationManager()->orivexService())
            sendIgnoringErrors(service->sendTypingEvent());
    });
    m_transcriberDelegate = std::make_shared<TranscriberDelegate>(this);
    if (m_speechRecognizer)
        m_speechRecognizer->setDelegate(m_transcriberDelegate);
    connect(this, &ConversationUIContainerViewModel::currentSessionChanged, this,
            &ConversationUIContainerViewModel::clearConversationEvents);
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
    for (QTimer* timer : std::as_const(m_typingIndicatorTimers))
        timer->stop();
    m_typingIndicatorTimers.clear();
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

QTimer* ConversationUIContainerViewModel::startOneShot(int interval, std::function<void()> work) {
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(std::max(0, interval));
    connect(timer, &QTimer::timeout, this, [timer, work = std::move(work)] {
        timer->deleteLater();
        work();
    });
    timer->start();
    return timer;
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
        if (m_isTranscribing && m_speechRecognizer)
            m_speechRecognizer->stopTranscribing();
    }
    if (m_responseState.kind == OrivexResponseState::Kind::UnreadMessage)
        setResponseState(OrivexResponseState::neutral());
}

void ConversationUIContainerViewModel::setResponseState(OrivexResponseState state) {
    const bool changed = !(m_responseState == state) || m_responseState.hasText != state.hasText;
    m_responseState = std::move(state);
    if (changed)
        Q_EMIT responseStateChanged();
    responseStateDidChange();
}

void ConversationUIContainerViewModel::responseStateDidChange() {
    using Kind = OrivexResponseState::Kind;
    // An answer arriving ends a pending request to scroll to the bottom.
    if (m_responseState.kind == Kind::NewMessage)
        setScrollToBottom(false);
    QPointer<ConversationUIContainerViewModel> weak(this);
    switch (m_responseState.kind) {
    case Kind::NewMessage: {
        if (m_responseState.streaming)
            return;
        const QString text = m_responseState.text;
        m_newMessageTimer = startOneShot(m_timings.newMessageFade, [weak, text] {
            if (weak)
                weak->setResponseState(OrivexResponseState::newMessageFade(text));
        });
        return;
    }
    case Kind::NewMessageFade:
        if (m_newMessageTimer) {
            m_newMessageTimer->stop();
            m_newMessageTimer->deleteLater();
        }
        m_unreadMessageTimer = startOneShot(m_timings.unreadMessage, [weak] {
            if (weak && weak->m_responseState.kind == Kind::NewMessageFade)
                weak->setResponseState(OrivexResponseState::unreadMessage());
        });
        return;
    case Kind::Loading:
    case Kind::Neutral:
    case Kind::UnreadMessage:
        for (QTimer* timer : {m_newMessageTimer.data(), m_unreadMessageTimer.data()}) {
            if (timer) {
                timer->stop();
                timer->deleteLater();
            }
        }
        m_newMessageTimer.clear();
        m_unreadMessageTimer.clear();
        return;
    }
}

void ConversationUIContainerViewModel::setRecommendedUtterances(QStringList list) {
    if (m_recommendedUtterances == list)
        return;
    m_recommendedUtterances = std::move(list);
    Q_EMIT recommendedUtterancesChanged();
}

void ConversationUIContainerViewModel::setUtterancesLoading(bool loading) {
    if (m_utterancesLoading == loading)
        return;
    m_utterancesLoading = loading;
    Q_EMIT utterancesLoadingChanged();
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

void ConversationUIContainerViewModel::setWasTranscribingOnSubmit(bool value) {
    if (m_wasTranscribingOnSubmit == value)
        return;
    m_wasTranscribingOnSubmit = value;
    Q_EMIT wasTranscribingOnSubmitChanged();
}

void ConversationUIContainerViewModel::setInputTextEmpty(bool empty) {
    if (m_inputTextEmpty == empty)
        return;
    m_inputTextEmpty = empty;
    Q_EMIT inputTextEmptyChanged();
}

void ConversationUIContainerViewModel::setIsTranscribing(bool value) {
    if (m_isTranscribing == value)
        return;
    m_isTranscribing = value;
    Q_EMIT isTranscribingChanged();
}

void ConversationUIContainerViewModel::setTranscript(const QString& transcript) {
    if (m_transcript != transcript) {
        m_transcript = transcript;
        Q_EMIT transcriptChanged();
    }
    if (!m_transcript.isEmpty() && m_responseState.isLoading())
        setTranscript(QString());
}

void ConversationUIContainerViewModel::setAlertPresenting(bool value) {
    if (m_isAlertPresenting == value)
        return;
    m_isAlertPresenting = value;
    Q_EMIT isAlertPresentingChanged();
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

void ConversationUIContainerViewModel::setCurrentParticipant(std::optional<ParticipantRole> role,
                                                             std::optional<QString> name) {
    if (m_currentParticipantRole != role) {
        m_currentParticipantRole = role;
        Q_EMIT currentParticipantRoleChanged();
    }
    if (m_currentParticipantName != name) {
        m_currentParticipantName = std::move(name);
        Q_EMIT currentParticipantNameChanged();
    }
}

void ConversationUIContainerViewModel::setQueueStatusMessage(std::optional<QString> message) {
    if (m_queueStatusMessage == message)
        return;
    m_queueStatusMessage = std::move(message);
    Q_EMIT queueStatusMessageChanged();
}

bool ConversationUIContainerViewModel::queueStatusTimerActive() const {
    return m_queueStatusTimer && m_queueStatusTimer->isActive();
}

QStringList ConversationUIContainerViewModel::typingParticipants() const {
    QStringList names;
    for (auto it = m_activeTypingIndicators.cbegin(); it != m_activeTypingIndicators.cend(); ++it)
        names.append(it->participantName.value_or(it.key()));
    names.sort();
    return names;
}

bool ConversationUIContainerViewModel::hasTypingTimer(const QString& participantId) const {
    return m_typingIndicatorTimers.contains(participantId);
}

int ConversationUIContainerViewModel::typingTimerInterval(const QString& participantId) const {
    QTimer* timer = m_typingIndicatorTimers.value(participantId);
    return timer ? timer->interval() : -1;
}

QStringList ConversationUIContainerViewModel::temporarySystemMessageTexts() const {
    QStringList texts;
    for (const QString& id : m_temporarySystemMessages) {
        auto it = m_storedSystemMessages.constFind(id);
        if (it != m_storedSystemMessages.cend())
            texts.append(it->message);
    }
    return texts;
}

QVariantList ConversationUIContainerViewModel::agentList() const {
    QVariantList list;
    for (const AgentInfo& agent : m_agents) {
        list.append(QVariantMap{{u"agentId"_s, agent.agentId},
                                {u"label"_s, agent.label},
                                {u"description"_s, agent.description.value_or(QString())},
                                {u"hasDescription"_s, agent.description.has_value()},
                                {u"isDefault"_s, agent.isDefault.value_or(false)}});
    }
    return list;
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
    m_cancellableSubscriptions.append(connect(session, &OrivexConversation::isHumanAgentModeChanged, this,
                                              &ConversationUIContainerViewModel::humanAgentModeChanged));
    Q_EMIT humanAgentModeChanged();
    // A published value reaches a new subscriber at once.
    handleConversationState(session->conversationState());
    handleSessionMessages(session->messages());
}

void ConversationUIContainerViewModel::handleConversationState(OrivexConversationState state) {
    switch (state) {
    case OrivexConversationState::initializing:
    case OrivexConversationState::refreshing:
        setContainerState(ContainerState::Processing);
        setShowConversationEndedMessage(false);
        return;
    case OrivexConversationState::active:
        settleEmptyChat();
        // A conversation made by a switch gets its manager only when its
        // session starts; the selected agent is handed on once it has one.
        if (m_selectedAgent && !m_currentSession->selectedAgentInfo())
            m_currentSession->setSelectedAgentInfo(m_selectedAgent);
        bindRecommendedUtteranceCallbacks();
        setContainerState(m_containerState == ContainerState::Ready ? ContainerState::Ready
                                                                    : ContainerState::Starting);
        setShowConversationEndedMessage(m_currentSession->hasEnded());
        return;
    case OrivexConversationState::error:
        settleEmptyChat();
        setContainerState(ContainerState::Error);
        setShowConversationEndedMessage(false);
        return;
    case OrivexConversationState::sending:
    case OrivexConversationState::receiving:
        return;
    case OrivexConversationState::ended:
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
    setCurrentParticipant(std::nullopt, std::nullopt);
    setShowConversationEndedMessage(false);
    m_sessions.insert(session->conversationId(), session);
    if (m_currentSession != session) {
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
    case OrivexMessageState::Kind::progressIndicator:
        setResponseState(OrivexResponseState::loading(last.state.text));
        return;
    case OrivexMessageState::Kind::streamingText:
    case OrivexMessageState::Kind::streamingComponent:
        setResponseState(OrivexResponseState::newMessage(text, true));
        return;
    case OrivexMessageState::Kind::finished:
        setResponseState(OrivexResponseState::newMessage(text, false));
        return;
    case OrivexMessageState::Kind::initializing:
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

// ---------------------------------------------------------------- display list

std::optional<QString> ConversationUIContainerViewModel::rowAgentLabel() const {
    if (m_selectedAgent)
        return m_selectedAgent->label;
    if (auto agent = defaultAgent())
        return agent->label;
    return std::nullopt;
}

bool ConversationUIContainerViewModel::awaitsFirstMessage() const {
    // While the session starts, its welcome message may still come; once it
    // runs (or failed, or ended), an empty chat waits for the user instead.
    const OrivexConversationState state = m_currentSession->conversationState();
    return state == OrivexConversationState::initializing || state == OrivexConversationState::refreshing;
}

void ConversationUIContainerViewModel::handleSessionMessages(const QList<OrivexMessage>& messages) {
    m_sessionMessages = messages;
    if (messages.isEmpty()) {
        if (awaitsFirstMessage())
            m_sessionMessages = {standByMessage()};
        else if (m_responseState.isLoading())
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
                m_standByRow = rows->transformer()->rowFor(*m_standBy, nullptr, m_currentParticipantName);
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
    Q_EMIT displayMessagesChanged();
    setHideInteractionContent(false);
}

ConversationUIMessageViewModel* ConversationUIContainerViewModel::rowViewModel(const QString& id) const {
    return m_messageRows ? m_messageRows->viewModelForId(id) : nullptr;
}

QObject* ConversationUIContainerViewModel::submittedPreChatForm() const {
    if (!m_messageRows || m_messageRows->rows().isEmpty())
        return nullptr;
    ConversationUIMessageViewModel* first = m_messageRows->rows().constFirst().viewModel.get();
    ChatMessageFormData* form = first ? first->formData() : nullptr;
    if (!form || !first->isPreChatForm() || !form->isPreChatFormSubmitted() || !form->contentForSheet())
        return nullptr;
    return form;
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
    for (auto it = m_conversations.cbegin(); it != m_conversations.cend(); ++it) {
        if (m_selectedAgent && it.key() == m_selectedAgent->agentId)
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
    if (!m_selectedAgent) {
        const auto agent = defaultAgent();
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
    return enabled && m_selectedAgent && m_selectedAgent->stopWelcomePrompts.has_value() &&
           !*m_selectedAgent->stopWelcomePrompts;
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
    QPointer<ConversationUIContainerViewModel> weak(this);
    m_currentSession->setOnUtterancesReceived([weak](QStringList list) {
        if (!weak)
            return;
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, list = std::move(list)] {
                if (weak)
                    weak->setRecommendedUtterances(list);
            },
            Qt::QueuedConnection);
    });
    m_currentSession->setUtterancesLoading([weak](bool loading) {
        if (!weak)
            return;
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, loading] {
                if (weak)
                    weak->setUtterancesLoading(loading);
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
    viewModel->setLoadingState(MessageRow::ResponseState::Ready);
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
    viewModel->setLoadingState(MessageRow::ResponseState::Ready);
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

// ---------------------------------------------------------------- user actions

void ConversationUIContainerViewModel::startTranscription(std::function<void(std::exception_ptr)> onError) {
    if (m_shouldBlockMicrophone || m_isTranscribing || !m_speechRecognizer) {
        if (onError)
            onError(std::make_exception_ptr(
                OrivexDeviceHardwareAuthorizationError::deniedMicrophoneOrSpeechRecognition()));
        return;
    }
    QPointer<ConversationUIContainerViewModel> self(this);
    m_speechRecognizer->startTranscribing([self, onError = std::move(onError)](std::exception_ptr error) {
        if (!self)
            return;
        if (!error) {
            if (onError)
                onError(nullptr);
            return;
        }
        const auto [code, description] = codeAndDescription(error);
        std::exception_ptr reported = error;
        bool alert = true;
        if (code == 201) {
            self->setAuthError(OrivexDeviceHardwareAuthorizationError::other(code, description));
        } else {
            try {
                std::rethrow_exception(error);
            } catch (const OrivexDeviceHardwareAuthorizationError& authError) {
                self->setAuthError(authError);
            } catch (const SpeechRecognizerError&) {
                // No working microphone or recogniser: the tap would do
                // nothing visible, so the alert explains it.
                const auto wrapped = OrivexDeviceHardwareAuthorizationError::other(code, description);
                self->setAuthError(wrapped);
                reported = std::make_exception_ptr(wrapped);
            } catch (...) {
                const auto wrapped = OrivexDeviceHardwareAuthorizationError::other(code, description);
                self->setAuthError(wrapped);
                reported = std::make_exception_ptr(wrapped);
                alert = false;
            }
        }
        self->log(alert ? Kestrin::LogLevel::error : Kestrin::LogLevel::warning,
                  u"Dictation did not start: "_s + description);
        if (alert)
            self->setAlertPresenting(true);
        if (onError)
            onError(reported);
    });
}

void ConversationUIContainerViewModel::startTranscriptionForView(const QJSValue& done) {
    startTranscription([done](std::exception_ptr error) {
        if (!done.isCallable())
            return;
        QJSValue callback = done;
        if (!error) {
            callback.call({QJSValue(QJSValue::NullValue), QJSValue(false)});
            return;
        }
        // Every failure reaches here as a device authorisation error (the
        // local refusal, a refused permission or a wrapped failure).
        bool isAuthError = false;
        try {
            std::rethrow_exception(error);
        } catch (const OrivexDeviceHardwareAuthorizationError&) {
            isAuthError = true;
        } catch (...) {
        }
        callback.call({QJSValue(codeAndDescription(error).second), QJSValue(isAuthError)});
    });
}

void ConversationUIContainerViewModel::userInitiatedVoice() {
    if (m_delegate && m_currentSession)
        m_delegate->userInitiatedVoice(m_currentSession);
}

void ConversationUIContainerViewModel::settleAnswerIndicator() {
    const auto kind = m_responseState.kind;
    if (kind == OrivexResponseState::Kind::NewMessageFade || kind == OrivexResponseState::Kind::UnreadMessage)
        setResponseState(OrivexResponseState::neutral());
}

void ConversationUIContainerViewModel::chatAppeared() {
    settleAnswerIndicator();
    if (m_currentSession && shouldShowWelcomeUtterances())
        requestWelcomeUtterances();
}

void ConversationUIContainerViewModel::stopTranscription() {
    if (m_speechRecognizer)
        m_speechRecognizer->stopTranscribing();
}

QString ConversationUIContainerViewModel::authErrorText() const {
    return m_authError ? m_authError->settingsText() : QString();
}

QString ConversationUIContainerViewModel::authErrorTitle() const {
    if (!m_authError)
        return QString();
    switch (m_authError->errorCase()) {
    case OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess:
        return OriVexLocalization::localized(u"QX_ALLOW_MICROPHONE"_s);
    case OrivexDeviceHardwareAuthorizationError::Case::deniedSpeechRecognition:
        return OriVexLocalization::localized(u"QX_ALLOW_SPEECH_RECOGNITION"_s);
    case OrivexDeviceHardwareAuthorizationError::Case::other:
        break;
    }
    return OriVexLocalization::localized(u"QX_SPEECH_RECOGNITION_DISABLED"_s);
}

bool ConversationUIContainerViewModel::authErrorOffersSettings() const {
    return m_authError && m_authError->errorCase() != OrivexDeviceHardwareAuthorizationError::Case::other;
}

void ConversationUIContainerViewModel::setAuthError(OrivexDeviceHardwareAuthorizationError error) {
    m_authError = std::move(error);
    Q_EMIT authErrorChanged();
}

QCoro::Task<> ConversationUIContainerViewModel::resetChat() {
    QPointer<ConversationUIContainerViewModel> self(this);
    pruneMessageCache({});
    setCurrentParticipant(std::nullopt, std::nullopt);
    setRecommendedUtterances({});
    m_shouldClearContent = true;
    const OrivexConversationPtr session = m_currentSession;
    co_await session->closeConversation();
    co_await session->reset();
    Q_UNUSED(self);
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
    if (!m_currentSession || m_currentSession->conversationMode() != OrivexAPIMode::corvaLinkAPI ||
        !m_themeManager)
        return {};
    const CustomAgentNames names = m_themeManager->customAgentNames();
    return names.value(AgentNameType::serviceAIAgentName).value_or(QString());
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
        const QString text = message->message.value_or(QString());
        if (!text.isEmpty())
            return text;
        QStringList parts;
        for (const OrivexComponent& component : message->components) {
            const QString value = component.properties.value(u"value"_s).toString();
            if (!value.isEmpty())
                parts.append(value);
        }
        return parts.join(u"\n\n"_s);
    }
    return {};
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
    QPointer<ConversationUIContainerViewModel> self(this);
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

namespace {

QUrl& appSettingsAddress() {
    static QUrl url;
    return url;
}

} // namespace

void ConversationUIContainerViewModel::setAppSettingsUrl(const QUrl& url) {
    appSettingsAddress() = url;
}

QUrl ConversationUIContainerViewModel::appSettingsUrl() {
    return appSettingsAddress();
}

void ConversationUIContainerViewModel::openAppSettings() {
    const QUrl url = appSettingsAddress();
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    const bool opened = QDesktopServices::openUrl(url);
    log(Kestrin::LogLevel::info, u"goToSettings(), settings opened: "_s + (opened ? u"true"_s : u"false"_s));
}

void ConversationUIContainerViewModel::presentActiveForm(ActiveForm form) {
    m_activeFormOpen = true;
    m_activeFormIsSecure = form.isSecure;
    m_activeFormIsReadOnly = form.isReadOnly;
    m_activeFormIsSubmitting = false;
    m_activeFormIsSuccess = false;
    m_onCloseActiveForm = std::move(form.onClose);
    m_activeFormData = form.formData;
    if (m_activeFormTitle != form.title) {
        m_activeFormTitle = std::move(form.title);
        Q_EMIT activeFormTitleChanged();
    }
    Q_EMIT activeFormChanged();
}

void ConversationUIContainerViewModel::dismissActiveForm() {
    const bool hadTitle = m_activeFormTitle.has_value();
    m_activeFormOpen = false;
    m_activeFormIsSecure = false;
    m_activeFormIsReadOnly = false;
    m_activeFormIsSubmitting = false;
    m_activeFormIsSuccess = false;
    m_onCloseActiveForm = nullptr;
    m_activeFormData = nullptr;
    m_activeFormTitle.reset();
    if (hadTitle)
        Q_EMIT activeFormTitleChanged();
    Q_EMIT activeFormChanged();
}

void ConversationUIContainerViewModel::setActiveFormSubmitting(bool submitting) {
    if (m_activeFormIsSubmitting == submitting)
        return;
    m_activeFormIsSubmitting = submitting;
    Q_EMIT activeFormChanged();
}

void ConversationUIContainerViewModel::setActiveFormSuccess(bool success) {
    if (m_activeFormIsSuccess == success)
        return;
    m_activeFormIsSuccess = success;
    Q_EMIT activeFormChanged();
}

bool ConversationUIContainerViewModel::closeActiveForm() {
    if (!m_onCloseActiveForm)
        return false;
    // The closure may dismiss the form and so replace itself.
    const std::function<void()> close = m_onCloseActiveForm;
    close();
    return true;
}

} // namespace Orivex
