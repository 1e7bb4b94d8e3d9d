// The onboarding state: due on first use and seven days (or more) away
// from the last acceptance, in either direction; accepted and reset.

#include "container/OrivexOnboardingViewModel.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

// Checks a state that lives in a settings file and not in one model: a test accepts through one
// instance, then builds another and reads what was stored. The storage path and the reset are
// static, so they act on all instances in the process. For that reason they are set before each
// test, and the tests need no fixed order.
class TestOnboarding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function. The directory is made once for the whole class,
    // so the reset is what separates one test from the next.
    void init() {
        QVERIFY(m_dir.isValid());
        OrivexOnboardingViewModel::setStorageFile(m_dir.filePath(u"settings.ini"_s));
        OrivexOnboardingViewModel::resetOnboardingContent();
    }
    void cleanupTestCase() { OrivexOnboardingViewModel::setStorageFile({}); }

    void dueOnFirstUse() {
        OrivexOnboardingViewModel model;
        QVERIFY(model.showOnboardingContent());
        QVERIFY(!model.onboardingLastAccepted());
    }

    void acceptedHidesItAndIsRemembered() {
        OrivexOnboardingViewModel model;
        model.acceptOnboarding();
        QVERIFY(!model.showOnboardingContent());
        QVERIFY(model.onboardingLastAccepted());
        OrivexOnboardingViewModel next;
        QVERIFY(!next.showOnboardingContent());
        OrivexOnboardingViewModel::resetOnboardingContent();
        OrivexOnboardingViewModel afterReset;
        QVERIFY(afterReset.showOnboardingContent());
    }

    void sevenDaysAway_data() {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("due");
        const qint64 week = OrivexOnboardingViewModel::kOnboardingInterval;
        QTest::newRow("an hour ago") << qint64(-3600) << false;
        // The 60 second margins keep the time spent between accepting and checking from moving a
        // row across the boundary.
        QTest::newRow("just under a week ago") << -(week - 60) << false;
        QTest::newRow("a week and a minute ago") << -(week + 60) << true;
        QTest::newRow("a week and a minute ahead") << (week + 60) << true;
        QTest::newRow("a day ahead") << qint64(86400) << false;
    }

    void sevenDaysAway() {
        QFETCH(qint64, offset);
        QFETCH(bool, due);
        OrivexOnboardingViewModel model;
        model.acceptOnboarding(QDateTime::currentDateTimeUtc().addSecs(offset));
        OrivexOnboardingViewModel fresh;
        QCOMPARE(fresh.showOnboardingContent(), due);
    }

    void secondInitialiserWritesFirst() {
        OrivexOnboardingViewModel accepted;
        accepted.acceptOnboarding();
        // Passing nullopt to the constructor overwrites the acceptance stored just above.
        OrivexOnboardingViewModel cleared(std::nullopt);
        QVERIFY(cleared.showOnboardingContent());
        QVERIFY(!cleared.onboardingLastAccepted());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestOnboarding)
#include "tst_onboarding.moc"
