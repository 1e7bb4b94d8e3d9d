/*
 * Pins down the JSON exchanged with the type-definition service: the exact bytes of requests, the
 * decoding of replies, the error kind and path for malformed ones, and the lookups made on a
 * decoded type. Each _data slot fills a table and the slot of the same name runs once per row.
 * Replies are put together as text: one helper supplies the required members of a type, another
 * wraps it in a reply and decodes it, so a row spells out just the member it is about.
 */
#include "data/JSONDecoding.h"
#include "support/HttpTestServer.h"
#include "typemapping/TypeMappingInputRepresentation.h"
#include "typemapping/TypeMappingResponse.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Orivex;
using Response = TypeMappingResponse;

// Lets a list of this type be a table column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<Orivex::DescriptorInfo>)

namespace {
// Source and property default to absent, which the encoder treats differently from a value that is
// present.
DescriptorInfo info(const char* descriptor, std::optional<QString> source = std::nullopt,
                    std::optional<QString> property = std::nullopt) {
    return DescriptorInfo{QString::fromUtf8(descriptor), std::move(source), std::move(property)};
}

// Takes extra members as raw text without a leading comma. The comma is added only when there is
// something to add, since a trailing one would make the JSON invalid.
QByteArray minimalType(const QByteArray& extra) {
    return R"({"namespacePrefix":"c","developerName":"T","descriptor":"c__T","bundleType":"lightning__type")" +
           (extra.isEmpty() ? QByteArray() : "," + extra) + "}";
}

// Builds from the inside out: each pass wraps the text so far as the only child of a new group.
// Two levels give group, group, leaf, so there is one block more than there are levels.
QByteArray nestedBlocks(int levels) {
    QByteArray json = R"({"definition":"leaf"})";
    for (int i = 0; i < levels; ++i)
        json = R"({"definition":"marvane/group","children":[)" + json + "]}";
    return json;
}

// Decoding errors pass through to the caller. The type is returned by value, so it is copied
// before the temporary reply goes away at the end of the statement.
Response::ESType typeFrom(const QByteArray& extra) {
    return Response::decode("{\"types\":[" + minimalType(extra) + "]}").types.first();
}

// Lists the given level only and does not go down into children.
QStringList definitions(const QList<Response::BlockType>& blocks) {
    QStringList result;
    for (const auto& block : blocks)
        result.append(block.definition);
    return result;
}
} // namespace

class TestTypeFormats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestBody_data();
    void requestBody();
    void requestBodyRoundTrips();
    void descriptorInfoCoding();

    void decodesRealisticReply();
    void rejectsMalformedReplies_data();
    void rejectsMalformedReplies();
    void tolerantSchemaMembers_data();
    void tolerantSchemaMembers();
    void blockTreesKeepTheirDepthUpToTheBound();
    void encodingRoundTrips();

    void rendererDefinition_data();
    void rendererDefinition();
    void rootBlocks_data();
    void rootBlocks();
};

