// Time per streamed chunk of a typed value, split into its parts, and the
// whole of it through the conversation manager's event handling.
//
//  - Repair/<position>: the incremental partial-JSON reader alone: append a
//    16-character chunk of a record list and answer its value.
//  - MergeAndRepair/<position>: ChunkStore::append and merged() for the chunk
//    (the repair included, and the conversion to the service's value).
//  - Mapping/<position>: the type mapper (FullTypeMapper, type definitions in
//    its cache, no network) resolving the merged response at that position.
//  - MappingStreamed/<position>: the same, chunk after chunk of the stream,
//    the message of the chunk before still held. Per mapping (us):
//    "joinMapping" for the mappings at a record joining the list and the two
//    after it (every element takes the new count), "steadyMapping" for the
//    others; "joins" counts the former.
//  - Manager/<position>/<spacing>: one chunk event through
//    ConversationManager with a pass-through type mapper: merge, repair, the
//    message-store decision and the callbacks; less MergeAndRepair this is
//    the delivery. With <spacing> 0 every chunk is delivered; with 2 (the
//    manager's default) updates come at most every 4 ms, so chunks arriving
//    back to back are mostly only stored ("deliveries" counts them).
//  - MappingStreamedLocal/<position>: MappingStreamed through the local
//    route (no type definitions can be fetched).
//  - MappingStreamedLocalTwoHeld/<position>: MappingStreamedLocal with the
//    messages of the two chunks before still held, as the chat row holds
//    the latest two.
//  - MappingStreamedWalked/<position>: MappingStreamed for records without
//    object info or any other object member, which the server route's schema
//    walk maps member by member (a record still arriving is walked apart).
//  - MappingStreamedWalkedTwoHeld/<position>: MappingStreamedWalked with the
//    messages of the two chunks before still held, as the chat row holds
//    the latest two.
//  Positions: 10 KB, 100 KB and 1 MB into the stream; one iteration is one
//  chunk, 256 of them, so the window stays 4 KB behind the position.
//
//  - Pipeline/<position>/<interval us>/<shape>/<spacing>: the whole path a
//    chunk takes to the screen, for the record list (0), a text component
//    (1) and a Markdown component (2), each a typed value whose one string
//    member grows. Chunks arrive on the service's event stream every
//    <interval> of real time (a timer sends those due; chunks due while the
//    thread is busy arrive together); the conversation manager maps them
//    with the full type mapper and its updates reach the chat list's row
//    model. Chunks queued behind a later chunk of the answer are merged
//    without a mapping, and with <spacing> 2 (the manager's default) an
//    update that took a while makes the next one wait twice as long; 0 maps
//    every chunk that is not queued behind another. "shown" counts the
//    updates the user sees ("perFrame" per 60 Hz frame), "coalesced" the
//    chunks never mapped on their own. Per arrived chunk (us, CPU time of the
//    thread): "total", "mapping" (the type mapper), "row" (conversation and
//    list model), "merge" and "repair" (the chunk store less the
//    partial-JSON reader, and the reader, measured by replaying the same
//    appends and merges), and "delivery" (the rest: the manager's handling
//    and its message store). Per mapping (us): "joinMapping" and "joinRow"
//    for the mappings at a record joining the list and the two after it
//    (every record takes the new count), "steadyMapping" and "steadyRow" for
//    the others. "totalCPU" (ms): the window's CPU time; "keepsUp": 1 when
//    it stays below the time over which the chunks arrive;
//    "lastUpdateLag" (ms): from the last arrival to the last update shown,
//    which always carries the last chunk.
//
//  - OpenedString/<opening>: the incremental partial-JSON reader alone, for a
//    typed value whose one string member opens with a piece of <opening>
//    code units (a server's first buffered block) and then grows by
//    16-character chunks to 1 MB, a value taken after each. Per chunk (us),
//    over 256 chunks from 64 KB, 256 KB and 1 MB into the string:
//    "at64K", "at256K" and "at1M" (a position the opening piece passed
//    already is not shown).
//
//  - TypedValue1MB/<chunk>/<stored>: a whole 1 MB typed value streamed through
//    the manager, beside TextAnswer20KB, with that many older messages in the
//    store; MarkdownValue1MB: the same for a value of one long string member.

#include "BenchFixtures.h"
#include "agentservice/OrivexAuthCredentials.h"
#include "agentservice/inprocess/InProcessOrivexService.h"
#include "core/OrivexMessageStore.h"
#include "engine/ChunkStore.h"
#include "engine/ConversationManager.h"
#include "engine/IncrementalJSON.h"
#include "typemapping/FullTypeMapper.h"
#include "typemapping/TypeMapping.h"
#include "typemapping/TypeMappingAPI.h"

