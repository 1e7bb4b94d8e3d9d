/*
 * Plays the agent service inside the process: requests are recorded and answered from queued
 * answers, a default builder or an echo. An answer is a list of events that goes into a pending
 * queue, from which a single-shot timer sends one event at a time to the publisher. The
 * capabilities given at session start decide which chunk events enter that queue. Failures can be
 * scripted by call name and are thrown before the call does its work. A provider creates the
 * services, gives them a shared instrumentation, voice delegate and logger, and records what it
 * was asked for.
 */
#include "agentservice/inprocess/InProcessOrivexService.h"

#include "agentservice/EventCoding.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <chrono>

namespace OrivexService {

namespace {

const char* const logCategory = "orivex.service";

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The compact JSON text of any value, scalars included.
QString jsonText(const QJsonValue& value) {
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // QJsonDocument takes an object or an array at its top level, so a scalar is wrapped in a
    // one-element array and the brackets are cut off again: 5 becomes [5] and then 5.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// `text` cut into `count` stretches of nearly equal length, none empty.
QStringList split(const QString& text, qsizetype count) {
    QStringList pieces;
    if (text.isEmpty())
        return pieces;
    // Limiting the count to the text's length keeps the pieces non-empty: 3 characters in 5 pieces
    // give 3 pieces. A count of zero or less gives one piece.
    count = std::clamp<qsizetype>(count, 1, text.size());
    const qsizetype base = text.size() / count;
    // The remainder is spread over the first pieces, one character each: 10 characters in 4 pieces
    // have base 2 and extra 2, so the lengths are 3, 3, 2 and 2.
    qsizetype extra = text.size() % count;
    qsizetype at = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype length = base + (extra > 0 ? 1 : 0);
        if (extra > 0)
            --extra;
        pieces.append(text.mid(at, length));
        at += length;
    }
    return pieces;
}

// Cuts into pieces of `length` UTF-16 code units, the last one possibly shorter: 20 units at
// length 8 give 8, 8 and 4. `length` must be above zero, because the loop advances by it.
QStringList chunksOf(const QString& text, int length) {
    QStringList pieces;
    for (qsizetype at = 0; at < text.size(); at += length)
        pieces.append(text.mid(at, length));
    return pieces;
}

// Leaves the timestamp, origin id and trace id blank; schedule() fills them in when the answer is
// queued for delivery.
OrivexEvent eventAt(qint64 offset, AbstractResponseMessage message) {
    return OrivexEvent(0, QString(), QString(), offset, std::move(message));
}

} // namespace

InProcessOrivexService::InProcessOrivexService(
    std::optional<QString> agentId, std::shared_ptr<OrivexServiceInstrumentationHandling> instrumentation,
    std::weak_ptr<OrivexVoiceDelegate> voiceDelegate, Kestrin::LoggerPtr logger)
    : m_agentId(std::move(agentId))
    , m_instrumentation(std::move(instrumentation))
    , m_voiceDelegate(std::move(voiceDelegate))
    , m_logger(std::move(logger))
    , m_context(std::make_unique<QObject>())
    , m_publisher(std::make_unique<EventPublisher>())
    , m_voiceLevel(std::make_unique<VoiceLevelPublisher>()) {
    // The timer is a child of m_context, which is also the receiver of the connection, so both end
    // with the service. Being single-shot, it has to be started again for each further event,
    // which scheduleNext() does.
    m_timer = new QTimer(m_context.get());
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, m_context.get(), [this] { deliverNext(); });
}

InProcessOrivexService::~InProcessOrivexService() = default;

// ---- answers ------------------------------------------------------------------

InProcessOrivexService::Answer InProcessOrivexService::textAnswer(const QString& text,
                                                                  const TextAnswerOptions& options) {
    // The chunks and the closing inform share this id, which ties the pieces to the full text.
    const QString messageId = options.messageId.value_or(newId());
    Answer answer;
    // Offsets number the events from zero: with a progress text and two chunks, progress is 0, the
    // chunks are 1 and 2, the inform is 3 and the end of turn 4.
    qint64 offset = 0;
    if (options.progressText)
        answer.events.append(eventAt(offset++, ProgressIndicatorMessage{newId(), *options.progressText}));
    // A chunk length of zero or less sends no chunks; the inform carries the whole text either
    // way.
    if (options.chunkLength > 0) {
        for (const QString& piece : chunksOf(text, options.chunkLength)) {
            answer.events.append(eventAt(offset, TextChunkMessage{messageId, piece, offset}));
            ++offset;
        }
    }
    InformMessage inform;
    inform.id = messageId;
    inform.feedbackId = options.feedbackId;
    inform.isContentSafe = true;
    inform.message = text;
    inform.result = QList<SourceTypeMessage>{};
    answer.events.append(eventAt(offset++, inform));
    answer.events.append(eventAt(offset, EndOfTurnMessage{newId(), std::nullopt}));
    return answer;
}