void TestTypeFormats::requestBody_data() {
    QTest::addColumn<QList<DescriptorInfo>>("infos");
    QTest::addColumn<bool>("usePreferred");
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QByteArray>("expected");

    // The comparison is byte for byte, so the expected text has no spaces and its members are in
    // alphabetical order. That is why this part stands between descriptor and sourceDescriptor.
    const QByteArray views =
        R"("designConfig":{"actionConfig":false,"subViewDefinitions":true,"target":"FlarionMobileMarvane"},)"
        R"("renditionConfig":{"actionConfig":false,"subViewDefinitions":true,"target":"FlarionMobileMarvane"},)"
        R"("schemaConfig":{"subSchemaDefinitions":true})";
    // The first language decides and its hyphen becomes an underscore; en-US is not used.
    QTest::newRow("source and property, fr-CA")
        << QList<DescriptorInfo>{info("D", QStringLiteral("S"), QStringLiteral("P"))} << true
        << QStringList{QStringLiteral("fr-CA"), QStringLiteral("en-US")}
        << (R"({"language":"fr_CA","typeConfigs":[{"descriptor":"D",)" + views +
            R"(,"sourceDescriptor":{"descriptor":"S","propertyName":"P"}}]})");
    // Without a language the default is en_US even when the preference is on, and an empty list is
    // still written out.
    QTest::newRow("empty list, no languages") << QList<DescriptorInfo>{} << true << QStringList{}
                                              << QByteArray(R"({"language":"en_US","typeConfigs":[]})");
    // In a request the property lives inside sourceDescriptor, as propertyName. Without a source
    // there is no object to hold it.
    QTest::newRow("property without source is dropped")
        << QList<DescriptorInfo>{info("D", std::nullopt, QStringLiteral("P"))} << true
        << QStringList{QStringLiteral("de")}
        << (R"({"language":"de","typeConfigs":[{"descriptor":"D",)" + views + "}]}");
    QTest::newRow("source without property") << QList<DescriptorInfo>{info("D", QStringLiteral("S"))} << true
                                             << QStringList{QStringLiteral("ja-JP")}
                                             << (R"({"language":"ja_JP","typeConfigs":[{"descriptor":"D",)" +
                                                 views + R"(,"sourceDescriptor":{"descriptor":"S"}}]})");
    // Both hyphens are replaced, not just the first.
    QTest::newRow("script and region keep three parts")
        << QList<DescriptorInfo>{} << true << QStringList{QStringLiteral("zh-Hant-TW")}
        << QByteArray(R"({"language":"zh_Hant_TW","typeConfigs":[]})");
    // With the preference off the list is not consulted, so fr-CA has no effect.
    QTest::newRow("preferred language off")
        << QList<DescriptorInfo>{} << false << QStringList{QStringLiteral("fr-CA")}
        << QByteArray(R"({"language":"en_US","typeConfigs":[]})");
    QTest::newRow("POSIX C locale is no preference")
        << QList<DescriptorInfo>{} << true << QStringList{QStringLiteral("C")}
        << QByteArray(R"({"language":"en_US","typeConfigs":[]})");
    // Each info gives its own entry; the request body does no merging of equal descriptors.
    QTest::newRow("duplicates kept in order")
        << QList<DescriptorInfo>{info("A"), info("B"), info("A")} << true
        << QStringList{QStringLiteral("en-GB")}
        << (R"({"language":"en_GB","typeConfigs":[{"descriptor":"A",)" + views + R"(},{"descriptor":"B",)" +
            views + R"(},{"descriptor":"A",)" + views + "}]}");
}

void TestTypeFormats::requestBody() {
    QFETCH(QList<DescriptorInfo>, infos);
    QFETCH(bool, usePreferred);
    QFETCH(QStringList, languages);
    QFETCH(QByteArray, expected);
    // Passing the languages in keeps the expected bytes independent of the machine's locale.
    const TypeMappingInputRepresentation body(infos, usePreferred, languages);
    QCOMPARE(body.toJsonBytes(), expected);
}

// One info has source and property, the other a source only, so both shapes of sourceDescriptor go
// through the round trip.
void TestTypeFormats::requestBodyRoundTrips() {
    const TypeMappingInputRepresentation body(
        {info("D", QStringLiteral("S"), QStringLiteral("P")), info("E", QStringLiteral("S2"))}, true,
        {QStringLiteral("it-IT")});
    QCOMPARE(TypeMappingInputRepresentation::fromJson(body.toJson()), body);
    // The reader requires the config members that the writer adds: an entry with a bare descriptor
    // is refused.
    QVERIFY_THROWS_EXCEPTION(
        JSONDecodingError,
        TypeMappingInputRepresentation::fromJson(
            QJsonDocument::fromJson(R"({"language":"en_US","typeConfigs":[{"descriptor":"D"}]})").object()));
}

// The coding of a single info differs from its form in a request: source and property are flat
// members here, and absent ones are left out.
void TestTypeFormats::descriptorInfoCoding() {
    const DescriptorInfo full = info("D", QStringLiteral("S"), QStringLiteral("P"));
    QCOMPARE(DescriptorInfo::fromJson(full.toJson()), full);
    QCOMPARE(QJsonDocument(info("D").toJson()).toJson(QJsonDocument::Compact),
             QByteArray(R"({"descriptor":"D"})"));
    // An explicit null reads the same as a member left out; only the descriptor is required.
    const auto withNulls = DescriptorInfo::fromJson(
        QJsonDocument::fromJson(R"({"descriptor":"D","sourceDescriptor":null,"property":null})").object());
    QCOMPARE(withNulls, info("D"));
    QVERIFY_THROWS_EXCEPTION(
        JSONDecodingError, DescriptorInfo::fromJson(QJsonDocument::fromJson(R"({"property":"P"})").object()));
}

