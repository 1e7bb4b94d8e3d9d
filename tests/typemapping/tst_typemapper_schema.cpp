/*
 * Checks how TypeMapper and FullTypeMapper turn property values into ordered lists of
 * OrivexComponent, steered by schemas, renderer settings and canned type definitions. A test
 * builds a request, resolves the mapper's coroutine through awaitTask and compares the definitions
 * and properties that come back. The log of asked descriptors shows whether the mapper went to the
 * type API, which separates an empty result decided early from one reached after a lookup. The
 * rendition tests also pass a shared MappingState, through which the mapper reports actions and
 * content flags beside its return value.
 */
#include "support/Await.h"
#include "typemapping/FullTypeMapper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Orivex;
using namespace OrivexService;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Serves canned type definitions by descriptor and records what was asked.
class ScriptedTypeMappingAPI : public TypeMappingAPI {
public:
    // Both base arguments are null because the overridden fetchTypes answers from memory and
    // touches neither.
    ScriptedTypeMappingAPI()
        : TypeMappingAPI(nullptr, nullptr) {}
    // Keyed by the full descriptor, prefix included. A key with an empty list is a successful
    // answer holding no types, while an absent key makes the fetch throw.
    QMap<QString, QList<TypeMappingResponse::ESType>> answers;
    QStringList asked;

    // Looks only at the first info, so the list must not be empty. The descriptor is logged before
    // the lookup, which means failed requests count in asked too.
    QCoro::Task<TypeMappingResponsePtr> fetchTypes(QList<DescriptorInfo> infos) override {
        asked.append(infos.first().descriptor);
        // Thrown inside a coroutine, so the error is stored in the task and reaches whoever awaits
        // it, not the plain caller of fetchTypes.
        if (!answers.contains(infos.first().descriptor))
            throw Kestrin::GenericError(s("no definition"));
        auto response = std::make_shared<TypeMappingResponse>();
        response->types = answers.value(infos.first().descriptor);
        co_return response;
    }
};

// Adds the four identifying keys after parsing, so literals in the tests carry just the part they
// are about, and "{}" is enough for a bare type. An inserted key replaces one of the same name in
// the literal. Malformed JSON parses to an empty object, so a typo in a literal shows up later as
// a type without its configuration.
TypeMappingResponse::ESType esType(const QByteArray& json) {
    QJsonObject object = QJsonDocument::fromJson(json).object();
    object.insert(s("namespacePrefix"), s("n"));
    object.insert(s("developerName"), s("d"));
    object.insert(s("descriptor"), s("x"));
    object.insert(s("bundleType"), s("b"));
    return TypeMappingResponse::ESType::fromJson(object, {});
}

// As with esType, a syntax error in the literal turns into an empty object here and is not
// reported at this point.
TypeMappingResponse::Schema schema(const QByteArray& json) {
    return TypeMappingResponse::Schema::fromJson(QJsonDocument::fromJson(json).object(), {});
}

TypeMappingResponse::RenditionConfig rendition(const QByteArray& json) {
    return TypeMappingResponse::RenditionConfig::fromJson(QJsonDocument::fromJson(json).object(), {});
}

// Keeps order and duplicates, so one comparison against the result checks count, sequence and
// definitions together.
QStringList definitionsOf(const QList<OrivexComponent>& components) {
    QStringList definitions;
    for (const OrivexComponent& component : components)
        definitions.append(component.definition);
    return definitions;
}

// Records the sub-component requests of the server route.
class RecordingMapper : public TypeMapper {
public:
    using TypeMapper::TypeMapper;
    QStringList names;
    // Overrides the virtual method so that calls made inside mapRenditions are seen as well, then
    // hands over to the real mapping unchanged.
    QCoro::Task<QList<OrivexComponent>> subComponents(SubComponentProperties request) override {
        // The name must be copied before the request is moved into the base call below.
        names.append(request.name);
        co_return co_await TypeMapper::subComponents(std::move(request));
    }
};

