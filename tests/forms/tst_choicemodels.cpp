/*
 * Checks the radio group, button choice and checkbox models, from the loosely typed properties of
 * a component to the typed entry that each writes. Models come from fromComponent() or directly
 * from a constructor. A pick then goes through select() or tapItem() together with a
 * ChatMessageFormData, which holds the entries by name, the locks that can refuse a pick, and the
 * onSubmit hook that a button choice runs after storing its entry. A checkbox instead writes its
 * entry through writeEntry(), without a tap.
 */
#include "FormsTestKit.h"
#include "forms/ChoiceModels.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Orivex;
using namespace OrivexService;

namespace {
// Gives the well-formed shape of an option: the id at the top level and the title one level down,
// under "data".
QVariantMap option(const QString& id, const QString& title) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("data"), QVariantMap{{QStringLiteral("title"), title}}}};
}
// Each call creates a new component id, so a test that rebuilds a model from the same component
// has to keep the component and not call this twice.
OrivexComponent component(const QString& definition, QVariantMap properties) {
    return OrivexComponent{QUuid::createUuid(), definition, std::move(properties), {}};
}
} // namespace

// The slots share no state: every test creates its own models and form data, and one that needs a
// submit hook sets it on its own data.
class ChoiceModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void optionElements_data();
    void optionElements();
    void radioGroupEntry();
    void radioGroupKeyIsStableAcrossRebuilds();
    void radioGroupTapsWhileLockedDoNothing();
    void radioGroupReassignNotifiesAgain();
    void radioGroupWithoutTypeWritesNothing();
    void buttonChoiceEntry();
    void buttonChoiceTapSubmits();
    void buttonChoiceDoubleTapSendsOnce();
    void buttonChoiceReadOnlyIgnoresTaps();
    void buttonChoiceWidth();
    void checkboxFromComponent_data();
    void checkboxFromComponent();
    void checkboxStoresAlwaysCallBack();
};

void ChoiceModelsTest::optionElements_data() {
    QTest::addColumn<QVariant>("element");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::newRow("well formed") << QVariant(option(QStringLiteral("a"), QStringLiteral("Alpha")))
                                 << QStringLiteral("a") << QStringLiteral("Alpha");
    QTest::newRow("plain string") << QVariant(QStringLiteral("Beta")) << QStringLiteral("Beta")
                                  << QStringLiteral("Beta");
    // The id is a number and not a string, so the element is not read as an option. Its compact
    // JSON, with the keys in sorted order, serves as both id and title, and "Seven" is not picked
    // out as the title.
    const QVariantMap numberId{
        {QStringLiteral("id"), 7},
        {QStringLiteral("data"), QVariantMap{{QStringLiteral("title"), QStringLiteral("Seven")}}}};
    QTest::newRow("number id") << QVariant(numberId)
                               << QStringLiteral("{\"data\":{\"title\":\"Seven\"},\"id\":7}")
                               << QStringLiteral("{\"data\":{\"title\":\"Seven\"},\"id\":7}");
    // An empty map and a bare number fall back to their JSON text in the same way, giving "{}" and
    // "3".
    QTest::newRow("empty map") << QVariant(QVariantMap()) << QStringLiteral("{}") << QStringLiteral("{}");
    QTest::newRow("number") << QVariant(3) << QStringLiteral("3") << QStringLiteral("3");
}

void ChoiceModelsTest::optionElements() {
    QFETCH(QVariant, element);
    QFETCH(QString, id);
    QFETCH(QString, title);
    // Radio lists and button lists have separate item types, and both must read an element alike;
    // otherwise the same option would get a different id depending on the control that shows it.
    const OrivexSingleSelectionListField field(element);
    QCOMPARE(field.id, id);
    QCOMPARE(field.header, title);
    const OrivexButtonItem item(element);
    QCOMPARE(item.id, id);
    QCOMPARE(item.title, title);
}

