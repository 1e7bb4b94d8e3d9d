/*
 * Brings a conversation's agent session up and moves its state to Active, or to Error when the
 * agent id or the session start fails. The employee path resolves an agent id, installs a manager
 * and lets startSession() finish the work. The service path works from a developer name and passes
 * the messages it gets back through the manager before going Active. Both paths give the manager
 * the pending context variables before the session starts. The coroutines hold a shared pointer to
 * the conversation, so it stays alive while they are suspended.
 */
#include "client/ContextVariables.h"
#include "client/OrivexConversation.h"

#include "engine/ConversationManager.h"

#include <QMetaObject>

namespace Orivex {

using Kestrin::LogLevel;

void OrivexConversation::observeSessionState() {
    m_drainsOnActive = true;
    // The current state counts as the first one observed.
    if (m_sessionState == OrivexConversationState::Active) {
        // Queued, so the drain starts from the event loop after this call has returned. The weak
        // capture does not keep the conversation alive while the call waits.
        QMetaObject::invokeMethod(
            this, [weak = sharedFromThis().toWeakRef()] { drainDetached(weak); }, Qt::QueuedConnection);
    }
}

// The pointer is taken by value because the lambda that starts this coroutine, with its capture,
// may be gone after the first suspension. Once locked, self keeps the conversation alive until the
// queue has been processed.
QCoro::Task<> OrivexConversation::drainDetached(QWeakPointer<OrivexConversation> weak) {
    const QSharedPointer<OrivexConversation> self = weak.lock();
    if (!self)
        co_return;
    try {
        co_await self->processUtteranceQueue();
    } catch (...) {
        // The task is discarded by its caller, so an exception that left here would reach nobody;
        // it ends in the log instead.
        self->log(LogLevel::error, QStringLiteral("Sending queued utterances failed: ") +
                                       Kestrin::describeException(std::current_exception()));
    }
}

QCoro::Task<> OrivexConversation::startEmployeeAgentSession() {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    QString agentId;
    try {
        agentId = co_await resolveAgentId();
    } catch (...) {
        // A failure here ends the start before a manager is made, so m_conversationManager keeps
        // its earlier value.
        handleSessionError(std::current_exception());
        co_return;
    }
    setAgentId(agentId);
    log(LogLevel::info, QStringLiteral("After setting self.agentId: ") + agentId);
    // Must be set before startSession(), which fetches it through requireManager() and throws when
    // it is null.
    m_conversationManager = configureEmployeeManager(agentId, m_orivexSessionId);
    try {
        co_await startSession();
    } catch (...) {
        handleSessionError(std::current_exception());
    }
}

// Tries the explicit id, then the cached default, then a fetch. With m_agentId "A" and
// m_defaultAgentId "B" it returns "A" and the service is not asked.
QCoro::Task<QString> OrivexConversation::resolveAgentId() {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    // Explicit copies: QCoro 0.8 moves from an lvalue given to co_return.
    if (m_agentId)
        co_return QString(*m_agentId);
    if (m_defaultAgentId)
        co_return QString(*m_defaultAgentId);
    try {
        m_defaultAgentId = co_await fetchDefaultAgentId();
    } catch (...) {
        // The fetch error is dropped here, so callers see noAgentIdAvailable instead; the cause
        // itself goes out only with the bootstrap event. Nothing is cached, so the next call
        // fetches again.
        m_defaultAgentId.reset();
    }
    if (m_defaultAgentId)
        co_return QString(*m_defaultAgentId);
    throw OrivexSessionError(OrivexSessionError::Case::noAgentIdAvailable);
}

// Each outcome, cached, fetched or failed, dispatches one bootstrap event. The result is returned
// and not stored; resolveAgentId() does the caching.
QCoro::Task<std::optional<QString>> OrivexConversation::fetchDefaultAgentId() {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    const double startTime = instrumentationNow();
    if (m_defaultAgentId) {
        dispatchBootstrapEvent(nullptr, startTime);
        co_return std::optional<QString>(m_defaultAgentId);
    }
    std::optional<QString> result;
    std::exception_ptr failure;
    try {
        const QList<OrivexService::AgentInfo> agents =
            co_await m_conversationService->fetchAvailableAgents(currentAppName());
        result = ConversationService::defaultAgentId(agents);
        // Thrown inside the try block so that an empty agent list is recorded in the event as a
        // failure, just like a failed request.
        if (!result)
            throw ConversationServiceException(ConversationServiceError::NoAgentsConfigured);
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception is parked in failure so that success and error share this one dispatch, which
    // happens before the rethrow.
    dispatchBootstrapEvent(failure, startTime);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

void OrivexConversation::dispatchBootstrapEvent(std::exception_ptr error, double startTime) const {
    dispatchInstrumentationEvent(m_instrumentationHandler,
                                 OrivexInstrumentationEvent::initializeOrivex(EventInfo::endingNow(
                                     QStringLiteral("MarvaneBootstrap"), startTime, std::move(error))));
}

// Looks for the app name in the pending context first, then in the manager's variables.
std::optional<QString> OrivexConversation::currentAppName() const {
    const auto textOf = [](const OrivexService::OrivexVariable& variable) -> std::optional<QString> {
        if (!variable.value)
            return std::nullopt;
        return variable.value->stringValue();
    };
    const auto named = [](const QList<OrivexService::OrivexVariable>& variables) {
        return std::find_if(variables.cbegin(), variables.cend(),
                            [](const OrivexService::OrivexVariable& variable) {
                                return variable.name == ContextVariables::appName;
                            });
    };
    const QList<OrivexService::OrivexVariable>& pending = m_pendingContextManager.context();
    // A pending entry wins even when it has no value: if the manager holds "Sales" but the pending
    // entry is empty, the result is nullopt.
    if (const auto found = named(pending); found != pending.cend())
        return textOf(*found);
    // The agent id is resolved before the employee manager is made, so there may be no manager
    // yet.
    if (!m_conversationManager)
        return std::nullopt;
    const QList<OrivexService::OrivexVariable>& variables = m_conversationManager->variables;
    if (const auto found = named(variables); found != variables.cend())
        return textOf(*found);
    return std::nullopt;
}

std::shared_ptr<ConversationManaging>
OrivexConversation::configureEmployeeManager(const QString& agentId,
                                             const std::optional<QString>& sessionId) {
    std::shared_ptr<ConversationManaging> manager =
        m_conversationService->conversationManager(agentId, sessionId);
    // Appending keeps whatever variables the manager already has. The pending context is only read
    // here, and the caller stores the returned manager.
    manager->variables.append(m_pendingContextManager.context());
    attachManager(manager, false);
    return manager;
}

std::shared_ptr<ConversationManaging>
OrivexConversation::configureServiceManager(const QString& esDeveloperName) {
    std::shared_ptr<ConversationManaging> manager =
        m_conversationService->serviceAgentManager(esDeveloperName);
    manager->variables.append(m_pendingContextManager.context());
    attachManager(manager, true);
    return manager;
}

// Reports failure by throwing; startEmployeeAgentSession() turns that into the Error state. The
// greeting is added before the state becomes Active.
QCoro::Task<> OrivexConversation::startSession() {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    // The local copy keeps this manager alive across the await even if the member is replaced
    // meanwhile.
    const std::shared_ptr<ConversationManaging> manager = requireManager();
    // The manager always answers with a list (empty when the service sent no
    // messages), so noSessionResponse cannot arise here.
    const QList<OrivexService::AbstractResponseMessage> messages =
        co_await manager->startSession(m_orivexSessionId);
    Q_EMIT sessionIdChanged();
    appendWelcomeMessage(messages, true);
    setSessionState(OrivexConversationState::Active);
}

void OrivexConversation::appendWelcomeMessage(const QList<OrivexService::AbstractResponseMessage>& messages,
                                              bool isWelcome) {
    if (messages.isEmpty())
        return;
    const std::optional<QString> text = messages.first().message();
    if (!text)
        return;
    OrivexMessage welcome;
    welcome.responseId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    welcome.message = text;
    welcome.state = OrivexMessageState::finished();
    welcome.isUserMessage = false;
    welcome.isWelcomeMessage = isWelcome;
    welcome.shouldShowChatStatus = false;
    welcome.timestamp = nowMilliseconds();
    appendMessage(std::move(welcome));
}

QCoro::Task<> OrivexConversation::startServiceAgentSession() {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    if (!m_esDeveloperName) {
        handleSessionError(
            std::make_exception_ptr(OrivexSessionError(OrivexSessionError::Case::noAgentIdAvailable)));
        co_return;
    }
    const QString developerName = *m_esDeveloperName;
    if (m_orivexSessionId) {
        log(LogLevel::info, QStringLiteral("Resuming service agent session for: ") + developerName +
                                QStringLiteral(" with session ID: ") + *m_orivexSessionId);
    } else {
        log(LogLevel::info, QStringLiteral("Starting new service agent session for: ") + developerName);
    }
    const std::shared_ptr<ConversationManaging> manager = configureServiceManager(developerName);
    m_conversationManager = manager;

    // Must be read before the id is overwritten below, or a new session would be logged as
    // resuming.
    const bool isResuming = m_orivexSessionId.has_value();
    QList<OrivexService::AbstractResponseMessage> messages;
    try {
        messages = co_await manager->startSession(m_orivexSessionId);
    } catch (...) {
        handleSessionError(std::current_exception());
        co_return;
    }
    // The manager's id replaces the one passed in, and listeners are told only after the member
    // holds it.
    m_orivexSessionId = manager->sessionId();
    Q_EMIT sessionIdChanged();
    log(LogLevel::info, QStringLiteral("Service agent session started with ID: ") +
                            m_orivexSessionId.value_or(QStringLiteral("nil")));
    // Awaited before the state becomes Active. A processing failure is caught and logged inside,
    // so the session still goes Active.
    if (!messages.isEmpty())
        co_await processSessionHistory(messages, manager, isResuming);
    setSessionState(OrivexConversationState::Active);
}

QCoro::Task<>
OrivexConversation::processSessionHistory(QList<OrivexService::AbstractResponseMessage> messages,
                                          std::shared_ptr<ConversationManaging> manager, bool isResuming) {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    // Taken now because the list is moved into the manager below and its size could not be relied
    // on afterwards.
    const qsizetype count = messages.size();
    log(LogLevel::info, QStringLiteral("Processing %1 messages from session response (resuming: %2)")
                            .arg(count)
                            .arg(isResuming ? QStringLiteral("true") : QStringLiteral("false")));
    try {
        co_await manager->processSessionResponseMessages(std::move(messages));
        log(LogLevel::info,
            QStringLiteral("Successfully processed %1 messages from session response").arg(count));
    } catch (...) {
        log(LogLevel::error, QStringLiteral("Error processing session response messages: ") +
                                 Kestrin::describeException(std::current_exception()));
    }
}

void OrivexConversation::handleSessionError(std::exception_ptr error) {
    log(LogLevel::error, QStringLiteral("Error creating session: ") + Kestrin::describeException(error));
    setSessionState(OrivexConversationState::Error);
}

std::shared_ptr<ConversationManaging> OrivexConversation::requireManager() const {
    if (!m_conversationManager)
        throw OrivexSessionError(OrivexSessionError::Case::conversationManagerNotAvailable);
    return m_conversationManager;
}

} // namespace Orivex
