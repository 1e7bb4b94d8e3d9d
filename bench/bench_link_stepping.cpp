// The keyboard's way into the links of a long text, each text between two
// stops in an offscreen window, at N paragraphs of about 170 characters (10,
// 100, 300):
//  - "answer": an answer's text (the chat row's ResponseText, its message
//    turned into HTML by the row's view model) and "markdown": the Markdown
//    component (OrivexMarkdown), with a link in the first and in the last
//    paragraph;
//  - "richtext": the rich-text component (OrivexRichText) and "email": the
//    body of an e-mail draft (OrivexEmail), in the kit's HTML subset:
//    paragraphs and list items by turns, each a row of the view with a link,
//    and halfway a list item followed by a table with a link in a cell.
//
//  - FirstTab/<text>/<stepper>/<N>: the time of one Tab from the stop
//    before the text, as a key press the window delivers, until the text has
//    the keyboard and its first link is marked (its ring placed). Repeated
//    with the keyboard put back on the stop before (not timed).
//  - FirstShiftTab/<text>/<stepper>/<N>: Shift+Tab from the stop after, until
//    the last link is marked.
//  - TabBetween/<text>/<stepper>/<N> (rich text and e-mail): Tab from the
//    list item's link to the table's, each in a row text of its own;
//    ShiftTabBetween: Shift+Tab from the table's link back to the list
//    item's.
//  - Stream/<text>/<stepper>/<N>: a text never tabbed into while it streams:
//    the time of 50 updates that grow it to the whole N paragraphs (the
//    message handed to the conversation as a streamed answer is, the
//    component's value set anew), per update ("us/update").
//
// <stepper> is "document" for the answer and the Markdown and "now" for the
// rich text and the e-mail draft: the names these rows have had from the
// start, so that a run at an earlier commit pairs with this one
// (bench/compare.sh).

#include "LinkSteppingPlugins.h"
#include "QuickScene.h"

#include "client/OrivexConversation.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "messages/MessageListModel.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

constexpr int kStreamUpdates = 50;

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Tab (or Shift+Tab) as the window delivers it; the seconds it took.
double step(QQuickWindow& window, bool forward) {
    const auto start = Clock::now();
    if (forward)
        QTest::keyClick(&window, Qt::Key_Tab);
    else
        QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
    return seconds(Clock::now() - start);
}

enum class Shown { answer, markdown, richText, email };

const QString firstLink = u"https://example.test/first"_s;
const QString lastLink = u"https://example.test/last"_s;

// The words of each paragraph.
const QString filler = u"Acme renews its contract in March; the quote was sent on Monday, and the owner "
                       u"will call back once the legal team has read the new terms of supply and delivery."_s;

// N paragraphs of Markdown of about 170 characters each, a link in the first
// and in the last.
QString paragraphs(int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i == 0)
            text += u"See [the first source]("_s + firstLink + u"). "_s;
        else if (i == count - 1)
            text += u"See [the last source]("_s + lastLink + u"). "_s;
        text += filler + u"\n\n"_s;
    }
    return text;
}

// N paragraphs of the kit's HTML subset, each a row of the rich-text view
// with a link: paragraphs and list items by turns, and halfway a list item
// followed by a table with a link in a cell. Tab steps from one row's text
// to another's.
const QString listLink = u"https://example.test/list"_s;
const QString tableLink = u"https://example.test/table"_s;

QString htmlParagraphs(int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        const QString link = i == 0           ? firstLink
                             : i == count - 1 ? lastLink
                                              : u"https://example.test/%1"_s.arg(i);
        const QString lead = u"See <a href=\"%1\">source %2</a>. "_s.arg(link).arg(i + 1);
        if (i == count / 2 - 1)
            text += u"<ul><li>See <a href=\"%1\">the listed source</a>. %2</li></ul>"_s.arg(listLink, filler);
        else if (i == count / 2)
            text += u"<table border=\"1\"><tr><td>Renewal</td><td>See <a href=\"%1\">the table's source</a>"
                    u"</td></tr></table>"_s.arg(tableLink);
        else if (i % 2 == 0)
            text += u"<p>"_s + lead + filler + u"</p>"_s;
        else
            text += u"<ul><li>"_s + lead + filler + u"</li></ul>"_s;
    }
    return text;
}

// The answer's message: a whole one, or one streaming (an answer keeps its
// row's view model only while it keeps its kind).
OrivexMessage answer(const QString& text, bool streaming) {
    OrivexMessage m;
    m.responseId = u"answer"_s;
    m.message = text;
    m.isUserMessage = false;
    m.state = streaming ? OrivexMessageState::streamingText(text.size() + 1) : OrivexMessageState::finished();
    m.timestamp = 1'800'000'000'000;
    return m;
}

