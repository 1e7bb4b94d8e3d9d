/*
 * Checks the models behind form buttons and feedback: how raw strings become action types and
 * feedback states, how a tap runs a coroutine action, and how picked tags show or hide the
 * feedback text. The tap tests that use a SubmitGate pass it to the model as its action, tap, look
 * at the state while the run is parked, and then call release(). The run ends on a later turn of
 * the event loop, so its result has to be awaited and cannot be read straight after release().
 */
#include "FormsTestKit.h"
#include "core/OriVexLocalization.h"
#include "forms/ChoiceHelpers.h"
#include "forms/ChoiceModels.h"
#include "forms/OrivexButtonViewModel.h"
#include "forms/OrivexFeedbackViewModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Orivex;

// Qt Test runs each private slot as a test of its own, except the _data slots, which fill the rows
// for the slot of the same name. Every test builds its own models, so none depends on the order of
// the slots.
class ActionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void actionTypeRawValues_data();
    void actionTypeRawValues();
    void buttonsFromActions();
    void settersNotifyOnlyOnChange();
    void tapRunsActionThenShowsSelectedTitle();
    void disabledButtonIgnoresTap();
    void tapWhileRunningIsIgnored();
    void undoneRunStaysUntapped();
    void feedbackStateFromRaw_data();
    void feedbackStateFromRaw();
    void buttonItemsEqualById();
    void feedbackTags();
    void feedbackTextBlockFollowsOther();
};

// Column names and types must match the QFETCH calls of the test. The last two rows require an
// exact match: one differs in letter case, the other in the spaces around the word.
void ActionsTest::actionTypeRawValues_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<bool>("known");
    QTest::newRow("performQuickAction") << QStringLiteral("performQuickAction") << true;
    QTest::newRow("viewAll") << QStringLiteral("viewAll") << true;
    QTest::newRow("letter case") << QStringLiteral("Submit") << false;
    QTest::newRow("spaces") << QStringLiteral(" submit ") << false;
}

void ActionsTest::actionTypeRawValues() {
    QFETCH(QString, raw);
    QFETCH(bool, known);
    const std::optional<OrivexActionType> type = actionTypeFromRaw(raw);
    QCOMPARE(type.has_value(), known);
    // The way back to the raw string is checked only for a known type, since an empty optional
    // must not be dereferenced.
    if (type)
        QCOMPARE(rawValue(*type), raw);
}

void ActionsTest::buttonsFromActions() {
    const Action submit{QUuid::createUuid(), OrivexActionType::Submit, QStringLiteral("Send"), {}};
    const Action navigate{QUuid::createUuid(), OrivexActionType::Navigate, QStringLiteral("Open"), {}};
    const Action cancel{QUuid::createUuid(), OrivexActionType::Cancel, QStringLiteral("Stop"), {}};
    std::unique_ptr<OrivexButtonViewModel> a(OrivexButtonViewModel::fromAction(submit, {}));
    std::unique_ptr<OrivexButtonViewModel> b(OrivexButtonViewModel::fromAction(submit, {}));
    // Two buttons made from one action differ in id from each other and from the action, so a
    // button's id cannot be used to look up its action.
    QVERIFY(a->id() != b->id());
    QVERIFY(a->id() != submit.id);
    QCOMPARE(a->title(), QStringLiteral("Send"));
    QCOMPARE(a->selectedTitle(), OriVexLocalization::localized(QStringLiteral("QX_SUBMITTED")));
    // A navigate button keeps its own title once tapped, while submit and cancel change to a
    // localized text.
    QCOMPARE(OrivexButtonViewModel::selectedTitleFor(navigate), QStringLiteral("Open"));
    QCOMPARE(OrivexButtonViewModel::selectedTitleFor(cancel),
             OriVexLocalization::localized(QStringLiteral("QX_CANCELED")));
    QCOMPARE(a->actionTypeName(), QStringLiteral("submit"));
    QVERIFY(!a->disabled() && !a->isButtonTapped() && !a->dragInProgress());
}

