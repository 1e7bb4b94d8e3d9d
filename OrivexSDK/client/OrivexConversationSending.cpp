/*
 * Sends the user's utterances one at a time and runs the commands a host gives a conversation,
 * from reset and end to voice and push registration. An utterance goes through sendUtterance()
 * into the queue; processUtteranceQueue() takes it out, sendQueuedUtterance() adds it to the
 * message list and sendRequest() hands it to the manager. The session state steers this: a round
 * starts only in `active`, moves to `sending`, and after a successful send goes on to `receiving`
 * or `active`. The fire-and-forget forms reach the same coroutines through startOnOwnThread().
 * State must be read again after a co_await, because other operations run on the same thread
 * meanwhile.
 */
#include "client/OrivexConversation.h"

#include "data/RecommendedUtterancesAPI.h"
#include "engine/ConversationManager.h"
#include "typemapping/TypeMapper.h"

#include <QMetaObject>
#include <QThread>

namespace Orivex {

using Kestrin::LogLevel;
using OrivexService::OrivexAttachment;
using OrivexService::OrivexAttachmentType;
using OrivexService::OrivexUtterance;

// ---- context

void OrivexConversation::setAdditionalContext(QList<OrivexService::OrivexVariable> context) {
    // Context is stored in one place only: with a manager it is appended to the manager's
    // variables, so earlier entries stay; before there is one it waits in m_pendingContextManager.
    if (m_conversationManager) {
        m_conversationManager->variables.append(context);
        return;
    }
    m_pendingContextManager.addContext(context);
}

// ---- the queue

QCoro::Task<> OrivexConversation::sendUtterance(QString utterance,
                                                std::optional<OrivexAttachment> attachment) {
    // A coroutine's frame holds only a raw `this`; this strong pointer keeps the conversation
    // alive while the coroutine is suspended, even if every other holder lets go. The other
    // coroutines below take one for the same reason.
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    // Queued before the state is touched, so that a drain started by the change to `active`
    // already finds the utterance. In a state such as `receiving` the method ends right after
    // queuing, so a finished task does not mean the utterance was sent.
    m_utteranceQueue.enqueue(OrivexUtterance(std::move(utterance), std::move(attachment)));
    if (m_hasEnded) {
        // Reopens a conversation that endConversation() ended: the manager
        // keeps its session; no new session is started.
        setHasEnded(false);
        setSessionState(OrivexConversationState::Active);
    }
    // The change to `active` above may already have started a drain when observeSessionState() was
    // called. Calling again does no harm: whichever comes second finds the queue busy or empty and
    // returns.
    if (m_sessionState == OrivexConversationState::Active)
        co_await processUtteranceQueue();
}

// Drains the queue, one round per utterance. With A and B waiting in human-agent mode, A's send
// leaves the state `active` and the loop goes on to B. Outside that mode A's send leaves it
// `receiving`, the loop ends, and B waits for the next change to `active`.
QCoro::Task<> OrivexConversation::processUtteranceQueue() {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    for (;;) {
        // Tested again in every round, since the flag is cleared at the end of each one and a
        // listener to that change may have started another drain.
        if (m_isProcessingQueue)
            co_return;
        if (m_utteranceQueue.isEmpty() || m_sessionState != OrivexConversationState::Active)
            co_return;
        // `sending` keeps every other drain out until this one is done.
        setProcessingQueue(true);
        // Set only after the busy flag: listeners run inside these setters, and one that sends
        // another utterance from there must already find the queue taken.
        setSessionState(OrivexConversationState::Sending);
        std::optional<OrivexUtterance> utterance = m_utteranceQueue.dequeue();
        if (!utterance) {
            setProcessingQueue(false);
            co_return;
        }
        bool sent = false;
        try {
            sent = co_await sendQueuedUtterance(std::move(*utterance));
        } catch (...) {
            // Never leave the queue marked busy: that would hold every later
            // utterance back for good.
            log(LogLevel::error, QStringLiteral("Sending an utterance failed: ") +
                                     Kestrin::describeException(std::current_exception()));
        }
        // While the send was under way the answer may have finished (state
        // `active`), or a reset, end or close may have moved the state on;
        // only a state still `sending` belongs to this send.
        if (sent && m_sessionState == OrivexConversationState::Sending) {
            // `active` lets the loop continue at once, because in human-agent mode no finished
            // answer is waited for; `receiving` holds the queue until the answer is complete. The
            // busy flag is still set here, so a drain triggered by `active` returns and this loop
            // stays the only sender.
            setSessionState(m_isHumanAgentMode ? OrivexConversationState::Active
                                               : OrivexConversationState::Receiving);
        }
        // Must come before the test below: once this drain returns, the next one can start only if
        // the flag is clear.
        setProcessingQueue(false);
        // Active again with utterances waiting: the next one goes now. A
        // drain started by the state change meanwhile found this one busy
        // and left them.
        if (m_sessionState != OrivexConversationState::Active || m_utteranceQueue.isEmpty())
            co_return;
    }
}

// Adds the user's message to the list before the request leaves, so the text shows at once and
// stays there if the send fails; sendRequest() then adds an error message after it. Returns
// whether the manager accepted the request.
QCoro::Task<bool> OrivexConversation::sendQueuedUtterance(OrivexUtterance utterance) {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    std::optional<QByteArray> data;
    std::optional<QString> name;
    std::optional<QUrl> url;
    std::optional<QString> mimeType;
    if (utterance.attachment) {
        data = utterance.attachment->attachmentType.data;
        name = utterance.attachment->name;
        url = utterance.attachment->attachmentURL;
        mimeType = utterance.attachment->mimeType;
    }
    appendUserMessage(utterance.utterance, data, name, url, mimeType);
    trackMultimodalAttachment(utterance);
    // The request carries only the text; the attachment travels beside it as a separate argument.
    const auto request =
        OrivexService::AbstractRequestMessage::Text(OrivexService::OrivexTextMessage{utterance.utterance});
    co_return co_await sendRequest(request, utterance.attachment);
}

// Builds the list entry for what the user sent: one component whose properties describe the
// attachment, and an empty property map when there is none. The entry is `finished` from the
// start, as nothing more is streamed into it.
void OrivexConversation::appendUserMessage(const QString& text,
                                           const std::optional<QByteArray>& attachmentData,
                                           const std::optional<QString>& attachmentName,
                                           const std::optional<QUrl>& attachmentURL,
                                           const std::optional<QString>& mimeType) {
    // The comparison is case-sensitive: "audio/wav" counts as audio, "Audio/wav" does not.
    const bool audio = mimeType && mimeType->startsWith(QStringLiteral("audio/"), Qt::CaseSensitive);
    QVariantMap properties;
    if (attachmentData) {
        properties.insert(QStringLiteral("imageAttachment"), *attachmentData);
        properties.insert(QStringLiteral("pdfAttachment"), *attachmentData);
    }
    if (attachmentName)
        properties.insert(QStringLiteral("pdfName"), *attachmentName);
    if (attachmentURL)
        properties.insert(QStringLiteral("pdfURL"), *attachmentURL);
    // The audio keys come on top of the general ones set above, not instead of them. The MIME type
    // is stored only here, so for other kinds it does not reach the message.
    if (audio) {
        if (attachmentData)
            properties.insert(QStringLiteral("audioAttachment"), *attachmentData);
        if (attachmentName)
            properties.insert(QStringLiteral("audioName"), *attachmentName);
        if (attachmentURL)
            properties.insert(QStringLiteral("audioURL"), *attachmentURL);
        properties.insert(QStringLiteral("audioMimeType"), *mimeType);
    }

    OrivexMessage message;
    // A local id, so that the message can be found by id before the service has given it one;
    // updateLatestUserMessageResponseId() deals with the service's id later.
    message.responseId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    message.message = text;
    message.state = OrivexMessageState::finished();
    message.components.append(OrivexComponent{QUuid::createUuid(), QString(), properties, {}});
    message.isUserMessage = true;
    message.timestamp = nowMilliseconds();
    appendMessage(std::move(message));
}

// Reports one performance event per utterance with an attachment, and nothing for plain text. It
// runs before the request is sent, so the event says nothing about whether the send succeeded.
void OrivexConversation::trackMultimodalAttachment(const OrivexUtterance& utterance) const {
    if (!utterance.attachment)
        return;
    const OrivexAttachment& attachment = *utterance.attachment;
    EventInfo info;
    info.name = QStringLiteral("OrivexMultimodal");
    info.startTime = instrumentationNow();
    // Whole kilobytes, rounded down: 3000 bytes are reported as 2, and anything under 1024 bytes
    // as 0.
    const auto sizeInKB = QVariant::fromValue(quint64(attachment.attachmentType.data.size()) / 1024u);
    const auto describe = [&](const QString& type) {
        info.properties.insert(QString(EventInfoProperty::attachmentType), QStringList{type});
        info.properties.insert(QString(EventInfoProperty::attachmentSizeInKB), sizeInKB);
        info.properties.insert(QString(EventInfoProperty::numOfAttachments), 1);
    };
    switch (attachment.attachmentType.kind) {
    case OrivexAttachmentType::Kind::Image:
        describe(QStringLiteral("image/jpeg"));
        break;
    case OrivexAttachmentType::Kind::PDF:
        describe(QStringLiteral("pdf"));
        break;
    case OrivexAttachmentType::Kind::Audio:
        describe(attachment.mimeType);
        break;
    // A video event goes out without the three attachment properties; only its name and times are
    // set.
    case OrivexAttachmentType::Kind::Video:
        break;
    }
    info.endTime = instrumentationNow();
    dispatchInstrumentationEvent(m_instrumentationHandler,
                                 OrivexInstrumentationEvent::perfEvent(std::move(info)));
    log(LogLevel::info, QStringLiteral("OrivexMultimodal event logged successfully"));
}

// Does nothing when a subscription is live, so it can run before every request. The cast also
// covers a missing manager and other implementations of ConversationManaging: both give null and
// are left alone.
void OrivexConversation::ensureEventSubscription() {
    const auto manager = std::dynamic_pointer_cast<ConversationManager>(m_conversationManager);
    if (!manager || manager->hasEventSubscription())
        return;
    log(LogLevel::info, QStringLiteral("Listening to the agent's events again before sending"));
    manager->subscribeToEvents();
}

// Hands a request to the manager and turns a failure into `false` instead of an exception. A
// failed send is logged, shown in the message list, and puts the state back to `active`, so that
// utterances still waiting can go. Without a manager it returns false and adds no message.
QCoro::Task<bool> OrivexConversation::sendRequest(OrivexService::AbstractRequestMessage request,
                                                  std::optional<OrivexAttachment> attachment) {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    // A copy, not the member: the member may be replaced while the send is suspended, and the
    // manager must outlive its own call.
    const std::shared_ptr<ConversationManaging> manager = m_conversationManager;
    if (!manager)
        co_return false;
    // After an end the manager no longer listens; an answer to this request
    // would be lost without a live subscription.
    ensureEventSubscription();
    std::exception_ptr failure;
    try {
        co_await manager->sendRequest(std::move(request), std::move(attachment));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    log(LogLevel::error, Kestrin::describeException(failure));
    // The message is added before the state becomes `active`, so the error stands directly after
    // the failed utterance and ahead of the next one sent.
    appendRequestErrorMessage(failure);
    setSessionState(OrivexConversationState::Active);
    co_return false;
}

void OrivexConversation::appendRequestErrorMessage(std::exception_ptr error) {
    appendMessage(
        TypeMapper::makeChatResponseErrorMessage(QStringLiteral("An error occurred"), error, QVariantMap()));
}

// ---- fire-and-forget helpers

void OrivexConversation::startOnOwnThread(std::function<QCoro::Task<>(OrivexConversation&)> start,
                                          QString what) {
    // From another thread the method posts itself to the conversation's thread and returns at
    // once; on the second pass this test fails and the operation starts. Nothing of the
    // conversation's state is touched on the calling thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this,
            [this, start = std::move(start), what]() mutable { startOnOwnThread(std::move(start), what); },
            Qt::QueuedConnection);
        return;
    }
    const auto self = sharedFromThis();
    // QCoro tasks start eagerly: start() runs the operation up to its first suspension before
    // runDetached() gets the task.
    runDetached(self, start(*self), what);
}

