/*
 * Checks how events get the shared bot context on their way to a handler, and how message content
 * is summed up for reporting. Agent and session values are published into process-wide state;
 * dispatching an event then overwrites the matching properties, or removes them when nothing is
 * published, before the recording handler stores the event. Because that state outlives a single
 * test, it is reset around each one. The remaining tests cover error transport, reads of the
 * session id from another thread, the component summary, the property key strings and the clock.
 */
#include "core/OrivexInstrumentation.h"
#include "support/RecordingInstrumentation.h"

#include <QTest>
#include <QThread>
#include <atomic>

using namespace Orivex;

namespace {

// Builds a component with a fresh id. The default, invalid esType leaves the property out
// altogether, so tests can tell a missing esType from one of the wrong type, such as 42.
OrivexComponent component(const QString& definition, const QVariant& esType = {},
                          QList<OrivexComponent> children = {}) {
    OrivexComponent result{QUuid::createUuid(), definition, {}, std::move(children)};
    if (esType.isValid())
        result.properties.insert(QStringLiteral("esType"), esType);
    return result;
}

// Fills the three context keys with the reporter's own values and adds "keep", which is no context
// key. A test can then see that dispatch changes the three and leaves other properties alone.
EventInfo infoWithReporterContext() {
    EventInfo info;
    info.name = QStringLiteral("FetchAgents");
    info.properties = {{u"botsId"_qs, u"reporter-bot"_qs},
                       {u"botsSessionId"_qs, u"reporter-session"_qs},
                       {u"agentType"_qs, u"reporter-type"_qs},
                       {u"keep"_qs, 1}};
    info.startTime = 10;
    info.endTime = 20;
    return info;
}

} // namespace

class TestInstrumentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The bot context is global to the process, so an agent or session left by one test would show
    // up in the events of the next. Resetting before and after also keeps a test that fails
    // halfway from leaking its values.
    void init() { resetBotContextForTesting(); }
    void cleanup() { resetBotContextForTesting(); }

    // With nothing published, the reporter's context values are dropped rather than passed on:
    // four properties go in and only "keep" comes out. The name and both times must arrive
    // unchanged.
    void absentContextRemovesReporterKeys() {
        auto handler = std::make_shared<RecordingInstrumentationHandler>();
        dispatchInstrumentationEvent(handler,
                                     OrivexInstrumentationEvent::initializeAgents(infoWithReporterContext()));
        QCOMPARE(handler->events.size(), 1);
        const auto& event = handler->events.first();
        QCOMPARE(event.kind, OrivexInstrumentationEvent::Kind::initializeAgents);
        QCOMPARE(event.eventInfo.properties, QVariantMap({{u"keep"_qs, 1}}));
        QCOMPARE(event.eventInfo.name, u"FetchAgents"_qs);
        QCOMPARE(event.eventInfo.startTime, std::optional<double>(10));
        QCOMPARE(event.eventInfo.endTime, std::optional<double>(20));
    }

    void presentContextReplacesReporterValues_data() {
        QTest::addColumn<int>("kind");
        // Makes one row for each kind numbered from 0 up to errorEvent, so every kind is checked
        // for the same treatment. A kind numbered after errorEvent would get no row here.
        for (int kind = 0; kind <= static_cast<int>(OrivexInstrumentationEvent::Kind::errorEvent); ++kind) {
            const auto name =
                OrivexInstrumentationEvent::kindName(static_cast<OrivexInstrumentationEvent::Kind>(kind));
            QTest::newRow(qPrintable(name)) << kind;
        }
    }

    void presentContextReplacesReporterValues() {
        QFETCH(int, kind);
        setCurrentAgent(u"bot-1"_qs, u"service"_qs);
        publishBotsSessionId(u"session-9"_qs);
        auto handler = std::make_shared<RecordingInstrumentationHandler>();
        // This call uses the overload that takes the event first and the handler second; the other
        // tests pass the handler first. Both forms must apply the context.
        dispatchInstrumentationEvent(
            OrivexInstrumentationEvent{static_cast<OrivexInstrumentationEvent::Kind>(kind),
                                       infoWithReporterContext()},
            handler);
        QCOMPARE(handler->events.size(), 1);
        const auto& event = handler->events.first();
        QCOMPARE(static_cast<int>(event.kind), kind);
        QCOMPARE(event.eventInfo.properties.value(u"botsId"_qs), QVariant(u"bot-1"_qs));
        QCOMPARE(event.eventInfo.properties.value(u"botsSessionId"_qs), QVariant(u"session-9"_qs));
        QCOMPARE(event.eventInfo.properties.value(u"agentType"_qs), QVariant(u"service"_qs));
        QCOMPARE(event.eventInfo.properties.value(u"keep"_qs), QVariant(1));
    }

    void sessionPublicationRules() {
        auto handler = std::make_shared<RecordingInstrumentationHandler>();
        // Sends an empty event and reads the session id from what the handler received. A key that
        // was removed yields an invalid QVariant, so isValid() tells "no session" apart from an
        // empty id.
        const auto sessionSeen = [&] {
            dispatchInstrumentationEvent(handler, OrivexInstrumentationEvent::perfEvent({}));
            return handler->events.last().eventInfo.properties.value(
                QString(EventInfoProperty::botsSessionId));
        };
        QVERIFY(!sessionSeen().isValid());

        publishBotsSessionId(u"first"_qs);
        // Changing the agent must not disturb the session published before it; the two are set
        // independently.
        setCurrentAgent(u"other-bot"_qs, u""_qs);
        QCOMPARE(sessionSeen(), QVariant(u"first"_qs));

        // A request sent while the manager has no session clears the slot.
        publishBotsSessionId(std::nullopt);
        QVERIFY(!sessionSeen().isValid());
        // Clearing the session leaves the agent in place. Its type was set to an empty string,
        // which is still sent as a value and not treated as absent.
        QCOMPARE(handler->events.last().eventInfo.properties.value(u"agentType"_qs), QVariant(u""_qs));

        publishBotsSessionId(u"second"_qs);
        QCOMPARE(currentBotsSessionId(), std::optional<QString>(u"second"_qs));
    }

    // A null handler is a valid argument: the call returns without delivering anything, and the
    // published session is still there afterwards.
    void noHandlerDeliversNothingAndKeepsContext() {
        publishBotsSessionId(u"kept"_qs);
        dispatchInstrumentationEvent(OrivexInstrumentationHandlerPtr{},
                                     OrivexInstrumentationEvent::errorEvent({}));
        QCOMPARE(currentBotsSessionId(), std::optional<QString>(u"kept"_qs));
    }

    void errorTravelsWithTheEvent() {
        auto handler = std::make_shared<RecordingInstrumentationHandler>();
        EventInfo info;
        info.name = QStringLiteral("MarvaneTypeMappingError");
        info.error = std::make_exception_ptr(OrivexSDKError::noActiveSession());
        dispatchInstrumentationEvent(handler, OrivexInstrumentationEvent::errorEvent(info));
        const auto& delivered = handler->events.first().eventInfo;
        QVERIFY(delivered.errorDescription().contains(u"noActiveSession"_qs));
        // Rethrowing shows that the handler gets the original exception with its type and case,
        // not just a text describing it.
        try {
            std::rethrow_exception(delivered.error);
        } catch (const OrivexSDKError& error) {
            QCOMPARE(error, OrivexSDKError::noActiveSession());
        }
        // An event without an error describes it as an empty string, so callers need not test the
        // pointer first.
        QVERIFY(EventInfo{}.errorDescription().isEmpty());
    }

    // Reads the session id in one thread while another replaces it 2000 times. The two ids differ
    // in length as well as in content, so a read that mixed the parts of both would equal neither
    // and be counted as torn.
    void contextIsReadWholeAcrossThreads() {
        const QString a = QString(2048, u'a');
        const QString b = QString(4096, u'b');
        // Published before the reader starts, because the reader also counts an empty slot as
        // torn.
        publishBotsSessionId(a);
        std::atomic<bool> stop{false};
        std::atomic<int> torn{0};
        QThread* reader = QThread::create([&] {
            while (!stop.load()) {
                const auto seen = currentBotsSessionId();
                if (!seen || (*seen != a && *seen != b))
                    ++torn;
            }
        });
        reader->start();
        for (int i = 0; i < 2000; ++i)
            publishBotsSessionId(i % 2 ? a : b);
        // The reader's lambda refers to locals of this function, so the loop must be told to stop
        // and the thread waited for before the thread object is deleted and the locals go away.
        stop = true;
        reader->wait();
        delete reader;
        QCOMPARE(torn.load(), 0);
    }

    void o11yInfoOrdersDefinitionsAndEsTypes() {
        OrivexMessage message;
        message.components = {
            component(u"A"_qs, {}, {component(u"B"_qs, u"x"_qs), component(u"C"_qs)}),
            component(u"D"_qs, u"y"_qs, {component(u"E"_qs, {}, {component(u"F"_qs, u"deep"_qs)})}),
        };
        // The definitions come out parent first, giving A, B, C, D, E, F. The esTypes follow
        // another order: "y" of top-level D precedes "x" of A's child B, and "deep" is left out
        // because F sits two levels below D.
        const auto info = OrivexInstrumentationHelper::o11yInfo(message);
        QCOMPARE(info.components, QStringList({u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs, u"F"_qs}));
        // Top level first, then direct sub-components only.
        QCOMPARE(info.esTypes, std::optional<QStringList>(QStringList({u"y"_qs, u"x"_qs})));
        QVERIFY(!info.esTypeMessage.has_value());
        QCOMPARE(info.channel, u"Mobile"_qs);
        QVERIFY(info.description().contains(u"\"Mobile\""_qs));
    }

    void o11yInfoIgnoresNonTextEsTypes() {
        OrivexMessage message;
        message.components = {component(u"A"_qs, 42), component(u"B"_qs, QVariantList{u"x"_qs})};
        const auto info = OrivexInstrumentationHelper::o11yInfo(message);
        // Neither a number nor a list holding a text counts as an esType. The result is a list
        // that is present but empty, not an absent one.
        QCOMPARE(info.esTypes, std::optional<QStringList>(QStringList{}));
        QVERIFY(OrivexInstrumentationHelper::o11yInfo(OrivexMessage{}).components.isEmpty());
    }

    // Pins the strings that are sent, since several differ from the constant's name:
    // numOfAttachments is sent as "numAttachments". Renaming a constant must not change its
    // string.
    void propertyConstants() {
        QCOMPARE(QString(EventInfoProperty::attachmentSizeInKB), u"attachmentSize"_qs);
        QCOMPARE(QString(EventInfoProperty::numOfAttachments), u"numAttachments"_qs);
        QCOMPARE(QString(EventInfoProperty::flarionTypeMessage), u"esTypeMessage"_qs);
        QCOMPARE(QString(EventInfoProperty::flarionTypes), u"esTypes"_qs);
        QCOMPARE(QString(OrivexInstrumentationMarker::recommendedActionClick), u"user_click_recommended"_qs);
    }

    void nowIsWholeMilliseconds() {
        const double now = instrumentationNow();
        QCOMPARE(now, std::floor(now));
        // The lower bound fixes the unit: a count of seconds since the epoch would be about a
        // thousand times smaller and fail.
        QVERIFY(now > 1.6e12);
    }
};

QTEST_GUILESS_MAIN(TestInstrumentation)
#include "tst_instrumentation.moc"
