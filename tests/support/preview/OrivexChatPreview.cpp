/*
 * Runs a whole chat in the process, against a scripted service, and offers its view model to QML.
 * Construction only schedules start(), which builds the service provider, client, conversation and
 * view model in that order. Conversation changes then drive playNext(), which sends the script
 * once, waits for its answers or asks the cards, and ends in setReady(). The methods that queue or
 * replay answers go through shownService() and so do nothing until start() has made the provider.
 * Two shared objects link the preview with what the client holds: the components queued by inform
 * id, read by the type mapping, and the record gate, read by the data provider.
 */
#include "preview/OrivexChatPreview.h"

#include "agentservice/EventCoding.h"
#include "agentservice/OrivexAuthCredentials.h"
#include "agentservice/inprocess/InProcessOrivexService.h"
#include "client/OrivexClient.h"
#include "core/SimulatedOrivexService.h"
#include "data/MockDataProvider.h"
#include "navigation/Navigation.h"
#include "typemapping/TypeMapping.h"

#include "forms/ChatMessageFormData.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "messages/MessageTransformer.h"
#include "voice/SpeechRecognizer.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QJsonObject>
#include <QPromise>
#include <QTimer>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace OrivexService;

namespace Orivex {

namespace {

// The components of the inform answers queued with components of their
// own, by inform id.
using QueuedComponents = QHash<QString, QList<OrivexComponent>>;

// Each response becomes one message carrying only its text: the message row
// shows the text itself, so a component holding the same text would show the
// answer twice. A response with typed values (a recorded record list) goes to
// the kit's own mapper. An inform queued with components of its own carries
// them, in order, as the platform's type definitions map an answer into
// several components.
class PreviewTypeMapping : public TypeMapping {
public:
    // The queued components are shared, not copied: an inform queued long after this mapper was
    // made is still found, because queueInform() writes into the same hash.
    PreviewTypeMapping(std::shared_ptr<TypeMapping> kitMapper, std::shared_ptr<const QueuedComponents> queued)
        : m_kitMapper(std::move(kitMapper))
        , m_queued(std::move(queued)) {}

    QCoro::Task<std::optional<OrivexMessage>> map(OrivexResponse response, QList<QVariant> unused) override {
        const auto typed = response.componentRepresentables();
        // An empty list of typed values counts as none. When there are typed values the kit's
        // mapper makes the whole message, and the components queued for the inform are not looked
        // up.
        if (typed && !typed->isEmpty())
            co_return co_await m_kitMapper->map(std::move(response), std::move(unused));
        OrivexMessage message;
        message.responseId = response.originEventId;
        message.message = response.message.message();
        message.state = OrivexMessageState::initializing();
        // An inform without components of its own has no entry in the hash; value() then gives an
        // empty list and adds nothing to it.
        if (const auto* inform = response.message.asInform())
            message.components = m_queued->value(inform->id);
        // Cited sources, the feedback id and the service's content flag
        // travel as the kit's mapper passes them on.
        if (const auto* inform = response.message.asInform();
            inform && inform->citedReferences && !inform->citedReferences->isEmpty())
            message.properties.insert(u"citations"_s, QVariant::fromValue(*inform->citedReferences));
        // An empty feedback id is treated like a missing one, so the property is either absent or
        // holds a usable text.
        if (const auto feedbackId = response.feedbackId(); feedbackId && !feedbackId->isEmpty())
            message.properties.insert(u"feedbackId"_s, *feedbackId);
        message.properties.insert(u"isContentSafe"_s, response.isContentSafe());
        message.timestamp = nowMilliseconds();
        co_return message;
    }

private:
    std::shared_ptr<TypeMapping> m_kitMapper;
    std::shared_ptr<const QueuedComponents> m_queued;
};

// The host's navigation: keeps the address of every link it is sent to.
class PreviewLinkNavigation : public Kestrin::Navigation {
public:
    // The client's configuration and the view model both hold this navigation and may keep it
    // longer than the preview lives, so the preview is held by a QPointer that turns null with it.
    explicit PreviewLinkNavigation(OrivexChatPreview* preview)
        : m_preview(preview) {}
    // The cast gives null for a destination that is not a link; such a destination is dropped
    // without a record.
    void go(Kestrin::DestinationPtr to) override {
        const auto link = std::dynamic_pointer_cast<const Kestrin::Link>(to);
        if (m_preview && link)
            m_preview->recordLink(link->url.toString());
    }

private:
    QPointer<OrivexChatPreview> m_preview;
};

// Holds back the preview's record data while `held`: every request waits for
// the release.
struct RecordGate {
    bool held = false;
    // One promise per hold. It is started when the hold begins and finished when it ends, so all
    // requests waiting on its future go on together.
    std::shared_ptr<QPromise<void>> release;
};

// The kit's mock records and object descriptions (what a record card waits
// for before it shows its fields), held back while the gate is.
class PreviewDataProvider : public MockDataProvider {
public:
    explicit PreviewDataProvider(std::shared_ptr<RecordGate> gate)
        : m_gate(std::move(gate)) {}

