// Rich-text parsing as an answer streams: the whole 200 KB answer, every
// 64-byte prefix of it (each update parses the text so far again), and 1 MB
// inputs that would be quadratic for a parser that searched ahead from every
// "&" or "<".
//  - ViewModelStream64: the 200 KB answer fed to OrivexRichTextViewModel in 64-byte
//    updates (each reads on from the last checkpoint), beside one whole parse
//    of the final text through a fresh view model (ViewModelWhole).
//  - LinkAroundRuns/<bytes>: `<a href='http://e.invalid/` + n/2 characters +
//    `'>` around n/2 characters of `x<b>x</b>`, parsed and turned into rows;
//    the peak resident memory is reported beside the time.
//  - UnclosedStream/<shape>/<units>: a block that never closes (links, list
//    items, table cells, unknown font tags, each with a word) fed to the
//    view model in 64-character updates, at two sizes; "per_parse" is the
//    stream's time over that of one whole parse of the final text.
#include "components/OrivexRichTextViewModel.h"
#include "typemapping/RichTextParser.h"
#include "typemapping/RichTextPlainText.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace Orivex;

namespace {

// The parser logs every unknown tag; the font-tag stream would flood the
// report.
[[maybe_unused]] const bool quietParser = [] {
    // The rule names no message level, so it silences the whole category, warnings included. This
    // initializer runs before main, ahead of the first benchmark.
    QLoggingCategory::setFilterRules(QStringLiteral("orivex.typemapping=false"));
    return true;
}();

// Repeats the block until the text is long enough, then cuts it to the exact length, so the end
// may fall inside a tag or an entity. The text is plain ASCII, so its length in characters is also
// its length in bytes.
QString answer(qsizetype bytes) {
    const QString block = QStringLiteral(
        "<h2>Quarterly summary</h2><p>Revenue for <b>Acme &amp; Sons</b> grew by <i>12&nbsp;%</i> compared "
        "with "
        "the previous quarter; see <a href='https://example.test/report?q=1&amp;x=2'>the report</a>.</p>"
        "<ol><li>Close the <u>open</u> opportunities</li><li>Review &lt;pipeline&gt; with the team</li>"
        "<li>Plan <s>Q3</s> Q4 targets</li></ol><ul><li>North<ul><li>Oslo</li><li>Bergen</li></ul></li></ul>"
        "<table style='border: 1px solid'><tr><td>Account</td><td>Amount</td></tr><tr><td>Acme</td>"
        "<td>1&#44;200</td></tr><tr><td>Globex</td><td><b>980</b></td></tr></table>"
        "<p>Numbers x<sup>2</sup> and H<sub>2</sub>O, <small>fine print</small>, a &quot;quote&quot; "
        "and a comparison a < b.</p><br>\n");
    QString text;
    while (text.size() < bytes)
        text += block;
    return text.left(bytes);
}

// Built on the first call and shared from then on. Callers fetch it before their timed loop, so
// building it is not measured.
const QString& streamedAnswer() {
    static const QString text = answer(200 * 1024);
    return text;
}

void BM_RichTextWhole(benchmark::State& state) {
    const QString& text = streamedAnswer();
    for (auto _ : state) {
        RichTextParser parser;
        benchmark::DoNotOptimize(parser.parse(text, false, 16.0));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_RichTextWhole)->Unit(benchmark::kMillisecond);

void BM_RichTextEvery64BytePrefix(benchmark::State& state) {
    const QString& text = streamedAnswer();
    int64_t bytes = 0;
    for (auto _ : state) {
        // 204800 is a multiple of 64, so the last of the 3200 prefixes is the whole text.
        for (qsizetype end = 64; end <= text.size(); end += 64) {
            RichTextParser parser;
            benchmark::DoNotOptimize(parser.parse(text.left(end), true, 16.0));
            // Adds up the prefixes, not the text: 64 * (1 + ... + 3200) = 327,782,400 characters,
            // about 1600 times the answer. The throughput can therefore be compared with that of
            // BM_RichTextWhole.
            bytes += end;
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["updates"] = static_cast<double>(text.size() / 64);
}
BENCHMARK(BM_RichTextEvery64BytePrefix)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ViewModelStream64(benchmark::State& state) {
    const QString& text = streamedAnswer();
    for (auto _ : state) {
        OrivexRichTextViewModel model;
        // Set before the first value, so that every update arrives as part of an unfinished
        // answer. The model is new in each iteration because a used one would carry over state
        // from the previous pass.
        model.setIsPartial(true);
        for (qsizetype end = 64; end <= text.size(); end += 64)
            model.setValue(text.left(end));
        model.setIsPartial(false);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["updates"] = static_cast<double>(text.size() / 64);
    // The rate is 3200 updates times the iterations over the elapsed time, and kInvert turns it
    // into seconds per update: 3 iterations in 0.96 s are 10,000 updates a second, so 0.0001 s
    // each.
    state.counters["per_update"] =
        benchmark::Counter(static_cast<double>(text.size() / 64),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ViewModelStream64)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ViewModelWhole(benchmark::State& state) {
    const QString& text = streamedAnswer();
    for (auto _ : state) {
        OrivexRichTextViewModel model;
        model.setValue(text);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ViewModelWhole)->Unit(benchmark::kMillisecond);

void BM_LinkAroundRuns(benchmark::State& state) {
    const qsizetype size = state.range(0);
    // For 16 KB the address holds 8192 "p" and the loop below adds 908 units, each giving a plain
    // and a bold run. A copy of the address for every run would make memory grow with the square
    // of the size.
    QString text = QStringLiteral("<a href='http://e.invalid/") + QString(size / 2, QLatin1Char('p')) +
                   QStringLiteral("'>");
    while (text.size() < size)
        text += QStringLiteral("x<b>x</b>");
    text += QStringLiteral("</a>");
    for (auto _ : state) {
        OrivexRichTextViewModel model;
        model.setValue(text);
        benchmark::DoNotOptimize(model.rowCount());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, so this is MiB. It is the high-water mark of the whole process
    // and never falls, so it also covers whatever ran earlier.
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LinkAroundRuns)
    ->Arg(16 * 1024)
    ->Arg(64 * 1024)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

QString unitsOf(const QString& unit, qsizetype count) {
    QString text;
    text.reserve(unit.size() * count + 16);
    // Works on a copy because replace() edits in place. Indexes of several digits lengthen the
    // text: 8000 list items come to 134,890 characters.
    for (qsizetype i = 0; i < count; ++i)
        text += QString(unit).replace(QStringLiteral("#"), QString::number(i));
    return text;
}

void streamInUpdates(const QString& text) {
    OrivexRichTextViewModel model;
    model.setIsPartial(true);
    // The bound lets the last update pass the end, where left() returns the whole text: 100
    // characters give updates at 64 and 128, and 128 characters give the same two with no repeat.
    // An empty text gets no update.
    for (qsizetype end = 64; end < text.size() + 64; end += 64)
        model.setValue(text.left(end));
    model.setIsPartial(false);
    benchmark::DoNotOptimize(model.rowCount());
}

void BM_UnclosedStream(benchmark::State& state, QString unit) {
    const QString text = unitsOf(unit, state.range(0));
    for (auto _ : state)
        streamInUpdates(text);
    // The ratio has its own clock outside the timed loop: one whole parse, then one more stream.
    // If an update cost only its new text, the ratio would stay about level between the two sizes.
    // Parsing the whole prefix each time would bring it near half the number of updates, about
    // 1054 for the 2108 updates of 8000 list items.
    QElapsedTimer clock;
    clock.start();
    OrivexRichTextViewModel whole;
    whole.setValue(text);
    // The floor of one nanosecond keeps the ratio below from dividing by zero.
    const double once = std::max<double>(double(clock.nsecsElapsed()), 1.0);
    clock.restart();
    streamInUpdates(text);
    state.counters["per_parse"] = double(clock.nsecsElapsed()) / once;
    state.counters["chars"] = double(text.size());
}
BENCHMARK_CAPTURE(BM_UnclosedStream, links, QStringLiteral("<a href='https://e.test/#'>word "))
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_UnclosedStream, listItems, QStringLiteral("<ul><li>item #"))
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_UnclosedStream, tableCells, QStringLiteral("<table><tr><td>cell #"))
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_UnclosedStream, fontTags, QStringLiteral("<font color='red'>word #"))
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_RichTextPathological(benchmark::State& state, QString unit) {
    QString text;
    const qsizetype size = 1024 * 1024;
    text.reserve(size);
    while (text.size() < size)
        text += unit;
    for (auto _ : state) {
        RichTextParser parser;
        benchmark::DoNotOptimize(parser.parse(text, false, 16.0));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK_CAPTURE(BM_RichTextPathological, ampersands, QStringLiteral("&"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RichTextPathological, lessThans, QStringLiteral("<"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RichTextPathological, lessThanDigit, QStringLiteral("<1"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RichTextPathological, unclosedTags, QStringLiteral("<b"))->Unit(benchmark::kMillisecond);
// The entity name is complete each time, but the text has no ";" at all.
BENCHMARK_CAPTURE(BM_RichTextPathological, ampersandSemicolonFar, QStringLiteral("&amp"))
    ->Unit(benchmark::kMillisecond);
// Stresses the number of tags left open, 262,144 by the end, rather than a search ahead.
BENCHMARK_CAPTURE(BM_RichTextPathological, openTags, QStringLiteral("<b>x"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RichTextPathological, nestedTables, QStringLiteral("<table><tr><td>"))
    ->Unit(benchmark::kMillisecond);

void BM_CopyTextPathological(benchmark::State& state, QString unit) {
    QString text;
    while (text.size() < 1024 * 1024)
        text += unit;
    for (auto _ : state)
        benchmark::DoNotOptimize(richTextPlainText(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK_CAPTURE(BM_CopyTextPathological, ampersands, QStringLiteral("&"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyTextPathological, lessThanDigit, QStringLiteral("<1"))
    ->Unit(benchmark::kMillisecond);

} // namespace

// The library's own main makes no QCoreApplication, so the parser and the view model run here
// without an application object.
BENCHMARK_MAIN();
