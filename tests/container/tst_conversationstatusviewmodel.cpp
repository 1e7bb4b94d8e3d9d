// The service's status of a conversation on its own: the typing, queue and
// escalation rows show while there is something to show, typists only in a
// human-agent conversation, and nothing carries over a clear.

#include "container/OrivexConversationStatusViewModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using namespace OrivexService;
using namespace Qt::StringLiterals;

namespace {

// No test here waits or runs the event loop, so a row that disappears does so because of a call
// and not because one of these durations ran out.
OrivexConversationStatusViewModel::Settings settings() {
    OrivexConversationStatusViewModel::Settings s;
    s.events.typingIndicatorTimeout = 5000;
    s.queueStatusDuration = 5000;
    return s;
}

// The message and participant ids both derive from id, so a second call with the same id and
// isTyping false speaks for the same typist.
TypingIndicatorMessage typing(const QString& id, bool isTyping = true) {
    TypingIndicatorMessage message;
    message.id = u"t-"_s + id;
    message.participantId = id;
    message.participantName = u"Sam"_s;
    message.isTyping = isTyping;
    return message;
}

} // namespace

// Each slot builds its own view model, so no state passes between tests or between data rows.
class TestConversationStatusViewModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the slot of the same name without the _data suffix, which then runs
    // once per row.
    void typingRowShowsOnlyWithAHumanAgent_data();
    void typingRowShowsOnlyWithAHumanAgent();
    void queueRowShowsWithAText();
    void escalationRowShowsWithAStatus();
    void participantJoinsAndLeaves();
};

void TestConversationStatusViewModel::typingRowShowsOnlyWithAHumanAgent_data() {
    QTest::addColumn<bool>("humanAgent");
    QTest::addColumn<bool>("rendered");
    QTest::addColumn<bool>("shows");
    QTest::newRow("human agent") << true << true << true;
    QTest::newRow("bot") << false << true << false;
    // A human agent is present here, so only the render setting can keep the row hidden.
    QTest::newRow("rows not rendered") << true << false << false;
}

void TestConversationStatusViewModel::typingRowShowsOnlyWithAHumanAgent() {
    QFETCH(bool, humanAgent);
    QFETCH(bool, rendered);
    auto s = settings();
    s.events.renderTypingIndicators = rendered;
    OrivexConversationStatusViewModel status(s);
    // Until a source is set, the mode counts as not human.
    QVERIFY(!status.isHumanAgentMode());
    status.setHumanAgentModeSource([humanAgent] { return humanAgent; });
    QCOMPARE(status.isHumanAgentMode(), humanAgent);
    status.handleTypingIndicator(typing(u"p1"_s));
    QTEST(status.showsTypingRow(), "shows");
    // The exposed typists must agree with the row: one entry for p1 when it shows, none when it is
    // hidden.
    QCOMPARE(status.typingIndicatorValues().size(), status.showsTypingRow() ? 1 : 0);
    status.handleTypingIndicator(typing(u"p1"_s, false));
    QVERIFY(!status.showsTypingRow());
}

void TestConversationStatusViewModel::queueRowShowsWithAText() {
    OrivexConversationStatusViewModel status(settings());
    QVERIFY(!status.showsQueueStatus());
    QSignalSpy changes(&status, &OrivexConversationStatusViewModel::queueStatusMessageChanged);
    status.handleQueuePosition(3);
    QVERIFY(status.showsQueueStatus());
    // Position 3 appears as bold markup; the wording around it is left open.
    QVERIFY(status.queueStatusMessageText().contains(u"<b>#3</b>"_s));
    // An empty text shows no row.
    status.setQueueStatusMessage(QString());
    QVERIFY(!status.showsQueueStatus());
    status.handleQueuePosition(std::nullopt);
    QVERIFY(!status.showsQueueStatus());
    // Three calls follow the spy and three signals are expected in total, so skipping the last one
    // because the row is already hidden would fail here.
    QCOMPARE(changes.count(), 3);
}

void TestConversationStatusViewModel::escalationRowShowsWithAStatus() {
    OrivexConversationStatusViewModel status(settings());
    QVERIFY(!status.showsEscalation());
    QVERIFY(!status.escalationValue().isValid());
    EscalationStatusMessage escalation;
    escalation.id = u"e1"_s;
    escalation.message = u"Finding an agent"_s;
    status.setEscalationStatus(escalation);
    QVERIFY(status.showsEscalation());
    QVERIFY(status.escalationValue().isValid());
    QCOMPARE(status.escalationText(), u"Finding an agent"_s);
    status.handleQueuePosition(1);
    // Without a human agent the typing row would stay hidden anyway, and its check after the clear
    // would prove nothing.
    status.setHumanAgentModeSource([] { return true; });
    status.handleTypingIndicator(typing(u"p1"_s));
    status.clearConversationEvents();
    QVERIFY(!status.showsEscalation());
    QVERIFY(!status.showsQueueStatus());
    QVERIFY(!status.showsTypingRow());
}

void TestConversationStatusViewModel::participantJoinsAndLeaves() {
    OrivexConversationStatusViewModel status(settings());
    ParticipantMessage agent;
    agent.id = u"j1"_s;
    agent.participantRole = ParticipantRole::agent;
    agent.participantName = u"Dana"_s;
    status.handleParticipantChange(agent, true);
    QCOMPARE(status.currentParticipantNameText(), u"Dana"_s);
    QCOMPARE(status.currentParticipantRole(), std::optional(ParticipantRole::agent));
    // The copy keeps the name Dana, so the missing current name below comes from the chatbot role
    // and not from an empty field.
    ParticipantMessage bot = agent;
    bot.id = u"j2"_s;
    bot.participantRole = ParticipantRole::chatbot;
    status.handleParticipantChange(bot, true);
    QCOMPARE(status.currentParticipantName(), std::nullopt);
    status.handleParticipantChange(bot, false);
    QCOMPARE(status.currentParticipantRole(), std::nullopt);
    // Three calls but two entries: the bot's join and leave share the id j2.
    QCOMPARE(status.recentParticipantChanges().size(), 2);
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestConversationStatusViewModel)
#include "tst_conversationstatusviewmodel.moc"
