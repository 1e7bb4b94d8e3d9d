/*
 * Connects one chat screen to its current conversation. Signals of the session binding arrive here
 * and become container state, answer indicator, suggestions, status values and message rows. A
 * changed message list passes through handleSessionMessages, which adds a stand-by message while
 * an answer is due, and ends in updateDisplayMessages, which places the rows that follow the
 * conversation's own. Each conversation has its own row model, parked while another is shown.
 * Sending, resetting and fetching suggestions are coroutines, so code after an await has to allow
 * for a view model that is gone or bound to another conversation.
 */
#include "container/ConversationUIContainerViewModel.h"

#include "container/OrivexOnboardingViewModel.h"
#include "core/OriVexLocalization.h"
#include "core/OrivexDebugSettingsModel.h"
#include "engine/ConversationManager.h"
#include "forms/OrivexFormsFactory.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "messages/ReadbackAppender.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace OrivexService;

namespace Orivex {

namespace {

// Wraps the error in a throwaway EventInfo to reuse its conversion from exception to text.
QString describe(std::exception_ptr error) {
    EventInfo info;
    info.error = std::move(error);
    return info.errorDescription();
}

// Runs `task` to its end without the caller waiting; its errors are dropped.
QCoro::Task<> sendIgnoringErrors(QCoro::Task<> task) {
    try {
        // Awaiting inside the try is what catches a late failure: an error thrown after the task
        // first suspends would not reach a try block around the call that started it.
        co_await std::move(task);
    } catch (...) {
    }
}

// The text an answer shows: its own text, else the text values of its
// components.
QString answerText(const OrivexMessage& message) {
    // A missing text counts as an empty one. With no text and component values "A", "" and "B",
    // the result is "A" and "B" with one blank line between them.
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
    , m_eventSettings(creation.eventSettings)
    , m_timings(creation.timings)
    , m_viewEngine(creation.viewEngine) {
    // The initializer list has already moved the delegate, handler, logger and theme manager out
    // of the creation data, so the binding gets them from the members. The conversation and the
    // agent switch callback are still in the creation data and are moved from there.
    m_sessionBinding = new ContainerSessionBinding(
        {std::move(creation.conversation), m_flagProvider.multiAgent, std::move(creation.onAgentSwitch),
         m_delegate, m_instrumentationHandler, m_logger, m_themeManager, m_eventSettings},
        this);
    // The sources handed to the child models below hold the view model weakly and answer with an
    // empty value once it is gone, so a child can still ask during teardown.
    QPointer<ConversationUIContainerViewModel> weakSelf(this);
    m_sessionBinding->setShownMessagesSource(
        [weakSelf] { return weakSelf ? weakSelf->m_sessionMessages : QList<OrivexMessage>{}; });
    connect(m_sessionBinding, &ContainerSessionBinding::currentSessionChanged, this,
            &ConversationUIContainerViewModel::currentSessionChanged);
    connect(m_sessionBinding, &ContainerSessionBinding::conversationLeaving, this,
            &ConversationUIContainerViewModel::leaveSuggestions);
    connect(m_sessionBinding, &ContainerSessionBinding::conversationArriving, this,
            &ConversationUIContainerViewModel::conversationArriving);
    connect(m_sessionBinding, &ContainerSessionBinding::subscribed, this,
            &ConversationUIContainerViewModel::showBoundSession);
    connect(m_sessionBinding, &ContainerSessionBinding::conversationStateChanged, this,
            &ConversationUIContainerViewModel::handleConversationState);
    // The list is read from the current session when the notice arrives, so the handler works on
    // the messages of that moment.
    connect(m_sessionBinding, &ContainerSessionBinding::messagesChanged, this,
            [this] { handleSessionMessages(currentSession()->messages()); });
    connect(m_sessionBinding, &ContainerSessionBinding::serviceEventReceived, this,
            &ConversationUIContainerViewModel::handleServiceEvent);
    connect(m_sessionBinding, &ContainerSessionBinding::deliveryStatusReceived, this,
            &ConversationUIContainerViewModel::handleDeliveryStatus);
    connect(m_sessionBinding, &ContainerSessionBinding::utterancesReceived, this,
            &ConversationUIContainerViewModel::setRecommendedUtterances);

    m_response = new OrivexResponseStateViewModel(m_timings, this);
    connect(m_response, &OrivexResponseStateViewModel::responseStateAssigned, this,
            &ConversationUIContainerViewModel::responseStateAssigned);
    // The response model does not know the rows. It asks for the latest answer's text through this
    // source, and the connection below tells it when the text may have changed.
    m_response->setLatestResponseTextSource(
        [weakSelf = QPointer(this)] { return weakSelf ? weakSelf->latestResponseText() : QString(); });
    connect(this, &ConversationUIContainerViewModel::displayMessagesUpdated, m_response,
            &OrivexResponseStateViewModel::latestResponseTextChanged);

    // The agent selection is the context object of this connection, so the link ends with it as
    // well as with the response model.
    connect(m_response, &OrivexResponseStateViewModel::responseStateChanged, agentSelection(),
            [this] { agentSelection()->setAnswerLoading(m_response->isLoading()); });

    m_activeForm = new OrivexActiveFormPresenter(this);
    m_activeForm->setSubmittedPreChatFormSource(
        [weakSelf] { return weakSelf ? weakSelf->submittedPreChatForm() : nullptr; });
    connect(this, &ConversationUIContainerViewModel::displayMessagesUpdated, m_activeForm,
            &OrivexActiveFormPresenter::submittedPreChatFormChanged);
    connect(m_activeForm, &OrivexActiveFormPresenter::activeFormChanged, this,
            &ConversationUIContainerViewModel::activeFormChanged);

    // Dictation is given the response model, which therefore has to be made before it.
    m_dictation = new OrivexDictationViewModel({std::move(creation.speechRecognizer),
                                                m_flagProvider.shouldBlockMicrophone,
                                                m_flagProvider.enableVoice, m_logger},
                                               m_response, this);

    m_status =
        new OrivexConversationStatusViewModel({m_eventSettings, m_timings.queueStatus, m_logger}, this);
    m_status->setHumanAgentModeSource([weakSelf] { return weakSelf && weakSelf->isHumanAgentMode(); });
    connect(this, &ConversationUIContainerViewModel::currentSessionChanged, m_status,
            &OrivexConversationStatusViewModel::clearConversationEvents);
    connect(m_sessionBinding, &ContainerSessionBinding::humanAgentModeChanged, m_status,
            &OrivexConversationStatusViewModel::notifyHumanAgentModeChanged);
    connect(m_sessionBinding, &ContainerSessionBinding::typingIndicatorReceived, m_status,
            &OrivexConversationStatusViewModel::handleTypingIndicator);

    m_recommendations = new OrivexRecommendationsViewModel(m_flagProvider, this);
    connect(m_sessionBinding, &ContainerSessionBinding::utterancesLoadingChanged, m_recommendations,
            &OrivexRecommendationsViewModel::setUtterancesLoading);

    m_optionsViewModel = new OrivexConversationOptionsViewModel(this);
    m_readbackContainer =
        new OrivexReadbackContainerViewModel(std::move(creation.readbackVoiceProvider), this);
    // The initial role is read from the status model, which is then also handed over for
    // observation. The status model has to exist before this line.
    m_multiModalViewModel =
        new OrivexMultiModalViewModel(m_flagProvider, m_status->currentParticipantRole(), m_logger, this);
    m_multiModalViewModel->observeParticipantRole(m_status);
    m_interactionController = new OrivexInteractionController(this);
    m_interactionController->setInstrumentationHandler(m_instrumentationHandler);
    // Runs when the user types. Without a conversation manager or a service nothing is sent, and a
    // failed typing event is dropped without a log line, so typing is never disturbed by it.
    m_interactionController->setTypingEventSender([weakSelf] {
        if (!weakSelf || !weakSelf->currentSession()->conversationManager())
            return;
        if (auto service = weakSelf->currentSession()->conversationManager()->orivexService())
            sendIgnoringErrors(service->sendTypingEvent());
    });
}

// Returns null when the creation data has no conversation. Otherwise the caller gets a view model
// whose binding already watches the agent list, owned by the parent if one is given.
ConversationUIContainerViewModel* ConversationUIContainerViewModel::create(Creation creation,
                                                                           QObject* parent) {
    if (!creation.conversation)
        return nullptr;
    // These two values are copied before the constructor runs, because it takes the creation data
    // by reference and moves parts out of it.
    const ConversationServicePtr registry = creation.conversationService;
    const bool activate = creation.activate;
    auto* self = new ConversationUIContainerViewModel(creation, parent);
    ContainerSessionBinding* binding = self->m_sessionBinding;
    binding->watchAgentList(registry);
    // Activation is queued, so it runs from the event loop after create() has returned and the
    // caller can connect its handlers first. With the binding as context object, the call is
    // dropped if the binding is destroyed before its turn.
    if (activate)
        QMetaObject::invokeMethod(
            binding, [binding] { binding->activateDefaultAgent(); }, Qt::QueuedConnection);
    return self;
}

ConversationUIContainerViewModel::~ConversationUIContainerViewModel() {
    // Nothing the conversation publishes reaches the half-destroyed view
    // model (the binding, a child, goes only after it).
    m_sessionBinding->unbind();
}

void ConversationUIContainerViewModel::log(Kestrin::LogLevel level, const QString& text) const {
    Kestrin::log(m_logger, level, text, "orivex.container");
}

// The response and status models received their timings in the constructor, so new values have to
// be passed on to them here. Changing the member alone would not reach them.
void ConversationUIContainerViewModel::setTimings(ContainerTimings timings) {
    m_timings = timings;
    m_response->setTimings(timings);
    m_status->setQueueStatusDuration(timings.queueStatus);
}

// ---------------------------------------------------------------- published values

void ConversationUIContainerViewModel::setContainerState(ContainerState state) {
    // The signal goes out only on a change, but the follow-up step runs on each write. Setting
    // Error twice therefore resets the answer indicator twice, which matters if an answer was
    // loading in between. Listeners to the signal run before that reset and can still see the old
    // indicator.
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
    // As with the container state, a repeated value emits nothing but still runs the follow-up, so
    // closing an already closed container clears the suggestions again and stops a transcription
    // that is still running.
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
    // This applies to opening and closing alike: an unread mark is used up by either.
    if (responseState().kind == ResponseKind::UnreadMessage)
        setResponseState(OrivexResponseState::neutral());
}

// Streaming and finished answers both arrive as NewMessage, so both end the request. The scroll
// setter notifies even when the flag was already false.
void ConversationUIContainerViewModel::responseStateAssigned() {
    // An answer arriving ends a pending request to scroll to the bottom.
    if (responseState().kind == ResponseKind::NewMessage)
        setScrollToBottom(false);
}

void ConversationUIContainerViewModel::activeFormChanged() {
    // The chat shows again once the form that covered it goes: the answer
    // indicator settles as on any appearance.
    const bool covering = m_activeForm->activeFormOpen();
    // Only the step from covered to uncovered counts. If one covering form replaces another, both
    // values are true and nothing settles; the same goes for a form that closes while the
    // container is closed. The old value must be compared before it is overwritten below.
    if (m_formCovering && !covering && m_containerOpen)
        settleAnswerIndicator();
    m_formCovering = covering;
}

void ConversationUIContainerViewModel::setRecommendedUtterances(QStringList list) {
    if (m_recommendedUtterances == list)
        return;
    m_recommendedUtterances = std::move(list);
    // The recommendations model gets the list before the signal, so a listener that reads both
    // finds them in step.
    m_recommendations->setUtterances(m_recommendedUtterances);
    Q_EMIT recommendedUtterancesChanged();
}

// The loading flag is set apart from the list, by its own signal from the binding, so both are
// reset when a conversation is left. Otherwise a fetch begun there could leave the next chat
// showing as loading.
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
    // The display update below runs even when the flag repeats, and has to follow the assignment
    // because it decides from the flag whether the ended row is placed. Callers thus get a refresh
    // from this setter and need no separate one.
    const bool changed = m_showConversationEndedMessage != value;
    m_showConversationEndedMessage = value;
    if (changed)
        Q_EMIT showConversationEndedMessageChanged();
    updateDisplayMessages();
}

// ---------------------------------------------------------------- session binding

void ConversationUIContainerViewModel::showBoundSession() {
    // The order matters. Rows come first, because both handlers below write into the row model.
    // Messages come last, because a closing welcome message sets the container to Ready; an
    // Initializing state handled after that would put it back to Processing.
    OrivexConversation* session = currentSession().get();
    rebuildMessageRows();
    m_status->notifyHumanAgentModeChanged();
    handleConversationState(session->conversationState());
    handleSessionMessages(session->messages());
}

void ConversationUIContainerViewModel::conversationArriving(const QList<OrivexMessage>& kept,
                                                            ContainerSessionBinding::Arrival arrival) {
    // The comparison that locks the latest form starts clean: the rows of
    // the conversation left are not this one's.
    m_sessionMessages = kept;
    // An empty id makes the next markLastFormReadOnly skip its comparison. With an old id left
    // here, the first list of the new conversation would look like a new message after the old
    // row.
    m_lastRowId.clear();
    m_standBy.reset();
    // Kept shows the given messages at once. Made only needs the resets above. Bound also drops
    // the participant of the conversation before and the ended row; its last call refreshes the
    // display by itself.
    switch (arrival) {
    case ContainerSessionBinding::Arrival::Kept:
        updateDisplayMessages();
        break;
    case ContainerSessionBinding::Arrival::Made:
        break;
    case ContainerSessionBinding::Arrival::Bound:
        m_status->setCurrentParticipant(std::nullopt, std::nullopt);
        setShowConversationEndedMessage(false);
        break;
    }
}

void ConversationUIContainerViewModel::handleConversationState(OrivexConversationState state) {
    switch (state) {
    case OrivexConversationState::Initializing:
    case OrivexConversationState::Refreshing:
        setContainerState(ContainerState::Processing);
        setShowConversationEndedMessage(false);
        return;
    case OrivexConversationState::Active:
        // The stand-by message is settled before the state is set, here and in the Error and Ended
        // cases, so an empty chat has lost its loading indicator by the time the new state is
        // published.
        settleEmptyChat();
        // Active alone does not make the container Ready; that takes a welcome message in
        // updateResponseState. A container that is Ready stays so, while one in Processing or
        // Error moves to Starting.
        setContainerState(m_containerState == ContainerState::Ready ? ContainerState::Ready
                                                                    : ContainerState::Starting);
        // The session is asked, because an active state does not rule out a conversation that has
        // ended; its ended row then stays.
        setShowConversationEndedMessage(currentSession()->hasEnded());
        return;
    case OrivexConversationState::Error:
        settleEmptyChat();
        setContainerState(ContainerState::Error);
        setShowConversationEndedMessage(false);
        return;
    // Sending and receiving leave the container state as it is. The answer indicator follows the
    // message list instead.
    case OrivexConversationState::Sending:
    case OrivexConversationState::Receiving:
        return;
    case OrivexConversationState::Ended:
        // The container state is left alone here: an ended chat differs only by its ended row.
        settleEmptyChat();
        setShowConversationEndedMessage(true);
        return;
    }
}

// Relies on the session already reporting its new state. While it still reported Initializing or
// Refreshing, the empty list passed on here would make handleSessionMessages add the stand-by
// message straight back.
void ConversationUIContainerViewModel::settleEmptyChat() {
    // The stand-by row of a starting session goes once the session left its
    // start without a message.
    if (currentSession()->messageCount() == 0 && !m_sessionMessages.isEmpty())
        handleSessionMessages({});
}

void ConversationUIContainerViewModel::retry() {
    setContainerState(ContainerState::Processing);
    // The reset runs after the tap returns; a failed one is logged and brings
    // the initial error screen back instead of leaving an empty chat.
    [](QPointer<ConversationUIContainerViewModel> self) -> QCoro::Task<> {
        // The view model comes in as a parameter, not as a capture. Parameters are kept in the
        // coroutine's frame, while captures would go with the temporary lambda as soon as the
        // first await suspends.
        QString error;
        try {
            // A missing session is thrown as an error so that it takes the same path as a failed
            // reset: logged, then the error screen.
            if (!self->currentSession())
                throw OrivexSessionError(OrivexSessionError::Case::conversationManagerNotAvailable);
            co_await self->resetChat();
        } catch (...) {
            // The text has to be made inside the handler, because the current exception is no
            // longer available once the catch block is left.
            error = describe(std::current_exception());
        }
        // The view model can be gone after the await. An empty error means success, and then the
        // container state is left to the conversation's own state notices.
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
    // A welcome message at the end is what takes the container from Starting to Ready;
    // handleConversationState only keeps Ready once it is reached. This check stands before the
    // user message test, which returns early.
    if (last.isWelcomeMessage)
        setContainerState(ContainerState::Ready);
    // The indicator is about answers: the user's own message (last while a
    // human agent has not answered yet) is no new answer.
    if (last.isUserMessage)
        return;
    // Only the message's own text is used, with a missing one turned into an empty string. A
    // streamed component without text thus gives newMessage("", true).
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
    // A message that has not begun keeps the indicator as it was, so a loading indicator set for
    // the stand-by message stays on.
    case OrivexMessageState::Kind::Initializing:
        return;
    }
}

OrivexMessage ConversationUIContainerViewModel::makeLoadingPlaceholderMessage() {
    // Making the placeholder has a side effect: the indicator goes to loading without a text.
    // standByMessage depends on this.
    setResponseState(OrivexResponseState::loading(std::nullopt));
    OrivexMessage message;
    // The placeholder has no id from the service, so it gets a random one. Rows are looked up and
    // cached by id, and this one must not match a real message.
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

// Settles the indicator first, then asks for suggestions if the conditions hold. The check itself
// records the page and may select the default agent, so it is more than a query.
void ConversationUIContainerViewModel::chatAppeared() {
    settleAnswerIndicator();
    if (currentSession() && shouldShowWelcomeUtterances())
        requestWelcomeUtterances();
}

// ---------------------------------------------------------------- display list

std::optional<QString> ConversationUIContainerViewModel::rowAgentLabel() const {
    // Before an agent is selected, the default agent's label is used; with neither, the row has no
    // label.
    if (const auto& selected = agentSelection()->selectedAgent())
        return selected->label;
    if (auto agent = agentSelection()->defaultAgent())
        return agent->label;
    return std::nullopt;
}

bool ConversationUIContainerViewModel::awaitsFirstMessage() const {
    // While the session starts, its welcome message may still come; once it
    // runs (or failed, or ended), an empty chat waits for the user instead.
    const OrivexConversationState state = currentSession()->conversationState();
    return state == OrivexConversationState::Initializing || state == OrivexConversationState::Refreshing;
}

void ConversationUIContainerViewModel::handleSessionMessages(const QList<OrivexMessage>& messages) {
    m_sessionMessages = messages;
    // An empty list has two meanings. While the session starts, a welcome message may follow, so
    // the stand-by message is the only entry. In a running session nothing is on its way, and a
    // loading indicator left over from before is taken back.
    if (messages.isEmpty()) {
        if (awaitsFirstMessage())
            m_sessionMessages = {standByMessage()};
        else if (responseState().isLoading())
            // No answer is on its way in an empty running chat: the input
            // must accept the first message.
            setResponseState(OrivexResponseState::neutral());
    }
    // This gets the session's own list, not the member with the stand-by message added. Otherwise
    // the placeholder would be read as an answer in progress.
    updateResponseState(messages);
    // A user message at the end means that an answer is due. For example, a welcome and a user
    // message become three entries with the stand-by message last. In human agent mode the list
    // stays at two, as the reply may take a while and no loading row is shown.
    if (!messages.isEmpty() && messages.constLast().isUserMessage) {
        pruneMessageCache(messages);
        if (!currentSession()->isHumanAgentMode())
            m_sessionMessages.append(standByMessage());
    }
    // The stand-by message is the last entry only while it shows.
    if (m_standBy &&
        (m_sessionMessages.isEmpty() || m_sessionMessages.constLast().responseId != m_standBy->responseId))
        m_standBy.reset();
    // This runs after the stand-by message is settled, because its id counts as the last one. When
    // the user writes below an open form, the last id moves from the form to the stand-by message,
    // and the form is locked at once.
    markLastFormReadOnly();
    if (shouldShowWelcomeUtterances())
        requestWelcomeUtterances();
    // The conversation's rows follow its change notices in the chat list
    // itself (one row per change); only the rows around them are set here.
    updateDisplayMessages();
}

OrivexMessage ConversationUIContainerViewModel::standByMessage() {
    // A fresh placeholder is made on each call, even when the stored one is returned, because
    // making it sets the loading indicator. Returning the stored one keeps its id, so the row on
    // screen stays the same through repeated updates.
    const OrivexMessage fresh = makeLoadingPlaceholderMessage();
    if (!m_standBy)
        m_standBy = fresh;
    return *m_standBy;
}

void ConversationUIContainerViewModel::updateDisplayMessages() {
    if (MessageListModel* rows = m_messageRows) {
        QList<ConversationUIMessage> trailing;
        // The finished row is cached along with the message and rebuilt only when the id differs.
        // Repeated refreshes then hand the list the same row instead of a new one each time.
        if (m_standBy) {
            if (!m_standByRow || m_standByRow->id != m_standBy->responseId)
                m_standByRow =
                    rows->transformer()->rowFor(*m_standBy, nullptr, m_status->currentParticipantName());
            trailing.append(*m_standByRow);
        } else {
            m_standByRow.reset();
        }
        // The ended row is also cached, as each newly made one has another random id and would
        // look like a different row. It is added after the stand-by row, so it comes last.
        // Clearing the flag drops the cache, and ending again makes a new row.
        if (m_showConversationEndedMessage) {
            if (!m_endedRow)
                m_endedRow = makeConversationEndedMessage();
            trailing.append(*m_endedRow);
        } else {
            m_endedRow.reset();
        }
        // Trailing rows are handed over as a whole, so an empty list removes the earlier ones.
        // They have to be in place before the refilter below.
        rows->setTrailingRows(std::move(trailing));
        // A submitted pre-chat form leaves the list drawn (the options reach
        // it through the rows).
        if (DisplayMessageList* shown = displayList())
            shown->refilter();
    }
    // This goes out even without a row model. The response model and the active form presenter
    // depend on it to ask again for the latest answer and the submitted form.
    Q_EMIT displayMessagesUpdated();
    // Hiding the interaction content lasts only until the next display update, from whatever
    // source.
    setHideInteractionContent(false);
}

ConversationUIMessageViewModel* ConversationUIContainerViewModel::rowViewModel(const QString& id) const {
    return m_messageRows ? m_messageRows->viewModelForId(id) : nullptr;
}

ChatMessageFormData* ConversationUIContainerViewModel::submittedPreChatForm() const {
    if (!m_messageRows || m_messageRows->rows().isEmpty())
        return nullptr;
    // Only the first row is examined, so a pre-chat form further down is not found.
    ConversationUIMessageViewModel* first = m_messageRows->rows().constFirst().viewModel.get();
    ChatMessageFormData* form = first ? first->formData() : nullptr;
    // The form is tested first: if it is set, the row's view model is known to exist too. The form
    // has to be a pre-chat form, already submitted and with content for a sheet, or the result is
    // null.
    if (!form || !first->isPreChatForm() || !form->isPreChatFormSubmitted() || !form->contentForSheet())
        return nullptr;
    return form;
}

QString ConversationUIContainerViewModel::latestResponseText() const {
    if (!m_messageRows)
        return {};
    const auto& rows = m_messageRows->rows();
    // The search goes from the newest row to the oldest and passes over rows without a service
    // message, user messages and welcome messages.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const ConversationUIMessageViewModel* vm = it->viewModel.get();
        const auto& message = vm ? vm->message() : std::nullopt;
        if (!message || message->isUserMessage || message->isWelcomeMessage)
            continue;
        // The first match ends the search even if its text is empty, so a new answer that has no
        // text yet does not give way to the text of an older one.
        return answerText(*message);
    }
    return {};
}

// The filtered list is made as a direct child of its row model, and no pointer to it is stored.
// Looking it up this way gives the right list after a switch to a parked model; without a row
// model the result is null.
DisplayMessageList* ConversationUIContainerViewModel::displayList() const {
    return m_messageRows
               ? m_messageRows->findChild<DisplayMessageList*>(QString(), Qt::FindDirectChildrenOnly)
               : nullptr;
}

int ConversationUIContainerViewModel::lastConversationRow() const {
    const DisplayMessageList* shown = displayList();
    if (!shown)
        return -1;
    // Follows the flag, not the rows: the flag changes before the ended row
    // is placed or taken away.
    const int count = shown->count();
    // With five rows shown, the result is 4, or 3 when the last is the ended row. An empty list
    // gives -1, and so does a list that holds only the ended row.
    return count - 1 - (m_showConversationEndedMessage && count > 0 ? 1 : 0);
}

ChatRow ConversationUIContainerViewModel::chatRowOf(const ConversationUIMessage& row) const {
    ChatRow value;
    value.id = row.id;
    ConversationUIMessageViewModel* vm = row.viewModel.get();
    value.kind = row.kind();
    // Compared by id, so the flag goes off as soon as the stand-by message is reset, even if its
    // row is still in the list.
    value.standBy = m_standBy && row.id == m_standBy->responseId;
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
    // Rows made here have content but no service message to carry a time, so their creation time
    // comes from the transformer's sort time. For other rows the field keeps its default.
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
        // The ended row is left out of the full list but kept in the shown one, so displayRows()
        // can have an entry that uiConvertedMessages() lacks. The second test below works the
        // other way round, dropping hidden rows from the shown list only.
        if (m_endedRow && row.id == m_endedRow->id && !shownOnly)
            continue;
        // A submitted pre-chat form is not shown.
        if (shownOnly && !DisplayMessageList::isShown(row.viewModel.get()))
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

void ConversationUIContainerViewModel::pruneMessageCache(const QList<OrivexMessage>& keeping) {
    // Collects the message ids whose cached rows must survive; the cache is then pruned down to
    // this set.
    QSet<QString> keep;
    for (const OrivexMessage& message : keeping)
        keep.insert(message.responseId);
    const std::optional<AgentInfo>& selected = agentSelection()->selectedAgent();
    const auto& kept = m_sessionBinding->conversations();
    // Messages kept for other agents' conversations stay cached for a later switch back. The
    // selected agent's entry is skipped, because the list passed in stands for that conversation.
    // With an empty list, as resetChat passes, its rows all leave the cache; without a selected
    // agent, no entry is skipped.
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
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
    // If the last id goes from "f1" to "a2", the form in row "f1" becomes read-only. Nothing
    // happens on the first list, on an update of the same last message, or when the earlier row is
    // gone or has no form.
    if (!m_lastRowId.isEmpty() && m_lastRowId != last) {
        ConversationUIMessageViewModel* row = rowViewModel(m_lastRowId);
        if (row && row->formData() && !row->formData()->readOnly())
            row->formData()->setReadOnly(true);
    }
    m_lastRowId = last;
}

bool ConversationUIContainerViewModel::shouldShowWelcomeUtterances() {
    // Answers whether to fetch welcome suggestions, but also changes state on the way: it may
    // select the default agent, and it stores the current page. A page change is therefore seen by
    // one call only; the next call with the same page finds no difference. Without context
    // variables nothing is touched.
    const auto variables = currentSession()->contextVariables();
    if (!variables)
        return false;
    // The selection is filled in from the default agent before the page is compared, because the
    // last test reads the selected agent. With no default agent either, the selection is updated
    // with empty values and that test fails.
    if (!agentSelection()->selectedAgent()) {
        const auto agent = agentSelection()->defaultAgent();
        m_sessionBinding->updateSelectedAgent(agent ? agent->agentType : std::nullopt,
                                              agent ? std::optional<QString>(agent->agentId) : std::nullopt);
    }
    // The loop overwrites the stored page, so the old one is kept for comparison. If no variable
    // has the name, the stored page stays and counts as unchanged; if several have it, the last
    // one wins.
    const std::optional<QString> old = m_currentPageContext;
    for (const OrivexVariable& variable : *variables) {
        if (variable.name != u"currentObjectApiName"_s)
            continue;
        m_currentPageContext = variable.value ? variable.value->stringValue() : std::nullopt;
    }
    const bool pageChanged = old != m_currentPageContext;
    const bool welcomeLast = !m_sessionMessages.isEmpty() && m_sessionMessages.constLast().isWelcomeMessage;
    // Either the page changed while a welcome message is last, or a reset asked for new content.
    // Going from page "A" to "B" under a welcome message passes; the same change after a user
    // message passes only if the reset flag is still set.
    if (!(pageChanged && welcomeLast) && !m_shouldClearContent)
        return false;
    const auto& flags = m_flagProvider.internalFlags();
    // A flag that is not set counts as off.
    const bool enabled = flags.value(u"useWelcomeUtterances"_s, false);
    const std::optional<AgentInfo>& selected = agentSelection()->selectedAgent();
    // The agent has to say explicitly that prompts are not stopped. A missing value counts as
    // stopped, so no suggestions are fetched for it.
    return enabled && selected && selected->stopWelcomePrompts.has_value() && !*selected->stopWelcomePrompts;
}

void ConversationUIContainerViewModel::requestWelcomeUtterances() {
    // Only one fetch runs at a time. A request made meanwhile is noted, and the running fetch then
    // throws its result away and starts over, so several requests in a row lead to just one more
    // round.
    if (m_welcomeFetchInFlight) {
        m_welcomeFetchWanted = true;
        return;
    }
    // Set before the call, because the coroutine starts running at once. If it ended without
    // suspending, it would clear the flag first, and setting it afterwards would block later
    // fetches.
    m_welcomeFetchInFlight = true;
    runDetached(this, loadWelcomeUtterances(this), u"welcome utterances"_s);
}

QCoro::Task<>
ConversationUIContainerViewModel::loadWelcomeUtterances(QPointer<ConversationUIContainerViewModel> self) {
    for (;;) {
        // Cleared before the await, so that a request arriving during the fetch can be told apart
        // from the one being served.
        self->m_welcomeFetchWanted = false;
        // The local pointer keeps the conversation alive during the await and is compared with the
        // current one afterwards. The variables are read anew in each round, so a repeated fetch
        // uses the page of that time.
        const OrivexConversationPtr session = self->currentSession();
        const auto variables = session->contextVariables().value_or(QList<OrivexVariable>{});
        std::optional<QList<OrivexQuickAction>> actions;
        try {
            // A failure leaves the actions unset, which differs from an empty result: the old
            // suggestions stay, and so does the reset flag, letting a later message change try
            // again.
            actions = co_await session->welcomeRecommendedUtterances(variables);
        } catch (...) {
            if (self)
                self->log(Kestrin::LogLevel::debug, u"Welcome utterances could not be fetched"_s);
        }
        if (!self)
            co_return;
        // A newer request (or another conversation) makes this result stale.
        if (self->m_welcomeFetchWanted || session != self->currentSession())
            continue;
        // Reached only with a result that is still current; stale rounds leave the flag set
        // because the loop goes on.
        self->m_welcomeFetchInFlight = false;
        if (actions) {
            // The reset's demand for new content is met only by a successful fetch, also one that
            // returns no actions. In that case the suggestions become empty.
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

// The label is used for more than the log. With exactly "welcome utterances", the in-flight flag
// is cleared however the task ended, so an error outside the loader's own try block cannot block
// later fetches. The text here and in requestWelcomeUtterances must stay the same.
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

// ---------------------------------------------------------------- synthesised rows

ConversationUIMessage
ConversationUIContainerViewModel::makeParticipantStatusMessage(const ParticipantMessage& participant,
                                                               bool joined) const {
    ConversationMessage content;
    content.isResponse = false;
    content.isWelcome = false;
    content.buttonActions = QList<Action>{};
    // The row has no service message to take a time from, so the current time is put into its
    // content. It is the time the row is made, not one sent with the event.
    content.properties = QVariantMap{
        {u"participantData"_s, QVariantMap{{u"timestamp"_s, QDateTime::currentMSecsSinceEpoch()}}}};
    auto* viewModel = new ConversationUIMessageViewModel(std::move(content), rowEnvironment(), {});
    // The content is complete from the start, so the row is set to Ready and does not wait for
    // loading.
    viewModel->setLoadingState(ContainerState::Ready);
    ConversationUIMessage row;
    row.id = participant.id;
    row.isResponse = false;
    row.selectedAgentName = rowAgentLabel();
    row.viewModel = makeSharedViewModel(viewModel);
    // The kind is fixed by hand here, as in the ended row, because there is no service message to
    // derive it from.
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
    // The ended text is drawn as the row's chat status line, so that line is switched on and given
    // a title and a style; the row has no message text of its own.
    viewModel->presentation()->setShouldShowChatStatus(true);
    viewModel->presentation()->setChatStatusComponentTitle(
        OriVexLocalization::localized(u"QX_CONVERSATION_ENDED_MESSAGE"_s));
    viewModel->presentation()->setChatStatusComponentStyle(MessageRow::NotificationStyle::GeneralMessage);
    ConversationUIMessage row;
    // Each call gives another id, so the caller keeps the row while it shows.
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.isResponse = true;
    row.selectedAgentName = rowAgentLabel();
    row.viewModel = makeSharedViewModel(viewModel);
    row.fixedKind = MessageRow::Kind::ConversationEnded;
    return row;
}

// ---------------------------------------------------------------- service events

void ConversationUIContainerViewModel::handleServiceEvent(const OrivexEvent& event) {
    const AbstractResponseMessage& message = event.message;
    // The first matching type handles the event and ends the chain; an event of none of these
    // types is ignored. Typing can also arrive by the binding's own signal, which leads to the
    // same handler.
    if (const auto* typing = message.asTypingIndicator()) {
        m_status->handleTypingIndicator(*typing);
    } else if (const auto* joined = message.asParticipantJoined()) {
        handleParticipantChange(*joined, true);
        // Once an agent has joined, the wait is over and the queue text goes. Other roles joining
        // leave it in place.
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
        // The estimate is used only when the service marks it as available; otherwise an earlier
        // text stays as it is.
        if (routing->isEWTAvailable)
            m_status->handleEstimatedWaitTime(routing->estimatedWaitTimeInSeconds);
    }
}

void ConversationUIContainerViewModel::handleParticipantChange(const ParticipantMessage& message,
                                                               bool joined) {
    // The row goes in before the display update, which refilters the list. Without a row model the
    // status line is skipped, but the status model below still learns of the change.
    if (m_messageRows)
        m_messageRows->insertStatusRow(makeParticipantStatusMessage(message, joined));
    updateDisplayMessages();
    m_status->handleParticipantChange(message, joined);
}

void ConversationUIContainerViewModel::handleDeliveryStatus(const MessageDeliveryStatusEvent& event) {
    // A status for an unknown row is logged and dropped, not stored, so it does not reach a row
    // that is added later.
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
    // The service and the row use separate enums, mapped by name and not by number, so either can
    // be reordered. The starting value applies if the status matches none of the cases.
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
    // The environment is filled with the conversation current at this moment. Rows made with it
    // keep that one after a switch, which is why each conversation has its own row model.
    environment.session = currentSession();
    environment.user = m_user;
    environment.imageProvider = m_imageProvider;
    environment.dataProvider = m_dataProvider;
    environment.flagProvider = m_flagProvider;
    environment.navigation = m_navigation;
    environment.instrumentationHandler = m_instrumentationHandler;
    environment.logger = m_logger;
    environment.copier = m_copier;
    environment.viewProvider = m_viewProvider;
    // A new factory is made per call, but all of them append to the one readback container of this
    // view model.
    environment.readbackTextAppenderFactory =
        std::make_shared<OrivexReadbackAppenderFactory>(m_readbackContainer);
    return environment;
}

void ConversationUIContainerViewModel::rebuildMessageRows() {
    // Binding the same conversation again keeps its rows. If the model is missing, it is built
    // even though the conversation is unchanged.
    if (m_messageRowsSession == currentSession().get() && m_messageRows)
        return;
    // The model being left is stored under its conversation for a later return, together with its
    // filtered list, which is its child.
    if (m_messageRows && m_messageRowsSession)
        m_parkedMessageRows.insert(m_messageRowsSession, m_messageRows);
    m_messageRows = nullptr;
    m_messageRowsSession = currentSession().get();
    // Taken out of the map before the clean-up below, so that the loop cannot delete the model
    // about to be shown.
    QPointer<MessageListModel> parked = m_parkedMessageRows.take(currentSession().get());
    // Rows of conversations the chat no longer keeps go.
    QSet<const OrivexConversation*> kept;
    for (const OrivexConversationPtr& session : std::as_const(m_sessionBinding->sessions()))
        kept.insert(session.get());
    // The iterator moves on by itself only for entries that stay; erase() returns the next
    // position for the others.
    for (auto it = m_parkedMessageRows.begin(); it != m_parkedMessageRows.end();) {
        if (it.value() && kept.contains(it.key())) {
            ++it;
            continue;
        }
        // The entry can be a model that is already destroyed. Its weak pointer is then null,
        // deleting it does nothing, and only the map entry goes.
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
    // The store for form input is made once, with the first row model, and shared by the models of
    // all conversations of this screen.
    if (!m_savedFormData)
        m_savedFormData = std::make_shared<SavedFormDataStore>();
    auto* rows = new MessageListModel(currentSession(), rowEnvironment(), m_savedFormData, this);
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
            // The engine is looked up when a row is bound, not when the factory is set, so one
            // that becomes available later is found. Without an engine the message still shows,
            // but its form has no sheet.
            QQmlEngine* engine = self ? self->viewEngine() : nullptr;
            if (!engine) {
                if (self)
                    self->log(Kestrin::LogLevel::warning,
                              u"No view engine: the form of this message has no sheet"_s);
                return nullptr;
            }
            return OrivexFormsFactory::formSheetContent(*engine, formLink.properties, formData);
        });
    // The row model as parent owns the filtered list, and displayList() finds it there.
    new DisplayMessageList(rows);
    // The member is set only after the presenter, the callbacks and the filtered list are in
    // place, so readers of the signal below find a complete model.
    m_messageRows = rows;
    Q_EMIT displayMessagesChanged();
}

QQmlEngine* ConversationUIContainerViewModel::viewEngine() const {
    // An engine given at creation takes precedence. Otherwise the one that this object belongs to
    // in QML is used, which is null while QML does not know the object.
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
    if (m_delegate && currentSession())
        m_delegate->userInitiatedVoice(currentSession());
}

bool ConversationUIContainerViewModel::closeActiveForm() {
    return m_activeForm->closeActiveForm();
}

QCoro::Task<> ConversationUIContainerViewModel::resetChat() {
    // With nothing to keep, the cached rows of the selected agent's conversation go, while those
    // of other conversations stay.
    pruneMessageCache({});
    m_status->setCurrentParticipant(std::nullopt, std::nullopt);
    setRecommendedUtterances({});
    // Makes the next check fetch welcome suggestions although the page is the same. The flag stays
    // set until a fetch succeeds.
    m_shouldClearContent = true;
    // Both calls below go to this conversation, even if the chat switches to another one while
    // they wait. Nothing after the first await uses the view model. If closing fails, the reset is
    // not tried and the error goes to the caller.
    const OrivexConversationPtr session = currentSession();
    co_await session->closeConversation();
    co_await session->reset();
}

void ConversationUIContainerViewModel::resetChatLater() {
    // A second request during a running reset is ignored; it gets no finished signal of its own.
    if (m_isChatResetting)
        return;
    setIsChatResetting(true);
    [](QPointer<ConversationUIContainerViewModel> self) -> QCoro::Task<> {
        // As in retry(), the view model is a parameter so that it outlives the temporary lambda.
        // It is checked again after the await.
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
        // The flag is cleared before the signal, after success and failure alike, so a listener
        // can start another reset from its handler. An empty text in the signal means success.
        self->setIsChatResetting(false);
        Q_EMIT self->chatResetFinished(error);
    }(this);
}

QObject* ConversationUIContainerViewModel::debugSettings() const {
    QObject* model = &OrivexDebugSettingsModel::current();
    // A QObject without a parent that is returned to QML can be taken over and deleted by the
    // engine's garbage collector. This model is shared, so its ownership is pinned to C++.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

void ConversationUIContainerViewModel::copyToClipboard(const QString& text) {
    // Only a GUI application has a clipboard; under a plain core application the call does
    // nothing.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->clipboard()->setText(text);
}

void ConversationUIContainerViewModel::resetOnboardingContent() {
    OrivexOnboardingViewModel::resetOnboardingContent();
}

void ConversationUIContainerViewModel::endConversationLater() {
    if (currentSession())
        currentSession()->endConversationLater();
}

QCoro::Task<> ConversationUIContainerViewModel::sendRecommendedUtterance(QString utterance) {
    EventInfo info;
    info.name = OrivexInstrumentationMarker::recommendedActionClick;
    info.properties.insert(EventInfoProperty::buttonLabel, utterance);
    // The click is reported before the sending starts, so it is counted even if the sending fails.
    // The label has to be copied into the event before the text is moved away below.
    dispatchInstrumentationEvent(m_instrumentationHandler,
                                 OrivexInstrumentationEvent::userInteractionEvent(info));
    co_await sendUtterance(std::move(utterance), std::nullopt);
}

QCoro::Task<> ConversationUIContainerViewModel::sendUtterance(QString utterance,
                                                              std::optional<OrivexAttachment> attachment) {
    // The delegate and the conversation are copied into locals, because the delegate's step can
    // take a while. The rest of the coroutine uses only these, so it needs no live view model and
    // sends to the conversation that was current at the start.
    const OrivexUIDelegatePtr delegate = m_delegate;
    const OrivexConversationPtr session = currentSession();
    OrivexUtterance chosen(std::move(utterance), std::move(attachment));
    // What the delegate returns is what is sent and later reported, text and attachment alike.
    // Without a delegate the input goes out unchanged.
    if (delegate)
        chosen = co_await delegate->modifyUtteranceBeforeSending(chosen);
    co_await session->sendUtterance(chosen.utterance, chosen.attachment);
    // Reached only when sending succeeded; an error leaves the coroutine at the await above and
    // the delegate is not told.
    if (delegate)
        delegate->didSendUtterance(chosen);
}

void ConversationUIContainerViewModel::submitUtterance(const QString& utterance) {
    // Typed text is sent without its outer spaces, and "   " is not sent at all. The caller does
    // not wait: a failure ends up in the log through runDetached.
    const QString text = utterance.trimmed();
    if (text.isEmpty())
        return;
    runDetached(this, sendUtterance(text, std::nullopt), u"send"_s);
}

void ConversationUIContainerViewModel::submitRecommendedUtterance(const QString& utterance) {
    // A suggestion goes out exactly as offered, without trimming or a test for empty text.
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
