// The answer indicator on its own: the launcher's text and the loading flag
// per case, and the timed steps from a finished answer to unread.

#include "container/OrivexResponseStateViewModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

// Drives the view model by assigning response states directly, with no chat behind it. One table
// maps each state to what the launcher shows; the other tests follow the timers, the two signals
// and settling. Timings are passed to the constructor, so the timed tests use short values. The
// metatype declaration lets the state be a column of the data table.
Q_DECLARE_METATYPE(Orivex::OrivexResponseState)

class TestResponseStateViewModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shownValues_data();
    void shownValues();
    void finishedAnswerFadesThenReadsUnread();
    void streamingAnswerStaysNew();
    void everyAssignmentIsAnnouncedChangesOnce();
    void settleLeavesLoadingAlone();
};

void TestResponseStateViewModel::shownValues_data() {
    QTest::addColumn<OrivexResponseState>("state");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QVariant>("launcherText");
    QTest::newRow("loading without text") << OrivexResponseState::loading(std::nullopt) << true << QVariant();
    // A present but empty text differs from no text: QVariant(QString()) is valid, QVariant() is
    // not.
    QTest::newRow("loading with an empty text")
        << OrivexResponseState::loading(QString()) << true << QVariant(QString());
    QTest::newRow("loading with progress")
        << OrivexResponseState::loading(u"Thinking"_s) << true << QVariant(u"Thinking"_s);
    QTest::newRow("new message") << OrivexResponseState::newMessage(u"Hi"_s, true) << false
                                 << QVariant(u"Hi"_s);
    QTest::newRow("fading") << OrivexResponseState::newMessageFade(u"Hi"_s) << false << QVariant(u"Hi"_s);
    QTest::newRow("neutral") << OrivexResponseState::neutral() << false << QVariant();
    QTest::newRow("unread") << OrivexResponseState::unreadMessage() << false << QVariant();
}

void TestResponseStateViewModel::shownValues() {
    QFETCH(OrivexResponseState, state);
    QFETCH(bool, loading);
    QFETCH(QVariant, launcherText);
    OrivexResponseStateViewModel response(ContainerTimings{});
    response.setResponseState(state);
    QCOMPARE(response.isLoading(), loading);
    // Validity is compared first, because toString() gives an empty string for an invalid variant
    // too and would hide the difference.
    QCOMPARE(response.launcherText().isValid(), launcherText.isValid());
    if (launcherText.isValid())
        QCOMPARE(response.launcherText().toString(), launcherText.toString());
    QCOMPARE(response.responseKind(), state.kind);
}

void TestResponseStateViewModel::finishedAnswerFadesThenReadsUnread() {
    OrivexResponseStateViewModel response(ContainerTimings{20, 400, 5000});
    response.setResponseState(OrivexResponseState::newMessage(u"Done"_s, false));
    // The timer exists as soon as a finished answer is assigned; the later states then come from
    // the event loop that QTRY_COMPARE runs.
    QVERIFY(response.newMessageTimer());
    // The fade is a passing state seen by polling, so it has to last longer than the polling
    // interval.
    QTRY_COMPARE(response.responseKind(), ResponseKind::NewMessageFade);
    QCOMPARE(response.responseText(), u"Done"_s);
    QTRY_COMPARE(response.responseKind(), ResponseKind::UnreadMessage);
    QVERIFY(!response.launcherText().isValid());
}

void TestResponseStateViewModel::streamingAnswerStaysNew() {
    OrivexResponseStateViewModel response(ContainerTimings{10, 10, 5000});
    response.setResponseState(OrivexResponseState::newMessage(u"Do"_s, true));
    // The true in newMessage marks the answer as still streaming, and no timer may start for it.
    QVERIFY(!response.newMessageTimer());
    // The wait outlasts both values of 10 given above, so a timer started by mistake would have
    // changed the state by now.
    QTest::qWait(50);
    QCOMPARE(response.responseKind(), ResponseKind::NewMessage);
    response.setResponseState(OrivexResponseState::loading(std::nullopt));
    QVERIFY(!response.newMessageTimer());
    QVERIFY(!response.unreadMessageTimer());
}

void TestResponseStateViewModel::everyAssignmentIsAnnouncedChangesOnce() {
    OrivexResponseStateViewModel response(ContainerTimings{});
    QSignalSpy changed(&response, &OrivexResponseStateViewModel::responseStateChanged);
    QSignalSpy assigned(&response, &OrivexResponseStateViewModel::responseStateAssigned);
    response.setResponseState(OrivexResponseState::loading(u"A"_s));
    // An equal state is assigned again: the assigned signal counts 2, the changed signal stays at
    // 1.
    response.setResponseState(OrivexResponseState::loading(u"A"_s));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(assigned.count(), 2);
    // The same case without its text is another state.
    response.setResponseState(OrivexResponseState::loading(std::nullopt));
    QCOMPARE(changed.count(), 2);
    QVERIFY(!response.responseHasText());
}

void TestResponseStateViewModel::settleLeavesLoadingAlone() {
    OrivexResponseStateViewModel response(ContainerTimings{});
    response.setResponseState(OrivexResponseState::loading(std::nullopt));
    // Settling must not end a loading state, as an answer is still expected; the fading message
    // below does settle to neutral.
    response.settle();
    QCOMPARE(response.responseKind(), ResponseKind::Loading);
    response.setResponseState(OrivexResponseState::newMessageFade(u"x"_s));
    response.settle();
    QCOMPARE(response.responseKind(), ResponseKind::Neutral);
}

QTEST_GUILESS_MAIN(TestResponseStateViewModel)
#include "tst_responsestateviewmodel.moc"
