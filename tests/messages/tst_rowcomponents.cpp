// A row's component values while its message streams: after every update the
// row shows exactly what converting the whole message gives, an unchanged
// component keeps the very value shown before, and the row's component model
// announces only the rows that changed (checked by QAbstractItemModelTester).

#include "messages/ConversationUIMessageViewModel.h"
#include "messages/MessageComponentsModel.h"
#include "messages/MessageTransformer.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

// One key for both sides: the stream writes the count under it and the tests look it up, so a
// check that the count is absent can't pass because of a differently spelled name.
const QString kListCount = u"listCount"_s;

// A property value QVariant cannot compare: only sharing tells that two
// copies are the same.
struct Opaque {
    int n = 0;
};

// The yardstick for the reuse tests: each component is converted on its own with no earlier values
// at hand, so nothing kept from a previous update can leak into the expected result.
QVariantList wholeConversion(const OrivexMessage& message) {
    QVariantList values;
    for (const OrivexComponent& component : message.components)
        values.append(componentVariant(component));
    return values;
}

// Builds the properties of one record from its number alone, so the same index gives equal maps:
// record(7) has "001xx7" and "Account 7". The nested "recordInfo" map makes a comparison go below
// the first level of values.
QVariantMap record(int index) {
    return {{u"recordId"_s, u"001xx%1"_s.arg(index)},
            {u"title"_s, u"Account %1"_s.arg(index)},
            {u"recordInfo"_s, QVariantMap{{u"apiName"_s, u"Account"_s}, {u"index"_s, index}}}};
}

// A record list streamed the way the type mapper hands it over: an intro
// component, then one list component whose record components are kept from
// one update to the next (shared with the message handed over before). The
// record being streamed is changed or replaced; when the count changes every
// kept record takes the new "listCount", written in place while this
// producer's copy of the properties is its own, else inserted (which copies
// shared properties first).
class RecordStream {
public:
    // The two ids are made once here, so the intro and the list keep their identity over every
    // message this stream hands out; only their contents move on.
    RecordStream() {
        m_intro = {QUuid::createUuid(), u"marvane/richText"_s, {{u"text"_s, u"Here are the accounts"_s}}, {}};
        m_list = {QUuid::createUuid(), u"marvane/list"_s, {{u"label"_s, u"Accounts"_s}}, {}};
    }

    // Applies one step; answers false for an unknown step.
    bool apply(QChar step) {
        // Steps that need a record behave differently on an empty list: 'g' and 'n' add one first,
        // while 'r', 's' and 'i' do nothing. A step string may therefore begin with any letter,
        // but only some letters then change something.
        switch (step.unicode()) {
        case 'a':
            addRecord();
            break;
        case 'g':
            if (m_records.isEmpty())
                addRecord();
            // The non-const last() and operator[] copy whatever a handed-over message still
            // shares, so that message keeps its old title while the other records' property maps
            // stay shared with it.
            m_records.last().properties[u"title"_s] =
                m_records.last().properties.value(u"title"_s).toString() + u"x"_s;
            break;
        case 'r':
            // No writeCount() is needed: the number of records stays the same, and
            // recordComponent() has already put it in. The replacement has a new id and a new
            // index, so it is a different record in the same place.
            if (!m_records.isEmpty())
                m_records.last() = recordComponent(++m_next);
            break;
        case 's':
            if (!m_records.isEmpty()) {
                // Both lists shrink together because writeCount() indexes them with the same
                // position. The records left over then take the lower count: with three records,
                // the first two go from 3 to 2.
                m_records.removeLast();
                m_slots.removeLast();
                writeCount();
            }
            break;
        case 'n': {
            if (m_records.isEmpty())
                addRecord();
            OrivexComponent& last = m_records.last();
            // The nested component is created once, with empty text, and then grows by one "y" per
            // step. Later 'n' steps thus change a value two levels below the list while the nested
            // id stays the same.
            if (last.subComponents.isEmpty())
                last.subComponents.append({QUuid::createUuid(), u"marvane/text"_s, {{u"text"_s, u""_s}}, {}});
            OrivexComponent& nested = last.subComponents.last();
            nested.properties[u"text"_s] = nested.properties.value(u"text"_s).toString() + u"y"_s;
            break;
        }
        case 'x': {
            // The whole list made again from the same value: equal, nothing shared.
            QList<OrivexComponent> fresh;
            for (const OrivexComponent& kept : std::as_const(m_records)) {
                QVariantMap properties;
                for (auto it = kept.properties.cbegin(); it != kept.properties.cend(); ++it)
                    properties.insert(it.key(), it.value());
                // The id is carried over and the definition is built from its characters, which
                // gives an equal string with its own storage. A comparison that looks only at
                // sharing would take every one of these records for changed.
                fresh.append({kept.id, QString(kept.definition.constData(), kept.definition.size()),
                              properties, kept.subComponents});
            }
            m_records = fresh;
            // The remembered slots point into the maps that were just replaced. Clearing them
            // makes the next writeCount() insert into the new maps and remember their places
            // instead.
            m_slots.fill(nullptr);
            break;
        }
        case 'i':
            // Only the definition differs afterwards; id and properties stay equal, so an update
            // that compares nothing but those two would miss this step.
            if (!m_records.isEmpty())
                m_records.last().definition = u"marvane/recordLink"_s;
            break;
        case 't':
            m_list.properties[u"label"_s] = m_list.properties.value(u"label"_s).toString() + u"!"_s;
            break;
        case 'v': {
            // The list's own value made again from the records: equal where
            // they are, nothing shared.
            QVariantList value;
            for (const OrivexComponent& kept : std::as_const(m_records))
                value.append(kept.properties.value(u"title"_s).toString());
            // Assigning through operator[] adds the key the first time. A second 'v' with
            // unchanged titles stores an equal list in new storage, which must not count as a
            // change.
            m_list.properties[u"value"_s] = value;
            break;
        }
        case 'f': {
            // Its first element changed, the rest kept.
            QVariantList value = m_list.properties.value(u"value"_s).toList();
            // Without an earlier 'v' the value is missing and toList() gives an empty list, so an
            // empty text is put in first to have an element 0 to change. From there 'f' gives "f",
            // then "ff".
            if (value.isEmpty())
                value.append(u""_s);
            value[0] = value.at(0).toString() + u"f"_s;
            m_list.properties[u"value"_s] = value;
            break;
        }
        case 'c':
            m_trailing.append({QUuid::createUuid(), u"marvane/richText"_s, {{u"text"_s, u"more"_s}}, {}});
            break;
        case 'd':
            if (!m_trailing.isEmpty())
                m_trailing.removeLast();
            break;
        // The components stay untouched, yet the test still sends a message with a new offset, so
        // the row is updated although nothing it shows has changed.
        case 'e':
            break;
        default:
            return false;
        }
        return true;
    }