InProcessOrivexService::Answer InProcessOrivexService::textAnswer(const QString& text) {
    return textAnswer(text, TextAnswerOptions());
}

// Streams the text in chunks of 8, then the value's JSON text in at most `pieces` fragments, and
// ends with an inform that holds the complete text and value. Joining the fragments in order gives
// back the JSON text. A session that takes no chunks still gets everything through the inform.
InProcessOrivexService::Answer InProcessOrivexService::typedValueAnswer(const QString& flarionType,
                                                                        const QJsonValue& value,
                                                                        const QString& text, int pieces) {
    const QString messageId = newId();
    Answer answer;
    qint64 offset = 0;
    answer.events.append(
        eventAt(offset++, ProgressIndicatorMessage{newId(), QStringLiteral("Working on it")}));
    for (const QString& piece : chunksOf(text, 8)) {
        answer.events.append(eventAt(offset, TextChunkMessage{messageId, piece, offset}));
        ++offset;
    }
    for (const QString& piece : split(jsonText(value), pieces)) {
        answer.events.append(
            eventAt(offset, FlarionChunkMessage{messageId, flarionType, JSEncodableValue::string(piece),
                                                offset, std::nullopt}));
        ++offset;
    }
    InformMessage inform;
    inform.id = messageId;
    inform.isContentSafe = true;
    inform.message = text;
    inform.result =
        QList<SourceTypeMessage>{SourceTypeMessage(flarionType, std::nullopt, JSEncodableValue(value))};
    answer.events.append(eventAt(offset++, inform));
    answer.events.append(eventAt(offset, EndOfTurnMessage{newId(), std::nullopt}));
    return answer;
}

InProcessOrivexService::Answer
InProcessOrivexService::messagesAnswer(const QList<AbstractResponseMessage>& messages) {
    Answer answer;
    qint64 offset = 0;
    for (const auto& message : messages)
        answer.events.append(eventAt(offset++, message));
    return answer;
}

// Takes the events as they are, with their own offsets. With `keepOriginEventIds` their origin and
// trace ids also stay untouched, while a zero timestamp is still replaced in schedule().
InProcessOrivexService::Answer InProcessOrivexService::eventsAnswer(const QList<OrivexEvent>& events,
                                                                    bool keepOriginEventIds) {
    return Answer{events, keepOriginEventIds};
}

// The fallback when no answer is queued and no default builder is set. A cancel gets a bare end of
// turn, without any text.
InProcessOrivexService::Answer InProcessOrivexService::echoAnswer(const Request& request) {
    switch (request.kind) {
    case Request::Kind::message: {
        QString text = QStringLiteral("You said: %1").arg(request.utterance.utterance);
        if (request.utterance.attachment)
            text += QStringLiteral(" (with %1)").arg(request.utterance.attachment->name);
        return textAnswer(text);
    }
    case Request::Kind::reply:
        return textAnswer(QStringLiteral("Thanks, I received %1 value(s).").arg(request.reply.size()));
    case Request::Kind::cancel:
        break;
    }
    return messagesAnswer({EndOfTurnMessage{newId(), std::nullopt}});
}

// Answers are used up in the order they were queued, one per request of whatever kind, so a reply
// or a cancel takes one just as a message does.
void InProcessOrivexService::queueAnswer(Answer answer) {
    m_answers.push_back(std::move(answer));
}

// Asked when the queue of answers is empty. It receives the request with its context already
// attached; while no builder is set, requests are echoed.
void InProcessOrivexService::setDefaultAnswer(AnswerBuilder builder) {
    m_defaultAnswer = std::move(builder);
}

