/*
 * Fixes the rules for decoding record JSON into typed records, encoding them again and looking up
 * field values by path. Text passes through parseJSON and then a fromJson function, and bad input
 * surfaces as JSONDecodingError. In the other direction, toJson throws JSONEncodingError for
 * values JSON cannot hold. Many inputs are one of two minimal valid documents with a single member
 * set or removed, so a failing row points at one rule. The tests share only constants and helper
 * functions, so they can run in any order.
 */
#include "data/JSONDecoding.h"
#include "data/RecordRepresentations.h"
#include "data/UntypedJSON.h"
#include "support/HttpTestServer.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Orivex;

namespace {
// Malformed text makes parseJSON throw, so a typing error in test data cannot pass as an empty
// document.
QJsonValue parsed(const QByteArray& text) {
    return parseJSON(text);
}

// Uses the untyped map rules: whole numbers become qint64 and null members disappear. Text that is
// not an object gives an empty map.
QVariantMap fieldsOf(const QByteArray& text) {
    return decodeAnyDictionary(parsed(text).toObject());
}

// Builds the record directly instead of through fromJson, so the lookup tests can hold field
// entries of any shape and do not depend on the decoder. Id and type are fixed, which means two
// results differ only in the arguments passed.
OrivexRecordRepresentation representation(const QByteArray& fieldsJson,
                                          std::optional<QMap<QString, QString>> fieldmap = std::nullopt) {
    return OrivexRecordRepresentation{
        .recordId = QStringLiteral("001A"),
        .objectType = QStringLiteral("Account"),
        .iconUrl = std::nullopt,
        .iconColor = std::nullopt,
        .displayFields = {},
        .fields = fieldsOf(fieldsJson),
        .fieldmap = std::move(fieldmap),
    };
}

// Holds just the members the decoder insists on. The icon members and fieldmap are left out
// because they are optional.
const QByteArray kMinimalRepresentation =
    R"({"recordId":"001A","objectType":"Account","displayFields":[{"fieldApiName":"Name","label":"Name"}],)"
    R"("fields":{"Name":{"value":"Acme","displayValue":"Acme"}}})";

// Sets a member, or removes it when `value` is absent.
QByteArray withMember(const QByteArray& base, const QString& key, const std::optional<QJsonValue>& value) {
    // Removing a key and writing null are separate cases, because the decoders report them
    // differently: keyNotFound for the first and valueNotFound for the second. The base has to be
    // an object, since toObject turns anything else into an empty one.
    QJsonObject object = parsed(base).toObject();
    if (!value)
        object.remove(key);
    else
        object.insert(key, *value);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Leaves out recordTypeInfo, which is optional, but keeps an empty childRelationships, which is
// required.
const QByteArray kMinimalUIAPIRecord =
    R"({"apiName":"Account","childRelationships":{},"eTag":"e1","weakEtag":17,"id":"001A",)"
    R"("fields":{"Name":{"value":"Acme","displayValue":null}}})";
} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestRecordModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fieldPathWalk_data();
    void fieldPathWalk();
    void mappedFieldReturnsWholeEntry();
    void emptyFieldmapBehavesLikeAbsent();
    void representationDecoding_data();
    void representationDecoding();
    void representationDecodesTolerantMembers();
    void representationEncodingWritesNulls();
    void representationEncodingFailsOnInvalidFieldValue();
    void representationRoundTrip();
    void equalityIgnoresFields();
    void fieldValueKinds_data();
    void fieldValueKinds();
    void fieldValueOfNonObjectFails();
    void uiapiRecordDecoding_data();
    void uiapiRecordDecoding();
    void childCollectionsHoldKitFormRecords();
    void recordTypeInfoCoding();
    void listDisplayColumnCoding();
    void fixtureRecordsDecode();
    void decodingErrorsNameTheirPath();
};