void OrivexConversation::sendText(const QString& utterance) {
    // The lambda is a plain function that returns the task, so its captures need not outlive the
    // call: sendUtterance() takes the text by value and keeps it in its own frame.
    startOnOwnThread([utterance](OrivexConversation& c) { return c.sendUtterance(utterance, std::nullopt); },
                     QStringLiteral("Sending an utterance"));
}

void OrivexConversation::resetConversation() {
    startOnOwnThread([](OrivexConversation& c) { return c.reset(); },
                     QStringLiteral("Resetting the conversation"));
}

void OrivexConversation::endConversationLater() {
    startOnOwnThread([](OrivexConversation& c) { return c.endConversation(); },
                     QStringLiteral("Ending the conversation"));
}

void OrivexConversation::closeConversationLater() {
    startOnOwnThread([](OrivexConversation& c) { return c.closeConversation(); },
                     QStringLiteral("Closing the conversation"));
}

// ---- commands

QCoro::Task<> OrivexConversation::reset() {
    // Empties the conversation and starts a new session on the same manager. Utterances still
    // waiting are dropped; those sent during the restart are queued, because the state is
    // `refreshing`, and leave once it is `active`.
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    clearMessages();
    m_utteranceQueue.clear();
    // Also tells a send still under way that the state is no longer its own: when it returns it
    // finds something other than `sending` and leaves the state alone.
    setSessionState(OrivexConversationState::Refreshing);
    const std::shared_ptr<ConversationManaging> manager = m_conversationManager;
    if (!manager) {
        setSessionState(OrivexConversationState::Error);
        co_return;
    }
    QList<OrivexService::AbstractResponseMessage> messages;
    bool started = false;
    try {
        messages = co_await manager->startSession(std::nullopt);
        started = true;
    } catch (...) {
        log(LogLevel::error, QStringLiteral("Resetting the session failed: ") +
                                 Kestrin::describeException(std::current_exception()));
    }
    // Emitted after a failed start too, since the attempt may have changed the manager's session
    // id.
    Q_EMIT sessionIdChanged();
    // A start that returned without an exception but left no session id counts as a failure as
    // well.
    if (!started || !manager->sessionId()) {
        setSessionState(OrivexConversationState::Error);
        co_return;
    }
    // Welcome message and session id are in place before `active`, because that change can start a
    // drain and the first queued utterance must come after the welcome.
    appendWelcomeMessage(messages, true);
    m_orivexSessionId = manager->sessionId();
    setSessionState(OrivexConversationState::Active);
}

