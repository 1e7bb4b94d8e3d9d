// Text chunks of one answer through ChunkStore::append and merged(), in
// ascending, descending and shuffled offset order. The previous merge is held
// while the next chunk arrives, as the conversation holds its last message.
// Arguments: chunk count (2,000 / 4,000 / 8,000), 16 characters each.

#include "engine/ChunkStore.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace Orivex;
using namespace OrivexService;

namespace {

enum class Order { Ascending, Descending, Shuffled };

QList<OrivexResponse> chunksIn(Order order, int count) {
    QList<OrivexResponse> chunks;
    for (int i = 0; i < count; ++i) {
        TextChunkMessage chunk{QStringLiteral("msg"), QStringLiteral("word %1 ").arg(i, 9, 10, QChar(u'0')),
                               i};
        chunks.append(OrivexResponse{QStringLiteral("origin"), i, QStringLiteral("trace"),
                                     AbstractResponseMessage(chunk), std::nullopt});
    }
    if (order == Order::Descending)
        std::reverse(chunks.begin(), chunks.end());
    else if (order == Order::Shuffled)
        std::shuffle(chunks.begin(), chunks.end(), QRandomGenerator(28));
    return chunks;
}

void run(benchmark::State& state, Order order) {
    const QList<OrivexResponse> chunks = chunksIn(order, int(state.range(0)));
    InformMessage inform;
    inform.id = QStringLiteral("msg");
    const OrivexResponse base{QStringLiteral("origin"), 0, QStringLiteral("trace"),
                              AbstractResponseMessage(inform), std::nullopt};
    for (auto _ : state) {
        ChunkStore store;
        OrivexResponse last;
        for (const OrivexResponse& chunk : chunks) {
            store.append(chunk);
            last = store.merged(base);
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

} // namespace

BENCHMARK(BM_TextChunksAscending)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextChunksDescending)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextChunksShuffled)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
