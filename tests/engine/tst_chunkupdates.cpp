// The coalescing of streamed updates in the conversation manager: a stream
// that outpaces a slow mapping gets fewer updates, spaced so that they take
// at most a third of the time, never loses the newest one, and never has a
// streamed update reported as the finished answer; a manager let go of drops
// the update it held back.
#include "tst_conversationmanager_kit.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QtTest>

using namespace ManagerTestKit;

namespace {

const QString kOrigin = u"answer-origin"_s;
const QString kType = u"flarion__listType"_s;
// Long enough that a stream of chunks handled one after the other fits many
// times into the wait that follows one update, even on a loaded machine.
constexpr int kSlowMappingMs = 60;

OrivexEvent chunkEvent(const QString& piece, qint64 offset, const QString& origin = kOrigin) {
    return OrivexEvent(offset, origin, origin, offset,
                       AbstractResponseMessage(typedChunk(kType, piece, offset)));
}

// The value a delivered message shows, in the fake mapping's plain form.
QVariant shownValue(const OrivexMessage& message) {
    const OrivexComponent* component = componentNamed(message, u"test/value"_s);
    return component ? component->properties.value(u"value"_s) : QVariant();
}

QVariant plain(const QJsonValue& value) {
    return JSEncodableValue(value).value();
}

// The typed text "[0,1,...,count-1]" in one piece per element, the closing
// bracket with the last.
QStringList listPieces(int count) {
    QStringList pieces;
    for (int i = 0; i < count; ++i)
        pieces.append((i == 0 ? u"["_s : u","_s) + QString::number(i) +
                      (i == count - 1 ? u"]"_s : QString()));
    return pieces;
}

QJsonArray listValue(int count) {
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(i);
    return list;
}

// The manager's own spacing of updates, as a host gets it.
void spaced(ConversationManager::Configuration& configuration) {
    configuration.chunkUpdateSpacing = ConversationManager::Configuration().chunkUpdateSpacing;
}

// Sends the pieces of a `count`-element list one a millisecond, as a fast
// stream does; false if they could not all go out in ten seconds.
bool streamAtAChunkAMillisecond(Harness& h, int count) {
    const QStringList pieces = listPieces(count);
    int sent = 0;
    QTimer arrivals;
    arrivals.setTimerType(Qt::PreciseTimer);
    QObject::connect(&arrivals, &QTimer::timeout, &arrivals, [&] {
        if (sent < count) {
            h.service->emitEvent(chunkEvent(pieces.at(sent), sent));
            ++sent;
        }
    });
    arrivals.start(1);
    return spinUntil([&] { return sent == count; }, 10'000);
}

} // namespace

class TestChunkUpdates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void slowUpdatesAreCoalesced();
    void updatesLeaveTwiceTheirTimeFree();
    void cheapUpdatesComeAtMostEveryFourMs();
    void releasedManagerDropsTheWaitingUpdate();
    void waitingUpdateGoesOutBeforeWhatFollows_data();
    void waitingUpdateGoesOutBeforeWhatFollows();
};

// Chunks that each arrive once the one before is handled, faster than the
// slow mapping can show them: all are stored, only some are mapped, and the
// newest one's update comes last with the whole value, still streaming.
void TestChunkUpdates::slowUpdatesAreCoalesced() {
    Harness h(spaced);
    h.mapper->delayMsFor = [](const FakeTypeMapping::Response&) { return kSlowMappingMs; };
    h.start();
    constexpr int kChunks = 40;
    const QStringList pieces = listPieces(kChunks);

    h.service->emitEvent(chunkEvent(pieces.first(), 0));
    QVERIFY(h.settle());
    QCOMPARE(h.delivered.size(), 1);

    for (int i = 1; i < kChunks; ++i) {
        h.service->emitEvent(chunkEvent(pieces.at(i), i));
        QVERIFY(spinUntil([&] { return h.manager->chunkStore().size() == i + 1; }));
    }
    QVERIFY(h.settle());

    QCOMPARE(h.manager->chunkStore().size(), kChunks);
    QVERIFY2(h.mapper->responses.size() < kChunks / 2,
             qPrintable(u"%1 mappings for %2 chunks"_s.arg(h.mapper->responses.size()).arg(kChunks)));
    QCOMPARE(h.delivered.size(), h.mapper->responses.size());
    const OrivexMessage& newest = h.delivered.last();
    QCOMPARE(newest.state, OrivexMessageState::streamingComponent(kChunks - 1));
    QCOMPARE(shownValue(newest), plain(listValue(kChunks)));
    for (const OrivexMessage& message : std::as_const(h.delivered))
        QVERIFY(message.state.isStreaming());
    QCOMPARE(h.received.size(), 1); // one message, updated
}

