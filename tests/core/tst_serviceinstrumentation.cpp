/*
 * Checks how service events are turned into response time reports. A sent request stores the start
 * time; the first chunk then reports the initial response and the end of the turn reports the
 * final one, both measured from that start. Errors close a turn in the same way but carry the
 * exception. The adapter takes its clock as a function, so the tests set the time by hand and can
 * compare exact values. Reports reach the recording handler with the shared bot context applied,
 * which is reset before each test.
 */
#include "core/OrivexServiceInstrumentation.h"

#include "agentservice/OrivexError.h"
#include "support/RecordingInstrumentation.h"

#include <QTest>

using namespace Orivex;
using Kind = OrivexInstrumentationEvent::Kind;

namespace {

// The adapter is declared last because members are initialized in order and it takes the handler.
// Its clock reads now through this, so assigning f.now moves time for the next event; a copied
// fixture would still read the original's clock.
struct Fixture {
    std::shared_ptr<RecordingInstrumentationHandler> handler =
        std::make_shared<RecordingInstrumentationHandler>();
    double now = 1000;
    OrivexServiceInstrumentation adapter{handler, [this] { return now; }};

    void requestSent() { adapter.handleInstrumentationEvent(OrivexService::OrivexRequestSent{}); }
    void received(const QString& type) {
        adapter.handleInstrumentationEvent(OrivexService::OrivexResponseReceived{type});
    }
    // Wraps the error in an exception pointer, the form in which the event carries it, with a text
    // that tests can look for in the report.
    void failed() {
        adapter.handleInstrumentationEvent(OrivexService::OrivexErrorReceived{
            std::make_exception_ptr(OrivexService::OrivexError::errorEvent(QStringLiteral("stream broke")))});
    }
};

// A failed check here returns from this helper only. The failure is recorded, but the calling test
// runs on, so tests check the number of events themselves before indexing the list.
void verifyEvent(const OrivexInstrumentationEvent& event, Kind kind, const QString& name, double start,
                 double end) {
    QCOMPARE(event.kind, kind);
    QCOMPARE(event.eventInfo.name, name);
    QCOMPARE(event.eventInfo.startTime, std::optional<double>(start));
    QCOMPARE(event.eventInfo.endTime, std::optional<double>(end));
    QVERIFY(event.eventInfo.properties.contains(u"event"_qs));
}

} // namespace

class TestServiceInstrumentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The context is global to the process; an agent set by another test would otherwise appear in
    // these reports.
    void init() { resetBotContextForTesting(); }

    void chunksThenEndOfTurn() {
        Fixture f;
        f.requestSent();
        f.now = 1200;
        f.received(u"TextChunk"_qs);
        f.now = 1300;
        // The second chunk adds no report, because the first at 1200 already ended the initial
        // wait. The turn gives two events: 1000 to 1200 for the first response and 1000 to 1500
        // for the whole.
        f.received(u"TextChunk"_qs);
        f.now = 1500;
        f.received(u"EndOfTurn"_qs);
        QCOMPARE(f.handler->events.size(), 2);
        verifyEvent(f.handler->events[0], Kind::initialResponseReceived,
                    u"PerceivedPlannerBotResponseTime"_qs, 1000, 1200);
        verifyEvent(f.handler->events[1], Kind::finalResponseReceived, u"PlannerBotResponse"_qs, 1000, 1500);
        QCOMPARE(f.handler->events[1].eventInfo.properties.value(u"event"_qs).toString(),
                 u"orivexResponseReceived(EndOfTurn)"_qs);
    }

    void flarionChunkCountsAsFirstChunk() {
        Fixture f;
        f.requestSent();
        f.now = 1100;
        f.received(u"FlarionChunk"_qs);
        QCOMPARE(f.handler->events.size(), 1);
        verifyEvent(f.handler->events[0], Kind::initialResponseReceived,
                    u"PerceivedPlannerBotResponseTime"_qs, 1000, 1100);
        QVERIFY(f.adapter.initialChunkReceived());
    }

    // If the turn ends before any chunk has arrived, its end also counts as the first response.
    // Both reports then run from 1000 to 1700, initial before final.
    void endOfTurnWithoutChunkReportsBoth() {
        Fixture f;
        f.requestSent();
        f.now = 1700;
        f.received(u"EndOfTurn"_qs);
        QCOMPARE(f.handler->events.size(), 2);
        verifyEvent(f.handler->events[0], Kind::initialResponseReceived,
                    u"PerceivedPlannerBotResponseTime"_qs, 1000, 1700);
        verifyEvent(f.handler->events[1], Kind::finalResponseReceived, u"PlannerBotResponse"_qs, 1000, 1700);
    }

    // Without a request there is no start to measure from, so chunks and ends of turn are dropped
    // and do not set a start time either.
    void nothingBeforeAnyRequest() {
        Fixture f;
        f.received(u"TextChunk"_qs);
        f.received(u"EndOfTurn"_qs);
        QVERIFY(f.handler->events.isEmpty());
        QVERIFY(!f.adapter.responseStartTime().has_value());
    }

    // Types outside the chunk and end-of-turn names neither report nor mark the first chunk as
    // received. Names are matched with their case, so "textchunk" is one of them.
    void otherAndUnknownTypesAreIgnored_data() {
        QTest::addColumn<QString>("type");
        QTest::newRow("inform") << u"Inform"_qs;
        QTest::newRow("progress") << u"ProgressIndicator"_qs;
        QTest::newRow("validation") << u"ValidationFailureChunk"_qs;
        QTest::newRow("unknown") << u"Bogus"_qs;
        QTest::newRow("wrong case") << u"textchunk"_qs;
        QTest::newRow("empty") << QString();
    }

    void otherAndUnknownTypesAreIgnored() {
        QFETCH(QString, type);
        Fixture f;
        f.requestSent();
        f.received(type);
        QVERIFY(f.handler->events.isEmpty());
        QVERIFY(!f.adapter.initialChunkReceived());
    }

    // The chunk at 1100 has already reported the initial response, so the error adds just the
    // final report, running from 1000 to 1400.
    void errorAfterFirstChunkReportsFinalOnly() {
        Fixture f;
        f.requestSent();
        f.now = 1100;
        f.received(u"TextChunk"_qs);
        f.now = 1400;
        f.failed();
        QCOMPARE(f.handler->events.size(), 2);
        const auto& error = f.handler->events[1];
        verifyEvent(error, Kind::finalResponseReceived, u"ERROR"_qs, 1000, 1400);
        QVERIFY(error.eventInfo.errorDescription().contains(u"stream broke"_qs));
    }

    // Unlike a chunk, an error is reported even when no request was sent. With no start time
    // stored, the current time serves as both start and end, so each report runs from 5000 to
    // 5000.
    void errorBeforeAnyRequestReportsBothAtNow() {
        Fixture f;
        f.now = 5000;
        f.failed();
        QCOMPARE(f.handler->events.size(), 2);
        verifyEvent(f.handler->events[0], Kind::initialResponseReceived, u"ERROR"_qs, 5000, 5000);
        verifyEvent(f.handler->events[1], Kind::finalResponseReceived, u"ERROR"_qs, 5000, 5000);
        QVERIFY(f.handler->events[0].eventInfo.error);
        // One error yields two reports that differ in kind but carry the same properties.
        QCOMPARE(f.handler->events[0].eventInfo.properties, f.handler->events[1].eventInfo.properties);
    }

    void nextRequestRestartsTheMeasurement() {
        Fixture f;
        f.requestSent();
        f.received(u"EndOfTurn"_qs);
        f.now = 2000;
        // A new request replaces the start time and clears the first-chunk mark. The first turn
        // left two events, so the chunk at 2100 gives the third, measured from 2000 and not from
        // 1000.
        f.requestSent();
        f.now = 2100;
        f.received(u"TextChunk"_qs);
        QCOMPARE(f.handler->events.size(), 3);
        verifyEvent(f.handler->events[2], Kind::initialResponseReceived,
                    u"PerceivedPlannerBotResponseTime"_qs, 2000, 2100);
    }

    // Start time and first-chunk mark are kept up even when there is nobody to report to. The
    // clock captures now by reference, so now is declared before the adapter and outlives it.
    void withoutHandlerOnlyStateChanges() {
        double now = 10;
        OrivexServiceInstrumentation adapter(nullptr, [&now] { return now; });
        adapter.handleInstrumentationEvent(OrivexService::OrivexRequestSent{});
        adapter.handleInstrumentationEvent(OrivexService::OrivexResponseReceived{u"TextChunk"_qs});
        QCOMPARE(adapter.responseStartTime(), std::optional<double>(10));
        QVERIFY(adapter.initialChunkReceived());
    }

    void reportsCarryTheBotContext() {
        Fixture f;
        // The agent is published before the events, since its values are added when a report is
        // dispatched.
        setCurrentAgent(u"bot"_qs, u"employee"_qs);
        f.requestSent();
        f.received(u"EndOfTurn"_qs);
        QCOMPARE(f.handler->events.size(), 2);
        QCOMPARE(f.handler->events[0].eventInfo.properties.value(u"botsId"_qs), QVariant(u"bot"_qs));
        resetBotContextForTesting();
    }
};

QTEST_GUILESS_MAIN(TestServiceInstrumentation)
#include "tst_serviceinstrumentation.moc"
