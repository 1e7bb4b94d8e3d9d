// The partial-JSON repair on the typed values the conversation manager reads
// while they stream in.
//
//  - Stateless/<doc>: parsePartialJSON of a whole ~1 MB document, beside
//    QJsonDocument/<doc>, Qt's reader of the same text already in UTF-8, in MB/s
//    of that UTF-8 text.
//  - StatelessPrefixes16/<doc>: parsePartialJSON of every 16-character prefix of
//    the first 64 KB of the document; MB/s counts every prefix read.
//  - Stream16Incremental/<doc>: the 1 MB record list or Markdown string member
//    streamed in 16-character chunks by the incremental reader, an answer
//    after every chunk.
//  - Stream16/incremental and Stream16/stateless: the 1 MB record list streamed
//    in 16-character chunks, its value answered after every chunk, by the
//    incremental reader and by the stateless repair of the whole text so far.
//  - ChunkAt/<position>: the incremental reader's time per 16-character chunk
//    (append and answer) 10 KB, 100 KB and 1 MB into the record list stream,
//    beside the stateless repair at the same place.
//  - ChunkAtShape/<shape>/<position>: the same per-chunk time 1 MB and 8 MB
//    (or 64 KB and 1 MB) into streams of other shapes: one long Markdown
//    string member, one long number, one object of many small members (keys
//    out of order, and in order), one string of \u escapes, one long Markdown
//    string that is the whole value. Flat means the two positions cost the
//    same.
//  - AppendStream/<shape>/<size>: a whole stream of a shape in 16-character
//    chunks without taking the value: the reader's own work per chunk
//    ("per_chunk"), which must not grow with the size. (Its open string
//    grows by doubling, so a short window deep into a stream, as
//    ChunkAtShape takes, may or may not hold one of the doublings.)
//  - Stream16Shape/<shape>/<size>: a whole stream of the many-members shapes
//    at two sizes in 16-character chunks, an answer after every chunk; linear
//    means eight times the time for eight times the text. A large object
//    whose keys come out of order is merged now and then, so ChunkAtShape's
//    short window may miss the merges; this counts them.
//  - CheckpointOpenString/<size>: one long Markdown string member read with a
//    checkpoint every 8 chunks, every other one resumed and its chunks read
//    again, as the chunk store does while neighbours arrive swapped: linear
//    means twice the time for twice the text.
//  - StatelessShape/<shape>/<size>: parsePartialJSON of the whole text of a
//    shape at two sizes, beside QJsonDocument/<shape>/<size>; and of a 22 KB
//    Markdown answer (a string member), a typical component read whole.
//  - StatelessCuts16/<shape>/<size>: parsePartialJSON of every 16-character
//    prefix of the text of a shape (the 22 KB Markdown answer), in turn, as a
//    caller without a reader of its own repairs a stream; the time is that of
//    all prefixes together.
#include "engine/IncrementalJSON.h"
#include "engine/PartialJSON.h"

#include <QJsonDocument>
#include <QString>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMB = 1024 * 1024;
constexpr qsizetype kChunk = 16;

