/*
 * Supplies service objects for a platform that cannot be reached: they can be created and
 * subscribed to, but their requests fail. The provider passes its logger to each service it makes,
 * and a failing request goes through failUnavailable, which logs the call's name and throws the
 * error built by unavailableError. The requests are coroutines, so the exception is kept in the
 * returned task and reaches the caller when it awaits that task. Apart from this, the push device
 * token lives in one slot shared by the whole process.
 */
#include "agentservice/OrivexServiceProvider.h"

#include <QMutex>
#include <QMutexLocker>

namespace OrivexService {

namespace {

const char* const logCategory = "orivex.service";

// The token is read and written only while the mutex beside it is held.
struct TokenSlot {
    QMutex mutex;
    std::optional<QString> token;
};

// A function-local static is created on first use, and C++ guarantees that this happens once even
// when several threads arrive together.
TokenSlot& tokenSlot() {
    static TokenSlot slot;
    return slot;
}

// Logging comes before the throw, so the failure leaves a trace even if the caller drops the task
// without awaiting it. The call name goes only into the log line; the thrown error is the same for
// every call.
[[noreturn]] void failUnavailable(const Kestrin::LoggerPtr& logger, const QString& callName) {
    const OrivexError error = OrivexServiceProvider::unavailableError();
    Kestrin::log(logger, Kestrin::LogLevel::error, callName + QStringLiteral(": ") + error.message(),
                 logCategory);
    throw error;
}

// A service of the platform that cannot be reached: every request fails, its
// streams never carry an event.
class UnreachableOrivexService : public OrivexServicing {
public:
    UnreachableOrivexService(std::optional<QString> agentId, Kestrin::LoggerPtr logger)
        : m_agentId(std::move(agentId))
        , m_logger(std::move(logger)) {}

    QCoro::Task<StartSessionResponse> startSession(std::optional<QString>, QString,
                                                   QList<StreamingCapability>) override {
        fail(QStringLiteral("startSession"));
        // Never reached, as fail throws, but the co_return makes this function a coroutine.
        // Without it the exception would leave the call itself instead of arriving through the
        // task.
        co_return StartSessionResponse{};
    }
    // fail returns void, which co_return accepts in a Task<>; the throw still happens inside the
    // coroutine and ends up in the task.
    QCoro::Task<> cancel() override { co_return fail(QStringLiteral("cancel")); }
    QCoro::Task<> sendMessage(OrivexUtterance) override { co_return fail(QStringLiteral("sendMessage")); }
    QCoro::Task<> sendReply(QList<SourceTypeMessage>, QString) override {
        co_return fail(QStringLiteral("sendReply"));
    }
    QCoro::Task<> sendReply(QList<SourceTypeMessage>) override {
        co_return fail(QStringLiteral("sendReply"));
    }
    QCoro::Task<> sendCancel(OrivexCancelMessage) override { co_return fail(QStringLiteral("sendCancel")); }
    QCoro::Task<> sendFeedback(OrivexFeedback) override { co_return fail(QStringLiteral("sendFeedback")); }
    QCoro::Task<> setAdditionalContext(QList<OrivexVariable>) override {
        co_return fail(QStringLiteral("setAdditionalContext"));
    }
    QCoro::Task<QString> uploadAttachment(OrivexAttachment) override {
        fail(QStringLiteral("uploadAttachment"));
        co_return QString();
    }
    std::optional<QString> agentId() const override { return m_agentId; }
    // The publisher is a member, so the pointer is valid only while this service lives and must
    // not be deleted by the caller. Nothing in this class sends to the stream or ends it.
    EventPublisher* eventPublisher() override { return &m_publisher; }

    QCoro::Task<> startOrivexVoice() override { co_return fail(QStringLiteral("startOrivexVoice")); }
    QCoro::Task<> endOrivexVoice() override { co_return fail(QStringLiteral("endOrivexVoice")); }
    QCoro::Task<> muteMicrophone(bool) override { co_return fail(QStringLiteral("muteMicrophone")); }
    VoiceLevelPublisher* voiceLevelPublisher() override { return &m_voiceLevel; }

