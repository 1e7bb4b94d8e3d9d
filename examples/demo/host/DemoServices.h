#pragma once

// What the demo host puts in place of the platform: an agent service per
// agent that answers every utterance from the kit's recorded answers, and the
// choice of the recording by the words of the question.

#include "agentservice/inprocess/InProcessOrivexService.h"
#include "client/OrivexClient.h"
#include "client/OrivexConfiguration.h"
#include "client/OrivexConversation.h"
#include "core/SimulatedOrivexService.h"

#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <functional>
#include <memory>

namespace OrivexDemo {

// The recorded answer that fits an utterance ("Message" when no word fits),
// or secureFormAnswer() for an utterance that asks for a form.
QString recordingFor(const QString& utterance);

// The answer name under which the demo's agent service sends its secure form
// instead of replaying a recording; the kit ships no recording of that name.
QString secureFormAnswer();

// The secure form of the messaging channel the demo's agent service sends: a
// required name and e-mail address, a checkbox, a required choice list and a
// date.
OrivexService::ZorbForm demoSecureForm();

// The three agents the demo's switcher offers; the first is the default.
QList<OrivexService::AgentInfo> demoAgents();

// Employee-agent or service-agent mode on the platform instance `instanceURL`.
Orivex::OrivexMode demoMode(bool employee, const QString& instanceURL);

// The mode's configuration with what the demo shows on top: attachments
// (pictures, videos, PDFs and audio files), the agent switcher, the
// developer settings, and the kit's mock record data in place of the
// platform's REST data.
Orivex::OrivexConfiguration demoConfiguration(const Orivex::OrivexMode& mode,
                                              const OrivexService::CredentialProviderPtr& credentials);

// The simulated service around one in-process agent service: it replays the
// recording named by the debug settings' streamed mock name for every send,
// and asks the wrapped service for everything it does not simulate (the
// remote configuration, the session it runs).
//
// While that name is secureFormAnswer(), an utterance is answered with the
// demo's secure form instead, as the messaging channel sends one: a form event
// and the end of the turn. A reply that answers a form this service sent with
// secure-form values is acknowledged (a form response), then accepted (a
// successful form result for that form), then the turn ends; every other
// reply goes on as before. Events are paced as replays are.
class DemoAgentService : public Orivex::SimulatedOrivexService {
public:
    explicit DemoAgentService(OrivexService::OrivexServicingPtr service);

    QCoro::Task<std::optional<OrivexService::OlvoRemoteConfiguration>> getRemoteConfiguration() override;
    std::optional<QString> getCurrentSessionId() const override;
    std::optional<OrivexService::OrivexSessionInfo> getCurrentSessionInfo() const override;

    QCoro::Task<> sendMessage(OrivexService::OrivexUtterance utterance) override;
    using Orivex::SimulatedOrivexService::sendReply;
    QCoro::Task<> sendReply(QList<OrivexService::SourceTypeMessage> reply, QString replyToId) override;

private:
    // Sends `messages` as one answer (one origin event id), pausing after each.
    QCoro::Task<> publish(QList<OrivexService::AbstractResponseMessage> messages);

    QSet<QString> m_sentForms;
    // Answers in flight hold it weakly and stop once the service is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// An in-process provider whose every agent service, for any agent and for
// the first one as for one switched to later, answers from the recordings.
class DemoServiceProvider : public OrivexService::InProcessServiceProvider {
public:
    std::shared_ptr<OrivexService::OrivexServicing> orivexServiceFor(QString agentId) override;
    std::shared_ptr<OrivexService::OrivexServicing>
    serviceAgentFor(OrivexService::ServiceAgentConfig config) override;
};

// The demo's client on the demo's services, and the first conversation it
// starts: made the same way for the demo and for its test. Every service
// call of a conversation goes to the agent service the provider made for it
// (a DemoAgentService): it replays the recordings and answers the remote
// configuration, which allows the transcript download. The kit's own
// simulated service (the debug switch mockChunkedResponse) answers no remote
// configuration, so the demo leaves that switch off.
class DemoSession {
public:
    // `adjust` changes the configuration before the client takes it (the
    // window's host hooks); `eventDelayMs` spaces the in-process service's
    // own events.
    DemoSession(bool employee, const QString& instanceURL,
                const std::function<void(Orivex::OrivexConfiguration&)>& adjust = {}, int eventDelayMs = 40);
    ~DemoSession();
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    Orivex::OrivexClient& client() const { return *m_client; }
    const QSharedPointer<Orivex::AgentConversation>& started() const { return m_started; }
    // The client's own conversation behind started(); null when the client
    // did not register it.
    const QSharedPointer<Orivex::OrivexConversation>& conversation() const { return m_conversation; }

private:
    std::unique_ptr<Orivex::OrivexClient> m_client;
    QSharedPointer<Orivex::AgentConversation> m_started;
    QSharedPointer<Orivex::OrivexConversation> m_conversation;
};

} // namespace OrivexDemo