// Account records with nested field maps, escapes and non-ASCII text, in a
// list wrapped in an object, until the text reaches `size` characters.
QString recordList(qsizetype size) {
    static const QString names[] = {u"Ørsted Wind Power A/S"_s, u"Müller & Söhne \\\"Feinmechanik\\\" GmbH"_s,
                                    u"東京エレクトロン株式会社"_s, u"Path C:\\\\Data\\\\Reports"_s,
                                    u"Café \\u00e9t\\u00e9 🚀 Ltd"_s};
    QString json = uR"({"type":"flarion__recordListType","objectApiName":"Account","records":[)"_s;
    for (int i = 0; json.size() < size; ++i) {
        if (i > 0)
            json += u',';
        json += uR"({"id":"001xx000003DGb%1AAG","fields":{)"_s.arg(i, 6, 10, QChar(u'0'));
        json += uR"("Name":{"value":"%1 #%2","displayValue":null},)"_s.arg(names[i % 5]).arg(i);
        json += uR"("AnnualRevenue":{"value":%1,"displayValue":"$%2"},)"_s.arg(i * 1234.5, 0, 'f', 2)
                    .arg(i * 1234);
        json += uR"("IsPartner":{"value":%1,"displayValue":"%2"},)"_s.arg(i % 2 ? u"true"_s : u"false"_s,
                                                                          i % 2 ? u"Yes"_s : u"No"_s);
        json += uR"("BillingAddress":{"value":{"street":"%1 Hauptstraße\nFloor %2","city":"Zürich",)"
                uR"("geo":{"lat":47.3769,"lng":-8.5417e0}},"displayValue":null}},)"_s.arg(i + 1)
                    .arg(i % 7);
        json +=
            uR"("tags":["customer","tier-%1","note: {not, json}"],"score":%2})"_s.arg(i % 3).arg(-i * 0.25);
    }
    json += uR"(],"done":true})"_s;
    return json;
}

// Objects and arrays nested 48 levels deep, each level with a few scalar
// members, repeated in a list until the text reaches `size` characters.
QString deepNesting(qsizetype size) {
    QString json = u"["_s;
    for (int round = 0; json.size() < size; ++round) {
        if (round > 0)
            json += u',';
        for (int depth = 0; depth < 48; ++depth)
            json += depth % 2
                        ? uR"([%1,"niveau ü",[true,false,null],)"_s.arg(depth)
                        : uR"({"level":%1,"label":"niveau %1","flags":[true,null],"child":)"_s.arg(depth);
        json += u"{}"_s;
        for (int depth = 47; depth >= 0; --depth)
            json += depth % 2 ? u']' : u'}';
    }
    json += u']';
    return json;
}

// Strings dense with escapes, escaped surrogate pairs and raw non-ASCII.
QString escapeDense(qsizetype size) {
    QString json = u"["_s;
    for (int i = 0; json.size() < size; ++i) {
        if (i > 0)
            json += u',';
        json += uR"("line %1\n\t\"quoted\" \\path\\ \u00e9\u4e2d\ud83d\ude00 raw ✓ 𝄞 é\/\b\f\r")"_s.arg(i);
    }
    json += u']';
    return json;
}

// One long string value of Markdown, as a model writes an answer.
QString markdownString(qsizetype size) {
    QString json = uR"({"type":"flarion__richTextType","value":")"_s;
    for (int i = 0; json.size() < size; ++i) {
        json += uR"(## Section %1\n\nThe *quarterly* numbers look steady across every region we track; )"
                uR"(see `table_%1` and [the report](https://example.com/r/%1).\n\n)"
                uR"(- Zürich: **+4.2%** over plan\n- Tokyo: _flat_\n\n> A \"quoted\" remark.\n\n)"_s.arg(i);
    }
    json += uR"("})"_s;
    return json;
}

const QString& document(int which, qsizetype size) {
    static QMap<std::pair<int, qsizetype>, QString> cache;
    auto it = cache.find({which, size});
    if (it == cache.end()) {
        QString text;
        switch (which) {
        case 0:
            text = recordList(size);
            break;
        case 1:
            text = deepNesting(size);
            break;
        case 2:
            text = escapeDense(size);
            break;
        default:
            text = markdownString(size);
            break;
        }
        it = cache.insert({which, size}, text);
    }
    return *it;
}

const char* const kNames[] = {"records", "nested", "escapes", "markdown"};