    // The records are put under the list only here, so m_list itself holds none. The copies are
    // implicitly shared with this stream, and a later step copies what it writes to. The response
    // id, text and timestamp are the same in every message; the offset sets each one apart even
    // when its components are equal.
    OrivexMessage message(qint64 offset) const {
        OrivexMessage message;
        message.responseId = u"answer"_s;
        message.message = u"Accounts"_s;
        message.state = OrivexMessageState::streamingText(offset);
        message.properties.insert(u"offset"_s, offset);
        message.timestamp = 1'000'000;
        OrivexComponent list = m_list;
        list.subComponents = m_records;
        message.components = {m_intro, list};
        message.components.append(m_trailing);
        return message;
    }

private:
    // The count is the number of records at the time of the call. For a replacement that is
    // already right; for a record about to be appended it is one too low, and addRecord() corrects
    // it by calling writeCount() afterwards.
    OrivexComponent recordComponent(int index) const {
        QVariantMap properties = record(index);
        properties.insert(kListCount, m_records.size());
        return {QUuid::createUuid(), u"marvane/recordInfo"_s, properties, {}};
    }

    void addRecord() {
        m_records.append(recordComponent(++m_next));
        // A null slot says that the place of the new record's count isn't known yet, so the
        // writeCount() that follows inserts the value and remembers where it is.
        m_slots.append(nullptr);
        writeCount();
    }

    // Gives every record the current count in one of two ways. After "aa" with no message in
    // between, a third 'a' writes 3 straight through the slots of records 0 and 1 and inserts it
    // for record 2. If a message still shares a record's properties, insert() copies the map
    // first, and the slot is taken anew from that copy. The tests so meet both sources changed in
    // place and sources that were copied.
    void writeCount() {
        const qint64 count = m_records.size();
        for (qsizetype i = 0; i < m_records.size(); ++i) {
            OrivexComponent& component = m_records[i];
            if (m_slots[i] && component.properties.isDetached()) {
                *m_slots[i] = count;
                continue;
            }
            component.properties.insert(kListCount, count);
            m_slots[i] = &*component.properties.find(kListCount);
        }
    }

    OrivexComponent m_intro;
    OrivexComponent m_list;
    QList<OrivexComponent> m_records;
    // Runs parallel to m_records: entry i is the place of the count in record i's properties, or
    // null if writeCount() has yet to find it. The pointers own nothing.
    QList<QVariant*> m_slots;
    QList<OrivexComponent> m_trailing;
    // Counts up and is never turned back, not even by 's', so a record added after a removal gets
    // an index that was not used before.
    int m_next = 0;
};

// Gives the map inside the variant itself, so isSharedWith() can tell whether two lists hold the
// very same map data and not just equal maps. The type is not checked: element i must exist and
// hold a QVariantMap, and the reference lasts only as long as the list is kept unchanged.
const QVariantMap& mapAt(const QVariantList& list, qsizetype i) {
    return *static_cast<const QVariantMap*>(list.at(i).constData());
}

// A value that is no map, or a map without the key, gives an empty list, so callers check the size
// before they look at single elements.
QVariantList subComponentsOf(const QVariant& value) {
    return value.toMap().value(u"subComponents"_s).toList();
}

