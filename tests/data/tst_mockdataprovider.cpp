#include "data/JSONDecoding.h"
#include "data/MockDataProvider.h"
#include "data/UntypedJSON.h"
#include "support/Await.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QtTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

const QString kAccountId = u"001xx000003DGb2AAG"_s;
const QString kContactId = u"003xx000004TmiQAAS"_s;
const QString kOpportunityId = u"006xx000001a2b3AAA"_s;
constexpr auto kPolicy = OrivexCachePolicy::cacheAndNetwork;

template <typename T> MockDataProvider::Errors mockErrorOf(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
    } catch (const MockDataProviderError& error) {
        return error.error();
    }
    qFatal("expected a MockDataProviderError");
}

QVariant at(const QVariant& value, const QStringList& path) {
    QVariant current = value;
    for (const QString& key : path)
        current = current.toMap().value(key);
    return current;
}

} // namespace

class TestMockDataProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingRecordFile();
    void recordIsReducedToTheRequestedFields();
    void unusableRecordFilesGiveTheFallback_data();
    void unusableRecordFilesGiveTheFallback();
    void malformedRecordFileThrowsTheParseError();
    void layoutRecordCarriesOnlyIdAndType();
    void layoutRecordsSkipMissingFiles();
    void objectInfoFromFileOrEmpty();
    void objectInfosSkipMissingFiles();
    void queryAnswersOnlyOpportunity();
    void recordsByObjectTypeAreNotImplemented();
    void namesFromOutsideReadOnlyTheKitsResources_data();
    void namesFromOutsideReadOnlyTheKitsResources();
    void objectInfoFileModelIsStrict();
    void imageFallbackVariant();
    void everyShippedFileSatisfiesBothReaders();
};

void TestMockDataProvider::missingRecordFile() {
    MockDataProvider provider;
    const auto record =
        awaitTask(provider.record(u"Account"_s, u"001X"_s, {u"Name"_s}, kPolicy, std::nullopt));
    QCOMPARE(record.recordId, u"001X"_s);
    QCOMPARE(record.objectType, u"Account"_s);
    QVERIFY(record.fields.isEmpty());
    QVERIFY(!record.iconUrl && !record.iconColor && !record.fieldmap);

    QCOMPARE(mockErrorOf(provider.recordForLayoutType(u"Compact"_s, u"001X"_s, {}, kPolicy, std::nullopt)),
             MockDataProvider::Errors::mockFailure);
}

void TestMockDataProvider::recordIsReducedToTheRequestedFields() {
    MockDataProvider provider;
    const auto record = awaitTask(provider.record(
        u"Ignored"_s, kAccountId, {u"Name"_s, u"Industry"_s, u"Fax"_s}, kPolicy, std::nullopt));
    QCOMPARE(record.recordId, kAccountId);
    QCOMPARE(record.objectType, u"Account"_s);
    QCOMPARE(record.fields.keys(), (QStringList{u"Industry"_s, u"Name"_s}));
    QCOMPARE(at(record.fields, {u"Name"_s, u"value"_s}).toString(), u"Acme Corporation"_s);
    QCOMPARE(at(record.fields, {u"Industry"_s, u"displayValue"_s}).toString(), u"Manufacturing"_s);
    QCOMPARE(record.getValueForFieldAPI(u"Name"_s).toString(), u"Acme Corporation"_s);

    const auto none = awaitTask(provider.record(u"Account"_s, kAccountId, {}, kPolicy, std::nullopt));
    QVERIFY(none.fields.isEmpty());
}

void TestMockDataProvider::unusableRecordFilesGiveTheFallback_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("top-level array") << QByteArray(R"([{"id":"1","apiName":"Account","fields":{}}])");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("fields not an object") << QByteArray(R"({"id":"1","apiName":"Account","fields":[1]})");
    QTest::newRow("id not a string") << QByteArray(R"({"id":1,"apiName":"Account","fields":{}})");
    QTest::newRow("no apiName") << QByteArray(R"({"id":"1","fields":{"Name":{"value":"x"}}})");
}

void TestMockDataProvider::unusableRecordFilesGiveTheFallback() {
    QFETCH(QByteArray, bytes);
    MockDataProvider provider;
    const auto record = provider.recordRepresentation(u"Account"_s, u"001Q"_s, bytes, {u"Name"_s});
    QCOMPARE(record.recordId, u"001Q"_s);
    QCOMPARE(record.objectType, u"Account"_s);
    QVERIFY(record.fields.isEmpty());
}