// A path is a list of field names joined by dots. Each name is looked up among the current fields,
// and when the entry's value is a related record the next name is looked up in that record's own
// fields. An invalid QVariant means nothing was found.
void TestRecordModels::fieldPathWalk_data() {
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("expected");

    const QByteArray acme = R"({"Name":{"value":"Acme","displayValue":"Acme"}})";
    QTest::newRow("plain field") << acme << QStringLiteral("Name") << QVariant(QStringLiteral("Acme"));
    QTest::newRow("missing field") << acme << QStringLiteral("Phone") << QVariant();
    // A related record is recognised by the fields member inside the value, here one level below
    // Owner.
    const QByteArray owner = R"({"Owner":{"value":{"fields":{"Name":{"value":"Bob"}}}}})";
    QTest::newRow("related field") << owner << QStringLiteral("Owner.Name")
                                   << QVariant(QStringLiteral("Bob"));
    // A path that stops on a related record yields nothing, so callers never get the nested map as
    // if it were a display value.
    QTest::newRow("related record is never returned") << owner << QStringLiteral("Owner") << QVariant();
    QTest::newRow("missing related field") << owner << QStringLiteral("Owner.Phone") << QVariant();
    // Name holds plain text, so there is nothing to descend into. The walk stops there and returns
    // "Acme", ignoring Length.
    QTest::newRow("plain value ends walk early")
        << acme << QStringLiteral("Name.Length") << QVariant(QStringLiteral("Acme"));
    QTest::newRow("entry without value")
        << QByteArray(R"({"Name":{"displayValue":"Acme"}})") << QStringLiteral("Name") << QVariant();
    QTest::newRow("entry that is not a map")
        << QByteArray(R"({"Name":"Acme"})") << QStringLiteral("Name") << QVariant();
    // The path splits into "Owner", "" and "Name". The empty part is looked up as a field name, is
    // not found and ends the walk without a value.
    QTest::newRow("empty parts count") << owner << QStringLiteral("Owner..Name") << QVariant();
    QTest::newRow("integer value") << QByteArray(R"({"Employees":{"value":1200}})")
                                   << QStringLiteral("Employees") << QVariant::fromValue<qint64>(1200);
    // Only the fields member marks a related record, so this address map is an ordinary value and
    // comes back whole.
    QTest::newRow("map value without fields is returned")
        << QByteArray(R"({"Address":{"value":{"city":"Paris"}}})") << QStringLiteral("Address")
        << QVariant(QVariantMap{{QStringLiteral("city"), QStringLiteral("Paris")}});
}

void TestRecordModels::fieldPathWalk() {
    QFETCH(QByteArray, fields);
    QFETCH(QString, path);
    QFETCH(QVariant, expected);
    QCOMPARE(representation(fields).getValueForFieldAPI(path), expected);
}

// Covers both outcomes of the mapped lookup. A name found in the fieldmap gives the complete entry
// of its target, while any other name is treated as a field path and gives just the value.
void TestRecordModels::mappedFieldReturnsWholeEntry() {
    const auto record =
        representation(R"({"Name":{"value":"Acme"}})",
                       QMap<QString, QString>{{QStringLiteral("title"), QStringLiteral("Name")}});
    // "title" maps to "Name", so the result is the map holding value, not the bare text "Acme".
    QCOMPARE(record.getValueForMappedField(QStringLiteral("title")),
             QVariant(QVariantMap{{QStringLiteral("value"), QStringLiteral("Acme")}}));
    // "Name" is a target in the fieldmap but not a key, so this call takes the path lookup.
    QCOMPARE(record.getValueForMappedField(QStringLiteral("Name")), QVariant(QStringLiteral("Acme")));

    // The mapping leads to "Title", which the record does not have, and the result is an invalid
    // QVariant instead of an error.
    const auto dangling =
        representation(R"({"Name":{"value":"Acme"}})",
                       QMap<QString, QString>{{QStringLiteral("title"), QStringLiteral("Title")}});
    QVERIFY(!dangling.getValueForMappedField(QStringLiteral("title")).isValid());
}