// Ends the session but keeps the way back open: with m_hasEnded set, the next sendUtterance()
// makes the conversation active again. If there is no manager or endSession() throws, the
// exception reaches the caller and neither flag nor state changes.
QCoro::Task<> OrivexConversation::endConversation() {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    const std::shared_ptr<ConversationManaging> manager = requireManager();
    co_await manager->endSession();
    setHasEnded(true);
    setSessionState(OrivexConversationState::Ended);
}

// Unlike endConversation(), it clears m_hasEnded although the state becomes `ended` too.
// sendUtterance() therefore does not reopen a closed conversation; a later utterance only waits in
// the queue.
QCoro::Task<> OrivexConversation::closeConversation() {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    const std::shared_ptr<ConversationManaging> manager = requireManager();
    co_await manager->closeSession();
    Q_EMIT sessionIdChanged();
    setHasEnded(false);
    setSessionState(OrivexConversationState::Ended);
}

// Replaces first, then strips leading dots, then shortens. "../a b.pdf" becomes ".._a_b.pdf" and
// then "_a_b.pdf". No path separator survives the first step, and no name such as ".." survives
// the second.
QString OrivexConversation::safeTranscriptFileName(const QString& fileName) {
    constexpr qsizetype kMaxLength = 200;
    QString safe;
    safe.reserve(fileName.size());
    for (const QChar c : fileName) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                             (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
        safe.append(allowed ? c : QChar(u'_'));
    }
    qsizetype leadingDots = 0;
    while (leadingDots < safe.size() && safe.at(leadingDots) == u'.')
        ++leadingDots;
    safe.remove(0, leadingDots);
    // Shortens the stem and keeps the extension if it has at most 10 characters with its dot. A
    // name of 250 characters ending in ".pdf" keeps its first 196 plus ".pdf", 200 in all; with a
    // longer extension the name is simply cut at 200.
    if (safe.size() > kMaxLength) {
        const qsizetype dot = safe.lastIndexOf(u'.');
        const QString extension = dot > 0 && safe.size() - dot <= 10 ? safe.mid(dot) : QString();
        safe = safe.left(kMaxLength - extension.size()) + extension;
    }
    // A name of dots only ends up empty, and a single replaced character such as "/" leaves "_";
    // both get the default.
    if (safe.isEmpty() || safe == QLatin1String("_"))
        return QStringLiteral("transcript.pdf");
    return safe;
}