void TestMockDataProvider::malformedRecordFileThrowsTheParseError() {
    MockDataProvider provider;
    try {
        provider.recordRepresentation(u"Account"_s, u"001Q"_s, QByteArray(R"({"id": "1", )"), {});
        QFAIL("expected a parse error");
    } catch (const JSONDecodingError& error) {
        QCOMPARE(error.kind(), JSONDecodingError::Kind::dataCorrupted);
    }
}

void TestMockDataProvider::layoutRecordCarriesOnlyIdAndType() {
    MockDataProvider provider;
    const auto record = awaitTask(
        provider.recordForLayoutType(u"Full"_s, kContactId, {OrivexAccessMode::View}, kPolicy, std::nullopt));
    QCOMPARE(record.recordId, kContactId);
    QCOMPARE(record.objectType, u"Contact"_s);
    QVERIFY(record.fields.isEmpty());
    QVERIFY(record.displayFields.isEmpty());
}

void TestMockDataProvider::layoutRecordsSkipMissingFiles() {
    MockDataProvider provider;
    const auto records = awaitTask(
        provider.recordsForLayoutType(u"Compact"_s, {kOpportunityId, u"001MISSING000000"_s, kAccountId},
                                      std::nullopt, kPolicy, std::nullopt));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].id, kOpportunityId);
    QCOMPARE(records[1].id, kAccountId);
    QCOMPARE(records[1].fields.value(u"AnnualRevenue"_s).displayValue,
             std::optional<QString>(u"$12,500,000"_s));

    QVERIFY(awaitTask(provider.recordsForLayoutType(u"Compact"_s, {}, std::nullopt, kPolicy, std::nullopt))
                .isEmpty());
}

void TestMockDataProvider::objectInfoFromFileOrEmpty() {
    MockDataProvider provider;
    const auto contact = awaitTask(provider.objectInfo(u"Contact"_s, kPolicy, std::nullopt));
    QCOMPARE(contact.objectType, u"Contact"_s);
    QCOMPARE(contact.label, u"Contact"_s);
    QCOMPARE(contact.labelPlural, u"Contacts"_s);
    QCOMPARE(contact.nameFields, std::optional(QStringList{u"FirstName"_s, u"LastName"_s}));
    QVERIFY(contact.fields);
    const auto account = contact.fields->value(u"AccountId"_s);
    QVERIFY(account.reference);
    QCOMPARE(account.referenceToInfos.size(), 1);
    QCOMPARE(account.referenceToInfos[0].apiName, u"Account"_s);
    QCOMPARE(contact.fields->value(u"Email"_s).dataType, u"Email"_s);
    QCOMPARE(contact.theme.iconColor, u"A094ED"_s);
    QCOMPARE(
        contact.theme.iconUrl,
        std::optional<QString>(u"https://acme.my.example.com/img/icon/t4v35/standard/contact_120.png"_s));
    QVERIFY(!contact.theme.fallbackImage);

    const auto missing = awaitTask(provider.objectInfo(u"Case"_s, kPolicy, std::nullopt));
    QCOMPARE(missing.objectType, QString());
    QCOMPARE(missing.label, QString());
    QCOMPARE(missing.labelPlural, QString());
    QVERIFY(!missing.fields);
    QVERIFY(!missing.nameFields);
    QCOMPARE(missing.theme.iconUrl, std::optional<QString>(QString()));
    QCOMPARE(missing.theme.iconColor, QString());
    QVERIFY(!missing.theme.fallbackImage);
}

void TestMockDataProvider::objectInfosSkipMissingFiles() {
    MockDataProvider provider;
    const auto infos =
        awaitTask(provider.objectInfos({u"Opportunity"_s, u"Case"_s, u"Account"_s}, kPolicy, std::nullopt));
    QCOMPARE(infos.size(), 2);
    QCOMPARE(infos[0].apiName, u"Opportunity"_s);
    QCOMPARE(infos[1].apiName, u"Account"_s);
    QCOMPARE(infos[1].themeInfo->color, u"7F8DE1"_s);
}

