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
//
// RecordList_Update/<records> and RecordList_Frame/<records>: the same screen
// (20 messages) while the last answer streams a typed list of account
// records (10, 50, 200 in the end), about 8 steps per record, each step
// adding part of the last record (its fields growing). Every step is the
// message the full type mapper makes of the chunks merged so far (type
// definitions from fixtures, answered in process), mapped between the steps
// outside the measured time with only the latest answers held, as the
// conversation manager does. The list's "$" is rendered as the output
// object: one "marvane/recordInfo" component per record, carrying
// "listCount" and "firstInList". The record cards load from a data provider
// that answers at once and counts its requests. The time is the whole
// stream's steps (manual time). Per step, in microseconds: "us/step" (from
// the conversation taking the message to the row's delegates having taken
// it, for Update; to a rendered frame, for Frame), the same for the last
// record's steps alone ("last_record_us/step"), the slowest step, and
// "posted_us/step" (the events a step left queued, run after it and not in
// the measured time). Counters: dataChanged signals of the row's component
// model and of the list model, component rows inserted/removed/reset,
// record cards (objectName "recordInfoView") created and destroyed while
// streaming (created ones seen between steps, destroyed ones tracked
// exactly), card models seen, the record-info view models that loaded (the
// provider's object-info requests), the record requests that reached the
// provider (a record with drafted fields is answered from them before it),
// and the record components the mapper gave a new id (those of records
// that did not change keep theirs).
//
// RecordListComponent_Update and _Frame: the same stream with the list's
// value rendered as "marvane/list", the records being the sub-components of
// one list component (the row shows the first few of them).

#include "BenchFixtures.h"
#include "ChatScreenPlugins.h"

#include "agentservice/OrivexAuthCredentials.h"
#include "client/OrivexConversation.h"
#include "container/ConversationUIContainerViewModel.h"
#include "data/MockDataProvider.h"
#include "engine/ChunkStore.h"
#include "messages/ConversationUIMessageViewModel.h"
#include "typemapping/FullTypeMapper.h"
#include "typemapping/StreamedLists.h"
#include "typemapping/TypeMappingAPI.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

constexpr int kChunks = 500;

// Log lines are counted, not written: a streamed record list logs while a
// record is cut before its "kObjectInfo", and writing that out would be
// measured with the screen.
std::atomic<qint64> logLines{0};

void countLogLine(QtMsgType, const QMessageLogContext&, const QString&) {
    ++logLines;
}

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

    explicit Screen(int count)
        : Screen(count, chunk(0), nullptr) {}

    // `count` messages, the last of them `streaming` (responseId
    // "streaming"); record cards read from `dataProvider`.
    Screen(int count, const OrivexMessage& streaming, OrivexDataProvidingPtr dataProvider) {
        OrivexConversation::Creation creation;
        creation.agentName = u"Bench"_s;
        conversation = OrivexConversation::create(std::move(creation));
        const qint64 start = 1'700'000'000'000;
        for (int i = 0; i < count - 1; ++i)
            conversation->applyAgentMessage(
                message(u"m-"_s + QString::number(i),
                        u"Message number "_s + QString::number(i) + u" with a little text in it."_s,
                        i % 2 == 0, start + i * 1000));
        conversation->applyAgentMessage(streaming);

        ConversationUIContainerViewModel::Creation vm;
        vm.conversation = conversation;
        vm.activate = false;
        vm.dataProvider = std::move(dataProvider);
        viewModel = ConversationUIContainerViewModel::create(std::move(vm));
        viewModel->sessionBinding()->activateDefaultAgent();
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

// ---- a streamed record list

constexpr int kRecordScreenMessages = 20;
constexpr int kStepsPerRecord = 8;

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

// How the list's value ("$") is rendered: as the output object, each record
// becomes a component of the message itself; as "marvane/list", the records
// are the sub-components of one list component (the row shows the first
// few). The items are the record-info type of the type-mapping fixtures
// ("marvane/recordInfo").
enum class RecordShape { components, listComponent };

QByteArray recordListTypes(RecordShape shape) {
    const QByteArray definition =
        shape == RecordShape::components ? "es_property_editors/outputObject" : "marvane/list";
    return R"({"types":[{"namespacePrefix":"ns","developerName":"AccountList",)"
           R"("descriptor":"propertyType/ns__AccountList","bundleType":"lightning__type",)"
           R"("schema":{"type":"array","items":{"flarion:type":"flarion__recordInfoType"}},)"
           R"("renditionConfig":{"renderer":{"componentOverrides":{"$":{"definition":")" +
           definition + R"("}}}}}]})";
}