// Chunks arriving at a steady rate, each update taking a while: however the
// chunks come, an update starts only once twice the time the one before took
// has passed since it ended, so updates take at most a third of the time; the
// newest chunk's update still comes last with the whole value.
void TestChunkUpdates::updatesLeaveTwiceTheirTimeFree() {
    Harness h(spaced);
    constexpr int kMappingMs = 4;
    QElapsedTimer clock;
    clock.start();
    QList<qint64> started;
    QList<qint64> ended;
    h.mapper->delayMsFor = [&](const FakeTypeMapping::Response&) {
        started.append(clock.nsecsElapsed());
        return kMappingMs;
    };
    h.start();
    ConversationManagerEvents* const events = h.manager->events();
    QObject::connect(events, &ConversationManagerEvents::messageReceived, events,
                     [&](std::optional<OrivexMessage>, bool) { ended.append(clock.nsecsElapsed()); });
    QObject::connect(events, &ConversationManagerEvents::messageUpdated, events,
                     [&](OrivexMessage, OrivexMessageChanges) { ended.append(clock.nsecsElapsed()); });

    constexpr int kChunks = 60;
    QVERIFY(streamAtAChunkAMillisecond(h, kChunks));
    QVERIFY(h.settle());

    QCOMPARE(h.manager->chunkStore().size(), kChunks);
    QCOMPARE(started.size(), ended.size());
    QVERIFY2(started.size() < kChunks / 2,
             qPrintable(u"%1 updates for %2 chunks"_s.arg(started.size()).arg(kChunks)));
    for (qsizetype i = 1; i < started.size(); ++i) {
        const qint64 took = ended.at(i - 1) - started.at(i - 1);
        const qint64 pause = started.at(i) - ended.at(i - 1);
        QVERIFY2(
            pause >= 2 * took,
            qPrintable(
                u"update %1 began %2 us after one of %3 us"_s.arg(i).arg(pause / 1000).arg(took / 1000)));
    }
    const OrivexMessage& newest = h.delivered.last();
    QCOMPARE(newest.state, OrivexMessageState::streamingComponent(kChunks - 1));
    QCOMPARE(shownValue(newest), plain(listValue(kChunks)));
}

// However cheap the updates, an answer streamed at a chunk a millisecond gets
// at most one every 4 ms (four a 60 Hz frame), the first at once and the
// newest chunk's last, with the whole value.
void TestChunkUpdates::cheapUpdatesComeAtMostEveryFourMs() {
    Harness h(spaced);
    QElapsedTimer clock;
    clock.start();
    QList<qint64> started;
    h.mapper->delayMsFor = [&](const FakeTypeMapping::Response&) {
        started.append(clock.nsecsElapsed());
        return 0;
    };
    h.start();

    constexpr int kChunks = 80;
    QVERIFY(streamAtAChunkAMillisecond(h, kChunks));
    QVERIFY(h.settle());

    QCOMPARE(h.manager->chunkStore().size(), kChunks);
    QVERIFY(started.size() >= 2);
    QVERIFY2(started.size() <= kChunks / 3,
             qPrintable(u"%1 updates for %2 chunks"_s.arg(started.size()).arg(kChunks)));
    // Each gap is read where the mapping starts, a little after the
    // manager's own clock reading, so one gap may look a little short; on
    // average they are the full 4 ms, and none is near a chunk's 1 ms.
    for (qsizetype i = 1; i < started.size(); ++i) {
        const qint64 gap = started.at(i) - started.at(i - 1);
        QVERIFY2(gap >= 2'500'000,
                 qPrintable(u"update %1 began %2 us after the one before"_s.arg(i).arg(gap / 1000)));
    }
    const qint64 meanGap = (started.last() - started.first()) / (started.size() - 1);
    QVERIFY2(meanGap >= 3'800'000, qPrintable(u"updates %1 us apart on average"_s.arg(meanGap / 1000)));
    QCOMPARE(h.delivered.first().state, OrivexMessageState::streamingComponent(0));
    const OrivexMessage& newest = h.delivered.last();
    QCOMPARE(newest.state, OrivexMessageState::streamingComponent(kChunks - 1));
    QCOMPARE(shownValue(newest), plain(listValue(kChunks)));
}

