// The rows of a component list as their views are given them: each row's
// item carries its place ("recordIndex") and its count ("listCount") in the
// list, taken from the number of rows when the record gives none, and the
// model announces exactly the rows whose item changed while a streamed list
// grows, has its last record replaced, shrinks and completes.

#include "components/ComponentItem.h"
#include "components/ComponentListModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

// A record component; `count` -1 gives it no "listCount" of its own.
QVariant record(const QString& id, const QString& title, bool partial = false, int count = -1) {
    // Optional keys are left out rather than set to false or -1, so a finished record equals
    // another finished one with the same id, title and count.
    QVariantMap properties{{u"title"_s, title}};
    if (partial)
        properties.insert(u"isPartialResult"_s, true);
    // A count of 0 is still written; only a negative one means none.
    if (count >= 0)
        properties.insert(u"listCount"_s, qint64(count));
    // The nested entry is there so that the test can see it missing from the model's items.
    return QVariantMap{{u"id"_s, id},
                       {u"definition"_s, u"marvane/recordInfo"_s},
                       {u"properties"_s, properties},
                       {u"subComponents"_s, QVariantList{QVariantMap{{u"id"_s, id + u"-sub"_s}}}}};
}

// Tallies what the model signals during the second setComponents. A row can stand in both lists
// when its content and its count change in the same step.
struct Announced {
    QList<int> changed; // rows announced with their revision
    QList<int> counted; // rows announced with their item and count only
    int inserted = 0;
    int removed = 0;
};

} // namespace

// Each streamed state is a pair of lists: the first fills the model, the second is applied while
// its signals are recorded.
class TestComponentListModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void streamedStates_data();
    void streamedStates();
    void itemFromTheMapForm_data();
    void itemFromTheMapForm();
};

void TestComponentListModel::streamedStates_data() {
    QTest::addColumn<bool>("chatRow"); // a chat row's own components: not placed, counts in place
    QTest::addColumn<QVariantList>("before");
    QTest::addColumn<QVariantList>("after");
    // Expected listCount of each row after the update, with -1 for a row that has none.
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<QList<int>>("counted");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");

    const QVariant a = record(u"a"_s, u"Acme"_s);
    const QVariant b = record(u"b"_s, u"Beta"_s);
    const QVariant c = record(u"c"_s, u"Cobalt"_s);
    // The cut records keep the id of the full ones but have a shorter title and the partial mark,
    // like a record still being streamed.
    const QVariant cutB = record(u"b"_s, u"Be"_s, true);
    const QVariant cutA = record(u"a"_s, u"Ac"_s, true);

    // The count goes from 2 to 3, so rows 0 and 1 are announced for their count alone while row 2
    // arrives as an insertion.
    QTest::newRow("growing list: every record takes the new count")
        << false << QVariantList{a, b} << QVariantList{a, b, c} << QList<int>{3, 3, 3} << QList<int>{}
        << QList<int>{0, 1} << 1 << 0;
    // Row 1 is announced twice: whole, because "Be" became "Beta", and for its count, which went
    // from 2 to 3. Row 0 only takes the new count.
    QTest::newRow("growing list, the last record completes as the next one starts")
        << false << QVariantList{a, cutB} << QVariantList{a, b, record(u"c"_s, u"C"_s, true)}
        << QList<int>{3, 3, 3} << QList<int>{1} << QList<int>{0, 1} << 1 << 0;
    // A different id in the same place is a change of row 1, not a removal followed by an
    // insertion.
    QTest::newRow("streamed record replaced")
        << false << QVariantList{a, cutB} << QVariantList{a, record(u"x"_s, u"X"_s, true)} << QList<int>{2, 2}
        << QList<int>{1} << QList<int>{} << 0 << 0;
    QTest::newRow("shrinking: the records left take the new count")
        << false << QVariantList{a, b, c} << QVariantList{a, b} << QList<int>{2, 2} << QList<int>{}
        << QList<int>{0, 1} << 0 << 1;
    // The number of rows stays at 2, so both rows change whole and neither is announced for its
    // count.
    QTest::newRow("final state: the same records, no longer partial")
        << false << QVariantList{cutA, cutB} << QVariantList{a, b} << QList<int>{2, 2} << QList<int>{0, 1}
        << QList<int>{} << 0 << 0;
    // The first two rows say 5 before and after, so nothing is announced for them. Only the new
    // record, without a count, takes the number of rows, 3.
    QTest::newRow("records with a count of their own keep it")
        << false << QVariantList{record(u"a"_s, u"A"_s, false, 5), record(u"b"_s, u"B"_s, false, 5)}
        << QVariantList{record(u"a"_s, u"A"_s, false, 5), record(u"b"_s, u"B"_s, false, 5), c}
        << QList<int>{5, 5, 3} << QList<int>{} << QList<int>{} << 1 << 0;
    QTest::newRow("nothing changed") << false << QVariantList{a, b} << QVariantList{a, b} << QList<int>{2, 2}
                                     << QList<int>{} << QList<int>{} << 0 << 0;
    // Rows that aren't placed don't take the list's size: "b" and "c" stay at -1, and only the
    // count that the first record carries itself goes from 2 to 3.
    QTest::newRow("chat row: a count alone changes in place")
        << true << QVariantList{record(u"a"_s, u"A"_s, false, 2), b}
        << QVariantList{record(u"a"_s, u"A"_s, false, 3), b, c} << QList<int>{3, -1, -1} << QList<int>{}
        << QList<int>{0} << 1 << 0;
    // Once another field changes as well, the new count travels with the whole-row announcement
    // and isn't announced a second time.
    QTest::newRow("chat row: a count and a field change the row")
        << true << QVariantList{record(u"a"_s, u"A"_s, false, 2)}
        << QVariantList{record(u"a"_s, u"B"_s, false, 3)} << QList<int>{3} << QList<int>{0} << QList<int>{}
        << 0 << 0;
}