// With an empty map no name can be translated, so the lookup must go by path, just as it does when
// the fieldmap is absent.
void TestRecordModels::emptyFieldmapBehavesLikeAbsent() {
    const auto record = representation(R"({"Name":{"value":"Acme"}})", QMap<QString, QString>{});
    QCOMPARE(record.getValueForMappedField(QStringLiteral("Name")), QVariant(QStringLiteral("Acme")));
}

// The error kind travels as an int so that -1 can stand for no error. It is compared only when
// decoding throws.
void TestRecordModels::representationDecoding_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("kind");

    const int none = -1;
    QTest::newRow("minimal") << kMinimalRepresentation << true << none;
    QTest::newRow("no displayFields")
        << withMember(kMinimalRepresentation, QStringLiteral("displayFields"), std::nullopt) << false
        << int(JSONDecodingError::Kind::keyNotFound);
    // Null is present but holds nothing, so it is reported as valueNotFound; the next row removes
    // the key and gets keyNotFound.
    QTest::newRow("fields null") << withMember(kMinimalRepresentation, QStringLiteral("fields"),
                                               QJsonValue(QJsonValue::Null))
                                 << false << int(JSONDecodingError::Kind::valueNotFound);
    QTest::newRow("fields missing") << withMember(kMinimalRepresentation, QStringLiteral("fields"),
                                                  std::nullopt)
                                    << false << int(JSONDecodingError::Kind::keyNotFound);
    QTest::newRow("fields is a list")
        << withMember(kMinimalRepresentation, QStringLiteral("fields"), QJsonArray()) << false
        << int(JSONDecodingError::Kind::typeMismatch);
    QTest::newRow("recordId is a number") << withMember(kMinimalRepresentation, QStringLiteral("recordId"), 5)
                                          << false << int(JSONDecodingError::Kind::typeMismatch);
    // The list itself is valid, but an element lacks a required member, and that one failure
    // rejects the whole document.
    QTest::newRow("column without label")
        << withMember(kMinimalRepresentation, QStringLiteral("displayFields"),
                      parsed(R"([{"fieldApiName":"Name"}])"))
        << false << int(JSONDecodingError::Kind::keyNotFound);
    QTest::newRow("top level is an array")
        << QByteArray("[]") << false << int(JSONDecodingError::Kind::typeMismatch);
}

void TestRecordModels::representationDecoding() {
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(int, kind);
    // One body serves good and bad rows. If decoding returns, the row must be marked ok, and if it
    // throws, the row must not be. Only JSONDecodingError is caught, so any other exception type
    // fails the test.
    try {
        const auto record = OrivexRecordRepresentation::fromJson(parsed(json));
        QVERIFY(ok);
        QCOMPARE(record.recordId, QStringLiteral("001A"));
        // Checked before first() is called, which requires a list that is not empty.
        QCOMPARE(record.displayFields.size(), 1);
        QCOMPARE(record.displayFields.first().fieldApiName, QStringLiteral("Name"));
        QCOMPARE(record.getValueForFieldAPI(QStringLiteral("Name")), QVariant(QStringLiteral("Acme")));
    } catch (const JSONDecodingError& error) {
        // Puts the decoder's own description in the failure message when a good row is rejected.
        QVERIFY2(!ok, qPrintable(error.localizedDescription()));
        QCOMPARE(int(error.kind()), kind);
    }
}

// Some optional members forgive a wrong type: the bad member is dropped and the record still
// decodes. A required member such as recordId fails instead.
void TestRecordModels::representationDecodesTolerantMembers() {
    QByteArray text = withMember(kMinimalRepresentation, QStringLiteral("iconUrl"), 5);
    text = withMember(text, QStringLiteral("iconColor"), QStringLiteral("747E96"));
    // A single value that is not text discards the whole fieldmap, including the valid title
    // entry.
    text = withMember(text, QStringLiteral("fieldmap"), parsed(R"({"title":"Name","n":3})"));
    const auto record = OrivexRecordRepresentation::fromJson(parsed(text));
    QVERIFY(!record.iconUrl);
    QCOMPARE(record.iconColor, std::optional<QString>(QStringLiteral("747E96")));
    QVERIFY(!record.fieldmap);

    // The same title entry without the number beside it is kept, which shows that the number
    // caused the loss above.
    const auto mapped = OrivexRecordRepresentation::fromJson(parsed(
        withMember(kMinimalRepresentation, QStringLiteral("fieldmap"), parsed(R"({"title":"Name"})"))));
    QVERIFY(mapped.fieldmap);
    QCOMPARE(mapped.fieldmap->value(QStringLiteral("title")), QStringLiteral("Name"));
}

