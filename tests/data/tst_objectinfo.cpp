/*
 * Checks how JSON replies are decoded into typed models, written back as JSON and turned into a
 * simpler summary, and which malformed replies are refused. Most tests take a valid document,
 * either a mock resource or an inline constant, change one spot in it and decode the result with a
 * model's fromJson. Refusal shows up as a JSONDecodingError, so table-driven tests pair an
 * expected outcome with a try block. The tests share helpers and constants but no mutable state,
 * so they do not depend on the order in which they run.
 */
#include "data/JSONDecoding.h"
#include "data/ObjectInfoModels.h"
#include "data/UIAPIReplyModels.h"
#include "data/UntypedJSON.h"
#include "support/HttpTestServer.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Orivex;

namespace {
// The file name is relative to the mockdata folder of the kit's resources. toObject() turns a root
// that is not an object into an empty object, so a bad fixture surfaces later as missing keys.
QJsonObject fixture(const QString& name) {
    return parseJSON(readKitResource(QStringLiteral("mockdata/") + name)).toObject();
}

QJsonObject parsedObject(const QByteArray& text) {
    return parseJSON(text).toObject();
}

// A value in a nested object, addressed by a path of keys.
QJsonObject edited(QJsonObject root, const QStringList& path, const std::optional<QJsonValue>& value) {
    // The path needs at least one key, because first() is not valid on an empty list. At the last
    // key, nullopt deletes the entry, while a JSON null is written as a real null; the tables rely
    // on that difference.
    if (path.size() == 1) {
        if (value)
            root.insert(path.first(), *value);
        else
            root.remove(path.first());
        return root;
    }
    // The nested object is a copy, so the changed version has to be inserted back at each level.
    // For themeInfo/color with nullopt, the inner call returns themeInfo without color and this
    // line stores it in the root. A missing or non-object step on the way counts as an empty
    // object and is thereby created.
    root.insert(path.first(), edited(root.value(path.first()).toObject(), path.mid(1), value));
    return root;
}

// Holds exactly the 14 keys that decoding as OrivexUIAPIObjectInfo needs here and no optional
// ones. encodingWritesRequiredKeysOnly counts them, so adding a key here changes that test too.
const QByteArray kMinimalObjectInfo =
    R"({"apiName":"Thing__c","childRelationships":[],"custom":true,"deletable":false,"fields":{},)"
    R"("label":"Thing","labelPlural":"Things","layoutable":true,"mruEnabled":false,"nameFields":[],)"
    R"("queryable":true,"recordTypeInfos":{},"searchable":false,"updateable":true})";

// A shorter shape meant for UIAPIObjectRepresentation. It would not decode as
// OrivexUIAPIObjectInfo, whose fields require compound, for example. OwnerId carries a reference
// with two name fields so that the summary test can follow nested lists.
const QByteArray kObjectInfoReply =
    R"({"apiName":"Account","label":"Account","labelPlural":"Accounts",)"
    R"("fields":{"Name":{"apiName":"Name","dataType":"String","label":"Account Name","reference":false,)"
    R"("referenceToInfos":[]},"OwnerId":{"apiName":"OwnerId","dataType":"Reference","label":"Owner ID",)"
    R"("reference":true,"referenceToInfos":[{"apiName":"User","nameFields":["FirstName","LastName"]}]}},)"
    R"("nameFields":["Name"],"themeInfo":{"color":"7F8DE1","iconUrl":"https://example.com/account.png"}})";
} // namespace

// Qt Test finds the tests through the private slots. A slot whose name ends in _data fills the
// table for the slot of the same name without the suffix, which then runs once per row.
class TestObjectInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixturesDecode();
    void objectInfoEdgeCases_data();
    void objectInfoEdgeCases();
    void optionalValuesStayAbsent();
    void encodingWritesRequiredKeysOnly();
    void fullRoundTrip();
    void fieldKeyMayDifferFromApiName();
    void objectInfoReplyDecoding_data();
    void objectInfoReplyDecoding();
    void summaryFromReply();
    void summaryWithoutFields();
    void recordLayoutReply();
    void batchReply_data();
    void batchReply();
    void graphQLReply_data();
    void graphQLReply();
    void graphQLValueKinds();
    void graphQLDeepNestingIsBounded();
};

