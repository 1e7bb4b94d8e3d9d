// The chat screen's inputs of the status rows: the latest escalation, the
// typists in a stable order (an unnamed typist stays unnamed) and a stored
// system message, as the message module's rows read them.

#include "ContainerTestKit.h"
#include "messages/StatusRows.h"

#include <QTest>

using namespace ContainerTestKit;

// Drives one open chat through an escalation, two typing indicators and a system status, then
// reads each back as the variant maps and lists that rows consume. The escalation enters as a
// service event through the view model, while typing and system messages go straight to its status
// object. The steps share that chat, so their order matters: the agent must join before typing is
// checked.
class TestStatusRowValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escalationTypingAndSystemMessages();
};

void TestStatusRowValues::escalationTypingAndSystemMessages() {
    ContainerChat chat;
    QVERIFY(chat.open());
    auto& [h, conversation, vm] = chat;
    QVERIFY(!vm->status()->escalationValue().isValid());

    EscalationStatusMessage escalation;
    escalation.escalationState = EscalationState::queued;
    // Position 4 appears unchanged in the expected description, while the wait of 600.0 is in
    // seconds and reads as 600 / 60 = 10 mins.
    escalation.queueInfo = EscalationQueueInfo{4, 600.0};
    vm->handleServiceEvent(eventOf(AbstractResponseMessage(escalation)));
    const QVariantMap value = vm->status()->escalationValue().toMap();
    QCOMPARE(value.value(u"state"_s).value<StatusRow::EscalationState>(), StatusRow::EscalationState::Queued);
    QCOMPARE(StatusRows::escalationAccessibilityDescription(value),
             u"Escalation status: Waiting in queue. Position 4 in queue. Estimated wait time: 10 mins"_s);

    // Typing is shown while a human agent holds the conversation.
    h.service()->emitEvent(eventOf(participantJoined(ParticipantRole::agent)));
    // Polls with the event loop running, since the join may not take effect at once.
    QTRY_VERIFY(conversation->isHumanAgentMode());
    TypingIndicatorMessage unnamed;
    unnamed.participantId = u"p-2"_s;
    unnamed.isTyping = true;
    TypingIndicatorMessage named = unnamed;
    named.participantId = u"p-1"_s;
    named.participantName = u"Sam"_s;
    // p-2 is handled before p-1 yet expected second, so arrival order cannot satisfy the checks
    // below.
    vm->status()->handleTypingIndicator(unnamed);
    vm->status()->handleTypingIndicator(named);
    const QVariantList typists = vm->status()->typingIndicatorValues();
    QCOMPARE(typists.size(), 2);
    QCOMPARE(typists.at(0).toMap().value(u"participantId"_s), QVariant(u"p-1"_s));
    QVERIFY(!typists.at(1).toMap().contains(u"participantName"_s));
    // The absent key yields an invalid QVariant, which must read the same as no name.
    QCOMPARE(StatusRows::typingText(typists.at(1).toMap().value(u"participantName"_s)),
             StatusRows::typingText(QVariant()));

    SystemStatusMessage status;
    status.id = u"s-1"_s;
    status.message = u"Reconnecting"_s;
    status.severity = StatusSeverity::warning;
    vm->status()->handleSystemStatus(status);
    const QVariantMap system = vm->status()->systemMessageValue(u"s-1"_s);
    QCOMPARE(system.value(u"message"_s), QVariant(u"Reconnecting"_s));
    QCOMPARE(system.value(u"severity"_s).value<StatusRow::Severity>(), StatusRow::Severity::Warning);
    QVERIFY(vm->status()->systemMessageValue(u"unknown"_s).isEmpty());
}

QTEST_MAIN(TestStatusRowValues)
#include "tst_statusrowvalues.moc"
