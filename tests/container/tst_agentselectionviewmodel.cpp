// The agent selection on its own: the default and current agent, the top
// bar's title and whether the selector offers and opens a choice.

#include "container/OrivexAgentSelectionViewModel.h"
#include "core/OriVexLocalization.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using namespace OrivexService;
using namespace Qt::StringLiterals;

namespace {

// Checks OrivexAgentSelectionViewModel without a client or a conversation: the tests feed it
// agents, ids and small callback sources, then read the derived agent, title and flags. This list
// is the shared fixture: a1 has a description, and a2 has none but carries the flag that makes it
// the default. Choosing an agent performs no switch here; the model emits a request, and a failure
// is reported back to it by a separate call. The title and selector tests take their cases from
// data rows.
QList<AgentInfo> twoAgents() {
    return {AgentInfo(u"employee"_s, u"a1"_s, u"Accounts"_s, u"Sales"_s),
            AgentInfo(u"employee"_s, u"a2"_s, std::nullopt, u"Service"_s, true)};
}

} // namespace

class TestAgentSelectionViewModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultAgentPrefersTheConversationsOwn();
    void currentAgentFollowsPendingThenSelected();
    void title_data();
    void title();
    void selectorOffersAndOpens_data();
    void selectorOffersAndOpens();
    void choiceIsHandedOn();
    void agentNameSyncRelabelsTheSelection();
};

void TestAgentSelectionViewModel::defaultAgentPrefersTheConversationsOwn() {
    OrivexAgentSelectionViewModel selection(true);
    QVERIFY(!selection.defaultAgent());
    selection.setAgents(twoAgents());
    QCOMPARE(selection.defaultAgent()->agentId, u"a2"_s);
    std::optional<QString> own = u"a1"_s;
    // The source reads own by reference, and changing the variable below is enough to change the
    // answer, so the default is worked out when asked and not stored when the source is set.
    selection.setConversationAgentIdSource([&own] { return own; });
    QCOMPARE(selection.defaultAgent()->agentId, u"a1"_s);
    own = u"unlisted"_s;
    // The conversation's id names no listed agent now, so the choice falls back to the flagged a2.
    QCOMPARE(selection.defaultAgent()->agentId, u"a2"_s);
    const QVariantMap first = selection.agentList().constFirst().toMap();
    QCOMPARE(first.value(u"label"_s).toString(), u"Sales"_s);
    QCOMPARE(first.value(u"hasDescription"_s).toBool(), true);
    QCOMPARE(selection.agentList().at(1).toMap().value(u"hasDescription"_s).toBool(), false);
    // The sheet finds the current agent's row by its id.
    QCOMPARE(selection.indexOfAgent(u"a1"_s), 0);
    QCOMPARE(selection.indexOfAgent(u"a2"_s), 1);
    QCOMPARE(selection.indexOfAgent(u"unlisted"_s), -1);
    QCOMPARE(selection.indexOfAgent(QString()), -1);
}

void TestAgentSelectionViewModel::currentAgentFollowsPendingThenSelected() {
    OrivexAgentSelectionViewModel selection(true);
    selection.setAgents(twoAgents());
    QCOMPARE(selection.currentAgentId(), u"a2"_s);
    selection.setSelectedAgent(selection.agentWithId(u"a1"_s));
    QCOMPARE(selection.currentAgentLabel(), u"Sales"_s);
    QSignalSpy changes(&selection, &OrivexAgentSelectionViewModel::currentAgentChanged);
    // A pending switch names its agent once refreshed, also an unlisted one.
    selection.setPendingAgentId(u"zz"_s);
    // Setting the pending id alone announces nothing; refreshCurrentAgent() has to follow it.
    QCOMPARE(changes.count(), 0);
    selection.refreshCurrentAgent();
    QCOMPARE(selection.currentAgentId(), u"zz"_s);
    selection.setPendingAgentId(std::nullopt);
    selection.refreshCurrentAgent();
    QCOMPARE(selection.currentAgentId(), u"a1"_s);
    // One change to zz and one back to a1.
    QCOMPARE(changes.count(), 2);
}

