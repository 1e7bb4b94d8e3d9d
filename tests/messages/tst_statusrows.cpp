// Texts of the public status rows: escalation status, wait times (never
// non-finite, negative or huge into an integer), the spoken summaries, the
// system message label, typing and participant texts (names are arguments,
// never formats), and the screen-reader and haptic hooks.

#include "core/OriVexLocalization.h"
#include "messages/StatusRows.h"

#include <QSignalSpy>
#include <QTest>
#include <limits>

using namespace Orivex;
using namespace Qt::StringLiterals;
using S = StatusRow::EscalationState;

namespace {

// Keeps what it is told to speak. The running flag is set by the test, to play a screen reader
// being switched on.
class RecordingAnnouncer : public OrivexAccessibilityAnnouncing {
public:
    bool running = false;
    QStringList spoken;
    bool isScreenReaderRunning() const override { return running; }
    void announce(const QString& text) override { spoken.append(text); }
};

// Keeps each impact in order, so a test can check both the style and the number of calls.
class RecordingHaptics : public OrivexHapticFeedback {
public:
    QList<ImpactStyle> impacts;
    void impactOccurred(ImpactStyle style) override { impacts.append(style); }
};

} // namespace

// Most checks compare the static text functions with exact English strings; the last test covers
// PlatformFeedback and its process-wide hooks.
class TestStatusRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void waitTimes_data();
    void waitTimes();
    void escalationTexts_data();
    void escalationTexts();
    void escalationSummary();
    void systemMessageLabel();
    void typingTexts();
    void participantTexts_data();
    void participantTexts();
    void platformFeedbackHooks();
};

// Minutes are rounded down: 119 / 60 gives 1 and 300 / 60 gives 5. Anything under a minute,
// including negative values, reads "< 1 min".
void TestStatusRows::waitTimes_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << u"< 1 min"_s;
    QTest::newRow("59") << 59.0 << u"< 1 min"_s;
    QTest::newRow("60") << 60.0 << u"1 min"_s;
    QTest::newRow("119") << 119.0 << u"1 min"_s;
    QTest::newRow("120") << 120.0 << u"2 mins"_s;
    QTest::newRow("300") << 300.0 << u"5 mins"_s;
    QTest::newRow("negative") << -300.0 << u"< 1 min"_s;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << u"< 1 min"_s;
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << u"< 1 min"_s;
    // Infinity is treated like NaN, not as a very long wait, so it must be sorted out before the
    // upper limit is applied.
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << u"< 1 min"_s;
    // Converting a double this large to an integer is undefined in C++, so the value has to be
    // capped while it is still a double. The cap shows as 99999 minutes.
    QTest::newRow("huge") << 1e300 << u"99999 mins"_s;
    QTest::newRow("max") << std::numeric_limits<double>::max() << u"99999 mins"_s;
}

void TestStatusRows::waitTimes() {
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(StatusRows::formattedWaitTime(seconds), text);
}

void TestStatusRows::escalationTexts_data() {
    QTest::addColumn<int>("state");
    // An invalid QVariant means no name was given; an empty string is a name that happens to be
    // empty.
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("active");
    // The last column marks the states still in progress: requested, queued and assigned. From
    // connected on, the escalation no longer counts as active.
    QTest::newRow("requested") << int(S::Requested) << QVariant() << u"Requesting human agent..."_s << true;
    QTest::newRow("queued") << int(S::Queued) << QVariant() << u"Waiting in queue"_s << true;
    QTest::newRow("assigned, no name") << int(S::Assigned) << QVariant() << u"Agent assigned"_s << true;
    QTest::newRow("assigned") << int(S::Assigned) << QVariant(u"Kim"_s) << u"Assigned to Kim"_s << true;
    // The "%@" inside the name must survive, which it would not if the finished text were used as
    // a format again.
    QTest::newRow("connected") << int(S::Connected) << QVariant(u"Sam %@"_s) << u"Connected to Sam %@"_s
                               << false;
    // An empty name is still put into the sentence and leaves the trailing blank; only a missing
    // name, as in the next row, brings in the word "agent".
    QTest::newRow("connected, empty") << int(S::Connected) << QVariant(u""_s) << u"Connected to "_s << false;
    QTest::newRow("connected, no name")
        << int(S::Connected) << QVariant() << u"Connected to agent"_s << false;
    QTest::newRow("completed") << int(S::Completed) << QVariant() << u"Session completed"_s << false;
    QTest::newRow("failed") << int(S::Failed) << QVariant() << u"Unable to connect to agent"_s << false;
    QTest::newRow("cancelled") << int(S::Cancelled) << QVariant() << u"Escalation cancelled"_s << false;
}

