/*
 * Runs one conversation with an agent service: sends requests, turns the streamed events into
 * messages and signals them to listeners. Events, stream errors and due chunk updates share one
 * queue, m_pendingStream, which a single coroutine drains in order through handleEvent, so
 * handlers do not overlap. Chunks gather in m_chunkStore and go out as spaced updates of one
 * message; deliver merges a result into the message store and emits it. startSession has to
 * succeed before event content is handled. Coroutines hold shared_from_this across suspensions,
 * while timers and queued calls are bound to m_context.
 */
#include "engine/ConversationManager.h"

#include "agentservice/EventCoding.h"
#include "core/OrivexDebugSettingsModel.h"
#include "core/OrivexInstrumentation.h"
#include "core/StreamingError.h"
#include "data/RecommendedUtterancesAPI.h"
#include "engine/HistoryProcessing.h"
#include "typemapping/TypeMapper.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>
#include <algorithm>

using Kestrin::LogLevel;
using OrivexService::AbstractRequestMessage;
using OrivexService::AbstractResponseMessage;
using OrivexService::InformMessage;
using OrivexService::OrivexAttachment;
using OrivexService::OrivexError;
using OrivexService::OrivexEvent;
using OrivexService::OrivexServicingPtr;
using Types = OrivexService::AbstractResponseMessage::Types;