void TestTypeFormats::decodesRealisticReply() {
    const Response response = Response::decode(readKitResource(QStringLiteral("typemapping/ListText.json")));
    QCOMPARE(response.types.size(), 2);
    // This and the later references point into response, which has to stay alive and unchanged
    // until the end of the slot.
    const Response::ESType& list = response.types.at(0);
    QCOMPARE(list.descriptor, QStringLiteral("c__OpportunityList"));
    QCOMPARE(list.title, std::optional<QString>(QStringLiteral("Top opportunities")));
    QCOMPARE(list.description, std::nullopt);
    QVERIFY(list.sourceDescriptor);
    QCOMPARE(list.sourceDescriptor->property, std::optional<QString>(QStringLiteral("opportunities")));
    QVERIFY(list.schema);
    QCOMPARE(list.schema->type, QStringLiteral("object"));
    QCOMPARE(list.schema->items->value(QStringLiteral("$ref")),
             QStringLiteral("#/definitions/c__Opportunity"));
    // Schema properties are kept as generic values. A whole number must stay a 64-bit integer, not
    // become a double, while 0.75 stays fractional.
    const QVariantMap properties = *list.schema->properties;
    QCOMPARE(
        properties.value(QStringLiteral("total")).toMap().value(QStringLiteral("minimum")).metaType().id(),
        QMetaType::LongLong);
    QCOMPARE(properties.value(QStringLiteral("ratio")).toDouble(), 0.75);
    QCOMPARE(properties.value(QStringLiteral("tags")).toList().size(), 3);
    QVERIFY(list.designConfig);
    QCOMPARE(list.designConfig->transform->size(), 1);
    QCOMPARE(list.designConfig->transform->first().sourceType, QStringLiteral("flarion__listType"));
    // The Prop suffix belongs to the C++ names only; in the JSON the keys are plain, such as view,
    // editor and layout.
    QCOMPARE(list.designConfig->transform->first().designProp->editorProp->viewProp->definition,
             QStringLiteral("marvane/listEditor"));
    // Here transform is a single object, whereas directly under designConfig it is a list. An
    // array in this place is refused, as a row of the malformed replies shows.
    QCOMPARE(list.designConfig->collection->transform->sourceType, QStringLiteral("flarion__listType"));
    QCOMPARE(list.renditionConfig->collection->renderer->viewProp->definition,
             QStringLiteral("marvane/carousel"));
    QCOMPARE(list.renditionConfig->viewDefs->ovraClassType->value(QStringLiteral("c__Opportunity"))
                 .viewProp->definition,
             QStringLiteral("marvane/recordInfo"));
    const auto& layout = *list.renditionConfig->renderer->layoutProp;
    QCOMPARE(layout.attributes->value(QStringLiteral("direction")), QStringLiteral("vertical"));
    const auto& deepest = layout.children->at(0).children->at(0).children->at(0);
    QCOMPARE(deepest.definition, QStringLiteral("marvane/recordList"));
    QCOMPARE(deepest.attributes->value(QStringLiteral("property")), QStringLiteral("opportunities"));
    // An absent list of children is distinct from an empty one, and rootBlocks() depends on the
    // difference.
    QVERIFY(!deepest.children);

    // From here on the local name hides the info() helper. This type leaves out its optional
    // sections and still decodes.
    const Response::ESType& info = response.types.at(1);
    QVERIFY(!info.schema);
    QVERIFY(!info.designConfig);
}