void TestStatusRows::escalationTexts() {
    QFETCH(int, state);
    QFETCH(QVariant, name);
    QFETCH(QString, text);
    QFETCH(bool, active);
    // The state is stored as an int in the table and cast back here.
    QCOMPARE(StatusRows::escalationStatusText(S(state), name), text);
    QCOMPARE(StatusRows::escalationIsActive(S(state)), active);
}

void TestStatusRows::escalationSummary() {
    // The summary is made in two steps: escalationValue() turns the service message into the value
    // a row works with, and the description is built from that.
    OrivexService::EscalationStatusMessage message;
    message.escalationState = OrivexService::EscalationState::queued;
    message.queueInfo = OrivexService::EscalationQueueInfo{3, 300.0};
    message.agentInfo = OrivexService::EscalationAgentInfo{u"Kim"_s, u"human"_s};
    // Neither this text nor the agent's name turns up in the expected summary while the state is
    // queued.
    message.message = u"Hold on"_s;
    QCOMPARE(StatusRows::escalationAccessibilityDescription(StatusRows::escalationValue(message)),
             u"Escalation status: Waiting in queue. Position 3 in queue. Estimated wait time: 5 mins"_s);
    message.escalationState = OrivexService::EscalationState::assigned;
    // Without a position its sentence is dropped, but an infinite wait is still announced, as "< 1
    // min".
    message.queueInfo =
        OrivexService::EscalationQueueInfo{std::nullopt, std::numeric_limits<double>::infinity()};
    // Only the name is removed and the agent info stays, so the text has to fall back to "Agent
    // assigned".
    message.agentInfo->agentName.reset();
    QCOMPARE(StatusRows::escalationAccessibilityDescription(StatusRows::escalationValue(message)),
             u"Escalation status: Agent assigned. Estimated wait time: < 1 min"_s);
    // The type is matched without regard to case. Any other type, as below, has each word
    // capitalised and "Agent" added: "ai bot" becomes "Ai Bot Agent".
    QCOMPARE(StatusRows::agentTypeText(u"HUMAN"_s), u"Human Agent"_s);
    QCOMPARE(StatusRows::agentTypeText(u"ai bot"_s), u"Ai Bot Agent"_s);
}

void TestStatusRows::systemMessageLabel() {
    // Milliseconds since the epoch, held in a double; present-day values are far below 2^53 and so
    // stay exact.
    const double at = double(QDateTime(QDate(2026, 3, 1), QTime(14, 5)).toMSecsSinceEpoch());
    // The expected time is taken from shortTime() itself, so the test does not depend on how a
    // time is written.
    const QString time = StatusRows::shortTime(at);
    QVERIFY(!time.isEmpty());
    QCOMPARE(StatusRows::systemMessageAccessibilityLabel(u"Back online"_s, at, true, false),
             u"System message: Back online at "_s + time);
    // The two flags are independent: the first adds the time, the second the closing
    // "Dismissible." sentence.
    QCOMPARE(StatusRows::systemMessageAccessibilityLabel(u"Back online"_s, at, false, true),
             u"System message: Back online. Dismissible."_s);
    // An empty message keeps the prefix together with its trailing blank.
    QCOMPARE(StatusRows::systemMessageAccessibilityLabel(QString(), at, false, false), u"System message: "_s);
    // For an info message the status type picks the symbol; in the next check, the error severity
    // overrides that same type.
    QCOMPARE(
        StatusRows::systemMessageSymbol(StatusRow::Severity::Info, StatusRow::SystemStatusType::QueueStatus),
        u"utility/groups"_s);
    QCOMPARE(
        StatusRows::systemMessageSymbol(StatusRow::Severity::Error, StatusRow::SystemStatusType::QueueStatus),
        u"utility/error"_s);
    QVERIFY(StatusRows::shortTime(std::numeric_limits<double>::quiet_NaN()).isEmpty());
}

void TestStatusRows::typingTexts() {
    // A name full of format directives is shown as it is.
    const QString odd = u"%@ %1 %d 100%"_s;
    const QString text = StatusRows::typingText(odd);
    QCOMPARE(text, OriVexLocalization::localizedStringWithFormat(u"QX_IS_TYPING"_s, QVariantList{odd}));
    QVERIFY(text.contains(odd));
    // Here, unlike in the escalation texts, a missing name and an empty one are treated alike.
    QCOMPARE(StatusRows::typingText(QVariant()), OriVexLocalization::localized(u"QX_SOMEONE_IS_TYPING"_s));
    QCOMPARE(StatusRows::typingText(u""_s), OriVexLocalization::localized(u"QX_SOMEONE_IS_TYPING"_s));
    const QVariantMap kim{{u"participantId"_s, u"p1"_s}, {u"participantName"_s, u"Kim"_s}};
    QCOMPARE(StatusRows::typingAccessibilityLabel({kim}), StatusRows::typingText(u"Kim"_s));
    // Entries are counted, not distinct people: the same participant three times reads as 3. A
    // single entry is named instead, and an empty list is counted as 0.
    QCOMPARE(StatusRows::typingAccessibilityLabel({kim, kim, kim}), u"3 people are typing"_s);
    QCOMPARE(StatusRows::typingAccessibilityLabel({}), u"0 people are typing"_s);
}

