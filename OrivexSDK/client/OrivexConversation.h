#pragma once

#include "client/AgentConversation.h"
#include "client/ConversationService.h"
#include "client/ConversationStores.h"
#include "core/OrivexInstrumentation.h"
#include "logging/Logger.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMetaObject>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Orivex {

class ConversationManaging;
class RecommendedUtterancesAPI;

// One conversation with an employee agent or a service agent. Created by the
// client, which starts its session at once. Its lifetime is truly shared (the
// client's table, the host, the views, and every running operation), so it
// is held by QSharedPointer made by create(); whoever lets go last, even from
// inside one of the conversation's own signals or operations, only hands it
// to deleteLater(), and it goes on its own thread at the next turn of the
// event loop.
//
// QML: the conversation is C++-owned from its construction
// (keepCppOwnership), so a QML engine that reaches it, even as the return
// value of an invokable method, never deletes it; its garbage collector only
// drops its wrapper. Whoever hands it to QML keeps a QSharedPointer for as
// long as QML may use it (QML sees null once it is gone). A list model reads
// it by row (messageAt) and follows the change signals below.
//
// Sending: utterances are queued and leave one at a time, only while the
// conversation is `active`. Outside human-agent mode the next one leaves when
// the agent's answer to the previous one has finished; in human-agent mode
// they leave one after the other.
//
// All state lives on the conversation's thread and changes only there; every
// change signal is emitted there, after the value changed. The manager's
// callbacks hold the conversation weakly; a running operation (a session
// start, a drain, a command) holds it strongly until it ends.
class OrivexConversation : public Orivex::AgentConversation,
                           public OrivexConversationInternal,
                           public QEnableSharedFromThis<OrivexConversation> {
    Q_OBJECT
    Q_PROPERTY(QString agentId READ agentIdText NOTIFY agentIdChanged)
    Q_PROPERTY(QString sessionId READ sessionIdText NOTIFY sessionIdChanged)
    Q_PROPERTY(QString agentName READ agentName CONSTANT)
    Q_PROPERTY(QString agentType READ agentType CONSTANT)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY messagesChanged)
    Q_PROPERTY(bool isHumanAgentMode READ isHumanAgentMode NOTIFY isHumanAgentModeChanged)
    Q_PROPERTY(bool isProcessingQueue READ isProcessingQueue NOTIFY isProcessingQueueChanged)