// Wraps a plain value as a value entry of the given type. A false partial is passed on as an
// absent optional, not as an explicit false, and a value that cannot be encoded becomes a default
// JSEncodableValue.
ComponentRespresentable valueEntry(const char* type, const QVariant& plain, bool partial = false) {
    return ComponentRespresentable::fromValue(
        SourceTypeMessage(s(type), std::nullopt, JSEncodableValue::from(plain).value_or(JSEncodableValue()),
                          partial ? std::optional<bool>(true) : std::nullopt));
}
} // namespace

// QtTest runs the private slots in declaration order. The tests share no members: each creates its
// own API and mapper, so they can be reordered or run singly. Because the Q_OBJECT class lives in
// a .cpp, the moc output has to be included at the end.
class TypeMapperSchemaTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nonContainerSchemasHaveNoChildren();
    void arrayElements();
    void arrayItemSchemaErrors();
    void objectSchemaNeedsArrayItems();
    void fullMapperWalksObjects();
    void fullMapperFallsBack();
    void fullMapperListsOfPlainValues();
    void fullMapperDepthBound();
    void renditionsEdgeCases();
    void renditionsInquiryFilter();
};

void TypeMapperSchemaTest::nonContainerSchemasHaveNoChildren() {
    auto api = std::make_shared<ScriptedTypeMappingAPI>();
    TypeMapper mapper(api, nullptr, nullptr);
    // The value is a list on purpose: it could be rendered element by element, so an empty result
    // must come from the schema.
    TypeMapper::SubComponentProperties request{
        std::nullopt, {{s("value"), QVariantList{1, 2}}}, s("$"), s("n"), schema(R"({"type":"string"})")};
    QVERIFY(awaitTask(mapper.subComponents(request)).isEmpty());
    // The mapper takes the request by value, so the same object can be altered and sent again; the
    // earlier call left it intact.
    request.schema.reset();
    QVERIFY(awaitTask(mapper.subComponents(request)).isEmpty());
    QVERIFY(api->asked.isEmpty());
}

void TypeMapperSchemaTest::arrayElements() {
    auto api = std::make_shared<ScriptedTypeMappingAPI>();
    // The schema below names the item type without a slash, and the mapper asks for it under
    // "propertyType/". A name that already has a slash, such as "ns/Bare", is asked for as
    // written.
    api->answers.insert(
        s("propertyType/flarion__textType"),
        {esType(
            R"({"renditionConfig":{"renderer":{"componentOverrides":{"$":{"definition":"marvane/text"}}}}})")});
    // Has no rendition settings, so its elements still become components but with an empty
    // definition.
    api->answers.insert(s("ns/Bare"), {esType("{}")});
    TypeMapper mapper(api, nullptr, nullptr);

    // Three kinds of entry: a list of plain strings, a list holding one map, and a string, which
    // is no list and yields nothing.
    TypeMapper::SubComponentProperties request{
        std::nullopt,
        {{s("value"), QVariantList{s("a"), s("b"), s("c")}},
         {s("records"),
          QVariantList{QVariantMap{{s("Id"), s("1")}, {s("Name"), s("N")}, {s("firstInList"), s("own")}}}},
         {s("other"), s("not a list")}},
        s("$"),
        s("n"),
        schema(R"({"type":"array","items":{"flarion:type":"flarion__textType"}})")};
    const QList<OrivexComponent> components = awaitTask(mapper.subComponents(request));
    // One lookup serves both lists, since the item type belongs to the schema and not to a list.
    QCOMPARE(api->asked, QStringList{s("propertyType/flarion__textType")});
    // One element from "records" plus three from "value" makes 4.
    QCOMPARE(components.size(), 4);
    // Lists are visited in key order: "records" before "value".
    QCOMPARE(
        components[0].properties,
        (QVariantMap{
            {s("Id"), s("1")}, {s("Name"), s("N")}, {s("listCount"), qint64(1)}, {s("firstInList"), true}}));
    // A plain element is wrapped under "value", whereas a map element keeps its own keys. The
    // counters belong to the list, hence 3 here and 1 above, and they win over an element's own
    // key: "firstInList" was "own" and came out as true.
    QCOMPARE(components[1].properties,
             (QVariantMap{{s("value"), s("a")}, {s("listCount"), qint64(3)}, {s("firstInList"), true}}));
    // Index 3 is "c", the third element of "value"; index 1 was the first.
    QCOMPARE(components[3].properties.value(s("firstInList")).toBool(), false);
    QCOMPARE(definitionsOf(components), QStringList(4, s("marvane/text")));

    request.schema = schema(R"({"type":"array","items":{"flarion:type":"ns/Bare"}})");
    const QList<OrivexComponent> bare = awaitTask(mapper.subComponents(request));
    QCOMPARE(api->asked.last(), s("ns/Bare"));
    QCOMPARE(definitionsOf(bare), QStringList(4, QString()));

    request.properties = {{s("value"), s("no lists")}};
    QVERIFY(awaitTask(mapper.subComponents(request)).isEmpty());
    // The type is asked for even when there is no list to render, and an earlier answer is not
    // reused: one request for the text type and two for "ns/Bare" give 3.
    QCOMPARE(api->asked.size(), 3);
}