// Absent optional members are written as explicit nulls, not left out. A missing key would read as
// undefined, for which isNull is false, so the isNull checks also prove that the keys are there.
void TestRecordModels::representationEncodingWritesNulls() {
    const auto record = OrivexRecordRepresentation::fromJson(parsed(kMinimalRepresentation));
    const QJsonObject encoded = record.toJson();
    QVERIFY(encoded.contains(QStringLiteral("iconUrl")));
    QVERIFY(encoded.value(QStringLiteral("iconUrl")).isNull());
    QVERIFY(encoded.value(QStringLiteral("iconColor")).isNull());
    QVERIFY(encoded.value(QStringLiteral("fieldmap")).isNull());
    QCOMPARE(encoded.value(QStringLiteral("displayFields")).toArray().size(), 1);
    QCOMPARE(encoded.value(QStringLiteral("fields"))
                 .toObject()
                 .value(QStringLiteral("Name"))
                 .toObject()
                 .value(QStringLiteral("value"))
                 .toString(),
             QStringLiteral("Acme"));
}

// The fields map can hold any QVariant, so an unsuitable value is noticed only when the record is
// encoded.
void TestRecordModels::representationEncodingFailsOnInvalidFieldValue() {
    auto record = OrivexRecordRepresentation::fromJson(parsed(kMinimalRepresentation));
    record.fields.insert(QStringLiteral("When"), QDateTime::currentDateTimeUtc());
    try {
        (void)record.toJson();
        // Reached only if nothing was thrown, which would mean the date had been accepted.
        QFAIL("encoding a date must fail");
    } catch (const JSONEncodingError& error) {
        QCOMPARE(error.debugDescription(), QStringLiteral("Invalid JSON value"));
        // The last key of the path names the offending field, so the caller can tell which value
        // broke the encoding.
        QCOMPARE(error.codingPath().last().stringValue, QStringLiteral("When"));
    }
}

// Encodes a record with a related record, a fieldmap and an icon, and expects decoding to give all
// of it back.
void TestRecordModels::representationRoundTrip() {
    auto record =
        representation(R"({"Owner":{"value":{"fields":{"Name":{"value":"Bob"}}},"displayValue":"Bob"}})",
                       QMap<QString, QString>{{QStringLiteral("owner"), QStringLiteral("Owner")}});
    record.iconUrl = QStringLiteral("https://example.com/icon.png");
    record.displayFields = {{.fieldApiName = QStringLiteral("Owner"), .label = QStringLiteral("Owner")}};
    const auto again = OrivexRecordRepresentation::fromJson(record.toJson());
    QCOMPARE(again, record);
    // Equality leaves the fields out, so they have to be compared separately or their loss would
    // go unnoticed.
    QCOMPARE(again.fields, record.fields);
    QCOMPARE(again.fieldmap, record.fieldmap);
    QCOMPARE(again.getValueForFieldAPI(QStringLiteral("Owner.Name")), QVariant(QStringLiteral("Bob")));
}

// Two records with different field values are still equal, while a different icon colour or object
// type makes them unequal. Code that must notice changed values has to compare fields itself.
void TestRecordModels::equalityIgnoresFields() {
    const auto a = representation(R"({"Name":{"value":"Acme"}})");
    const auto b = representation(R"({"Name":{"value":"Other"}})");
    QVERIFY(a == b);
    auto c = a;
    c.iconColor = QStringLiteral("747E96");
    QVERIFY(!(a == c));
    auto d = a;
    d.objectType = QStringLiteral("Contact");
    QVERIFY(!(a == d));
}