#include "client/OrivexConversation.h"
#include "messages/MessageListModel.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <optional>

using namespace Orivex;
using OrivexBench::FixtureNetwork;
using OrivexBench::typeMappingFixture;
using namespace OrivexService;

namespace {

constexpr qsizetype kChunk = 16;
constexpr int kWindow = 256;
const QString kListType = QStringLiteral("ns__AccountList");

class PassThroughMapping : public TypeMapping {
public:
    QCoro::Task<std::optional<OrivexMessage>> map(OrivexResponse response, QList<QVariant>) override {
        OrivexMessage message;
        message.responseId = response.originEventId;
        message.message = response.message.message();
        message.timestamp = nowMilliseconds();
        if (const InformMessage* inform = response.message.asInform();
            inform && inform->result && !inform->result->isEmpty())
            message.components.append(OrivexComponent{
                QUuid(),
                QStringLiteral("test/value"),
                {{QStringLiteral("value"), QVariant::fromValue(inform->result->first().value)}},
                {}});
        co_return message;
    }
};

// A list of account records in the shape the record-list type definition
// describes, about `size` characters of JSON.
QString recordListText(qsizetype size) {
    QString text = QStringLiteral("[");
    for (int i = 0; text.size() < size; ++i) {
        if (i > 0)
            text += u',';
        text += QStringLiteral(R"({"id":"001xx%1AA","title":"Account %1","kObjectInfo":{"apiName":"Account",)"
                               R"("label":"Account"},"data":{"Name":"Account %1","Industry":"Manufacturing",)"
                               R"("AnnualRevenue":%2,"Phone":"+1 415 555 %3","Partner":%4}})")
                    .arg(i, 8, 10, QLatin1Char('0'))
                    .arg(1000000 + i * 250)
                    .arg(i % 10000, 4, 10, QLatin1Char('0'))
                    .arg(i % 2 ? QStringLiteral("true") : QStringLiteral("false"));
    }
    text += u']';
    return text;
}

const QString& streamText() {
    static const QString text = recordListText(1024 * 1024 + 64 * 1024);
    return text;
}

// A list of flat account records (no object member), about `size`
// characters of JSON.
const QString& flatStreamText() {
    static const QString text = [] {
        QString text = QStringLiteral("[");
        for (int i = 0; text.size() < 1024 * 1024 + 64 * 1024; ++i) {
            if (i > 0)
                text += u',';
            text += QStringLiteral(R"({"id":"001xx%1AA","title":"Account %1","Industry":"Manufacturing",)"
                                   R"("AnnualRevenue":%2,"Phone":"+1 415 555 %3"})")
                        .arg(i, 8, 10, QLatin1Char('0'))
                        .arg(1000000 + i * 250)
                        .arg(i % 10000, 4, 10, QLatin1Char('0'));
        }
        return text + u']';
    }();
    return text;
}

OrivexResponse typedChunk(const QString& piece, qint64 offset) {
    return OrivexResponse{
        QStringLiteral("origin"), offset, QStringLiteral("trace"),
        AbstractResponseMessage(FlarionChunkMessage{QStringLiteral("msg"), kListType,
                                                    JSEncodableValue::string(piece), offset, std::nullopt}),
        QMap<QString, QString>{}};
}

OrivexResponse baseResponse() {
    InformMessage inform;
    inform.id = QStringLiteral("msg");
    inform.feedbackId = QString();
    inform.result = QList<SourceTypeMessage>();
    return OrivexResponse{QStringLiteral("origin"), 0, QStringLiteral("trace"),
                          AbstractResponseMessage(inform), QMap<QString, QString>{}};
}

void Repair(benchmark::State& state) {
    const QString& text = streamText();
    qsizetype at = state.range(0);
    IncrementalJSON reader(JSEncodableValue::maxDepth);
    reader.append(QStringView(text).left(at));
    // Two answers fill both of the reader's member lists, as a stream that
    // got here chunk by chunk has them; a stream pays that along the way.
    std::optional<QJsonValue> shown = reader.value();
    shown = reader.value();
    for (auto _ : state) {
        reader.append(QStringView(text).mid(at, kChunk));
        at += kChunk;
        if (std::optional<QJsonValue> value = reader.value())
            shown = std::move(value);
    }
    benchmark::DoNotOptimize(shown);
}

void MergeAndRepair(benchmark::State& state) {
    const QString& text = streamText();
    qsizetype at = state.range(0);
    ChunkStore store;
    store.append(typedChunk(text.left(at), 0));
    const OrivexResponse base = baseResponse();
    OrivexResponse shown = store.merged(base);
    shown = store.merged(base); // both member lists filled, as for Repair
    qint64 offset = 1;
    for (auto _ : state) {
        store.append(typedChunk(text.mid(at, kChunk), offset++));
        at += kChunk;
        shown = store.merged(base);
    }
    benchmark::DoNotOptimize(shown);
}

// The full type mapper over the record-list fixtures, answered in process;
// with `definitions` false every type-definition request fails and the
// values go through the local route.
std::shared_ptr<FullTypeMapper> recordListMapper(bool definitions = true) {
    auto network = std::make_shared<FixtureNetwork>();
    if (definitions) {
        network->bodies.insert(QStringLiteral("propertyType/ns__AccountList"),
                               typeMappingFixture(QStringLiteral("typedefs_records.json")));
        network->bodies.insert(QStringLiteral("propertyType/flarion__recordInfoType"),
                               typeMappingFixture(QStringLiteral("typedefs_recordinfo_item.json")));
    }
    auto credentials = std::make_shared<StaticCredentialProvider>(QMap<QString, QString>{});
    auto api = std::make_shared<TypeMappingAPI>(network, credentials, nullptr, nullptr,
                                                QUrl(QStringLiteral("https://platform.example")));
    return std::make_shared<FullTypeMapper>(api, nullptr, nullptr);
}

void Mapping(benchmark::State& state) {
    auto mapper = recordListMapper();

    ChunkStore store;
    store.append(typedChunk(streamText().left(state.range(0)), 0));
    const OrivexResponse merged = store.merged(baseResponse());
    const std::optional<OrivexMessage> warm = QCoro::waitFor(mapper->map(merged, {}));
    if (!warm || warm->components.isEmpty() ||
        warm->components.first().definition == QLatin1String("marvane/chatResponseError")) {
        state.SkipWithError("mapping failed");
        return;
    }
    for (auto _ : state) {
        std::optional<OrivexMessage> message = QCoro::waitFor(mapper->map(merged, {}));
        benchmark::DoNotOptimize(message);
    }
    state.counters["components"] = double(warm->components.size());
}

// The mapping of a stream's chunks in order: each iteration appends one chunk
// and maps the merged response (only the mapping is timed). The messages of
// the `held` chunks before are still held, as the message list holds them.
void mapStreamed(benchmark::State& state, bool definitions, const QString& text = streamText(),
                 int held = 1) {
    auto mapper = recordListMapper(definitions);

    qsizetype at = state.range(0);
    ChunkStore store;
    store.append(typedChunk(text.left(at), 0));
    const OrivexResponse base = baseResponse();
    // Three answers fill all of the mapper's buffers for the list, as a
    // stream that got here chunk by chunk has them; a stream pays that along
    // the way.
    std::optional<OrivexMessage> shown;
    for (int i = 0; i < 3; ++i)
        shown = QCoro::waitFor(mapper->map(store.merged(base), {}));
    if (!shown || shown->components.isEmpty() ||
        shown->components.first().definition == QLatin1String("marvane/chatResponseError")) {
        state.SkipWithError("mapping failed");
        return;
    }
    qint64 offset = 1;
    // Mappings at a record joining the list and the two after it (every
    // element takes the new count in each of the mapper's buffers) apart
    // from the others.
    // The records are sub-components of the list's component.
    const auto elementsOf = [](const std::optional<OrivexMessage>& message) {
        qsizetype elements = 0;
        if (message) {
            for (const OrivexComponent& component : std::as_const(message->components))
                elements += 1 + component.subComponents.size();
        }
        return elements;
    };
    qsizetype components = elementsOf(shown);
    QList<std::optional<OrivexMessage>> older;
    int sinceJoin = 3;
    std::chrono::steady_clock::duration joinTime{};
    std::chrono::steady_clock::duration steadyTime{};
    int joins = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.append(typedChunk(text.mid(at, kChunk), offset++));
        at += kChunk;
        const OrivexResponse merged = store.merged(base);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::optional<OrivexMessage> message = QCoro::waitFor(mapper->map(merged, {}));
        const auto spent = std::chrono::steady_clock::now() - start;
        const qsizetype now = elementsOf(message);
        sinceJoin = now != components ? 0 : sinceJoin + 1;
        components = now;
        if (sinceJoin < 3) {
            joinTime += spent;
            ++joins;
        } else {
            steadyTime += spent;
        }
        if (held > 1) {
            older.append(std::move(shown));
            if (older.size() >= held)
                older.removeFirst();
        }
        shown.swap(message);
    }
    benchmark::DoNotOptimize(shown);
    const auto perMapping = [](std::chrono::steady_clock::duration time, int count) {
        return count ? std::chrono::duration<double, std::micro>(time).count() / count : 0.0;
    };
    state.counters["joinMapping"] = perMapping(joinTime, joins);
    state.counters["steadyMapping"] = perMapping(steadyTime, kWindow - joins);
    state.counters["joins"] = joins;
}