// Separates item schemas that are errors from those that just give nothing. Items without a
// "flarion:type" fail, a missing "items" is an empty result, and a type whose definition list is
// empty fails after the lookup.
void TypeMapperSchemaTest::arrayItemSchemaErrors() {
    auto api = std::make_shared<ScriptedTypeMappingAPI>();
    TypeMapper mapper(api, nullptr, nullptr);
    TypeMapper::SubComponentProperties request{std::nullopt,
                                               {{s("value"), QVariantList{1}}},
                                               s("$"),
                                               s("n"),
                                               schema(R"({"type":"array","items":{}})")};
    // Captures request by reference, so each call uses the schema assigned just before it.
    // Finishing without an exception, or with one of another type, counts as a failed expectation.
    auto expectError = [&](TypeMappingError::Case expected) {
        try {
            awaitTask(mapper.subComponents(request));
        } catch (const TypeMappingError& error) {
            return error.errorCase() == expected;
        } catch (...) {
            return false;
        }
        return false;
    };
    QVERIFY(expectError(TypeMappingError::Case::unexpectedMessageType));
    request.schema = schema(R"({"type":"array","items":{"other":"x"}})");
    QVERIFY(expectError(TypeMappingError::Case::unexpectedMessageType));
    request.schema = schema(R"({"type":"array"})");
    QVERIFY(awaitTask(mapper.subComponents(request)).isEmpty());
    // The key must be registered with an empty list. Left out, the scripted API would throw its
    // own GenericError and the case of an answer without types would not be reached.
    api->answers.insert(s("propertyType/empty"), {});
    request.schema = schema(R"({"type":"array","items":{"flarion:type":"empty"}})");
    QVERIFY(expectError(TypeMappingError::Case::unexpectedMessageType));
    // Shows that the error came after the lookup and not from the check of the item schema.
    QVERIFY(api->asked.contains(s("propertyType/empty")));
}

// For an object schema the request name, here "Tags", selects the property. It is rendered as a
// list only if that property has both type "array" and "items"; the first two schemas each lack
// one of these.
void TypeMapperSchemaTest::objectSchemaNeedsArrayItems() {
    auto api = std::make_shared<ScriptedTypeMappingAPI>();
    api->answers.insert(
        s("propertyType/flarion__textType"),
        {esType(
            R"({"renditionConfig":{"renderer":{"componentOverrides":{"$":{"definition":"marvane/text"}}}}})")});
    TypeMapper mapper(api, nullptr, nullptr);
    TypeMapper::SubComponentProperties request{
        std::nullopt,
        {{s("value"), QVariantList{s("x"), s("y")}}},
        s("Tags"),
        s("n"),
        schema(R"({"type":"object","properties":{"Tags":{"type":"array"}}})")};
    QVERIFY(awaitTask(mapper.subComponents(request)).isEmpty());
    QVERIFY(api->asked.isEmpty());
    request.schema = schema(
        R"({"type":"object","properties":{"Tags":{"type":"string","items":{"flarion:type":"flarion__textType"}}}})");
    QVERIFY(awaitTask(mapper.subComponents(request)).isEmpty());
    request.schema = schema(
        R"({"type":"object","properties":{"Tags":{"type":"array","items":{"flarion:type":"flarion__textType"}}}})");
    // Both conditions hold now, so the elements "x" and "y" give one component each.
    QCOMPARE(awaitTask(mapper.subComponents(request)).size(), 2);
}

