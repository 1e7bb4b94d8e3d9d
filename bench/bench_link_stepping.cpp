// The keyboard's way into the links of a long text: an answer's text (the
// chat row's ResponseText, its message turned into HTML by the row's view
// model) and the Markdown component (OrivexMarkdown), each between two stops
// in an offscreen window, holding N paragraphs of about 170 characters (10,
// 100, 300) with a link in the first and in the last.
//
//  - FirstTab/<text>/<stepper>/<N>: the time of one Tab from the stop
//    before the text, as a key press the window delivers, until the text has
//    the keyboard and its first link is marked (its ring placed). Repeated
//    with the keyboard put back on the stop before (not timed).
//  - FirstShiftTab/<text>/<stepper>/<N>: Shift+Tab from the stop after, until
//    the last link is marked.
//  - Stream/<text>/<stepper>/<N>: a text never tabbed into while it streams:
//    the time of 50 updates that grow it to the whole N paragraphs (the
//    message handed to the conversation as a streamed answer is, the
//    component's value set anew), per update ("us/update").
//
// <stepper> "document" is the kit's LinkStepper (the links read from the
// text's laid-out document, only the marked one placed); "scan" is the
// stepper the kit had before (bench/qml/ScanningLinkStepper.qml, in copies
// of the two views: every character of a TextEdit asked for, a Text sampled
// every 2 x 4 pixels), kept here so both are timed in one run.

#include "LinkSteppingPlugins.h"

#include "client/OrivexConversation.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "messages/MessageListModel.h"

#include <QGuiApplication>
#include <QQmlComponent>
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

enum class Shown { answer, markdown };
enum class Stepper { document, scan };

const QString firstLink = u"https://example.test/first"_s;
const QString lastLink = u"https://example.test/last"_s;

// N paragraphs of Markdown of about 170 characters each, a link in the first
// and in the last.
QString paragraphs(int count) {
    const QString filler =
        u"Acme renews its contract in March; the quote was sent on Monday, and the owner "
        u"will call back once the legal team has read the new terms of supply and delivery."_s;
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

QByteArray sceneSource(Shown shown, Stepper stepper) {
    QByteArray view;
    if (shown == Shown::answer)
        view = stepper == Stepper::document ? "ResponseText { width: parent.width; viewModel: root.source }"
                                            : "Scanning.ScanningResponseText { width: parent.width; "
                                              "viewModel: root.source }";
    else
        view = QByteArray(stepper == Stepper::document ? "OrivexMarkdown" : "Scanning.ScanningMarkdown") +
               " { width: parent.width; component: ({ id: \"m\", definition: \"marvane/markdown\", "
               "properties: { value: root.source }, subComponents: [] }) }";
    return "import QtQuick\n"
           "import Orivex.Messages\n"
           "import Orivex.Components\n"
           "import \".\" as Scanning\n"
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

    Scene(Shown shown, Stepper stepper, const QString& markdown, bool streaming) {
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
        QQmlComponent component(&engine);
        // Placed beside the copies of the views with the former stepper.
        component.setData(sceneSource(shown, stepper),
                          QUrl::fromLocalFile(QStringLiteral(ORIVEX_BENCH_QML "/LinkSteppingScene.qml")));
        root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties({{u"source"_s, source}})));
        if (!root) {
            error = component.errorString();
            return;
        }
        window.resize(390, 720);
        root->setParentItem(window.contentItem());
        window.show();
        window.requestActivate();
        if (!QTest::qWaitForWindowActive(&window)) {
            error = u"the window did not become active"_s;
            return;
        }
        before = root->findChild<QQuickItem*>(u"before"_s);
        after = root->findChild<QQuickItem*>(u"after"_s);
        text = shown == Shown::answer ? root->findChild<QQuickItem*>(u"orivex_message"_s)
                                      : root->findChild<QQuickItem*>(u"marvane_markdown_content"_s);
        if (!before || !after || !text)
            error = u"the scene lacks a stop or the text"_s;
    }

    ~Scene() {
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString marked() const { return text->property("focusedLink").toString(); }
};

void enter(benchmark::State& state, Shown shown, Stepper stepper, bool forward) {
    const int count = int(state.range(0));
    const QString markdown = paragraphs(count);
    Scene scene(shown, stepper, markdown, false);
    if (!scene.error.isEmpty()) {
        state.SkipWithError(scene.error.toStdString().c_str());
        return;
    }
    const QString expected = forward ? firstLink : lastLink;
    for (auto _ : state) {
        (forward ? scene.before : scene.after)->forceActiveFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const auto start = Clock::now();
        if (forward)
            QTest::keyClick(&scene.window, Qt::Key_Tab);
        else
            QTest::keyClick(&scene.window, Qt::Key_Backtab, Qt::ShiftModifier);
        state.SetIterationTime(seconds(Clock::now() - start));
        if (scene.window.activeFocusItem() != scene.text || scene.marked() != expected) {
            state.SkipWithError("the text did not take the keyboard at its link");
            return;
        }
    }
    state.counters["markdown_chars"] = double(markdown.size());
    state.counters["html_chars"] = double(scene.text->property("text").toString().size());
}

void stream(benchmark::State& state, Shown shown, Stepper stepper) {
    const int count = int(state.range(0));
    const QString markdown = paragraphs(count);
    Scene scene(shown, stepper, QString(), true);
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
        const QString shownHtml = scene.text->property(shown == Shown::answer ? "html" : "text").toString();
        if (!shownHtml.contains(lastLink)) {
            state.SkipWithError("the text did not show the whole stream");
            return;
        }
    }
    state.counters["us/update"] = seconds(total) * 1e6 / double(std::max<qint64>(updates, 1));
}

void registerAll() {
    const std::pair<Shown, const char*> texts[] = {{Shown::answer, "answer"}, {Shown::markdown, "markdown"}};
    const std::pair<Stepper, const char*> steppers[] = {{Stepper::document, "document"},
                                                        {Stepper::scan, "scan"}};
    for (const auto& [shown, textName] : texts) {
        for (const auto& [stepper, stepperName] : steppers) {
            const std::string suffix = std::string("/") + textName + "/" + stepperName;
            for (const bool forward : {true, false}) {
                benchmark::RegisterBenchmark(((forward ? "FirstTab" : "FirstShiftTab") + suffix).c_str(),
                                             [shown, stepper, forward](benchmark::State& state) {
                                                 enter(state, shown, stepper, forward);
                                             })
                    ->Arg(10)
                    ->Arg(100)
                    ->Arg(300)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
            benchmark::RegisterBenchmark(
                ("Stream" + suffix).c_str(),
                [shown, stepper](benchmark::State& state) { stream(state, shown, stepper); })
                ->Arg(10)
                ->Arg(100)
                ->Arg(300)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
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
