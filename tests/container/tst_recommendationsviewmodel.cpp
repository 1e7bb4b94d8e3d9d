// When the chat shows its suggested utterances: the feature flags allow
// them, some are there, the input field is empty and the reader did not pull
// them away.

#include "container/OrivexRecommendationsViewModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

using Flags = QHash<QString, bool>;
// Checks the conditions that together decide whether suggestions are visible. The flag table is
// tried on its own first; then each further condition is switched off alone while the others hold,
// so a failing row points to one cause. The signal counts check that listeners hear of real
// changes only. The metatype declaration lets the flag hash travel through the QFETCH data tables.
Q_DECLARE_METATYPE(Flags)

namespace {

// Only the flag hash varies between tests; the six switches before it stay false.
OrivexFeatureFlagSettings withFlags(Flags flags) {
    return OrivexFeatureFlagSettings(false, false, false, false, false, false, std::move(flags));
}

} // namespace

class TestRecommendationsViewModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void allowedByFlags_data();
    void allowedByFlags();
    void shows_data();
    void shows();
    void loadingIsAnnouncedOnce();
};

void TestRecommendationsViewModel::allowedByFlags_data() {
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("no flags") << Flags{} << true;
    QTest::newRow("API on") << Flags{{u"recommendedUtterancesAPI"_s, true}} << true;
    QTest::newRow("other flags only") << Flags{{u"useWelcomeUtterances"_s, false}} << true;
    // An explicit false is needed to forbid the suggestions: a missing entry counts as allowed, as
    // the rows above show.
    QTest::newRow("API off") << Flags{{u"recommendedUtterancesAPI"_s, false}} << false;
    // The welcome flag alone is enough to allow them, even with the API flag off.
    QTest::newRow("API off, welcome on")
        << Flags{{u"recommendedUtterancesAPI"_s, false}, {u"useWelcomeUtterances"_s, true}} << true;
}

void TestRecommendationsViewModel::allowedByFlags() {
    QFETCH(Flags, flags);
    OrivexRecommendationsViewModel recommendations(withFlags(flags));
    QTEST(recommendations.recommendationsAllowed(), "allowed");
}

void TestRecommendationsViewModel::shows_data() {
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QStringList>("utterances");
    QTest::addColumn<bool>("inputEmpty");
    QTest::addColumn<bool>("dismissed");
    QTest::addColumn<bool>("shows");
    const QStringList two{u"Show cases"_s, u"Log a call"_s};
    QTest::newRow("all there") << true << two << true << false << true;
    QTest::newRow("none") << true << QStringList{} << true << false << false;
    QTest::newRow("typing") << true << two << false << false << false;
    QTest::newRow("pulled away") << true << two << true << true << false;
    QTest::newRow("not allowed") << false << two << true << false << false;
}

void TestRecommendationsViewModel::shows() {
    QFETCH(bool, allowed);
    QFETCH(QStringList, utterances);
    QFETCH(bool, inputEmpty);
    QFETCH(bool, dismissed);
    OrivexRecommendationsViewModel recommendations(
        allowed ? withFlags({}) : withFlags({{u"recommendedUtterancesAPI"_s, false}}));
    QSignalSpy changes(&recommendations, &OrivexRecommendationsViewModel::showsSuggestionsChanged);
    recommendations.setInputTextEmpty(inputEmpty);
    recommendations.setDismissed(dismissed);
    // The list is set last, once the other conditions are in place. The visible state can then
    // change at most once: "all there" goes from hidden to shown and gives one signal, while
    // "typing" stays hidden and gives none.
    recommendations.setUtterances(utterances);
    QTEST(recommendations.showsSuggestions(), "shows");
    QCOMPARE(changes.count(), recommendations.showsSuggestions() ? 1 : 0);
    // Emptying the list always hides them.
    recommendations.setUtterances({});
    QVERIFY(!recommendations.showsSuggestions());
}

void TestRecommendationsViewModel::loadingIsAnnouncedOnce() {
    OrivexRecommendationsViewModel recommendations(withFlags({}));
    QSignalSpy loading(&recommendations, &OrivexRecommendationsViewModel::utterancesLoadingChanged);
    recommendations.setUtterancesLoading(true);
    // Setting the same value again must stay silent, so the count remains 1.
    recommendations.setUtterancesLoading(true);
    QCOMPARE(loading.count(), 1);
    QVERIFY(recommendations.utterancesLoading());
}

QTEST_GUILESS_MAIN(TestRecommendationsViewModel)
#include "tst_recommendationsviewmodel.moc"