std::shared_ptr<FullTypeMapper> recordListMapper(RecordShape shape) {
    auto network = std::make_shared<OrivexBench::FixtureNetwork>();
    network->bodies.insert(u"propertyType/ns__AccountList"_s, recordListTypes(shape));
    network->bodies.insert(u"propertyType/flarion__recordInfoType"_s,
                           OrivexBench::typeMappingFixture(u"typedefs_recordinfo_item.json"_s));
    auto credentials = std::make_shared<OrivexService::StaticCredentialProvider>(QMap<QString, QString>{});
    auto api = std::make_shared<TypeMappingAPI>(network, credentials, nullptr, nullptr,
                                                QUrl(u"https://platform.example"_s));
    return std::make_shared<FullTypeMapper>(api, nullptr, nullptr);
}

QString recordText(int i) {
    return QStringLiteral(
               R"({"id":"001xx%1AA","kObjectInfo":{"apiName":"Account","label":"Account",)"
               R"("labelPlural":"Accounts"},"data":{"Name":"Account %2","Industry":"Manufacturing",)"
               R"("Phone":"+1 415 555 %3","Website":"www.account%2.example","Type":"Customer"}})")
        .arg(i, 11, 10, QLatin1Char('0'))
        .arg(i)
        .arg(i % 10000, 4, 10, QLatin1Char('0'));
}

// The list's JSON text in pieces, kStepsPerRecord to a record.
QStringList recordListPieces(int records) {
    QStringList pieces;
    for (int i = 0; i < records; ++i) {
        QString text = (i == 0 ? u"["_s : u","_s) + recordText(i);
        if (i == records - 1)
            text += u']';
        const qsizetype step = (text.size() + kStepsPerRecord - 1) / kStepsPerRecord;
        for (qsizetype at = 0; at < text.size(); at += step)
            pieces.append(text.mid(at, step));
    }
    return pieces;
}

// The answers of one stream, made by the full type mapper from the chunks
// merged so far, one piece at a time, as the conversation manager makes
// them: only the answers handed out last are held (by the conversation and
// by the caller), so the mapper's buffers behave as they do live.
class RecordStream {
public:
    RecordStream(RecordShape shape, int records)
        : m_shape(shape)
        , m_pieces(recordListPieces(records)) {
        StreamedLists::clear();
        m_mapper = recordListMapper(shape);
        OrivexService::InformMessage inform;
        inform.id = u"msg"_s;
        inform.feedbackId = QString();
        inform.result = QList<OrivexService::SourceTypeMessage>();
        m_base = OrivexResponse{u"origin"_s, 0, u"trace"_s, OrivexService::AbstractResponseMessage(inform),
                                QMap<QString, QString>{}};
    }

    qsizetype steps() const { return m_pieces.size(); }

    // The answer with the next piece; none when the mapper gave none.
    std::optional<OrivexMessage> next() {
        const qint64 offset = m_offset++;
        m_store.append(OrivexResponse{
            u"origin"_s, offset, u"trace"_s,
            OrivexService::AbstractResponseMessage(OrivexService::FlarionChunkMessage{
                u"msg"_s, u"ns__AccountList"_s, OrivexService::JSEncodableValue::string(m_pieces.at(offset)),
                offset, std::nullopt}),
            QMap<QString, QString>{}});
        std::optional<OrivexMessage> message = QCoro::waitFor(m_mapper->map(m_store.merged(m_base), {}));
        if (!message)
            return message;
        message->responseId = u"streaming"_s;
        message->isUserMessage = false;
        message->timestamp = 1'800'000'000'000;
        message->state = OrivexMessageState::streamingComponent(offset);
        countNew(records(*message), m_ids, newIds);
        countNew(message->components, m_topLevelIds, newTopLevelIds);
        return message;
    }

    // The record components of an answer (the list component's for that
    // shape).
    QList<OrivexComponent> records(const OrivexMessage& message) const {
        if (m_shape == RecordShape::components)
            return message.components;
        return message.components.isEmpty() ? QList<OrivexComponent>{}
                                            : message.components.first().subComponents;
    }

    // Whether the final answer is one record-info component per record with
    // the list's size (inside one list component for that shape).
    bool complete(const OrivexMessage& final, int count) const {
        const QList<OrivexComponent> all = records(final);
        const bool shaped = m_shape == RecordShape::components ||
                            (final.components.size() == 1 &&
                             final.components.first().definition == QLatin1String("marvane/list"));
        return shaped && all.size() == count &&
               std::all_of(all.cbegin(), all.cend(), [count](const OrivexComponent& c) {
                   return c.definition == QLatin1String("marvane/recordInfo") &&
                          c.properties.value(u"listCount"_s).toLongLong() == count;
               });
    }