// Callers see only OrivexSDKError from the download: the SDK's own errors pass unchanged, others
// are wrapped as transcriptGenerationFailed with their description. That is why the specific catch
// stands before the general one.
QCoro::Task<TranscriptResponse> OrivexConversation::downloadTranscript() {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    const std::shared_ptr<ConversationManaging> manager = m_conversationManager;
    if (!manager || !m_orivexSessionId)
        throw OrivexSDKError::noActiveSession();
    try {
        TranscriptResponse transcript = co_await manager->downloadTranscript();
        // The name carries the session id, which comes from the service: a
        // host that saves by this name must never write outside its folder.
        transcript.filename = safeTranscriptFileName(transcript.filename);
        co_return transcript;
    } catch (const OrivexSDKError&) {
        throw;
    } catch (...) {
        throw OrivexSDKError::transcriptGenerationFailed(
            Kestrin::describeException(std::current_exception()));
    }
}

// Without a manager, or in any mode but the one tested here, the answer is false and the manager
// is not asked.
QCoro::Task<bool> OrivexConversation::isTranscriptDownloadAllowed() {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    const std::shared_ptr<ConversationManaging> manager = m_conversationManager;
    if (m_conversationMode != OrivexAPIMode::CorvaLinkAPI || !manager)
        co_return false;
    co_return co_await manager->isTranscriptDownloadAllowed();
}