void MappingStreamed(benchmark::State& state) {
    mapStreamed(state, true);
}

void MappingStreamedLocal(benchmark::State& state) {
    mapStreamed(state, false);
}

void MappingStreamedLocalTwoHeld(benchmark::State& state) {
    mapStreamed(state, false, streamText(), 2);
}

void MappingStreamedWalked(benchmark::State& state) {
    mapStreamed(state, true, flatStreamText());
}

void MappingStreamedWalkedTwoHeld(benchmark::State& state) {
    mapStreamed(state, true, flatStreamText(), 2);
}

struct Setup {
    std::shared_ptr<InProcessOrivexService> service =
        std::make_shared<InProcessOrivexService>(QStringLiteral("agent"));
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<ConversationManager> manager;
    qint64 deliveries = 0;

    explicit Setup(int storedMessages, int chunkUpdateSpacing = 2) {
        for (int i = 0; i < storedMessages; ++i) {
            OrivexMessage old;
            old.responseId = QStringLiteral("old-%1").arg(i);
            old.message = QStringLiteral("An earlier answer");
            old.state = OrivexMessageState::finished();
            QCoro::waitFor(store->save(old));
        }
        ConversationManager::Configuration configuration;
        configuration.agentId = QStringLiteral("agent");
        configuration.typeMapper = std::make_shared<PassThroughMapping>();
        configuration.messageStore = store;
        configuration.conversationMode = OrivexAPIMode::CorvaLinkAPI;
        configuration.orivexService = service;
        configuration.chunkUpdateSpacing = chunkUpdateSpacing;
        manager = ConversationManager::create(std::move(configuration));
        QCoro::waitFor(manager->startSession(std::nullopt));
        ConversationManagerEvents* const events = manager->events();
        QObject::connect(events, &ConversationManagerEvents::messageReceived, events,
                         [this](std::optional<OrivexMessage>, bool) { ++deliveries; });
        QObject::connect(events, &ConversationManagerEvents::messageUpdated, events,
                         [this](OrivexMessage, OrivexMessageChanges) { ++deliveries; });
    }