    // Record components (top-level components) whose id the answer before
    // did not have, over the stream so far.
    qint64 newIds = 0;
    qint64 newTopLevelIds = 0;

private:
    static void countNew(const QList<OrivexComponent>& components, QSet<QUuid>& before, qint64& added) {
        QSet<QUuid> ids;
        for (const OrivexComponent& component : components) {
            ids.insert(component.id);
            if (!before.contains(component.id))
                ++added;
        }
        before = std::move(ids);
    }

    RecordShape m_shape;
    QStringList m_pieces;
    std::shared_ptr<FullTypeMapper> m_mapper;
    OrivexResponse m_base;
    ChunkStore m_store;
    qint64 m_offset = 0;
    QSet<QUuid> m_ids;
    QSet<QUuid> m_topLevelIds;
};

// Answers at once (nothing is awaited): every object type is the kit's mock
// "Account" description, a record is the bare record asked for (the card
// shows the streamed fields). Counts what the record cards ask for.
class CountingDataProvider : public MockDataProvider {
public:
    qint64 records = 0;
    qint64 objectInfos = 0;

    QCoro::Task<OrivexRecordRepresentation> record(QString objectType, QString recordId, QStringList,
                                                   OrivexCachePolicy, std::optional<QString>) override {
        ++records;
        OrivexRecordRepresentation record;
        record.recordId = std::move(recordId);
        record.objectType = std::move(objectType);
        co_return record;
    }

    QCoro::Task<OrivexObjectRepresentation> objectInfo(QString, OrivexCachePolicy,
                                                       std::optional<QString>) override {
        ++objectInfos;
        co_return m_account;
    }

private:
    const OrivexObjectRepresentation m_account = loadObjectInfo(u"Account"_s);
};

// The record cards under `item`; a card holds no other card, so the walk
// does not enter them (it runs between all steps and would otherwise visit
// every item of every card).
void collectCards(QQuickItem* item, QList<QQuickItem*>& cards) {
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == QLatin1String("recordInfoView"))
            cards.append(child);
        else
            collectCards(child, cards);
    }
}

QObject* objectProperty(const QObject* object, const char* name) {
    return object ? object->property(name).value<QObject*>() : nullptr;
}

// What the streaming row and its record cards do while the list streams.
struct RecordRowProbe {
    Screen& screen;
    QObject context;
    QPointer<QAbstractItemModel> components;
    qint64 componentChanges = 0;
    qint64 componentRowsInserted = 0;
    qint64 componentRowsRemoved = 0;
    qint64 componentResets = 0;
    qint64 componentModels = 0;
    QHash<QQuickItem*, QPointer<QQuickItem>> cards;
    QHash<QObject*, QPointer<QObject>> models;
    qint64 cardsCreated = 0;
    qint64 cardsDestroyed = 0;
    qint64 modelsSeen = 0;
    bool streaming = false;

    explicit RecordRowProbe(Screen& s)
        : screen(s) {
        look();
        cardsCreated = 0;
        modelsSeen = 0;
    }

    // The row's component model (followed if the row gets another one), the
    // cards in the window and their models; run between steps.
    void look() {
        MessageListModel* rows = screen.viewModel ? screen.viewModel->displayMessages() : nullptr;
        QObject* row = rows ? rows->viewModelAt(rows->rowOf(u"streaming"_s)) : nullptr;
        auto* model =
            qobject_cast<QAbstractItemModel*>(objectProperty(objectProperty(row, "content"), "components"));
        if (model != components) {
            if (components)
                QObject::disconnect(components, nullptr, &context, nullptr);
            components = model;
            ++componentModels;
            if (model) {
                QObject::connect(model, &QAbstractItemModel::dataChanged, &context,
                                 [this] { ++componentChanges; });
                QObject::connect(model, &QAbstractItemModel::rowsInserted, &context,
                                 [this](const QModelIndex&, int first, int last) {
                                     componentRowsInserted += last - first + 1;
                                 });
                QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context,
                                 [this](const QModelIndex&, int first, int last) {
                                     componentRowsRemoved += last - first + 1;
                                 });
                QObject::connect(model, &QAbstractItemModel::modelReset, &context,
                                 [this] { ++componentResets; });
            }
        }
        QList<QQuickItem*> found;
        collectCards(screen.view->rootObject(), found);
        for (QQuickItem* card : std::as_const(found)) {
            QPointer<QQuickItem>& known = cards[card];
            if (!known) {
                known = card;
                ++cardsCreated;
                QObject::connect(card, &QObject::destroyed, &context, [this] {
                    if (streaming)
                        ++cardsDestroyed;
                });
            }
            if (QObject* model = objectProperty(card, "model")) {
                QPointer<QObject>& seen = models[model];
                if (!seen) {
                    seen = model;
                    ++modelsSeen;
                }
            }
        }
    }

    // Cards in the window, and those of them that show their record.
    std::pair<qint64, qint64> cardsNow() const {
        QList<QQuickItem*> found;
        collectCards(screen.view->rootObject(), found);
        qint64 loaded = 0;
        for (QQuickItem* card : std::as_const(found)) {
            if (const QObject* model = objectProperty(card, "model");
                model && model->property("hasRecord").toBool())
                ++loaded;
        }
        return {found.size(), loaded};
    }
};