// The path column names the members from the root down to the failure, with array elements written
// as Index and a zero-based number.
void TestTypeFormats::rejectsMalformedReplies_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("kind");
    using K = JSONDecodingError::Kind;
    QTest::newRow("not JSON") << QByteArray("<html>Service Unavailable</html>") << QStringList{}
                              << int(K::dataCorrupted);
    // Valid JSON with an array at the root is a wrong type, not corrupt data, and its path is
    // empty because the root itself is at fault.
    QTest::newRow("error array from failed status")
        << QByteArray(R"([{"errorCode":"INVALID_SESSION_ID","message":"Session expired"}])") << QStringList{}
        << int(K::typeMismatch);
    // An absent key and an explicit null are told apart: this row expects keyNotFound, the next
    // one valueNotFound, both at the same path.
    QTest::newRow("no types") << QByteArray("{}") << QStringList{QStringLiteral("types")}
                              << int(K::keyNotFound);
    QTest::newRow("types null") << QByteArray(R"({"types":null})") << QStringList{QStringLiteral("types")}
                                << int(K::valueNotFound);
    // One incomplete type fails the whole reply, even though the type before it is complete.
    QTest::newRow("second type lacks bundleType")
        << ("{\"types\":[" + minimalType({}) +
            R"(,{"namespacePrefix":"c","developerName":"U","descriptor":"c__U"}]})")
        << QStringList{QStringLiteral("types"), QStringLiteral("Index 1"), QStringLiteral("bundleType")}
        << int(K::keyNotFound);
    QTest::newRow("namespacePrefix null")
        << QByteArray(
               R"({"types":[{"namespacePrefix":null,"developerName":"T","descriptor":"c__T","bundleType":"b"}]})")
        << QStringList{QStringLiteral("types"), QStringLiteral("Index 0"), QStringLiteral("namespacePrefix")}
        << int(K::valueNotFound);
    // The schema is optional, but a present one of the wrong type is an error and is not taken as
    // absent.
    QTest::newRow("schema as string")
        << ("{\"types\":[" + minimalType(R"("schema":"object")") + "]}")
        << QStringList{QStringLiteral("types"), QStringLiteral("Index 0"), QStringLiteral("schema")}
        << int(K::typeMismatch);
    QTest::newRow("schema without type")
        << ("{\"types\":[" + minimalType(R"("schema":{"properties":{}})") + "]}")
        << QStringList{QStringLiteral("types"), QStringLiteral("Index 0"), QStringLiteral("schema"),
                       QStringLiteral("type")}
        << int(K::keyNotFound);
    QTest::newRow("collection transform as array")
        << ("{\"types\":[" +
            minimalType(R"("designConfig":{"collection":{"transform":[{"sourceType":"x"}]}})") + "]}")
        << QStringList{QStringLiteral("types"), QStringLiteral("Index 0"), QStringLiteral("designConfig"),
                       QStringLiteral("collection"), QStringLiteral("transform")}
        << int(K::typeMismatch);
    // Block attributes are strings only; the number 1 is not converted, and the path goes down to
    // the attribute's own name.
    QTest::newRow("block attribute not a string")
        << ("{\"types\":[" +
            minimalType(
                R"("renditionConfig":{"renderer":{"view":{"definition":"v","attributes":{"property":1}}}})") +
            "]}")
        << QStringList{QStringLiteral("types"),
                       QStringLiteral("Index 0"),
                       QStringLiteral("renditionConfig"),
                       QStringLiteral("renderer"),
                       QStringLiteral("view"),
                       QStringLiteral("attributes"),
                       QStringLiteral("property")}
        << int(K::typeMismatch);
    // The position among the children is part of the path, and after it the member that was not
    // found.
    QTest::newRow("child block without definition")
        << ("{\"types\":[" +
            minimalType(R"("renditionConfig":{"renderer":{"view":{"definition":"v","children":[{}]}}})") +
            "]}")
        << QStringList{QStringLiteral("types"),
                       QStringLiteral("Index 0"),
                       QStringLiteral("renditionConfig"),
                       QStringLiteral("renderer"),
                       QStringLiteral("view"),
                       QStringLiteral("children"),
                       QStringLiteral("Index 0"),
                       QStringLiteral("definition")}
        << int(K::keyNotFound);
    // An empty path means for this kind that the path is left unchecked; see the condition in
    // rejectsMalformedReplies().
    QTest::newRow("block tree too deep")
        << ("{\"types\":[" +
            minimalType("\"renditionConfig\":{\"renderer\":{\"view\":" +
                        nestedBlocks(Response::BlockType::maxDepth + 5) + "}}") +
            "]}")
        << QStringList() << int(K::dataCorrupted);
}

