// Test tables and checks use plain string literals.
#undef QT_NO_CAST_FROM_ASCII
#include "core/OrivexInstrumentation.h"
#include "input/OrivexInteractionController.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orivex;

namespace {

class RecordingHandler : public OrivexInstrumentationHandling {
public:
    QList<OrivexInstrumentationEvent> events;
    void handleInstrumentationEvent(const OrivexInstrumentationEvent& event) override { events << event; }
};

} // namespace

class TestInteractionController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typingEventsAreThrottled() {
        OrivexInteractionController controller;
        QCOMPARE(controller.typingInterval(), 1000);
        controller.setTypingInterval(50);
        int sent = 0;
        controller.setTypingEventSender([&sent] { ++sent; });

        controller.handleInputTextChange("h");
        QCOMPARE(sent, 1); // the first key sends at once
        QVERIFY(controller.typingTimer().isActive());
        QCOMPARE(controller.typingTimer().interval(), 50);
        controller.handleInputTextChange("he");
        controller.handleInputTextChange("hel");
        controller.handleInputTextChange("hell");
        QCOMPARE(sent, 1);     // coalesced inside the window
        QTRY_COMPARE(sent, 2); // one trailing event when the window ends
        QTRY_VERIFY(!controller.typingTimer().isActive());
        QCOMPARE(sent, 2);
        QCOMPARE(controller.typingEventsSent(), 2);
    }

    void blankTextSendsNothing() {
        OrivexInteractionController controller;
        int sent = 0;
        controller.setTypingEventSender([&sent] { ++sent; });
        controller.handleInputTextChange("");
        controller.handleInputTextChange("   \n");
        QCOMPARE(sent, 0);
        QVERIFY(!controller.typingTimer().isActive());
    }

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
        QCOMPARE(handler->events.size(), 2);
        QCOMPARE(handler->events[0].kind, OrivexInstrumentationEvent::Kind::userInteractionEvent);
        QCOMPARE(handler->events[0].eventInfo.name, QStringLiteral("user_text_request"));
        QCOMPARE(handler->events[0].eventInfo.properties.value("voiceOrText").toString(), request);
        QCOMPARE(handler->events[1].kind, OrivexInstrumentationEvent::Kind::perfEvent);
        QCOMPARE(handler->events[1].eventInfo.name, QStringLiteral("OrivexInput"));
        QCOMPARE(handler->events[1].eventInfo.properties.value("voiceOrText").toString(), perf);
        QVERIFY(!handler->events[1].eventInfo.startTime);
    }

    void buttonEventWithoutHandlerStillReported() {
        OrivexInteractionController controller;
        QSignalSpy spy(&controller, &OrivexInteractionController::instrumentationReported);
        controller.reportButton("voice", "Stop Recording");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("user_click_button"));
        QCOMPARE(spy.at(0).at(2).toMap().value("buttonLabel").toString(), QStringLiteral("Stop Recording"));
    }
};

QTEST_GUILESS_MAIN(TestInteractionController)
#include "tst_interactioncontroller.moc"