public:
    // What the client writes into a new conversation.
    struct Creation {
        std::optional<QString> agentId;         // employee: the requested agent, may be absent
        QString agentName;                      // preferred name (employee) or developer name (service)
        QString agentType;                      // "" (employee) or "service"
        std::optional<QString> esDeveloperName; // service agents only
        std::optional<QString> orivexSessionId; // the session to resume, if any
        ConversationServicePtr conversationService;
        OrivexInstrumentationHandlerPtr instrumentationHandler;
        Kestrin::LoggerPtr logger;
        OrivexAPIMode conversationMode = OrivexAPIMode::AgentAPI;
    };

    static QSharedPointer<OrivexConversation> create(Creation creation);
    ~OrivexConversation() override;

    // ---- read access

    QUuid conversationId() const override { return m_conversationId; }
    std::optional<QString> agentId() const override { return m_agentId; }
    QString agentIdText() const { return m_agentId.value_or(QString()); }
    const QString& agentName() const { return m_agentName; }
    const QString& agentType() const { return m_agentType; }
    const std::optional<QString>& esDeveloperName() const { return m_esDeveloperName; }
    OrivexAPIMode conversationMode() const { return m_conversationMode; }
    // The session requested at creation; for service agents and after a
    // reset, the session the manager started.
    const std::optional<QString>& orivexSessionId() const { return m_orivexSessionId; }
    // The attached manager's session; absent without a manager.
    std::optional<QString> sessionId() const override;
    QString sessionIdText() const { return sessionId().value_or(QString()); }
    OrivexConversationState conversationState() const override { return m_sessionState; }
    QString stateName() const { return debugString(m_sessionState); }
    // A copy of the whole list; a list model reads by row instead.
    QList<OrivexMessage> messages() const override { return m_messages; }
    int messageCount() const { return int(m_messages.size()); }
    // The message in `row` (0 <= row < messageCount()); constant time. The
    // reference is valid until the list next changes.
    const OrivexMessage& messageAt(qsizetype row) const { return m_messages.at(row); }
    // The first row holding the message with `responseId`, -1 when none
    // does; constant time.
    qsizetype rowOfMessage(const QString& responseId) const;
    bool isHumanAgentMode() const override { return m_isHumanAgentMode; }
    bool hasEnded() const override { return m_hasEnded; }
    bool isProcessingQueue() const { return m_isProcessingQueue; }
    const OrivexUtteranceQueue& utteranceQueue() const { return m_utteranceQueue; }
    const PendingContextManager& pendingContextManager() const { return m_pendingContextManager; }
    const std::shared_ptr<ConversationManaging>& conversationManager() const { return m_conversationManager; }
    const ConversationServicePtr& conversationService() const { return m_conversationService; }
    const std::optional<QString>& defaultAgentId() const { return m_defaultAgentId; }
    std::optional<QList<OrivexService::OrivexVariable>> contextVariables() const override;

    // ---- sessions (started by the client)

    // Drains the queue whenever the state becomes `active`.
    void observeSessionState();
    // Never fail: a failure is logged ("Error creating session: ") and turns
    // the state to `error`.
    QCoro::Task<> startEmployeeAgentSession();
    QCoro::Task<> startServiceAgentSession();
    QCoro::Task<QString> resolveAgentId();
    QCoro::Task<> startSession();

    // ---- sending

    void setAdditionalContext(QList<OrivexService::OrivexVariable> context) override;
    QCoro::Task<> sendUtterance(QString utterance,
                                std::optional<OrivexService::OrivexAttachment> attachment) override;
    // Sends one queued utterance per round and goes on while the
    // conversation is active again when a send returns and utterances wait.
    QCoro::Task<> processUtteranceQueue();
    QCoro::Task<bool> sendQueuedUtterance(OrivexService::OrivexUtterance utterance);
    QCoro::Task<bool> sendRequest(OrivexService::AbstractRequestMessage request,
                                  std::optional<OrivexService::OrivexAttachment> attachment) override;

    // Fire-and-forget forms for hosts and QML; callable from any thread.
    Q_INVOKABLE void sendText(const QString& utterance);
    Q_INVOKABLE void resetConversation();
    Q_INVOKABLE void endConversationLater();
    Q_INVOKABLE void closeConversationLater();

    // ---- commands

    QCoro::Task<> reset() override;
    QCoro::Task<> endConversation() override;
    QCoro::Task<> closeConversation() override;
    // The transcript with a file name safe to save under in any folder.
    QCoro::Task<TranscriptResponse> downloadTranscript() override;
    QCoro::Task<bool> isTranscriptDownloadAllowed() override;
    QCoro::Task<> registerForPushNotifications(QString deviceToken) override;
    QCoro::Task<> deregisterPushNotifications() override;
    QCoro::Task<> startOrivexVoice() override;
    QCoro::Task<> endOrivexVoice() override;
    QCoro::Task<> muteMicrophone(bool muted) override;
    QCoro::Task<QStringList> recommendedUtterances() override;
    QCoro::Task<QList<OrivexQuickAction>>
    welcomeRecommendedUtterances(QList<OrivexService::OrivexVariable> variable) override;
    void updateRecommendedUtterances(QStringList recommendations) override;

    // ---- internal protocol

    std::function<void(QStringList)> onUtterancesReceived() const override;
    void setOnUtterancesReceived(std::function<void(QStringList)> callback) override;
    std::function<void(bool)> utterancesLoading() const override;
    void setUtterancesLoading(std::function<void(bool)> callback) override;
    std::optional<OrivexService::AgentInfo> selectedAgentInfo() const override;
    void setSelectedAgentInfo(std::optional<OrivexService::AgentInfo> agentInfo) override;

    // ---- receiving (the manager's callbacks land here)

    // Replaces the entry with the same responseId in place; otherwise
    // replaces a trailing progress line or appends.
    // `changes`, when known, are the parts in which `message` differs from
    // the stored message with its id.
    void applyAgentMessage(const OrivexMessage& message,
                           std::optional<OrivexMessageChanges> changes = std::nullopt);
    void handleParticipantEvent(const OrivexService::OrivexEvent& event);
    void handleDeliveryStatusEvent(const OrivexService::OrivexEvent& event);
    void updateLatestUserMessageResponseId(const QString& responseId);

    // A transcript file name with every character outside letters, digits,
    // '-', '_' and '.' replaced by '_', without leading dots; "transcript.pdf"
    // when nothing usable remains.
    static QString safeTranscriptFileName(const QString& fileName);

