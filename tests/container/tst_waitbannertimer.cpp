// The queue banner's clearing timer removes only the wait text it was started
// for: a queue position or a newer text shown meanwhile stays.

#include "ContainerTestKit.h"

#include <QTest>

using namespace ContainerTestKit;

class TestWaitBannerTimer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void timerClearsItsOwnText();
    void timerLeavesALaterQueuePosition();
};

void TestWaitBannerTimer::timerClearsItsOwnText() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    // The estimate both puts a text on the banner and starts the clearing timer; the two checks
    // make sure there is something to clear before the wait below.
    vm->status()->handleEstimatedWaitTime(30);
    QVERIFY(vm->status()->queueStatusMessage());
    QVERIFY(vm->status()->queueStatusTimerActive());
    // QTRY_VERIFY keeps the event loop running while it polls, which the timer needs in order to
    // fire.
    QTRY_VERIFY(!vm->status()->queueStatusMessage());
}

void TestWaitBannerTimer::timerLeavesALaterQueuePosition() {
    ContainerChat chat;
    chat.make();
    auto& [h, conversation, vm] = chat;
    vm->status()->handleEstimatedWaitTime(300);
    const QString waitText = *vm->status()->queueStatusMessage();
    vm->status()->handleQueuePosition(2);
    const QString positionText = *vm->status()->queueStatusMessage();
    QVERIFY(positionText != waitText);
    // Waits until the timer is no longer active; comparing sooner would pass even if a pending
    // timeout were about to erase the position text.
    QTRY_VERIFY(!vm->status()->queueStatusTimerActive());
    QVERIFY(vm->status()->queueStatusMessage());
    QCOMPARE(*vm->status()->queueStatusMessage(), positionText);
}

QTEST_MAIN(TestWaitBannerTimer)
#include "tst_waitbannertimer.moc"