void TestObjectInfo::fixturesDecode() {
    for (const QString& type :
         {QStringLiteral("Account"), QStringLiteral("Contact"), QStringLiteral("Opportunity")}) {
        const QJsonObject json = fixture(type + QStringLiteral("_Info.json"));
        const auto info = OrivexUIAPIObjectInfo::fromJson(json);
        QCOMPARE(info.apiName, type);
        QVERIFY(info.themeInfo);
        QVERIFY(!info.fields.isEmpty());
        // The same file is also a valid object-information reply.
        const auto reply = UIAPIObjectRepresentation::fromJson(json);
        // Equal counts show that neither model drops a field the other keeps. The field map is
        // optional in the reply model, hence the dereference.
        QCOMPARE(reply.fields->size(), info.fields.size());
    }
    const auto account = OrivexUIAPIObjectInfo::fromJson(fixture(QStringLiteral("Account_Info.json")));
    const auto owner = account.fields.value(QStringLiteral("OwnerId"));
    QVERIFY(owner.reference);
    // The list is optional in this model, and first() needs it to be non-empty; the Account
    // fixture supplies both for OwnerId.
    QCOMPARE(owner.referenceToInfos->first().apiName, QStringLiteral("User"));
    QCOMPARE(account.childRelationships.size(), 2);
    QCOMPARE(account.recordTypeInfos.first().name, QStringLiteral("Master"));
    QCOMPARE(account.themeInfo->color, QStringLiteral("7F8DE1"));
}

// Each row changes one place in the Account fixture. When remove is true the value column is
// ignored, and kind and errorPath matter just for rows where ok is false.
void TestObjectInfo::objectInfoEdgeCases_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("errorPath");

    const QStringList name{QStringLiteral("fields"), QStringLiteral("Name")};
    // Placeholder for rows that decode, where no error kind is compared. The kinds travel through
    // the table as int and are cast the same way in the test.
    const int none = -1;
    const auto key = int(JSONDecodingError::Kind::keyNotFound);
    const auto type = int(JSONDecodingError::Kind::typeMismatch);
    const auto null = int(JSONDecodingError::Kind::valueNotFound);

    // An absent theme and a null theme, in the next row, both decode to an empty optional.
    QTest::newRow("no themeInfo") << QStringList{QStringLiteral("themeInfo")} << QJsonValue() << true << true
                                  << none << QStringList{};
    QTest::newRow("null themeInfo") << QStringList{QStringLiteral("themeInfo")}
                                    << QJsonValue(QJsonValue::Null) << false << true << none << QStringList{};
    // The theme is optional as a whole but strict once present: a missing color fails the entire
    // decode, and the error path names both levels.
    QTest::newRow("themeInfo without color")
        << QStringList{QStringLiteral("themeInfo"), QStringLiteral("color")} << QJsonValue() << true << false
        << key << QStringList{QStringLiteral("themeInfo"), QStringLiteral("color")};
    QTest::newRow("field without compound")
        << name + QStringList{QStringLiteral("compound")} << QJsonValue() << true << false << key
        << name + QStringList{QStringLiteral("compound")};
    // Numbers in quotes are not converted, so "80" is a type mismatch and not a length of 80.
    QTest::newRow("length as string")
        << name + QStringList{QStringLiteral("length")} << QJsonValue(QStringLiteral("80")) << false << false
        << type << name + QStringList{QStringLiteral("length")};
    // Likewise 0 does not pass for false.
    QTest::newRow("required as 0") << name + QStringList{QStringLiteral("required")} << QJsonValue(0) << false
                                   << false << type << name + QStringList{QStringLiteral("required")};
    // A required key that is present but null is reported as valueNotFound, distinct from a key
    // that is missing.
    QTest::newRow("dataType null") << name + QStringList{QStringLiteral("dataType")}
                                   << QJsonValue(QJsonValue::Null) << false << false << null
                                   << name + QStringList{QStringLiteral("dataType")};
    // createable may be left out, as optionalValuesStayAbsent shows, yet a value of the wrong type
    // is an error and is not treated as absent.
    QTest::newRow("createable of wrong type")
        << name + QStringList{QStringLiteral("createable")} << QJsonValue(QStringLiteral("yes")) << false
        << false << type << name + QStringList{QStringLiteral("createable")};
    QTest::newRow("no nameFields") << QStringList{QStringLiteral("nameFields")} << QJsonValue() << true
                                   << false << key << QStringList{QStringLiteral("nameFields")};
    // Keys the model does not know are ignored, so a server can add some without breaking
    // decoding.
    QTest::newRow("unknown keys everywhere")
        << name + QStringList{QStringLiteral("somethingNew")}
        << QJsonValue(QJsonObject{{QStringLiteral("x"), 1}}) << false << true << none << QStringList{};
}

