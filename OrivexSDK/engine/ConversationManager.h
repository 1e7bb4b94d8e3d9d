#pragma once

#include "agentservice/OrivexService.h"
#include "core/OrivexFeatureFlagSettings.h"
#include "core/OrivexMessage.h"
#include "core/OrivexMessageStore.h"
#include "engine/ChunkStore.h"
#include "engine/ConversationManagerEvents.h"
#include "engine/ConversationManagerStores.h"
#include "engine/ConversationManagerTypes.h"
#include "engine/MessagingComponentTypeMapper.h"
#include "logging/Logger.h"
#include "typemapping/TypeMapping.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace Orivex {

class RecommendedUtterancesAPI;

// What the conversation object and the registry hold of a manager: the
// signals the conversation listens to, the values it writes, and the
// operations it calls.
class ConversationManaging {
public:
    virtual ~ConversationManaging();

    // The manager's reports; owned by the manager.
    ConversationManagerEvents* events() { return &m_events; }

    // The agent in use; its stopRecPrompts turns recommended utterances off.
    std::optional<OrivexService::AgentInfo> selectedAgentInfo;
    // Context variables, sent before every request.
    QList<OrivexService::OrivexVariable> variables;

    virtual std::optional<QString> sessionId() const = 0;
    virtual QString agentId() const = 0;

    // Opens a new session (no id) or resumes one; answers the history the
    // service returned with it.
    virtual QCoro::Task<QList<OrivexService::AbstractResponseMessage>>
    startSession(std::optional<QString> sessionId) = 0;
    virtual QCoro::Task<> endSession() = 0;
    virtual QCoro::Task<> closeSession() = 0;
    virtual QCoro::Task<> sendRequest(OrivexService::AbstractRequestMessage request,
                                      std::optional<OrivexService::OrivexAttachment> attachment) = 0;
    virtual QCoro::Task<bool> sendFeedback(OrivexFeedbackProperties feedback) = 0;
    virtual QCoro::Task<TranscriptResponse> downloadTranscript() = 0;
    virtual QCoro::Task<bool> isTranscriptDownloadAllowed() = 0;
    virtual QCoro::Task<> registerForPushNotifications(QString deviceToken) = 0;
    virtual QCoro::Task<> deregisterPushNotifications() = 0;
    // Maps a session's history and delivers each message through
    // events()->messageReceived; never fails.
    virtual QCoro::Task<>
    processSessionResponseMessages(QList<OrivexService::AbstractResponseMessage> messages) = 0;
    // The service calls go to right now (the simulated one while the mock
    // switch says so); for voice, typing and bot-option calls.
    virtual OrivexService::OrivexServicingPtr orivexService() const = 0;

private:
    ConversationManagerEvents m_events;
};

