// The whole chat screen while one answer streams: the real chat view
// (ConversationUIContainer) in an offscreen window over a chat view model and
// its conversation, which holds N messages (20, 200, 2,000); the last answer
// then streams 500 chunks, each handed to the conversation as the agent
// service's message events are. Per chunk it reports the time from the
// conversation receiving the chunk to the list's delegate having taken it
// ("Update": the model's signal and the bindings of the row it reaches) or
// to a rendered frame ("Frame": polish, sync and render of the window), the
// dataChanged signals of the list model and the roles they name, the rows
// other than the streaming one that were announced, resets, and the row
// delegates created or destroyed while streaming.

#include "ChatScreenPlugins.h"

#include "client/OrivexConversation.h"
#include "container/ConversationUIContainerViewModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <benchmark/benchmark.h>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

constexpr int kChunks = 500;

OrivexMessage message(const QString& id, const QString& text, bool user, qint64 timestamp) {
    OrivexMessage m;
    m.responseId = id;
    m.message = text;
    m.isUserMessage = user;
    m.state = OrivexMessageState::finished();
    m.timestamp = timestamp;
    return m;
}

OrivexMessage chunk(int index) {
    QString text;
    for (int i = 0; i <= index; ++i)
        text += u"word "_s;
    OrivexMessage m = message(u"streaming"_s, text, false, 1'800'000'000'000);
    m.state = OrivexMessageState::streamingText(index + 1);
    return m;
}

void collectRows(QQuickItem* item, QList<QQuickItem*>& rows) {
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName().startsWith(u"orivex_row_"_s))
            rows.append(child);
        else
            collectRows(child, rows);
    }
}

struct Screen {
    QSharedPointer<OrivexConversation> conversation;
    QPointer<ConversationUIContainerViewModel> viewModel;
    std::unique_ptr<QQuickView> view;
    QList<QPointer<QQuickItem>> rowsBefore;
    qint64 dataChangedSignals = 0;
    qint64 otherRows = 0;
    QSet<int> rolesNamed;
    QHash<int, QByteArray> roleNames;
    qint64 rolesPerSignal = 0;
    qint64 unnamedRoles = 0;
    qint64 resets = 0;
    int streamingRow = -1;
    bool ok = false;

    explicit Screen(int count) {
        OrivexConversation::Creation creation;
        creation.agentName = u"Bench"_s;
        conversation = OrivexConversation::create(std::move(creation));
        const qint64 start = 1'700'000'000'000;
        for (int i = 0; i < count - 1; ++i)
            conversation->applyAgentMessage(
                message(u"m-"_s + QString::number(i),
                        u"Message number "_s + QString::number(i) + u" with a little text in it."_s,
                        i % 2 == 0, start + i * 1000));
        conversation->applyAgentMessage(chunk(0));

        ConversationUIContainerViewModel::Creation vm;
        vm.conversation = conversation;
        vm.activate = false;
        viewModel = ConversationUIContainerViewModel::create(std::move(vm));
        viewModel->activateDefaultAgent();
        QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);

        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(u"qrc:/"_s);
        view->setInitialProperties({{u"viewModel"_s, QVariant::fromValue(viewModel.data())}});
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(390, 720);
        view->setSource(QUrl(u"qrc:/Orivex/Container/ConversationUIContainer.qml"_s));
        if (view->status() != QQuickView::Ready)
            return;
        view->show();
        settle();

        MessageListModel* model = viewModel->displayMessages();
        if (!model)
            return;
        streamingRow = model->rowOf(u"streaming"_s);
        roleNames = model->roleNames();
        QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                         [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                             ++dataChangedSignals;
                             rolesPerSignal += roles.size();
                             if (roles.isEmpty())
                                 ++unnamedRoles;
                             for (int role : roles)
                                 rolesNamed.insert(role);
                             for (int row = first.row(); row <= last.row(); ++row) {
                                 if (row != streamingRow)
                                     ++otherRows;
                             }
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] { ++resets; });
        QList<QQuickItem*> rows;
        collectRows(view->rootObject(), rows);
        for (QQuickItem* row : std::as_const(rows))
            rowsBefore.append(row);
        ok = streamingRow >= 0 && !rows.isEmpty();
    }

    ~Screen() {
        view.reset();
        delete viewModel.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Lets the list reach its first position (it settles over a few frames).
    void settle() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 600) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
            view->grabWindow();
        }
    }

    // Delegates made or destroyed since the stream started.
    std::pair<qint64, qint64> delegateChurn() const {
        QList<QQuickItem*> rows;
        collectRows(view->rootObject(), rows);
        qint64 destroyed = 0;
        QSet<QQuickItem*> before;
        for (const QPointer<QQuickItem>& row : rowsBefore) {
            if (!row)
                ++destroyed;
            else
                before.insert(row.data());
        }
        qint64 created = 0;
        for (QQuickItem* row : std::as_const(rows)) {
            if (!before.contains(row))
                ++created;
        }
        return {created, destroyed};
    }
};

void run(benchmark::State& state, bool frame) {
    const int count = int(state.range(0));
    qint64 chunks = 0;
    qint64 signalsSent = 0;
    qint64 roles = 0;
    qint64 unnamed = 0;
    qint64 others = 0;
    qint64 resets = 0;
    qint64 created = 0;
    qint64 destroyed = 0;
    QSet<int> named;
    QHash<int, QByteArray> names;
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<Screen>(count);
        if (!screen->ok) {
            state.SkipWithError("the chat screen did not come up");
            return;
        }
        QList<OrivexMessage> stream;
        for (int i = 1; i <= kChunks; ++i)
            stream.append(chunk(i));
        state.ResumeTiming();
        for (const OrivexMessage& next : std::as_const(stream)) {
            screen->conversation->applyAgentMessage(next);
            if (frame)
                screen->view->grabWindow();
        }
        state.PauseTiming();
        chunks += kChunks;
        signalsSent += screen->dataChangedSignals;
        roles += screen->rolesPerSignal;
        unnamed += screen->unnamedRoles;
        others += screen->otherRows;
        resets += screen->resets;
        named.unite(screen->rolesNamed);
        names = screen->roleNames;
        const auto [made, gone] = screen->delegateChurn();
        created += made;
        destroyed += gone;
        screen.reset();
        state.ResumeTiming();
    }
    const auto perChunk = [&](qint64 value) { return double(value) / double(std::max<qint64>(chunks, 1)); };
    state.counters["dataChanged/chunk"] = perChunk(signalsSent);
    state.counters["roles/signal"] = double(roles) / double(std::max<qint64>(signalsSent, 1));
    state.counters["all_roles_signals"] = double(unnamed);
    state.counters["other_rows"] = double(others);
    state.counters["resets"] = double(resets);
    state.counters["delegates_created"] = double(created);
    state.counters["delegates_destroyed"] = double(destroyed);
    state.counters["time/chunk"] =
        benchmark::Counter(double(chunks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    QStringList label;
    for (int role : std::as_const(named))
        label.append(QString::fromUtf8(names.value(role, QByteArray::number(role))));
    label.sort();
    state.SetLabel(label.join(u',').toStdString());
}

void BM_ChatScreen_Update(benchmark::State& state) {
    run(state, false);
}
void BM_ChatScreen_Frame(benchmark::State& state) {
    run(state, true);
}

} // namespace

BENCHMARK(BM_ChatScreen_Update)->Arg(20)->Arg(200)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatScreen_Frame)->Arg(20)->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