// ---- the stream ---------------------------------------------------------------

void InProcessOrivexService::schedule(Answer answer) {
    // One origin id for the whole answer. cancel() relies on it to tell which pending events
    // belong together.
    const QString origin = newId();
    const bool text = m_capabilities.contains(StreamingCapability::Text);
    const bool typed = m_capabilities.contains(StreamingCapability::FlarionChunk);
    const qint64 now = nowMs();
    // Works on a copy of each event, since ids and time are filled in below. Offsets are not
    // renumbered after filtering: if chunks 1 to 3 are left out, the inform behind them keeps
    // offset 4.
    for (OrivexEvent event : std::as_const(answer.events)) {
        // A session that did not ask for a kind of chunk does not get it.
        if ((!text && event.message.is<TextChunkMessage>()) ||
            (!typed && event.message.is<FlarionChunkMessage>()))
            continue;
        if (!answer.keepOriginEventIds)
            event.originEventId = origin;
        if (event.timestamp == 0)
            event.timestamp = now;
        // Unlike the origin id, which is overwritten above, a trace id that the event already has
        // is kept.
        if (event.traceId.isEmpty() && !answer.keepOriginEventIds)
            event.traceId = origin;
        m_pending.push_back(Pending{std::move(event), std::nullopt});
    }
    scheduleNext();
}

// Leaves a running timer alone, because starting it again would put off the event at the front
// whenever more are queued. The delay applies before each event, the first of an answer included.
void InProcessOrivexService::scheduleNext() {
    if (!m_pending.empty() && !m_timer->isActive())
        m_timer->start(m_eventDelay);
}

void InProcessOrivexService::deliverNext() {
    if (m_pending.empty())
        return;
    // A subscriber may drop the last reference to this service while it
    // handles the event; keep it alive until this delivery is done.
    const auto keepAlive = weak_from_this().lock();
    // Taken off the queue before it is sent, because a subscriber may call back into the service
    // and change the queue while it handles the event.
    Pending next = std::move(m_pending.front());
    m_pending.pop_front();
    if (next.failure) {
        Kestrin::log(m_logger, Kestrin::LogLevel::info,
                     QStringLiteral("In-process agent service: stream failed: %1")
                         .arg(next.failure->localizedDescription()),
                     logCategory);
        notify(OrivexErrorReceived{std::make_exception_ptr(*next.failure)});
        m_publisher->fail(*next.failure);
    } else {
        notify(OrivexResponseReceived{next.event.message.type()});
        m_publisher->send(next.event);
    }
    // The delay for the next event starts after this delivery, unless a subscriber queued
    // something meanwhile and so started the timer already.
    scheduleNext();
}

void InProcessOrivexService::notify(const OrivexServiceInstrumentationEvent& event) {
    if (m_instrumentation)
        m_instrumentation->handleInstrumentationEvent(event);
}

// Goes through schedule(), so the session's capabilities filter recorded chunks as well. With
// `newOriginEventId` the events get one fresh origin id in common, whatever ids they were recorded
// with.
void InProcessOrivexService::replay(const QList<OrivexEvent>& events, bool newOriginEventId) {
    schedule(Answer{events, !newOriginEventId});
}

void InProcessOrivexService::replayFile(const QString& path, bool newOriginEventId) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OrivexError(
            OrivexError::Kind::InvalidResponse,
            QStringLiteral("Cannot read recorded events from %1: %2").arg(path, file.errorString()));
    replay(decodeEvents(file.readAll()), newOriginEventId);
}

// Goes around the queue, the delay and the capability filter: the event is sent before this
// returns, ahead of anything pending.
void InProcessOrivexService::emitEvent(const OrivexEvent& event) {
    notify(OrivexResponseReceived{event.message.type()});
    m_publisher->send(event);
}

// The failure waits in the same queue as the events, so what was queued earlier still arrives
// before it.
void InProcessOrivexService::failStream(const OrivexError& error) {
    m_pending.push_back(Pending{OrivexEvent(), error});
    scheduleNext();
}

void InProcessOrivexService::emitVoiceLevel(float level) {
    m_voiceLevel->send(level);
    // The delegate is held weakly, so the service does not keep it alive and skips it once it is
    // gone.
    if (auto delegate = m_voiceDelegate.lock())
        delegate->isSpeaking(level);
}