void TestAgentSelectionViewModel::title_data() {
    QTest::addColumn<QString>("alternate");
    QTest::addColumn<bool>("multiAgent");
    QTest::addColumn<bool>("withAgents");
    QTest::addColumn<QString>("title");
    const QString kit = OriVexLocalization::localized(u"QX_ORIVEX"_s);
    QTest::newRow("host's name first") << u"Ada's Helper"_s << true << true << u"Ada's Helper"_s;
    // No agent is selected in this test, so the current one is the default a2, labelled Service.
    QTest::newRow("several agents: the current one") << QString() << true << true << u"Service"_s;
    QTest::newRow("one agent: the kit") << QString() << false << true << kit;
    QTest::newRow("no agents: the kit") << QString() << true << false << kit;
}

void TestAgentSelectionViewModel::title() {
    QFETCH(QString, alternate);
    QFETCH(bool, multiAgent);
    QFETCH(bool, withAgents);
    OrivexAgentSelectionViewModel selection(multiAgent);
    selection.setAlternateTitleSource([alternate] { return alternate; });
    if (withAgents)
        selection.setAgents(twoAgents());
    QTEST(selection.title(), "title");
}

// Offering and opening differ in one row: while an answer loads, the selector is still offered but
// cannot be opened. A single agent or the multi-agent flag being off withdraws both.
void TestAgentSelectionViewModel::selectorOffersAndOpens_data() {
    QTest::addColumn<bool>("multiAgent");
    QTest::addColumn<int>("agentCount");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("offers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("two agents") << true << 2 << false << true << true;
    QTest::newRow("an answer loads") << true << 2 << true << true << false;
    QTest::newRow("one agent") << true << 1 << false << false << false;
    QTest::newRow("multi-agent off") << false << 2 << false << false << false;
}

void TestAgentSelectionViewModel::selectorOffersAndOpens() {
    QFETCH(bool, multiAgent);
    QFETCH(int, agentCount);
    QFETCH(bool, loading);
    OrivexAgentSelectionViewModel selection(multiAgent);
    selection.setAgents(twoAgents().mid(0, agentCount));
    QSignalSpy opens(&selection, &OrivexAgentSelectionViewModel::canOpenSelectorChanged);
    selection.setAnswerLoading(loading);
    // An answer that starts loading turns opening from possible to impossible, which is one
    // signal. Passing false repeats the initial state and must stay silent.
    QCOMPARE(opens.count(), loading ? 1 : 0);
    QTEST(selection.offersSwitch(), "offers");
    QTEST(selection.canOpenSelector(), "opens");
}

void TestAgentSelectionViewModel::choiceIsHandedOn() {
    OrivexAgentSelectionViewModel selection(true);
    QSignalSpy requested(&selection, &OrivexAgentSelectionViewModel::switchRequested);
    // The model has no agents here, so the request must go out even though the id cannot be found
    // in a list.
    selection.switchAgentTo(u"a2"_s);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.constFirst().constFirst().toString(), u"a2"_s);
    QSignalSpy failed(&selection, &OrivexAgentSelectionViewModel::agentSwitchFailed);
    selection.reportSwitchFailure(u"a2"_s, u"no session"_s);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(selection.lastAgentSwitchError(), u"no session"_s);
}

void TestAgentSelectionViewModel::agentNameSyncRelabelsTheSelection() {
    OrivexAgentSelectionViewModel selection(true);
    selection.setAgents(twoAgents());
    selection.setSelectedAgent(selection.agentWithId(u"a1"_s));
    // False means nothing was relabelled: the first name equals the current label, the second id
    // is not in the list.
    QVERIFY(!selection.syncAgentName(u"a1"_s, u"Sales"_s));
    QVERIFY(!selection.syncAgentName(u"missing"_s, u"X"_s));
    QVERIFY(selection.syncAgentName(u"a1"_s, u"Sales Assistant"_s));
    // The selected agent was set before the rename, so its label has to be updated along with the
    // list entry.
    QCOMPARE(selection.selectedAgentLabel(), u"Sales Assistant"_s);
    QCOMPARE(selection.currentAgentLabel(), u"Sales Assistant"_s);
}

QTEST_GUILESS_MAIN(TestAgentSelectionViewModel)
#include "tst_agentselectionviewmodel.moc"