Q_SIGNALS:
    void agentIdChanged();
    void sessionIdChanged();

    // Changes of the message list, each emitted after the list changed and
    // before messagesChanged(). Together they describe every change, so a
    // list model that mirrors the row count follows the list without reading
    // it whole:
    //  - messageInserted: a message now sits in `row`; the rows at and after
    //    it moved down by one (today the kit only appends).
    //  - messageChanged: the message in `row` kept its id and changed in
    //    `parts` only. Not emitted when nothing changed.
    //  - messageIdReplaced: `row` now holds another message, with id `newId`
    //    instead of `oldId` (a progress line that becomes the answer, a user
    //    message given the service's id). Every part may have changed.
    //  - messagesReset: the list was replaced as a whole (today: emptied).
    void messageInserted(int row);
    void messageChanged(int row, Orivex::OrivexMessageChanges parts);
    void messageIdReplaced(int row, const QString& oldId, const QString& newId);
    void messagesReset();
    // Any change of the message list, after it happened.
    void messagesChanged();
    // Coarser forms kept for existing listeners, emitted with the ones above:
    // messageAppended with messageInserted at the end of the list,
    // messageReplaced for every in-place write (changed or not).
    void messageAppended(int index);
    void messageReplaced(int index);
    void isHumanAgentModeChanged(bool isHumanAgentMode);
    void isProcessingQueueChanged(bool isProcessingQueue);
    void deliveryStatusEventReceived(const OrivexService::MessageDeliveryStatusEvent& event);