void TestMockDataProvider::queryAnswersOnlyOpportunity() {
    MockDataProvider provider;
    QCOMPARE(mockErrorOf(provider.query(OrivexQueryData{u"opportunity"_s, {}, 10, std::nullopt, std::nullopt},
                                        kPolicy, std::nullopt)),
             MockDataProvider::Errors::nonSupportedObjectType);

    const QVariantMap answer = awaitTask(provider.query(
        OrivexQueryData{u"Opportunity"_s, {{u"Name"_s, u"StringValue"_s}}, 1, std::nullopt, std::nullopt},
        kPolicy, std::nullopt));
    QCOMPARE(answer.keys(), (QStringList{u"data"_s, u"errors"_s}));
    QVERIFY(answer.value(u"errors"_s).toList().isEmpty());
    const QVariantList edges =
        at(answer, {u"data"_s, u"uiapi"_s, u"query"_s, u"Opportunity"_s, u"edges"_s}).toList();
    QCOMPARE(edges.size(), 3);
    QStringList ids, names, owners;
    for (const QVariant& edge : edges) {
        const QVariantMap node = edge.toMap().value(u"node"_s).toMap();
        QCOMPARE(node.value(u"ApiName"_s).toString(), u"Opportunity"_s);
        ids.append(node.value(u"Id"_s).toString());
        names.append(at(node, {u"Name"_s, u"value"_s}).toString());
        QVERIFY(node.value(u"Name"_s).toMap().contains(u"displayValue"_s));
        QVERIFY(isJSONNull(at(node, {u"Name"_s, u"displayValue"_s})));
        owners.append(at(node, {u"Owner"_s, u"DisplayValue"_s}).toString());
    }
    QCOMPARE(ids, (QStringList{u"006RN000002FzJNYA0"_s, u"006RN000002FzJOYA0"_s, u"006RN000002FzJPYA0"_s}));
    QCOMPARE(names,
             (QStringList{u"Acme - 1,200 Widgets"_s, u"Acme - 600 Widgets"_s, u"Acme - 200 Widgets"_s}));
    QVERIFY(!owners[0].isEmpty());
    QCOMPARE(owners[1], owners[0]);
    QCOMPARE(owners[2], owners[0]);
    // The answer can be written as JSON.
    QVERIFY(!encodeAnyDictionary(answer).isEmpty());
}

void TestMockDataProvider::recordsByObjectTypeAreNotImplemented() {
    MockDataProvider provider;
    try {
        awaitTask(
            provider.recordsForObjectType(u"Account"_s, {kAccountId}, {u"Name"_s}, kPolicy, std::nullopt));
        QFAIL("expected NotImplemented");
    } catch (const OrivexDataProviderError& error) {
        QCOMPARE(error.error(), OrivexDataProviderErrors::NotImplemented);
    }
}

void TestMockDataProvider::namesFromOutsideReadOnlyTheKitsResources_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << u"Account"_s << true;
    QTest::newRow("custom object") << u"My_Object__c"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("parent directory") << u"../Account_Info"_s << false;
    QTest::newRow("slash") << u"x/Account"_s << false;
    QTest::newRow("resource path") << u":/mockdata/Account"_s << false;
    QTest::newRow("dot") << u"Account_Info.json"_s << false;
    QTest::newRow("space") << u"Account Info"_s << false;
    QTest::newRow("non-ASCII digits") << u"\uFF10\uFF10\uFF11"_s << false;
    QTest::newRow("NUL") << u"Account\u0000"_s << false;
}

void TestMockDataProvider::namesFromOutsideReadOnlyTheKitsResources() {
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(MockDataProvider::isSafeResourceName(name), safe);
    if (safe)
        return;
    // An unsafe id or type is a missing file, whatever file it points at.
    MockDataProvider provider;
    QVERIFY(!MockDataProvider::readMockFile(name));
    const auto record = awaitTask(provider.record(u"Account"_s, name, {u"Name"_s}, kPolicy, std::nullopt));
    QCOMPARE(record.recordId, name);
    QVERIFY(record.fields.isEmpty());
    QCOMPARE(mockErrorOf(provider.recordForLayoutType(u"Compact"_s, name, {}, kPolicy, std::nullopt)),
             MockDataProvider::Errors::mockFailure);
    QVERIFY(awaitTask(provider.objectInfo(name, kPolicy, std::nullopt)).objectType.isEmpty());
    QVERIFY(awaitTask(provider.objectInfos({name}, kPolicy, std::nullopt)).isEmpty());
}

