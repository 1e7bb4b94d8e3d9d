/*
 * Exercises a view model that turns a record id and a data provider into display rows and a
 * loading state. Tests fill a ScriptedDataProvider with records, object descriptions and names of
 * calls that must fail, and do so before building the model, because its constructor starts the
 * lookup. The event loop then runs until the state leaves Loading, after which state, rows and the
 * provider's recorded calls are compared. A full lookup asks for the record first and then for the
 * description of its type. The static loadObjectType needs no model and answers through a
 * callback.
 */
#include "ScriptedDataProvider.h"

#include "data/OrivexRecordLinkViewModel.h"
#include "support/Await.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace Orivex;

namespace {

// Both ids need a fixture record: the tests expect the first to decode as a Contact and the second
// as an Account.
const QString kContactId = u"003xx000004TmiQAAS"_s;
const QString kAccountId = u"001xx000003DGb2AAG"_s;

// Complete and Error both end the wait, so callers still have to check which one was reached. The
// state is polled instead of waiting for a signal, so a load that has already finished counts too.
bool settle(const OrivexRecordLinkViewModel& model) {
    return spinUntil([&] { return model.loadingState() != OrivexLoadingState::Loading; });
}

} // namespace

class TestRecordLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsRowsOfNonNameNonReferenceFields();
    void rowTextAndReferenceFromTheValue();
    void noDescriptionCompletesWithoutRows();
    void failuresEndInTheErrorState_data();
    void failuresEndInTheErrorState();
    void nothingToLookUpCompletesAtOnce_data();
    void nothingToLookUpCompletesAtOnce();
    void loadsObjectType_data();
    void loadsObjectType();
    void modelDestroyedDuringLookupIsLeftAlone();
};

void TestRecordLink::buildsRowsOfNonNameNonReferenceFields() {
    auto provider = std::make_shared<ScriptedDataProvider>();
    provider->uiRecords.insert(kContactId, fixtureRecord(kContactId));
    provider->uiObjectInfos = {fixtureObjectInfo(u"Contact"_s)};

    OrivexRecordLinkViewModel model(kContactId, provider);
    // Attached while the state is still Loading, so the single change counted below is the step
    // from Loading to Complete.
    QSignalSpy stateSpy(&model, &OrivexRecordLinkViewModel::loadingStateChanged);
    QCOMPARE(model.loadingState(), OrivexLoadingState::Loading);
    QVERIFY(settle(model));

    QCOMPARE(model.loadingState(), OrivexLoadingState::Complete);
    // Reads the state by property name as well, which also needs the property to carry the enum
    // type.
    QCOMPARE(model.property("loadingState").value<OrivexLoadingState>(), OrivexLoadingState::Complete);
    QCOMPARE(stateSpy.count(), 1);
    const FieldInfoMap fields = model.fields();
    // FirstName and LastName are the name fields, AccountId is a reference,
    // Account is not described.
    QCOMPARE(fields.keys(), (QStringList{u"Email"_s, u"Id"_s, u"Name"_s, u"Phone"_s, u"Title"_s}));
    const FieldInfo email = fields.value(u"Email"_s);
    // The label comes from the object description, while the display value comes from the record.
    QCOMPARE(email.label, fixtureObjectInfo(u"Contact"_s).fields.value(u"Email"_s).label);
    QCOMPARE(email.displayValue, u"jane.doe@acme.example"_s);
    QCOMPARE(email.dataType, u"Email"_s);
    QVERIFY(!email.isReference);
    // Through the property, each row is itself a map, so a field is reached by two lookups: field
    // name, then member name.
    QCOMPARE(model.property("fields").toMap().value(u"Phone"_s).toMap().value(u"displayValue"_s).toString(),
             u"(415) 555-0101"_s);

    const auto layout = provider->callsOf(u"recordsForLayoutType"_s);
    QCOMPARE(layout.size(), 1);
    QCOMPARE(layout[0].objectType, u"Compact"_s);
    QCOMPARE(layout[0].ids, QStringList{kContactId});
    QCOMPARE(layout[0].modes, std::optional(QList<OrivexAccessMode>{OrivexAccessMode::View}));
    QCOMPARE(layout[0].cachePolicy, OrivexCachePolicy::cacheAndNetwork);
    QVERIFY(!layout[0].transactionId);
    // The description is requested once, for the type named by the record that came back.
    const auto infos = provider->callsOf(u"objectInfos"_s);
    QCOMPARE(infos.size(), 1);
    QCOMPARE(infos[0].ids, QStringList{u"Contact"_s});
}