private:
    explicit OrivexConversation(Creation creation);

    void setSessionState(OrivexConversationState state);
    void setHasEnded(bool value);
    void setHumanAgentMode(bool value);
    void setProcessingQueue(bool value);
    void setAgentId(std::optional<QString> agentId);
    void appendMessage(OrivexMessage message);
    // Writes `message` into `row`. `changes` are the parts that changed when
    // the id stays; absent, they are worked out from the two messages.
    void replaceMessage(qsizetype row, OrivexMessage message,
                        std::optional<OrivexMessageChanges> changes = std::nullopt);
    void clearMessages();
    void indexRow(qsizetype row);
    void unindexRow(qsizetype row);

    // Session steps.
    QCoro::Task<std::optional<QString>> fetchDefaultAgentId();
    void dispatchBootstrapEvent(std::exception_ptr error, double startTime) const;
    std::optional<QString> currentAppName() const;
    std::shared_ptr<ConversationManaging> configureEmployeeManager(const QString& agentId,
                                                                   const std::optional<QString>& sessionId);
    std::shared_ptr<ConversationManaging> configureServiceManager(const QString& esDeveloperName);
    void attachManager(const std::shared_ptr<ConversationManaging>& manager, bool deliveryStatus);
    template <typename Callback> struct ManagerCallback {
        std::weak_ptr<ConversationManaging> manager;
        Callback callback;
    };
    template <typename Callback, typename Signal>
    void installManagerCallback(ManagerCallback<Callback>& slot, Signal signal, Callback callback);
    template <typename Callback> Callback managerCallback(const ManagerCallback<Callback>& slot) const;
    void appendWelcomeMessage(const QList<OrivexService::AbstractResponseMessage>& messages, bool isWelcome);
    QCoro::Task<> processSessionHistory(QList<OrivexService::AbstractResponseMessage> messages,
                                        std::shared_ptr<ConversationManaging> manager, bool isResuming);
    void handleSessionError(std::exception_ptr error);

    // Sending steps.
    void appendUserMessage(const QString& text, const std::optional<QByteArray>& attachmentData,
                           const std::optional<QString>& attachmentName,
                           const std::optional<QUrl>& attachmentURL, const std::optional<QString>& mimeType);
    void trackMultimodalAttachment(const OrivexService::OrivexUtterance& utterance) const;
    void appendRequestErrorMessage(std::exception_ptr error);
    // Subscribes the manager to its service's events again when an end
    // cancelled the subscription; no new session is started.
    void ensureEventSubscription();

    // Receiving steps.
    void onManagerMessage(const OrivexMessage& message, std::optional<OrivexMessageChanges> changes);
    void trackValidationFailureTiming(const OrivexMessage& updated, const OrivexMessage& previous);

    // Runs `work` on the conversation's thread: at once when already there,
    // otherwise queued, and dropped if the conversation is gone by then.
    template <typename Work> static void onOwnThread(const QWeakPointer<OrivexConversation>& weak, Work work);

    void log(Kestrin::LogLevel level, const QString& text) const;
    // The conversation manager, to hold for a call; throws
    // conversationManagerNotAvailable when there is none.
    std::shared_ptr<ConversationManaging> requireManager() const;
    // The manager and its recommended-utterances API, to hold for a call;
    // throws invalidInput without an agent id or a session and
    // NetworkAPIRequired when the manager has no such API.
    std::pair<std::shared_ptr<ConversationManaging>, std::shared_ptr<RecommendedUtterancesAPI>>
    requireUtterancesAPI() const;
    // Registers `deviceToken` for push notifications, or deregisters when
    // there is none, on the active session's manager; logs the start, the
    // failure (and rethrows it) and the success. Throws noActiveSession
    // without a manager.
    QCoro::Task<> changePushRegistration(std::optional<QString> deviceToken);

    static QCoro::Task<> runDetached(QSharedPointer<OrivexConversation> self, QCoro::Task<> task,
                                     QString what);
    // Starts the operation `start` makes on the conversation's thread (queued
    // when called from another one) and lets it run to its end.
    void startOnOwnThread(std::function<QCoro::Task<>(OrivexConversation&)> start, QString what);
    static QCoro::Task<> drainDetached(QWeakPointer<OrivexConversation> weak);

    std::optional<QString> m_agentId;
    OrivexConversationState m_sessionState = OrivexConversationState::Initializing;
    const QString m_agentName;
    const QString m_agentType;
    const std::optional<QString> m_esDeveloperName;
    QList<OrivexMessage> m_messages;
    // Row of the first message with each id, and how many rows hold each id;
    // kept in step with m_messages by appendMessage, replaceMessage and
    // clearMessages.
    QHash<QString, qsizetype> m_rowOfId;
    QHash<QString, int> m_idCount;
    const QUuid m_conversationId = QUuid::createUuid();
    const ConversationServicePtr m_conversationService;
    std::optional<QString> m_orivexSessionId;
    std::shared_ptr<ConversationManaging> m_conversationManager;
    ManagerCallback<std::function<void(QStringList)>> m_onUtterancesReceived;
    ManagerCallback<std::function<void(bool)>> m_utterancesLoading;
    const OrivexInstrumentationHandlerPtr m_instrumentationHandler;
    std::optional<QString> m_defaultAgentId;
    PendingContextManager m_pendingContextManager;
    const Kestrin::LoggerPtr m_logger;
    OrivexUtteranceQueue m_utteranceQueue;
    bool m_isProcessingQueue = false;
    bool m_drainsOnActive = false; // set by observeSessionState()
    bool m_isHumanAgentMode = false;
    bool m_hasEnded = false;
    const OrivexAPIMode m_conversationMode;
    std::optional<double> m_chunkStartTime;
    std::optional<double> m_validationFailureChunkTime;
};

using OrivexConversationPtr = QSharedPointer<OrivexConversation>;

} // namespace Orivex