// Streams of one shape, long enough for `size` characters.
QString shapeText(int shape, qsizetype size) {
    QString text;
    text.reserve(size + 64);
    switch (shape) {
    case 0: // one long Markdown string member
        return document(3, size);
    case 1: // one long number
        text = u"[0."_s;
        while (text.size() < size)
            text += u"31415926535897932384"_s;
        return text + u"]"_s;
    case 2: // many small members
        text = u"{"_s;
        for (int i = 0; text.size() < size; ++i)
            text += uR"("k%1":%2,)"_s.arg((qint64(i) * 7919) % 1000003).arg(i % 97);
        return text + uR"("end":1})"_s;
    case 4: // many small members, keys in order
        text = u"{"_s;
        for (int i = 0; text.size() < size; ++i)
            text += uR"("k%1":%2,)"_s.arg(i, 8, 10, QChar(u'0')).arg(i % 97);
        return text + uR"("z":1})"_s;
    case 5: { // one long Markdown string, the whole value
        const QString member = document(3, size);
        const qsizetype start = member.indexOf(u"\"value\":"_s) + 8;
        return member.mid(start, member.size() - start - 1);
    }
    default: // a string of \u escapes
        text = u"[\""_s;
        while (text.size() < size)
            text += u"\\u00e9\\u4e2d"_s;
        return text + u"\"]"_s;
    }
}

const char* const kShapes[] = {"string",  "number",          "members",
                               "escapes", "ordered members", "top-level string"};

// Reads `text` up to `position` at once, then one chunk per iteration,
// taking the reader's answer after each. Two answers before timing fill both
// of the reader's member lists, as a stream that got here chunk by chunk has
// them; a stream pays that along the way.
void streamChunksFrom(benchmark::State& state, const QString& text, qsizetype position) {
    Orivex::IncrementalJSON reader;
    reader.append(QStringView(text).left(position));
    std::optional<QJsonValue> shown = reader.value();
    shown = reader.value();
    qsizetype at = position;
    for (auto _ : state) {
        reader.append(QStringView(text).mid(at, kChunk));
        at += kChunk;
        if (std::optional<QJsonValue> value = reader.value())
            shown = std::move(value);
    }
    if (!shown)
        state.SkipWithError("no value");
    benchmark::DoNotOptimize(shown);
}

// One long Markdown string member of `size` characters in 16-character
// chunks, as the chunk store reads it while neighbours arrive swapped: a
// checkpoint after every 8 chunks, and every other time the reader resumes
// the checkpoint and reads those 8 chunks again. No answers: the reader's own
// work, which must grow linearly with the size.
void CheckpointOpenString(benchmark::State& state) {
    const QString& text = document(3, state.range(0));
    for (auto _ : state) {
        Orivex::IncrementalJSON reader;
        std::optional<Orivex::IncrementalJSON> checkpoint;
        qsizetype checkpointAt = 0;
        bool again = false;
        for (qsizetype at = 0; at < text.size();) {
            if ((at / kChunk) % 8 == 0 && at != checkpointAt) {
                if (checkpoint && again) {
                    reader.resume(std::move(*checkpoint));
                    at = checkpointAt;
                }
                again = !again;
                checkpoint = reader.checkpoint();
                checkpointAt = at;
            }
            reader.append(QStringView(text).mid(at, kChunk));
            at += kChunk;
        }
        if (reader.hasFailed() || reader.length() < text.size())
            state.SkipWithError("the text did not read");
        benchmark::DoNotOptimize(reader);
    }
}

void ChunkAtShape(benchmark::State& state) {
    const int shape = int(state.range(0));
    const qsizetype position = state.range(1);
    const QString text = shapeText(shape, position + 64 * 1024);
    streamChunksFrom(state, text, position);
    state.SetLabel(kShapes[shape]);
}