void TestObjectInfo::objectInfoEdgeCases() {
    QFETCH(QStringList, path);
    QFETCH(QJsonValue, value);
    QFETCH(bool, remove);
    QFETCH(bool, ok);
    QFETCH(int, kind);
    QFETCH(QStringList, errorPath);
    const QJsonObject json = edited(fixture(QStringLiteral("Account_Info.json")), path,
                                    remove ? std::nullopt : std::optional<QJsonValue>(value));
    try {
        const auto info = OrivexUIAPIObjectInfo::fromJson(json);
        // Reached when nothing was thrown, so a row that expects an error fails here.
        QVERIFY(ok);
        // Among the rows that get this far, those starting with themeInfo removed it or set it to
        // null, so the theme has to be empty.
        if (path.first() == QLatin1String("themeInfo"))
            QVERIFY(!info.themeInfo);
    } catch (const JSONDecodingError& error) {
        QVERIFY2(!ok, qPrintable(error.localizedDescription()));
        QCOMPARE(int(error.kind()), kind);
        // The path includes the offending key itself, even when that key is missing: fields, Name,
        // compound.
        QCOMPARE(error.codingPath(), errorPath);
    }
}

// Absent, empty and false must stay three different things. The same field is decoded first
// without the two optional keys and then with an empty list and a false.
void TestObjectInfo::optionalValuesStayAbsent() {
    QJsonObject field = fixture(QStringLiteral("Account_Info.json"))
                            .value(QStringLiteral("fields"))
                            .toObject()
                            .value(QStringLiteral("Name"))
                            .toObject();
    field.remove(QStringLiteral("referenceToInfos"));
    field.remove(QStringLiteral("createable"));
    const auto bare = OrivexUIAPIFields::fromJson(field);
    QVERIFY(!bare.referenceToInfos);
    QVERIFY(!bare.createable);

    field.insert(QStringLiteral("referenceToInfos"), QJsonArray());
    field.insert(QStringLiteral("createable"), false);
    const auto empty = OrivexUIAPIFields::fromJson(field);
    QVERIFY(empty.referenceToInfos);
    QVERIFY(empty.referenceToInfos->isEmpty());
    // Comparing with an optional that holds false rules out an empty optional, which a plain
    // negation would let through.
    QCOMPARE(empty.createable, std::optional<bool>(false));

    // An empty junctionIdListNames is accepted, but leaving the key out, as in the object below,
    // throws.
    const auto relationship = OrivexUIAPIChildRelationship::fromJson(
        parsedObject(R"({"childObjectApiName":"Contact","fieldName":"AccountId","junctionIdListNames":[],)"
                     R"("junctionReferenceTo":[],"relationshipName":"Contacts"})"));
    QVERIFY(relationship.junctionIdListNames.isEmpty());
    QVERIFY_THROWS_EXCEPTION(
        JSONDecodingError,
        OrivexUIAPIChildRelationship::fromJson(parsedObject(
            R"({"childObjectApiName":"Contact","fieldName":"AccountId","junctionReferenceTo":[],"relationshipName":"C"})")));
}