void TestComponentListModel::streamedStates() {
    QFETCH(bool, chatRow);
    QFETCH(QVariantList, before);
    QFETCH(QVariantList, after);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, changed);
    QFETCH(QList<int>, counted);
    QFETCH(int, inserted);
    QFETCH(int, removed);

    ComponentListModel model;
    // Both modes are set before the first fill, and a chat row is the opposite of a placed list in
    // each.
    model.setPlaced(!chatRow);
    model.setCountInPlace(chatRow);
    // Checks the model's index and signal rules on every change from here on and reports a breach
    // as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setComponents(before);
    // The revisions before the update are the baseline for the check at the end of the row loop.
    QList<int> revisions;
    for (int row = 0; row < model.count(); ++row)
        revisions.append(model.data(model.index(row), ComponentListModel::RevisionRole).toInt());

    Announced seen;
    // Connected after the first fill, so only the signals of the update are recorded.
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                // The revision role marks a whole-row change. Without it, the announcement must
                // name exactly the item and count roles, in that order.
                const bool whole = roles.contains(ComponentListModel::RevisionRole);
                if (!whole)
                    QCOMPARE(roles, (QList<int>{ComponentListModel::ComponentRole,
                                                ComponentListModel::ListCountRole}));
                // Spreads a range into single rows, so the model may announce neighbouring rows in
                // one signal or several; the order of the rows still counts.
                for (int row = first.row(); row <= last.row(); ++row)
                    (whole ? seen.changed : seen.counted).append(row);
            });
    // Both ends are included: an insertion from row 2 to row 2 counts as 1.
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex&, int first, int last) { seen.inserted += last - first + 1; });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex&, int first, int last) { seen.removed += last - first + 1; });

    // The return value tells whether the list differed, so applying an equal list gives false.
    QCOMPARE(model.setComponents(after), before != after);
    QCOMPARE(seen.changed, changed);
    QCOMPARE(seen.counted, counted);
    QCOMPARE(seen.inserted, inserted);
    QCOMPARE(seen.removed, removed);
    // The list comes back as it was given, without the places and counts added to the items.
    QCOMPARE(model.components(), after);

    QCOMPARE(model.count(), counts.size());
    for (int row = 0; row < model.count(); ++row) {
        const QString where = u"row %1"_s.arg(row);
        const ComponentItem item = model.itemAt(row);
        // The role and itemAt have to hand out the same item.
        QCOMPARE(model.data(model.index(row), ComponentListModel::ComponentRole).value<ComponentItem>(),
                 item);
        const QVariantMap given = after.at(row).toMap();
        QCOMPARE(item.id, given.value(u"id"_s).toString());
        QCOMPARE(item.definition, given.value(u"definition"_s).toString());
        // The given records each have a nested entry, but the model's items leave it out.
        QVERIFY2(item.subComponents.isEmpty(), qPrintable(where));
        QCOMPARE(item.isPartialResult(),
                 given.value(u"properties"_s).toMap().value(u"isPartialResult"_s).toBool());
        QCOMPARE(item.listCount(), counts.at(row));
        QCOMPARE(model.data(model.index(row), ComponentListModel::ListCountRole).toInt(), counts.at(row));
        if (chatRow)
            QVERIFY2(!item.properties.contains(u"recordIndex"_s), qPrintable(where));
        else
            QCOMPARE(item.properties.value(u"recordIndex"_s), QVariant(row));
        // The item is the given value with its place and count, nothing else.
        QVariantMap properties = item.properties;
        properties.remove(u"recordIndex"_s);
        QVariantMap own = given.value(u"properties"_s).toMap();
        // Rebuilds the expected properties from the given ones. Row 0 of the growing list starts
        // with only a title and gets listCount 3, while a record with its own 5 is left alone.
        // Where the given count is a qint64 and the item holds an int, QVariant still compares the
        // numbers.
        if (!own.contains(u"listCount"_s) && counts.at(row) >= 0)
            own.insert(u"listCount"_s, counts.at(row));
        QCOMPARE(properties, own);
        // A whole-row change raises the revision by exactly one, and a change of the count alone
        // leaves it as it was. Inserted rows have no earlier revision to compare with.
        if (row < revisions.size())
            QCOMPARE(model.data(model.index(row), ComponentListModel::RevisionRole).toInt(),
                     revisions.at(row) + (changed.contains(row) ? 1 : 0));
    }
    // A row outside the list, on either side, gives a default item.
    QCOMPARE(model.itemAt(model.count()), ComponentItem());
    QCOMPARE(model.itemAt(-1), ComponentItem());
}