// A whole stream in 16-character chunks without taking the value.
void AppendStream(benchmark::State& state) {
    const int shape = int(state.range(0));
    const QString text = shapeText(shape, state.range(1));
    qint64 chunks = 0;
    for (auto _ : state) {
        Orivex::IncrementalJSON reader;
        chunks = 0;
        for (qsizetype at = 0; at < text.size(); at += kChunk, ++chunks)
            reader.append(QStringView(text).mid(at, kChunk));
        state.PauseTiming(); // the reader and the value it built go
        if (reader.hasFailed())
            state.SkipWithError("not read");
        reader = Orivex::IncrementalJSON();
        state.ResumeTiming();
    }
    state.counters["per_chunk"] = benchmark::Counter(
        double(chunks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(kShapes[shape]);
}

// A whole stream in 16-character chunks with an answer after every chunk;
// the last answer stays alive meanwhile (it is shown), as the chunk store
// keeps it. Reports the chunks and the time per chunk.
void streamWhole(benchmark::State& state, const QString& text) {
    qint64 chunks = 0;
    for (auto _ : state) {
        Orivex::IncrementalJSON reader;
        std::optional<QJsonValue> shown;
        chunks = 0;
        for (qsizetype at = 0; at < text.size(); at += kChunk, ++chunks) {
            reader.append(QStringView(text).mid(at, kChunk));
            if (std::optional<QJsonValue> value = reader.value())
                shown = std::move(value);
        }
        if (!shown)
            state.SkipWithError("no value");
        benchmark::DoNotOptimize(shown);
    }
    state.counters["chunks"] = double(chunks);
    state.counters["per_chunk"] = benchmark::Counter(
        double(chunks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A whole stream of one shape, `size` characters.
void Stream16Shape(benchmark::State& state) {
    streamWhole(state, shapeText(int(state.range(0)), state.range(1)));
    state.SetLabel(kShapes[state.range(0)]);
}

void StatelessShape(benchmark::State& state) {
    const QString text = shapeText(int(state.range(0)), state.range(1));
    for (auto _ : state) {
        auto value = Orivex::parsePartialJSON(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetLabel(kShapes[state.range(0)]);
    state.SetBytesProcessed(state.iterations() * text.size());
}

void StatelessCuts16(benchmark::State& state) {
    const QString text = shapeText(int(state.range(0)), state.range(1));
    qint64 calls = 0;
    for (auto _ : state) {
        calls = 0;
        for (qsizetype end = kChunk; end < text.size() + kChunk; end += kChunk, ++calls) {
            auto value = Orivex::parsePartialJSON(QStringView(text).left(std::min(end, text.size())));
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetLabel(kShapes[state.range(0)]);
    state.counters["calls"] = double(calls);
    state.counters["per_call"] = benchmark::Counter(
        double(calls), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void QJsonDocumentShape(benchmark::State& state) {
    const QByteArray utf8 = shapeText(int(state.range(0)), state.range(1)).toUtf8();
    for (auto _ : state) {
        QJsonDocument value = QJsonDocument::fromJson(utf8);
        benchmark::DoNotOptimize(value);
    }
    state.SetLabel(kShapes[state.range(0)]);
    state.SetBytesProcessed(state.iterations() * utf8.size());
}

void Stateless(benchmark::State& state) {
    const QString& text = document(int(state.range(0)), kMB);
    if (!Orivex::parsePartialJSON(text)) {
        state.SkipWithError("no value");
        return;
    }
    for (auto _ : state) {
        auto value = Orivex::parsePartialJSON(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetLabel(kNames[state.range(0)]);
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

void QJsonDocumentReader(benchmark::State& state) {
    const QByteArray utf8 = document(int(state.range(0)), kMB).toUtf8();
    if (QJsonDocument::fromJson(utf8).isNull()) {
        state.SkipWithError("not JSON");
        return;
    }
    for (auto _ : state) {
        QJsonDocument value = QJsonDocument::fromJson(utf8);
        benchmark::DoNotOptimize(value);
    }
    state.SetLabel(kNames[state.range(0)]);
    state.SetBytesProcessed(state.iterations() * utf8.size());
}

void StatelessPrefixes16(benchmark::State& state) {
    const QString text = document(int(state.range(0)), kMB).left(64 * 1024);
    qint64 bytes = 0;
    for (qsizetype end = kChunk; end < text.size() + kChunk; end += kChunk)
        bytes += QStringView(text).left(std::min(end, text.size())).toUtf8().size();
    for (auto _ : state) {
        for (qsizetype end = kChunk; end < text.size() + kChunk; end += kChunk) {
            auto value = Orivex::parsePartialJSON(QStringView(text).left(std::min(end, text.size())));
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetLabel(kNames[state.range(0)]);
    state.SetBytesProcessed(state.iterations() * bytes);
}

// A 1 MB document of each corpus as the chunk store reads it.
void Stream16Incremental(benchmark::State& state) {
    state.SetLabel(kNames[state.range(0)]);
    streamWhole(state, document(int(state.range(0)), kMB));
}

void Stream16Stateless(benchmark::State& state) {
    const QString& text = document(0, kMB);
    qint64 chunks = 0;
    for (auto _ : state) {
        std::optional<QJsonValue> shown;
        chunks = 0;
        for (qsizetype at = 0; at < text.size(); at += kChunk, ++chunks) {
            if (auto value =
                    Orivex::parsePartialJSON(QStringView(text).left(std::min(at + kChunk, text.size()))))
                shown = std::move(value);
        }
        benchmark::DoNotOptimize(shown);
    }
    state.counters["chunks"] = double(chunks);
    state.counters["per_chunk"] = benchmark::Counter(
        double(chunks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One iteration is one chunk; a fixed iteration count keeps the window small
// (256 chunks, 4 KB) behind the position.
void ChunkAtIncremental(benchmark::State& state) {
    const QString& text = document(0, 2 * kMB);
    const qsizetype position = state.range(0);
    streamChunksFrom(state, text, position);
}

void ChunkAtStateless(benchmark::State& state) {
    const QString& text = document(0, 2 * kMB);
    qsizetype at = state.range(0);
    for (auto _ : state) {
        at += kChunk;
        auto value = Orivex::parsePartialJSON(QStringView(text).left(at));
        benchmark::DoNotOptimize(value);
    }
}

} // namespace

BENCHMARK(Stateless)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(QJsonDocumentReader)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(StatelessPrefixes16)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ChunkAtIncremental)
    ->Arg(10 * 1024)
    ->Arg(100 * 1024)
    ->Arg(kMB)
    ->Iterations(256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ChunkAtStateless)
    ->Arg(10 * 1024)
    ->Arg(100 * 1024)
    ->Arg(kMB)
    ->Iterations(64)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ChunkAtShape)
    ->Args({0, 10 * 1024})
    ->Args({0, 100 * 1024})
    ->Args({0, kMB})
    ->Args({1, 64 * 1024})
    ->Args({1, kMB})
    ->Args({2, kMB})
    ->Args({2, 8 * kMB})
    ->Args({3, kMB})
    ->Args({3, 8 * kMB})
    ->Args({4, kMB})
    ->Args({4, 8 * kMB})
    ->Args({5, kMB})
    ->Args({5, 8 * kMB})
    ->Iterations(256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(AppendStream)
    ->Args({0, 10 * 1024})
    ->Args({0, 100 * 1024})
    ->Args({0, kMB})
    ->Args({5, 10 * 1024})
    ->Args({5, kMB})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Stream16Shape)
    ->Args({2, kMB})
    ->Args({2, 8 * kMB})
    ->Args({4, kMB})
    ->Args({4, 8 * kMB})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(StatelessShape)
    ->Args({0, 22 * 1024})
    ->Args({0, kMB})
    ->Args({5, 22 * 1024})
    ->Args({2, kMB})
    ->Args({2, 8 * kMB})
    ->Args({3, kMB})
    ->Args({3, 8 * kMB})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StatelessCuts16)->Args({0, 22 * 1024})->Args({5, 22 * 1024})->Unit(benchmark::kMillisecond);
BENCHMARK(QJsonDocumentShape)
    ->Args({0, 22 * 1024})
    ->Args({2, kMB})
    ->Args({2, 8 * kMB})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CheckpointOpenString)
    ->Arg(kMB)
    ->Arg(2 * kMB)
    ->Arg(4 * kMB)
    ->Arg(8 * kMB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(Stream16Incremental)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Stream16Stateless)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