void TestObjectInfo::encodingWritesRequiredKeysOnly() {
    const auto info = OrivexUIAPIObjectInfo::fromJson(parsedObject(kMinimalObjectInfo));
    QVERIFY(!info.themeInfo);
    QVERIFY(!info.createable);
    const QJsonObject encoded = info.toJson();
    // The count equals the keys of kMinimalObjectInfo. Writing absent optionals as null would push
    // it above 14.
    QCOMPARE(encoded.size(), 14);
    const auto again = OrivexUIAPIObjectInfo::fromJson(encoded);
    QCOMPARE(again.apiName, info.apiName);
    QCOMPARE(again.custom, true);
    // False flags must be written out as well; skipping them would make the second decode fail on
    // a required key.
    QCOMPARE(again.deletable, false);
    QCOMPARE(again.mruEnabled, false);
    QVERIFY(!again.keyPrefix);
    QVERIFY(!again.compactLayoutable);
}

void TestObjectInfo::fullRoundTrip() {
    const QJsonObject source = fixture(QStringLiteral("Contact_Info.json"));
    const auto info = OrivexUIAPIObjectInfo::fromJson(source);
    const QJsonObject encoded = info.toJson();
    const auto again = OrivexUIAPIObjectInfo::fromJson(encoded);
    // The second encoding is compared with the first and not with the fixture, since unknown keys
    // and nulls do not survive the first decode.
    QCOMPARE(again.toJson(), encoded);
    // Every key the fixture has that the model names survives with its value
    // (nulls are absent values and are not written).
    const QJsonObject sourceName =
        source.value(QStringLiteral("fields")).toObject().value(QStringLiteral("Name")).toObject();
    const QJsonObject encodedName =
        encoded.value(QStringLiteral("fields")).toObject().value(QStringLiteral("Name")).toObject();
    // Walks the encoded keys, so an altered value fails, and so does an invented key, because
    // looking it up in the source gives an undefined value.
    for (auto it = encodedName.begin(); it != encodedName.end(); ++it)
        QCOMPARE(it.value(), sourceName.value(it.key()));
    QVERIFY(!encodedName.contains(QStringLiteral("maskType")));
    // The prefix has to remain text. toString() returns an empty string for a JSON number, and a
    // number would lose the leading zeros.
    QCOMPARE(encoded.value(QStringLiteral("keyPrefix")).toString(), QStringLiteral("003"));
}

// The map is keyed by the JSON key, not by the apiName inside the field. The Name field is stored
// under Alias, has to be found there, and still reports Name.
void TestObjectInfo::fieldKeyMayDifferFromApiName() {
    const QJsonObject nameField = fixture(QStringLiteral("Account_Info.json"))
                                      .value(QStringLiteral("fields"))
                                      .toObject()
                                      .value(QStringLiteral("Name"))
                                      .toObject();
    const QJsonObject json = edited(parsedObject(kMinimalObjectInfo), {QStringLiteral("fields")},
                                    QJsonObject{{QStringLiteral("Alias"), nameField}});
    const auto info = OrivexUIAPIObjectInfo::fromJson(json);
    QCOMPARE(info.fields.value(QStringLiteral("Alias")).apiName, QStringLiteral("Name"));
}

// Rows for the reply model, whose rules differ from those in objectInfoEdgeCases_data. The test
// looks just at success or failure, so there are no columns for the error kind or path.
void TestObjectInfo::objectInfoReplyDecoding_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("ok");

    // Writes the label the document already has, which leaves it unchanged and serves as the
    // baseline.
    QTest::newRow("complete") << QStringList{QStringLiteral("label")} << QJsonValue(QStringLiteral("Account"))
                              << false << true;
    // Null is accepted for fields, but the empty list in the next row is not: it is the wrong
    // type, not an empty map.
    QTest::newRow("fields null") << QStringList{QStringLiteral("fields")} << QJsonValue(QJsonValue::Null)
                                 << false << true;
    QTest::newRow("fields as a list")
        << QStringList{QStringLiteral("fields")} << QJsonValue(QJsonArray()) << false << false;
    // The theme is required here, whereas OrivexUIAPIObjectInfo accepts a document without one.
    QTest::newRow("no themeInfo") << QStringList{QStringLiteral("themeInfo")} << QJsonValue() << true
                                  << false;
    QTest::newRow("iconUrl null") << QStringList{QStringLiteral("themeInfo"), QStringLiteral("iconUrl")}
                                  << QJsonValue(QJsonValue::Null) << false << false;
    QTest::newRow("color missing") << QStringList{QStringLiteral("themeInfo"), QStringLiteral("color")}
                                   << QJsonValue() << true << false;
    // Also stricter than OrivexUIAPIFields, where this list is optional.
    QTest::newRow("field without referenceToInfos")
        << QStringList{QStringLiteral("fields"), QStringLiteral("Name"), QStringLiteral("referenceToInfos")}
        << QJsonValue() << true << false;
    // Here the reply model is the lenient one: OrivexUIAPIObjectInfo refuses a document without
    // nameFields.
    QTest::newRow("nameFields absent")
        << QStringList{QStringLiteral("nameFields")} << QJsonValue() << true << true;
}