// The engine between one conversation and the agent service of one agent.
//
// Lives on the event-loop thread and is always held by std::shared_ptr
// (create()). Events of the service's stream are handled one at a time, in
// arrival order: the next event's handling starts only when the previous one
// has finished, so a late chunk can never overtake the answer that follows
// it. A stream failure waits in the same line. The manager holds at most one
// subscription to the event stream; subscribing again replaces it.
//
// Closures the manager hands out (stream sinks, the mock-switch observer,
// the timer) are bound to an internal context object and die with the
// manager. An operation in progress keeps the manager alive until it ends.
class ConversationManager : public ConversationManaging,
                            public std::enable_shared_from_this<ConversationManager> {
public:
    static constexpr int kDefaultTurnTimeoutMs = 7200 * 1000;
    static constexpr int kQuickTurnTimeoutMs = 2000;

    struct Configuration {
        QUuid conversationId = QUuid::createUuid();
        QString agentId;
        std::optional<QString> sessionId;
        std::shared_ptr<RecommendedUtterancesAPI> utterancesAPI;
        std::shared_ptr<TypeMapping> typeMapper;
        OrivexAPIMode conversationMode = OrivexAPIMode::AgentAPI;
        std::shared_ptr<OrivexMessageStore> messageStore;
        Kestrin::LoggerPtr logger;
        OrivexFeatureFlagSettings featureFlags{false, false, false, false, false, false, {}};
        QString instanceURL;
        OrivexService::OrivexServicingPtr orivexService;
        // Wraps `orivexService`; used while useSimulatedService() is true.
        // When absent, the real service is used throughout.
        OrivexService::OrivexServicingPtr simulatedOrivexService;
        // Absent: no debug recording.
        std::shared_ptr<EventStore> eventStore;
        // How many times as long as an answer's last chunk update took (from
        // half a millisecond on) its next one waits, besides the 4 ms between
        // two updates (see handleEvent); 0 delivers every chunk's update as
        // its chunk is handled.
        int chunkUpdateSpacing = 2;
    };

    // Builds the manager. Like the registry, the caller then calls
    // observeMockChunkedResponse() and subscribeToEvents().
    static std::shared_ptr<ConversationManager> create(Configuration configuration);
    ~ConversationManager() override;

    ConversationManager(const ConversationManager&) = delete;
    ConversationManager& operator=(const ConversationManager&) = delete;

    // ---- fields
    QUuid conversationId() const { return m_conversationId; }
    QString agentId() const override { return m_agentId; }
    std::optional<QString> sessionId() const override { return m_sessionId; }
    OrivexAPIMode conversationMode() const { return m_conversationMode; }
    const QString& instanceURL() const { return m_instanceURL; }
    const OrivexFeatureFlagSettings& featureFlags() const { return m_featureFlags; }
    const Kestrin::LoggerPtr& logger() const { return m_logger; }
    const std::shared_ptr<TypeMapping>& typeMapper() const { return m_typeMapper; }
    const MessagingComponentTypeMapper& messagingComponentTypeMapper() const {
        return m_messagingComponentTypeMapper;
    }
    const std::shared_ptr<OrivexMessageStore>& messageStore() const { return m_messageStore; }
    const std::shared_ptr<RecommendedUtterancesAPI>& utterancesAPI() const { return m_utterancesAPI; }
    ChunkStore& chunkStore() { return m_chunkStore; }
    const ChunkStore& chunkStore() const { return m_chunkStore; }
    const UtterancesStore& utterancesStore() const { return m_utterancesStore; }
    const std::shared_ptr<EventStore>& eventStore() const { return m_eventStore; }
    const QMap<QString, QString>& externalProperties() const { return m_externalProperties; }
    bool shouldShowChatStatus() const { return m_shouldShowChatStatus; }
    const std::optional<QString>& previousMessageType() const { return m_previousMessageType; }
    bool useSimulatedService() const { return m_useSimulatedService; }
    OrivexService::OrivexServicingPtr orivexService() const override;
    const OrivexService::OrivexServicingPtr& realOrivexService() const { return m_orivexService; }
    const OrivexService::OrivexServicingPtr& simulatedOrivexService() const {
        return m_simulatedOrivexService;
    }

    // Whether the event-stream subscription and the mock-switch observer are
    // in place.
    bool hasEventSubscription() const { return m_eventSubscription.isActive(); }
    bool isObservingMockSwitch() const { return static_cast<bool>(m_mockObserver); }
    // Events received and not yet handled, the one in progress included; a
    // chunk whose update waits (see handleEvent) counts until it is delivered.
    qsizetype pendingEventCount() const;
    // Whether nothing the manager started is still under way: no event
    // pending (pendingEventCount()) and no refresh of the recommended
    // utterances in flight.
    bool isSettled() const { return pendingEventCount() == 0 && m_utteranceRefreshes == 0; }

    // The turn time-out, in milliseconds, used while the mockQuickTimeout
    // debug switch is off.
    int turnTimeoutMs() const { return m_turnTimeoutMs; }
    void setTurnTimeoutMs(int milliseconds) { m_turnTimeoutMs = milliseconds; }
    bool isTurnTimerActive() const;
    // The turn timer, for tests that read its armed interval or stop it to
    // see the next status arm it again.
    QTimer* turnTimer() const { return m_timeoutTimer; }

    // ---- event stream
    // Follows later changes of the debug switch mockChunkedResponse: each
    // change selects the service and subscribes to its stream.
    void observeMockChunkedResponse();
    // Subscribes to the stream of the service in use, replacing the current
    // event subscription.
    void subscribeToEvents();
    void handleSystemEvent(const OrivexService::OrivexEvent& event);
    // Handles one event; a thrown error ends that event's handling only.
    //
    // Streamed updates are coalesced. A typed chunk followed in the queue by
    // a later typed chunk of the same answer is only stored. An answer's
    // updates come at most every 4 ms (four a frame at 60 Hz), and once
    // mapping and delivering one took a noticeable time (from half a
    // millisecond on), the next waits until twice that time has passed
    // (Configuration::chunkUpdateSpacing): a chunk that arrives earlier is
    // stored, and the newest one is mapped and delivered when the wait is
    // over, so updates cost at most a third of the time however fast the
    // chunks come. The update of the
    // newest chunk is always delivered: when its wait is over, or before an
    // event that would empty the chunk store, a chunk of another answer, or a
    // stream failure is handled.
    QCoro::Task<> handleEvent(OrivexService::OrivexEvent event);

    // ---- forms
    // Throws what the messaging-channel mapper throws.
    std::optional<OrivexMessage> handleForm(const OrivexService::FormMessage& form,
                                            const QString& originEventId);
    OrivexMessage handleFormResponse(const OrivexService::FormResponseMessage& response,
                                     const QString& originEventId);
    OrivexMessage handleFormResult(const OrivexService::FormResultMessage& result,
                                   const QString& originEventId);

    // ---- updates, status, time-out, stream errors
    // Merges `update` into `existing`; when `changes` is given, it receives
    // the parts in which the result differs from `existing`.
    // `componentsAreNew` tells that the update's components were mapped from
    // a typed value the merge knows to be new: they count as changed without
    // comparing them (a deep walk of the whole value) with the existing ones.
    OrivexMessage applyUpdate(const OrivexMessage& existing, const OrivexMessage& update,
                              OrivexMessageChanges* changes = nullptr, bool componentsAreNew = false) const;
    // Applies the status on a later turn of the event loop: re-arms the turn
    // timer, then reports it through events()->statusUpdated. Order is kept;
    // a status equal to the one before it, still waiting, is reported once.
    void updateStatus(StreamingStatus status);
    void resetTimeoutTimer(StreamingStatus status);
    // Reports timeout, cancels the service's answer and ends the turn with the
    // stream-timeout error message.
    void handleTimeout();
    void handleStreamingError(const OrivexService::OrivexError& error);

    // ---- requests
    QCoro::Task<bool> sendFeedback(OrivexFeedbackProperties feedback) override;
    QCoro::Task<> sendRequest(OrivexService::AbstractRequestMessage request,
                              std::optional<OrivexService::OrivexAttachment> attachment) override;
    // Sends the context variables, then the request. Throws
    // StreamingErrorException(unsupportedRequestType) for other kinds.
    QCoro::Task<> send(OrivexService::AbstractRequestMessage request,
                       std::optional<OrivexService::OrivexAttachment> attachment);
    QCoro::Task<> updateRecommendedUtterances(std::optional<QString> messageType);

    // ---- session
    QCoro::Task<QList<OrivexService::AbstractResponseMessage>>
    startSession(std::optional<QString> sessionId) override;
    QCoro::Task<> endSession() override;
    QCoro::Task<> closeSession() override;
    // Cancels the event subscription and the mock-switch observer.
    void cancelStreamingSubscriptions(const QString& reason);

    // ---- transcript, push, history
    QCoro::Task<TranscriptResponse> downloadTranscript() override;
    QCoro::Task<bool> isTranscriptDownloadAllowed() override;
    QCoro::Task<> registerForPushNotifications(QString deviceToken) override;
    QCoro::Task<> deregisterPushNotifications() override;
    QCoro::Task<>
    processSessionResponseMessages(QList<OrivexService::AbstractResponseMessage> messages) override;

    // Stores this manager's session id as the process-wide bot session id of
    // instrumentation.
    void publishSessionId();

    // "Optional(\"id\")" or "nil", as session ids appear in log lines.
    static QString describeSessionId(const std::optional<QString>& sessionId);
    // "conversation_transcript_<session>_<seconds>.pdf".
    static QString transcriptFileName(const QString& sessionId, double secondsSince1970);

private:
    explicit ConversationManager(Configuration configuration);

    // Queued when a waiting chunk update is due.
    struct ChunkUpdateDue {};
    using StreamItem = std::variant<OrivexService::OrivexEvent, OrivexService::OrivexError, ChunkUpdateDue>;
    void enqueue(StreamItem item);
    static QCoro::Task<> drainStream(std::weak_ptr<ConversationManager> weakSelf);
    static QCoro::Task<> refreshUtterancesDetached(std::weak_ptr<ConversationManager> weakSelf,
                                                   std::optional<QString> messageType);
    static QCoro::Task<> cancelDetached(OrivexService::OrivexServicingPtr service, Kestrin::LoggerPtr logger);

    // The type mapper's answer; throws when the manager has none.
    QCoro::Task<std::optional<OrivexMessage>> mapResponse(OrivexResponse response);
    // A chunk's update: what its merge and delivery need.
    struct ChunkUpdate {
        OrivexResponse base; // the merge's base response
        OrivexMessageState state;
        QString messageType;
    };
    // The update of the chunk `response` (the chunk event's response).
    static ChunkUpdate chunkUpdate(const OrivexResponse& response);
    // Merges the stored chunks onto the update's base and maps the merge.
    // `typedValueIsNew` receives ChunkStore::typedValueIsNew() of the merge.
    QCoro::Task<std::optional<OrivexMessage>> mapChunkUpdate(const ChunkUpdate& update,
                                                             bool* typedValueIsNew);
    // Maps and delivers `update`, and times it for the wait of the next one.
    QCoro::Task<> deliverChunkUpdate(ChunkUpdate update);
    // Delivers the waiting chunk update, if any: `due` when its wait is over
    // (a failure ends the handling of that queue item), else ahead of another
    // item (a failure is logged and that item is handled all the same).
    QCoro::Task<> deliverWaitingChunkUpdate(bool due);
    // Forgets the waiting chunk update, if any, and stops its timer.
    void dropWaitingChunkUpdate();
    // Whether the update of a chunk of answer `originEventId` must wait.
    bool chunkUpdateMustWait(const QString& originEventId) const;
    // Whether a later typed-value chunk of the answer `originEventId` is
    // already queued, with no event between that would empty the chunk store.
    bool typedChunkQueuedAfter(const QString& originEventId) const;
    QCoro::Task<> deliver(std::optional<OrivexMessage> message, QString messageType, bool turnEnds,
                          bool componentsAreNew = false);
    void endTurnState();

    void log(Kestrin::LogLevel level, const QString& text) const;
    // Whether a line at `level` goes anywhere (see Kestrin::logs).
    bool logs(Kestrin::LogLevel level) const;

    // Context of every connection, queued call and timer of this manager.
    std::unique_ptr<QObject> m_context;

    QUuid m_conversationId;
    QString m_agentId;
    MessagingComponentTypeMapper m_messagingComponentTypeMapper;
    std::optional<QString> m_sessionId;
    std::shared_ptr<RecommendedUtterancesAPI> m_utterancesAPI;
    std::shared_ptr<TypeMapping> m_typeMapper;
    OrivexAPIMode m_conversationMode;
    std::shared_ptr<OrivexMessageStore> m_messageStore;
    Kestrin::LoggerPtr m_logger;
    OrivexFeatureFlagSettings m_featureFlags;
    QString m_instanceURL;
    QTimer* m_timeoutTimer = nullptr;
    int m_turnTimeoutMs = kDefaultTurnTimeoutMs;
    UtterancesStore m_utterancesStore;
    OrivexService::OrivexServicingPtr m_orivexService;
    OrivexService::OrivexServicingPtr m_simulatedOrivexService;
    bool m_useSimulatedService = false;
    OrivexService::Subscription m_eventSubscription;
    QMetaObject::Connection m_mockObserver;
    ChunkStore m_chunkStore;
    std::shared_ptr<EventStore> m_eventStore;
    bool m_shouldShowChatStatus = false;
    std::optional<QString> m_previousMessageType;
    QMap<QString, QString> m_externalProperties;

    std::deque<StreamItem> m_pendingStream;
    bool m_draining = false;
    int m_utteranceRefreshes = 0;

    // The coalescing of chunk updates (see handleEvent): the stored chunk
    // whose update waits, the answer whose updates are spaced, and when its
    // next update may go (on m_clock, in nanoseconds).
    struct WaitingChunkUpdate {
        QString originEventId;
        ChunkUpdate update;
    };
    std::optional<WaitingChunkUpdate> m_waitingChunkUpdate;
    int m_chunkUpdateSpacing = 0;
    std::vector<StreamingStatus> m_waitingStatuses;
    QString m_spacedAnswer;
    qint64 m_nextChunkUpdateAt = 0;
    QElapsedTimer m_clock;
    QTimer* m_chunkUpdateTimer = nullptr;
};

} // namespace Orivex
