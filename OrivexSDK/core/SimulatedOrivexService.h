#pragma once

#include "agentservice/OrivexServicing.h"
#include "foundation/KestrinError.h"
#include "logging/Logger.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace Orivex {

enum class SimulatedOrivexError { CouldNotLoadJSONFile, SimulatedFailure };

// The thrown form of a SimulatedOrivexError.
class SimulatedOrivexErrorException : public Kestrin::Error {
public:
    explicit SimulatedOrivexErrorException(SimulatedOrivexError error, QString detail = {})
        : m_error(error)
        , m_detail(std::move(detail)) {}

    SimulatedOrivexError error() const { return m_error; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.SimulatedOrivexError"); }
    int code() const override { return static_cast<int>(m_error); }

    friend bool operator==(const SimulatedOrivexErrorException& a, const SimulatedOrivexErrorException& b) {
        return a.m_error == b.m_error;
    }

private:
    SimulatedOrivexError m_error;
    QString m_detail;
};

// An agent service that answers sends by replaying recorded events from the
// kit's resources (":/simulated/<mock name>.json", the mock name being the
// debug switch `streamedMockName`), for development and demonstrations.
// Session, push, history, typing and bot-option calls go to the wrapped real
// service; a send whose replay cannot be loaded or decoded goes there too.
//
// Replays never block the thread: the pauses between events (2.0 s after a
// progress indicator, 0.25 s after anything else, also after the last event)
// are timer suspensions, scaled by `pauseScale()`. A send returns after its
// whole replay. Two replays running at once interleave on the one stream,
// each with its own origin event id. Destroying the service ends any replay
// in progress at its next pause.
//
// Lives on the thread of the event loop.
class SimulatedOrivexService : public OrivexService::OrivexServicing {
public:
    explicit SimulatedOrivexService(OrivexService::OrivexServicingPtr orivexService,
                                    Kestrin::LoggerPtr logger = nullptr);
    ~SimulatedOrivexService() override;

    SimulatedOrivexService(const SimulatedOrivexService&) = delete;
    SimulatedOrivexService& operator=(const SimulatedOrivexService&) = delete;

    // The names of the replay files the kit ships, sorted; "Message" is the
    // default mock name.
    static QStringList availableMockNames();
    // Whether `name` may name a replay file: not empty, no path separator, no
    // "..", no NUL. Other names are refused before any file is looked up.
    static bool isValidMockName(const QString& name);
    // The pause that follows an event carrying `message`, before scaling.
    static std::chrono::milliseconds pauseAfter(const OrivexService::AbstractResponseMessage& message);

    // Scale of every replay pause; 1.0 gives the recorded timing, 0 only
    // yields to the event loop between events. Negative values count as 0.
    // New services start with `defaultPauseScale()`.
    double pauseScale() const { return m_pauseScale; }
    void setPauseScale(double scale);
    static double defaultPauseScale();
    static void setDefaultPauseScale(double scale);

    const OrivexService::OrivexServicingPtr& orivexService() const { return m_orivexService; }

    // While set, a text send fails the event stream with OrivexStreamError
    // (the send itself succeeds) and transcripts fail with SimulatedFailure.
    bool returnFailure() const { return m_returnFailure; }
    void setReturnFailure(bool value) { m_returnFailure = value; }

    std::optional<QString> agentId() const override { return m_agentId; }
    void setAgentId(std::optional<QString> agentId) { m_agentId = std::move(agentId); }

    // The replay file `name` (without extension) from the kit's resources,
    // its bytes as they are: whether they are UTF-8 is for the decoding to
    // find. Throws CouldNotLoadJSONFile for a refused name and for a file that
    // is missing or unreadable.
    QByteArray loadJSONFile(const QString& name) const;
    // Publishes the events of the current mock name, all under one new origin
    // event id, pausing after each. Throws, before publishing anything, when
    // the file cannot be loaded (SimulatedOrivexErrorException) or decoded
    // (OrivexService::EventCodingError).
    QCoro::Task<> replayMockEvents();

    // The canned one-page PDF 1.4 transcript; the same bytes on every call.
    static const QByteArray& transcriptDocument();

    QCoro::Task<OrivexService::StartSessionResponse>
    startSession(std::optional<QString> sessionId, QString instanceURL,
                 QList<OrivexService::StreamingCapability> streamingCapabilities) override;
    QCoro::Task<> cancel() override;
    QCoro::Task<> sendMessage(OrivexService::OrivexUtterance utterance) override;
    QCoro::Task<> sendReply(QList<OrivexService::SourceTypeMessage> reply, QString replyToId) override;
    QCoro::Task<> sendReply(QList<OrivexService::SourceTypeMessage> reply) override;
    QCoro::Task<> sendCancel(OrivexService::OrivexCancelMessage cancel) override;
    QCoro::Task<> sendFeedback(OrivexService::OrivexFeedback feedback) override;
    QCoro::Task<> setAdditionalContext(QList<OrivexService::OrivexVariable> context) override;
    QCoro::Task<QString> uploadAttachment(OrivexService::OrivexAttachment attachment) override;

    OrivexService::EventPublisher* eventPublisher() override { return m_publisher.get(); }

    QCoro::Task<> startOrivexVoice() override;
    QCoro::Task<> endOrivexVoice() override;
    QCoro::Task<> muteMicrophone(bool muted) override;
    // Made on first read and kept; nothing is ever sent on it.
    OrivexService::VoiceLevelPublisher* voiceLevelPublisher() override;

    QCoro::Task<> endSession() override;
    QCoro::Task<> closeSession() override;
    QCoro::Task<QList<OrivexService::RecentConversation>> recentConversations(int limit) override;
    QCoro::Task<> sendTypingEvent() override;
    QCoro::Task<QList<OrivexService::BotOption>> getBotOptions() override;
    QCoro::Task<> sendBotOptionReply(OrivexService::BotOption option) override;

    QCoro::Task<QByteArray> getConversationTranscript() override;

    QCoro::Task<> registerForPushNotifications(QString deviceToken) override;
    QCoro::Task<> deregisterPushNotifications() override;

private:
    // Runs the replay; answers false when it could not start (the error is
    // logged), so the caller falls back to the wrapped service.
    QCoro::Task<bool> tryReplay();
    // The wrapped service; throws OrivexError NotConnected when there is none.
    OrivexService::OrivexServicingPtr wrapped() const;

    std::unique_ptr<OrivexService::EventPublisher> m_publisher;
    const OrivexService::OrivexServicingPtr m_orivexService;
    bool m_returnFailure = false;
    std::unique_ptr<OrivexService::VoiceLevelPublisher> m_voiceLevelPublisher;
    std::optional<QString> m_agentId;
    double m_pauseScale;
    Kestrin::LoggerPtr m_logger;
    // Replays hold it weakly and stop once it has expired.
    std::shared_ptr<int> m_lifeToken = std::make_shared<int>(0);
};

} // namespace Orivex