void TestObjectInfo::objectInfoReplyDecoding() {
    QFETCH(QStringList, path);
    QFETCH(QJsonValue, value);
    QFETCH(bool, remove);
    QFETCH(bool, ok);
    const QJsonObject json = edited(parsedObject(kObjectInfoReply), path,
                                    remove ? std::nullopt : std::optional<QJsonValue>(value));
    try {
        const auto reply = UIAPIObjectRepresentation::fromJson(json);
        QVERIFY(ok);
        QCOMPARE(reply.apiName, QStringLiteral("Account"));
    } catch (const JSONDecodingError& error) {
        QVERIFY2(!ok, qPrintable(error.localizedDescription()));
    }
}

void TestObjectInfo::summaryFromReply() {
    const auto reply = UIAPIObjectRepresentation::fromJson(parsedObject(kObjectInfoReply));
    // Encoding, decoding and encoding again must give the same JSON, so nothing the model writes
    // is lost when it is read back.
    QCOMPARE(UIAPIObjectRepresentation::fromJson(reply.toJson()).toJson(), reply.toJson());

    // The summary renames and flattens: apiName becomes objectType, and the theme's color becomes
    // iconColor. The checks below follow each value to its new place.
    const OrivexObjectRepresentation summary = reply.makeObjectRepresentation();
    QCOMPARE(summary.objectType, QStringLiteral("Account"));
    QCOMPARE(summary.labelPlural, QStringLiteral("Accounts"));
    QVERIFY(summary.fields);
    const auto owner = summary.fields->value(QStringLiteral("OwnerId"));
    QCOMPARE(owner.dataType, QStringLiteral("Reference"));
    QVERIFY(owner.reference);
    QCOMPARE(owner.referenceToInfos.size(), 1);
    QCOMPARE(owner.referenceToInfos.first().nameFields,
             (QStringList{QStringLiteral("FirstName"), QStringLiteral("LastName")}));
    QCOMPARE(summary.nameFields, std::optional<QStringList>(QStringList{QStringLiteral("Name")}));
    QCOMPARE(summary.theme.iconUrl,
             std::optional<QString>(QStringLiteral("https://example.com/account.png")));
    QCOMPARE(summary.theme.iconColor, QStringLiteral("7F8DE1"));
    // The reply has no source for a fallback image, so the conversion leaves it empty.
    QVERIFY(!summary.theme.fallbackImage);
}

void TestObjectInfo::summaryWithoutFields() {
    QJsonObject json = parsedObject(kObjectInfoReply);
    json.remove(QStringLiteral("fields"));
    json.remove(QStringLiteral("nameFields"));
    // The two removed keys end up differently. Missing fields become a present but empty map, so
    // callers can iterate without a check, while missing nameFields stay an empty optional.
    const auto summary = UIAPIObjectRepresentation::fromJson(json).makeObjectRepresentation();
    QVERIFY(summary.fields);
    QVERIFY(summary.fields->isEmpty());
    QVERIFY(!summary.nameFields);
}

