// Throughput of the partial-JSON repair on cut-off typed values, in the shape
// the conversation manager feeds it while a value streams in.
#include "engine/PartialJSON.h"

#include <QString>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// A record list of 50 accounts with nested field maps, escapes and non-ASCII text.
QString recordList() {
    static const QString names[] = {u"Ørsted Wind Power A/S"_s, u"Müller & Söhne \\\"Feinmechanik\\\" GmbH"_s,
                                    u"東京エレクトロン株式会社"_s, u"Path C:\\\\Data\\\\Reports"_s,
                                    u"Café \\u00e9t\\u00e9 🚀 Ltd"_s};
    QString json = uR"({"type":"flarion__recordListType","objectApiName":"Account","records":[)"_s;
    for (int i = 0; i < 50; ++i) {
        if (i > 0)
            json += u',';
        json += uR"({"id":"001xx000003DGb%1AAG","fields":{)"_s.arg(i, 3, 10, QChar(u'0'));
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
    json += uR"(],"totalSize":50,"done":true})"_s;
    return json;
}

// Objects nested a dozen levels deep, each level with a few scalar members.
QString nestedObjects() {
    QString json;
    for (int round = 0; round < 40; ++round) {
        json += round == 0 ? u"["_s : u","_s;
        for (int depth = 0; depth < 12; ++depth)
            json += uR"({"level":%1,"label":"niveau %1 – ü","flags":[true,false,null],"child":)"_s.arg(depth);
        json += u"{}"_s;
        json += QString(u'}').repeated(12);
    }
    json += u']';
    return json;
}

// Strings dense with escapes, escaped surrogate pairs and raw non-ASCII.
QString escapedStrings() {
    QString json = u"["_s;
    for (int i = 0; i < 400; ++i) {
        if (i > 0)
            json += u',';
        json += uR"("line %1\n\t\"quoted\" \\path\\ \u00e9\u4e2d\ud83d\ude00 raw ✓ 𝄞 é")"_s.arg(i);
    }
    json += u']';
    return json;
}

qint64 utf8Size(QStringView text) {
    return text.toUtf8().size();
}

// The prefix of `document` holding about `percent` of it, moved forward to the
// first cut that yields a value (a cut inside a literal yields none).
QStringView prefixOf(const QString& document, int percent) {
    qsizetype cut = document.size() * percent / 100;
    while (cut < document.size() && !Orivex::parsePartialJSON(QStringView(document).left(cut)))
        ++cut;
    return QStringView(document).left(cut);
}

void runPrefix(benchmark::State& state, const QString& document) {
    const QStringView prefix = prefixOf(document, int(state.range(0)));
    if (!Orivex::parsePartialJSON(prefix)) {
        state.SkipWithError("prefix yields no value");
        return;
    }
    for (auto _ : state) {
        auto value = Orivex::parsePartialJSON(prefix);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * utf8Size(prefix));
}

void BM_RecordListPrefix(benchmark::State& state) {
    static const QString document = recordList();
    runPrefix(state, document);
}
BENCHMARK(BM_RecordListPrefix)->Arg(10)->Arg(50)->Arg(90)->Arg(100);

void BM_NestedObjectsPrefix(benchmark::State& state) {
    static const QString document = nestedObjects();
    runPrefix(state, document);
}
BENCHMARK(BM_NestedObjectsPrefix)->Arg(50)->Arg(100);

void BM_EscapedStringsPrefix(benchmark::State& state) {
    static const QString document = escapedStrings();
    runPrefix(state, document);
}
BENCHMARK(BM_EscapedStringsPrefix)->Arg(50)->Arg(100);

// What one streamed record list costs the manager: every chunk event repairs
// the whole text received so far. Bytes are the sum of all repaired prefixes.
void BM_RecordListStreamedInChunks(benchmark::State& state) {
    static const QString document = recordList();
    const qsizetype chunk = state.range(0);
    qint64 bytesPerStream = 0;
    for (qsizetype end = chunk; end < document.size() + chunk; end += chunk)
        bytesPerStream += utf8Size(QStringView(document).left(std::min(end, document.size())));
    for (auto _ : state) {
        for (qsizetype end = chunk; end < document.size() + chunk; end += chunk) {
            auto value = Orivex::parsePartialJSON(QStringView(document).left(std::min(end, document.size())));
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetBytesProcessed(state.iterations() * bytesPerStream);
}
BENCHMARK(BM_RecordListStreamedInChunks)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