    void handle(const OrivexEvent& event) {
        QCoro::Task<> task = manager->handleEvent(event);
        if (!task.isReady())
            QCoro::waitFor(std::move(task));
    }
};

OrivexEvent chunkEvent(const QString& origin, const QString& piece, qint64 offset) {
    return OrivexEvent(
        0, origin, origin, offset,
        AbstractResponseMessage(FlarionChunkMessage{QStringLiteral("msg"), kListType,
                                                    JSEncodableValue::string(piece), offset, std::nullopt}));
}

void Manager(benchmark::State& state) {
    const QString& text = streamText();
    qsizetype at = state.range(0);
    Setup setup(0, int(state.range(1)));
    const QString origin = QStringLiteral("origin");
    setup.handle(chunkEvent(origin, text.left(at), 0));
    qint64 offset = 1;
    for (auto _ : state) {
        setup.handle(chunkEvent(origin, text.mid(at, kChunk), offset++));
        at += kChunk;
        if ((offset & 63) == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    state.counters["deliveries"] = double(setup.deliveries);
}

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

// CPU time this thread has used.
Clock::duration threadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The type mapper, timed (CPU time of the thread); remembers the offsets of
// the chunks it mapped.
class TimedMapping : public TypeMapping {
public:
    explicit TimedMapping(std::shared_ptr<TypeMapping> inner)
        : m_inner(std::move(inner)) {}

    QCoro::Task<std::optional<OrivexMessage>> map(OrivexResponse response, QList<QVariant> extra) override {
        const qint64 offset = response.offset;
        const Clock::duration start = threadCpuTime();
        std::optional<OrivexMessage> message = co_await m_inner->map(std::move(response), std::move(extra));
        const Clock::duration spent = threadCpuTime() - start;
        time += spent;
        mappedOffsets.append(offset);
        qsizetype elements = 0;
        if (message) {
            for (const OrivexComponent& component : std::as_const(message->components))
                elements += 1 + component.subComponents.size();
        }
        // The mapper's three buffers and the row's two earlier answers take
        // the new count over the answers that follow a join.
        m_sinceJoin = elements != m_elements ? 0 : m_sinceJoin + 1;
        m_elements = elements;
        countChanged = m_sinceJoin < 3;
        if (countChanged) {
            grownTime += spent;
            ++grown;
        }
        co_return message;
    }

    Clock::duration time{};
    QList<qint64> mappedOffsets;
    // Mappings whose answer has another number of components than one of
    // the three before (a record joined the list lately), and their time.
    Clock::duration grownTime{};
    int grown = 0;
    bool countChanged = false;

private:
    std::shared_ptr<TypeMapping> m_inner;
    qsizetype m_elements = -1;
    int m_sinceJoin = 0;
};

// A typed component whose value is one string member that grows, about
// `size` characters of JSON: plain text ("text") or Markdown ("markdown").
QString componentText(const QString& type, qsizetype size) {
    QString text = QStringLiteral(R"({"type":"%1","value":")").arg(type);
    for (int i = 0; text.size() < size; ++i) {
        if (type == QLatin1String("markdown"))
            text += QStringLiteral(R"(## Section %1\n\nThe *quarterly* numbers \"look\" steady; see )"
                                   R"([the report](https://example.com/r/%1).\n- Zürich: **+4.2%**\n\n)")
                        .arg(i);
        else
            text += QStringLiteral("The quarterly numbers look steady across every region we track (%1). ")
                        .arg(i);
    }
    return text + QStringLiteral(R"("})");
}

// The typed text a pipeline run streams: 0 the record list, 1 a text
// component, 2 a Markdown component.
const QString& pipelineText(int shape) {
    static const QString texts[] = {
        streamText(),
        componentText(QStringLiteral("text"), 1024 * 1024 + 64 * 1024),
        componentText(QStringLiteral("markdown"), 1024 * 1024 + 64 * 1024),
    };
    return texts[shape];
}

void Pipeline(benchmark::State& state) {
    const int shape = int(state.range(2));
    const QString& text = pipelineText(shape);
    const qsizetype position = state.range(0);
    const Clock::duration interval = std::chrono::microseconds(state.range(1));
    const int spacing = int(state.range(3));
    const QString origin = QStringLiteral("origin");
    state.SetLabel(std::string(shape == 0   ? "record list"
                               : shape == 1 ? "text component"
                                            : "Markdown component") +
                   (spacing == 0 ? ", every update" : ", spaced updates"));

    auto service = std::make_shared<InProcessOrivexService>(QStringLiteral("agent"));
    // The components are typed by what their value holds (no type
    // definition is fetched for them).
    auto timed = std::make_shared<TimedMapping>(recordListMapper(shape == 0));
    ConversationManager::Configuration configuration;
    configuration.agentId = QStringLiteral("agent");
    configuration.typeMapper = timed;
    configuration.messageStore = std::make_shared<InMemoryMessageStore>();
    configuration.conversationMode = OrivexAPIMode::CorvaLinkAPI;
    configuration.orivexService = service;
    configuration.chunkUpdateSpacing = spacing;
    const std::shared_ptr<ConversationManager> manager =
        ConversationManager::create(std::move(configuration));
    QCoro::waitFor(manager->startSession(std::nullopt));

    OrivexConversation::Creation creation;
    creation.agentName = QStringLiteral("Bench");
    const QSharedPointer<OrivexConversation> conversation = OrivexConversation::create(std::move(creation));
    MessageRowEnvironment environment;
    environment.session = conversation;
    MessageListModel rows(conversation, environment);

    QList<OrivexEvent> window;
    window.reserve(kWindow);
    for (int i = 0; i < kWindow; ++i)
        window.append(chunkEvent(origin, text.mid(position + i * kChunk, kChunk), i + 1));
    int arrived = 0;
    Clock::duration rowTime{};
    Clock::duration grownRowTime{};
    qint64 shown = 0;
    std::optional<OrivexMessageState> lastShown;
    bool measuring = false;
    ConversationManagerEvents* const events = manager->events();
    const auto applyRow = [&](const OrivexMessage& message, std::optional<OrivexMessageChanges> changes) {
        const Clock::duration start = threadCpuTime();
        conversation->applyAgentMessage(message, changes);
        if (!measuring)
            return;
        const Clock::duration spent = threadCpuTime() - start;
        rowTime += spent;
        if (timed->countChanged)
            grownRowTime += spent;
        ++shown;
        lastShown = message.state;
    };
    QObject::connect(events, &ConversationManagerEvents::messageReceived, events,
                     [&](std::optional<OrivexMessage> message, bool) {
                         if (message)
                             applyRow(*message, std::nullopt);
                     });
    QObject::connect(
        events, &ConversationManagerEvents::messageUpdated, events,
        [&](OrivexMessage message, OrivexMessageChanges changes) { applyRow(message, changes); });

    // The stream up to the position, in three chunks mapped one after the
    // other: all of the mapper's buffers for the list are filled, as a
    // stream that got here chunk by chunk has them.
    const auto settle = [&] {
        while (manager->pendingEventCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    service->emitEvent(chunkEvent(origin, text.left(position - 2 * kChunk), -2));
    settle();
    service->emitEvent(chunkEvent(origin, text.mid(position - 2 * kChunk, kChunk), -1));
    settle();
    service->emitEvent(chunkEvent(origin, text.mid(position - kChunk, kChunk), 0));
    settle();
    if (rows.rowCount() != 1 || timed->mappedOffsets.size() != 3) {
        state.SkipWithError("the first chunk did not reach the row");
        return;
    }
    timed->mappedOffsets.clear();
    timed->time = {};
    timed->grownTime = {};
    timed->grown = 0;

    // Chunk i of the window arrives at i * interval of real time: a timer
    // sends every chunk that is due (those due while the thread was busy
    // arrive together, as they would have queued up in the connection).
    Clock::time_point started;
    QTimer arrivals;
    arrivals.setSingleShot(true);
    arrivals.setTimerType(Qt::PreciseTimer);
    QObject::connect(&arrivals, &QTimer::timeout, &arrivals, [&] {
        const Clock::duration now = Clock::now() - started;
        while (arrived < kWindow && interval * arrived <= now)
            service->emitEvent(window.at(arrived++));
        if (arrived < kWindow) {
            const auto due = std::chrono::ceil<std::chrono::milliseconds>(interval * arrived - now);
            arrivals.start(int(due.count()));
        }
    });

    Clock::duration wall{};
    Clock::duration cpu{};
    for (auto _ : state) {
        measuring = true;
        started = Clock::now();
        const Clock::duration cpuStarted = threadCpuTime();
        arrivals.start(0);
        while (arrived < kWindow || manager->pendingEventCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        wall = Clock::now() - started;
        cpu = threadCpuTime() - cpuStarted;
        measuring = false;
    }

    // The merge and the repair of the same chunks, replayed: every chunk
    // appended, a merge where the manager mapped.
    ChunkStore store;
    IncrementalJSON reader(JSEncodableValue::maxDepth);
    store.append(typedChunk(text.left(position), 0));
    reader.append(QStringView(text).left(position));
    OrivexResponse base = baseResponse();
    OrivexResponse merged = store.merged(base);
    std::optional<QJsonValue> value = reader.value();
    Clock::duration mergeTime{};
    Clock::duration repairTime{};
    qsizetype next = 0;
    for (int i = 0; i < kWindow; ++i) {
        const qint64 offset = i + 1;
        const bool mapped = next < timed->mappedOffsets.size() && timed->mappedOffsets.at(next) == offset;
        next += mapped ? 1 : 0;
        const OrivexResponse chunk = typedChunk(text.mid(position + i * kChunk, kChunk), offset);
        Clock::time_point start = Clock::now();
        store.append(chunk);
        if (mapped)
            merged = store.merged(base);
        mergeTime += Clock::now() - start;
        start = Clock::now();
        reader.append(QStringView(text).mid(position + i * kChunk, kChunk));
        if (mapped)
            value = reader.value();
        repairTime += Clock::now() - start;
    }
    benchmark::DoNotOptimize(merged);
    benchmark::DoNotOptimize(value);
    if (next != timed->mappedOffsets.size() || rows.rowCount() != 1) {
        state.SkipWithError("the manager mapped chunks out of order");
        return;
    }
    // The newest chunk's update reached the row, still streaming.
    if (lastShown != OrivexMessageState::streamingComponent(kWindow)) {
        state.SkipWithError("the last chunk's update was not shown");
        return;
    }

    const double chunks = kWindow;
    const Clock::duration span = interval * (kWindow - 1);
    const double rest = microseconds(cpu - timed->time - rowTime - mergeTime);
    state.counters["total"] = microseconds(cpu) / chunks;
    state.counters["mapping"] = microseconds(timed->time) / chunks;
    state.counters["row"] = microseconds(rowTime) / chunks;
    state.counters["merge"] = microseconds(mergeTime - repairTime) / chunks;
    state.counters["repair"] = microseconds(repairTime) / chunks;
    state.counters["delivery"] = rest / chunks;
    state.counters["shown"] = double(shown);
    // Updates per 60 Hz frame over the time from the first arrival to the
    // last update.
    state.counters["perFrame"] = double(shown) / (microseconds(wall) / 16'667.0);
    // Keeping up: the CPU time of the whole window below the time over which
    // its chunks arrive (1 when it does), and how long after the last arrival
    // the last update was shown (ms).
    state.counters["keepsUp"] = cpu < span ? 1 : 0;
    state.counters["lastUpdateLag"] = std::max(0.0, microseconds(wall - span) / 1000.0);
    state.counters["totalCPU"] = microseconds(cpu) / 1000.0;
    state.counters["coalesced"] = chunks - double(timed->mappedOffsets.size());
    // Per mapping, split into those at or right after a record joining the
    // list (every element takes the new count) and the others.
    const double grown = timed->grown;
    const double steady = double(timed->mappedOffsets.size()) - grown;
    if (grown > 0) {
        state.counters["joinMapping"] = microseconds(timed->grownTime) / grown;
        state.counters["joinRow"] = microseconds(grownRowTime) / grown;
    }
    if (steady > 0) {
        state.counters["steadyMapping"] = microseconds(timed->time - timed->grownTime) / steady;
        state.counters["steadyRow"] = microseconds(rowTime - grownRowTime) / steady;
    }
}

void OpenedString(benchmark::State& state) {
    const QString& text = pipelineText(1);
    const qsizetype start = text.indexOf(QStringLiteral(R"("value":")")) + 9;
    const qsizetype opening = state.range(0);
    struct Window {
        const char* name;
        qsizetype from;
        Clock::duration time{};
    };
    Window windows[] = {{"at64K", 64 * 1024}, {"at256K", 256 * 1024}, {"at1M", 1024 * 1024}};
    const qsizetype end = start + 1024 * 1024 + kWindow * kChunk;
    for (auto _ : state) {
        IncrementalJSON reader(JSEncodableValue::maxDepth);
        std::optional<QJsonValue> shown;
        reader.append(QStringView(text).left(start + opening));
        shown = reader.value();
        for (qsizetype at = start + opening; at < end; at += kChunk) {
            const Clock::time_point before = Clock::now();
            reader.append(QStringView(text).mid(at, kChunk));
            if (std::optional<QJsonValue> value = reader.value())
                shown = std::move(value);
            const Clock::duration spent = Clock::now() - before;
            for (Window& window : windows) {
                if (at >= start + window.from && at < start + window.from + kWindow * kChunk)
                    window.time += spent;
            }
        }
        if (!shown || !shown->isObject() ||
            shown->toObject().value(QLatin1String("value")).toString().size() < 1024 * 1024) {
            state.SkipWithError("the string did not grow to 1 MB");
            return;
        }
    }
    for (const Window& window : windows) {
        if (window.from >= opening)
            state.counters[window.name] = microseconds(window.time) / double(kWindow);
    }
}

QString answerText(qsizetype size) {
    QString text;
    while (text.size() < size)
        text += QStringLiteral("The quarterly numbers look steady across every region we track. ");
    return text.left(size);
}

template <typename MakeMessage>
void streamThroughManager(benchmark::State& state, const QString& text, MakeMessage makeMessage) {
    const qsizetype chunkSize = state.range(0);
    const int storedMessages = static_cast<int>(state.range(1));
    QList<QString> pieces;
    for (qsizetype i = 0; i < text.size(); i += chunkSize)
        pieces.append(text.mid(i, chunkSize));

    int kept = 0;
    std::optional<Setup> current;
    for (auto _ : state) {
        state.PauseTiming();
        Setup& setup = current.emplace(storedMessages);
        const QString origin = QUuid::createUuid().toString(QUuid::WithoutBraces);
        state.ResumeTiming();

        qint64 offset = 0;
        for (const QString& piece : std::as_const(pieces)) {
            setup.handle(OrivexEvent(0, origin, origin, offset, makeMessage(piece, offset)));
            ++offset;
            // Status updates are queued to the event loop; let them run as a
            // live loop would.
            if ((offset & 255) == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();

        state.PauseTiming();
        kept = setup.manager->chunkStore().keptValueCount();
        benchmark::DoNotOptimize(setup.deliveries);
        // Built and torn down outside the measured time.
        current.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["chunks"] = static_cast<double>(pieces.size());
    state.counters["kept_value"] = kept;
    state.counters["per_chunk"] =
        benchmark::Counter(static_cast<double>(pieces.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void TypedValue1MB(benchmark::State& state) {
    static const QString text = recordListText(1024 * 1024);
    streamThroughManager(state, text, [](const QString& piece, qint64 offset) {
        return AbstractResponseMessage(FlarionChunkMessage{
            QStringLiteral("msg"), kListType, JSEncodableValue::string(piece), offset, std::nullopt});
    });
}

// One long Markdown string member, about 1 MB, as a typed rich answer.
void MarkdownValue1MB(benchmark::State& state) {
    static const QString text = [] {
        QString json = QStringLiteral(R"({"type":"markdown","value":")");
        for (int i = 0; json.size() < 1024 * 1024; ++i)
            json += QStringLiteral(R"(## Section %1\n\nThe *quarterly* numbers \"look\" steady; see )"
                                   R"([the report](https://example.com/r/%1).\n- Zürich: **+4.2%**\n\n)")
                        .arg(i);
        return json + QStringLiteral(R"("})");
    }();
    streamThroughManager(state, text, [](const QString& piece, qint64 offset) {
        return AbstractResponseMessage(FlarionChunkMessage{
            QStringLiteral("msg"), kListType, JSEncodableValue::string(piece), offset, std::nullopt});
    });
}

void TextAnswer20KB(benchmark::State& state) {
    static const QString text = answerText(20 * 1024);
    streamThroughManager(state, text, [](const QString& piece, qint64 offset) {
        return AbstractResponseMessage(TextChunkMessage{QStringLiteral("msg"), piece, offset});
    });
}

} // namespace

BENCHMARK(Repair)
    ->Arg(10 * 1024)
    ->Arg(100 * 1024)
    ->Arg(1024 * 1024)
    ->Iterations(kWindow)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MergeAndRepair)
    ->Arg(10 * 1024)
    ->Arg(100 * 1024)
    ->Arg(1024 * 1024)
    ->Iterations(kWindow)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Mapping)->Arg(10 * 1024)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(MappingStreamed)
    ->Arg(10 * 1024)
    ->Arg(100 * 1024)
    ->Arg(1024 * 1024)
    ->Iterations(kWindow)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MappingStreamedLocal)
    ->Arg(10 * 1024)
    ->Arg(100 * 1024)
    ->Arg(1024 * 1024)
    ->Iterations(kWindow)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MappingStreamedLocalTwoHeld)
    ->Arg(10 * 1024)
    ->Arg(100 * 1024)
    ->Arg(1024 * 1024)
    ->Iterations(kWindow)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MappingStreamedWalked)
    ->Arg(10 * 1024)
    ->Arg(100 * 1024)
    ->Arg(1024 * 1024)
    ->Iterations(kWindow)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MappingStreamedWalkedTwoHeld)
    ->Arg(10 * 1024)
    ->Arg(100 * 1024)
    ->Arg(1024 * 1024)
    ->Iterations(kWindow)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Manager)
    ->Args({10 * 1024, 0})
    ->Args({100 * 1024, 0})
    ->Args({1024 * 1024, 0})
    ->Args({10 * 1024, 2})
    ->Args({100 * 1024, 2})
    ->Args({1024 * 1024, 2})
    ->Iterations(kWindow)
    ->Unit(benchmark::kMicrosecond);
// {position, interval between arrivals in microseconds, shape, update spacing
// (0: every chunk that is not queued behind another is mapped, 2: the
// manager's own spacing)}
BENCHMARK(Pipeline)
    ->ArgsProduct({{10 * 1024, 100 * 1024, 1024 * 1024}, {100, 1000}, {0, 1, 2}, {0, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// {code units of the string's opening piece}
BENCHMARK(OpenedString)
    ->Arg(8 * 1024)
    ->Arg(64 * 1024)
    ->Arg(256 * 1024)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// {chunk size, stored messages}
BENCHMARK(TypedValue1MB)
    ->Args({16, 0})
    ->Args({16, 1000})
    ->Args({1024, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(MarkdownValue1MB)->Args({16, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TextAnswer20KB)
    ->Args({16, 0})
    ->Args({16, 1000})
    ->Args({1024, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