// ---- failures -----------------------------------------------------------------

void InProcessOrivexService::failCall(const QString& callName, OrivexError error, int times) {
    // Zero takes back a scripted failure. A positive number fails that many calls, and a negative
    // one fails them until it is taken back or replaced.
    if (times == 0) {
        m_failures.remove(callName);
        return;
    }
    m_failures.insert(callName, Failure{std::move(error), times});
}

// Records the call and then throws its scripted failure, if there is one. The coroutines run this
// first, so a failing call shows up in m_calls but changes nothing else. The exception is kept in
// the task and reaches the caller when it awaits the task.
void InProcessOrivexService::enter(const QString& callName) {
    m_calls.append(callName);
    auto it = m_failures.find(callName);
    if (it == m_failures.end())
        return;
    // A copy, because erase() below destroys the stored failure before the throw.
    const OrivexError error = it->error;
    // With 2 remaining, the first call leaves 1, the second leaves 0 and removes the entry, and
    // the third goes through. A negative number is not counted down.
    if (it->remaining > 0 && --it->remaining == 0)
        m_failures.erase(it);
    throw error;
}

// Runs after enter(), so a scripted failure wins over NotConnected when both apply.
void InProcessOrivexService::requireSession(const QString& callName) const {
    if (m_requiresSession && !m_sessionOpen)
        throw OrivexError(OrivexError::Kind::NotConnected,
                          QStringLiteral("%1 needs an open session with the agent service.").arg(callName));
}

// ---- requests -----------------------------------------------------------------

QCoro::Task<> InProcessOrivexService::answer(Request request) {
    // The context goes with one request: the exchange empties the pending list, so the request
    // after this one carries none unless new context is set.
    request.context = std::exchange(m_pendingContext, {});
    m_requests.append(request);
    notify(OrivexRequestSent{});
    Answer next;
    if (!m_answers.empty()) {
        next = std::move(m_answers.front());
        m_answers.pop_front();
    } else if (m_defaultAnswer) {
        next = m_defaultAnswer(request);
    } else {
        next = echoAnswer(request);
    }
    // The request is complete once its answer is queued; the events reach subscribers later, from
    // the timer.
    schedule(std::move(next));
    co_return;
}

// QCoro 0.8 moves from an lvalue given to co_return (it binds it as a
// forwarding reference), so members are always returned as explicit copies.
QCoro::Task<StartSessionResponse>
InProcessOrivexService::startSession(std::optional<QString> sessionId, QString instanceURL,
                                     QList<StreamingCapability> streamingCapabilities) {
    enter(QStringLiteral("startSession"));
    // Recorded after enter(), so starts that failed by script are not in this list.
    m_sessionStarts.append(SessionStart{sessionId, instanceURL, streamingCapabilities});
    if (m_publisher->isCompleted()) {
        // An ended stream stays ended; a new session gets a new one. The old
        // publisher goes once its current signal deliveries are over.
        m_publisher.release()->deleteLater();
        m_publisher = std::make_unique<EventPublisher>();
    }
    // A new session drops whatever the one before still had pending, failures included. A resumed
    // session keeps it and goes on delivering.
    if (!sessionId) {
        m_pending.clear();
        m_timer->stop();
    }
    // A resumed session gets m_resumedSessionId if that is set, which lets the service answer with
    // another id than the one asked for; otherwise the requested id is kept.
    m_sessionId = sessionId ? m_resumedSessionId.value_or(*sessionId) : newId();
    m_sessionOpen = true;
    m_sessionStartedAt = nowMs();
    // Read when an answer is queued, so events already pending are not filtered again.
    m_capabilities = streamingCapabilities;
    Kestrin::log(m_logger, Kestrin::LogLevel::info,
                 QStringLiteral("In-process agent service: session %1 started").arg(*m_sessionId),
                 logCategory);
    co_return StartSessionResponse{*m_sessionId, m_history};
}

