#pragma once

#include "agentservice/OrivexServiceProviding.h"
#include "agentservice/OrivexServicing.h"
#include "logging/Logger.h"

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

namespace OrivexService {

// An agent service that runs inside the process, for tests, the demo and hosts
// without the platform. It answers every request with a scripted answer that
// it streams on its event publisher with asynchronous timer delays; it never
// blocks. Tests script answers, make calls fail and read what was sent.
// Lives on the thread of the event loop; hold it by std::shared_ptr.
class InProcessOrivexService : public OrivexServicing,
                               public std::enable_shared_from_this<InProcessOrivexService> {
public:
    // The events of one answer. Unless `keepOriginEventIds` is set, the
    // service gives all of them one fresh origin event id when it sends them.
    struct Answer {
        QList<OrivexEvent> events;
        bool keepOriginEventIds = false;
    };

    struct TextAnswerOptions {
        std::optional<QString> progressText = QStringLiteral("Thinking");
        int chunkLength = 8;               // characters per text chunk; <= 0 streams no chunks
        std::optional<QString> feedbackId; // of the final inform
        std::optional<QString> messageId;  // id of the chunks and of the inform; a new UUID when absent
    };

    // A request as the service received it, with the context variables that
    // were set for it.
    struct Request {
        enum class Kind { message, reply, cancel };
        Kind kind = Kind::message;
        OrivexUtterance utterance;        // message
        QList<SourceTypeMessage> reply;   // reply
        std::optional<QString> replyToId; // reply; absent for sendReply without an id
        OrivexCancelMessage cancel;       // cancel
        QList<OrivexVariable> context;
    };

    struct SessionStart {
        std::optional<QString> sessionId;
        QString instanceURL;
        QList<StreamingCapability> streamingCapabilities;
    };

    // Builds the answer to a request when no scripted answer is queued.
    using AnswerBuilder = std::function<Answer(const Request&)>;

    explicit InProcessOrivexService(
        std::optional<QString> agentId = std::nullopt,
        std::shared_ptr<OrivexServiceInstrumentationHandling> instrumentation = {},
        std::weak_ptr<OrivexVoiceDelegate> voiceDelegate = {}, Kestrin::LoggerPtr logger = {});
    ~InProcessOrivexService() override;

    // ---- answers ------------------------------------------------------------

    // A progress line, the text in chunks with offsets 1, 2, ..., the complete
    // inform message and the end of the turn.
    static Answer textAnswer(const QString& text, const TextAnswerOptions& options);
    static Answer textAnswer(const QString& text);
    // A progress line, the JSON text of `value` in `pieces` typed-value
    // chunks, the complete inform carrying the value as its one result, and the
    // end of the turn.
    static Answer typedValueAnswer(const QString& flarionType, const QJsonValue& value,
                                   const QString& text = {}, int pieces = 3);
    // The messages as events with offsets 0, 1, 2, ...
    static Answer messagesAnswer(const QList<AbstractResponseMessage>& messages);
    // Recorded events, sent as they are.
    static Answer eventsAnswer(const QList<OrivexEvent>& events, bool keepOriginEventIds = true);
    // The default answer: an echo of the request.
    static Answer echoAnswer(const Request& request);

    // Scripted answers are used in order, one per message, reply or cancel.
    void queueAnswer(Answer answer);
    void setDefaultAnswer(AnswerBuilder builder);
    qsizetype queuedAnswerCount() const { return qsizetype(m_answers.size()); }

    // Delay before each event is sent, in milliseconds; 0 still sends from
    // the event loop, never inside the call.
    void setEventDelay(int milliseconds) { m_eventDelay = std::max(0, milliseconds); }
    int eventDelay() const { return m_eventDelay; }

    // Sends `events` on the stream after the pending ones, with the event
    // delay. With `newOriginEventId` every event gets one fresh origin id.
    void replay(const QList<OrivexEvent>& events, bool newOriginEventId = false);
    // Reads a recorded-event file (a path, or a ":/..." resource) and replays
    // it; throws EventCodingError for malformed content and OrivexError
    // (InvalidResponse) for a file that cannot be read.
    void replayFile(const QString& path, bool newOriginEventId = false);
    // Sends one event now.
    void emitEvent(const OrivexEvent& event);
    // Events scheduled and not yet sent.
    qsizetype pendingEventCount() const { return qsizetype(m_pending.size()); }
    // Ends the stream with `error` once the events scheduled before it are sent.
    void failStream(const OrivexError& error);

    void emitVoiceLevel(float level);

    // ---- failures -------------------------------------------------------------

    // Makes the next `times` calls of `callName` ("startSession", "sendMessage",
    // "sendReply", "sendCancel", "sendFeedback", "setAdditionalContext",
    // "endSession", "closeSession", "cancel", "getConversationTranscript",
    // "getRemoteConfiguration", "registerForPushNotifications",
    // "deregisterPushNotifications", "recentConversations", "uploadAttachment",
    // "startOrivexVoice", "endOrivexVoice", "muteMicrophone", "sendTypingEvent",
    // "sendBotOptionReply", ...) throw `error`; times < 0 means every call.
    void failCall(const QString& callName, OrivexError error, int times = 1);
    void clearFailures() { m_failures.clear(); }

    // ---- configuration ----------------------------------------------------------

    void setSessionHistory(QList<AbstractResponseMessage> messages) { m_history = std::move(messages); }
    // The id a resumed session answers with; by default the requested one.
    void setResumedSessionId(std::optional<QString> sessionId) { m_resumedSessionId = std::move(sessionId); }
    // Requests need an open session (started, not ended or closed); default on.
    void setRequiresSession(bool required) { m_requiresSession = required; }
    void setTranscript(QByteArray pdf) { m_transcript = std::move(pdf); }
    void setRemoteConfiguration(std::optional<OlvoRemoteConfiguration> configuration) {
        m_remoteConfiguration = std::move(configuration);
    }
    void setRecentConversations(QList<RecentConversation> conversations) {
        m_recent = std::move(conversations);
    }
    void setBotOptions(QList<BotOption> options) { m_botOptions = std::move(options); }
    void setAgentId(std::optional<QString> agentId) { m_agentId = std::move(agentId); }

    // ---- what was sent ----------------------------------------------------------

    // Every call by name, in order, failed ones included.
    const QStringList& calls() const { return m_calls; }
    int callCount(const QString& callName) const { return int(m_calls.count(callName)); }
    const QList<SessionStart>& sessionStarts() const { return m_sessionStarts; }
    const QList<QList<OrivexVariable>>& contexts() const { return m_contexts; }
    const QList<Request>& requests() const { return m_requests; }
    QList<OrivexUtterance> utterances() const;
    QList<Request> replies() const;
    QList<OrivexCancelMessage> cancels() const;
    const QList<OrivexFeedback>& feedback() const { return m_feedback; }
    const QStringList& pushTokens() const { return m_pushTokens; }
    int pushDeregistrations() const { return callCount(QStringLiteral("deregisterPushNotifications")); }
    const QList<BotOption>& botOptionReplies() const { return m_botOptionReplies; }
    const QList<OrivexAttachment>& uploadedAttachments() const { return m_uploads; }
    const QList<bool>& muteStates() const { return m_muteStates; }
    std::optional<QString> currentSessionId() const { return m_sessionId; }
    bool isSessionOpen() const { return m_sessionOpen; }
    bool isVoiceActive() const { return m_voiceActive; }

    // ---- OrivexServicing ----------------------------------------------------------

    QCoro::Task<StartSessionResponse> startSession(std::optional<QString> sessionId, QString instanceURL,
                                                   QList<StreamingCapability> streamingCapabilities) override;
    QCoro::Task<> cancel() override;
    QCoro::Task<> sendMessage(OrivexUtterance utterance) override;
    QCoro::Task<> sendReply(QList<SourceTypeMessage> reply, QString replyToId) override;
    QCoro::Task<> sendReply(QList<SourceTypeMessage> reply) override;
    QCoro::Task<> sendCancel(OrivexCancelMessage cancel) override;
    QCoro::Task<> sendFeedback(OrivexFeedback feedback) override;
    QCoro::Task<> setAdditionalContext(QList<OrivexVariable> context) override;
    QCoro::Task<QString> uploadAttachment(OrivexAttachment attachment) override;
    std::optional<QString> agentId() const override { return m_agentId; }
    EventPublisher* eventPublisher() override { return m_publisher.get(); }
    QCoro::Task<> startOrivexVoice() override;
    QCoro::Task<> endOrivexVoice() override;
    QCoro::Task<> muteMicrophone(bool muted) override;
    VoiceLevelPublisher* voiceLevelPublisher() override { return m_voiceLevel.get(); }
    QCoro::Task<> endSession() override;
    QCoro::Task<> closeSession() override;
    QCoro::Task<QList<RecentConversation>> recentConversations(int limit) override;
    QCoro::Task<> sendTypingEvent() override;
    QCoro::Task<QList<BotOption>> getBotOptions() override;
    QCoro::Task<> sendBotOptionReply(BotOption option) override;
    QCoro::Task<QByteArray> getConversationTranscript() override;
    QCoro::Task<std::optional<OlvoRemoteConfiguration>> getRemoteConfiguration() override;
    std::optional<QString> getCurrentSessionId() const override { return m_sessionId; }
    std::optional<OrivexSessionInfo> getCurrentSessionInfo() const override;
    QCoro::Task<> registerForPushNotifications(QString deviceToken) override;
    QCoro::Task<> deregisterPushNotifications() override;

    // A minimal one-page PDF document.
    static QByteArray minimalTranscriptPdf();

private:
    struct Pending {
        OrivexEvent event;
        std::optional<OrivexError> failure; // ends the stream instead of sending an event
    };

    void enter(const QString& callName);
    void requireSession(const QString& callName) const;
    QCoro::Task<> answer(Request request);
    QCoro::Task<> receiveReply(QList<SourceTypeMessage> reply, std::optional<QString> replyToId);
    void schedule(Answer answer);
    void scheduleNext();
    void deliverNext();
    void notify(const OrivexServiceInstrumentationEvent& event);

    std::optional<QString> m_agentId;
    std::shared_ptr<OrivexServiceInstrumentationHandling> m_instrumentation;
    std::weak_ptr<OrivexVoiceDelegate> m_voiceDelegate;
    Kestrin::LoggerPtr m_logger;

    std::unique_ptr<QObject> m_context; // owns the timer; its death stops delivery
    QTimer* m_timer = nullptr;
    std::unique_ptr<EventPublisher> m_publisher;
    std::unique_ptr<VoiceLevelPublisher> m_voiceLevel;

    std::deque<Answer> m_answers;
    AnswerBuilder m_defaultAnswer;
    std::deque<Pending> m_pending;
    QString m_currentOriginEventId; // of the answer being sent, empty when none
    int m_eventDelay = 0;

    struct Failure {
        OrivexError error;
        int remaining;
    };
    QHash<QString, Failure> m_failures;

    QList<AbstractResponseMessage> m_history;
    std::optional<QString> m_resumedSessionId;
    bool m_requiresSession = true;
    std::optional<QString> m_sessionId;
    bool m_sessionOpen = false;
    qint64 m_sessionStartedAt = 0;
    QList<StreamingCapability> m_capabilities{StreamingCapability::Text, StreamingCapability::FlarionChunk};
    QByteArray m_transcript;
    std::optional<OlvoRemoteConfiguration> m_remoteConfiguration;
    QList<RecentConversation> m_recent;
    QList<BotOption> m_botOptions;
    bool m_voiceActive = false;

    QStringList m_calls;
    QList<SessionStart> m_sessionStarts;
    QList<QList<OrivexVariable>> m_contexts;
    QList<OrivexVariable> m_pendingContext;
    QList<Request> m_requests;
    QList<OrivexFeedback> m_feedback;
    QStringList m_pushTokens;
    QList<BotOption> m_botOptionReplies;
    QList<OrivexAttachment> m_uploads;
    QList<bool> m_muteStates;
};

// A provider whose services are in-process services. Tests set the agent
// list, make the agent fetch fail and reach every service it made.
class InProcessServiceProvider : public OrivexServiceProviding,
                                 public std::enable_shared_from_this<InProcessServiceProvider> {
public:
    struct AgentRequest {
        std::optional<QStringList> agentTypes;
        std::optional<QString> appName;
    };

    InProcessServiceProvider(std::shared_ptr<OrivexServiceInstrumentationHandling> instrumentation = {},
                             std::weak_ptr<OrivexVoiceDelegate> voiceDelegate = {},
                             Kestrin::LoggerPtr logger = {});

    // One agent, "orivex-agent" labelled "Orivex Agent", the default.
    static QList<AgentInfo> defaultAgents();

    void setAgents(QList<AgentInfo> agents) { m_agents = std::move(agents); }
    // The agent fetch answers after this many milliseconds (0: at once).
    void setAgentsDelay(int milliseconds) { m_agentsDelay = std::max(0, milliseconds); }
    // The next `times` agent fetches throw `error`; times < 0: every fetch.
    void failGetAvailableAgents(OrivexError error, int times = 1);
    // Runs on every service the provider makes, right after it is made.
    void setServiceConfigurator(std::function<void(InProcessOrivexService&)> configure) {
        m_configure = std::move(configure);
    }

    const QList<AgentRequest>& agentRequests() const { return m_agentRequests; }
    const QList<std::shared_ptr<InProcessOrivexService>>& services() const { return m_services; }
    std::shared_ptr<InProcessOrivexService> lastService() const {
        return m_services.isEmpty() ? nullptr : m_services.last();
    }
    const QStringList& serviceAgentIds() const { return m_serviceAgentIds; }
    const QList<ServiceAgentConfig>& serviceAgentConfigs() const { return m_serviceAgentConfigs; }

    QCoro::Task<QList<AgentInfo>> getAvailableAgents(std::optional<QStringList> agentTypes,
                                                     std::optional<QString> appName) override;
    std::shared_ptr<OrivexServicing> orivexServiceFor(QString agentId) override;
    std::shared_ptr<OrivexServicing> serviceAgentFor(ServiceAgentConfig config) override;

protected:
    std::shared_ptr<InProcessOrivexService> makeService(std::optional<QString> agentId);

private:
    std::shared_ptr<OrivexServiceInstrumentationHandling> m_instrumentation;
    std::weak_ptr<OrivexVoiceDelegate> m_voiceDelegate;
    Kestrin::LoggerPtr m_logger;
    QList<AgentInfo> m_agents = defaultAgents();
    int m_agentsDelay = 0;
    std::optional<OrivexError> m_agentsFailure;
    int m_agentsFailuresLeft = 0;
    std::function<void(InProcessOrivexService&)> m_configure;
    QList<AgentRequest> m_agentRequests;
    QList<std::shared_ptr<InProcessOrivexService>> m_services;
    QStringList m_serviceAgentIds;
    QList<ServiceAgentConfig> m_serviceAgentConfigs;
};

} // namespace OrivexService