// An invalid QVariant in an expected column stands for a value that is null or missing, or for a
// display value that is not set.
void TestRecordModels::fieldValueKinds_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("displayValue");

    QTest::newRow("integer") << QByteArray(R"({"value":12})") << QVariant::fromValue<qint64>(12)
                             << QVariant();
    QTest::newRow("double") << QByteArray(R"({"value":12.5})") << QVariant(12.5) << QVariant();
    // Text made of digits is not read as a number.
    QTest::newRow("digit string stays text")
        << QByteArray(R"({"value":"12","displayValue":"12"})") << QVariant(QStringLiteral("12"))
        << QVariant(QStringLiteral("12"));
    QTest::newRow("boolean") << QByteArray(R"({"value":true})") << QVariant(true) << QVariant();
    QTest::newRow("related record")
        << QByteArray(R"({"value":{"fields":{"Name":{"value":"Bob"}}}})")
        << QVariant(
               QVariantMap{{QStringLiteral("fields"),
                            QVariantMap{{QStringLiteral("Name"),
                                         QVariantMap{{QStringLiteral("value"), QStringLiteral("Bob")}}}}}})
        << QVariant();
    // Numbers inside a list become doubles even when whole, so 1 is expected as 1.0, while the
    // same number directly under value would be an integer.
    QTest::newRow("list") << QByteArray(R"({"value":[1,"a"]})")
                          << QVariant(QVariantList{1.0, QStringLiteral("a")}) << QVariant();
    QTest::newRow("null value") << QByteArray(R"({"value":null,"displayValue":"x"})") << QVariant()
                                << QVariant(QStringLiteral("x"));
    // A display value that is not text is treated as absent, and the value beside it is
    // unaffected.
    QTest::newRow("tolerant display value")
        << QByteArray(R"({"value":"a","displayValue":7})") << QVariant(QStringLiteral("a")) << QVariant();
    // Neither member is required, so an empty object is a valid field with nothing in it.
    QTest::newRow("empty object") << QByteArray("{}") << QVariant() << QVariant();
}

void TestRecordModels::fieldValueKinds() {
    QFETCH(QByteArray, json);
    QFETCH(QVariant, value);
    QFETCH(QVariant, displayValue);
    const auto field = OrivexUIAPIFieldValues::fromJson(parsed(json));
    QCOMPARE(field.value, value);
    // QVariant treats equal numbers of different types as equal, so 12 as qint64 would match 12.0.
    // Comparing the type ids catches a wrong number type.
    QCOMPARE(field.value.typeId(), value.typeId());
    QCOMPARE(field.displayValue ? QVariant(*field.displayValue) : QVariant(), displayValue);
}

// The members may be missing, but the entry itself must be an object.
void TestRecordModels::fieldValueOfNonObjectFails() {
    QVERIFY_THROWS_EXCEPTION(JSONDecodingError, OrivexUIAPIFieldValues::fromJson(parsed("\"text\"")));
}