// Not a coroutine itself: it returns the shared coroutine's task, which owns the token. Only the
// presence of a value selects registering, so an empty token still registers.
QCoro::Task<> OrivexConversation::registerForPushNotifications(QString deviceToken) {
    return changePushRegistration(std::move(deviceToken));
}

QCoro::Task<> OrivexConversation::deregisterPushNotifications() {
    return changePushRegistration(std::nullopt);
}

// Failures are logged and then rethrown, so the caller awaiting the task must handle them.
QCoro::Task<> OrivexConversation::changePushRegistration(std::optional<QString> deviceToken) {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    const std::shared_ptr<ConversationManaging> manager = m_conversationManager;
    if (!manager)
        throw OrivexSDKError::noActiveSession();
    const bool registering = deviceToken.has_value();
    log(LogLevel::info, registering ? QStringLiteral("Registering for push notifications")
                                    : QStringLiteral("Deregistering from push notifications"));
    try {
        if (registering)
            co_await manager->registerForPushNotifications(std::move(*deviceToken));
        else
            co_await manager->deregisterPushNotifications();
    } catch (...) {
        log(LogLevel::error,
            (registering ? QStringLiteral("Failed to register for push notifications: ")
                         : QStringLiteral("Failed to deregister from push notifications: ")) +
                Kestrin::describeException(std::current_exception()));
        throw;
    }
    log(LogLevel::info, registering ? QStringLiteral("Successfully registered for push notifications")
                                    : QStringLiteral("Successfully deregistered from push notifications"));
}

