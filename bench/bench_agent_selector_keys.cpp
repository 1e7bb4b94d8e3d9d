// The agent switcher's keys: the sheet (AgentSelectorSheet) opened by key
// over N agents (60, 500) in an offscreen window 390 x 720, the keyboard on a
// row.
//
//  - Keys/<key>/now/<N>: the time from one key press (Home, End, Page
//    Down, Page Up, Down), as the window delivers it, to the frame that shows
//    it (polish, sync and render of the window). Before each press, and not
//    timed, the keyboard is put where the key has somewhere to go: on the
//    first row for End, Page Down and Down, on the last row for Home and
//    Page Up, and the sheet is left to settle. "key_ms" is the key's own
//    handling alone; "rows_moved" and "px_moved" how far the keyboard's row
//    and the list went (0 where the key does nothing).
//
// "now" stays in the row names as they have had it from the start, so that a
// run at an earlier commit pairs with this one (bench/compare.sh).

#include "AgentSelectorPlugins.h"
#include "QuickScene.h"

#include "container/OrivexAgentSelectionViewModel.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

QList<OrivexService::AgentInfo> agents(int count) {
    QList<OrivexService::AgentInfo> list;
    for (int i = 1; i <= count; ++i)
        list.append(
            OrivexService::AgentInfo(u"EmployeeAgent"_s, u"agent-%1"_s.arg(i),
                                     u"Helps with the accounts, cases and quotes of region %1"_s.arg(i),
                                     u"Agent %1"_s.arg(i), i == 1));
    return list;
}

const QByteArray sceneSource =
    "import QtQuick\n"
    "import Orivex.Container\n"
    "Item {\n"
    "    id: root\n"
    "    required property OrivexAgentSelectionViewModel selection\n"
    "    width: 390\n"
    "    height: 720\n"
    "    AgentSelectorSheet { objectName: \"sheet\"; agentSelection: root.selection }\n"
    "}\n";

// The sheet opened by key in a shown window.
struct Scene {
    QQmlEngine engine;
    QQuickWindow window;
    OrivexAgentSelectionViewModel selection{true};
    std::unique_ptr<QQuickItem> root;
    QObject* sheet = nullptr;
    QQuickItem* list = nullptr;
    QString error;

    explicit Scene(int count) {
        engine.addImportPath(u"qrc:/"_s);
        selection.setAgents(agents(count));
        root = OrivexBench::showScene(engine, window, sceneSource,
                                      {{u"selection"_s, QVariant::fromValue(&selection)}}, error);
        if (!root)
            return;
        sheet = root->findChild<QObject*>(u"sheet"_s);
        if (!sheet) {
            error = u"the scene lacks the sheet"_s;
            return;
        }
        QMetaObject::invokeMethod(sheet, "openFor", Q_ARG(QVariant, QVariant(true)));
        if (!QTest::qWaitFor([&] { return sheet->property("opened").toBool() && focusedRow() == 0; }, 5000)) {
            error = u"the sheet did not open with the keyboard on its first row"_s;
            return;
        }
        list = sheet->findChild<QQuickItem*>(u"agent_selector_list"_s);
        if (!list)
            error = u"the sheet lacks its list"_s;
    }

    ~Scene() {
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The index of the row that has the keyboard, or -1.
    int focusedRow() const {
        QQuickItem* item = window.activeFocusItem();
        if (!item || item->objectName() != u"agent_row"_s)
            return -1;
        return item->property("index").toInt();
    }

    // The rows made ahead (the list's cache) and the frame after a move.
    void settle() {
        window.grabWindow();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        window.grabWindow();
    }
};

void press(benchmark::State& state, Qt::Key key) {
    const int count = int(state.range(0));
    Scene scene(count);
    if (!scene.error.isEmpty()) {
        state.SkipWithError(scene.error.toStdString().c_str());
        return;
    }
    const bool fromLast = key == Qt::Key_Home || key == Qt::Key_PageUp;
    double keySeconds = 0;
    double rowsMoved = 0;
    double pixelsMoved = 0;
    for (auto _ : state) {
        QTest::keyClick(&scene.window, fromLast ? Qt::Key_End : Qt::Key_Home);
        scene.settle();
        const int fromRow = scene.focusedRow();
        const qreal fromY = scene.list->property("contentY").toReal();
        if (fromRow != (fromLast ? count - 1 : 0)) {
            state.SkipWithError("Home or End did not put the keyboard on the first or last row");
            return;
        }
        const auto start = Clock::now();
        QTest::keyClick(&scene.window, key);
        const auto handled = Clock::now();
        scene.window.grabWindow();
        state.SetIterationTime(seconds(Clock::now() - start));
        keySeconds += seconds(handled - start);
        const int toRow = scene.focusedRow();
        if (toRow < 0) {
            state.SkipWithError("the keyboard left the rows");
            return;
        }
        rowsMoved += std::abs(toRow - fromRow);
        pixelsMoved += std::abs(scene.list->property("contentY").toReal() - fromY);
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["key_ms"] = keySeconds * 1e3 / iterations;
    state.counters["rows_moved"] = rowsMoved / iterations;
    state.counters["px_moved"] = pixelsMoved / iterations;
}

void registerAll() {
    const std::pair<Qt::Key, const char*> keys[] = {{Qt::Key_Home, "Home"},
                                                    {Qt::Key_End, "End"},
                                                    {Qt::Key_PageDown, "PageDown"},
                                                    {Qt::Key_PageUp, "PageUp"},
                                                    {Qt::Key_Down, "Down"}};
    for (const auto& [key, keyName] : keys) {
        benchmark::RegisterBenchmark((std::string("Keys/") + keyName + "/now").c_str(),
                                     [key](benchmark::State& state) { press(state, key); })
            ->Arg(60)
            ->Arg(500)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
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
