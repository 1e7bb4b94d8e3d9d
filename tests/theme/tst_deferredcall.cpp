/*
 * Checks that schedule() calls made before the event loop turns are merged into one triggered
 * signal. The tests turn the loop by hand with processEvents(), so they can look at pending() and
 * the signal count before and after each turn.
 */
#include "theme/DeferredCall.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Orivex;

class TestDeferredCall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void triggersOnceAfterTheEventLoop_data() {
        QTest::addColumn<int>("schedules");
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }

    void triggersOnceAfterTheEventLoop() {
        QFETCH(int, schedules);
        DeferredCall call;
        QSignalSpy triggered(&call, &DeferredCall::triggered);
        for (int i = 0; i < schedules; ++i)
            call.schedule();
        QVERIFY(call.pending());
        QCOMPARE(triggered.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(triggered.count(), 1);
        QVERIFY(!call.pending());
        // A second turn shows that the merged calls left no further signal queued.
        QCoreApplication::processEvents();
        QCOMPARE(triggered.count(), 1);
    }

    // A schedule() from the handler asks for one more run, not a loop
    // within the same event.
    void scheduleFromTheHandlerRunsLater() {
        DeferredCall call;
        int runs = 0;
        // The handler schedules again on its first run alone; otherwise the object would stay
        // pending after the second turn too.
        connect(&call, &DeferredCall::triggered, &call, [&] {
            if (++runs == 1)
                call.schedule();
        });
        call.schedule();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
        QVERIFY(call.pending());
        QCoreApplication::processEvents();
        QCOMPARE(runs, 2);
    }

    void nothingAfterTheObjectIsGone() {
        int runs = 0;
        // On the heap, so it can be destroyed while its call is still pending.
        auto* call = new DeferredCall;
        connect(call, &DeferredCall::triggered, this, [&] { ++runs; });
        call->schedule();
        delete call;
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
    }
};

QTEST_GUILESS_MAIN(TestDeferredCall)
#include "tst_deferredcall.moc"