QCoro::Task<> InProcessOrivexService::cancel() {
    enter(QStringLiteral("cancel"));
    // Stops the answer being sent: its remaining events are dropped and the
    // turn ends at once.
    auto first =
        std::find_if(m_pending.begin(), m_pending.end(), [](const Pending& p) { return !p.failure; });
    // With an empty queue, or just failures in it, there is no turn to end.
    if (first == m_pending.end())
        co_return;
    // Copied out first, because erasing from the queue invalidates `first`.
    const QString origin = first->event.originEventId;
    const QString trace = first->event.traceId;
    qint64 offset = first->event.offset;
    std::erase_if(m_pending, [&](const Pending& p) {
        // Failures and events of other answers stay, in their order. From the dropped events the
        // highest offset is kept.
        if (p.failure || p.event.originEventId != origin)
            return false;
        offset = std::max(offset, p.event.offset);
        return true;
    });
    // Put at the front, so this turn ends before events of a later answer arrive. If a text answer
    // had offsets 3 to 5 left, the new end of turn takes 5, the number of the one dropped.
    m_pending.push_front(Pending{
        OrivexEvent(nowMs(), origin, trace, offset, EndOfTurnMessage{newId(), std::nullopt}), std::nullopt});
    scheduleNext();
}

QCoro::Task<> InProcessOrivexService::sendMessage(OrivexUtterance utterance) {
    enter(QStringLiteral("sendMessage"));
    requireSession(QStringLiteral("sendMessage"));
    Request request;
    request.kind = Request::Kind::message;
    request.utterance = std::move(utterance);
    co_await answer(std::move(request));
}

// Not a coroutine itself: it passes on the task of receiveReply(), which both overloads share.
QCoro::Task<> InProcessOrivexService::sendReply(QList<SourceTypeMessage> reply, QString replyToId) {
    return receiveReply(std::move(reply), std::move(replyToId));
}

QCoro::Task<> InProcessOrivexService::sendReply(QList<SourceTypeMessage> reply) {
    return receiveReply(std::move(reply), std::nullopt);
}

QCoro::Task<> InProcessOrivexService::receiveReply(QList<SourceTypeMessage> reply,
                                                   std::optional<QString> replyToId) {
    // Both overloads go by this name, so it is the one to give to failCall().
    enter(QStringLiteral("sendReply"));
    requireSession(QStringLiteral("sendReply"));
    Request request;
    request.kind = Request::Kind::reply;
    request.reply = std::move(reply);
    request.replyToId = std::move(replyToId);
    co_await answer(std::move(request));
}

// Unlike cancel(), this leaves pending events in place. The cancel is recorded as a request and
// gets an answer of its own, queued behind them.
QCoro::Task<> InProcessOrivexService::sendCancel(OrivexCancelMessage cancel) {
    enter(QStringLiteral("sendCancel"));
    requireSession(QStringLiteral("sendCancel"));
    Request request;
    request.kind = Request::Kind::cancel;
    request.cancel = std::move(cancel);
    co_await answer(std::move(request));
}

QCoro::Task<> InProcessOrivexService::sendFeedback(OrivexFeedback feedback) {
    enter(QStringLiteral("sendFeedback"));
    m_feedback.append(std::move(feedback));
    co_return;
}

QCoro::Task<> InProcessOrivexService::setAdditionalContext(QList<OrivexVariable> context) {
    enter(QStringLiteral("setAdditionalContext"));
    m_contexts.append(context);
    // Replaces context that no request has picked up yet; m_contexts still holds the earlier
    // lists.
    m_pendingContext = std::move(context);
    co_return;
}

QCoro::Task<QString> InProcessOrivexService::uploadAttachment(OrivexAttachment attachment) {
    enter(QStringLiteral("uploadAttachment"));
    // If validation throws, the attachment is not recorded and uses up no number.
    co_await validateAttachment(attachment);
    m_uploads.append(std::move(attachment));
    // Numbers start at 1, so the first upload is attachment-1. Nothing suspends between the append
    // and this line, so uploads that overlap during validation still get different ids.
    co_return QStringLiteral("attachment-%1").arg(m_uploads.size());
}

QCoro::Task<> InProcessOrivexService::startOrivexVoice() {
    enter(QStringLiteral("startOrivexVoice"));
    // Set before the delegate is told, so a callback that looks at the service finds the new
    // state.
    m_voiceActive = true;
    if (auto delegate = m_voiceDelegate.lock())
        delegate->voiceConnected();
    co_return;
}