void TypeMapperSchemaTest::fullMapperWalksObjects() {
    // The scripted API has no answers, so the components below have to come from the renderers
    // carried in the request.
    FullTypeMapper mapper(std::make_shared<ScriptedTypeMappingAPI>(), nullptr, nullptr);
    // A key such as "a" is looked up as "$schema/properties/a" and falls back to "$". For "nested"
    // the viewDef "pkg/sub/Inner" leads to the entry "Inner", which exists in both groups to show
    // that "ovraClassType" is preferred to "propertyType".
    const auto renderers = rendition(R"({
        "renderer":{"componentOverrides":{
            "$schema/properties/b":{"definition":"def/b"},
            "$schema/properties/a":{"definition":"def/a"},
            "$":{"definition":"def/root"},
            "$schema/properties/nested":{"definition":"def/nested","attributes":{"viewDef":"pkg/sub/Inner"}}}},
        "viewDefs":{
            "ovraClassType":{"Inner":{"componentOverrides":{"$":{"definition":"ovra/inner"}}}},
            "propertyType":{"Inner":{"componentOverrides":{"$":{"definition":"property/inner"}}}}}})");
    TypeMapper::SubComponentProperties request{
        renderers,
        {{s("value"),
          QVariantMap{
              {s("nested"), QVariantMap{{s("z"), 1}}}, {s("b"), 2}, {s("a"), s("x")}, {s("c"), true}}}},
        s("$"),
        s("n"),
        schema(R"({"type":"object"})")};
    const QList<OrivexComponent> components = awaitTask(mapper.objectComponents(request));
    // Leaves in key order (a, b, c via "$"), then the nested object's leaves.
    QCOMPARE(definitionsOf(components),
             (QStringList{s("def/a"), s("def/b"), s("def/root"), s("ovra/inner")}));
    QCOMPARE(components[0].properties, (QVariantMap{{s("value"), s("x")}}));
    // The inner "z" was reached through the "$" of the chosen viewDef, and its value 1 arrives
    // under "value".
    QCOMPARE(components[3].properties.value(s("value")).toLongLong(), 1);

    // An empty list succeeds with no components.
    request.properties = {{s("value"), QVariantList{}}};
    QVERIFY(awaitTask(mapper.arrayComponents(request)).isEmpty());
}