// The text column is what the row shows; the label column is what is spoken, with the role put in
// front.
void TestStatusRows::participantTexts_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    using R = StatusRow::ParticipantRole;
    using A = StatusRow::ParticipantAction;
    QTest::newRow("agent joined") << int(R::Agent) << QVariant(u"Kim"_s) << int(A::Joined)
                                  << u"Kim has joined."_s << u"Support Agent: Kim has joined."_s;
    // An empty name falls back to the role, but the two columns use different words for it:
    // "Agent" in the text and "Support Agent" in the label.
    QTest::newRow("agent left, empty name") << int(R::Agent) << QVariant(u""_s) << int(A::Left)
                                            << u"Agent has left."_s << u"Support Agent: Agent has left."_s;
    // The status action yields the bare name without a sentence or full stop, so the label repeats
    // the role: "Bot: Bot".
    QTest::newRow("bot status") << int(R::Chatbot) << QVariant() << int(A::Status) << u"Bot"_s
                                << u"Bot: Bot"_s;
    QTest::newRow("user joined") << int(R::EndUser) << QVariant() << int(A::Joined) << u"User has joined."_s
                                 << u"User: User has joined."_s;
    QTest::newRow("supervisor left") << int(R::Supervisor) << QVariant(u"Lee"_s) << int(A::Left)
                                     << u"Lee has left."_s << u"Supervisor: Lee has left."_s;
}

void TestStatusRows::participantTexts() {
    QFETCH(int, role);
    QFETCH(QVariant, name);
    QFETCH(int, action);
    QFETCH(QString, text);
    QFETCH(QString, label);
    const auto r = StatusRow::ParticipantRole(role);
    const auto a = StatusRow::ParticipantAction(action);
    QCOMPARE(StatusRows::participantStatusText(r, name, a), text);
    // Zero is a real time, the epoch itself, and not a sign that the time is missing.
    QVariantMap participant{{u"participantRole"_s, QVariant::fromValue(r)}, {u"timestamp"_s, 0.0}};
    // A missing name is expressed by leaving the key out, whereas an empty name is passed on as an
    // empty string.
    if (name.isValid())
        participant.insert(u"participantName"_s, name);
    QCOMPARE(StatusRows::participantAccessibilityLabel(participant, a, false), label);
    // The last argument adds the time behind the otherwise unchanged label.
    QCOMPARE(StatusRows::participantAccessibilityLabel(participant, a, true),
             label + u" at "_s + StatusRows::shortTime(0.0));
}

void TestStatusRows::platformFeedbackHooks() {
    PlatformFeedback feedback;
    QSignalSpy requested(&feedback, &PlatformFeedback::announcementRequested);
    // Without hooks: nothing runs, nothing crashes.
    QVERIFY(!feedback.screenReaderRunning());
    // The signal is raised even with no announcer set, so it can be observed independently of the
    // hook.
    feedback.announce(u"Analyzing"_s);
    feedback.impactMedium();
    QCOMPARE(requested.count(), 1);

    auto announcer = std::make_shared<RecordingAnnouncer>();
    auto haptics = std::make_shared<RecordingHaptics>();
    // The hooks are static, so the feedback object created earlier picks them up as well.
    PlatformFeedback::setAnnouncer(announcer);
    PlatformFeedback::setHaptics(haptics);
    feedback.announce(u"silent"_s); // no screen reader running
    announcer->running = true;
    feedback.announce(u"Working"_s);
    feedback.impactMedium();
    // "silent" is missing because no screen reader was running, and "Analyzing" because it came
    // before the announcer was set.
    QCOMPARE(announcer->spoken, QStringList{u"Working"_s});
    // One impact only, since the first call was made when no haptics hook was installed.
    QCOMPARE(haptics->impacts,
             QList<OrivexHapticFeedback::ImpactStyle>{OrivexHapticFeedback::ImpactStyle::Medium});
    // Static hooks would otherwise keep the recorders alive and in use after this test.
    PlatformFeedback::setAnnouncer(nullptr);
    PlatformFeedback::setHaptics(nullptr);
}

// Runs without a GUI application, as these tests only handle texts and signals and draw nothing.
QTEST_GUILESS_MAIN(TestStatusRows)
#include "tst_statusrows.moc"