QCoro::Task<> InProcessOrivexService::endOrivexVoice() {
    enter(QStringLiteral("endOrivexVoice"));
    m_voiceActive = false;
    if (auto delegate = m_voiceDelegate.lock())
        delegate->voiceDisconnected();
    co_return;
}

QCoro::Task<> InProcessOrivexService::muteMicrophone(bool muted) {
    enter(QStringLiteral("muteMicrophone"));
    m_muteStates.append(muted);
    if (auto delegate = m_voiceDelegate.lock())
        delegate->microphoneStateChanged(muted);
    co_return;
}

// Keeps the session id, so getCurrentSessionInfo() goes on reporting the session, while
// closeSession() clears it too. Neither touches the queue, so pending events are still delivered.
QCoro::Task<> InProcessOrivexService::endSession() {
    enter(QStringLiteral("endSession"));
    m_sessionOpen = false;
    co_return;
}

QCoro::Task<> InProcessOrivexService::closeSession() {
    enter(QStringLiteral("closeSession"));
    m_sessionOpen = false;
    m_sessionId.reset();
    co_return;
}

QCoro::Task<QList<RecentConversation>> InProcessOrivexService::recentConversations(int limit) {
    enter(QStringLiteral("recentConversations"));
    // A negative limit counts as zero; passed on to mid(), a length of -1 would return the whole
    // list.
    co_return m_recent.mid(0, std::max(0, limit));
}

QCoro::Task<> InProcessOrivexService::sendTypingEvent() {
    enter(QStringLiteral("sendTypingEvent"));
    co_return;
}

QCoro::Task<QList<BotOption>> InProcessOrivexService::getBotOptions() {
    // Does not fail, so no scripted failure applies.
    m_calls.append(QStringLiteral("getBotOptions"));
    co_return QList<BotOption>(m_botOptions);
}

QCoro::Task<> InProcessOrivexService::sendBotOptionReply(BotOption option) {
    enter(QStringLiteral("sendBotOptionReply"));
    m_botOptionReplies.append(std::move(option));
    co_return;
}

QCoro::Task<QByteArray> InProcessOrivexService::getConversationTranscript() {
    enter(QStringLiteral("getConversationTranscript"));
    // The conditional yields a new value, so m_transcript is copied here and not moved from.
    co_return m_transcript.isEmpty() ? minimalTranscriptPdf() : m_transcript;
}

QCoro::Task<std::optional<OlvoRemoteConfiguration>> InProcessOrivexService::getRemoteConfiguration() {
    enter(QStringLiteral("getRemoteConfiguration"));
    co_return std::optional<OlvoRemoteConfiguration>(m_remoteConfiguration);
}

std::optional<OrivexSessionInfo> InProcessOrivexService::getCurrentSessionInfo() const {
    if (!m_sessionId)
        return std::nullopt;
    return OrivexSessionInfo{*m_sessionId, m_agentId, m_sessionStartedAt};
}

QCoro::Task<> InProcessOrivexService::registerForPushNotifications(QString deviceToken) {
    enter(QStringLiteral("registerForPushNotifications"));
    m_pushTokens.append(std::move(deviceToken));
    co_return;
}

QCoro::Task<> InProcessOrivexService::deregisterPushNotifications() {
    enter(QStringLiteral("deregisterPushNotifications"));
    co_return;
}

// Drawn from m_requests, so messages stopped by a scripted failure or a missing session do not
// appear.
QList<OrivexUtterance> InProcessOrivexService::utterances() const {
    QList<OrivexUtterance> result;
    for (const auto& request : m_requests) {
        if (request.kind == Request::Kind::message)
            result.append(request.utterance);
    }
    return result;
}

// Returns whole requests, so the id replied to and the context can be read along with the values.
QList<InProcessOrivexService::Request> InProcessOrivexService::replies() const {
    QList<Request> result;
    for (const auto& request : m_requests) {
        if (request.kind == Request::Kind::reply)
            result.append(request);
    }
    return result;
}

QList<OrivexCancelMessage> InProcessOrivexService::cancels() const {
    QList<OrivexCancelMessage> result;
    for (const auto& request : m_requests) {
        if (request.kind == Request::Kind::cancel)
            result.append(request.cancel);
    }
    return result;
}