void runRecordList(benchmark::State& state, RecordShape shape, bool frame) {
    const int records = int(state.range(0));
    qsizetype steps = 0;

    struct Totals {
        Clock::duration all{};
        Clock::duration lastRecord{};
        Clock::duration slowest{};
        Clock::duration posted{};
        qint64 lastRecordSteps = 0;
        qint64 componentChanges = 0;
        qint64 componentRowsInserted = 0;
        qint64 componentRowsRemoved = 0;
        qint64 componentResets = 0;
        qint64 componentModels = 0;
        qint64 listChanges = 0;
        qint64 otherRows = 0;
        qint64 cardsCreated = 0;
        qint64 cardsDestroyed = 0;
        qint64 modelsSeen = 0;
        qint64 objectInfos = 0;
        qint64 recordFetches = 0;
        qint64 rowsCreated = 0;
        qint64 rowsDestroyed = 0;
        qint64 logLines = 0;
        qint64 newIds = 0;
        qint64 newTopLevelIds = 0;
    } totals;
    qint64 iterations = 0;
    std::pair<qint64, qint64> cardsAtEnd;

    for (auto _ : state) {
        RecordStream stream(shape, records);
        std::optional<OrivexMessage> message = stream.next();
        if (!message) {
            state.SkipWithError("the type mapper gave no answer");
            return;
        }
        steps = stream.steps() - 1;
        const qsizetype lastRecordFrom = stream.steps() - kStepsPerRecord;
        auto provider = std::make_shared<CountingDataProvider>();
        auto screen = std::make_unique<Screen>(kRecordScreenMessages, *message, provider);
        if (!screen->ok) {
            state.SkipWithError("the chat screen did not come up");
            return;
        }
        auto probe = std::make_unique<RecordRowProbe>(*screen);
        if (!probe->components) {
            state.SkipWithError("the streaming row has no component model");
            return;
        }
        const qint64 listChangesBefore = screen->dataChangedSignals;
        const qint64 otherRowsBefore = screen->otherRows;
        const qint64 objectInfosBefore = provider->objectInfos;
        const qint64 recordsBefore = provider->records;
        probe->streaming = true;
        const qint64 logLinesBefore = logLines;

        Clock::duration iterationTime{};
        for (qsizetype i = 1; i < stream.steps(); ++i) {
            // Mapped outside the measured time.
            message = stream.next();
            if (!message) {
                state.SkipWithError("the type mapper gave no answer");
                return;
            }
            const Clock::time_point start = Clock::now();
            screen->conversation->applyAgentMessage(*message);
            if (frame)
                screen->view->grabWindow();
            const Clock::duration took = Clock::now() - start;
            iterationTime += took;
            totals.slowest = std::max(totals.slowest, took);
            if (i >= lastRecordFrom) {
                totals.lastRecord += took;
                ++totals.lastRecordSteps;
            }
            // What the step left queued (deferred deletions included), run
            // before the next step and measured apart.
            const Clock::time_point postedStart = Clock::now();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            totals.posted += Clock::now() - postedStart;
            probe->look();
        }
        probe->streaming = false;
        totals.logLines += logLines - logLinesBefore;
        if (!stream.complete(*message, records)) {
            state.SkipWithError(shape == RecordShape::components
                                    ? "the mapped list is not one record-info component per record"
                                    : "the mapped list is not one list component of record-info components");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(iterationTime).count());

        ++iterations;
        totals.all += iterationTime;
        totals.componentChanges += probe->componentChanges;
        totals.componentRowsInserted += probe->componentRowsInserted;
        totals.componentRowsRemoved += probe->componentRowsRemoved;
        totals.componentResets += probe->componentResets;
        totals.componentModels += probe->componentModels - 1;
        totals.listChanges += screen->dataChangedSignals - listChangesBefore;
        totals.otherRows += screen->otherRows - otherRowsBefore;
        totals.cardsCreated += probe->cardsCreated;
        totals.cardsDestroyed += probe->cardsDestroyed;
        totals.modelsSeen += probe->modelsSeen;
        totals.objectInfos += provider->objectInfos - objectInfosBefore;
        totals.recordFetches += provider->records - recordsBefore;
        const auto [made, gone] = screen->delegateChurn();
        totals.rowsCreated += made;
        totals.rowsDestroyed += gone;
        cardsAtEnd = probe->cardsNow();
        totals.newIds += stream.newIds;
        totals.newTopLevelIds += stream.newTopLevelIds;
        probe.reset();
        screen.reset();
    }
    // Every record has its card in the row, or (in a list component) the
    // row's cards all show their records.
    const bool shown = shape == RecordShape::components
                           ? cardsAtEnd.first == records && cardsAtEnd.second == records
                           : cardsAtEnd.first > 0 && cardsAtEnd.second == cardsAtEnd.first;
    if (!shown) {
        state.SkipWithError("the record cards did not all show their records");
        return;
    }

    const double n = double(std::max<qint64>(iterations, 1));
    const double perStep = n * double(steps);
    state.counters["steps"] = double(steps);
    state.counters["us/step"] = microseconds(totals.all) / perStep;
    state.counters["last_record_us/step"] =
        microseconds(totals.lastRecord) / double(std::max<qint64>(totals.lastRecordSteps, 1));
    state.counters["slowest_step_us"] = microseconds(totals.slowest);
    state.counters["posted_us/step"] = microseconds(totals.posted) / perStep;
    state.counters["components_dataChanged/step"] = double(totals.componentChanges) / perStep;
    state.counters["components_inserted"] = double(totals.componentRowsInserted) / n;
    state.counters["components_removed"] = double(totals.componentRowsRemoved) / n;
    state.counters["components_resets"] = double(totals.componentResets) / n;
    state.counters["component_models_replaced"] = double(totals.componentModels) / n;
    state.counters["list_dataChanged/step"] = double(totals.listChanges) / perStep;
    state.counters["other_rows"] = double(totals.otherRows) / n;
    state.counters["cards_created"] = double(totals.cardsCreated) / n;
    state.counters["cards_destroyed"] = double(totals.cardsDestroyed) / n;
    state.counters["cards_at_end"] = double(cardsAtEnd.first);
    state.counters["card_models"] = double(totals.modelsSeen) / n;
    state.counters["record_models_loaded"] = double(totals.objectInfos) / n;
    state.counters["record_fetches"] = double(totals.recordFetches) / n;
    state.counters["mapper_new_ids"] = double(totals.newIds) / n;
    if (shape == RecordShape::listComponent)
        state.counters["mapper_new_list_ids"] = double(totals.newTopLevelIds) / n;
    state.counters["delegates_created"] = double(totals.rowsCreated) / n;
    state.counters["delegates_destroyed"] = double(totals.rowsDestroyed) / n;
    state.counters["log_lines"] = double(totals.logLines) / n;
}