// A component tree `depth` levels deep, one component per level.
OrivexComponent chain(int depth) {
    // Built from the bottom up: the component with "depth" 0 is the deepest, and each round wraps
    // what exists in a new parent. chain(3) makes 0, wraps it in 2 and then in 1, so the returned
    // root has "depth" 1 and the order downwards is 1, 2, 0.
    OrivexComponent root{QUuid::createUuid(), u"level"_s, {{u"depth"_s, 0}}, {}};
    for (int level = depth - 1; level > 0; --level) {
        OrivexComponent parent{QUuid::createUuid(), u"level"_s, {{u"depth"_s, level}}, {}};
        parent.subComponents.append(root);
        root = parent;
    }
    return root;
}

// Changed rows are kept one by one, inserted and removed rows as first and last of each announced
// range. Whether a model announces changed rows 0 to 1 together or singly therefore makes no
// difference to the comparison.
struct ModelSignals {
    QList<int> changed;
    QList<std::pair<int, int>> inserted;
    QList<std::pair<int, int>> removed;
};

// The handlers write into the given struct by reference, so it has to outlive the connections.
// These end with the context object, which lets a caller watch one update only and then drop the
// watch without touching the model.
void watch(MessageComponentsModel* model, QObject* context, ModelSignals& into) {
    QObject::connect(model, &QAbstractItemModel::dataChanged, context,
                     [&into](const QModelIndex& first, const QModelIndex& last) {
                         for (int row = first.row(); row <= last.row(); ++row)
                             into.changed.append(row);
                     });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, context,
                     [&into](const QModelIndex&, int first, int last) {
                         into.inserted.append({first, last});
                     });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, context,
                     [&into](const QModelIndex&, int first, int last) {
                         into.removed.append({first, last});
                     });
}

} // namespace

// Qt Test calls a slot ending in "_data" first and then runs the slot of the same name once per
// row of that table. The class has no fields: each test builds its own stream, content and models,
// so no test depends on another having run.
class TestRowComponents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void streamedRowShowsTheWholeConversion_data();
    void streamedRowShowsTheWholeConversion();
    void unchangedComponentsKeepTheirValues();
    void growingListKeepsItsElementValues();
    void countLeftOutOnlyWhenItIsTheSiblings_data();
    void countLeftOutOnlyWhenItIsTheSiblings();
    void deepTreesAreCutLikeTheWholeConversion();
    void handWrittenContentIsNotReused();
    void componentsFromAlternatingBuffersKeepTheirValues_data();
    void componentsFromAlternatingBuffersKeepTheirValues();
    void modelAppliesOnlyTheDifference_data();
    void modelAppliesOnlyTheDifference();
    void countAloneIsTakenInPlace_data();
    void countAloneIsTakenInPlace();
    void countChangesKeepTheirOrder();
};

// Each letter of a row is one step of RecordStream::apply(), followed by one update of the chat
// row. "aag" thus means two records added in two updates, then the last title made longer in a
// third.
void TestRowComponents::streamedRowShowsTheWholeConversion_data() {
    QTest::addColumn<QString>("steps");
    QTest::newRow("records growing") << u"aggagggaggag"_s;
    QTest::newRow("streamed record replaced") << u"aggrggrag"_s;
    QTest::newRow("list shrinks and grows") << u"aaaggssgaas"_s;
    QTest::newRow("list made again from the same value") << u"aagxgxxag"_s;
    QTest::newRow("nested sub-components") << u"anngnnanxn"_s;
    QTest::newRow("definition changes alone") << u"aagiag"_s;
    QTest::newRow("list's own properties") << u"agtgtat"_s;
    QTest::newRow("list's own value, changed at either end") << u"avgvfaavfvvg"_s;
    QTest::newRow("components added and dropped") << u"acgcdgddca"_s;
    QTest::newRow("nothing changes") << u"agegeea"_s;
}

