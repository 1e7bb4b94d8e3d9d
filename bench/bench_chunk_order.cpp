// Text chunks of one answer through ChunkStore::append and merged(), in
// ascending, descending and shuffled offset order, and (Swapped) with every
// pair of neighbours arriving the wrong way round. The previous merge is held
// while the next chunk arrives, as the conversation holds its last message, so
// every chunk copies the joined text once, in any order; the Released runs
// drop each merge at once and show the store's own cost.
// Arguments: chunk count (2,000 / 4,000 / 8,000), 16 characters each. The
// typed runs split a JSON list of records, or a value of one long Markdown
// string member (TypedString), into typed-value chunks. The Coalesced runs
// merge once every 64 chunks, as the manager does while chunks queue up: the
// store's own work, which must grow linearly with the chunks in any order
// (each merge still copies the value it carries).

#include "engine/ChunkStore.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <limits>

using namespace Orivex;
using namespace OrivexService;

namespace {

enum class Order { Ascending, Descending, Shuffled, Swapped, ShuffledAfterFirst };
enum class Shape { Text, Records, Markdown };

QList<OrivexResponse> chunksIn(Order order, int count, Shape shape = Shape::Text) {
    QList<OrivexResponse> chunks;
    QString json;
    if (shape == Shape::Markdown) {
        json = QStringLiteral(R"({"type":"markdown","value":")");
        for (int i = 0; json.size() < count * 16; ++i)
            json += QStringLiteral(
                        R"(## Part %1\n\nSteady \"numbers\" in Zürich; see [r](https://e.invalid/%1).\n)")
                        .arg(i);
        json += QStringLiteral(R"("})");
    } else {
        json = QStringLiteral("[");
        while (json.size() < count * 16)
            json += QStringLiteral(R"({"id":"%1","n":%1},)").arg(json.size());
        json.chop(1);
        json += u']';
    }
    for (int i = 0; i < count; ++i) {
        if (shape != Shape::Text) {
            FlarionChunkMessage chunk;
            chunk.id = QStringLiteral("msg");
            chunk.flarionType = QStringLiteral("ns__List");
            chunk.value = JSEncodableValue::string(json.mid(i * 16, i == count - 1 ? -1 : 16));
            chunk.offset = i;
            chunks.append(OrivexResponse{QStringLiteral("origin"), i, QStringLiteral("trace"),
                                         AbstractResponseMessage(chunk), std::nullopt});
            continue;
        }
        TextChunkMessage chunk{QStringLiteral("msg"), QStringLiteral("word %1 ").arg(i, 9, 10, QChar(u'0')),
                               i};
        chunks.append(OrivexResponse{QStringLiteral("origin"), i, QStringLiteral("trace"),
                                     AbstractResponseMessage(chunk), std::nullopt});
    }
    if (order == Order::Descending)
        std::reverse(chunks.begin(), chunks.end());
    else if (order == Order::Shuffled)
        std::shuffle(chunks.begin(), chunks.end(), QRandomGenerator(28));
    else if (order == Order::ShuffledAfterFirst)
        std::shuffle(chunks.begin() + 1, chunks.end(), QRandomGenerator(28));
    else if (order == Order::Swapped)
        for (qsizetype i = 1; i < chunks.size(); i += 2)
            chunks.swapItemsAt(i - 1, i);
    return chunks;
}

// `mergeEvery`: a merge after every that many chunks (and after the last);
// 1 is a merge per chunk, as the manager makes while it keeps up.
void run(benchmark::State& state, Order order, Shape shape = Shape::Text, bool hold = true,
         int mergeEvery = 1) {
    const QList<OrivexResponse> chunks = chunksIn(order, int(state.range(0)), shape);
    InformMessage inform;
    inform.id = QStringLiteral("msg");
    const OrivexResponse base{QStringLiteral("origin"), 0, QStringLiteral("trace"),
                              AbstractResponseMessage(inform), std::nullopt};
    for (auto _ : state) {
        ChunkStore store;
        OrivexResponse last;
        int sinceMerge = 0;
        for (const OrivexResponse& chunk : chunks) {
            store.append(chunk);
            if (++sinceMerge < mergeEvery && &chunk != &chunks.last())
                continue;
            sinceMerge = 0;
            if (hold)
                last = store.merged(base);
            else
                benchmark::DoNotOptimize(store.merged(base));
        }
        benchmark::DoNotOptimize(last);
    }
}

void BM_TextChunksAscending(benchmark::State& state) {
    run(state, Order::Ascending);
}
void BM_TextChunksDescending(benchmark::State& state) {
    run(state, Order::Descending);
}
void BM_TextChunksShuffled(benchmark::State& state) {
    run(state, Order::Shuffled);
}

void BM_TextChunksDescendingReleased(benchmark::State& state) {
    run(state, Order::Descending, Shape::Text, false);
}
void BM_TextChunksAscendingReleased(benchmark::State& state) {
    run(state, Order::Ascending, Shape::Text, false);
}

void BM_TypedChunksAscending(benchmark::State& state) {
    run(state, Order::Ascending, Shape::Records);
}
void BM_TypedChunksDescending(benchmark::State& state) {
    run(state, Order::Descending, Shape::Records);
}
void BM_TypedChunksShuffled(benchmark::State& state) {
    run(state, Order::Shuffled, Shape::Records);
}
void BM_TypedChunksSwapped(benchmark::State& state) {
    run(state, Order::Swapped, Shape::Records);
}
void BM_TypedStringChunksAscending(benchmark::State& state) {
    run(state, Order::Ascending, Shape::Markdown);
}
void BM_TypedStringChunksDescending(benchmark::State& state) {
    run(state, Order::Descending, Shape::Markdown);
}
void BM_TypedStringChunksShuffled(benchmark::State& state) {
    run(state, Order::Shuffled, Shape::Markdown);
}
void BM_TypedStringChunksSwapped(benchmark::State& state) {
    run(state, Order::Swapped, Shape::Markdown);
}
// The store's own work for one long string in shuffled pieces, the first
// one first (so the text reads as JSON all along, the reader's most work):
// a merge every 64 chunks (the manager coalesces while chunks queue up).
void BM_TypedStringChunksShuffledCoalesced(benchmark::State& state) {
    run(state, Order::ShuffledAfterFirst, Shape::Markdown, true, 64);
}
// The same without merges but the last: the store's own work alone, which
// must grow linearly with the chunks.
void BM_TypedStringChunksShuffledOneMerge(benchmark::State& state) {
    run(state, Order::ShuffledAfterFirst, Shape::Markdown, true, std::numeric_limits<int>::max());
}
void BM_TypedStringChunksAscendingCoalesced(benchmark::State& state) {
    run(state, Order::Ascending, Shape::Markdown, true, 64);
}

} // namespace

BENCHMARK(BM_TextChunksAscending)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextChunksDescending)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextChunksShuffled)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TextChunksAscendingReleased)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextChunksDescendingReleased)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedChunksAscending)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedChunksDescending)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedChunksShuffled)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedChunksSwapped)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedStringChunksAscending)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedStringChunksDescending)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedStringChunksShuffled)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedStringChunksSwapped)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedStringChunksShuffled)->Arg(16384)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TypedStringChunksShuffledCoalesced)
    ->Arg(8192)
    ->Arg(16384)
    ->Arg(32768)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_TypedStringChunksShuffledOneMerge)
    ->Arg(8192)
    ->Arg(16384)
    ->Arg(32768)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_TypedStringChunksAscendingCoalesced)
    ->Arg(8192)
    ->Arg(16384)
    ->Arg(32768)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
