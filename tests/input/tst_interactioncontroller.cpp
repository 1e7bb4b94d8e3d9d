// Test tables and checks use plain string literals.
#undef QT_NO_CAST_FROM_ASCII
#include "core/OrivexInstrumentation.h"
#include "input/OrivexInteractionController.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orivex;

namespace {

// Keeps a copy of each event in order of arrival, so that a test can examine the events after the
// controller call has returned.
class RecordingHandler : public OrivexInstrumentationHandling {
public:
    QList<OrivexInstrumentationEvent> events;
    void handleInstrumentationEvent(const OrivexInstrumentationEvent& event) override { events << event; }
};

} // namespace

class TestInteractionController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One event per change of the text, each sent at once; a change that
    // leaves only white space sends none.
    void typingEventsOnePerChange() {
        OrivexInteractionController controller;
        int sent = 0;
        controller.setTypingEventSender([&sent] { ++sent; });
        QSignalSpy signalled(&controller, &OrivexInteractionController::typingEventSent);
        // The four changes follow each other without a pause and still count as four, so events
        // are not merged over time.
        for (const char* text : {"h", "he", "hel", "hell"})
            controller.handleInputTextChange(text);
        QCOMPARE(sent, 4);
        controller.handleInputTextChange("");
        controller.handleInputTextChange("   \n");
        QCOMPARE(sent, 4);
        // White space around real text does not matter: " a " still has a letter in it and sends
        // the fifth event.
        controller.handleInputTextChange(" a ");
        QCOMPARE(sent, 5);
        // The sender callback, the controller's own counter and the signal must agree, and the two
        // blank changes raise none of them.
        QCOMPARE(controller.typingEventsSent(), 5);
        QCOMPARE(signalled.count(), 5);
    }

    // The two events describe a submit differently. An empty typed submit is still "text" in the
    // request event, but "empty" in the perf event. With the microphone on, both say "voice", even
    // though the text is empty.
    void submitEvents_data() {
        QTest::addColumn<bool>("mic");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("perf");
        QTest::newRow("typed") << false << "hi"
                               << "text"
                               << "text";
        QTest::newRow("empty") << false << ""
                               << "text"
                               << "empty";
        QTest::newRow("voice") << true << ""
                               << "voice"
                               << "voice";
    }
    void submitEvents() {
        QFETCH(bool, mic);
        QFETCH(QString, text);
        QFETCH(QString, request);
        QFETCH(QString, perf);
        resetBotContextForTesting();
        auto handler = std::make_shared<RecordingHandler>();
        OrivexInteractionController controller;
        controller.setInstrumentationHandler(handler);
        controller.reportSubmit(mic, text);
        // One submit gives two events, and their order counts: the user's request comes first,
        // then the perf event.
        QCOMPARE(handler->events.size(), 2);
        QCOMPARE(handler->events[0].kind, OrivexInstrumentationEvent::Kind::userInteractionEvent);
        QCOMPARE(handler->events[0].eventInfo.name, QStringLiteral("user_text_request"));
        QCOMPARE(handler->events[0].eventInfo.properties.value("voiceOrText").toString(), request);
        QCOMPARE(handler->events[1].kind, OrivexInstrumentationEvent::Kind::perfEvent);
        QCOMPARE(handler->events[1].eventInfo.name, QStringLiteral("OrivexInput"));
        QCOMPARE(handler->events[1].eventInfo.properties.value("voiceOrText").toString(), perf);
        // A submit reports its perf event without a start time, so code that reads the event must
        // cope with the field being unset.
        QVERIFY(!handler->events[1].eventInfo.startTime);
    }

    // With no handler set, a report still goes out through the signal. Its argument 1 is the event
    // name and argument 2 the property map.
    void buttonEventWithoutHandlerStillReported() {
        OrivexInteractionController controller;
        QSignalSpy spy(&controller, &OrivexInteractionController::instrumentationReported);
        controller.reportButton("voice", "Stop Recording");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("user_click_button"));
        QCOMPARE(spy.at(0).at(2).toMap().value("buttonLabel").toString(), QStringLiteral("Stop Recording"));
    }
};

// The controller needs no window here, so the test runs with a core application. The spies record
// directly emitted signals without an event loop being spun.
QTEST_GUILESS_MAIN(TestInteractionController)
#include "tst_interactioncontroller.moc"