void ActionsTest::settersNotifyOnlyOnChange() {
    OrivexButtonViewModel model(QUuid::createUuid(), false, QStringLiteral("T"), QStringLiteral("S"),
                                OrivexActionType::Confirm, false, false, {});
    QSignalSpy disabled(&model, &OrivexButtonViewModel::disabledChanged);
    QSignalSpy title(&model, &OrivexButtonViewModel::titleChanged);
    QSignalSpy type(&model, &OrivexButtonViewModel::actionTypeChanged);
    QSignalSpy action(&model, &OrivexButtonViewModel::actionChanged);
    // These three calls repeat the values given to the constructor, so no spy may count. The three
    // calls after the check change one value each: 1 + 1 + 1 = 3.
    model.setDisabled(false);
    model.setTitle(QStringLiteral("T"));
    model.setActionType(OrivexActionType::Confirm);
    QCOMPARE(disabled.count() + title.count() + type.count(), 0);
    model.setDisabled(true);
    model.setTitle(QStringLiteral("U"));
    model.setActionType(OrivexActionType::Save);
    QCOMPARE(disabled.count() + title.count() + type.count(), 3);
    // An empty action over an empty one still notifies, so setAction() does not skip repeats as
    // the setters above do.
    model.setAction({});
    model.setAction({});
    QCOMPARE(action.count(), 2);
}

void ActionsTest::tapRunsActionThenShowsSelectedTitle() {
    // Declared before the model so that it is destroyed after it; the action holds the gate by
    // reference.
    SubmitGate gate;
    OrivexButtonViewModel model(QUuid::createUuid(), false, QStringLiteral("Submit"),
                                QStringLiteral("Submitted"), OrivexActionType::Submit, false, false,
                                [&gate]() { return gate.wait(); });
    // The action starts inside this call, so started is 1 at once. It then waits on the gate's
    // timer, and the tapped flag and the title stay as they were until it ends.
    model.tapButton();
    QCOMPARE(gate.started, 1);
    QVERIFY(!model.isButtonTapped());
    QCOMPARE(model.shownTitle(), QStringLiteral("Submit"));
    gate.release();
    QTRY_VERIFY(model.isButtonTapped());
    QCOMPARE(model.shownTitle(), QStringLiteral("Submitted"));
}

void ActionsTest::disabledButtonIgnoresTap() {
    int runs = 0;
    OrivexButtonViewModel model(QUuid::createUuid(), true, QStringLiteral("Submit"),
                                QStringLiteral("Submitted"), OrivexActionType::Submit, false, false,
                                [&]() -> QCoro::Task<> {
                                    // A QCoro task starts at once and this one has no suspension
                                    // point, so a tap that got through would already show as runs
                                    // == 1 when tapButton() returns.
                                    ++runs;
                                    co_return;
                                });
    model.tapButton();
    QCOMPARE(runs, 0);
    QVERIFY(!model.isButtonTapped());
}

void ActionsTest::tapWhileRunningIsIgnored() {
    SubmitGate gate;
    OrivexButtonViewModel model(QUuid::createUuid(), false, QStringLiteral("Confirm"),
                                QStringLiteral("Confirmed"), OrivexActionType::Confirm, false, false,
                                [&gate]() { return gate.wait(); });
    QSignalSpy running(&model, &OrivexButtonViewModel::runningChanged);
    OrivexPendingAction* pending = model.tap();
    QVERIFY(pending && !pending->done());
    QVERIFY(model.running());
    // Both entry points are tried during the run. The gate counts each start, so a count of 1
    // shows that neither began a second one.
    model.tapButton();
    model.tap();
    QCOMPARE(gate.started, 1);
    // The spy is attached before the release, so the end of the run cannot slip past it.
    QSignalSpy finished(pending, &OrivexPendingAction::finished);
    gate.release();
    QVERIFY(finished.wait());
    QVERIFY(!model.running());
    QVERIFY(model.isButtonTapped());
    // One change to running and one back make 2; the ignored taps add none.
    QCOMPARE(running.count(), 2);
}