QByteArray InProcessOrivexService::minimalTranscriptPdf() {
    // Objects and their byte offsets are computed, so the cross-reference
    // table stays right if the text changes.
    const QByteArray content = "BT /F1 12 Tf 72 720 Td (Conversation Transcript) Tj ET";
    // An object's number is its position plus one, and references such as 2 0 R are written out by
    // hand, so reordering this list means changing them as well.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The table needs the position of the object's first byte. The first object follows the
        // 9-byte header, so its entry reads 0000000009.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The count includes the reserved entry 0, so five objects give 6. Entries must be exactly 20
    // bytes long, which is why the space before the line break has to stay.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// ---- provider -----------------------------------------------------------------

InProcessServiceProvider::InProcessServiceProvider(
    std::shared_ptr<OrivexServiceInstrumentationHandling> instrumentation,
    std::weak_ptr<OrivexVoiceDelegate> voiceDelegate, Kestrin::LoggerPtr logger)
    : m_instrumentation(std::move(instrumentation))
    , m_voiceDelegate(std::move(voiceDelegate))
    , m_logger(std::move(logger)) {}

// The three flags at the end are isDefault, stopRecPrompts and stopWelcomePrompts.
QList<AgentInfo> InProcessServiceProvider::defaultAgents() {
    return {AgentInfo(QStringLiteral("EinsteinCopilot"), QStringLiteral("orivex-agent"),
                      QStringLiteral("An in-process agent that echoes what it is told"),
                      QStringLiteral("Orivex Agent"), true, false, false)};
}

// A positive `times` fails that many requests, a negative one fails them until this is called
// again, and zero lets them through.
void InProcessServiceProvider::failGetAvailableAgents(OrivexError error, int times) {
    m_agentsFailure = std::move(error);
    m_agentsFailuresLeft = times;
}

QCoro::Task<QList<AgentInfo>>
InProcessServiceProvider::getAvailableAgents(std::optional<QStringList> agentTypes,
                                             std::optional<QString> appName) {
    m_agentRequests.append(AgentRequest{agentTypes, appName});
    if (m_agentsDelay > 0) {
        // The provider may be destroyed during the wait, so the weak reference is tested before
        // any member is used again. This needs the provider to be owned by a shared_ptr; without
        // one the reference is empty and the call throws.
        const auto self = weak_from_this();
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_agentsDelay));
        if (self.expired())
            throw OrivexError(OrivexError::Kind::RequestFailed,
                              QStringLiteral("The agent service provider is gone."));
    }
    if (m_agentsFailure && m_agentsFailuresLeft != 0) {
        // Copied before the reset below destroys the stored error.
        const OrivexError error = *m_agentsFailure;
        if (m_agentsFailuresLeft > 0 && --m_agentsFailuresLeft == 0)
            m_agentsFailure.reset();
        throw error;
    }
    // No list and an empty list both mean no filter. The app name is recorded above but plays no
    // part in the choice.
    if (!agentTypes || agentTypes->isEmpty())
        co_return QList<AgentInfo>(m_agents);
    QList<AgentInfo> matching;
    for (const auto& agent : std::as_const(m_agents)) {
        // An agent without a type is left out as soon as a filter is given.
        if (agent.agentType && agentTypes->contains(*agent.agentType))
            matching.append(agent);
    }
    co_return matching;
}

std::shared_ptr<InProcessOrivexService>
InProcessServiceProvider::makeService(std::optional<QString> agentId) {
    auto service = std::make_shared<InProcessOrivexService>(std::move(agentId), m_instrumentation,
                                                            m_voiceDelegate, m_logger);
    // Runs before the service is handed out, so answers and failures set up here are in place for
    // its first call.
    if (m_configure)
        m_configure(*service);
    m_services.append(service);
    return service;
}

std::shared_ptr<OrivexServicing> InProcessServiceProvider::orivexServiceFor(QString agentId) {
    m_serviceAgentIds.append(agentId);
    return makeService(agentId);
}

std::shared_ptr<OrivexServicing> InProcessServiceProvider::serviceAgentFor(ServiceAgentConfig config) {
    m_serviceAgentConfigs.append(config);
    // The developer name takes the place of the agent id, so getCurrentSessionInfo() reports it as
    // `agentId`. The rest of the configuration is kept for inspection and does not affect the
    // service.
    return makeService(config.esDeveloperName);
}

} // namespace OrivexService