    QCoro::Task<OrivexRecordRepresentation> record(QString objectType, QString recordId, QStringList fields,
                                                   OrivexCachePolicy cachePolicy,
                                                   std::optional<QString> transactionId) override {
        // The gate is copied into the call before the first suspension. After this line no member
        // may be used, since the provider can be destroyed while the request waits.
        co_await passGate(m_gate);
        // This provider may be gone by now; the mock data keep no state, so
        // a provider of the call's own reads them.
        MockDataProvider data;
        co_return co_await data.record(std::move(objectType), std::move(recordId), std::move(fields),
                                       cachePolicy, std::move(transactionId));
    }

    QCoro::Task<OrivexObjectRepresentation> objectInfo(QString objectType, OrivexCachePolicy cachePolicy,
                                                       std::optional<QString> transactionId) override {
        // The same rule as in record(): past the gate, only the arguments and a local provider are
        // used.
        co_await passGate(m_gate);
        MockDataProvider data;
        co_return co_await data.objectInfo(std::move(objectType), cachePolicy, std::move(transactionId));
    }

private:
    // Static, with the gate taken by value, so the waiting coroutine owns what it needs and does
    // not depend on the provider.
    static QCoro::Task<> passGate(std::shared_ptr<RecordGate> gate) {
        // The gate is looked at once, on arrival. A request that has passed is not stopped by a
        // later hold, and one that waits keeps the future of the hold it met, even if a new hold
        // follows.
        if (gate->held && gate->release)
            co_await gate->release->future();
    }

