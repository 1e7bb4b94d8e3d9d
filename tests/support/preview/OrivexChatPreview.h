#pragma once

#include "container/ConversationUIContainerViewModel.h"
#include "container/OrivexResponseCardManager.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace OrivexService {
class InProcessOrivexService;
}

namespace Orivex {

// A chat view model on a private client and an in-process agent service,
// for previews of the chat screen (the gallery) and for view tests: it
// plays a script of user questions and agent answers through the real
// conversation, without any network.
class OrivexChatPreview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Orivex::ConversationUIContainerViewModel* viewModel READ viewModel NOTIFY viewModelChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // "conversation" (the default), "empty", "loading" (never bound) or
    // "error" (the session fails to start).
    Q_PROPERTY(QString scenario READ scenario WRITE setScenario NOTIFY scenarioChanged)
    // Alternating question, answer, question, answer ...
    Q_PROPERTY(QStringList script READ script WRITE setScript NOTIFY scriptChanged)
    // Agents offered by the selector: {agentId, label, description, isDefault}.
    Q_PROPERTY(QVariantList agents READ agents WRITE setAgents NOTIFY agentsChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions WRITE setSuggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(bool ended READ ended WRITE setEnded NOTIFY endedChanged)
    // The preview's dictation: empty for none, "refused" for a microphone
    // the user refused, "unavailable" for a microphone that cannot be used,
    // any other text for a dictation that hears it.
    Q_PROPERTY(QString dictation READ dictation WRITE setDictation NOTIFY dictationChanged)
    // The service session the conversation resumes (set before start());
    // empty: a new session without an id.
    Q_PROPERTY(QString sessionId MEMBER m_sessionId NOTIFY sessionIdChanged)
    // The host's switch that blocks the microphone (set before start()).
    Q_PROPERTY(bool blockMicrophone MEMBER m_blockMicrophone NOTIFY blockMicrophoneChanged)
    // Internal feature flags switched on (set before start()), for example
    // "enableAudioUpload", "enableVideoUpload".
    Q_PROPERTY(QStringList internalFlags MEMBER m_internalFlags NOTIFY internalFlagsChanged)
    // Questions and answers asked through a response-card manager instead
    // of the chat (alternating, like `script`).
    Q_PROPERTY(QStringList cardScript READ cardScript WRITE setCardScript NOTIFY cardScriptChanged)
    Q_PROPERTY(Orivex::OrivexResponseCardManager* cardManager READ cardManager NOTIFY cardManagerChanged)
    // Utterances the conversation received, in order.
    Q_PROPERTY(QStringList sentUtterances READ sentUtterances NOTIFY sentUtterancesChanged)
    // While true the preview's record data (the kit's mock records) are held
    // back: record cards wait for their fields until it is false again.
    Q_PROPERTY(bool holdRecords READ holdRecords WRITE setHoldRecords NOTIFY holdRecordsChanged)
    // The host gives the chat a navigation (set before start()) that keeps
    // the address of every link it is sent to in `openedLinks`; without one,
    // links of answers are discarded.
    Q_PROPERTY(bool recordNavigation MEMBER m_recordNavigation NOTIFY recordNavigationChanged)
    Q_PROPERTY(QStringList openedLinks READ openedLinks NOTIFY openedLinksChanged)

public:
    explicit OrivexChatPreview(QObject* parent = nullptr);
    ~OrivexChatPreview() override;

    ConversationUIContainerViewModel* viewModel() const { return m_viewModel; }
    bool ready() const { return m_ready; }
    QString scenario() const { return m_scenario; }
    void setScenario(const QString& scenario);
    QStringList script() const { return m_script; }
    void setScript(const QStringList& script);
    QVariantList agents() const { return m_agents; }
    void setAgents(const QVariantList& agents);
    QStringList suggestions() const { return m_suggestions; }
    void setSuggestions(const QStringList& suggestions);
    bool ended() const { return m_ended; }
    void setEnded(bool ended);
    QString dictation() const { return m_dictation; }
    void setDictation(const QString& dictation);
    QStringList sentUtterances() const;
    QStringList cardScript() const { return m_cardScript; }
    void setCardScript(const QStringList& script);
    OrivexResponseCardManager* cardManager() const { return m_cardManager; }
    bool holdRecords() const;
    void setHoldRecords(bool hold);
    QStringList openedLinks() const { return m_openedLinks; }
    void recordLink(const QString& url);

    // Queues the answer the service gives to the next utterance.
    Q_INVOKABLE void queueAnswer(const QString& text);
    // The service takes the next utterance and never answers it.
    Q_INVOKABLE void queueSilence();
    // The service sends an answer with this text now, unasked (the answer to
    // a question met with silence).
    Q_INVOKABLE void answerNow(const QString& text);
    // Queues one of the kit's recorded answers (the simulated service's
    // "RecordList", "Agenda" ...), its typed values mapped by the kit's own
    // type mapper; false for a name the kit has no recording of.
    Q_INVOKABLE bool queueRecording(const QString& name);
    // Queues a rated answer that cites sources: {value (a URL), label,
    // inline: [text offsets]}.
    Q_INVOKABLE void queueCitedAnswer(const QString& text, const QVariantList& citations);
    // Queues an answer with `text` and one typed value of `flarionType`
    // (streamed in pieces, as the service does; the kit's type mapper maps
    // it).
    Q_INVOKABLE void queueTypedValue(const QString& flarionType, const QJsonValue& value,
                                     const QString& text);
    // Queues an answer of one inform message: {"message" (its text),
    // "rated" (true: it has a feedback id, so it can be liked or disliked),
    // "contentSafe" (false: the service flagged it), "component":
    // {"definition", "properties"} (the inform's one result on the messaging
    // channel's route: a message with that one component), "typedValues":
    // [{"type" (a typed value's type), "value"}] (the inform's results, in
    // order, mapped by the kit's type mapper: a message with their
    // components), "components": [{"definition", "properties"}] (the
    // message's components, in order, as the platform's type definitions
    // map an answer into several: a message carrying these, each with an id
    // of its own)}.
    Q_INVOKABLE void queueInform(const QVariantMap& inform);
    // The pause before each event of the service (ms); 0 sends each from
    // the next turn of the event loop.
    Q_INVOKABLE void setEventDelay(int milliseconds);
    // The agent's own options the service offers, and the titles of the
    // options replied to so far.
    Q_INVOKABLE void offerBotOptions(const QStringList& titles);
    Q_INVOKABLE QStringList botOptionReplies() const;
    // The service sends a messaging-channel form, given in its wire form
    // ("type", "fields", "title", ...): the chat gets a form link row, and a
    // pre-chat form opens at once. False for an unreadable form.
    Q_INVOKABLE bool receiveForm(const QVariantMap& form);
    // The form data of the newest row whose form has sheet content; null
    // before such a row is there.
    Q_INVOKABLE QObject* latestFormData() const;
    // Builds the client, the conversation and the view model (once).
    Q_INVOKABLE void start();

Q_SIGNALS:
    void viewModelChanged();
    void readyChanged();
    void scenarioChanged();
    void scriptChanged();
    void agentsChanged();
    void suggestionsChanged();
    void endedChanged();
    void dictationChanged();
    void sessionIdChanged();
    void blockMicrophoneChanged();
    void internalFlagsChanged();
    void sentUtterancesChanged();
    void cardScriptChanged();
    void cardManagerChanged();
    void holdRecordsChanged();
    void recordNavigationChanged();
    void openedLinksChanged();

private:
    struct Private;
    void playNext();
    // The agent service of the conversation shown (after a switch of agents,
    // the new agent's; back again, the first one's).
    std::shared_ptr<OrivexService::InProcessOrivexService> shownService() const;
    void setReady();
    static QCoro::Task<> askCards(QPointer<OrivexChatPreview> self);

    std::unique_ptr<Private> d;
    ConversationUIContainerViewModel* m_viewModel = nullptr;
    QString m_scenario = QStringLiteral("conversation");
    QStringList m_script;
    QVariantList m_agents;
    QStringList m_suggestions;
    QStringList m_cardScript;
    OrivexResponseCardManager* m_cardManager = nullptr;
    bool m_ended = false;
    QString m_dictation;
    QString m_sessionId;
    bool m_blockMicrophone = false;
    QStringList m_internalFlags;
    bool m_recordNavigation = false;
    QStringList m_openedLinks;
    bool m_ready = false;
    bool m_started = false;
    int m_nextLine = 0;
};

} // namespace Orivex
