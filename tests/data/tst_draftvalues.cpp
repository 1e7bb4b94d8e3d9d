/*
 * Checks that RecordInfoDataProvider answers a single-record request from the draft map it was
 * built with, passes layout, object info and query requests on to the provider it wraps, and
 * refuses requests by object type itself. Each test puts a ScriptedDataProvider underneath, wraps
 * it and runs the returned task to its end with awaitTask. The scripted provider notes what
 * reaches it in `calls`, so an empty list shows that the wrapper settled the request alone, and a
 * filled one shows which arguments came through.
 */
#include "ScriptedDataProvider.h"

#include "data/RecordInfoDataProvider.h"
#include "support/Await.h"

#include <QtTest>

using namespace Orivex;

namespace {
const QVariantMap kDraft{
    {u"Id"_s, u"001A"_s},
    {u"Name"_s, u"Acme"_s},
    {u"Phone"_s, QVariantMap{{u"value"_s, u"555"_s}, {u"displayValue"_s, u"(555)"_s}}},
};
} // namespace

class TestDraftValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersRecordFromDraftValues_data();
    void answersRecordFromDraftValues();
    void forwardsOtherRequestsUnchanged();
    void forwardsErrorsUnchanged();
    void recordsByObjectTypeAreNotImplemented();
};

void TestDraftValues::answersRecordFromDraftValues_data() {
    QTest::addColumn<QVariantMap>("draft");
    QTest::newRow("all draft values, Id included") << kDraft;
    // Without a draft the wrapper still has to answer: fields is empty, and recordId can only come
    // from the argument, since there is no Id entry to take it from.
    QTest::newRow("no draft values") << QVariantMap{};
}

void TestDraftValues::answersRecordFromDraftValues() {
    QFETCH(QVariantMap, draft);
    auto wrapped = std::make_shared<ScriptedDataProvider>();
    RecordInfoDataProvider provider(wrapped, draft);

    const OrivexRecordRepresentation record = awaitTask(
        provider.record(u"Account"_s, u"001A"_s, {u"Name"_s}, OrivexCachePolicy::networkOnly, u"T1"_s));

    QCOMPARE(record.recordId, u"001A"_s);
    QCOMPARE(record.objectType, u"Account"_s);
    // The caller asked for Name alone, yet the whole draft comes back: three entries in the first
    // row, nested Phone map included, and none in the second.
    QCOMPARE(record.fields, draft);
    QVERIFY(!record.iconUrl);
    QVERIFY(!record.iconColor);
    QVERIFY(record.displayFields.isEmpty());
    QVERIFY(!record.fieldmap);
    // networkOnly in the request does not send it to the wrapped provider.
    QVERIFY(wrapped->calls.isEmpty());
}

void TestDraftValues::forwardsOtherRequestsUnchanged() {
    auto wrapped = std::make_shared<ScriptedDataProvider>();
    wrapped->uiRecords.insert(u"001xx000003DGb2AAG"_s, fixtureRecord(u"001xx000003DGb2AAG"_s));
    wrapped->uiObjectInfos = {fixtureObjectInfo(u"Account"_s)};
    wrapped->objectReps.insert(
        u"Account"_s, OrivexObjectRepresentation{
                          u"Account"_s, u"Account"_s, u"Accounts"_s, std::nullopt, std::nullopt, {}});
    RecordInfoDataProvider provider(wrapped, kDraft);
    const auto policy = OrivexCachePolicy::staleWhileRevalidate;
    const std::optional<QString> txn = u"T9"_s;

    const auto records = awaitTask(
        provider.recordsForLayoutType(u"Compact"_s, {u"001xx000003DGb2AAG"_s},
                                      QList<OrivexAccessMode>{OrivexAccessMode::Edit}, policy, txn));
    const auto objectInfo = awaitTask(provider.objectInfo(u"Account"_s, policy, txn));
    // Case has no scripted object info. The result of size 1 shows that the wrapper adds nothing
    // for the gap, while `ids` below shows that both names were passed on.
    const auto objectInfos = awaitTask(provider.objectInfos({u"Account"_s, u"Case"_s}, policy, txn));
    const auto answer = awaitTask(
        provider.query(OrivexQueryData{u"Opportunity"_s, {}, 10, std::nullopt, std::nullopt}, policy, txn));

    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].apiName, u"Account"_s);
    QCOMPARE(objectInfo.labelPlural, u"Accounts"_s);
    QCOMPARE(objectInfos.size(), 1);
    QCOMPARE(answer.value(u"answered"_s).toBool(), true);

    QCOMPARE(wrapped->calls.size(), 4);
    // Each request was awaited before the next began, so the indexes follow the order above: 0
    // layout records, 1 objectInfo, 2 objectInfos, 3 query.
    QCOMPARE(wrapped->calls[0].operation, u"recordsForLayoutType"_s);
    QCOMPARE(wrapped->calls[0].objectType, u"Compact"_s);
    QCOMPARE(wrapped->calls[0].modes, std::optional(QList<OrivexAccessMode>{OrivexAccessMode::Edit}));
    QCOMPARE(wrapped->calls[1].operation, u"objectInfo"_s);
    QCOMPARE(wrapped->calls[2].ids, (QStringList{u"Account"_s, u"Case"_s}));
    QCOMPARE(wrapped->calls[3].objectType, u"Opportunity"_s);
    for (const auto& call : wrapped->calls) {
        QCOMPARE(call.cachePolicy, policy);
        QCOMPARE(call.transactionId, txn);
    }
}

void TestDraftValues::forwardsErrorsUnchanged() {
    auto wrapped = std::make_shared<ScriptedDataProvider>();
    wrapped->failing.insert(u"objectInfo"_s);
    RecordInfoDataProvider provider(wrapped, kDraft);
    try {
        awaitTask(provider.objectInfo(u"Account"_s, OrivexCachePolicy::cacheAndNetwork, std::nullopt));
        QFAIL("the wrapped provider's error should reach the caller");
    } catch (const Kestrin::GenericError& error) {
        // The text carries the operation name put into `failing`, so the error is the scripted
        // one, with neither message nor code replaced on the way.
        QCOMPARE(error.localizedDescription(), u"scripted failure of objectInfo"_s);
        QCOMPARE(error.code(), 500);
    }

    // A layout record request reaches the wrapped provider, which here has no
    // implementation of its own.
    try {
        awaitTask(provider.recordForLayoutType(u"Full"_s, u"001A"_s, {}, OrivexCachePolicy::cacheAndNetwork,
                                               std::nullopt));
        QFAIL("expected NotImplemented from the wrapped provider");
    } catch (const OrivexDataProviderError& error) {
        QCOMPARE(error.error(), OrivexDataProviderErrors::NotImplemented);
    }
}

void TestDraftValues::recordsByObjectTypeAreNotImplemented() {
    auto wrapped = std::make_shared<ScriptedDataProvider>();
    RecordInfoDataProvider provider(wrapped, kDraft);
    try {
        awaitTask(provider.recordsForObjectType(u"Account"_s, {u"001A"_s}, {u"Name"_s},
                                                OrivexCachePolicy::cacheAndNetwork, std::nullopt));
        QFAIL("expected NotImplemented");
    } catch (const OrivexDataProviderError& error) {
        QCOMPARE(error.error(), OrivexDataProviderErrors::NotImplemented);
    }
    // The same error kind came from the wrapped provider for layout records; here no call arrives
    // there, so the wrapper raises it itself.
    QVERIFY(wrapped->calls.isEmpty());
}

QTEST_GUILESS_MAIN(TestDraftValues)
#include "tst_draftvalues.moc"