    std::shared_ptr<RecordGate> m_gate;
};

// The preview's dictation: refuses the microphone, finds none to use, or
// hears a fixed text.
class PreviewTranscriber : public OrivexSpeechTranscriber {
public:
    explicit PreviewTranscriber(QString heard)
        : m_heard(std::move(heard)) {}
    // The words "refused" and "unavailable" select the two failures; any other text is what was
    // heard. A failure reports through the completion alone and leaves the delegate untouched. A
    // success sets the transcribing state and the transcript first, then completes with a null
    // exception pointer, meaning no error; the transcribing state stays on until
    // stopTranscribing().
    void startTranscribing(Completion completion) override {
        if (m_heard == u"refused"_s) {
            completion(std::make_exception_ptr(OrivexDeviceHardwareAuthorizationError(
                OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess)));
            return;
        }
        if (m_heard == u"unavailable"_s) {
            completion(
                std::make_exception_ptr(SpeechRecognizerError(SpeechRecognizerError::Case::micUnavailable)));
            return;
        }
        if (auto* d = delegate()) {
            d->setIsTranscribing(true);
            d->setTranscript(m_heard);
        }
        completion(nullptr);
    }
    void stopTranscribing() override {
        if (auto* d = delegate())
            d->setIsTranscribing(false);
    }
    // Gives null once the delegate's owner has let it go, so callers check it each time. The raw
    // pointer does not keep the delegate alive.
    OrivexSpeechTranscriberDelegate* delegate() const override { return m_delegate.lock().get(); }
    void setDelegate(std::weak_ptr<OrivexSpeechTranscriberDelegate> delegate) override {
        m_delegate = std::move(delegate);
    }

private:
    QString m_heard;
    std::weak_ptr<OrivexSpeechTranscriberDelegate> m_delegate;
};

// A loopback port where nothing listens: the kit's own REST requests fail
// at once and never leave the machine.
const QString kPreviewInstance = u"http://127.0.0.1:9"_s;

} // namespace

// The members are initialised in the order they stand: the record gate must stay above the data
// provider, whose initialiser passes it on.
struct OrivexChatPreview::Private {
    std::shared_ptr<InProcessServiceProvider> provider;
    std::unique_ptr<OrivexClient> client;
    OrivexConversationPtr conversation;
    // Counts the complete pairs of question and answer in the script; playNext() compares the
    // finished answers with it.
    int expectedAnswers = 0;
    // Set before the script goes out and not reset, so the script is sent once however often the
    // conversation reports a change.
    bool scriptSent = false;
    std::shared_ptr<RecordGate> recordGate = std::make_shared<RecordGate>();
    std::shared_ptr<OrivexDataProviding> dataProvider = std::make_shared<PreviewDataProvider>(recordGate);
    std::shared_ptr<QueuedComponents> queuedComponents = std::make_shared<QueuedComponents>();
};

// The timer has this object as its context, so a preview destroyed before the event loop turns
// does not start.
OrivexChatPreview::OrivexChatPreview(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>()) {
    // Properties set in QML arrive before the event loop runs again.
    QTimer::singleShot(0, this, [this] { start(); });
}

// The order matters. The view model goes first because its agent-switch callback holds a bare
// pointer to the client; then the conversation is released, and the client that registered it goes
// last.
OrivexChatPreview::~OrivexChatPreview() {
    delete m_viewModel;
    m_viewModel = nullptr;
    d->conversation.reset();
    d->client.reset();
}

// start() reads the scenario once, so it has to be set before the event loop first runs; a later
// change emits the signal but does not alter the running conversation.
void OrivexChatPreview::setScenario(const QString& scenario) {
    if (m_scenario == scenario)
        return;
    m_scenario = scenario;
    Q_EMIT scenarioChanged();
}

// A flat list of alternating questions and answers. playNext() reads it once, when the
// conversation is first active.
void OrivexChatPreview::setScript(const QStringList& script) {
    if (m_script == script)
        return;
    m_script = script;
    Q_EMIT scriptChanged();
}

void OrivexChatPreview::setAgents(const QVariantList& agents) {
    if (m_agents == agents)
        return;
    m_agents = agents;
    Q_EMIT agentsChanged();
}

// Read in setReady(), not in start(), so suggestions set while the script is still playing are
// shown too.
void OrivexChatPreview::setSuggestions(const QStringList& suggestions) {
    if (m_suggestions == suggestions)
        return;
    m_suggestions = suggestions;
    Q_EMIT suggestionsChanged();
}

void OrivexChatPreview::setEnded(bool ended) {
    if (m_ended == ended)
        return;
    m_ended = ended;
    Q_EMIT endedChanged();
}

void OrivexChatPreview::setDictation(const QString& dictation) {
    if (m_dictation == dictation)
        return;
    m_dictation = dictation;
    Q_EMIT dictationChanged();
}

void OrivexChatPreview::setCardScript(const QStringList& script) {
    if (m_cardScript == script)
        return;
    m_cardScript = script;
    Q_EMIT cardScriptChanged();
}

// Works through a QPointer because the preview may be destroyed at any co_await; after each one
// the pointer is checked before it is used again. The cards are asked one after another, the next
// only when the last has stopped loading.
QCoro::Task<> OrivexChatPreview::askCards(QPointer<OrivexChatPreview> self) {
    // Steps over pairs of question and answer; a last question without an answer is left out. With
    // five entries the loop runs for 0 and 2 and stops at 4, since 4 + 1 is not below 5.
    for (qsizetype i = 0; self && i + 1 < self->m_cardScript.size(); i += 2) {
        // The answer is queued before its question is sent, so it is already there when the
        // service receives the query.
        self->d->provider->lastService()->queueAnswer(
            InProcessOrivexService::textAnswer(self->m_cardScript.at(i + 1)));
        OrivexResponseCard* card = co_await self->m_cardManager->sendQueryAndCreateCard(
            self->m_cardScript.at(i), i == 0 ? CardDisplayMode::Collapsible : CardDisplayMode::Fixed);
        if (!self)
            co_return;
        // No card, or one that has already finished, needs no waiting and leads straight to the
        // next pair.
        if (card && card->isLoading()) {
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(50);
            // The preview is tested before the card: the card may be gone together with the
            // preview, and its pointer must not be touched then.
            while (self && card->isLoading()) {
                // Awaiting a timer that is not running returns at once, and a single-shot timer
                // stops when it fires. It is therefore started again for each 50 ms round; without
                // that the loop would spin without giving the card a chance to load.
                wait.start(50);
                co_await wait;
            }
        }
    }
    if (self)
        self->setReady();
}

// Collects from all services, not just the shown one, so what was said to an earlier agent stays
// in the list after a switch. Empty before start().
QStringList OrivexChatPreview::sentUtterances() const {
    QStringList texts;
    if (!d->provider)
        return texts;
    for (const auto& service : d->provider->services()) {
        for (const OrivexUtterance& utterance : service->utterances())
            texts.append(utterance.utterance);
    }
    return texts;
}

// Finds the service behind the conversation on screen. The search runs from the newest back, so
// with services for agents A, B and A again, and A shown, the third is returned. Without a current
// agent or a match the last service stands in, and before start() the result is null.
std::shared_ptr<InProcessOrivexService> OrivexChatPreview::shownService() const {
    if (!d->provider)
        return nullptr;
    const QString agentId = m_viewModel ? m_viewModel->agentSelection()->currentAgentId() : QString();
    const auto& services = d->provider->services();
    for (auto it = services.rbegin(); !agentId.isEmpty() && it != services.rend(); ++it) {
        if ((*it)->agentId() == agentId)
            return *it;
    }
    return d->provider->lastService();
}

bool OrivexChatPreview::holdRecords() const {
    return d->recordGate->held;
}

// Each hold gets a new promise, since a finished one cannot hold anything back again.
void OrivexChatPreview::setHoldRecords(bool hold) {
    RecordGate& gate = *d->recordGate;
    if (gate.held == hold)
        return;
    // The flag changes before the promise is finished, so a request made by one that has just been
    // released passes the gate.
    gate.held = hold;
    if (hold) {
        gate.release = std::make_shared<QPromise<void>>();
        gate.release->start();
    } else if (gate.release) {
        gate.release->finish();
        gate.release.reset();
    }
    Q_EMIT holdRecordsChanged();
}

// Returns true only when the answer has been queued. The name must be among the listed recordings
// before it becomes part of a resource path, and decoding comes before queueing, so events that
// cannot be decoded leave the queue as it was.
bool OrivexChatPreview::queueRecording(const QString& name) {
    const auto service = shownService();
    if (!service || !SimulatedOrivexService::availableMockNames().contains(name))
        return false;
    QFile file(u":/simulated/"_s + name + u".json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    try {
        service->queueAnswer(InProcessOrivexService::eventsAnswer(decodeEvents(file.readAll()), false));
    } catch (const std::exception& error) {
        qWarning("Preview recording %s refused: %s", qPrintable(name), error.what());
        return false;
    }
    return true;
}

// Each title gets an id of its own, so two options with the same title remain distinct. An empty
// list is passed on as well, as no options.
void OrivexChatPreview::offerBotOptions(const QStringList& titles) {
    const auto service = shownService();
    if (!service)
        return;
    QList<BotOption> options;
    for (const QString& title : titles)
        options.append(BotOption{QUuid::createUuid().toString(QUuid::WithoutBraces), title});
    service->setBotOptions(std::move(options));
}

QStringList OrivexChatPreview::botOptionReplies() const {
    QStringList titles;
    const auto service = shownService();
    if (!service)
        return titles;
    for (const BotOption& option : service->botOptionReplies())
        titles.append(option.title);
    return titles;
}

void OrivexChatPreview::queueAnswer(const QString& text) {
    if (const auto service = shownService())
        service->queueAnswer(InProcessOrivexService::textAnswer(text));
}

// Queues a default-constructed answer instead of leaving the queue alone, so the silence has its
// own place in order among the other queued answers.
void OrivexChatPreview::queueSilence() {
    if (const auto service = shownService())
        service->queueAnswer(InProcessOrivexService::Answer{});
}

// Hands the events of a text answer to replay(), so nothing joins the queue and the answers
// already waiting there keep their order.
void OrivexChatPreview::answerNow(const QString& text) {
    if (const auto service = shownService())
        service->replay(InProcessOrivexService::textAnswer(text).events, true);
}

// Turns the maps into link citations in the order given, whatever type a map names. A map with a
// value and "inline" [12, 40], standing first, becomes "citation-0" with two locations. map()
// later copies the list into the message's properties, unless it is empty.
void OrivexChatPreview::queueCitedAnswer(const QString& text, const QVariantList& citations) {
    const auto service = shownService();
    if (!service)
        return;
    InformMessage inform;
    inform.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    inform.feedbackId = u"feedback-"_s + inform.id;
    inform.isContentSafe = true;
    inform.message = text;
    inform.result = QList<SourceTypeMessage>{};
    QList<CitedReference> references;
    for (qsizetype i = 0; i < citations.size(); ++i) {
        const QVariantMap map = citations.at(i).toMap();
        CitedReference reference;
        reference.id = u"citation-"_s + QString::number(i);
        reference.type = CitedReference::CitedReferenceType::link;
        reference.value = map.value(u"value"_s).toString();
        // The label is set only when the key is there, so a missing label stays different from an
        // empty one.
        if (map.contains(u"label"_s))
            reference.label = map.value(u"label"_s).toString();
        QList<InlineReferenceMetadata> locations;
        for (const QVariant& location : map.value(u"inline"_s).toList())
            locations.append(InlineReferenceMetadata{location.toLongLong()});
        // Without offsets the metadata stays unset instead of becoming an empty list.
        if (!locations.isEmpty())
            reference.inlineMetadata = locations;
        references.append(reference);
    }
    inform.citedReferences = references;
    service->queueAnswer(InProcessOrivexService::messagesAnswer(
        {inform, EndOfTurnMessage{QUuid::createUuid().toString(QUuid::WithoutBraces), std::nullopt}}));
}

void OrivexChatPreview::queueTypedValue(const QString& flarionType, const QJsonValue& value,
                                        const QString& text) {
    if (const auto service = shownService())
        service->queueAnswer(InProcessOrivexService::typedValueAnswer(flarionType, value, text));
}

// Builds one inform from the keys present in the map. Each check that fails logs a warning and
// returns before the queueAnswer() at the end, so the service receives the complete inform or
// nothing.
void OrivexChatPreview::queueInform(const QVariantMap& map) {
    const auto service = shownService();
    if (!service)
        return;
    InformMessage inform;
    inform.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (map.value(u"rated"_s).toBool())
        inform.feedbackId = u"feedback-"_s + inform.id;
    // Content counts as safe unless the map says otherwise.
    inform.isContentSafe = map.value(u"contentSafe"_s, true).toBool();
    inform.message = map.value(u"message"_s).toString();
    QList<SourceTypeMessage> results;
    if (map.contains(u"component"_s)) {
        const QVariantMap component = map.value(u"component"_s).toMap();
        const auto value = JSEncodableValue::from(component.value(u"properties"_s));
        if (!value) {
            qWarning("Preview inform refused: its component's properties are no JSON value");
            return;
        }
        // The component travels as a typed value whose type is the definition behind a fixed
        // prefix: the definition "acme/card" becomes "zorb/acme/card".
        results.append(SourceTypeMessage(u"zorb/"_s + component.value(u"definition"_s).toString(),
                                         std::nullopt, *value));
    }
    // These components do not travel through the service. They wait in the shared hash under the
    // inform's id until the type mapping meets an inform with that id.
    if (map.contains(u"components"_s)) {
        QList<OrivexComponent> components;
        for (const QVariant& entry : map.value(u"components"_s).toList()) {
            const QVariantMap component = entry.toMap();
            const QString definition = component.value(u"definition"_s).toString();
            if (definition.isEmpty()) {
                qWarning("Preview inform refused: a component has no definition");
                return;
            }
            components.append(OrivexComponent{
                QUuid::createUuid(), definition, component.value(u"properties"_s).toMap(), {}});
        }
        // Must come before the answer is queued, or the mapping could run without finding the
        // components. The list keeps the order of the map.
        d->queuedComponents->insert(inform.id, components);
    }
    // Typed values are appended after the single component, so when both keys are given the
    // component comes first in the result.
    for (const QVariant& entry : map.value(u"typedValues"_s).toList()) {
        const QVariantMap typed = entry.toMap();
        const auto value = JSEncodableValue::from(typed.value(u"value"_s));
        if (!value) {
            qWarning("Preview inform refused: a typed value is no JSON value");
            return;
        }
        results.append(SourceTypeMessage(typed.value(u"type"_s).toString(), std::nullopt, *value));
    }
    inform.result = results;
    service->queueAnswer(InProcessOrivexService::messagesAnswer(
        {inform, EndOfTurnMessage{QUuid::createUuid().toString(QUuid::WithoutBraces), std::nullopt}}));
}

// Reaches only the service shown at the time of the call; one made later, for example by an agent
// switch, needs a call of its own.
void OrivexChatPreview::setEventDelay(int milliseconds) {
    if (const auto service = shownService())
        service->setEventDelay(milliseconds);
}

// Replays the form at once, without a question before it. The map is parsed first: if that throws,
// nothing is replayed and the result is false.
bool OrivexChatPreview::receiveForm(const QVariantMap& form) {
    const auto service = shownService();
    if (!service)
        return false;
    FormMessage message;
    message.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        message.form = fromJson<ZorbForm>(QJsonObject::fromVariantMap(form), u"form"_s);
    } catch (const std::exception& error) {
        qWarning("Preview form refused: %s", error.what());
        return false;
    }
    service->replay(InProcessOrivexService::messagesAnswer({message}).events);
    return true;
}