// Records are keyed by their id and object descriptions by type name. Just Account gets a
// description although a Contact record is included, so decoding does not demand one for each
// record type.
void TestObjectInfo::recordLayoutReply() {
    QJsonObject records;
    records.insert(QStringLiteral("001xx000003DGb2AAG"),
                   fixture(QStringLiteral("Record_001xx000003DGb2AAG.json")));
    records.insert(QStringLiteral("003xx000004TmiQAAS"),
                   fixture(QStringLiteral("Record_003xx000004TmiQAAS.json")));
    QJsonObject infos;
    infos.insert(QStringLiteral("Account"), fixture(QStringLiteral("Account_Info.json")));
    const QJsonObject reply{{QStringLiteral("records"), records},
                            {QStringLiteral("objectInfos"), infos},
                            {QStringLiteral("layouts"), QJsonObject()}};
    const auto response = UIAPIResponse::fromJson(reply);
    QCOMPARE(response.records.size(), 2);
    QCOMPARE(response.records.value(QStringLiteral("003xx000004TmiQAAS")).apiName, QStringLiteral("Contact"));
    QCOMPARE(response.objectInfos.size(), 1);

    // QJsonObject has value semantics, so removing the key from this copy leaves reply as it was.
    // The absent key must throw, even with valid records.
    QJsonObject withoutInfos = reply;
    withoutInfos.remove(QStringLiteral("objectInfos"));
    QVERIFY_THROWS_EXCEPTION(JSONDecodingError, UIAPIResponse::fromJson(withoutInfos));
}

void TestObjectInfo::batchReply_data() {
    QTest::addColumn<QJsonArray>("statuses"); // each a status code or null (absent)
    QTest::addColumn<QStringList>("kept");

    // Stands for a missing statusCode inside the table; batchReply leaves the key out of the entry
    // instead of writing null.
    const QJsonValue absent(QJsonValue::Null);
    QTest::newRow("200, none, 200") << QJsonArray{200, absent, 200}
                                    << QStringList{QStringLiteral("Account"), QStringLiteral("Opportunity")};
    // The Contact result would decode well, so it is the 404 alone that keeps it out of the
    // expected names.
    QTest::newRow("404 with decodable result")
        << QJsonArray{200, 404, 200} << QStringList{QStringLiteral("Account"), QStringLiteral("Opportunity")};
    QTest::newRow("all kept") << QJsonArray{200, 200, 200}
                              << QStringList{QStringLiteral("Account"), QStringLiteral("Contact"),
                                             QStringLiteral("Opportunity")};
}

void TestObjectInfo::batchReply() {
    QFETCH(QJsonArray, statuses);
    QFETCH(QStringList, kept);
    const QStringList types{QStringLiteral("Account"), QStringLiteral("Contact"),
                            QStringLiteral("Opportunity")};
    QJsonArray results;
    // Pairs each type with the status at the same index. For 200, none, 200 the Contact entry gets
    // no statusCode, and the names kept are Account and Opportunity.
    for (int i = 0; i < types.size(); ++i) {
        QJsonObject entry{{QStringLiteral("result"), fixture(types.at(i) + QStringLiteral("_Info.json"))}};
        if (!statuses.at(i).isNull())
            entry.insert(QStringLiteral("statusCode"), statuses.at(i));
        results.append(entry);
    }
    const auto response =
        UIAPIObjectInfosResponse::fromJson(QJsonObject{{QStringLiteral("results"), results}});
    // Decoding keeps all three entries whatever their status; the filtering happens in the loop
    // below.
    QCOMPARE(response.results.size(), 3);
    QStringList names;
    for (const auto& entry : response.results) {
        // An entry without a status is skipped as well. The presence check has to come first, as
        // dereferencing an empty optional is undefined.
        if (entry.statusCode && *entry.statusCode == 200)
            names.append(entry.result.apiName);
    }
    QCOMPARE(names, kept);
    // In the row without a second status, the value must be an empty optional and not some default
    // number. Other rows pass this line trivially.
    QVERIFY(statuses.at(1).isNull() ? !response.results.at(1).statusCode.has_value() : true);
}

