// The chat list while one answer streams: a conversation of N messages (20,
// 200, 2,000) whose last answer streams 500 chunks. Per chunk it reports the
// rows whose view model was built anew, the rows whose view model was
// updated, the model's dataChanged signals, the rows other than the
// streaming one that were announced, and resets. "Notices" follows the
// conversation's precise change notices (the chat screen's path); "Republish"
// runs the full list operation over all N messages on every chunk, as a chat
// screen that republishes its whole message list would.

#include "client/OrivexConversation.h"
#include "messages/MessageListModel.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

// Counts only the timed chunks, indices 1 to 500. Chunk 0 goes in beforehand, so the finished
// answer holds 501 words.
constexpr int kChunks = 500;

// The text of an answer is stored twice, in the message and in its component's value, and each
// call gives that component a new random id. User messages get no component, so code that calls
// components.first() must pass false for user.
OrivexMessage message(const QString& id, const QString& text, bool user, qint64 timestamp) {
    OrivexMessage m;
    m.responseId = id;
    m.message = text;
    m.isUserMessage = user;
    m.state = OrivexMessageState::finished();
    m.timestamp = timestamp;
    if (!user)
        m.components.append(
            OrivexComponent{QUuid::createUuid(), u"marvane/richText"_s, QVariantMap{{u"value"_s, text}}, {}});
    return m;
}

// The signal handler captures this, so an instance must stay where it was built; moving it would
// leave the handler writing to the old address. The model is the connection's context, so
// destroying it ends the counting while the totals stay readable.
struct Conversation {
    QSharedPointer<OrivexConversation> conversation;
    std::unique_ptr<MessageListModel> model;
    qint64 otherRowsAnnounced = 0;
    qint64 dataChangedSignals = 0;
    int streamingRow = -1;

    explicit Conversation(int count) {
        OrivexConversation::Creation creation;
        creation.agentName = u"Bench"_s;
        conversation = OrivexConversation::create(std::move(creation));
        const qint64 start = 1'700'000'000'000;
        // Seeds one message fewer than count, because the streaming answer becomes the last. With
        // 20 that is m-0 to m-18, even numbers from the user, one second apart.
        for (int i = 0; i < count - 1; ++i)
            conversation->applyAgentMessage(
                message(u"m-"_s + QString::number(i),
                        u"Message number "_s + QString::number(i) + u" with a little text to hash."_s,
                        i % 2 == 0, start + i * 1000),
                std::nullopt);
        MessageRowEnvironment environment;
        environment.session = conversation;
        // Built and connected only after the seeding, so the seeded messages add nothing to the
        // signal counts.
        model = std::make_unique<MessageListModel>(conversation, environment);
        QObject::connect(model.get(), &QAbstractItemModel::dataChanged, model.get(),
                         [this](const QModelIndex& first, const QModelIndex& last, const QList<int>&) {
                             ++dataChangedSignals;
                             // Both ends of the range are included: rows 3 to 5 with row 5
                             // streaming count as one signal and two other rows.
                             for (int row = first.row(); row <= last.row(); ++row) {
                                 if (row != streamingRow)
                                     ++otherRowsAnnounced;
                             }
                         });
    }

    // Each chunk carries the whole text so far, not just the addition: index 2 gives three words,
    // with state and offset both at 3.
    OrivexMessage chunk(int index) const {
        // Later than every seeded timestamp, even with 2,000 messages.
        OrivexMessage m = message(u"streaming"_s, QString(), false, 1'800'000'000'000);
        QString text;
        for (int i = 0; i <= index; ++i)
            text += u"word "_s;
        m.message = text;
        m.components.first().properties.insert(u"value"_s, text);
        m.state = OrivexMessageState::streamingText(index + 1);
        m.properties.insert(u"offset"_s, qint64(index + 1));
        return m;
    }
};

// Each iteration streams into a new conversation, with setup, counter reads and model teardown
// done while the clock is paused. Counts are summed over all iterations and divided by the chunks
// at the end.
void run(benchmark::State& state, bool republish) {
    const int count = int(state.range(0));
    qint64 chunks = 0;
    qint64 built = 0;
    qint64 updated = 0;
    qint64 signalsSent = 0;
    qint64 others = 0;
    qint64 resets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Conversation c(count);
        // Creates the streaming row before the baselines are taken, so the timed loop updates an
        // existing message and rowOf() has a row to find.
        c.conversation->applyAgentMessage(c.chunk(0), std::nullopt);
        c.streamingRow = c.model->rowOf(u"streaming"_s);
        const auto before = c.model->transformer()->counters();
        const auto modelBefore = c.model->counters();
        const qint64 signalsBefore = c.dataChangedSignals;
        QList<OrivexMessage> stream;
        // Building the messages ahead keeps the cost of their growing text out of the timing.
        for (int i = 1; i <= kChunks; ++i)
            stream.append(c.chunk(i));
        state.ResumeTiming();
        for (const OrivexMessage& next : std::as_const(stream)) {
            c.conversation->applyAgentMessage(next, std::nullopt);
            if (republish)
                c.model->republish();
        }
        state.PauseTiming();
        chunks += kChunks;
        built += c.model->transformer()->counters().viewModelsBuilt - before.viewModelsBuilt;
        updated += c.model->transformer()->counters().viewModelsUpdated - before.viewModelsUpdated;
        signalsSent += c.dataChangedSignals - signalsBefore;
        others += c.otherRowsAnnounced;
        resets += c.model->counters().resets - modelBefore.resets;
        c.model.reset();
        // No event loop runs here, so objects handed to deleteLater() would pile up from one
        // iteration to the next without this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(chunks);
    const auto perChunk = [&](qint64 value) { return double(value) / double(std::max<qint64>(chunks, 1)); };
    state.counters["rows_rebuilt/chunk"] = perChunk(built);
    state.counters["rows_updated/chunk"] = perChunk(updated);
    state.counters["dataChanged/chunk"] = perChunk(signalsSent);
    state.counters["other_rows/chunk"] = perChunk(others);
    // A total over all iterations, unlike the per-chunk figures above.
    state.counters["resets"] = double(resets);
    // The inverted rate gives seconds per chunk: 500 chunks in 0.05 s is 10,000 per second,
    // reported as 100 microseconds.
    state.counters["time/chunk"] =
        benchmark::Counter(double(chunks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StreamingAnswer_Notices(benchmark::State& state) {
    run(state, false);
}
void BM_StreamingAnswer_Republish(benchmark::State& state) {
    run(state, true);
}

} // namespace

BENCHMARK(BM_StreamingAnswer_Notices)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamingAnswer_Republish)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must exist before the benchmarks run, since run() delivers deferred deletes through it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