void TypeMapperSchemaTest::fullMapperFallsBack() {
    auto api = std::make_shared<ScriptedTypeMappingAPI>();
    // The base route gives "base/item" and the walk would give "walk/leaf", so the definition
    // tells which one produced a component.
    api->answers.insert(
        s("propertyType/item"),
        {esType(
            R"({"renditionConfig":{"renderer":{"componentOverrides":{"$":{"definition":"base/item"}}}}})")});
    FullTypeMapper mapper(api, nullptr, nullptr);
    // The nested object has no viewDef: the walk fails and the base array
    // mapping renders the list elements instead.
    TypeMapper::SubComponentProperties request{
        rendition(R"({"renderer":{"componentOverrides":{"$":{"definition":"walk/leaf"}}}})"),
        {{s("value"), QVariantList{QVariantMap{{s("inner"), QVariantMap{{s("x"), 1}}}}}}},
        s("$"),
        s("n"),
        schema(R"({"type":"array","items":{"flarion:type":"item"}})")};
    const QList<OrivexComponent> components = awaitTask(mapper.arrayComponents(request));
    QCOMPARE(definitionsOf(components), QStringList{s("base/item")});
    // The count comes from the base array mapping, which sees one outer element however deeply
    // that element is nested.
    QCOMPARE(components.first().properties.value(s("listCount")).toLongLong(), 1);

    // No definition for a key and no "$": the walk fails; the base object
    // mapping gives nothing for a schema without a matching property.
    request.propertyRenderers =
        rendition(R"({"renderer":{"componentOverrides":{"$schema/properties/other":{"definition":"x"}}}})");
    request.properties = {{s("value"), QVariantMap{{s("k"), 1}}}};
    request.schema = schema(R"({"type":"object"})");
    QVERIFY(awaitTask(mapper.objectComponents(request)).isEmpty());

    // No renderer at all is a successful empty walk; the base is not asked.
    request.propertyRenderers.reset();
    request.schema = schema(R"({"type":"array","items":{"flarion:type":"item"}})");
    request.properties = {{s("value"), QVariantList{QVariantMap{{s("k"), 1}}}}};
    // The item type is registered, so a fallback would have asked for it and rendered "base/item".
    // An unchanged count together with the empty result rules that out.
    const qsizetype before = api->asked.size();
    QVERIFY(awaitTask(mapper.arrayComponents(request)).isEmpty());
    QCOMPARE(api->asked.size(), before);
}

void TypeMapperSchemaTest::fullMapperListsOfPlainValues() {
    auto api = std::make_shared<ScriptedTypeMappingAPI>();
    api->answers.insert(
        s("propertyType/item"),
        {esType(
            R"({"renditionConfig":{"renderer":{"componentOverrides":{"$":{"definition":"base/item"}}}}})")});
    FullTypeMapper mapper(api, nullptr, nullptr);
    // The renderers have a usable "$", so "walk/leaf" would appear if the strings were walked as
    // objects.
    TypeMapper::SubComponentProperties request{
        rendition(R"({"renderer":{"componentOverrides":{"$":{"definition":"walk/leaf"}}}})"),
        {{s("value"), QVariantList{s("a"), s("b")}}},
        s("Tags"),
        s("n"),
        schema(R"({"type":"array","properties":{"Tags":{"type":"array","items":{"flarion:type":"item"}}}})")};
    // A list of strings goes to the base object mapping, even from the array override.
    const QList<OrivexComponent> components = awaitTask(mapper.arrayComponents(request));
    QCOMPARE(definitionsOf(components),
             QStringList{}); // schema type is "array": the base object mapping declines
    // Only the outer type changes, from "array" to "object". The base object mapping now finds
    // "Tags" and renders both strings.
    request.schema =
        schema(R"({"type":"object","properties":{"Tags":{"type":"array","items":{"flarion:type":"item"}}}})");
    QCOMPARE(definitionsOf(awaitTask(mapper.arrayComponents(request))),
             (QStringList{s("base/item"), s("base/item")}));
}

void TypeMapperSchemaTest::fullMapperDepthBound() {
    auto api = std::make_shared<ScriptedTypeMappingAPI>();
    FullTypeMapper mapper(api, nullptr, nullptr);
    // Wrapping the leaf map 500 times gives 501 nested maps, each with a single key.
    QVariantMap deep{{s("leaf"), 1}};
    for (int i = 0; i < 500; ++i)
        deep = QVariantMap{{s("child"), deep}};
    // The viewDef "Self" points back to itself, so the renderers never run out and only the data
    // or the depth bound can stop the walk.
    TypeMapper::SubComponentProperties request{
        rendition(
            R"({"renderer":{"componentOverrides":{"$":{"definition":"d","attributes":{"viewDef":"Self"}}}},
                      "viewDefs":{"propertyType":{"Self":{"componentOverrides":{"$":{"definition":"d","attributes":{"viewDef":"Self"}}}}}}})"),
        {{s("value"), deep}},
        s("$"),
        s("n"),
        schema(R"({"type":"object"})")};
    // The walk refuses the depth and the base mapping (no matching property) gives nothing.
    QVERIFY(awaitTask(mapper.objectComponents(request)).isEmpty());

    // The same renderers with 10 wraps are accepted, so the bound lies somewhere above this depth
    // and below the 500 wraps refused before. Each level has one key, which leaves a single leaf
    // and one "d".
    QVariantMap shallow{{s("leaf"), 1}};
    for (int i = 0; i < 10; ++i)
        shallow = QVariantMap{{s("child"), shallow}};
    request.properties = {{s("value"), shallow}};
    QCOMPARE(definitionsOf(awaitTask(mapper.objectComponents(request))), QStringList{s("d")});
}

