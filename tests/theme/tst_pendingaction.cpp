#include "theme/OrivexPendingAction.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

using namespace Orivex;

namespace {

QCoro::Task<> waitThen(int* counter, bool fail) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    ++*counter;
    if (fail)
        throw std::runtime_error("the action failed");
}

} // namespace

class TestPendingAction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void finishesAfterTheTask_data() {
        QTest::addColumn<bool>("fail");
        QTest::newRow("success") << false;
        QTest::newRow("failure") << true;
    }

    void finishesAfterTheTask() {
        QFETCH(bool, fail);
        int counter = 0;
        QPointer<OrivexPendingAction> pending = OrivexPendingAction::run(waitThen(&counter, fail));
        QVERIFY(!pending->done());
        QSignalSpy finished(pending.data(), &OrivexPendingAction::finished);
        QVERIFY(finished.wait());
        QCOMPARE(counter, 1);
        QCOMPARE(finished.count(), 1);
        QTRY_VERIFY(pending.isNull()); // deletes itself after finishing
    }
};

QTEST_GUILESS_MAIN(TestPendingAction)
#include "tst_pendingaction.moc"