// The row marks its buttons untapped when the send behind a tap fails; the
// finished run, and the view that waited for it, leave it so.
void ActionsTest::undoneRunStaysUntapped() {
    SubmitGate gate;
    OrivexButtonViewModel model(QUuid::createUuid(), false, QStringLiteral("Submit"),
                                QStringLiteral("Submitted"), OrivexActionType::Submit, false, false,
                                [&gate]() { return gate.wait(); });
    model.tapButton();
    // The flag is still false here, but the call matters: it stops the pending end of the run from
    // marking the button tapped.
    model.setIsButtonTapped(false);
    gate.release();
    QTRY_VERIFY(!model.running());
    QVERIFY(!model.isButtonTapped());
    model.setIsButtonTapped(true);
    QVERIFY(!model.isButtonTapped());
    QCOMPARE(model.shownTitle(), QStringLiteral("Submit"));
    // A later run that succeeds marks it tapped.
    model.tapButton();
    // The gate can be used again, because wait() re-arms its timer on each call.
    gate.release();
    QTRY_VERIFY(model.isButtonTapped());
}

void ActionsTest::feedbackStateFromRaw_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("state"); // -1: none recognised
    QTest::newRow("none") << QStringLiteral("none") << int(OrivexFeedbackState::None);
    QTest::newRow("positive") << QStringLiteral("positive") << int(OrivexFeedbackState::Positive);
    QTest::newRow("negative") << QStringLiteral("negative") << int(OrivexFeedbackState::Negative);
    QTest::newRow("letter case") << QStringLiteral("Positive") << -1;
    QTest::newRow("empty") << QString() << -1;
}

void ActionsTest::feedbackStateFromRaw() {
    QFETCH(QString, raw);
    QFETCH(int, state);
    const std::optional<OrivexFeedbackState> read = orivexFeedbackState(raw);
    // The sign of the state column tells whether a value is expected, which works as long as no
    // enum value is negative.
    QCOMPARE(read.has_value(), state >= 0);
    if (read) {
        QCOMPARE(int(*read), state);
        QCOMPARE(rawValue(*read), raw);
    }
}

void ActionsTest::buttonItemsEqualById() {
    // Equality looks at the id alone, so comparing items does not reveal a changed title.
    QCOMPARE(OrivexButtonItem(QStringLiteral("a"), QStringLiteral("Alpha")),
             OrivexButtonItem(QStringLiteral("a"), QStringLiteral("Renamed")));
    QVERIFY(OrivexButtonItem(QStringLiteral("a"), QStringLiteral("Alpha")) !=
            OrivexButtonItem(QStringLiteral("b"), QStringLiteral("Alpha")));
}

void ActionsTest::feedbackTags() {
    QCOMPARE(allFeedbackTags().size(), 5);
    QCOMPARE(feedbackTagText(OrivexFeedbackTag::Biased), QStringLiteral("biased, toxic, or harmful"));
    QCOMPARE(feedbackTagText(OrivexFeedbackTag::Inappropriate),
             QStringLiteral("inappropriate tone or style"));
    QCOMPARE(localizedLabel(OrivexFeedbackTag::Other),
             OriVexLocalization::localized(QStringLiteral("QX_FEEDBACK_OTHER")));
    OrivexFeedbackViewModel model;
    // Index 4 is the last of the five tags; 5 is one past the end and gives an empty text.
    QCOMPARE(model.tagText(4), QStringLiteral("other"));
    QCOMPARE(model.tagText(5), QString());
}

void ActionsTest::feedbackTextBlockFollowsOther() {
    OrivexFeedbackViewModel model;
    QVERIFY(!model.showFeedbackText());
    model.setTagAt(4, true);            // other
    QVERIFY(!model.showFeedbackText()); // set on a later turn of the event loop
    QTRY_VERIFY(model.showFeedbackText());
    model.setFeedbackText(QStringLiteral("too long"));
    model.setTagAt(0, true);
    model.setTagAt(4, false);
    QTRY_VERIFY(!model.showFeedbackText());
    // Dropping the "other" tag hides the text block but keeps what was typed. Of the tags, only
    // index 0, Inaccurate, is left.
    QCOMPARE(model.properties().feedbackText, QStringLiteral("too long"));
    QCOMPARE(model.properties().selectedTags, QSet<OrivexFeedbackTag>{OrivexFeedbackTag::Inaccurate});
    QCOMPARE(model.selectedTagTexts(), QStringList{QStringLiteral("inaccurate")});
}

QTEST_GUILESS_MAIN(ActionsTest)
#include "tst_actions.moc"