void TestComponentListModel::itemFromTheMapForm_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<int>("subComponents");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<int>("listCount");

    const QVariantMap properties{{u"value"_s, u"x"_s}, {u"isPartialResult"_s, true}, {u"listCount"_s, 4}};
    // The nested list holds one empty map, which still counts as one sub-component.
    QTest::newRow("whole") << QVariant(QVariantMap{{u"id"_s, u"c1"_s},
                                                   {u"definition"_s, u"marvane/markdown"_s},
                                                   {u"properties"_s, properties},
                                                   {u"subComponents"_s, QVariantList{QVariantMap{}}}})
                           << u"c1"_s << u"marvane/markdown"_s << properties << 1 << true << 4;
    // Values of the wrong type aren't converted: the number 7 gives an empty id, not "7".
    QTest::newRow("ill-typed keys are left empty")
        << QVariant(QVariantMap{{u"id"_s, 7},
                                {u"definition"_s, QVariantList{}},
                                {u"properties"_s, u"x"_s},
                                {u"subComponents"_s, QVariantMap{}}})
        << QString() << QString() << QVariantMap() << 0 << false << -1;
    // The text "true" doesn't make a record partial, and -2 is read as no count, -1, yet both
    // values stay in the properties untouched.
    QTest::newRow("partial only when true, count only when a count")
        << QVariant(QVariantMap{
               {u"properties"_s, QVariantMap{{u"isPartialResult"_s, u"true"_s}, {u"listCount"_s, -2}}}})
        << QString() << QString() << QVariantMap{{u"isPartialResult"_s, u"true"_s}, {u"listCount"_s, -2}} << 0
        << false << -1;
    QTest::newRow("not a map") << QVariant(u"marvane/markdown"_s) << QString() << QString() << QVariantMap()
                               << 0 << false << -1;
}

// A map in the map form converts to an item (what a view is given when a
// host or a test hands one in), and back to the same map.
void TestComponentListModel::itemFromTheMapForm() {
    QFETCH(QVariant, value);
    QFETCH(QString, id);
    QFETCH(QString, definition);
    QFETCH(QVariantMap, properties);
    QFETCH(int, subComponents);
    QFETCH(bool, partial);
    QFETCH(int, listCount);
    // Has to come before the convert call below, which relies on the registered conversion. It
    // runs once for every data row, so repeating it must do no harm.
    registerComponentItemConversions();
    const ComponentItem item = ComponentItem::fromVariant(value);
    QCOMPARE(item.id, id);
    QCOMPARE(item.definition, definition);
    QCOMPARE(item.properties, properties);
    QCOMPARE(item.subComponents.size(), subComponents);
    QCOMPARE(item.isPartialResult(), partial);
    QCOMPARE(item.listCount(), listCount);
    // fromVariant takes a value of any type, but the conversion is tested only for maps.
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariant converted = value;
        QVERIFY(converted.convert(QMetaType::fromType<ComponentItem>()));
        QCOMPARE(converted.value<ComponentItem>(), item);
        // The round trip compares items and not maps, because an ill-typed key such as the id 7 is
        // already lost in the item and can't come back.
        QCOMPARE(ComponentItem::fromMap(item.toVariant()), item);
    }
}

// Needs no GUI: the model is driven and read directly, without a view.
QTEST_GUILESS_MAIN(TestComponentListModel)
#include "tst_componentlistmodel.moc"