// Replays a step string against one row and checks three things after every update: the values
// held by the model and the view model, what the roles and sub-models give out, and the announced
// rows. The expected announcements are worked out from the values before and after, so the table
// needs no list of signals.
void TestRowComponents::streamedRowShowsTheWholeConversion() {
    QFETCH(QString, steps);
    MessageTransformer transformer({});
    RecordStream stream;
    qint64 offset = 1;
    auto rows = transformer.transformApplyingFormUpdate({stream.message(offset)}, {}, std::nullopt);
    QCOMPARE(rows.size(), 1);
    // These plain pointers are used for the whole run. That holds only if every update carries on
    // with the same view model, which is compared again after each transform.
    ConversationUIMessageViewModel* viewModel = &*rows.at(0).viewModel;
    MessageComponentsModel* model = viewModel->content()->components();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->components(), wholeConversion(stream.message(offset)));

    for (const QChar step : steps) {
        QVERIFY2(stream.apply(step), qPrintable(u"unknown step "_s + step));
        // Taken before the transform, since the model is updated in place and the old values are
        // needed afterwards to work out which rows had to be announced.
        const QVariantList before = model->components();
        const OrivexMessage message = stream.message(++offset);
        const QVariantList expected = wholeConversion(message);
        ModelSignals seen;
        // Declared after the struct it feeds and so destroyed before it: the connections are gone
        // by the time the struct is. A new pair per step keeps signals of earlier steps out of the
        // comparison.
        QObject context;
        watch(model, &context, seen);

        rows = transformer.transformApplyingFormUpdate({message}, rows, std::nullopt);
        QCOMPARE(&*rows.at(0).viewModel, viewModel);

        // The offset starts at 1 and is raised before each message, so it is 2 after the first
        // step; subtracting 1 gives the number of the step in the string.
        const QString where = u"after step %1 of %2"_s.arg(offset - 1).arg(steps);
        QVERIFY2(model->components() == expected, qPrintable(where));
        QVERIFY2(viewModel->messageContent()->viewContent == expected, qPrintable(where));
        for (int row = 0; row < model->rowCount(); ++row) {
            // What QML is given: the component without its sub-components,
            // which are the row's own model of them.
            QVariantMap shown = expected.at(row).toMap();
            const QVariantList subs = shown.take(u"subComponents"_s).toList();
            QVERIFY2(model->data(model->index(row), MessageComponentsModel::ComponentRole)
                             .value<ComponentItem>() == ComponentItem::fromMap(shown),
                     qPrintable(where));
            ComponentListModel* subModel = model->subComponentsAt(row);
            QVERIFY(subModel);
            QVERIFY2(subModel->components() == subs, qPrintable(where));
        }

        ModelSignals wanted;
        // Rows are matched by position. Those present both before and after count as changed if
        // their values differ, and the rest are one range at the end: going from 2 to 3 components
        // by 'c' expects an insertion of (2, 2), and 'd' back to 2 expects a removal of (2, 2).
        const qsizetype common = std::min(before.size(), expected.size());
        for (qsizetype row = 0; row < common; ++row) {
            if (before.at(row) != expected.at(row))
                wanted.changed.append(int(row));
        }
        if (expected.size() > before.size())
            wanted.inserted.append({int(before.size()), int(expected.size() - 1)});
        if (expected.size() < before.size())
            wanted.removed.append({int(expected.size()), int(before.size() - 1)});
        QCOMPARE(seen.changed, wanted.changed);
        QCOMPARE(seen.inserted, wanted.inserted);
        QCOMPARE(seen.removed, wanted.removed);
    }
}

// Equality alone would not show reuse, so this test looks at sharing as well: what did not change
// has to be the same map data as before, at the top level and inside the list.
void TestRowComponents::unchangedComponentsKeepTheirValues() {
    RecordStream stream;
    for (const QChar step : u"aaag"_s)
        QVERIFY(stream.apply(step));
    ConversationMessage earlier;
    const OrivexMessage first = stream.message(1);
    earlier.viewContent = componentVariants(first.components, std::nullopt);
    // The sources belong to the values position by position: they are what a new component is
    // compared with to decide whether the value made from it can be kept. Both therefore come from
    // the same message.
    earlier.viewContentSources = first.components;

    QVERIFY(stream.apply(u'g'));
    const OrivexMessage second = stream.message(2);
    const QVariantList values = componentVariants(second.components, earlier);
    QCOMPARE(values, wholeConversion(second));
    // The intro did not change: the very value shown before.
    QVERIFY(mapAt(values, 0).isSharedWith(mapAt(*earlier.viewContent, 0)));
    // The list changed in its last record only.
    QVERIFY(!mapAt(values, 1).isSharedWith(mapAt(*earlier.viewContent, 1)));
    const QVariantList records = subComponentsOf(values.at(1));
    const QVariantList earlierRecords = subComponentsOf(earlier.viewContent->at(1));
    QCOMPARE(records.size(), 3);
    QVERIFY(mapAt(records, 0).isSharedWith(mapAt(earlierRecords, 0)));
    QVERIFY(mapAt(records, 1).isSharedWith(mapAt(earlierRecords, 1)));
    QVERIFY(!mapAt(records, 2).isSharedWith(mapAt(earlierRecords, 2)));

    // Made again from an equal value, nothing shared: the values shown
    // before are kept all the same.
    ConversationMessage shown;
    shown.viewContent = values;
    shown.viewContentSources = second.components;
    // The source records now have new property maps with equal contents. The list value as a whole
    // must still be the one shown before, which takes a comparison by value and not just by
    // sharing.
    QVERIFY(stream.apply(u'x'));
    const OrivexMessage remade = stream.message(3);
    const QVariantList again = componentVariants(remade.components, shown);
    QCOMPARE(again, values);
    QVERIFY(mapAt(again, 1).isSharedWith(mapAt(values, 1)));
}