void TestObjectInfo::graphQLReply_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("members");

    // A query that is a number, missing or null gives an empty response without an error. The
    // levels above it are strict: a null or missing data, or a uiapi that is a list, throws.
    QTest::newRow("query is a number") << QByteArray(R"({"data":{"uiapi":{"query":5}}})") << true << 0;
    QTest::newRow("no query") << QByteArray(R"({"data":{"uiapi":{}}})") << true << 0;
    QTest::newRow("query null") << QByteArray(R"({"data":{"uiapi":{"query":null}}})") << true << 0;
    QTest::newRow("data null") << QByteArray(R"({"data":null})") << false << 0;
    QTest::newRow("only errors") << QByteArray(R"({"errors":[]})") << false << 0;
    QTest::newRow("uiapi a list") << QByteArray(R"({"data":{"uiapi":[]}})") << false << 0;
    // Members are counted whatever their type, so Account and the plain number x make two.
    QTest::newRow("connection") << QByteArray(
                                       R"({"data":{"uiapi":{"query":{"Account":{"edges":[]},"x":1}}}})")
                                << true << 2;
}

void TestObjectInfo::graphQLReply() {
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(int, members);
    try {
        const auto reply = GraphQLResponse::fromJson(parseJSON(json));
        QVERIFY(ok);
        // Counts the direct members of query. Rows that expect an error never compare their
        // members value.
        QCOMPARE(reply.response.size(), members);
    } catch (const JSONDecodingError& error) {
        QVERIFY2(!ok, qPrintable(error.localizedDescription()));
    }
}

void TestObjectInfo::graphQLValueKinds() {
    // One value of each JSON kind, both as an object member and inside a list, to show that the
    // two routes convert alike. The errors next to the data do not make decoding fail.
    const auto reply = GraphQLResponse::fromJson(
        parseJSON(R"({"data":{"uiapi":{"query":{"A":{"t":true,"i":3,"d":3.5,"s":"x","n":null,)"
                  R"("l":[true,3,3.5,"x",null,{"k":1}]}}}},"errors":[{"message":"partial"},{}]})"));
    const QVariantMap a = reply.response.value(QStringLiteral("A")).toMap();
    // Checks the stored type, since a boolean that had turned into the number 1 would still count
    // as true.
    QCOMPARE(a.value(QStringLiteral("t")).typeId(), QMetaType::Bool);
    // Whole numbers are expected as 64-bit integers and 3.5 as a double.
    QCOMPARE(a.value(QStringLiteral("i")), QVariant::fromValue<qint64>(3));
    QCOMPARE(a.value(QStringLiteral("d")), QVariant(3.5));
    QCOMPARE(a.value(QStringLiteral("s")), QVariant(QStringLiteral("x")));
    QVERIFY(isJSONNull(a.value(QStringLiteral("n"))));
    const QVariantList list = a.value(QStringLiteral("l")).toList();
    // Null keeps its place in the list: six elements go in and six come out, with the null at
    // index 4.
    QCOMPARE(list.size(), 6);
    QCOMPARE(list.at(0).typeId(), QMetaType::Bool);
    QCOMPARE(list.at(1), QVariant::fromValue<qint64>(3));
    QCOMPARE(list.at(2), QVariant(3.5));
    QVERIFY(isJSONNull(list.at(4)));
    QCOMPARE(list.at(5).toMap().value(QStringLiteral("k")), QVariant::fromValue<qint64>(1));
    // The second error object has no message but is still counted.
    QCOMPARE(reply.errors.size(), 2);
    QCOMPARE(reply.errors.first(), QStringLiteral("partial"));
}

// Builds 400 lists inside one another, correctly closed, so the text is well-formed JSON and depth
// is the only thing unusual about it.
void TestObjectInfo::graphQLDeepNestingIsBounded() {
    QByteArray deep;
    for (int i = 0; i < 400; ++i)
        deep += "[";
    for (int i = 0; i < 400; ++i)
        deep += "]";
    const auto reply =
        GraphQLResponse::fromJson(parseJSON(R"({"data":{"uiapi":{"query":{"A":)" + deep + "}}}}"));
    // Nesting this deep yields an empty response: A is not delivered in shortened form, and an
    // exception would fail the test, as nothing here catches one.
    QVERIFY(reply.response.isEmpty());
}

// Supplies a main() that runs the tests with a core application and no GUI. The .moc include after
// it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestObjectInfo)
#include "tst_objectinfo.moc"