void TypeMapperSchemaTest::renditionsEdgeCases() {
    auto api = std::make_shared<ScriptedTypeMappingAPI>();
    auto mapper = std::make_shared<RecordingMapper>(api, nullptr, nullptr);
    auto state = std::make_shared<TypeMapper::MappingState>();
    // Seeded with one action so that the call without types can be seen to leave the state as it
    // was.
    state->actions = {Action{QUuid::createUuid(), OrivexActionType::Copy, s("c"), {}}};
    const OrivexResponse response{s("e"), 0, s("t"), InformMessage{}, std::nullopt};

    QVERIFY(
        awaitTask(mapper->mapRenditions({}, valueEntry("x", 1), InformMessage{}, response, false, {}, state))
            .isEmpty());
    QCOMPARE(state->actions.size(), 1);
    QVERIFY(state->copyText.isEmpty() && !state->contentFlagged);

    // The children of "view" name the property paths in order, and "componentOverrides" gives the
    // definition for each. "Missing" has an override but occurs neither in the schema's properties
    // nor in the value.
    const auto twoPaths = esType(R"({
        "schema":{"type":"string","properties":{"Name":{"title":"Account name"}}},
        "renditionConfig":{"renderer":{
            "view":{"definition":"v","children":[{"definition":"c","attributes":{"property":"$schema/properties/Name"}},
                                                 {"definition":"c","attributes":{"property":"$schema/properties/Missing"}},
                                                 {"definition":"c","attributes":{"property":"$"}}]},
            "componentOverrides":{"$schema/properties/Name":{"definition":"marvane/email"},
                                  "$schema/properties/Missing":{"definition":"marvane/text"},
                                  "$":{"definition":"es_property_editors/outputObject"}}}}})");
    const QVariantMap value{{s("Name"), s("Acme")}, {s("Site"), s("HQ")}};

    // Inform: the path whose property is missing is passed over; the output
    // object emits its (absent) children only.
    const QList<OrivexComponent> inform = awaitTask(mapper->mapRenditions(
        {twoPaths}, valueEntry("ns/T", value), InformMessage{}, response, false, {}, state));
    QCOMPARE(definitionsOf(inform), QStringList{s("marvane/email")});
    // The label is the title from the schema, while the value is read from the entry under the
    // same property name.
    QCOMPARE(inform.first().properties.value(s("label")).toString(), s("Account name"));
    QCOMPARE(inform.first().properties.value(s("value")).toString(), s("Acme"));
    // There are two sub-component requests for one resulting component, because the output object
    // asks for children and gets none.
    QCOMPARE(mapper->names.size(), 2);
    QVERIFY(mapper->names[0] != mapper->names[1]);
    QVERIFY(mapper->names[0].startsWith(s("marvane/email-")));

    // Confirm: the missing path still renders, with the type's running map.
    ConfirmMessage confirm;
    const QList<OrivexComponent> confirmed = awaitTask(
        mapper->mapRenditions({twoPaths}, valueEntry("ns/T", value), confirm, response, false, {}, state));
    QCOMPARE(definitionsOf(confirmed), (QStringList{s("marvane/email"), s("marvane/text")}));
    // "Missing" has no value of its own. The property map carries over from path to path within
    // the type, so it still holds "Acme" from "Name".
    QCOMPARE(confirmed[1].properties.value(s("value")).toString(), s("Acme"));
    QCOMPARE(confirmed[1].properties.value(s("messageType")).toString(), s("Confirm"));
    // Ids must differ even though the two components share the carried-over value.
    QVERIFY(confirmed[0].id != confirmed[1].id);

    // Unsafe content flags the type when it renders e-mail or rich text.
    InformMessage unsafe;
    unsafe.isContentSafe = false;
    const OrivexResponse unsafeResponse{s("e"), 0, s("t"), unsafe, std::nullopt};
    // A fresh state, so that the flag checked below can only come from this call.
    auto flaggedState = std::make_shared<TypeMapper::MappingState>();
    const QList<OrivexComponent> flagged = awaitTask(mapper->mapRenditions(
        {twoPaths}, valueEntry("ns/T", value), unsafe, unsafeResponse, false, {}, flaggedState));
    QCOMPARE(flagged.first().properties.value(s("isContentSafe")).toBool(), false);
    QVERIFY(flaggedState->contentFlagged);
    // Same unsafe input, but with the fifth argument true: neither the property nor the flag is
    // set. It needs its own state, since flaggedState is already flagged.
    auto partialState = std::make_shared<TypeMapper::MappingState>();
    const QList<OrivexComponent> partial = awaitTask(mapper->mapRenditions(
        {twoPaths}, valueEntry("ns/T", value), unsafe, unsafeResponse, true, {}, partialState));
    // Tested with contains, because reading a missing key through value would also give false.
    QVERIFY(!partial.first().properties.contains(s("isContentSafe")));
    QVERIFY(!partialState->contentFlagged);
}