QByteArray sceneSource(Shown shown) {
    QByteArray view;
    switch (shown) {
    case Shown::answer:
        view = "ResponseText { width: parent.width; viewModel: root.source }";
        break;
    case Shown::markdown:
        view = "OrivexMarkdown { width: parent.width; "
               "component: ({ id: \"m\", definition: \"marvane/markdown\", "
               "properties: { value: root.source }, subComponents: [] }) }";
        break;
    case Shown::richText:
        view = "OrivexRichText { width: parent.width; "
               "component: ({ id: \"r\", definition: \"marvane/richText\", "
               "properties: { value: root.source }, subComponents: [] }) }";
        break;
    case Shown::email:
        view = "OrivexEmail { width: parent.width; component: ({ id: \"e\", definition: \"marvane/email\", "
               "properties: { subject: \"Renewal\", toField: \"ToAddress: owner@example.test\", "
               "body: root.source }, subComponents: [] }) }";
        break;
    }
    return "import QtQuick\n"
           "import Orivex.Messages\n"
           "import Orivex.Components\n"
           "Column {\n"
           "    id: root\n"
           "    required property var source\n"
           "    width: 390\n"
           "    spacing: 8\n"
           "    Rectangle { objectName: \"before\"; width: 40; height: 16; activeFocusOnTab: true }\n"
           "    " +
           view +
           "\n"
           "    Rectangle { objectName: \"after\"; width: 40; height: 16; activeFocusOnTab: true }\n"
           "}\n";
}

// One text between two stops in a shown window.
struct Scene {
    QQmlEngine engine;
    QQuickWindow window;
    QSharedPointer<OrivexConversation> conversation;
    std::unique_ptr<MessageListModel> model;
    std::unique_ptr<QQuickItem> root;
    QQuickItem* before = nullptr;
    QQuickItem* after = nullptr;
    QQuickItem* text = nullptr;
    QString error;

    Scene(Shown shown, const QString& markdown, bool streaming) {
        engine.addImportPath(u"qrc:/"_s);
        QVariant source = markdown;
        if (shown == Shown::answer) {
            OrivexConversation::Creation creation;
            creation.agentName = u"Bench"_s;
            conversation = OrivexConversation::create(std::move(creation));
            conversation->applyAgentMessage(answer(markdown, streaming), std::nullopt);
            MessageRowEnvironment environment;
            environment.session = conversation;
            model = std::make_unique<MessageListModel>(conversation, environment);
            source = QVariant::fromValue(model->viewModelAt(model->rowOf(u"answer"_s)));
        }
        root = OrivexBench::showScene(engine, window, sceneSource(shown), {{u"source"_s, source}}, error);
        if (!root)
            return;
        before = root->findChild<QQuickItem*>(u"before"_s);
        after = root->findChild<QQuickItem*>(u"after"_s);
        const QString textName = shown == Shown::answer     ? u"orivex_message"_s
                                 : shown == Shown::markdown ? u"marvane_markdown_content"_s
                                 : shown == Shown::richText ? u"richTextView"_s
                                                            : u"emailDraftView"_s;
        text = root->findChild<QQuickItem*>(textName);
        if (!before || !after || !text)
            error = u"the scene lacks a stop or the text"_s;
    }

    // The row's text (of a rich text or an e-mail body) that shows `link`.
    QQuickItem* flowWith(const QString& link) const { return flowWith(text, link); }
    static QQuickItem* flowWith(QQuickItem* item, const QString& link) {
        if (item->objectName() == u"richTextFlow"_s && item->isVisible() &&
            item->property("text").toString().contains(link))
            return item;
        const auto children = item->childItems();
        for (QQuickItem* child : children) {
            if (QQuickItem* found = flowWith(child, link))
                return found;
        }
        return nullptr;
    }

    // The keyboard is on the text, or on one of its rows' texts.
    bool holdsKeyboard() const {
        for (QQuickItem* item = window.activeFocusItem(); item; item = item->parentItem()) {
            if (item == text)
                return true;
        }
        return false;
    }