// Every record takes the new "listCount" when one joins the list; the values
// of the records that were there stay the very values shown before.
void TestRowComponents::growingListKeepsItsElementValues() {
    RecordStream stream;
    for (const QChar step : u"aaa"_s)
        QVERIFY(stream.apply(step));
    std::optional<ConversationMessage> shown;
    QList<QVariantList> history;
    for (int update = 0; update < 4; ++update) {
        if (update > 0)
            QVERIFY(stream.apply(u'a'));
        const OrivexMessage message = stream.message(update + 1);
        ConversationMessage content;
        // Converts with the content of the previous update as the earlier one; on the first round
        // there is none. The result becomes the earlier content of the next round, as in a running
        // stream.
        setViewContent(content, message.components, shown);
        QCOMPARE(*content.viewContent, wholeConversion(message));
        const QVariantList records = subComponentsOf(content.viewContent->at(1));
        QCOMPARE(records.size(), 3 + update);
        const QVariantMap last = records.last().toMap().value(u"properties"_s).toMap();
        // This is what makes the reuse possible: with three records each source has a count of 3,
        // with four each has 4, but the converted values don't contain it and so stay equal from
        // one update to the next.
        QVERIFY(!last.contains(kListCount));
        if (update > 0) {
            const QVariantList& before = history.last();
            for (qsizetype i = 0; i < before.size(); ++i)
                QVERIFY2(mapAt(records, i).isSharedWith(mapAt(before, i)),
                         qPrintable(u"record %1 of update %2"_s.arg(i).arg(update)));
        }
        history.append(records);
        shown = content;
    }
}

// The flag says whether the count must still be visible after the conversion. Among three siblings
// an integer 3 of either width is left out, while 2, the text "3" and the fraction 3.0 stay, the
// last two because their type isn't an integer. The invalid variant stands for a record without a
// count.
void TestRowComponents::countLeftOutOnlyWhenItIsTheSiblings_data() {
    QTest::addColumn<QVariant>("count");
    QTest::addColumn<int>("siblings");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the number of siblings") << QVariant(qint64(3)) << 3 << false;
    QTest::newRow("the number of siblings, int") << QVariant(3) << 3 << false;
    QTest::newRow("one list of two among the siblings") << QVariant(qint64(2)) << 3 << true;
    QTest::newRow("text") << QVariant(u"3"_s) << 3 << true;
    QTest::newRow("fraction") << QVariant(3.0) << 3 << true;
    QTest::newRow("none") << QVariant() << 3 << false;
}

// A sub-component's "listCount" is left out only where the list view would
// give it the same number; a top-level component keeps its own.
void TestRowComponents::countLeftOutOnlyWhenItIsTheSiblings() {
    QFETCH(QVariant, count);
    QFETCH(int, siblings);
    QFETCH(bool, shown);
    OrivexComponent list{QUuid::createUuid(), u"marvane/list"_s, {}, {}};
    for (int i = 0; i < siblings; ++i) {
        QVariantMap properties = record(i);
        if (count.isValid())
            properties.insert(kListCount, count);
        list.subComponents.append({QUuid::createUuid(), u"marvane/recordInfo"_s, properties, {}});
    }
    const QVariantList subs = componentVariant(list).value(u"subComponents"_s).toList();
    QCOMPARE(subs.size(), siblings);
    for (int i = 0; i < siblings; ++i) {
        QVariantMap properties = subs.at(i).toMap().value(u"properties"_s).toMap();
        QCOMPARE(properties.contains(kListCount), shown);
        if (shown)
            QCOMPARE(properties.value(kListCount), count);
        // Everything else is shown as it is.
        QVariantMap rest = list.subComponents.at(i).properties;
        // The count is removed on both sides, whether or not it was shown, so that this comparison
        // covers just the other properties.
        rest.remove(kListCount);
        properties.remove(kListCount);
        QCOMPARE(properties, rest);
    }
    // The same component converted by itself has no siblings to get a number from, so its count
    // has to survive here even in the rows where it was left out above.
    const QVariantMap top = componentVariant(list.subComponents.first());
    QCOMPARE(top.value(u"properties"_s).toMap().contains(kListCount), count.isValid());
}

// The conversion stops at some depth, and reuse must agree with it about where. A change 20 levels
// below the root has to appear, and one 38 levels below has to leave the result equal.
void TestRowComponents::deepTreesAreCutLikeTheWholeConversion() {
    OrivexComponent deep = chain(40);
    const QVariantList first = componentVariants({deep}, std::nullopt);
    QCOMPARE(first, QVariantList{componentVariant(deep)});

    ConversationMessage earlier;
    earlier.viewContent = first;
    earlier.viewContentSources = {deep};
    // A change below the cut is not shown; one above it is.
    OrivexComponent* node = &deep;
    // The non-const first() copies each list that is still shared with the earlier sources before
    // stepping into it. The change is therefore made in "deep" alone, and the sources go on
    // describing the values shown before.
    for (int level = 0; level < 20; ++level)
        node = &node->subComponents.first();
    node->properties.insert(u"changed"_s, true);
    const QVariantList second = componentVariants({deep}, earlier);
    QCOMPARE(second, QVariantList{componentVariant(deep)});
    QVERIFY(second != first);

    earlier.viewContent = second;
    earlier.viewContentSources = {deep};
    // The walk starts from the root again because "deep" now shares its lists with the new
    // sources; each level has to be copied once more before anything below it is written.
    node = &deep;
    for (int level = 0; level < 38; ++level)
        node = &node->subComponents.first();
    node->properties.insert(u"changed"_s, true);
    const QVariantList third = componentVariants({deep}, earlier);
    QCOMPARE(third, QVariantList{componentVariant(deep)});
    QCOMPARE(third, second);
}

