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
    ClientHarness h;
    auto conversation = h.start();
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    vm->handleEstimatedWaitTime(30);
    QVERIFY(vm->queueStatusMessage());
    QVERIFY(vm->queueStatusTimerActive());
    QTRY_VERIFY(!vm->queueStatusMessage());
}

void TestWaitBannerTimer::timerLeavesALaterQueuePosition() {
    ClientHarness h;
    auto conversation = h.start();
    std::unique_ptr<ConversationUIContainerViewModel> vm(makeViewModel(h, conversation));
    vm->handleEstimatedWaitTime(300);
    const QString waitText = *vm->queueStatusMessage();
    vm->handleQueuePosition(2);
    const QString positionText = *vm->queueStatusMessage();
    QVERIFY(positionText != waitText);
    QTRY_VERIFY(!vm->queueStatusTimerActive());
    QVERIFY(vm->queueStatusMessage());
    QCOMPARE(*vm->queueStatusMessage(), positionText);
}

QTEST_MAIN(TestWaitBannerTimer)
#include "tst_waitbannertimer.moc"