namespace Orivex {

namespace {

// Converts to the map type that OrivexMessage::properties uses; each string becomes a QVariant
// under the same key.
QVariantMap toVariantMap(const QMap<QString, QString>& map) {
    QVariantMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

// From this cost on, the next update of the answer also waits the configured
// multiple of what the last one took.
constexpr qint64 kSpacedChunkUpdateNs = 500'000;
// The shortest time between two updates of one answer while spacing is on:
// four a frame at 60 Hz.
constexpr qint64 kChunkUpdateIntervalNs = 4'000'000;

// Two type names have a status of their own and every other type counts as Receiving, which starts
// the turn timer again in resetTimeoutTimer.
StreamingStatus statusFor(const QString& messageType) {
    if (messageType == QLatin1String("ProgressIndicator"))
        return StreamingStatus::Processing;
    if (messageType == QLatin1String("EndOfTurn"))
        return StreamingStatus::Ready;
    return StreamingStatus::Receiving;
}

} // namespace

ConversationManaging::~ConversationManaging() = default;

// ---- construction

std::shared_ptr<ConversationManager> ConversationManager::create(Configuration configuration) {
    // The manager has to be owned by a shared_ptr, because its coroutines call shared_from_this
    // and its queued calls rely on weak_from_this.
    return std::shared_ptr<ConversationManager>(new ConversationManager(std::move(configuration)));
}

// The lambdas connected below capture a plain this. That holds because they are bound to
// m_context, which the destructor destroys while the other members still exist. A negative chunk
// update spacing counts as 0, and 0 turns spacing off in deliverChunkUpdate.
ConversationManager::ConversationManager(Configuration configuration)
    : m_context(std::make_unique<QObject>())
    , m_conversationId(configuration.conversationId)
    , m_agentId(std::move(configuration.agentId))
    , m_sessionId(std::move(configuration.sessionId))
    , m_utterancesAPI(std::move(configuration.utterancesAPI))
    , m_typeMapper(std::move(configuration.typeMapper))
    , m_conversationMode(configuration.conversationMode)
    , m_messageStore(std::move(configuration.messageStore))
    , m_logger(std::move(configuration.logger))
    , m_featureFlags(std::move(configuration.featureFlags))
    , m_instanceURL(std::move(configuration.instanceURL))
    , m_orivexService(std::move(configuration.orivexService))
    , m_simulatedOrivexService(std::move(configuration.simulatedOrivexService))
    , m_eventStore(std::move(configuration.eventStore))
    , m_chunkUpdateSpacing(std::max(0, configuration.chunkUpdateSpacing)) {
    // With this fallback deliver can use the store without a null test; messages then live in
    // memory.
    if (!m_messageStore)
        m_messageStore = std::make_shared<InMemoryMessageStore>();
    m_timeoutTimer = new QTimer(m_context.get());
    m_timeoutTimer->setSingleShot(true);
    QObject::connect(m_timeoutTimer, &QTimer::timeout, m_context.get(), [this] { handleTimeout(); });
    // Started once and not restarted: m_nextChunkUpdateAt and the times taken in
    // deliverChunkUpdate are nanoseconds counted from this moment, so a restart would make them
    // incomparable.
    m_clock.start();
    m_chunkUpdateTimer = new QTimer(m_context.get());
    // Single shot, because each waiting update starts the timer for its own remaining time.
    m_chunkUpdateTimer->setSingleShot(true);
    // The waits are a few milliseconds long, so the timer has to keep millisecond accuracy.
    m_chunkUpdateTimer->setTimerType(Qt::PreciseTimer);
    // The update goes through the event line, after what is queued before it.
    QObject::connect(m_chunkUpdateTimer, &QTimer::timeout, m_context.get(),
                     [this] { enqueue(ChunkUpdateDue{}); });
}

ConversationManager::~ConversationManager() {
    // Connections, queued calls and the timer go with the context, before any
    // member they could touch.
    m_eventSubscription.cancel();
    QObject::disconnect(m_mockObserver);
    m_context.reset();
}

void ConversationManager::log(LogLevel level, const QString& text) const {
    Kestrin::log(m_logger, level, text, lcOrivexEngine());
}

// Lets callers skip building a costly text when nobody would get it, as applyUpdate does before
// calling debugString.
bool ConversationManager::logs(LogLevel level) const {
    return Kestrin::logs(m_logger, level, lcOrivexEngine());
}

// Looked up again for each request or subscription, so a change of m_useSimulatedService takes
// effect with the next one. The flag alone is not enough: without a simulated service the real one
// is used. The result can be null, and callers test for it.
OrivexServicingPtr ConversationManager::orivexService() const {
    if (m_useSimulatedService && m_simulatedOrivexService)
        return m_simulatedOrivexService;
    return m_orivexService;
}

// Zero means that nothing is queued, in work or held back. Queued ChunkUpdateDue items are left
// out since they are reminders, not events. With two events and one reminder queued, the drain
// running and one update waiting, the result is 3 - 1 + 1 + 1 = 4.
qsizetype ConversationManager::pendingEventCount() const {
    const auto due =
        std::count_if(m_pendingStream.cbegin(), m_pendingStream.cend(),
                      [](const StreamItem& item) { return std::holds_alternative<ChunkUpdateDue>(item); });
    return static_cast<qsizetype>(m_pendingStream.size() - due) + (m_draining ? 1 : 0) +
           (m_waitingChunkUpdate ? 1 : 0);
}

// Statuses take effect on a later turn of the event loop, so this can still be false right after a
// request has set Processing.
bool ConversationManager::isTurnTimerActive() const {
    return m_timeoutTimer && m_timeoutTimer->isActive();
}

// For log texts: the id abc gives Optional("abc") and a missing id gives nil.
QString ConversationManager::describeSessionId(const std::optional<QString>& sessionId) {
    if (!sessionId)
        return QStringLiteral("nil");
    return QStringLiteral("Optional(\"%1\")").arg(*sessionId);
}

// Builds the name from the session id and a time that keeps a decimal part: 12.5 stays 12.5, while
// 12 becomes 12.0.
QString ConversationManager::transcriptFileName(const QString& sessionId, double secondsSince1970) {
    QString seconds = QString::number(secondsSince1970, 'f', QLocale::FloatingPointShortest);
    if (!seconds.contains(QLatin1Char('.')))
        seconds += QStringLiteral(".0");
    // The session id comes from the service; a host may save the transcript
    // under this name, so nothing in it may leave the host's folder.
    QString safeSessionId = sessionId;
    // Replaces characters one for one, so the length stays the same: a/b:c becomes a_b_c.
    for (QChar& c : safeSessionId) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    // Both values go in with one arg call, which replaces in a single pass, so a session id that
    // contains %2 is not taken for the second placeholder.
    return QStringLiteral("conversation_transcript_%1_%2.pdf").arg(safeSessionId, seconds);
}

// ---- event stream

void ConversationManager::observeMockChunkedResponse() {
    // Calling this again replaces the earlier connection; with two of them each change would
    // subscribe twice.
    QObject::disconnect(m_mockObserver);
    // A Qt change signal carries only later values, so the value current now
    // is never applied.
    m_mockObserver = QObject::connect(&OrivexDebugSettingsModel::current(),
                                      &OrivexDebugSettingsModel::mockChunkedResponseChanged, m_context.get(),
                                      [this](bool value) {
                                          // The flag has to be set before subscribing, because
                                          // subscribeToEvents picks its publisher through
                                          // orivexService, which reads it.
                                          m_useSimulatedService = value;
                                          subscribeToEvents();
                                      });
}

void ConversationManager::subscribeToEvents() {
    // The local pointer keeps the service alive while its publisher is being used below.
    const OrivexServicingPtr service = orivexService();
    OrivexService::EventPublisher* publisher = service ? service->eventPublisher() : nullptr;
    if (!publisher) {
        // Without a publisher the old subscription ends too, so events of a service no longer
        // selected do not keep coming in.
        m_eventSubscription.cancel();
        log(LogLevel::warning, QStringLiteral("No event stream to subscribe to"));
        return;
    }
    // Assigning cancels the previous subscription first, so one event never
    // reaches this manager twice.
    m_eventSubscription.cancel();
    // Both callbacks do no more than queue, so an error takes its place behind the events that
    // came before it.
    m_eventSubscription = publisher->subscribe(
        m_context.get(), [this](const OrivexEvent& event) { enqueue(event); },
        [this](const OrivexError& error) { enqueue(error); });
}

// Adds to the event line and starts a drain if none is running. m_draining is set here, before the
// drain itself begins, so several items arriving in one turn of the loop start one coroutine and
// not several that would handle events side by side.
void ConversationManager::enqueue(StreamItem item) {
    m_pendingStream.push_back(std::move(item));
    if (m_draining)
        return;
    m_draining = true;
    // The sink returns at once; handling starts on the next turn of the loop.
    QMetaObject::invokeMethod(
        m_context.get(), [weak = weak_from_this()] { drainStream(weak); }, Qt::QueuedConnection);
}

// Static, with a weak pointer, so that a queued drain does not keep the manager alive. Each round
// takes a strong reference for one item: a manager released meanwhile lives until that item is
// done, and the rest of its queue is dropped with it.
QCoro::Task<> ConversationManager::drainStream(std::weak_ptr<ConversationManager> weakSelf) {
    for (;;) {
        std::shared_ptr<ConversationManager> self = weakSelf.lock();
        if (!self)
            co_return;
        if (self->m_pendingStream.empty()) {
            // Nothing suspends between the empty test and this reset, so an item queued later
            // finds the flag down and starts a new drain instead of being left lying.
            self->m_draining = false;
            co_return;
        }
        // The item leaves the queue before it is handled, so during handling the queue holds just
        // the later items. typedChunkQueuedAfter depends on that.
        StreamItem item = std::move(self->m_pendingStream.front());
        self->m_pendingStream.pop_front();
        // The try block encloses a single item, so a failure costs that item and the loop goes on
        // with the next. Were the exception to leave the loop, m_draining would stay set and no
        // later item would start a drain.
        try {
            if (auto* event = std::get_if<OrivexEvent>(&item)) {
                co_await self->handleEvent(std::move(*event));
            } else if (std::holds_alternative<ChunkUpdateDue>(item)) {
                co_await self->deliverWaitingChunkUpdate(true);
            } else {
                // What arrived before the failure is shown first.
                co_await self->deliverWaitingChunkUpdate(false);
                self->handleStreamingError(std::get<OrivexError>(item));
            }
        } catch (...) {
            self->log(LogLevel::error, QStringLiteral("Error while handling streaming response: ") +
                                           Kestrin::describeException(std::current_exception()));
        }
    }
}

// Forwards the event unchanged as one of three signals, chosen by kind. It produces no message, so
// nothing is stored and no chunk or turn state changes.
void ConversationManager::handleSystemEvent(const OrivexEvent& event) {
    log(LogLevel::info, QStringLiteral("Handling system message event: ") + event.message.type());
    ConversationManagerEvents* const out = events();
    // Takes the signal as a member pointer, so each case names just its target; the signal
    // receives its own copy of the event.
    const auto call = [&event, out](void (ConversationManagerEvents::*signal)(OrivexEvent)) {
        (out->*signal)(event);
    };
    switch (event.message.kind()) {
    case Types::TypingIndicator:
        log(LogLevel::info, QStringLiteral("Typing indicator event received"));
        call(&ConversationManagerEvents::statusEventReceived);
        break;
    case Types::ParticipantJoined:
        log(LogLevel::info, QStringLiteral("Participant joined event received"));
        call(&ConversationManagerEvents::systemEventReceived);
        break;
    case Types::ParticipantLeft:
        log(LogLevel::info, QStringLiteral("Participant left event received"));
        call(&ConversationManagerEvents::systemEventReceived);
        break;
    case Types::SystemStatus:
        log(LogLevel::info, QStringLiteral("System status event received"));
        call(&ConversationManagerEvents::systemEventReceived);
        break;
    case Types::AgentEscalation:
        log(LogLevel::info, QStringLiteral("Agent escalation event received"));
        call(&ConversationManagerEvents::systemEventReceived);
        break;
    case Types::MessageDeliveryStatus:
        call(&ConversationManagerEvents::deliveryStatusEventReceived);
        break;
    case Types::QueuePosition:
        log(LogLevel::info, QStringLiteral("Queue position event received"));
        call(&ConversationManagerEvents::systemEventReceived);
        break;
    case Types::RoutingResult:
        log(LogLevel::info, QStringLiteral("Routing result event received"));
        call(&ConversationManagerEvents::systemEventReceived);
        break;
    // handleEvent calls this for kinds that have a case above, so the branch catches a kind that
    // is added there but not here.
    default:
        log(LogLevel::warning, QStringLiteral("Unhandled system message type: ") + event.message.type());
        break;
    }
}

// Takes one event from recording to delivery. System events leave early for handleSystemEvent,
// typed and text chunks take the spaced path through deliverChunkUpdate, and the rest yield an
// optional message for deliver. An exception from here ends up in drainStream, which logs it.
QCoro::Task<> ConversationManager::handleEvent(OrivexEvent event) {
    // Keeps the manager alive until this coroutine ends, since a listener or owner may release it
    // while the code is suspended. The other member coroutines start the same way.
    const std::shared_ptr<ConversationManager> self = shared_from_this();

    // A recording that cannot be written is a debugging aid gone wrong, not a
    // reason to lose the event.
    if (m_eventStore && OrivexDebugSettingsModel::current().enableResponseSerialization()) {
        try {
            m_eventStore->record(event);
        } catch (...) {
            log(LogLevel::error, QStringLiteral("Failed to record streaming event: ") +
                                     Kestrin::describeException(std::current_exception()));
        }
    }

    // Copied before the switch can add properties, so what a validation failure chunk inserts
    // shows up in the events after it and not in its own response.
    const QMap<QString, QString> snapshot = m_externalProperties;
    // Read before the message is moved into the response below, as it is needed until the final
    // deliver.
    const QString messageType = event.message.type();
    // For these two types deliver resets the state kept for one turn.
    const bool turnEnds =
        messageType == QLatin1String("EndOfTurn") || messageType == QLatin1String("Failure");

    switch (event.message.kind()) {
    case Types::TypingIndicator:
    case Types::ParticipantJoined:
    case Types::ParticipantLeft:
    case Types::AgentEscalation:
    case Types::SystemStatus:
    case Types::MessageDeliveryStatus:
        // These events may arrive in the middle of an answer. Returning here leaves the chunk
        // store, a waiting chunk update and the turn timer as they are, so the answer goes on
        // undisturbed.
        handleSystemEvent(event);
        co_return;
    case Types::QueuePosition:
    case Types::RoutingResult:
        // Queue and routing events are opt-in: a flag that is missing counts as off, and the event
        // is then dropped without a signal.
        if (m_featureFlags.internalFlag(QStringLiteral("showQueueStatus")).value_or(false))
            handleSystemEvent(event);
        co_return;
    default:
        break;
    }

    // The event's message moves into its response; `event.message` is empty
    // from here on.
    const OrivexResponse response{event.originEventId, event.offset, event.traceId, std::move(event.message),
                                  snapshot};
    // A reference into response, which lives in the coroutine frame, so it stays valid across the
    // awaits below.
    const AbstractResponseMessage& message = response.message;

    // The answer's last chunk update goes out before anything that would
    // empty the chunk store or start another answer's updates.
    if (m_waitingChunkUpdate && (!m_sessionId || !isChunkMessage(message, m_featureFlags) ||
                                 m_waitingChunkUpdate->originEventId != event.originEventId))
        co_await deliverWaitingChunkUpdate(false);

    const StreamingStatus status = statusFor(messageType);
    // Without a session the status is still reported but the content is dropped, along with chunks
    // collected earlier.
    if (!m_sessionId) {
        updateStatus(status);
        m_chunkStore.clear();
        co_return;
    }
    // Any other kind of message ends the run of chunks; the next chunk starts from an empty store
    // instead of adding to an old answer.
    if (!isChunkMessage(message, m_featureFlags))
        m_chunkStore.clear();
    updateStatus(status);

    // A missing flag counts as on.
    const bool validationChunks =
        m_featureFlags.internalFlag(QStringLiteral("validationFailureChunkEnabled")).value_or(true);

    std::optional<OrivexMessage> produced;
    // Stays false on this path, so applyUpdate compares the component lists. Chunk updates bring
    // their own value through deliverChunkUpdate.
    bool componentsAreNew = false;
    switch (message.kind()) {
    case Types::FlarionChunk:
    case Types::TextChunk: {
        // Appended before any of the early returns below. An update that is skipped or held back
        // loses no content, because a later one is merged from everything in the store.
        m_chunkStore.append(response);
        if (message.kind() == Types::FlarionChunk && typedChunkQueuedAfter(event.originEventId)) {
            // The stream runs ahead of the mapping: the newest queued chunk of
            // the answer maps and delivers the value of this one too.
            dropWaitingChunkUpdate();
            co_return;
        }
        // Built from the newest chunk, so the update carries the latest offset, state and
        // properties.
        ChunkUpdate update = chunkUpdate(response);
        if (chunkUpdateMustWait(event.originEventId)) {
            // Replaces an update that is already waiting. That loses nothing, since the
            // accumulated content is read from the chunk store at delivery.
            m_waitingChunkUpdate = WaitingChunkUpdate{event.originEventId, std::move(update)};
            // A running timer is left alone; restarting it for each chunk would push the update
            // back for as long as chunks keep coming.
            if (!m_chunkUpdateTimer->isActive()) {
                // Never negative, even if the clock passes the limit between the test above and
                // this line.
                const qint64 remaining = std::max<qint64>(0, m_nextChunkUpdateAt - m_clock.nsecsElapsed());
                // Rounded up to whole milliseconds: 2'300'000 ns left gives 3 ms. Rounding down to
                // 2 would let the update go before its time.
                m_chunkUpdateTimer->start(static_cast<int>((remaining + 999'999) / 1'000'000));
            }
            co_return;
        }
        // An older update still waiting is covered by this one; left in place it would go out
        // again after it.
        dropWaitingChunkUpdate();
        co_await deliverChunkUpdate(std::move(update));
        co_return;
    }
    // With the flag on, the chunk yields no message. It marks the turn instead: the chat status
    // flag and two properties go with the messages that follow until the turn ends. With the flag
    // off it is mapped like an ordinary message.
    case Types::ValidationFailureChunk:
        if (validationChunks) {
            // deliver sets m_previousMessageType, so this is the type last delivered; a chunk that
            // was merely stored or is held back does not count.
            if (m_previousMessageType == QLatin1String("TextChunk")) {
                m_shouldShowChatStatus = true;
                const auto* chunk = message.asValidationFailureChunk();
                m_externalProperties.insert(QStringLiteral("validationFailureChunkReason"),
                                            chunk->reason.value_or(QString()));
                m_externalProperties.insert(QStringLiteral("validationFailureChunk"), QStringLiteral("true"));
            }
        } else {
            produced = co_await mapResponse(response);
            if (produced)
                produced->state = OrivexMessageState::finished();
        }
        break;
    case Types::Inform: {
        const InformMessage* inform = message.asInform();
        // Results of this sort are mapped directly, without the type mapper, so they work even
        // when m_typeMapper is null.
        if (MessagingComponentTypeMapper::isMessagingChannelResult(*inform)) {
            OrivexMessage mapped = m_messagingComponentTypeMapper.mapInformResult(
                *inform, MessagingComponentTypeMapper::messagingChannelDefinition(*inform), snapshot);
            mapped.state = OrivexMessageState::finished();
            produced = std::move(mapped);
        } else {
            produced = co_await mapResponse(response);
            if (produced)
                produced->state = OrivexMessageState::finished();
        }
        break;
    }
    case Types::ProgressIndicator: {
        const QString text = message.asProgressIndicator()->message;
        OrivexMessage progress;
        // Messages are stored under their response id. Using the origin event id makes later
        // progress reports of the same origin update one message instead of adding a new one each
        // time.
        progress.responseId = event.originEventId;
        progress.message = text;
        // The text is also carried by the state, so a listener can take it from either place.
        progress.state = OrivexMessageState::progressIndicator(text);
        progress.properties = toVariantMap(snapshot);
        progress.timestamp = nowMilliseconds();
        produced = std::move(progress);
        break;
    }
    case Types::Choices: {
        const auto* choices = message.asChoices();
        // The message is turned into JSON for this log line alone, so the work is skipped when
        // there is no logger.
        if (m_logger) {
            const QJsonObject coded = OrivexService::toJson(message);
            log(LogLevel::debug, QStringLiteral("Choice Message received. ") +
                                     QString::fromUtf8(QJsonDocument(coded).toJson(QJsonDocument::Compact)));
        }
        OrivexMessage mapped = m_messagingComponentTypeMapper.mapChoices(*choices);
        mapped.state = OrivexMessageState::finished();
        produced = std::move(mapped);
        break;
    }
    // No message comes of it, but deliver below still has to run: it resets the turn state and
    // tells listeners that the turn has ended.
    case Types::EndOfTurn:
        break;
    case Types::Form:
        produced = handleForm(*message.asForm(), event.originEventId);
        break;
    case Types::FormResponse:
        produced = handleFormResponse(*message.asFormResponse(), event.originEventId);
        break;
    case Types::FormResult:
        produced = handleFormResult(*message.asFormResult(), event.originEventId);
        break;
    // Every remaining kind goes through the type mapper. The result may be empty, in which case
    // deliver reports that no message came of the event.
    default:
        produced = co_await mapResponse(response);
        if (produced)
            produced->state = OrivexMessageState::finished();
        break;
    }

    co_await deliver(std::move(produced), messageType, turnEnds, componentsAreNew);
}

// Throws without a mapper, and handleEvent's callers treat that like any other failed event. The
// local copy of the pointer keeps the mapper alive while its coroutine is suspended.
QCoro::Task<std::optional<OrivexMessage>> ConversationManager::mapResponse(OrivexResponse response) {
    const std::shared_ptr<TypeMapping> mapper = m_typeMapper;
    if (!mapper)
        throw Kestrin::GenericError(QStringLiteral("No type mapper to resolve the response"));
    co_return co_await mapper->map(std::move(response), {});
}

// Tells whether a typed chunk of the same answer is waiting in the queue, reached through chunks
// alone. A text chunk followed by a typed chunk of the answer gives true; an EndOfTurn before that
// typed chunk gives false.
bool ConversationManager::typedChunkQueuedAfter(const QString& originEventId) const {
    for (const StreamItem& item : m_pendingStream) {
        // A reminder is no event and does not interrupt the run of chunks.
        if (std::holds_alternative<ChunkUpdateDue>(item))
            continue;
        const auto* queued = std::get_if<OrivexEvent>(&item);
        // An error or another kind of message ends the run: a typed chunk behind it starts with a
        // cleared store and could not deliver the present value.
        if (!queued || !isChunkMessage(queued->message, m_featureFlags))
            return false;
        if (queued->message.kind() == Types::FlarionChunk && queued->originEventId == originEventId)
            return true;
    }
    return false;
}

// Wraps the chunk in an InformMessage with an empty result, so that chunks can take the same
// mapping as complete answers. The collected content is missing here on purpose: mapChunkUpdate
// merges it in at delivery. State and type come from the chunk itself, as the wrapper no longer
// tells text from typed content.
ConversationManager::ChunkUpdate ConversationManager::chunkUpdate(const OrivexResponse& response) {
    const AbstractResponseMessage& message = response.message;
    InformMessage baseInform;
    baseInform.id = message.id();
    baseInform.feedbackId = response.feedbackId().value_or(QString());
    baseInform.planId = std::nullopt;
    baseInform.isContentSafe = response.isContentSafe();
    baseInform.message = message.message().value_or(QString());
    baseInform.result = QList<OrivexService::SourceTypeMessage>();
    baseInform.citedReferences = std::nullopt;
    ChunkUpdate update{OrivexResponse{response.originEventId, response.offset, response.traceId,
                                      AbstractResponseMessage(std::move(baseInform)), response.properties},
                       message.kind() == Types::TextChunk
                           ? OrivexMessageState::streamingText(response.offset)
                           : OrivexMessageState::streamingComponent(response.offset),
                       message.type()};
    return update;
}

// Merges the store into the update's base and maps the result. Both arguments refer to the
// caller's frame, so the caller has to await this at once and keep them alive until it returns.
QCoro::Task<std::optional<OrivexMessage>> ConversationManager::mapChunkUpdate(const ChunkUpdate& update,
                                                                              bool* typedValueIsNew) {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    OrivexResponse merged = m_chunkStore.merged(update.base);
    *typedValueIsNew = m_chunkStore.typedValueIsNew();
    std::optional<OrivexMessage> mapped = co_await mapResponse(std::move(merged));
    // The state prepared for the chunk replaces the mapper's, marking the message as still
    // streaming.
    if (mapped)
        mapped->state = update.state;
    co_return mapped;
}

// Holds back updates of the answer that was delivered last. The first update of another answer
// goes out at once, whatever the earlier one cost.
bool ConversationManager::chunkUpdateMustWait(const QString& originEventId) const {
    return originEventId == m_spacedAnswer && m_clock.nsecsElapsed() < m_nextChunkUpdateAt;
}

// Maps and delivers one update, then works out the earliest time for the next from what this one
// cost. If mapping or delivery throws, the limit stays as it was.
QCoro::Task<> ConversationManager::deliverChunkUpdate(ChunkUpdate update) {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    const QString answer = update.base.originEventId;
    const qint64 started = m_clock.nsecsElapsed();
    bool componentsAreNew = false;
    std::optional<OrivexMessage> mapped = co_await mapChunkUpdate(update, &componentsAreNew);
    co_await deliver(std::move(mapped), update.messageType, false, componentsAreNew);
    const qint64 finished = m_clock.nsecsElapsed();
    // Covers mapping, the message store and the listeners that run inside the signal, so a slow
    // view slows the updates too.
    const qint64 took = finished - started;
    if (m_chunkUpdateSpacing > 0) {
        // At most one update per quarter frame however cheap; a costly one
        // also leaves twice its time free.
        m_spacedAnswer = answer;
        // Example with a spacing of 2: an update starting at 10 ms and ending at 13 ms took 3 ms,
        // so the next may go at max(14, 13 + 6) = 19 ms. One that took 0.3 ms stays under the 0.5
        // ms threshold, and its successor may go at 14 ms.
        m_nextChunkUpdateAt = started + kChunkUpdateIntervalNs;
        if (took >= kSpacedChunkUpdateNs)
            m_nextChunkUpdateAt = std::max(m_nextChunkUpdateAt, finished + m_chunkUpdateSpacing * took);
    }
}

// Sends the update that was held back. With due set the call comes from the timer; otherwise
// another event or an error is about to be handled and the update must precede it.
QCoro::Task<> ConversationManager::deliverWaitingChunkUpdate(bool due) {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    // The timer's reminder may sit in the queue while another event already delivers or drops the
    // update, so finding nothing here is normal.
    if (!m_waitingChunkUpdate)
        co_return;
    // When its wait is over, a later chunk of the answer already queued
    // delivers it.
    if (due && typedChunkQueuedAfter(m_waitingChunkUpdate->originEventId)) {
        dropWaitingChunkUpdate();
        co_return;
    }
    // Taken out and cleared before the first await, so the same update cannot be delivered twice.
    ChunkUpdate update = std::move(m_waitingChunkUpdate->update);
    dropWaitingChunkUpdate();
    if (due) {
        // Nothing depends on this delivery, so a failure may travel up to drainStream, which logs
        // it.
        co_await deliverChunkUpdate(std::move(update));
        co_return;
    }
    // Delivered ahead of another event, whose handling a failure here must
    // not end.
    try {
        co_await deliverChunkUpdate(std::move(update));
    } catch (...) {
        log(LogLevel::error, QStringLiteral("Error while handling streaming response: ") +
                                 Kestrin::describeException(std::current_exception()));
    }
}

// Clears the update and its timer together. A reminder already in the queue stays there and does
// no harm: deliverWaitingChunkUpdate returns when nothing waits.
void ConversationManager::dropWaitingChunkUpdate() {
    m_waitingChunkUpdate.reset();
    m_chunkUpdateTimer->stop();
}

// Last step for each handled event: stamps the message with the turn's flags, merges it into the
// store or saves it as new, and emits the matching signal. An empty message is reported as well,
// so listeners learn of turnEnds.
QCoro::Task<> ConversationManager::deliver(std::optional<OrivexMessage> message, QString messageType,
                                           bool turnEnds, bool componentsAreNew) {
    const std::shared_ptr<ConversationManager> self = shared_from_this();

    if (message)
        message->shouldShowChatStatus = m_shouldShowChatStatus;
    // Stored for the event after this one; the validation failure case in handleEvent reads it.
    m_previousMessageType = messageType;
    // Comes after the message has taken the flag above, so the last message of a turn still shows
    // it and the next turn starts without.
    if (turnEnds) {
        m_shouldShowChatStatus = false;
        m_externalProperties.clear();
    }

    if (!message) {
        Q_EMIT events()->messageReceived(std::nullopt, turnEnds);
    } else {
        // The response id decides between update and new message, which is how successive chunks
        // of one answer end up in a single message.
        const std::optional<OrivexMessage> stored = co_await m_messageStore->message(message->responseId);
        if (stored) {
            if (logs(LogLevel::debug))
                log(LogLevel::debug, QStringLiteral("Updating existing message: ") + message->responseId);
            OrivexMessageChanges changes;
            OrivexMessage updated = applyUpdate(*stored, *message, &changes, componentsAreNew);
            // A store that cannot be written costs the stored copy but not the display: the
            // failure is logged and listeners still get the message.
            try {
                co_await m_messageStore->update(updated);
            } catch (...) {
                log(LogLevel::warning, QStringLiteral("Failed to update message ") + updated.responseId +
                                           QStringLiteral(" in the message store: ") +
                                           Kestrin::describeException(std::current_exception()));
            }
            Q_EMIT events()->messageUpdated(std::move(updated), changes);
        } else {
            log(LogLevel::debug, QStringLiteral("Received new message: ") + message->responseId);
            try {
                co_await m_messageStore->save(*message);
            } catch (...) {
                log(LogLevel::warning, QStringLiteral("Failed to save message ") + message->responseId +
                                           QStringLiteral(" in the message store: ") +
                                           Kestrin::describeException(std::current_exception()));
            }
            Q_EMIT events()->messageReceived(std::move(message), turnEnds);
        }
    }

    // Started without awaiting it, so a slow suggestion request does not hold up the event line.
    // EndOfTurn is left out because a refresh begins by emptying the list, which would wipe the
    // suggestions fetched for the answer just before.
    if (messageType != QLatin1String("EndOfTurn"))
        refreshUtterancesDetached(weak_from_this(), messageType);
}

QCoro::Task<> ConversationManager::refreshUtterancesDetached(std::weak_ptr<ConversationManager> weakSelf,
                                                             std::optional<QString> messageType) {
    // Once started, the refresh keeps the manager alive through this reference, so the counter and
    // the signals remain valid across the request.
    std::shared_ptr<ConversationManager> self = weakSelf.lock();
    if (!self)
        co_return;
    ++self->m_utteranceRefreshes;
    try {
        co_await self->updateRecommendedUtterances(std::move(messageType));
    } catch (...) {
        self->log(LogLevel::error, QStringLiteral("Error while refreshing recommended utterances: ") +
                                       Kestrin::describeException(std::current_exception()));
    }
    // Reached after failures too, since the catch above swallows them; the counter therefore
    // returns to its old value.
    --self->m_utteranceRefreshes;
}

// ---- forms

std::optional<OrivexMessage> ConversationManager::handleForm(const OrivexService::FormMessage& form,
                                                             const QString& originEventId) {
    Q_UNUSED(originEventId);
    log(LogLevel::info,
        QStringLiteral("Form received type: ") + OrivexService::zorbFormTypeRawValue(form.form.type));
    // A missing flag allows secure forms. When the flag is off, the empty result still passes
    // through deliver, which reports an event without a message.
    if (form.form.type == OrivexService::ZorbFormType::secure &&
        !m_featureFlags.internalFlag(QStringLiteral("secureForms")).value_or(true)) {
        log(LogLevel::info,
            QStringLiteral("Secure form received but secureForms feature flag is disabled. Skipping form."));
        return std::nullopt;
    }
    OrivexMessage mapped = m_messagingComponentTypeMapper.mapForm(form);
    mapped.state = OrivexMessageState::finished();
    return mapped;
}

namespace {

// Carries no text, components or actions. When it meets a stored message with this id, applyUpdate
// therefore keeps the content and changes just properties and flags.
OrivexMessage propertyOnlyMessage(const QString& responseId, QVariantMap properties) {
    OrivexMessage message;
    message.responseId = responseId;
    message.message = std::nullopt;
    message.state = OrivexMessageState::finished();
    message.properties = std::move(properties);
    message.timestamp = nowMilliseconds();
    return message;
}

} // namespace

OrivexMessage ConversationManager::handleFormResponse(const OrivexService::FormResponseMessage& response,
                                                      const QString& originEventId) {
    log(LogLevel::info, QStringLiteral("FormResponse received for formId: ") + response.formId);
    // The turn's properties go in first, so the form keys below win if a name occurs twice.
    QVariantMap properties = toVariantMap(m_externalProperties);
    properties.insert(QStringLiteral("formSubmissionState"), QStringLiteral("submitting"));
    properties.insert(QStringLiteral("formId"), response.formId);
    return propertyOnlyMessage(originEventId, std::move(properties));
}

OrivexMessage ConversationManager::handleFormResult(const OrivexService::FormResultMessage& result,
                                                    const QString& originEventId) {
    log(LogLevel::info, QStringLiteral("FormResult received for formId: ") + result.formId +
                            QStringLiteral(", success: ") +
                            (result.success ? QStringLiteral("true") : QStringLiteral("false")));
    // The entry that was replied to takes precedence: with the entry id e1 and the form id f1, the
    // property formId becomes e1.
    const QString formId = result.inReplyToEntryId.value_or(result.formId);
    QVariantMap properties = toVariantMap(m_externalProperties);
    properties.insert(QStringLiteral("formId"), formId);
    if (result.success) {
        properties.insert(QStringLiteral("formSubmissionState"), QStringLiteral("success"));
        // Of several records, the message of the first is used; without one the property is left
        // out and the state alone reports success.
        if (result.records && !result.records->isEmpty() && result.records->first().message)
            properties.insert(QStringLiteral("formSubmissionMessage"), *result.records->first().message);
    } else {
        properties.insert(QStringLiteral("formSubmissionState"), QStringLiteral("error"));
        // Without error entries the list is omitted, but the state still says error.
        if (result.errors && !result.errors->isEmpty()) {
            QStringList errors;
            for (const OrivexService::FormError& error : *result.errors)
                errors.append(error.message);
            properties.insert(QStringLiteral("formSubmissionErrors"), errors);
        }
    }
    return propertyOnlyMessage(originEventId, std::move(properties));
}

// ---- updates, status, time-out, stream errors

OrivexMessage ConversationManager::applyUpdate(const OrivexMessage& existing, const OrivexMessage& update,
                                               OrivexMessageChanges* changes, bool componentsAreNew) const {
    // Collects which parts differ while merging, so a listener can redraw just those. Id, sender
    // flags and timestamp come from the existing message; other empty parts of the update mean no
    // news and leave the old value in place.
    OrivexMessageChanges changed;
    OrivexMessage merged;
    merged.responseId = existing.responseId;
    // An update without text does not erase what is shown: Hello followed by an empty text stays
    // Hello and is not reported as a text change.
    const bool takesText = update.message && !update.message->isEmpty();
    merged.message = takesText ? update.message : existing.message;
    if (takesText && update.message != existing.message)
        changed |= OrivexMessagePart::Text;
    merged.state = update.state;
    if (merged.state != existing.state)
        changed |= OrivexMessagePart::State;
    // Merged key by key, and no key is removed: a=1, b=2 updated with b=3 gives a=1, b=3. Equal
    // values are not reported as a change.
    merged.properties = existing.properties;
    for (auto it = update.properties.cbegin(); it != update.properties.cend(); ++it) {
        auto found = merged.properties.find(it.key());
        if (found == merged.properties.end()) {
            merged.properties.insert(it.key(), it.value());
            changed |= OrivexMessagePart::Properties;
        } else if (*found != it.value()) {
            *found = it.value();
            changed |= OrivexMessagePart::Properties;
        }
    }
    merged.components = update.components.isEmpty() ? existing.components : update.components;
    // When the caller already knows that the components are new, the change is reported without
    // comparing the lists.
    if (!update.components.isEmpty() && (componentsAreNew || update.components != existing.components))
        changed |= OrivexMessagePart::Components;
    merged.actions = update.actions.isEmpty() ? existing.actions : update.actions;
    if (!update.actions.isEmpty() && update.actions != existing.actions)
        changed |= OrivexMessagePart::Actions;
    merged.isUserMessage = existing.isUserMessage;
    merged.isWelcomeMessage = existing.isWelcomeMessage;
    // Unlike text and components, this flag is taken from the update even when it is false, so an
    // update can switch the status off.
    merged.shouldShowChatStatus = update.shouldShowChatStatus;
    if (merged.shouldShowChatStatus != existing.shouldShowChatStatus)
        changed |= OrivexMessagePart::StatusFlags;
    // The time of the first delivery stays, so a message does not change its place while it is
    // being streamed.
    merged.timestamp = existing.timestamp;
    if (changes)
        *changes = changed;
    if (logs(LogLevel::debug))
        log(LogLevel::debug, QStringLiteral("Applied update to message ") + merged.responseId +
                                 QStringLiteral(": state=") + debugString(merged.state));
    return merged;
}

// Queues the status for the next turn of the event loop. Receiving, Receiving, Ready waits as
// Receiving, Ready; Receiving, Ready, Receiving keeps all three, since just neighbours are merged.
void ConversationManager::updateStatus(StreamingStatus status) {
    // Every chunk reports Receiving again: a status equal to the last one
    // still waiting is the same report, and one call on the next turn
    // delivers all that wait, in order.
    if (!m_waitingStatuses.empty() && m_waitingStatuses.back() == status)
        return;
    m_waitingStatuses.push_back(status);
    // More than one entry means that the call for the first is already queued and will deliver
    // this one as well.
    if (m_waitingStatuses.size() > 1)
        return;
    // Bound to the context: a manager released before the call runs drops it.
    QMetaObject::invokeMethod(
        m_context.get(),
        [this] {
            // The list is emptied before the signals go out, so a listener that causes a new
            // status starts a fresh list and a fresh call instead of changing the one being
            // walked.
            const std::vector<StreamingStatus> statuses = std::exchange(m_waitingStatuses, {});
            for (const StreamingStatus status : statuses) {
                resetTimeoutTimer(status);
                Q_EMIT events()->statusUpdated(status);
            }
        },
        Qt::QueuedConnection);
}

// Runs for each delivered status. Processing and Receiving start the full interval again, so it
// measures the silence since the last report and not the length of the turn; other statuses leave
// the timer stopped.
void ConversationManager::resetTimeoutTimer(StreamingStatus status) {
    m_timeoutTimer->stop();
    if (status != StreamingStatus::Processing && status != StreamingStatus::Receiving)
        return;
    const int interval =
        OrivexDebugSettingsModel::current().mockQuickTimeout() ? kQuickTurnTimeoutMs : m_turnTimeoutMs;
    m_timeoutTimer->start(interval);
}

// Drops the collected chunks, the waiting update and the properties of a turn that ends without
// its closing event.
void ConversationManager::endTurnState() {
    m_chunkStore.clear();
    dropWaitingChunkUpdate();
    m_shouldShowChatStatus = false;
    m_externalProperties.clear();
}

void ConversationManager::handleTimeout() {
    // Listeners run inside the signals below and may release the manager; this reference keeps it
    // alive to the end of the method.
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    log(LogLevel::warning,
        QStringLiteral("Streaming response timed out for session: ") + describeSessionId(m_sessionId));
    // Emitted directly rather than through updateStatus, so listeners hear of the time-out before
    // the message below.
    Q_EMIT events()->statusUpdated(StreamingStatus::Timeout);
    if (const OrivexServicingPtr service = orivexService())
        cancelDetached(service, m_logger);

    // The turn is over: what was collected of it is dropped, and the
    // conversation is told so instead of waiting for an answer that will not
    // come.
    endTurnState();
    const StreamingErrorException timeout(StreamingError::timeout);
    // Shown as an ordinary finished message. It goes straight to the listeners without passing
    // through deliver, so it is not written to the message store.
    OrivexMessage message =
        TypeMapper::makeChatResponseErrorMessage(timeout.localizedDescription(), timeout, {});
    message.state = OrivexMessageState::finished();
    Q_EMIT events()->messageReceived(std::move(message), true);
}

// Holds its own references to service and logger, so it can finish after the manager is gone. It
// catches everything because nobody awaits it.
QCoro::Task<> ConversationManager::cancelDetached(OrivexServicingPtr service, Kestrin::LoggerPtr logger) {
    try {
        co_await service->cancel();
    } catch (...) {
        Kestrin::log(logger, LogLevel::error,
                     QStringLiteral("Failed to cancel the streaming response: ") +
                         Kestrin::describeException(std::current_exception()),
                     lcOrivexEngine());
    }
}

void ConversationManager::handleStreamingError(const OrivexError& error) {
    // Without a session there is no conversation to show the error in, so it is dropped.
    if (!m_sessionId)
        return;
    // Just an error event sent by the service has its own text shown; other kinds get a general
    // sentence, and their details go to the log below.
    const QString text = error.kind() == OrivexError::Kind::OrivexErrorEvent
                             ? error.message()
                             : QStringLiteral("Unknown error while streaming.");
    OrivexMessage message = TypeMapper::makeChatResponseErrorMessage(text, error, {});
    Q_EMIT events()->messageReceived(std::move(message), true);
    log(LogLevel::error, QStringLiteral("Error while handling streaming response: ") +
                             OrivexService::orivexErrorKindName(error.kind()) + QStringLiteral("(") +
                             error.localizedDescription() + QStringLiteral(")"));
}

// ---- requests

QCoro::Task<bool> ConversationManager::sendFeedback(OrivexFeedbackProperties feedback) {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    // Stays empty when no feedback properties were given, and the text is then empty too.
    QMap<QString, OrivexService::JSEncodableValue> details;
    if (feedback.feedbackProperties) {
        const QStringList tags = feedbackTagValueStrings(feedback.feedbackProperties->selectedTags);
        if (const auto value = OrivexService::JSEncodableValue::from(QVariant(tags)))
            details.insert(QStringLiteral("tags"), *value);
    }
    const QString text = feedback.feedbackProperties ? feedback.feedbackProperties->feedbackText : QString();
    OrivexService::OrivexFeedback record(feedback.feedbackId, feedback.feedbackValue, text, details);
    // Failures, a missing service among them, are turned into a false result, so the caller has no
    // exception to handle.
    try {
        const OrivexServicingPtr service = orivexService();
        if (!service)
            throw OrivexError(OrivexError::Kind::NotConnected);
        co_await service->sendFeedback(std::move(record));
    } catch (...) {
        log(LogLevel::error, QStringLiteral("Error submitting feedback: ") +
                                 Kestrin::describeException(std::current_exception()));
        co_return false;
    }
    co_return true;
}

QCoro::Task<> ConversationManager::sendRequest(AbstractRequestMessage request,
                                               std::optional<OrivexAttachment> attachment) {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    // Each request starts a new recording. A failure to clear the old one is ignored, so it cannot
    // stop the request.
    if (m_eventStore && OrivexDebugSettingsModel::current().enableResponseSerialization()) {
        try {
            m_eventStore->clear();
        } catch (...) {
        }
    }
    // The turn starts with the request: the turn timer runs from here, so a
    // service that never sends a single event still ends the turn after the
    // time-out. Queued before any event of the answer can report its own
    // status, so the answer's statuses follow it.
    updateStatus(StreamingStatus::Processing);
    try {
        co_await send(std::move(request), std::move(attachment));
    } catch (...) {
        // Nothing was asked: no turn to wait for.
        updateStatus(StreamingStatus::Ready);
        // The caller still gets the exception. The Ready status queued before it stops the turn
        // timer, which would otherwise report a time-out for a request that failed.
        throw;
    }
    publishSessionId();
}

// Picks the service call by request type. An attachment travels with a text request; the other
// kinds have no place for it.
QCoro::Task<> ConversationManager::send(AbstractRequestMessage request,
                                        std::optional<OrivexAttachment> attachment) {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    const OrivexServicingPtr service = orivexService();
    if (!service)
        throw OrivexError(OrivexError::Kind::NotConnected);
    // Set anew before each request and awaited first, so the service has the current variables
    // when the message arrives.
    co_await service->setAdditionalContext(variables);
    // Points into request, which is a by-value parameter in the coroutine frame and so outlives
    // the awaits.
    if (const auto* text = request.asText()) {
        co_await service->sendMessage(OrivexService::OrivexUtterance(text->text, std::move(attachment)));
    } else if (const auto* reply = request.asReply()) {
        co_await service->sendReply(reply->reply, reply->inReplyToMessageId.value_or(QString()));
    } else if (const auto* cancel = request.asCancel()) {
        co_await service->sendCancel(*cancel);
    } else {
        // The exception goes through sendRequest, which sets the status back to Ready.
        throw StreamingErrorException(StreamingError::unsupportedRequestType);
    }
}

void ConversationManager::publishSessionId() {
    publishBotsSessionId(m_sessionId);
}

QCoro::Task<> ConversationManager::updateRecommendedUtterances(std::optional<QString> messageType) {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    const auto loading = [this](bool value) { Q_EMIT events()->utterancesLoadingChanged(value); };
    const auto deliverList = [this] { Q_EMIT events()->utterancesReceived(m_utterancesStore.utterances()); };

    // Emptied before anything else, so suggestions for an earlier message are gone even if the
    // request below fails.
    m_utterancesStore.setUtterances({});
    // In this mode nothing is fetched and no list is sent; listeners just learn that loading is
    // over.
    if (m_conversationMode == OrivexAPIMode::CorvaLinkAPI) {
        loading(false);
        co_return;
    }
    // Fetches after messages whose type contains Inform in any case, if the flag is on and the
    // selected agent has not switched suggestions off. TextChunk, for instance, does not match, so
    // streaming an answer starts no requests.
    const bool fetch = messageType && messageType->contains(QLatin1String("Inform"), Qt::CaseInsensitive) &&
                       m_featureFlags[QStringLiteral("recommendedUtterancesAPI")] &&
                       !(selectedAgentInfo && selectedAgentInfo->stopRecPrompts.value_or(false));
    if (!fetch) {
        loading(false);
        // Sends the empty list, so that listeners remove the suggestions they still show.
        deliverList();
        co_return;
    }
    loading(true);
    // A failed request is not reported: the list simply stays empty, and loading still ends below.
    try {
        if (!m_utterancesAPI)
            throw OrivexError(OrivexError::Kind::NotConnected);
        QStringList utterances = co_await m_utterancesAPI->recommendedUtterances(m_agentId, m_sessionId);
        m_utterancesStore.setUtterances(std::move(utterances));
    } catch (...) {
    }
    loading(false);
    deliverList();
}

// ---- session

QCoro::Task<QList<AbstractResponseMessage>>
ConversationManager::startSession(std::optional<QString> sessionId) {
    const std::shared_ptr<ConversationManager> self = shared_from_this();

    // Tells the service which kinds of chunk it may stream. A missing flag counts as on, so both
    // are offered unless switched off.
    QList<OrivexService::StreamingCapability> capabilities;
    if (m_featureFlags.internalFlag(QStringLiteral("tokenStreaming")).value_or(true))
        capabilities.append(OrivexService::StreamingCapability::Text);
    if (m_featureFlags.internalFlag(QStringLiteral("flarionTypeStreaming")).value_or(true))
        capabilities.append(OrivexService::StreamingCapability::FlarionChunk);

    // Leftovers of an earlier session must not flow into the first answer of this one.
    m_chunkStore.clear();
    dropWaitingChunkUpdate();
    // No id asks for a new session, so the old subscription is cut before the service is called.
    // With an id the present subscription stays until subscribeToEvents replaces it.
    if (!sessionId) {
        log(LogLevel::debug,
            QStringLiteral("Cancelling existing streaming subscriptions before starting new session"));
        m_eventSubscription.cancel();
        QObject::disconnect(m_mockObserver);
        m_mockObserver = {};
    }

    const OrivexServicingPtr service = orivexService();
    if (!service)
        throw OrivexError(OrivexError::Kind::NotConnected);
    const OrivexService::StartSessionResponse response =
        co_await service->startSession(sessionId, m_instanceURL, capabilities);
    // A service asked to resume one session must answer with the same id. If it names another, the
    // call fails here, before m_sessionId is changed.
    if (sessionId && response.sessionId != *sessionId)
        throw OrivexError(OrivexError::Kind::MissingSession);

    // Set before subscribing, because handleEvent drops the content of events while there is no
    // session id.
    m_sessionId = response.sessionId;
    log(LogLevel::info,
        QStringLiteral("Started new Bots Runtime session with id: ") + describeSessionId(m_sessionId));
    subscribeToEvents();
    co_return response.messages;
}

// Stops listening, then asks the service to end the session. m_sessionId keeps its value here;
// closeSession is the method that resets it.
QCoro::Task<> ConversationManager::endSession() {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    log(LogLevel::info,
        QStringLiteral("Ending conversation session with id: ") + describeSessionId(m_sessionId));
    // Nothing to end is not an error: the call is logged and returns normally.
    if (!m_sessionId) {
        log(LogLevel::warning, QStringLiteral("No active session to end"));
        co_return;
    }
    cancelStreamingSubscriptions(QStringLiteral("ending"));
    // A copy for the log texts below, since m_sessionId may change while the service call is
    // pending.
    const QString endedId = *m_sessionId;
    try {
        const OrivexServicingPtr service = orivexService();
        if (!service)
            throw OrivexError(OrivexError::Kind::NotConnected);
        co_await service->endSession();
    } catch (...) {
        log(LogLevel::error, QStringLiteral("Failed to end session ") + endedId + QStringLiteral(": ") +
                                 Kestrin::describeException(std::current_exception()));
        // Passed on to the caller. The subscriptions are already cancelled at this point and are
        // not restored.
        throw;
    }
    log(LogLevel::info, QStringLiteral("Successfully ended session: ") + endedId);
}

// Unlike endSession this also calls the service when no session id is set.
QCoro::Task<> ConversationManager::closeSession() {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    cancelStreamingSubscriptions(QStringLiteral("closing"));
    try {
        const OrivexServicingPtr service = orivexService();
        if (!service)
            throw OrivexError(OrivexError::Kind::NotConnected);
        co_await service->closeSession();
    } catch (...) {
        log(LogLevel::error, QStringLiteral("Failed to close session ") + describeSessionId(m_sessionId) +
                                 QStringLiteral(": ") + Kestrin::describeException(std::current_exception()));
        throw;
    }
    log(LogLevel::info, QStringLiteral("Successfully closed session: ") + describeSessionId(m_sessionId));
    // Reached on success alone, so a close that failed keeps its id. The log line above needs the
    // id, which is why the reset comes last.
    m_sessionId.reset();
}

// The observer of the debug setting goes along with the subscription; left connected, a change of
// that setting would subscribe again. Items already in the event line are still handled.
void ConversationManager::cancelStreamingSubscriptions(const QString& reason) {
    log(LogLevel::debug,
        QStringLiteral("Cancelling streaming subscriptions before ") + reason + QStringLiteral(" session"));
    m_eventSubscription.cancel();
    QObject::disconnect(m_mockObserver);
    m_mockObserver = {};
}

// ---- transcript, push, history

QCoro::Task<TranscriptResponse> ConversationManager::downloadTranscript() {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    log(LogLevel::info,
        QStringLiteral("Requesting conversation transcript for session: ") + describeSessionId(m_sessionId));
    if (!m_sessionId) {
        log(LogLevel::warning, QStringLiteral("No active session for transcript generation"));
        throw OrivexSDKError::noActiveSession();
    }
    // Copied before the await, so the file name carries the session for which the transcript was
    // requested.
    const QString sessionId = *m_sessionId;
    try {
        log(LogLevel::debug, QStringLiteral("Calling orivexService.getConversationTranscript()"));
        const OrivexServicingPtr service = orivexService();
        if (!service)
            throw OrivexError(OrivexError::Kind::NotConnected);
        QByteArray data = co_await service->getConversationTranscript();
        log(LogLevel::info,
            QStringLiteral("Successfully generated transcript data, size: %1 bytes").arg(data.size()));
        // Milliseconds to seconds with a fraction: 1500 becomes 1.5.
        const double seconds = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        TranscriptResponse transcript(std::move(data), transcriptFileName(sessionId, seconds),
                                      QStringLiteral("application/pdf"));
        log(LogLevel::debug, QStringLiteral("Created secure in-memory transcript response"));
        log(LogLevel::debug, QStringLiteral("Created TranscriptResponse successfully"));
        co_return transcript;
    } catch (const OrivexSDKError& error) {
        log(LogLevel::error,
            QStringLiteral("Failed to generate transcript: ") + error.localizedDescription());
        // Errors already of the SDK's own type keep their kind; the next handler would wrap them
        // in a second one.
        throw;
    } catch (...) {
        const QString description = Kestrin::describeException(std::current_exception());
        log(LogLevel::error, QStringLiteral("Failed to generate transcript: ") + description);
        // Callers thus see one error type for any other failure, with its description kept as
        // text.
        throw OrivexSDKError::transcriptGenerationFailed(description);
    }
}

// Permission has to be given explicitly: no service, a failed request or an absent configuration
// each lead to false, and no exception reaches the caller.
QCoro::Task<bool> ConversationManager::isTranscriptDownloadAllowed() {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    std::optional<OrivexService::OlvoRemoteConfiguration> configuration;
    try {
        if (const OrivexServicingPtr service = orivexService())
            configuration = co_await service->getRemoteConfiguration();
    } catch (...) {
        log(LogLevel::error, QStringLiteral("Failed to read the remote configuration: ") +
                                 Kestrin::describeException(std::current_exception()));
    }
    if (configuration)
        co_return configuration->transcriptConfiguration.allowTranscriptDownload;
    log(LogLevel::debug,
        QStringLiteral("No remote configuration available, transcript download not allowed"));
    co_return false;
}

// Failures go to the caller, including a missing service. The log lines leave out the token
// itself.
QCoro::Task<> ConversationManager::registerForPushNotifications(QString deviceToken) {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    log(LogLevel::info, QStringLiteral("Registering for push notifications with device token"));
    const OrivexServicingPtr service = orivexService();
    if (!service)
        throw OrivexError(OrivexError::Kind::NotConnected);
    co_await service->registerForPushNotifications(std::move(deviceToken));
    log(LogLevel::info, QStringLiteral("Successfully registered for push notifications"));
}

QCoro::Task<> ConversationManager::deregisterPushNotifications() {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    log(LogLevel::info, QStringLiteral("Deregistering from push notifications"));
    const OrivexServicingPtr service = orivexService();
    if (!service)
        throw OrivexError(OrivexError::Kind::NotConnected);
    co_await service->deregisterPushNotifications();
    log(LogLevel::info, QStringLiteral("Successfully deregistered from push notifications"));
}

// Replays the messages that came with a session. They go straight from the mapping to the
// listeners, past deliver, so they are not merged with stored messages and start no refresh of the
// suggestions.
QCoro::Task<> ConversationManager::processSessionResponseMessages(QList<AbstractResponseMessage> messages) {
    const std::shared_ptr<ConversationManager> self = shared_from_this();
    // Delivers to whoever listens when each message is ready, like the event
    // handler does.
    HistoryMessageCallback deliver = [weak = weak_from_this()](std::optional<OrivexMessage> message,
                                                               bool isLast) {
        // The callback holds a weak reference, so it does not prolong the manager's life if it is
        // kept longer than this call.
        const std::shared_ptr<ConversationManager> manager = weak.lock();
        if (!manager)
            return;
        Q_EMIT manager->events()->messageReceived(std::move(message), isLast);
    };
    // The namespace is spelled out because the plain name would find this member function instead
    // of the free one.
    co_await Orivex::processSessionResponseMessages(std::move(messages), m_typeMapper,
                                                    m_messagingComponentTypeMapper, m_externalProperties,
                                                    m_logger, std::move(deliver));
}

} // namespace Orivex