// This decoder is stricter than the one for OrivexRecordRepresentation: optional text of the wrong
// type is rejected, not dropped.
void TestRecordModels::uiapiRecordDecoding_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");

    QTest::newRow("minimal") << kMinimalUIAPIRecord << true;
    // The tag must be a JSON number with a whole value, so both "17" and 1.5 are refused.
    QTest::newRow("weakEtag as text")
        << withMember(kMinimalUIAPIRecord, QStringLiteral("weakEtag"), QStringLiteral("17")) << false;
    QTest::newRow("weakEtag fractional")
        << withMember(kMinimalUIAPIRecord, QStringLiteral("weakEtag"), 1.5) << false;
    // Null counts as absent here, but an object that is present must be complete, as the next row
    // shows.
    QTest::newRow("recordTypeInfo null")
        << withMember(kMinimalUIAPIRecord, QStringLiteral("recordTypeInfo"), QJsonValue(QJsonValue::Null))
        << true;
    QTest::newRow("recordTypeInfo incomplete")
        << withMember(kMinimalUIAPIRecord, QStringLiteral("recordTypeInfo"), parsed(R"({"available":true})"))
        << false;
    QTest::newRow("no childRelationships")
        << withMember(kMinimalUIAPIRecord, QStringLiteral("childRelationships"), std::nullopt) << false;
    QTest::newRow("optional text of wrong type")
        << withMember(kMinimalUIAPIRecord, QStringLiteral("lastModifiedDate"), 5) << false;
    QTest::newRow("field value not an object")
        << withMember(kMinimalUIAPIRecord, QStringLiteral("fields"), parsed(R"({"Name":"Acme"})")) << false;
    // Child records must have the members of OrivexRecordRepresentation, such as recordId and
    // objectType. This one has apiName and id instead, so the parent record fails with it.
    QTest::newRow("UI-API form child records")
        << withMember(kMinimalUIAPIRecord, QStringLiteral("childRelationships"),
                      parsed(R"({"Contacts":{"count":1,"currentPageToken":"0","currentPageUrl":"/x",)"
                             R"("records":[{"apiName":"Contact","id":"003A","fields":{}}]}})"))
        << false;
}

// Only acceptance is checked for the bad rows, not the kind of error.
void TestRecordModels::uiapiRecordDecoding() {
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    try {
        const auto record = OrivexUIAPIRecord::fromJson(parsed(json));
        QVERIFY(ok);
        QCOMPARE(record.id, QStringLiteral("001A"));
        QCOMPARE(record.weakEtag, qint64(17));
        QVERIFY(!record.recordTypeInfo);
        QCOMPARE(record.fields.value(QStringLiteral("Name")).value, QVariant(QStringLiteral("Acme")));
    } catch (const JSONDecodingError& error) {
        QVERIFY2(!ok, qPrintable(error.localizedDescription()));
    }
}

// Uses the child record form that the decoder accepts and reads a field through the path lookup,
// which shows that children are OrivexRecordRepresentation objects.
void TestRecordModels::childCollectionsHoldKitFormRecords() {
    const QByteArray text = withMember(
        kMinimalUIAPIRecord, QStringLiteral("childRelationships"),
        parsed(R"({"Contacts":{"count":1,"currentPageToken":"0","currentPageUrl":"/c","nextPageUrl":null,)"
               R"("records":[{"recordId":"003A","objectType":"Contact","displayFields":[],)"
               R"("fields":{"Name":{"value":"Jane"}}}]}})"));
    const auto record = OrivexUIAPIRecord::fromJson(parsed(text));
    const auto contacts = record.childRelationships.value(QStringLiteral("Contacts"));
    QCOMPARE(contacts.count, qint64(1));
    QVERIFY(!contacts.nextPageUrl);
    QCOMPARE(contacts.records.size(), 1);
    QCOMPARE(contacts.records.first().getValueForFieldAPI(QStringLiteral("Name")),
             QVariant(QStringLiteral("Jane")));
}

void TestRecordModels::recordTypeInfoCoding() {
    const OrivexUIAPIRecordTypeInfo info{.available = true,
                                         .defaultRecordTypeMapping = false,
                                         .master = true,
                                         .name = QStringLiteral("Master"),
                                         .recordTypeId = std::nullopt};
    const QJsonObject encoded = info.toJson();
    // An absent recordTypeId is left out, not written as null, so four of the five members remain.
    // OrivexRecordRepresentation does the opposite with its optional members.
    QVERIFY(!encoded.contains(QStringLiteral("recordTypeId")));
    QCOMPARE(encoded.size(), 4);
    const auto decoded = OrivexUIAPIRecordTypeInfo::fromJson(encoded);
    QCOMPARE(decoded.name, info.name);
    QCOMPARE(decoded.master, true);
    QCOMPARE(decoded.defaultRecordTypeMapping, false);

    auto withId = info;
    withId.recordTypeId = QStringLiteral("012A");
    QCOMPARE(OrivexUIAPIRecordTypeInfo::fromJson(withId.toJson()).recordTypeId, withId.recordTypeId);
    // The number 1 is not accepted where a boolean is required.
    QVERIFY_THROWS_EXCEPTION(JSONDecodingError, OrivexUIAPIRecordTypeInfo::fromJson(
                                                    parsed(R"({"available":1,"defaultRecordTypeMapping":)"
                                                           R"(true,"master":true,"name":"M"})")));
}

