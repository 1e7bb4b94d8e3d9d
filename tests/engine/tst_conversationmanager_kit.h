#pragma once

// Shared fixtures of the conversation-manager tests: a harness that wires a
// manager to an in-process agent service and the test kit's FakeTypeMapping
// (one message per response, keyed by the response's origin event id, state
// initializing) and records every callback.

#include "agentservice/inprocess/InProcessOrivexService.h"
#include "core/OrivexDebugSettingsModel.h"
#include "core/OrivexMessageStore.h"
#include "engine/ConversationManager.h"
#include "logging/Logger.h"
#include "support/Await.h"
#include "support/FakeTypeMapping.h"
#include "typemapping/TypeMapping.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <functional>
#include <memory>

namespace ManagerTestKit {

using namespace Orivex;
using namespace OrivexService;
using namespace Qt::StringLiterals;
using InternalFlags = QHash<QString, bool>;

struct Received {
    std::optional<OrivexMessage> message;
    bool turnEnds = false;
};

inline OrivexFeatureFlagSettings flags(InternalFlags internal = {}) {
    return OrivexFeatureFlagSettings(false, false, false, false, false, false, std::move(internal));
}

// Wires a manager as the registry and the conversation would and records
// what reaches its callbacks, in order.
class Harness {
public:
    std::shared_ptr<InProcessOrivexService> service = std::make_shared<InProcessOrivexService>(u"agent-1"_s);
    std::shared_ptr<InProcessOrivexService> simulated;
    std::shared_ptr<FakeTypeMapping> mapper = std::make_shared<FakeTypeMapping>();
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<Kestrin::MemoryLogger> logger = std::make_shared<Kestrin::MemoryLogger>();

    QList<Received> received;
    QList<OrivexMessage> updated;
    QList<OrivexMessageChanges> updateChanges;
    QList<OrivexEvent> systemEvents;
    QList<OrivexEvent> statusEvents;
    QList<OrivexEvent> deliveryEvents;
    QList<StreamingStatus> statuses;
    QList<bool> loading;
    QList<QStringList> utterances;
    // Every delivered message in order, new or updated.
    QList<OrivexMessage> delivered;

    std::shared_ptr<ConversationManager> manager;

    explicit Harness(std::function<void(ConversationManager::Configuration&)> configure = {}) {
        ConversationManager::Configuration configuration;
        configuration.agentId = u"agent-1"_s;
        configuration.typeMapper = mapper;
        configuration.messageStore = store;
        configuration.logger = logger;
        configuration.instanceURL = u"https://example.test"_s;
        configuration.orivexService = service;
        // Every chunk's update goes out as its chunk is handled, so that what
        // a test counts does not hang on how long a mapping happened to take;
        // the tests of the coalescing turn the spacing on.
        configuration.chunkUpdateSpacing = 0;
        if (configure)
            configure(configuration);
        simulated = std::dynamic_pointer_cast<InProcessOrivexService>(configuration.simulatedOrivexService);
        manager = ConversationManager::create(std::move(configuration));
        manager->observeMockChunkedResponse();
        manager->subscribeToEvents();
        install();
    }

    ~Harness() {
        // The manager goes first: nothing may call into the recorders after.
        manager.reset();
    }

    // The recorders listen to the manager's signals; the connections die
    // with the manager, which goes before the recorders.
    void install() {
        using Events = ConversationManagerEvents;
        Events* const events = manager->events();
        QObject::disconnect(events, nullptr, nullptr, nullptr);
        QObject::connect(events, &Events::messageReceived, events,
                         [this](std::optional<OrivexMessage> message, bool turnEnds) {
                             if (message)
                                 delivered.append(*message);
                             received.append(Received{std::move(message), turnEnds});
                         });
        QObject::connect(events, &Events::messageUpdated, events,
                         [this](OrivexMessage message, OrivexMessageChanges changes) {
                             delivered.append(message);
                             updated.append(std::move(message));
                             updateChanges.append(changes);
                         });
        QObject::connect(events, &Events::systemEventReceived, events,
                         [this](OrivexEvent event) { systemEvents.append(std::move(event)); });
        QObject::connect(events, &Events::statusEventReceived, events,
                         [this](OrivexEvent event) { statusEvents.append(std::move(event)); });
        QObject::connect(events, &Events::deliveryStatusEventReceived, events,
                         [this](OrivexEvent event) { deliveryEvents.append(std::move(event)); });
        QObject::connect(events, &Events::statusUpdated, events,
                         [this](StreamingStatus status) { statuses.append(status); });
        QObject::connect(events, &Events::utterancesLoadingChanged, events,
                         [this](bool value) { loading.append(value); });
        QObject::connect(events, &Events::utterancesReceived, events,
                         [this](QStringList list) { utterances.append(std::move(list)); });
    }

    void start(std::optional<QString> sessionId = std::nullopt) {
        awaitTask(manager->startSession(sessionId));
    }

    void sendText(const QString& text) {
        awaitTask(manager->sendRequest(AbstractRequestMessage::Text(OrivexTextMessage{text}), std::nullopt));
    }

    // Waits until the service has sent everything and the manager has handled
    // it, then lets queued status updates and utterance refreshes run.
    bool settle(int timeoutMs = 5000) {
        const bool done = spinUntil(
            [this] {
                return service->pendingEventCount() == 0 &&
                       (!simulated || simulated->pendingEventCount() == 0) &&
                       manager->pendingEventCount() == 0;
            },
            timeoutMs);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return done;
    }

    std::optional<OrivexMessage> stored(const QString& responseId) {
        return awaitTask(store->message(responseId));
    }
};

inline OrivexEvent streamEvent(const AbstractResponseMessage& message, qint64 offset = 0,
                               const QString& origin = u"origin-1"_s) {
    return OrivexEvent(nowMilliseconds(), origin, u"trace-1"_s, offset, message);
}

// One piece of the typed value of the answer "answer-1", at `offset`.
inline FlarionChunkMessage typedChunk(const QString& type, const QString& piece, qint64 offset) {
    FlarionChunkMessage chunk;
    chunk.id = u"answer-1"_s;
    chunk.flarionType = type;
    chunk.value = JSEncodableValue::string(piece);
    chunk.offset = offset;
    return chunk;
}

inline QString textOf(const OrivexMessage& message) {
    return message.message.value_or(QString());
}

inline const OrivexComponent* componentNamed(const OrivexMessage& message, const QString& definition) {
    for (const OrivexComponent& component : message.components) {
        if (component.definition == definition)
            return &component;
    }
    return nullptr;
}

} // namespace ManagerTestKit
