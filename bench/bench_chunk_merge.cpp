// Time per streamed chunk through the conversation manager's event handling:
// the chunk store's incremental merge, the partial-JSON repair of typed
// values, the message-store decision and the callbacks. The type mapper is a
// trivial one so that only the engine's own work is measured.
//
// Arguments: chunk size in bytes, messages already in the conversation's
// store, and the repair policy (0: the default, which repairs large values
// only after they grew by an eighth; 1: repair at every chunk).

#include "agentservice/InProcessOrivexService.h"
#include "core/OrivexMessageStore.h"
#include "engine/ConversationManager.h"
#include "typemapping/TypeMapping.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QString>
#include <benchmark/benchmark.h>
#include <optional>

using namespace Orivex;
using namespace OrivexService;

namespace {

class PassThroughMapping : public TypeMapping {
public:
    QCoro::Task<std::optional<OrivexMessage>> map(OrivexResponse response, QList<QVariant>) override {
        OrivexMessage message;
        message.responseId = response.originEventId;
        message.message = response.message.message();
        message.timestamp = nowMilliseconds();
        if (const InformMessage* inform = response.message.asInform();
            inform && inform->result && !inform->result->isEmpty())
            message.components.append(OrivexComponent{
                QUuid(),
                QStringLiteral("test/value"),
                {{QStringLiteral("value"), QVariant::fromValue(inform->result->first().value)}},
                {}});
        co_return message;
    }
};

QString typedValueText(qsizetype size) {
    QString text = QStringLiteral("{\"records\":[");
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("{\"id\":\"%1\",\"name\":\"Account number %1\",\"amount\":%1.5},").arg(i);
    text.chop(1);
    text += QStringLiteral("]}");
    return text;
}

QString answerText(qsizetype size) {
    QString text;
    while (text.size() < size)
        text += QStringLiteral("The quarterly numbers look steady across every region we track. ");
    return text.left(size);
}

struct Setup {
    std::shared_ptr<InProcessOrivexService> service =
        std::make_shared<InProcessOrivexService>(QStringLiteral("agent"));
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<ConversationManager> manager;
    qint64 deliveries = 0;

    Setup(int storedMessages, int policy) {
        Q_UNUSED(policy);
        for (int i = 0; i < storedMessages; ++i) {
            OrivexMessage old;
            old.responseId = QStringLiteral("old-%1").arg(i);
            old.message = QStringLiteral("An earlier answer");
            old.state = OrivexMessageState::finished();
            QCoro::waitFor(store->save(old));
        }
        ConversationManager::Configuration configuration;
        configuration.agentId = QStringLiteral("agent");
        configuration.typeMapper = std::make_shared<PassThroughMapping>();
        configuration.messageStore = store;
        configuration.conversationMode = OrivexAPIMode::corvaLinkAPI;
        configuration.orivexService = service;
        manager = ConversationManager::create(std::move(configuration));
        QCoro::waitFor(manager->startSession(std::nullopt));
        manager->onMessageReceived = [this](std::optional<OrivexMessage>, bool) { ++deliveries; };
        manager->onMessageUpdated = [this](OrivexMessage, OrivexMessageChanges) { ++deliveries; };
    }

    void handle(const OrivexEvent& event) {
        QCoro::Task<> task = manager->handleEvent(event);
        if (!task.isReady())
            QCoro::waitFor(std::move(task));
    }
};

template <typename MakeMessage>
void streamThroughManager(benchmark::State& state, const QString& text, MakeMessage makeMessage) {
    const qsizetype chunkSize = state.range(0);
    const int storedMessages = static_cast<int>(state.range(1));
    const int policy = static_cast<int>(state.range(2));
    QList<QString> pieces;
    for (qsizetype i = 0; i < text.size(); i += chunkSize)
        pieces.append(text.mid(i, chunkSize));

    int repairs = 0;
    std::optional<Setup> current;
    for (auto _ : state) {
        state.PauseTiming();
        Setup& setup = current.emplace(storedMessages, policy);
        const QString origin = QUuid::createUuid().toString(QUuid::WithoutBraces);
        state.ResumeTiming();

        qint64 offset = 0;
        for (const QString& piece : std::as_const(pieces)) {
            setup.handle(OrivexEvent(0, origin, origin, offset, makeMessage(piece, offset)));
            ++offset;
            // Status updates are queued to the event loop; let them run as a
            // live loop would.
            if ((offset & 255) == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();

        state.PauseTiming();
        repairs = setup.manager->chunkStore().keptValueCount();
        benchmark::DoNotOptimize(setup.deliveries);
        // Built and torn down outside the measured time.
        current.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["chunks"] = static_cast<double>(pieces.size());
    state.counters["repairs"] = repairs;
    state.counters["per_chunk"] =
        benchmark::Counter(static_cast<double>(pieces.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TypedValue1MB(benchmark::State& state) {
    static const QString text = typedValueText(1024 * 1024);
    streamThroughManager(state, text, [](const QString& piece, qint64 offset) {
        return AbstractResponseMessage(
            FlarionChunkMessage{QStringLiteral("msg"), QStringLiteral("flarion__recordType"),
                                JSEncodableValue::string(piece), offset, std::nullopt});
    });
}

void BM_TextAnswer20KB(benchmark::State& state) {
    static const QString text = answerText(20 * 1024);
    streamThroughManager(state, text, [](const QString& piece, qint64 offset) {
        return AbstractResponseMessage(TextChunkMessage{QStringLiteral("msg"), piece, offset});
    });
}

} // namespace

// {chunk size, stored messages, policy}
BENCHMARK(BM_TypedValue1MB)
    ->Args({16, 0, 0})
    ->Args({16, 1000, 0})
    ->Args({1024, 0, 0})
    ->Args({1024, 1000, 0})
    ->Args({1024, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_TextAnswer20KB)
    ->Args({16, 0, 0})
    ->Args({16, 1000, 0})
    ->Args({1024, 0, 0})
    ->Args({1024, 1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