// Does nothing without a manager or a service; a failure of the service reaches the caller.
QCoro::Task<> OrivexConversation::startOrivexVoice() {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    if (!m_conversationManager)
        co_return;
    if (const OrivexService::OrivexServicingPtr service = m_conversationManager->orivexService())
        co_await service->startOrivexVoice();
}

// In contrast to starting and muting, a failure here is only logged, so a caller shutting down can
// go on with its next step.
QCoro::Task<> OrivexConversation::endOrivexVoice() {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    if (!m_conversationManager)
        co_return;
    try {
        if (const OrivexService::OrivexServicingPtr service = m_conversationManager->orivexService())
            co_await service->endOrivexVoice();
    } catch (...) {
        log(LogLevel::error, QStringLiteral("Ending the voice mode failed: ") +
                                 Kestrin::describeException(std::current_exception()));
    }
}

QCoro::Task<> OrivexConversation::muteMicrophone(bool muted) {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    if (!m_conversationManager)
        co_return;
    if (const OrivexService::OrivexServicingPtr service = m_conversationManager->orivexService())
        co_await service->muteMicrophone(muted);
}

std::pair<std::shared_ptr<ConversationManaging>, std::shared_ptr<RecommendedUtterancesAPI>>
OrivexConversation::requireUtterancesAPI() const {
    const std::shared_ptr<ConversationManaging> manager = m_conversationManager;
    // Callers rely on this test when they dereference m_agentId after the call.
    if (!m_agentId || !manager || !manager->sessionId())
        throw RecommendedUtterancesAPIError(RecommendedUtterancesAPIError::Case::invalidInput);
    const auto concrete = std::dynamic_pointer_cast<ConversationManager>(manager);
    const std::shared_ptr<RecommendedUtterancesAPI> api = concrete ? concrete->utterancesAPI() : nullptr;
    if (!api)
        throw RecommendedUtterancesAPIError(RecommendedUtterancesAPIError::Case::NetworkAPIRequired);
    // The manager is returned with the API so that the caller's locals hold both until the awaited
    // request is done.
    return {manager, api};
}

QCoro::Task<QStringList> OrivexConversation::recommendedUtterances() {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    // Throws inside the coroutine, so a missing agent, session or API shows up when the task is
    // awaited, not at the call.
    const auto [manager, api] = requireUtterancesAPI();
    co_return co_await api->recommendedUtterances(*m_agentId, manager->sessionId());
}

QCoro::Task<QList<OrivexQuickAction>>
OrivexConversation::welcomeRecommendedUtterances(QList<OrivexService::OrivexVariable> variable) {
    const QSharedPointer<OrivexConversation> self = sharedFromThis();
    const auto [manager, api] = requireUtterancesAPI();
    co_return co_await api->welcomeRecommendedUtterances(*m_agentId, manager->sessionId(),
                                                         std::move(variable));
}

// Sends the recommendations out through the manager's own signal, so they reach the same listeners
// as those the manager reports itself; without a manager they are dropped.
void OrivexConversation::updateRecommendedUtterances(QStringList recommendations) {
    if (!m_conversationManager)
        return;
    Q_EMIT m_conversationManager->events()->utterancesReceived(std::move(recommendations));
}

} // namespace Orivex