// Walks from the newest row to the oldest and returns the first form that has content for a sheet.
// Rows without form data, or with data but no such content, are skipped; null when none is left.
QObject* OrivexChatPreview::latestFormData() const {
    MessageListModel* rows = m_viewModel ? m_viewModel->displayMessages() : nullptr;
    if (!rows)
        return nullptr;
    for (int i = rows->count() - 1; i >= 0; --i) {
        ConversationUIMessageViewModel* row = rows->viewModelAt(i);
        ChatMessageFormData* form = row ? row->formData() : nullptr;
        if (form && form->contentForSheet())
            return form;
    }
    return nullptr;
}

void OrivexChatPreview::start() {
    if (m_started)
        return;
    m_started = true;
    d->provider = std::make_shared<InProcessServiceProvider>();
    QList<AgentInfo> agents;
    for (const QVariant& value : std::as_const(m_agents)) {
        const QVariantMap map = value.toMap();
        // An agent without the key has no description; an empty text is one.
        const std::optional<QString> description =
            map.contains(u"description"_s) ? std::optional<QString>(map.value(u"description"_s).toString())
                                           : std::nullopt;
        agents.append(AgentInfo(u"employee"_s, map.value(u"agentId"_s).toString(), description,
                                map.value(u"label"_s).toString(), map.value(u"isDefault"_s).toBool(), false,
                                false));
    }
    // An empty list leaves the provider's own agents alone, and the conversation then starts with
    // a fixed agent id.
    if (!agents.isEmpty())
        d->provider->setAgents(agents);
    // The configurator has to be in place before the conversation below is started, so that its
    // service is made with the failing call.
    if (m_scenario == u"error"_s) {
        d->provider->setServiceConfigurator([](InProcessOrivexService& service) {
            service.failCall(u"startSession"_s, OrivexError(OrivexError::Kind::RequestFailed, u"offline"_s),
                             100);
        });
    }

    Kestrin::User user;
    user.userId = u"005PREVIEW"_s;
    user.org = Kestrin::Org{u"00DPREVIEW"_s, false};
    user.username = u"preview@example.test"_s;
    user.displayName = u"Preview"_s;
    // The preview's own suggestions stand: no suggestion fetch (it would fail
    // against the closed port and empty them); shown as welcome suggestions.
    QHash<QString, bool> internalFlags{{u"recommendedUtterancesAPI"_s, false},
                                       {u"useWelcomeUtterances"_s, true}};
    // Inserted after the two defaults, so a listed flag wins over them: naming
    // "recommendedUtterancesAPI" here switches it on again.
    for (const QString& flag : std::as_const(m_internalFlags))
        internalFlags.insert(flag, true);
    OrivexFeatureFlagSettings flags(false, false, agents.size() > 1, m_blockMicrophone, false, false,
                                    internalFlags);
    // Null unless links are to be recorded. The configuration and the view model share the one
    // instance, so a link from either side lands in the same list.
    const Kestrin::NavigationPtr navigation =
        m_recordNavigation ? std::make_shared<PreviewLinkNavigation>(this) : nullptr;
    // The data provider passed here is also given to the view model below, so a single gate holds
    // back the record requests of both.
    OrivexConfiguration configuration(user, std::nullopt, nullptr, false, kPreviewInstance, d->dataProvider,
                                      nullptr, nullptr, flags, std::nullopt, nullptr, navigation, nullptr,
                                      nullptr, nullptr, nullptr, std::nullopt, false, std::nullopt);
    OrivexClient::Options options;
    options.serviceProvider = d->provider;
    // The factory captures the hash itself, not the preview, so a mapper made later, or one that
    // outlives the preview, still has it. The kit's default mapper is built inside for the typed
    // values.
    options.typeMapperFactory =
        [queued = std::shared_ptr<const QueuedComponents>(d->queuedComponents)](
            std::shared_ptr<TypeMappingAPI> api, std::shared_ptr<FollowUpActionsAPI> followUps,
            OrivexInstrumentationHandlerPtr instrumentation) -> std::shared_ptr<TypeMapping> {
        return std::make_shared<PreviewTypeMapping>(
            ConversationService::defaultTypeMapperFactory()(std::move(api), std::move(followUps),
                                                            std::move(instrumentation)),
            queued);
    };
    auto credentials = std::make_shared<StaticCredentialProvider>(
        QMap<QString, QString>{{u"Authorization"_s, u"Bearer p"_s}});
    d->client = std::make_unique<OrivexClient>(credentials, OrivexMode::fullConfig(configuration), nullptr,
                                               nullptr, std::move(options));
    // The first agent in the list is used, even when another one is marked as the default.
    const std::optional<QString> agentId = agents.isEmpty() ? std::optional<QString>(u"preview-agent"_s)
                                                            : std::optional<QString>(agents.first().agentId);
    const std::optional<QString> sessionId =
        m_sessionId.isEmpty() ? std::nullopt : std::optional<QString>(m_sessionId);
    d->conversation =
        d->client->registeredConversation(*d->client->startOrivexConversation(agentId, sessionId));

    ConversationUIContainerViewModel::Creation creation;
    creation.conversation = d->conversation;
    creation.flags = flags;
    creation.user = user;
    creation.conversationService = d->client->conversationService();
    creation.dataProvider = d->dataProvider;
    creation.navigation = navigation;
    // In the "loading" scenario the view model is told not to activate the conversation.
    creation.activate = m_scenario != u"loading"_s;
    // qmlEngine() gives null for a preview that was not created by QML.
    creation.viewEngine = qmlEngine(this);
    if (!m_dictation.isEmpty())
        creation.speechRecognizer = std::make_shared<PreviewTranscriber>(m_dictation);
    OrivexClient* client = d->client.get();
    creation.onAgentSwitch = [client](QString id) -> QCoro::Task<OrivexConversationPtr> {
        // The inner function captures nothing and receives the client and the id as arguments,
        // which are copied into the coroutine. A capture would belong to the lambda object, which
        // may be gone when the coroutine resumes.
        return [](OrivexClient* owner, QString agent) -> QCoro::Task<OrivexConversationPtr> {
            co_return owner->registeredConversation(*owner->startOrivexConversation(agent));
        }(client, std::move(id));
    };
    m_viewModel = ConversationUIContainerViewModel::create(std::move(creation));
    Q_EMIT viewModelChanged();

    // These scenarios do not connect playNext(), so no script is sent and a timer alone makes the
    // preview ready: after 200 ms for "error", on the next turn of the event loop for "loading".
    if (m_scenario == u"loading"_s || m_scenario == u"error"_s) {
        QTimer::singleShot(m_scenario == u"error"_s ? 200 : 0, this, [this] { setReady(); });
        return;
    }
    OrivexConversation* conversation = d->conversation.get();
    connect(conversation, &AgentConversation::conversationStateChanged, this, [this] { playNext(); });
    connect(conversation, &OrivexConversation::messagesChanged, this, [this] { playNext(); });
    connect(conversation, &OrivexConversation::messagesChanged, this,
            &OrivexChatPreview::sentUtterancesChanged);
    // The conversation may already be active by now, with no further signal to come, so the first
    // step is also taken directly.
    playNext();
}