void TestMockDataProvider::objectInfoFileModelIsStrict() {
    const QJsonObject good = parseJSON(*MockDataProvider::readMockFile(u"Opportunity_Info"_s)).toObject();
    const auto info = MockDataProvider::ObjectInfo::fromJson(good);
    QCOMPARE(MockDataProvider::ObjectInfo::fromJson(info.toJson()).toJson(), info.toJson());
    QCOMPARE(info.toJson().keys(), (QStringList{u"apiName"_s, u"fields"_s, u"label"_s, u"labelPlural"_s,
                                                u"nameFields"_s, u"themeInfo"_s}));

    QJsonObject noTheme = good;
    noTheme.remove(u"themeInfo"_s);
    QJsonObject nullIcon = good;
    nullIcon.insert(u"themeInfo"_s, QJsonObject{{u"color"_s, u"FFFFFF"_s}, {u"iconUrl"_s, QJsonValue::Null}});
    QJsonObject fieldWithoutReferences = good;
    QJsonObject fields = good.value(u"fields"_s).toObject();
    QJsonObject name = fields.value(u"Name"_s).toObject();
    name.remove(u"referenceToInfos"_s);
    fields.insert(u"Name"_s, name);
    fieldWithoutReferences.insert(u"fields"_s, fields);
    for (const QJsonObject& bad : {noTheme, nullIcon, fieldWithoutReferences}) {
        try {
            MockDataProvider::ObjectInfo::fromJson(bad);
            QFAIL("expected a decoding error");
        } catch (const JSONDecodingError& error) {
            QVERIFY(error.kind() == JSONDecodingError::Kind::keyNotFound ||
                    error.kind() == JSONDecodingError::Kind::valueNotFound);
        }
    }
}

void TestMockDataProvider::imageFallbackVariant() {
    MockDataProvider_ImageFallback provider;
    const auto first = awaitTask(provider.objectInfo(u"Contact"_s, kPolicy, std::nullopt));
    const auto second = awaitTask(provider.objectInfo(u"Anything"_s, kPolicy, std::nullopt));
    QCOMPARE(first.objectType, u"Account"_s);
    QCOMPARE(first.label, u"Account"_s);
    QCOMPARE(first.labelPlural, u"Accounts"_s);
    QVERIFY(!first.fields && !first.nameFields);
    QVERIFY(!first.theme.iconUrl);
    QCOMPARE(first.theme.iconColor, u"747E96"_s);
    QVERIFY(first.theme.fallbackImage);
    QVERIFY(!first.theme.fallbackImage->isNull());
    QCOMPARE(first.theme.fallbackImage, second.theme.fallbackImage);
    // The rest is the plain mock provider.
    QCOMPARE(
        awaitTask(provider.record(u"Account"_s, kAccountId, {u"Name"_s}, kPolicy, std::nullopt)).recordId,
        kAccountId);
}

void TestMockDataProvider::everyShippedFileSatisfiesBothReaders() {
    QVERIFY(MockDataProvider::readMockFile(u"Account_Info"_s));
    const QStringList files = QDir(u":/mockdata"_s).entryList(QDir::Files);
    QVERIFY(files.contains(u"Account_Info.json"_s));
    int records = 0;
    for (const QString& file : files) {
        const QString name = file.chopped(5);
        const QByteArray bytes = *MockDataProvider::readMockFile(name);
        if (name.startsWith(u"Record_"_s)) {
            ++records;
            const QString id = name.mid(7);
            const auto uiRecord = OrivexUIAPIRecord::fromJson(parseJSON(bytes));
            QCOMPARE(uiRecord.id, id);
            MockDataProvider provider;
            const auto free = provider.recordRepresentation(u"X"_s, u"Y"_s, bytes, {u"Name"_s});
            QCOMPARE(free.recordId, id);
            QCOMPARE(free.objectType, uiRecord.apiName);
        } else if (name.endsWith(u"_Info"_s)) {
            const auto mock = MockDataProvider::ObjectInfo::fromJson(parseJSON(bytes));
            const auto uiInfo = OrivexUIAPIObjectInfo::fromJson(parseJSON(bytes));
            QCOMPARE(mock.apiName, name.chopped(5));
            QCOMPARE(uiInfo.apiName, mock.apiName);
        }
    }
    QVERIFY(records >= 3);
}

QTEST_GUILESS_MAIN(TestMockDataProvider)
#include "tst_mockdataprovider.moc"