void ChoiceModelsTest::radioGroupEntry() {
    // The factory returns a plain pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<OrivexRadioGroupViewModel> model(OrivexRadioGroupViewModel::fromComponent(
        component(
            QStringLiteral("marvane/radioGroup"),
            {{QStringLiteral("value"), QVariantList{option(QStringLiteral("a"), QStringLiteral("Alpha"))}},
             {QStringLiteral("name"), QStringLiteral("choice")},
             {QStringLiteral("esType"), QStringLiteral("Account")},
             {QStringLiteral("property"), QStringLiteral("Type")}}),
        0));
    QCOMPARE(model->listItems(),
             (QList<OrivexSingleSelectionListField>{{QStringLiteral("a"), QStringLiteral("Alpha")}}));
    QCOMPARE(model->label(), QString());
    QCOMPARE(model->selectedListItemId(), QString());
    // formDataEntries() only computes what a pick would store, keyed by the group's name: "choice"
    // maps to type Account, property Type and value "a". Nothing is selected or written yet.
    QCOMPARE(model->formDataEntries(QStringLiteral("a")).value(QStringLiteral("choice")),
             SourceTypeMessage(QStringLiteral("Account"), QStringLiteral("Type"),
                               JSEncodableValue::string(QStringLiteral("a"))));

    ChatMessageFormData data;
    // An unrelated entry is put in first, to show that select() adds its own entry and does not
    // replace the whole map.
    data.setValue(QStringLiteral("other"), 1);
    model->select(QStringLiteral("a"), &data);
    QCOMPARE(model->selectedListItemId(), QStringLiteral("a"));
    QCOMPARE(entryAt(data.data(), QStringLiteral("choice")).value,
             JSEncodableValue::string(QStringLiteral("a")));
    QCOMPARE(data.data().value(QStringLiteral("other")).toInt(), 1);
}

void ChoiceModelsTest::radioGroupKeyIsStableAcrossRebuilds() {
    const QVariantMap props{
        {QStringLiteral("value"), QVariantList{option(QStringLiteral("y"), QStringLiteral("Yes")),
                                               option(QStringLiteral("n"), QStringLiteral("No"))}},
        {QStringLiteral("esType"), QStringLiteral("Case")}};
    const OrivexComponent unnamed = component(QStringLiteral("marvane/radioGroup"), props);
    // Without a name the group makes one up. The same component at the same index must give the
    // same name, because the name is the key of the stored entry.
    std::unique_ptr<OrivexRadioGroupViewModel> first(OrivexRadioGroupViewModel::fromComponent(unnamed, 2));
    std::unique_ptr<OrivexRadioGroupViewModel> rebuilt(OrivexRadioGroupViewModel::fromComponent(unnamed, 2));
    QVERIFY(first->name());
    QCOMPARE(rebuilt->name(), first->name());

    // A pick, a rebuild and a second pick leave one answer, not two.
    ChatMessageFormData data;
    first->select(QStringLiteral("y"), &data);
    rebuilt->select(QStringLiteral("n"), &data);
    // Both picks went to one key: "y" was stored first and "n" replaced it. A name that changed
    // with each rebuild would leave two entries here.
    QCOMPARE(data.sourceTypeMessages().size(), 1);
    QCOMPARE(data.sourceTypeMessages().first().value, JSEncodableValue::string(QStringLiteral("n")));

    // Two unnamed groups of one reply keep separate answers; an empty name
    // counts as none.
    QVariantMap emptyName = props;
    emptyName.insert(QStringLiteral("name"), QString());
    // This group differs from the first in both component id and index, as a second group in a
    // reply would. If the empty name were kept, all such groups would write to the same key.
    std::unique_ptr<OrivexRadioGroupViewModel> second(OrivexRadioGroupViewModel::fromComponent(
        component(QStringLiteral("marvane/radioGroup"), emptyName), 3));
    QVERIFY(second->name() != first->name());
    QVERIFY(!second->name()->isEmpty());
}