// Two kinds of earlier content that must not end up in the result: values without sources, where
// nothing says what they were made from, and a value that has an equal source but isn't a
// component map.
void TestRowComponents::handWrittenContentIsNotReused() {
    const OrivexComponent component{QUuid::createUuid(), u"marvane/richText"_s, {{u"text"_s, u"hi"_s}}, {}};
    ConversationMessage handWritten;
    handWritten.viewContent = QVariantList{QVariantMap{{u"definition"_s, u"orivex/participant"_s}}};
    QCOMPARE(componentVariants({component}, handWritten), QVariantList{componentVariant(component)});

    // Values that are not component maps are never taken for one.
    ConversationMessage odd;
    odd.viewContent = QVariantList{u"not a component"_s};
    // The source equals the component to be converted, so a match on sources alone would hand back
    // the text. The kind of the value has to be looked at too.
    odd.viewContentSources = {component};
    QCOMPARE(componentVariants({component}, odd), QVariantList{componentVariant(component)});
}

void TestRowComponents::componentsFromAlternatingBuffersKeepTheirValues_data() {
    QTest::addColumn<bool>("opaque");
    QTest::newRow("comparable properties") << false;
    QTest::newRow("properties QVariant cannot compare") << true;
}

void TestRowComponents::componentsFromAlternatingBuffersKeepTheirValues() {
    QFETCH(bool, opaque);
    // Checks the premise of the second table row: two Opaque values with the same number must
    // compare as different. If they were equal, that row would just repeat the comparable one.
    QCOMPARE_NE(QVariant::fromValue(Opaque{1}), QVariant::fromValue(Opaque{1}));
    // Two buffers used in turn, each with its own copies of the records; the
    // record being streamed is the last one.
    QList<OrivexComponent> buffers[2];
    for (int i = 0; i < 4; ++i) {
        QVariantMap properties = record(i);
        if (opaque)
            properties.insert(u"opaque"_s, QVariant::fromValue(Opaque{i}));
        buffers[0].append({QUuid::createUuid(), u"marvane/recordInfo"_s, properties, {}});
    }
    for (const OrivexComponent& kept : std::as_const(buffers[0])) {
        QVariantMap properties;
        for (auto it = kept.properties.cbegin(); it != kept.properties.cend(); ++it)
            properties.insert(it.key(), it.value());
        // The ids are the same in both buffers, but the property maps are filled entry by entry
        // and so are not shared between them. Record i of one buffer is the same record as record
        // i of the other, recognisable by sharing only within its own buffer.
        buffers[1].append({kept.id, kept.definition, properties, {}});
    }
    const QUuid listId = QUuid::createUuid();
    std::optional<ConversationMessage> shown;
    QList<QVariantList> history;
    for (int step = 0; step < 6; ++step) {
        // Even steps use the first buffer and odd steps the second, so the sources of step 2 were
        // last seen at step 0, not at step 1.
        QList<OrivexComponent>& buffer = buffers[step % 2];
        buffer.last().properties.insert(u"title"_s, u"Streamed %1"_s.arg(step));
        const OrivexComponent list{listId, u"marvane/list"_s, {}, buffer};
        ConversationMessage content;
        setViewContent(content, {list}, shown);
        QCOMPARE(content.viewContent->size(), 1);
        const QVariantMap whole = componentVariant(list);
        const QVariantMap value = content.viewContent->first().toMap();
        // The list can't be compared as a whole, because in the opaque run even equal records
        // would count as different. Definition, id, property keys and titles are checked one by
        // one instead.
        QCOMPARE(value.value(u"definition"_s), whole.value(u"definition"_s));
        QCOMPARE(value.value(u"id"_s), whole.value(u"id"_s));
        const QVariantList records = subComponentsOf(content.viewContent->first());
        QCOMPARE(records.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const QVariantMap properties = records.at(i).toMap().value(u"properties"_s).toMap();
            QCOMPARE(properties.keys(), buffer.at(i).properties.keys());
            QCOMPARE(properties.value(u"title"_s), buffer.at(i).properties.value(u"title"_s));
        }
        const QString where = u"update %1"_s.arg(step);
        // The title of the last record is new in every step, for example "Streamed 3" after
        // "Streamed 2", so its value must never be the one shown just before.
        QVERIFY(step == 0 || !mapAt(records, 3).isSharedWith(mapAt(history.last(), 3)));
        for (int i = 0; i < 3; ++i) {
            // Comparable records are recognised as soon as they were seen;
            // the others once both buffers were, by sharing alone.
            if (!opaque && step >= 1)
                QVERIFY2(mapAt(records, i).isSharedWith(mapAt(history.last(), i)), qPrintable(where));
            // Here the value is compared with the one from two steps back, when the same buffer
            // was used. It can be found again only if the values made from the other buffer's
            // predecessor are still remembered after the step in between.
            if (opaque && step >= 2)
                QVERIFY2(mapAt(records, i).isSharedWith(mapAt(history.at(step - 2), i)), qPrintable(where));
        }
        history.append(records);
        shown = content;
    }
}