void TestRecordLink::rowTextAndReferenceFromTheValue() {
    // Starts from a good record and overwrites single fields, so each one shows a different
    // pairing of value and display value.
    OrivexUIAPIRecord record = fixtureRecord(kAccountId);
    record.fields[u"Website"_s] = OrivexUIAPIFieldValues{std::nullopt, qint64(5)};
    record.fields[u"Industry"_s] =
        OrivexUIAPIFieldValues{std::nullopt, QVariantMap{{u"apiName"_s, u"Sector"_s}}};
    // With neither a value nor a display value there is nothing to show, so this field must get no
    // row at all.
    record.fields[u"Phone"_s] = OrivexUIAPIFieldValues{std::nullopt, QVariant()};
    record.fields[u"NumberOfEmployees"_s] = OrivexUIAPIFieldValues{u""_s, qint64(1200)};
    // The apiName here is a number, so the field still counts as a reference but its type stays
    // unset.
    record.fields[u"AnnualRevenue"_s] = OrivexUIAPIFieldValues{std::nullopt, QVariantMap{{u"apiName"_s, 3}}};
    auto provider = std::make_shared<ScriptedDataProvider>();
    provider->uiRecords.insert(kAccountId, record);
    provider->uiObjectInfos = {fixtureObjectInfo(u"Account"_s)};

    OrivexRecordLinkViewModel model(kAccountId, provider);
    QVERIFY(settle(model));

    const FieldInfoMap fields = model.fields();
    QVERIFY(!fields.contains(u"Phone"_s)); // neither value nor display value
    QVERIFY(!fields.contains(u"Name"_s));  // name field
    // A raw value is not turned into text: 5 without a display value gives an empty string, not
    // "5".
    QCOMPARE(fields.value(u"Website"_s).displayValue, QString());
    QVERIFY(!fields.value(u"Website"_s).isReference);
    QCOMPARE(fields.value(u"NumberOfEmployees"_s).displayValue, QString());
    QCOMPARE(fields.value(u"Industry"_s).displayValue, QString());
    // The map value alone makes this a reference, although the description calls the field a
    // Picklist.
    QVERIFY(fields.value(u"Industry"_s).isReference);
    QCOMPARE(fields.value(u"Industry"_s).referenceObjectType, std::optional<QString>(u"Sector"_s));
    QVERIFY(fields.value(u"AnnualRevenue"_s).isReference);
    QVERIFY(!fields.value(u"AnnualRevenue"_s).referenceObjectType);
    QCOMPARE(fields.value(u"Industry"_s).label, u"Industry"_s);
    QCOMPARE(fields.value(u"Industry"_s).dataType, u"Picklist"_s);
}

// A missing description is not an error: the load completes, but no rows can be built and
// fieldsChanged is not emitted.
void TestRecordLink::noDescriptionCompletesWithoutRows() {
    auto provider = std::make_shared<ScriptedDataProvider>();
    provider->uiRecords.insert(kAccountId, fixtureRecord(kAccountId));

    OrivexRecordLinkViewModel model(kAccountId, provider);
    QSignalSpy fieldsSpy(&model, &OrivexRecordLinkViewModel::fieldsChanged);
    QVERIFY(settle(model));

    QCOMPARE(model.loadingState(), OrivexLoadingState::Complete);
    QVERIFY(model.fields().isEmpty());
    QCOMPARE(fieldsSpy.count(), 0);
}

// The failing column names the provider call that must fail, and an empty string means none does.
// An answer without the record counts as a failure, unlike an answer without a description.
void TestRecordLink::failuresEndInTheErrorState_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("hasRecord");
    QTest::newRow("record request fails") << u"recordsForLayoutType"_s << true;
    QTest::newRow("no record in the answer") << QString() << false;
    QTest::newRow("description request fails") << u"objectInfos"_s << true;
}