// A manager let go of while a chunk's update waits goes at once: neither the
// wait's timer nor anything else keeps it, and nothing is delivered after.
void TestChunkUpdates::releasedManagerDropsTheWaitingUpdate() {
    Harness h(spaced);
    h.mapper->delayMsFor = [](const FakeTypeMapping::Response&) { return kSlowMappingMs; };
    h.start();
    h.service->emitEvent(chunkEvent(u"[1"_s, 0));
    QVERIFY(h.settle());
    QCOMPARE(h.delivered.size(), 1);
    h.service->emitEvent(chunkEvent(u",2]"_s, 1));
    QVERIFY(spinUntil([&] { return h.manager->chunkStore().size() == 2; }));
    QCOMPARE(h.manager->pendingEventCount(), 1); // the waiting update
    QVERIFY(!h.manager->isSettled());

    const std::weak_ptr<ConversationManager> released = h.manager;
    h.manager.reset();
    QVERIFY(released.expired());
    QCoreApplication::processEvents();
    QCOMPARE(h.delivered.size(), 1);
    QCOMPARE(h.mapper->responses.size(), 1);
}

void TestChunkUpdates::waitingUpdateGoesOutBeforeWhatFollows_data() {
    QTest::addColumn<QString>("next");
    QTest::newRow("end of turn") << u"end"_s;
    QTest::newRow("complete answer") << u"inform"_s;
    QTest::newRow("another answer's chunk") << u"other"_s;
    QTest::newRow("stream failure") << u"failure"_s;
}

// The chunk whose update waits is shown before the event after it is
// handled, whatever that event is; only the complete answer is finished.
void TestChunkUpdates::waitingUpdateGoesOutBeforeWhatFollows() {
    QFETCH(QString, next);
    Harness h(spaced);
    h.mapper->delayMsFor = [](const FakeTypeMapping::Response& response) {
        return response.message.asInform() && response.message.asInform()->result &&
                       !response.message.asInform()->result->isEmpty() &&
                       response.message.asInform()->result->first().partial.value_or(false)
                   ? kSlowMappingMs
                   : 0;
    };
    h.start();
    h.service->emitEvent(chunkEvent(u"[1"_s, 0));
    QVERIFY(h.settle());
    QCOMPARE(h.delivered.size(), 1);

    // In one burst: the chunk, then what follows it.
    h.service->emitEvent(chunkEvent(u",2]"_s, 1));
    if (next == u"end"_s) {
        h.service->emitEvent(OrivexEvent(2, kOrigin, kOrigin, 2, EndOfTurnMessage{u"end-1"_s, std::nullopt}));
    } else if (next == u"inform"_s) {
        InformMessage inform;
        inform.id = u"answer-1"_s;
        inform.message = u"Here it is."_s;
        inform.result = QList<SourceTypeMessage>{
            SourceTypeMessage(kType, std::nullopt, JSEncodableValue(QJsonArray{1, 2}), false)};
        h.service->emitEvent(OrivexEvent(2, kOrigin, kOrigin, 2, AbstractResponseMessage(inform)));
    } else if (next == u"other"_s) {
        h.service->emitEvent(chunkEvent(u"[3]"_s, 2, u"other-origin"_s));
    } else {
        h.service->failStream(OrivexError(OrivexError::Kind::RequestFailed, u"gone"_s));
    }
    QVERIFY(h.settle());

    // The first chunk's update, the waiting one's, and what followed.
    const int followers = next == u"end"_s ? 0 : 1;
    QCOMPARE(h.delivered.size(), 2 + followers);
    const OrivexMessage& waited = h.delivered.at(1);
    QCOMPARE(waited.responseId, kOrigin);
    QCOMPARE(waited.state, OrivexMessageState::streamingComponent(1));
    QCOMPARE(shownValue(waited), plain(QJsonArray{1, 2}));
    if (next == u"end"_s) {
        QCOMPARE(h.received.size(), 2);
        QVERIFY(!h.received.last().message);
        QVERIFY(h.received.last().turnEnds);
        QVERIFY(h.manager->chunkStore().isEmpty());
    } else if (next == u"inform"_s) {
        QCOMPARE(h.delivered.last().state, OrivexMessageState::finished());
        QCOMPARE(h.delivered.last().responseId, kOrigin);
    } else if (next == u"other"_s) {
        QCOMPARE(h.delivered.last().responseId, u"other-origin"_s);
        QVERIFY(h.delivered.last().state.isStreaming());
    } else {
        QVERIFY(h.received.last().turnEnds);
        QVERIFY(h.delivered.last().responseId != kOrigin);
    }
    for (const OrivexMessage& message : std::as_const(h.delivered)) {
        if (message.responseId == kOrigin && message.state == OrivexMessageState::finished())
            QCOMPARE(next, u"inform"_s);
    }
}

QTEST_GUILESS_MAIN(TestChunkUpdates)
#include "tst_chunkupdates.moc"