void TestRecordModels::listDisplayColumnCoding() {
    // The unknown member x is ignored when read and does not come back when the column is written,
    // so two members remain.
    const auto column =
        OrivexListDisplayColumn::fromJson(parsed(R"({"fieldApiName":"Phone","label":"Phone","x":1})"));
    QCOMPARE(column.fieldApiName, QStringLiteral("Phone"));
    const QJsonObject encoded = column.toJson();
    QCOMPARE(encoded.size(), 2);
    QCOMPARE(encoded.value(QStringLiteral("label")).toString(), QStringLiteral("Phone"));
    // The label is required: leaving it out and setting it to null both fail.
    QVERIFY_THROWS_EXCEPTION(JSONDecodingError,
                             OrivexListDisplayColumn::fromJson(parsed(R"({"fieldApiName":"Phone"})")));
    QVERIFY_THROWS_EXCEPTION(JSONDecodingError, OrivexListDisplayColumn::fromJson(
                                                    parsed(R"({"fieldApiName":"Phone","label":null})")));
}

// Decodes the bundled mock records, so a change to those files or to the decoder that breaks their
// agreement shows up here.
void TestRecordModels::fixtureRecordsDecode() {
    const auto account = OrivexUIAPIRecord::fromJson(
        parsed(readKitResource(QStringLiteral("mockdata/Record_001xx000003DGb2AAG.json"))));
    QCOMPARE(account.apiName, QStringLiteral("Account"));
    // The amount is whole and sits directly under value, so it decodes as an integer; the fraction
    // in 140000.5 below makes that one a double.
    QCOMPARE(account.fields.value(QStringLiteral("AnnualRevenue")).value,
             QVariant::fromValue<qint64>(12500000));
    QCOMPARE(account.fields.value(QStringLiteral("AnnualRevenue")).displayValue,
             std::optional<QString>(QStringLiteral("$12,500,000")));
    // The owner is a related record, so its value is a nested map and not text.
    const QVariantMap owner = account.fields.value(QStringLiteral("Owner")).value.toMap();
    QCOMPARE(owner.value(QStringLiteral("apiName")), QVariant(QStringLiteral("User")));

    const auto deal = OrivexUIAPIRecord::fromJson(
        parsed(readKitResource(QStringLiteral("mockdata/Record_006xx000001a2b3AAA.json"))));
    QCOMPARE(deal.fields.value(QStringLiteral("Amount")).value, QVariant(140000.5));
}

void TestRecordModels::decodingErrorsNameTheirPath() {
    // Name is valid and only Phone is wrong, so the reported path must single out Phone.
    const QByteArray text = withMember(kMinimalUIAPIRecord, QStringLiteral("fields"),
                                       parsed(R"({"Name":{"value":"Acme"},"Phone":[]})"));
    try {
        (void)OrivexUIAPIRecord::fromJson(parsed(text));
        QFAIL("a field value that is a list must fail");
    } catch (const JSONDecodingError& error) {
        QCOMPARE(error.kind(), JSONDecodingError::Kind::typeMismatch);
        // The path runs from the outermost member inwards. Decoding errors hold it as plain
        // strings, while encoding errors hold key objects.
        QCOMPARE(error.codingPath(), (QStringList{QStringLiteral("fields"), QStringLiteral("Phone")}));
    }
    // A syntax error is reported with the same exception type as a wrong structure, so one handler
    // covers both.
    QVERIFY_THROWS_EXCEPTION(JSONDecodingError, parseJSON("{not json"));
}

QTEST_GUILESS_MAIN(TestRecordModels)
#include "tst_recordmodels.moc"