void TypeMapperSchemaTest::renditionsInquiryFilter() {
    auto api = std::make_shared<ScriptedTypeMappingAPI>();
    TypeMapper mapper(api, nullptr, nullptr);
    // For an inquiry the definitions come from "designConfig" and its "editor", not from
    // "renditionConfig" as in the inform and confirm cases.
    const auto type = esType(R"({
        "designConfig":{"editor":{
            "layout":{"definition":"l","children":[{"definition":"c","attributes":{"property":"$"}},
                                                   {"definition":"c","attributes":{"property":"$schema/properties/Amount"}},
                                                   {"definition":"c","attributes":{"property":"$schema/properties/Stage"}}]},
            "componentOverrides":{"$":{"definition":"in/root"},
                                  "$schema/properties/Amount":{"definition":"in/amount"},
                                  "$schema/properties/Stage":{"definition":"in/stage"}}}}})");
    // The inquiry collects "Amount", and that name decides which of the three layout paths
    // survive.
    InquireCollectMessage collect{
        s("Opportunity"), s("Amount"),
        SourceTypeMessage(s("flarion__numberType"), s("Amount"), JSEncodableValue::number(12.5))};
    auto state = std::make_shared<TypeMapper::MappingState>();
    const OrivexResponse response{s("e"), 0, s("t"), InquireMessage{}, std::nullopt};
    const QList<OrivexComponent> components = awaitTask(mapper.mapRenditions(
        {type}, ComponentRespresentable::fromInquiry(collect), InquireMessage{}, response, false, {}, state));
    // "$" and the path of the collected property are kept, while "Stage" is dropped though it has
    // a definition.
    QCOMPARE(definitionsOf(components), (QStringList{s("in/root"), s("in/amount")}));
    QCOMPARE(components[1].properties.value(s("property")).toString(), s("Amount"));
    QCOMPARE(components[1].properties.value(s("value")).toDouble(), 12.5);
    // The two components bring one Submit action between them, not one each.
    QCOMPARE(state->actions.size(), 1);
    QCOMPARE(state->actions.first().actionType, OrivexActionType::Submit);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TypeMapperSchemaTest)
#include "tst_typemapper_schema.moc"