    QCoro::Task<> endSession() override { co_return fail(QStringLiteral("endSession")); }
    QCoro::Task<> closeSession() override { co_return fail(QStringLiteral("closeSession")); }
    QCoro::Task<QList<RecentConversation>> recentConversations(int) override {
        fail(QStringLiteral("recentConversations"));
        co_return QList<RecentConversation>();
    }
    QCoro::Task<> sendTypingEvent() override { co_return fail(QStringLiteral("sendTypingEvent")); }
    // Unlike the other requests this one succeeds with an empty list, so a caller that offers the
    // options simply has none to show.
    QCoro::Task<QList<BotOption>> getBotOptions() override { co_return QList<BotOption>(); }
    QCoro::Task<> sendBotOptionReply(BotOption) override {
        co_return fail(QStringLiteral("sendBotOptionReply"));
    }
    QCoro::Task<QByteArray> getConversationTranscript() override {
        fail(QStringLiteral("getConversationTranscript"));
        co_return QByteArray();
    }
    QCoro::Task<> registerForPushNotifications(QString) override {
        co_return fail(QStringLiteral("registerForPushNotifications"));
    }
    QCoro::Task<> deregisterPushNotifications() override {
        co_return fail(QStringLiteral("deregisterPushNotifications"));
    }

private:
    [[noreturn]] void fail(const QString& callName) const { failUnavailable(m_logger, callName); }

    std::optional<QString> m_agentId;
    Kestrin::LoggerPtr m_logger;
    EventPublisher m_publisher;
    VoiceLevelPublisher m_voiceLevel;
};

} // namespace

// Only stores its arguments and contacts nothing, so an unreachable platform first shows when a
// request is made.
OrivexServiceProvider::OrivexServiceProvider(
    Kestrin::NetworkPtr network, CredentialProviderPtr credentialProvider, QString orgId,
    std::optional<OrivexConnectionInfo> connectionInfo,
    std::shared_ptr<OrivexServiceInstrumentationHandling> instrumentationHandler, Kestrin::LoggerPtr logger,
    std::shared_ptr<OrivexVoiceDelegate> voiceDelegate)
    : m_network(std::move(network))
    , m_credentialProvider(std::move(credentialProvider))
    , m_orgId(std::move(orgId))
    , m_connectionInfo(std::move(connectionInfo))
    , m_instrumentationHandler(std::move(instrumentationHandler))
    , m_logger(std::move(logger))
    , m_voiceDelegate(std::move(voiceDelegate)) {}

// The text is not empty, so localizedDescription returns it unchanged. No code is given, so code()
// derives one from the kind: NotConnected has the value 5, which gives 6.
OrivexError OrivexServiceProvider::unavailableError() {
    return OrivexError(OrivexError::Kind::NotConnected,
                       QStringLiteral("The platform's agent service is not available to this client: "
                                      "give the client a service provider (OrivexClient::Options::"
                                      "serviceProvider)."));
}

QCoro::Task<QList<AgentInfo>> OrivexServiceProvider::getAvailableAgents(std::optional<QStringList>,
                                                                        std::optional<QString>) {
    failUnavailable(m_logger, QStringLiteral("getAvailableAgents"));
    // Not reached either; it keeps this function a coroutine, so the error travels in the task.
    co_return QList<AgentInfo>();
}

// Succeeds for any id without checking it. Each call makes a separate service with its own
// publishers, so a subscription to one hears nothing from another.
std::shared_ptr<OrivexServicing> OrivexServiceProvider::orivexServiceFor(QString agentId) {
    return std::make_shared<UnreachableOrivexService>(std::move(agentId), m_logger);
}

std::shared_ptr<OrivexServicing> OrivexServiceProvider::serviceAgentFor(ServiceAgentConfig config) {
    // The developer name stands in for the agent id, so agentId() on this service returns that
    // name.
    return std::make_shared<UnreachableOrivexService>(config.esDeveloperName, m_logger);
}

void OrivexServiceProvider::registerDeviceToken(const QString& token) {
    QMutexLocker lock(&tokenSlot().mutex);
    // A later registration replaces the earlier one, whichever provider object it came through.
    tokenSlot().token = token;
}

std::optional<QString> OrivexServiceProvider::registeredDeviceToken() {
    QMutexLocker lock(&tokenSlot().mutex);
    // The returned copy is made before the lock is released, so a registration on another thread
    // cannot change it midway. It is empty until a token has been registered.
    return tokenSlot().token;
}

} // namespace OrivexService