void TestRowComponents::modelAppliesOnlyTheDifference_data() {
    QTest::addColumn<QVariantList>("before");
    QTest::addColumn<QVariantList>("after");
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");

    const QVariantMap a{{u"id"_s, u"a"_s}, {u"subComponents"_s, QVariantList{1, 2, 3}}};
    const QVariantMap b{{u"id"_s, u"b"_s}, {u"subComponents"_s, QVariantList{}}};
    QVariantMap aFirstChanged = a;
    aFirstChanged.insert(u"subComponents"_s, QVariantList{9, 2, 3});
    QVariantMap aOtherKey{{u"id"_s, u"a"_s}, {u"subComponentz"_s, QVariantList{1, 2, 3}}};
    // Equal to "a" but filled separately and in the other order, so the two maps have no storage
    // in common and only a comparison of their contents finds them equal.
    QVariantMap aCopy;
    aCopy.insert(u"subComponents"_s, QVariantList{1, 2, 3});
    aCopy.insert(u"id"_s, u"a"_s);

    QTest::newRow("equal, not shared")
        << QVariantList{a, b} << QVariantList{aCopy, b} << QList<int>{} << 0 << 0;
    QTest::newRow("first element of a nested list")
        << QVariantList{a, b} << QVariantList{aFirstChanged, b} << QList<int>{0} << 0 << 0;
    QTest::newRow("same size, another key")
        << QVariantList{a, b} << QVariantList{aOtherKey, b} << QList<int>{0} << 0 << 0;
    QTest::newRow("grows at the end") << QVariantList{a} << QVariantList{a, b} << QList<int>{} << 1 << 0;
    // Rows are compared by position, not matched by id: "b" moving up counts as a change of row 0
    // and a removal of row 1, not as a removal of "a".
    QTest::newRow("shrinks and changes") << QVariantList{a, b} << QVariantList{b} << QList<int>{0} << 0 << 1;
    QTest::newRow("plain values") << QVariantList{u"x"_s, 1} << QVariantList{u"x"_s, 2} << QList<int>{1} << 0
                                  << 0;
    QTest::newRow("map becomes a text") << QVariantList{a} << QVariantList{u"a"_s} << QList<int>{0} << 0 << 0;
}

void TestRowComponents::modelAppliesOnlyTheDifference() {
    QFETCH(QVariantList, before);
    QFETCH(QVariantList, after);
    QFETCH(QList<int>, changed);
    QFETCH(int, inserted);
    QFETCH(int, removed);

    MessageComponentsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setComponents(before);
    ModelSignals seen;
    // Watching begins after the first filling, so the insertions of the starting rows are not
    // counted.
    watch(&model, &model, seen);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counts(&model, &MessageComponentsModel::countChanged);

    // The return value must say whether anything changed, which includes false for equal contents
    // that are not shared.
    QCOMPARE(model.setComponents(after), !changed.isEmpty() || inserted > 0 || removed > 0);
    QCOMPARE(model.components(), after);
    QCOMPARE(seen.changed, changed);
    QCOMPARE(seen.inserted.size(), inserted > 0 ? 1 : 0);
    QCOMPARE(seen.removed.size(), removed > 0 ? 1 : 0);
    if (inserted > 0)
        QCOMPARE(seen.inserted.first(), std::make_pair(int(before.size()), int(after.size() - 1)));
    if (removed > 0)
        QCOMPARE(seen.removed.first(), std::make_pair(int(after.size()), int(before.size() - 1)));
    // A reset would also lead to the right contents, but it would throw away the state views hold
    // for every row. The changes have to arrive as row signals.
    QCOMPARE(resets.size(), 0);
    QCOMPARE(counts.size(), before.size() != after.size() ? 1 : 0);
}

namespace {

// A component value in the form the model is given, with just the id and the properties left open,
// so any difference between two cards of the same id lies in their properties.
QVariantMap cardValue(const QString& id, const QVariantMap& properties) {
    return {{u"id"_s, id},
            {u"definition"_s, u"marvane/recordInfo"_s},
            {u"properties"_s, properties},
            {u"subComponents"_s, QVariantList()}};
}

} // namespace

// Only integer counts from 0 to INT_MAX, present on both sides and with no other difference, are
// expected in place, and only in the chat row's model. The other rows each break one of these
// conditions, for example 1 << 40, which doesn't fit an int, or a title changed along with the
// count.
void TestRowComponents::countAloneIsTakenInPlace_data() {
    QTest::addColumn<bool>("chatRow");
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<QVariantMap>("after");
    QTest::addColumn<bool>("inPlace");
    const QVariantMap base = record(1);
    // Works on a copy of the base properties each time, so one table row can't alter the
    // properties of another.
    const auto with = [&base](const QString& key, const QVariant& value) {
        QVariantMap properties = base;
        properties.insert(key, value);
        return properties;
    };
    QVariantMap renamed = with(kListCount, qint64(3));
    renamed.insert(u"title"_s, u"Renamed"_s);
    QTest::newRow("count alone") << true << with(kListCount, qint64(2)) << with(kListCount, qint64(3))
                                 << true;
    QTest::newRow("count alone, int") << true << with(kListCount, 2) << with(kListCount, 3) << true;
    QTest::newRow("count and a field") << true << with(kListCount, qint64(2)) << renamed << false;
    QTest::newRow("count appears") << true << base << with(kListCount, qint64(3)) << false;
    QTest::newRow("count as text") << true << with(kListCount, u"2"_s) << with(kListCount, u"3"_s) << false;
    QTest::newRow("count as fraction") << true << with(kListCount, 2.0) << with(kListCount, 3.0) << false;
    QTest::newRow("negative count") << true << with(kListCount, qint64(2)) << with(kListCount, qint64(-1))
                                    << false;
    QTest::newRow("count past int") << true << with(kListCount, qint64(2))
                                    << with(kListCount, qint64(1) << 40) << false;
    QTest::newRow("another key") << true << with(u"viewAll"_s, false) << with(u"viewAll"_s, true) << false;
    QTest::newRow("a list view's own model")
        << false << with(kListCount, qint64(2)) << with(kListCount, qint64(3)) << false;
}