void TestTypeFormats::rejectsMalformedReplies() {
    QFETCH(QByteArray, json);
    QFETCH(QStringList, path);
    QFETCH(int, kind);
    try {
        Response::decode(json);
        QFAIL("expected a JSONDecodingError");
    } catch (const JSONDecodingError& error) {
        QCOMPARE(int(error.kind()), kind);
        // An empty expected path is ambiguous: for most kinds it means an error at the root and is
        // compared, for dataCorrupted it means no expectation. So the error array row still checks
        // its path, while the rows for non-JSON text and for the too deep tree do not.
        if (!path.isEmpty() || kind != int(JSONDecodingError::Kind::dataCorrupted))
            QCOMPARE(error.codingPath(), path);
        QVERIFY(!error.localizedDescription().isEmpty());
    }
}

// Within a schema, items and properties are lenient: a value of the wrong shape leaves the member
// absent and raises no error, unlike elsewhere in the reply.
void TestTypeFormats::tolerantSchemaMembers_data() {
    QTest::addColumn<QByteArray>("schema");
    QTest::addColumn<bool>("hasItems");
    QTest::addColumn<bool>("hasProperties");
    // Items maps names to strings. The single number 2 discards the whole map, not just its own
    // entry, while properties accepts a number.
    QTest::newRow("items with a number")
        << QByteArray(R"({"type":"array","items":{"a":"x","b":2},"properties":{"k":1}})") << false << true;
    QTest::newRow("items null") << QByteArray(R"({"type":"array","items":null})") << false << false;
    QTest::newRow("properties as array")
        << QByteArray(R"({"type":"object","properties":[1,2],"items":{"a":"x"}})") << true << false;
    QTest::newRow("properties as string")
        << QByteArray(R"({"type":"object","properties":"none"})") << false << false;
    // Empty objects count as present.
    QTest::newRow("both fine") << QByteArray(R"({"type":"object","properties":{},"items":{}})") << true
                               << true;
}

void TestTypeFormats::tolerantSchemaMembers() {
    QFETCH(QByteArray, schema);
    QFETCH(bool, hasItems);
    QFETCH(bool, hasProperties);
    const auto type = typeFrom("\"schema\":" + schema);
    // The schema itself must survive whatever happens to its two lenient members, type included.
    QVERIFY(type.schema);
    QCOMPARE(type.schema->items.has_value(), hasItems);
    QCOMPARE(type.schema->properties.has_value(), hasProperties);
    QVERIFY(!type.schema->type.isEmpty());
}

void TestTypeFormats::blockTreesKeepTheirDepthUpToTheBound() {
    // Close below the limit nothing may be cut off. Together with the row at maxDepth + 5 this
    // brackets the limit without settling the exact level at which decoding stops.
    const int levels = Response::BlockType::maxDepth - 2;
    const auto type = typeFrom("\"renditionConfig\":{\"renderer\":{\"view\":" + nestedBlocks(levels) + "}}");
    // A plain pointer into type, so that the loop can walk down without copying subtrees.
    const Response::BlockType* block = &*type.renditionConfig->renderer->viewProp;
    int depth = 0;
    // Each step goes to the only child, so depth counts the wrapping groups and the loop ends at
    // the leaf, the first block without children.
    while (block->children) {
        QCOMPARE(block->children->size(), 1);
        block = &block->children->first();
        ++depth;
    }
    QCOMPARE(depth, levels);
    QCOMPARE(block->definition, QStringLiteral("leaf"));
}

void TestTypeFormats::encodingRoundTrips() {
    const Response original = Response::decode(readKitResource(QStringLiteral("typemapping/ListText.json")));
    const QJsonObject encoded = original.toJson();
    // Equality is judged on decoded values, not on text, because the text need not survive a round
    // trip unchanged.
    QCOMPARE(Response::fromJson(encoded), original);
    // Absent optionals are left out, never written as null.
    const QJsonObject second = encoded.value(QStringLiteral("types")).toArray().at(1).toObject();
    QVERIFY(!second.contains(QStringLiteral("schema")));
    QVERIFY(!second.contains(QStringLiteral("title")));
    // Unknown members were dropped on reading.
    QVERIFY(!QJsonDocument(encoded).toJson().contains("\"hint\""));
}