void ChoiceModelsTest::radioGroupTapsWhileLockedDoNothing() {
    OrivexRadioGroupViewModel model(QString(), {}, {}, QStringLiteral("k"), QStringLiteral("T"), std::nullopt,
                                    QStringLiteral("a"));
    // Each lock is tried on form data of its own, so either one alone has to stop the pick. The
    // model starts with "a" selected and must keep it.
    ChatMessageFormData locked;
    locked.setReadOnly(true);
    model.select(QStringLiteral("b"), &locked);
    ChatMessageFormData confirmed;
    confirmed.setDidConfirmChoice(true);
    model.select(QStringLiteral("b"), &confirmed);
    QCOMPARE(model.selectedListItemId(), QStringLiteral("a"));
    QVERIFY(locked.data().isEmpty() && confirmed.data().isEmpty());
}

void ChoiceModelsTest::radioGroupReassignNotifiesAgain() {
    QStringList told;
    OrivexRadioGroupViewModel model(
        QString(), {}, [&](const QString& id) { told.append(id); }, QStringLiteral("k"), QStringLiteral("T"),
        std::nullopt, QString());
    QSignalSpy changed(&model, &OrivexRadioGroupViewModel::selectedListItemIdChanged);
    model.setSelectedListItemId(QStringLiteral("a"));
    // Setting the same id again still emits the signal and calls the callback, so listeners must
    // cope with repeats: "a" twice gives two of each.
    model.setSelectedListItemId(QStringLiteral("a"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(told, (QStringList{QStringLiteral("a"), QStringLiteral("a")}));
}

void ChoiceModelsTest::radioGroupWithoutTypeWritesNothing() {
    std::unique_ptr<OrivexRadioGroupViewModel> model(OrivexRadioGroupViewModel::fromComponent(
        component(QStringLiteral("marvane/radioGroup"),
                  {{QStringLiteral("name"), QStringLiteral("k")},
                   {QStringLiteral("value"), QStringLiteral("not a list")},
                   {QStringLiteral("label"), QStringLiteral("Pick")}}),
        0));
    // A value that is not a list gives no options at all; the text is not turned into a single
    // option.
    QVERIFY(model->listItems().isEmpty());
    QCOMPARE(model->label(), QStringLiteral("Pick"));
    // The name alone is not enough for a radio group: with no record type there is no entry, so a
    // pick would store nothing.
    QVERIFY(model->formDataEntries(QStringLiteral("a")).isEmpty());
}

void ChoiceModelsTest::buttonChoiceEntry() {
    // An earlier reply restores the selection when the model is built: its value "b" is matched
    // against the item ids, which also yields the title "B".
    const SourceTypeMessage replied(QStringLiteral("T"), QStringLiteral("2026-03-04T09:30:00Z"),
                                    JSEncodableValue::string(QStringLiteral("b")));
    std::unique_ptr<OrivexButtonChoiceViewModel> model(OrivexButtonChoiceViewModel::fromComponent(
        component(QStringLiteral("marvane/button"),
                  {{QStringLiteral("value"), QVariantList{option(QStringLiteral("a"), QStringLiteral("A")),
                                                          option(QStringLiteral("b"), QStringLiteral("B"))}},
                   {QStringLiteral("name"), QStringLiteral("msg-1")},
                   {QStringLiteral("property"), QStringLiteral("2026-03-04T09:30:00Z")},
                   {QStringLiteral("replied"), QVariantList{QVariant::fromValue(replied)}}})));
    QCOMPARE(model->selectedItemId(), QStringLiteral("b"));
    QCOMPARE(model->selectedItemTitle(), QStringLiteral("B"));
    // No record type: the entry's type is the empty text.
    QCOMPARE(model->formDataEntries(QStringLiteral("a")).value(QStringLiteral("msg-1")),
             SourceTypeMessage(QString(), QStringLiteral("2026-03-04T09:30:00Z"),
                               JSEncodableValue::string(QStringLiteral("a"))));

    // With no name there is no key to store under, so no entry is produced even though a type is
    // given.
    OrivexButtonChoiceViewModel unnamed({}, std::nullopt, QStringLiteral("T"), std::nullopt, QString());
    QVERIFY(unnamed.formDataEntries(QStringLiteral("a")).isEmpty());
    QVERIFY(!unnamed.hasSelectedItem());
}

void ChoiceModelsTest::buttonChoiceTapSubmits() {
    OrivexButtonChoiceViewModel model({{QStringLiteral("a"), QStringLiteral("A")}}, QStringLiteral("k"),
                                      QStringLiteral("T"), std::nullopt, QString());
    ChatMessageFormData data;
    QList<int> sentCounts;
    data.onSubmit = [&]() -> QCoro::Task<> {
        // Counting inside the hook checks the order of steps: the picked entry must already be in
        // the form data when the submit starts, or the count would be 0.
        sentCounts.append(int(data.sourceTypeMessages().size()));
        data.setReadOnly(true);
        data.setDidConfirmChoice(true);
        co_return;
    };
    // The hook never suspends, so the whole submission is over when tapItem() returns and the
    // checks need no waiting.
    model.tapItem(QStringLiteral("a"), &data);
    QCOMPARE(sentCounts, QList<int>{1});
    QCOMPARE(model.selectedItemId(), QStringLiteral("a"));
    QVERIFY(!data.submissionRunning());

    // Unlocked again (a server error), the same pill sends again.
    data.setReadOnly(false);
    // The pill is already selected, which does not block the tap. The count is 1 again because the
    // repeated answer overwrites the entry under "k" and adds no second one.
    model.tapItem(QStringLiteral("a"), &data);
    QCOMPARE(sentCounts, (QList<int>{1, 1}));
}

void ChoiceModelsTest::buttonChoiceDoubleTapSendsOnce() {
    OrivexButtonChoiceViewModel model(
        {{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}},
        QStringLiteral("k"), QStringLiteral("T"), std::nullopt, QString());
    ChatMessageFormData data;
    SubmitGate gate;
    // The submit stays open on the gate, which leaves time for further taps while the first answer
    // is on its way.
    data.onSubmit = [&gate]() { return gate.wait(); };
    model.tapItem(QStringLiteral("a"), &data);
    QVERIFY(model.tapRunning());
    model.tapItem(QStringLiteral("a"), &data);
    model.tapItem(QStringLiteral("b"), &data); // a second pill while the first answer is in flight
    QCOMPARE(gate.started, 1);
    // The tap on "b" must be dropped before it touches anything. If only the second submit were
    // blocked, the selection or the stored entry could show "b" while "a" is being sent.
    QCOMPARE(model.selectedItemId(), QStringLiteral("a"));
    QCOMPARE(entryAt(data.data(), QStringLiteral("k")).value, JSEncodableValue::string(QStringLiteral("a")));
    gate.release();
    // Waiting here is also needed for lifetime: the hook refers to the local gate, so the run has
    // to end before the test returns.
    QTRY_VERIFY(!model.tapRunning());
    QCOMPARE(gate.finished, 1);
    QVERIFY(!data.submissionRunning());
}

void ChoiceModelsTest::buttonChoiceReadOnlyIgnoresTaps() {
    OrivexButtonChoiceViewModel model({{QStringLiteral("a"), QStringLiteral("A")}}, QStringLiteral("k"),
                                      QStringLiteral("T"), std::nullopt, QString());
    ChatMessageFormData data;
    data.setReadOnly(true);
    int submits = 0;
    data.onSubmit = [&]() -> QCoro::Task<> {
        ++submits;
        co_return;
    };
    // The lock is respected at all three stages: no submit, no selection and no stored entry.
    model.tapItem(QStringLiteral("a"), &data);
    QCOMPARE(submits, 0);
    QCOMPARE(model.selectedItemId(), QString());
    QVERIFY(data.data().isEmpty());
}

void ChoiceModelsTest::buttonChoiceWidth() {
    OrivexButtonChoiceViewModel none({}, std::nullopt, std::nullopt, std::nullopt, QString());
    // The expected widths fit a minimum of 205 and a cap of the given width less 64. For 375 the
    // cap is 311, so the minimum holds; for 250 the cap is 186, which is below the minimum and
    // wins.
    QCOMPARE(none.uniformWidth(375), 205.0);
    QCOMPARE(none.uniformWidth(250), 186.0);
    // A title of 200 wide letters goes far past the cap in any usual font, so the result of 375 -
    // 64 = 311 does not hang on the font installed.
    OrivexButtonChoiceViewModel wide({{QStringLiteral("x"), QString(200, QLatin1Char('W'))}}, std::nullopt,
                                     std::nullopt, std::nullopt, QString());
    QCOMPARE(wide.uniformWidth(375), 311.0);
    OrivexButtonChoiceViewModel shortTitles({{QStringLiteral("x"), QStringLiteral("Yes")}}, std::nullopt,
                                            std::nullopt, std::nullopt, QString());
    QCOMPARE(shortTitles.uniformWidth(375), 205.0);
}

void ChoiceModelsTest::checkboxFromComponent_data() {
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("writes");
    const SourceTypeMessage replied(QStringLiteral("T"), QStringLiteral("P"),
                                    JSEncodableValue::boolean(true));
    const QVariantMap base{{QStringLiteral("name"), QStringLiteral("agree")},
                           {QStringLiteral("esType"), QStringLiteral("T")},
                           {QStringLiteral("property"), QStringLiteral("P")},
                           {QStringLiteral("label"), QStringLiteral("I agree")}};
    // An unchecked box still writes its entry, with the value false, so "not agreed" is an answer
    // and not a gap.
    QTest::newRow("nothing given") << base << false << true;
    QVariantMap checked = base;
    checked.insert(QStringLiteral("checked"), true);
    QTest::newRow("checked") << checked << true << true;
    QVariantMap textChecked = base;
    textChecked.insert(QStringLiteral("checked"), QStringLiteral("true"));
    // The earlier reply carries true, so the box is expected to be checked whatever is made of the
    // text "true".
    textChecked.insert(QStringLiteral("replied"), QVariantList{QVariant::fromValue(replied)});
    QTest::newRow("checked as text, replied decides") << textChecked << true << true;
    QVariantMap noType = base;
    // As with the radio group, a missing record type means that nothing is written, even with a
    // name and a property present.
    noType.remove(QStringLiteral("esType"));
    QTest::newRow("no record type") << noType << false << false;
}

void ChoiceModelsTest::checkboxFromComponent() {
    QFETCH(QVariantMap, properties);
    QFETCH(bool, checked);
    QFETCH(bool, writes);
    std::unique_ptr<OrivexCheckboxViewModel> model(
        OrivexCheckboxViewModel::fromComponent(component(QStringLiteral("marvane/checkBox"), properties)));
    QCOMPARE(model->isChecked(), checked);
    // initializedChecked records the starting state separately from isChecked(), and the two agree
    // until something changes the box.
    QCOMPARE(model->initializedChecked, checked);
    // The label property becomes the text of the box, returned by value(), while hasLabel() stays
    // false.
    QCOMPARE(model->value(), QStringLiteral("I agree"));
    QVERIFY(!model->hasLabel());
    QVERIFY(model->showBorder());
    ChatMessageFormData data;
    model->writeEntry(&data); // written when first shown, before any tap
    QCOMPARE(data.data().contains(QStringLiteral("agree")), writes);
    if (writes)
        QCOMPARE(
            entryAt(data.data(), QStringLiteral("agree")),
            SourceTypeMessage(QStringLiteral("T"), QStringLiteral("P"), JSEncodableValue::boolean(checked)));
}

void ChoiceModelsTest::checkboxStoresAlwaysCallBack() {
    QList<bool> calls;
    KestrinCheckboxViewModel model(
        QStringLiteral("text"), std::nullopt, false, false, [&](bool value) { calls.append(value); }, false);
    // Storing false over false calls back too, so three stores give three calls. Construction
    // itself makes none, or the list would start with an extra value.
    model.setIsChecked(false);
    model.setIsChecked(true);
    model.setIsChecked(false);
    QCOMPARE(calls, (QList<bool>{false, true, false}));
}

// Font measurement in Qt needs a GUI application, which the guiless main would not create.
QTEST_MAIN(ChoiceModelsTest)
#include "tst_choicemodels.moc"
