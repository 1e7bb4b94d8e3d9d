// Time of the kit's own passes over a message text, on shapes that once grew
// faster than the input. Each runs at two or three sizes; the time should grow
// in step with the size.
//
//  - HtmlLinksUnclosed/<KB>: "<a href='x'>y" repeated, no anchor ever closed.
//  - HtmlLinksClosed/<KB>: "<a href='x'>y</a> " repeated.
//  - Citations/<KB>: a text with one citation place every four characters,
//    through OrivexCitationsViewModel::textWithInlineCitations.
//  - CitationsHostRun/<KB>: one long run of host-name characters with no
//    address in it, and no address at all ("a" repeated, then "[" repeated).
//  - RenderMarkdownLinks/<KB>, RenderMarkdownImages/<KB>: the message row's
//    Markdown rendering (link colour applied, foreign images removed).
//  - SafeHtmlLinks/<KB>, SafeHtmlImages/<KB>: the component's Markdown
//    rendering (links recoloured, images removed or turned into the sparkle).
//  - SafeHtmlCodeSpans/<KB>: one paragraph of "`a` " repeated, the shape Qt's
//    Markdown reader handles in quadratic time: beyond the work budget it is
//    shown as plain text.
//  - MarkdownNestedLists/<markers>: "- " repeated on one line, then "x" (as
//    many nested lists as markers), through both Markdown renderings; the
//    HTML written is reported per input character.
//  - MarkdownTable/<KB>: one table of short rows, through both renderings,
//    with the same ratio of output.

#include "components/OrivexMarkdownViewModel.h"
#include "data/OrivexCitationsViewModel.h"
#include "messages/MessageText.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace Orivex;

namespace {

QString repeated(const QString& unit, qsizetype kilobytes) {
    QString text;
    const qsizetype size = kilobytes * 1024;
    text.reserve(size + unit.size());
    while (text.size() < size)
        text += unit;
    return text;
}

void BM_HtmlLinksUnclosed(benchmark::State& state) {
    const QString text = repeated(QStringLiteral("<a href='x'>y"), state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MessageText::convertHTMLLinksToMarkdown(text));
}

void BM_HtmlLinksClosed(benchmark::State& state) {
    const QString text = repeated(QStringLiteral("<a href='x'>y</a> "), state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MessageText::convertHTMLLinksToMarkdown(text));
}

std::unique_ptr<OrivexCitationsViewModel> citationsEvery(qsizetype step, qsizetype size) {
    QList<OrivexService::CitedReference> citations;
    for (qsizetype location = step; location < size; location += step) {
        OrivexService::CitedReference citation;
        citation.id = QString::number(location);
        citation.type = OrivexService::CitedReference::CitedReferenceType::link;
        citation.value = QStringLiteral("https://example.com/") + citation.id;
        citation.inlineMetadata = QList<OrivexService::InlineReferenceMetadata>{{location}};
        citations.append(citation);
    }
    return std::make_unique<OrivexCitationsViewModel>(citations, true, nullptr, nullptr, nullptr, nullptr,
                                                      nullptr);
}

void BM_Citations(benchmark::State& state) {
    const QString text = repeated(
        QStringLiteral("Revenue grew, see acme.example.com/q and [doc](https://x.io). "), state.range(0));
    auto model = citationsEvery(4, text.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(model->textWithInlineCitations(text));
}

void BM_CitationsHostRun(benchmark::State& state) {
    const QString text =
        repeated(QStringLiteral("a"), state.range(0)) + repeated(QStringLiteral("["), state.range(0));
    auto model = citationsEvery(4, text.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(model->textWithInlineCitations(text));
}

// Paragraphs of links, and a page of images one per paragraph: within the
// reader's work budget, so all of it is read as Markdown.
const QString kLinks =
    QStringLiteral("See [one](https://example.com/a) and [two](https://example.com/b).\n\n");
const QString kImages = QStringLiteral("![i](https://example.com/i.png)\n\n");

void BM_RenderMarkdownLinks(benchmark::State& state) {
    const QString text = repeated(kLinks, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MessageText::renderMarkdown(text, QStringLiteral("#0176d3")));
}

void BM_RenderMarkdownImages(benchmark::State& state) {
    const QString text = repeated(kImages, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MessageText::renderMarkdown(text, QStringLiteral("#0176d3")));
}

void BM_SafeHtmlLinks(benchmark::State& state) {
    const QString text = repeated(kLinks, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(markdownToSafeHtml(text, QStringLiteral("#0176d3")));
}

void BM_SafeHtmlImages(benchmark::State& state) {
    const QString text = repeated(kImages, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(markdownToSafeHtml(text, QStringLiteral("#0176d3")));
}

void BM_SafeHtmlCodeSpans(benchmark::State& state) {
    const QString text = repeated(QStringLiteral("`a` "), state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(markdownToSafeHtml(text, QStringLiteral("#0176d3")));
}

void reportOutput(benchmark::State& state, const QString& text, const QString& html) {
    state.counters["out_per_in"] = double(html.size()) / double(std::max<qsizetype>(text.size(), 1));
}

void BM_MarkdownNestedLists(benchmark::State& state) {
    const QString text = QStringLiteral("- ").repeated(state.range(0)) + QStringLiteral("x\n");
    QString html;
    for (auto _ : state) {
        html = markdownToSafeHtml(text, QStringLiteral("#0176d3"));
        benchmark::DoNotOptimize(MessageText::renderMarkdown(text, QStringLiteral("#0176d3")));
    }
    reportOutput(state, text, html);
}

void BM_MarkdownTable(benchmark::State& state) {
    const QString text =
        QStringLiteral("| a | b |\n|---|---|\n") + repeated(QStringLiteral("| 1 | 2 |\n"), state.range(0));
    QString html;
    for (auto _ : state) {
        html = markdownToSafeHtml(text, QStringLiteral("#0176d3"));
        benchmark::DoNotOptimize(MessageText::renderMarkdown(text, QStringLiteral("#0176d3")));
    }
    reportOutput(state, text, html);
}

} // namespace

BENCHMARK(BM_MarkdownNestedLists)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownTable)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlLinksUnclosed)->Arg(64)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlLinksClosed)->Arg(64)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Citations)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CitationsHostRun)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderMarkdownLinks)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderMarkdownImages)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeHtmlLinks)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeHtmlImages)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeHtmlCodeSpans)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