void TestTypeFormats::rendererDefinition_data() {
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("expected");
    QTest::newRow("overrides win")
        << QByteArray(
               R"("renditionConfig":{"renderer":{"componentOverrides":{"$":{"definition":"o"}},"propertyRenderers":{"$":{"definition":"p"}}}})")
        << QStringLiteral("o");
    // A present but empty overrides map still shuts out the property renderers, so the answer is
    // empty and not p.
    QTest::newRow("empty overrides, no fallback")
        << QByteArray(
               R"("renditionConfig":{"renderer":{"componentOverrides":{},"propertyRenderers":{"$":{"definition":"p"}}}})")
        << QString();
    // The entry with the smallest key is taken, not the one written first: a comes before b,
    // giving pa.
    QTest::newRow("property renderers")
        << QByteArray(
               R"("renditionConfig":{"renderer":{"propertyRenderers":{"b":{"definition":"pb"},"a":{"definition":"pa"}}}})")
        << QStringLiteral("pa");
    // Nothing to look up is an ordinary case that gives an empty string, not an error.
    QTest::newRow("no renderer") << QByteArray(R"("renditionConfig":{})") << QString();
    QTest::newRow("no rendition") << QByteArray() << QString();
}

void TestTypeFormats::rendererDefinition() {
    QFETCH(QByteArray, extra);
    QFETCH(QString, expected);
    QCOMPARE(typeFrom(extra).rendererDefinition(), expected);
}

void TestTypeFormats::rootBlocks_data() {
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("messageType");
    QTest::addColumn<QStringList>("expected");
    // Offers both a layout and a view, to show which one wins. Expecting a and b means the
    // layout's children are the roots, and neither L itself nor V is among them.
    const QByteArray rendition =
        R"("renditionConfig":{"renderer":{"layout":{"definition":"L","children":[{"definition":"a"},{"definition":"b"}]},"view":{"definition":"V"}}})";
    const QByteArray sheetOnly = R"("designConfig":{"propertySheet":{"view":{"definition":"sheet"}}})";
    const QByteArray editorAndSheet =
        R"("designConfig":{"editor":{"view":{"definition":"E","children":[]}},"propertySheet":{"view":{"definition":"sheet"}}})";
    QTest::newRow("Inform uses layout children")
        << rendition << QStringLiteral("Inform") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("Confirm uses renderer")
        << rendition << QStringLiteral("Confirm") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    // Inquire reads the design side. The sheet's view has no children member, so the view itself
    // is the one root.
    QTest::newRow("Inquire property sheet alone")
        << sheetOnly << QStringLiteral("Inquire") << QStringList{QStringLiteral("sheet")};
    // The editor comes before the property sheet, and its empty children list is taken literally:
    // the result is empty, with no return to E or to the sheet.
    QTest::newRow("Inquire editor with empty children")
        << editorAndSheet << QStringLiteral("Inquire") << QStringList{};
    // The rendition side is no substitute for an absent design.
    QTest::newRow("Inquire without design") << rendition << QStringLiteral("Inquire") << QStringList{};
    QTest::newRow("other message type") << rendition << QStringLiteral("TextChunk") << QStringList{};
    // The view serves when there is no layout and, having no children member, stands as the root
    // itself.
    QTest::newRow("view without layout")
        << QByteArray(R"("renditionConfig":{"renderer":{"view":{"definition":"V"}}})")
        << QStringLiteral("Inform") << QStringList{QStringLiteral("V")};
    // Property renderers alone supply no root blocks.
    QTest::newRow("renderer without view or layout")
        << QByteArray(R"("renditionConfig":{"renderer":{"propertyRenderers":{}}})")
        << QStringLiteral("Inform") << QStringList{};
}

void TestTypeFormats::rootBlocks() {
    QFETCH(QByteArray, extra);
    QFETCH(QString, messageType);
    QFETCH(QStringList, expected);
    QCOMPARE(definitions(typeFrom(extra).rootBlocks(messageType)), expected);
}

QTEST_GUILESS_MAIN(TestTypeFormats)
#include "tst_typeformats.moc"