void BM_ChatScreen_RecordList_Update(benchmark::State& state) {
    runRecordList(state, RecordShape::components, false);
}
void BM_ChatScreen_RecordList_Frame(benchmark::State& state) {
    runRecordList(state, RecordShape::components, true);
}
void BM_ChatScreen_RecordListComponent_Update(benchmark::State& state) {
    runRecordList(state, RecordShape::listComponent, false);
}
void BM_ChatScreen_RecordListComponent_Frame(benchmark::State& state) {
    runRecordList(state, RecordShape::listComponent, true);
}

} // namespace

BENCHMARK(BM_ChatScreen_Update)->Arg(20)->Arg(200)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatScreen_Frame)->Arg(20)->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
// {records in the end}; the time is the whole stream's.
void recordListArgs(benchmark::internal::Benchmark* registered) {
    registered->Arg(10)->Arg(50)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ChatScreen_RecordList_Update)->Apply(recordListArgs);
BENCHMARK(BM_ChatScreen_RecordList_Frame)->Apply(recordListArgs);
BENCHMARK(BM_ChatScreen_RecordListComponent_Update)->Apply(recordListArgs);
BENCHMARK(BM_ChatScreen_RecordListComponent_Frame)->Apply(recordListArgs);

int main(int argc, char** argv) {
    qInstallMessageHandler(countLogLine);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