// Runs again on every state or message change until the preview is ready, and works out from the
// conversation each time how far it has come.
void OrivexChatPreview::playNext() {
    if (m_ready || !d->conversation)
        return;
    if (d->conversation->conversationState() != OrivexConversationState::Active && !d->scriptSent)
        return;
    if (!d->scriptSent) {
        // Set before anything is sent, because sending a text can change the messages and call
        // this method again from within.
        d->scriptSent = true;
        const auto service = d->provider->lastService();
        // All answers are queued before the first question goes out, so the expected count is
        // complete if this method is entered again. The loop below also sends a last question
        // without an answer: "Hi", "Hello", "Bye" queues one answer and sends two texts.
        for (qsizetype i = 0; i + 1 < m_script.size(); i += 2) {
            InProcessOrivexService::TextAnswerOptions options;
            options.progressText = std::nullopt;
            options.chunkLength = 0;
            service->queueAnswer(InProcessOrivexService::textAnswer(m_script.at(i + 1), options));
            ++d->expectedAnswers;
        }
        for (qsizetype i = 0; i < m_script.size(); i += 2)
            d->conversation->sendText(m_script.at(i));
    }
    if (!m_cardScript.isEmpty()) {
        // The card manager doubles as the mark that the cards have been asked for, so later
        // changes do not ask again. With a card script the answers are not counted; askCards()
        // makes the preview ready.
        if (!m_cardManager && d->conversation->conversationState() == OrivexConversationState::Active) {
            m_cardManager = new OrivexResponseCardManager(this);
            ConversationUIContainerViewModel::Creation creation;
            creation.conversation = d->conversation;
            creation.showTopBar = false;
            creation.conversationService = d->client->conversationService();
            m_cardManager->setViewModel(
                ConversationUIContainerViewModel::create(std::move(creation), m_cardManager));
            Q_EMIT cardManagerChanged();
            // The returned task is dropped on purpose: the coroutine starts at once and carries on
            // by itself after its first suspension.
            askCards(this);
        }
        return;
    }
    int finished = 0;
    for (const OrivexMessage& message : d->conversation->messages()) {
        if (!message.isUserMessage && message.state.kind == OrivexMessageState::Kind::Finished)
            ++finished;
    }
    // At least, not exactly: finished messages beyond the script's answers count as well. An empty
    // script expects 0, so the preview is ready as soon as the conversation is active.
    if (finished >= d->expectedAnswers &&
        d->conversation->conversationState() == OrivexConversationState::Active)
        QTimer::singleShot(0, this, [this] { setReady(); });
}

void OrivexChatPreview::recordLink(const QString& url) {
    m_openedLinks.append(url);
    Q_EMIT openedLinksChanged();
}

// Delivers the suggestions, then the ended notice, and turns ready one event-loop turn later, so
// whoever waits for readyChanged() finds both applied.
void OrivexChatPreview::setReady() {
    if (m_ready)
        return;
    // The conversation's callback may be unset, and calling an empty one would throw, so it is
    // tested first.
    if (m_viewModel && !m_suggestions.isEmpty() && d->conversation && d->conversation->onUtterancesReceived())
        d->conversation->onUtterancesReceived()(m_suggestions);
    if (m_viewModel && m_ended)
        m_viewModel->setShowConversationEndedMessage(true);
    // Let the suggestions' hop to the view model land first.
    QTimer::singleShot(0, this, [this] {
        m_ready = true;
        Q_EMIT readyChanged();
    });
}

} // namespace Orivex