    ~Scene() {
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString marked() const {
        QQuickItem* item = window.activeFocusItem();
        return item ? item->property("focusedLink").toString() : QString();
    }
};

QString sourceText(Shown shown, int count) {
    return shown == Shown::answer || shown == Shown::markdown ? paragraphs(count) : htmlParagraphs(count);
}

void enter(benchmark::State& state, Shown shown, bool forward) {
    const int count = int(state.range(0));
    const QString markdown = sourceText(shown, count);
    Scene scene(shown, markdown, false);
    if (!scene.error.isEmpty()) {
        state.SkipWithError(scene.error.toStdString().c_str());
        return;
    }
    const QString expected = forward ? firstLink : lastLink;
    for (auto _ : state) {
        (forward ? scene.before : scene.after)->forceActiveFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        state.SetIterationTime(step(scene.window, forward));
        if (!scene.holdsKeyboard() || scene.marked() != expected) {
            state.SkipWithError("the text did not take the keyboard at its link");
            return;
        }
    }
    if (shown == Shown::answer || shown == Shown::markdown) {
        state.counters["markdown_chars"] = double(markdown.size());
        state.counters["html_chars"] = double(scene.text->property("text").toString().size());
    } else {
        state.counters["html_chars"] = double(markdown.size());
    }
}

// Tab from the list item's link to the table's (Shift+Tab back), each in a
// row text of its own.
void between(benchmark::State& state, Shown shown, bool forward) {
    const int count = int(state.range(0));
    const QString html = htmlParagraphs(count);
    Scene scene(shown, html, false);
    if (!scene.error.isEmpty()) {
        state.SkipWithError(scene.error.toStdString().c_str());
        return;
    }
    QQuickItem* from = scene.flowWith(forward ? listLink : tableLink);
    if (!from) {
        state.SkipWithError("the text lacks the list or the table");
        return;
    }
    const QString expected = forward ? tableLink : listLink;
    for (auto _ : state) {
        from->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        QCoreApplication::processEvents();
        if (scene.marked() != (forward ? listLink : tableLink)) {
            state.SkipWithError("the keyboard is not on the link to step from");
            return;
        }
        state.SetIterationTime(step(scene.window, forward));
        if (!scene.holdsKeyboard() || scene.marked() != expected) {
            state.SkipWithError("the keyboard did not step to the next link");
            return;
        }
    }
    state.counters["html_chars"] = double(html.size());
}

void stream(benchmark::State& state, Shown shown) {
    const int count = int(state.range(0));
    const QString markdown = sourceText(shown, count);
    Scene scene(shown, QString(), true);
    if (!scene.error.isEmpty()) {
        state.SkipWithError(scene.error.toStdString().c_str());
        return;
    }
    QStringList steps;
    for (int i = 1; i <= kStreamUpdates; ++i)
        steps.append(markdown.left(markdown.size() * i / kStreamUpdates));
    const auto show = [&](const QString& text) {
        if (shown == Shown::answer)
            scene.conversation->applyAgentMessage(answer(text, true), std::nullopt);
        else
            scene.root->setProperty("source", text);
    };
    qint64 updates = 0;
    Clock::duration total{};
    for (auto _ : state) {
        show(QString());
        QCoreApplication::processEvents();
        Clock::duration spent{};
        for (const QString& step : std::as_const(steps)) {
            const auto start = Clock::now();
            show(step);
            spent += Clock::now() - start;
        }
        state.SetIterationTime(seconds(spent));
        total += spent;
        updates += kStreamUpdates;
        const bool whole = shown == Shown::answer ? scene.text->property("html").toString().contains(lastLink)
                           : shown == Shown::markdown
                               ? scene.text->property("text").toString().contains(lastLink)
                               : scene.flowWith(lastLink) != nullptr;
        if (!whole) {
            state.SkipWithError("the text did not show the whole stream");
            return;
        }
    }
    state.counters["us/update"] = seconds(total) * 1e6 / double(std::max<qint64>(updates, 1));
}

void registerAll() {
    struct Text {
        Shown shown;
        // The text's name and the stepper's segment of its row names.
        const char* name;
    };
    const Text texts[] = {{Shown::answer, "answer/document"},
                          {Shown::markdown, "markdown/document"},
                          {Shown::richText, "richtext/now"},
                          {Shown::email, "email/now"}};
    const auto sizes = [](benchmark::internal::Benchmark* b) {
        b->Arg(10)->Arg(100)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    for (const Text& text : texts) {
        const Shown shown = text.shown;
        const std::string suffix = std::string("/") + text.name;
        for (const bool forward : {true, false}) {
            benchmark::RegisterBenchmark(
                ((forward ? "FirstTab" : "FirstShiftTab") + suffix).c_str(),
                [shown, forward](benchmark::State& state) { enter(state, shown, forward); })
                ->Apply(sizes);
        }
        if (shown == Shown::richText || shown == Shown::email) {
            for (const bool forward : {true, false}) {
                benchmark::RegisterBenchmark(
                    ((forward ? "TabBetween" : "ShiftTabBetween") + suffix).c_str(),
                    [shown, forward](benchmark::State& state) { between(state, shown, forward); })
                    ->Apply(sizes);
            }
        }
        benchmark::RegisterBenchmark(("Stream" + suffix).c_str(), [shown](benchmark::State& state) {
            stream(state, shown);
        })->Apply(sizes);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