// A component whose value changed in nothing but its integer "listCount" (a
// record joining the list it is in) keeps its revision in the chat row's
// model: only its count is announced, and the model holds the new value.
void TestRowComponents::countAloneIsTakenInPlace() {
    QFETCH(bool, chatRow);
    QFETCH(QVariantMap, before);
    QFETCH(QVariantMap, after);
    QFETCH(bool, inPlace);
    MessageComponentsModel rowModel;
    ComponentListModel listModel;
    ComponentListModel& model = chatRow ? static_cast<ComponentListModel&>(rowModel) : listModel;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QVariant intro = QVariantMap{{u"id"_s, u"intro"_s}, {u"definition"_s, u"marvane/richText"_s}};
    QVERIFY(model.setComponents({intro, cardValue(u"card"_s, before)}));
    const QModelIndex card = model.index(1);
    const int revision = model.data(card, ComponentListModel::RevisionRole).toInt();

    QList<QList<int>> roles;
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&roles](const QModelIndex& first, const QModelIndex& last, const QList<int>& changed) {
                // The intro is equal in both updates, so only row 1 may be announced. A failed
                // check leaves just this handler before the roles are noted, and the size check
                // after the update then fails as well.
                QCOMPARE(first.row(), 1);
                QCOMPARE(last.row(), 1);
                roles.append(changed);
            });
    QVERIFY(model.setComponents({intro, cardValue(u"card"_s, after)}));
    QCOMPARE(roles.size(), 1);
    // In place: the item (which carries the count) and the count, nothing
    // else; otherwise the whole row.
    QCOMPARE(roles.first().contains(ComponentListModel::RevisionRole), !inPlace);
    QCOMPARE(roles.first().contains(ComponentListModel::DefinitionRole), !inPlace);
    QVERIFY(roles.first().contains(ComponentListModel::ComponentRole));
    QVERIFY(roles.first().contains(ComponentListModel::ListCountRole));
    QCOMPARE(model.data(card, ComponentListModel::RevisionRole).toInt(), inPlace ? revision : revision + 1);
    // Whatever the announcement, the model holds the new value.
    QCOMPARE(model.components().at(1).toMap().value(u"properties"_s).toMap(), after);
    const QVariant count = after.value(kListCount);
    // The count role gives a number only for an integer that fits into a non-negative int, and -1
    // otherwise: 3 gives 3, while the text "3", 3.0, -1, 1 << 40 and a missing count all give -1.
    const bool carried = (count.typeId() == QMetaType::Int || count.typeId() == QMetaType::LongLong) &&
                         count.toLongLong() >= 0 && count.toLongLong() <= INT_MAX;
    QCOMPARE(model.data(card, ComponentListModel::ListCountRole).toInt(), carried ? count.toInt() : -1);
}

// Rows changed in their count alone and rows changed otherwise are announced
// apart, in row order.
void TestRowComponents::countChangesKeepTheirOrder() {
    // All five counts go from 5 to 6 and row 2 gets a new title too. Neighbouring rows of the same
    // kind are announced as one range, so the expected order is 0 to 1 for the count, 2 as a whole
    // row, then 3 to 4 for the count.
    MessageComponentsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVariantList before;
    QVariantList after;
    for (int i = 0; i < 5; ++i) {
        QVariantMap properties = record(i);
        properties.insert(kListCount, qint64(5));
        before.append(cardValue(u"card%1"_s.arg(i), properties));
        // The card already appended keeps the count 5: it holds an implicitly shared copy of the
        // map, and this insert copies before it writes.
        properties.insert(kListCount, qint64(6));
        if (i == 2)
            properties.insert(u"title"_s, u"Changed"_s);
        after.append(cardValue(u"card%1"_s.arg(i), properties));
    }
    QVERIFY(model.setComponents(before));
    QList<std::tuple<int, int, bool>> seen;
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&seen](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                seen.append({first.row(), last.row(),
                             roles == QList<int>{ComponentListModel::ComponentRole,
                                                 ComponentListModel::ListCountRole}});
            });
    QVERIFY(model.setComponents(after));
    const QList<std::tuple<int, int, bool>> wanted{{0, 1, true}, {2, 2, false}, {3, 4, true}};
    QCOMPARE(seen, wanted);
    QCOMPARE(model.components(), after);
}

QTEST_MAIN(TestRowComponents)
#include "tst_rowcomponents.moc"