void TestRecordLink::failuresEndInTheErrorState() {
    QFETCH(QString, failing);
    QFETCH(bool, hasRecord);
    auto provider = std::make_shared<ScriptedDataProvider>();
    if (hasRecord)
        provider->uiRecords.insert(kAccountId, fixtureRecord(kAccountId));
    // Scripted for every row, so a missing description cannot be what shapes the outcome.
    provider->uiObjectInfos = {fixtureObjectInfo(u"Account"_s)};
    if (!failing.isEmpty())
        provider->failing.insert(failing);

    OrivexRecordLinkViewModel model(kAccountId, provider);
    QVERIFY(settle(model));

    QCOMPARE(model.loadingState(), OrivexLoadingState::Error);
    QVERIFY(model.fields().isEmpty());
}

void TestRecordLink::nothingToLookUpCompletesAtOnce_data() {
    QTest::addColumn<bool>("withProvider");
    QTest::addColumn<bool>("withId");
    QTest::newRow("no provider") << false << true;
    QTest::newRow("no record id") << true << false;
}

void TestRecordLink::nothingToLookUpCompletesAtOnce() {
    QFETCH(bool, withProvider);
    QFETCH(bool, withId);
    auto provider = std::make_shared<ScriptedDataProvider>();
    OrivexRecordLinkViewModel model(withId ? std::optional(kAccountId) : std::nullopt,
                                    withProvider ? provider : nullptr);
    // Read without running the event loop: the state must already be Complete when the constructor
    // returns.
    QCOMPARE(model.loadingState(), OrivexLoadingState::Complete);
    // This matters for the row without an id, where the model does hold the provider and must
    // still leave it alone.
    QVERIFY(provider->calls.isEmpty());
}

// An empty expected type stands for the error result.
void TestRecordLink::loadsObjectType_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("hasRecord");
    QTest::addColumn<QString>("expected");
    QTest::newRow("found") << QString() << true << u"Account"_s;
    QTest::newRow("empty answer") << QString() << false << QString();
    QTest::newRow("provider fails") << u"recordsForLayoutType"_s << true << QString();
}

void TestRecordLink::loadsObjectType() {
    QFETCH(QString, failing);
    QFETCH(bool, hasRecord);
    QFETCH(QString, expected);
    auto provider = std::make_shared<ScriptedDataProvider>();
    // No object description is scripted, so the type has to come from the record itself.
    if (hasRecord)
        provider->uiRecords.insert(kAccountId, fixtureRecord(kAccountId));
    if (!failing.isEmpty())
        provider->failing.insert(failing);

    QList<OrivexRecordLinkViewModel::ObjectTypeResult> results;
    // The callback writes to a local list by reference, so the task has to be finished before this
    // function returns.
    awaitTask(OrivexRecordLinkViewModel::loadObjectType(
        kAccountId, provider,
        [&](OrivexRecordLinkViewModel::ObjectTypeResult result) { results.append(result); }));

    // Success and failure alike must call back exactly once.
    QCOMPARE(results.size(), 1);
    if (expected.isEmpty()) {
        QVERIFY(std::holds_alternative<RecordLinkError>(results[0]));
        QCOMPARE(std::get<RecordLinkError>(results[0]), RecordLinkError::unableToLoadRecord);
    } else {
        QCOMPARE(std::get<QString>(results[0]), expected);
    }
}

void TestRecordLink::modelDestroyedDuringLookupIsLeftAlone() {
    auto provider = std::make_shared<ScriptedDataProvider>();
    provider->uiRecords.insert(kAccountId, fixtureRecord(kAccountId));
    provider->uiObjectInfos = {fixtureObjectInfo(u"Account"_s)};
    // Held by a raw pointer so that it can be destroyed at a chosen moment, before the event loop
    // has run.
    auto* model = new OrivexRecordLinkViewModel(kAccountId, provider);
    delete model;
    // Every call the load made has been answered.
    QTRY_COMPARE(provider->releasedCalls, int(provider->calls.size()));
    QCOMPARE(provider->callsOf(u"recordsForLayoutType"_s).size(), 1);
    // The second request would follow the record's answer, so its absence shows that the lookup
    // stops once the model is gone.
    QVERIFY(provider->callsOf(u"objectInfos"_s).isEmpty());
}

// A core application supplies the event loop, and no GUI is needed. The moc include must follow
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestRecordLink)
#include "tst_recordlink.moc"
