/*
 * Checks how TypeMapper derives actions, labels and copy text from message properties, type
 * definitions and follow-up configurations. No request is sent: the mapper gets null clients, or a
 * follow-up client with neither network nor credentials, and works on values built in memory.
 * Small helpers build the actions, configurations and types. Since each built action has a random
 * id, results are compared mainly by type code and label, and by id only where an action must be
 * carried over.
 */
#include "core/OriVexLocalization.h"
#include "data/FollowUpActionsAPI.h"
#include "typemapping/TypeMapper.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Orivex;
using namespace OrivexService;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}
// Expected labels go through the same lookup as the product's, so the tests hold whatever language
// the lookup returns.
QString text(const char* key) {
    return OriVexLocalization::lookup(QString::fromLatin1(key));
}

// The id is new on each call, so two actions built alike are still not equal; attributes start out
// empty.
Action action(OrivexActionType type, const char* label = "") {
    return Action{QUuid::createUuid(), type, s(label), {}};
}

// Plain ints in list order can be stored in a test table and compared in one step, which also
// checks the order of the actions.
QList<int> typeCodes(const QList<Action>& actions) {
    QList<int> codes;
    for (const Action& a : actions)
        codes.append(static_cast<int>(a.actionType));
    return codes;
}
int code(OrivexActionType type) {
    return static_cast<int>(type);
}

// Yields an optional; tests that need the content unwrap it with value(), which throws if the
// conversion gave nothing.
std::optional<JSEncodableValue> value(const QVariant& plain) {
    return JSEncodableValue::from(plain);
}

// The configurations get the keys a0, a1 and so on, which keeps their order when the entries are
// visited by key. Beyond ten this would no longer hold, as a10 sorts before a2.
MarvaneFollowUpActionsResponse followUp(const char* propertyKey, QList<ActionConfig> configs) {
    PropertyActions actions;
    int index = 0;
    for (const ActionConfig& config : configs)
        actions.propertyActions.insert(QStringLiteral("a%1").arg(index++), config);
    FollowUpActionsRepresentation representation;
    representation.actions.insert(s(propertyKey), actions);
    MarvaneFollowUpActionsResponse response;
    response.actions = {representation};
    return response;
}

// Without a label the mapper has to supply its default one.
ActionConfig config(const char* definition, QVariantMap attributes,
                    std::optional<QString> label = std::nullopt) {
    ActionConfig result;
    result.definition = s(definition);
    result.metadata.label = std::move(label);
    result.attributes = std::move(attributes);
    return result;
}

// Null network and credentials are enough because the tests pass in responses that are already
// decoded. The flag decides whether navigation and quick actions are mapped.
std::shared_ptr<TypeMapper> mapperWithFollowUp(bool navigation = true) {
    auto followUpAPI =
        std::make_shared<FollowUpActionsAPI>(nullptr, nullptr, QMap<QString, QString>{}, nullptr, navigation);
    return std::make_shared<TypeMapper>(nullptr, followUpAPI, nullptr);
}

// Decodes a single type at an empty coding path. Text that does not parse becomes an empty object,
// so a typing slip in a literal shows up as absent required members.
TypeMappingResponse::ESType esTypeFromJson(const char* json) {
    return TypeMappingResponse::ESType::fromJson(QJsonDocument::fromJson(QByteArray(json)).object(), {});
}
} // namespace

class TypeMapperActionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addActions_data();
    void addActions();
    void copyTextJoinsPieces();
    void followUpWithoutClient();
    void followUpKinds();
    void templates_data();
    void templates();
    void mergeAndMissing();
    void additionalActions();
    void supportRoutines();
    void propertyRenderers();
    void emailAndCopyActions();
    void reasoningExplanation();
};

void TypeMapperActionsTest::addActions_data() {
    QTest::addColumn<QString>("messageType");
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("copyBefore");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QString>("copyAfter");

    const QList<int> copyOnly{code(OrivexActionType::Copy)};
    const QVariantList four{1, 2, 3, 4};
    // Three entries are not enough for a ViewAll action; the next row shows that four are.
    QTest::newRow("list of 3") << s("Inform") << s("marvane/list") << QList<int>{}
                               << QVariantMap{{s("value"), QVariantList{1, 2, 3}}} << QString()
                               << QList<int>{} << QString();
    // The Copy action present before is gone: a long list starts the actions afresh with ViewAll,
    // and with empty copy text no Copy is added back.
    QTest::newRow("list of 4") << s("Inform") << s("marvane/list") << copyOnly
                               << QVariantMap{{s("value"), four}} << QString()
                               << QList<int>{code(OrivexActionType::ViewAll)} << QString();
    // Copy text collected earlier brings a Copy action, placed last. The list adds no text of its
    // own.
    QTest::newRow("list of 4 with copy text")
        << s("Inform") << s("marvane/list") << QList<int>{} << QVariantMap{{s("value"), four}} << s("x")
        << QList<int>{code(OrivexActionType::ViewAll), code(OrivexActionType::Copy)} << s("x");
    // The number of entries counts for lists only; a map with four entries brings no ViewAll.
    QTest::newRow("list value is a map")
        << s("Inform") << s("marvane/list") << QList<int>{}
        << QVariantMap{{s("value"), QVariantMap{{s("a"), 1}, {s("b"), 2}, {s("c"), 3}, {s("d"), 4}}}}
        << QString() << QList<int>{} << QString();
    QTest::newRow("recordInfo replaces viewAll")
        << s("Inform") << s("marvane/recordInfo") << QList<int>{code(OrivexActionType::ViewAll)}
        << QVariantMap{} << QString() << QList<int>{code(OrivexActionType::EditRecord)} << QString();
    // An email without a subject adds no text, yet the text collected before still gets its Copy
    // action.
    QTest::newRow("email without subject")
        << s("Inform") << s("marvane/email") << QList<int>{}
        << QVariantMap{{s("value"), QVariantMap{{s("body"), s("B")}}}} << s("prev")
        << QList<int>{code(OrivexActionType::Copy)} << s("prev");
    // A number is turned into text for copying.
    QTest::newRow("rich text number") << s("Inform") << s("marvane/richText") << QList<int>{}
                                      << QVariantMap{{s("value"), 42}} << QString() << copyOnly << s("42");
    // With no text to copy, the Copy action already there is neither removed nor moved to the end.
    QTest::newRow("empty copy text keeps copy in place")
        << s("Inform") << s("marvane/other")
        << QList<int>{code(OrivexActionType::Copy), code(OrivexActionType::Navigate)} << QVariantMap{}
        << QString() << QList<int>{code(OrivexActionType::Copy), code(OrivexActionType::Navigate)}
        << QString();
    // Submit replaces what was there, and no Copy is added although there is text to copy.
    QTest::newRow("inquire") << s("Inquire") << s("marvane/anything") << copyOnly << QVariantMap{}
                             << s("keep") << QList<int>{code(OrivexActionType::Submit)} << s("keep");
    // A record gets an extra edit action between Confirm and Cancel; the next row shows the pair
    // alone for other components.
    QTest::newRow("confirm recordInfo")
        << s("Confirm") << s("marvane/recordInfo") << QList<int>{} << QVariantMap{} << QString()
        << QList<int>{code(OrivexActionType::Confirm), code(OrivexActionType::EditFullRecord),
                      code(OrivexActionType::Cancel)}
        << QString();
    // The value v is not collected as copy text, unlike in an Inform message.
    QTest::newRow("confirm other") << s("Confirm") << s("marvane/richText") << QList<int>{}
                                   << QVariantMap{{s("value"), s("v")}} << QString()
                                   << QList<int>{code(OrivexActionType::Confirm),
                                                 code(OrivexActionType::Cancel)}
                                   << QString();
    // Actions and text pass through untouched for this message type, even for a component that
    // would otherwise add text.
    QTest::newRow("failure unchanged") << s("Failure") << s("marvane/richText") << copyOnly
                                       << QVariantMap{{s("value"), s("v")}} << s("c") << copyOnly << s("c");
}

void TypeMapperActionsTest::addActions() {
    QFETCH(QString, messageType);
    QFETCH(QString, definition);
    QFETCH(QList<int>, before);
    QFETCH(QVariantMap, properties);
    QFETCH(QString, copyBefore);
    QFETCH(QList<int>, after);
    QFETCH(QString, copyAfter);
    QList<Action> actions;
    for (int c : before)
        actions.append(action(static_cast<OrivexActionType>(c)));
    QString copyText = copyBefore;
    // Both the action list and the copy text are changed in place, which is why the table has a
    // before and an after column for each.
    TypeMapper(nullptr, nullptr, nullptr).addActions(messageType, definition, actions, properties, copyText);
    QCOMPARE(typeCodes(actions), after);
    QCOMPARE(copyText, copyAfter);
    // Attributes differ by type: the three confirmation actions have none, while Submit and
    // ViewAll carry a map with one entry, which does not compare equal to an empty map.
    for (const Action& a : actions) {
        if (a.actionType == OrivexActionType::Confirm || a.actionType == OrivexActionType::Cancel ||
            a.actionType == OrivexActionType::EditFullRecord)
            QVERIFY(a.actionAttributes.isEmpty());
        if (a.actionType == OrivexActionType::Submit || a.actionType == OrivexActionType::ViewAll)
            QCOMPARE(a.actionAttributes, (QVariantMap{{QString(), QString()}}));
    }
}

// Copy text builds up over several calls on one message, joined by line breaks. The running text
// keeps its markup, while the Copy action holds the plain form, with tags removed and entities
// decoded.
void TypeMapperActionsTest::copyTextJoinsPieces() {
    const TypeMapper mapper(nullptr, nullptr, nullptr);
    QList<Action> actions{action(OrivexActionType::Copy, "entry")};
    QString copyText;
    mapper.addActions(s("Inform"), s("marvane/richText"), actions, {{s("value"), s("<b>A</b>")}}, copyText);
    mapper.addActions(s("Inform"), s("marvane/richText"), actions, {{s("value"), s("B &amp; C")}}, copyText);
    QCOMPARE(copyText, s("<b>A</b>\nB &amp; C"));
    // Each call replaces the Copy action of the one before, including the initial one labelled
    // entry, so there is a single action with the localized label.
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.last().actionType, OrivexActionType::Copy);
    QCOMPARE(actions.last().actionLabel, text("QX_COPY"));
    QCOMPARE(actions.last().actionAttributes.value(s("copyText")).toString(), s("A\nB & C"));

    // The email is appended as three lines: address, subject and body. The prefix in toField is
    // dropped and the localized label takes its place.
    mapper.addActions(s("Inform"), s("marvane/email"), actions,
                      {{s("value"), QVariantMap{{s("subject"), s("Hi")},
                                                {s("body"), s("Body")},
                                                {s("toField"), s("ToAddress: a@b.test")}}}},
                      copyText);
    QCOMPARE(copyText, s("<b>A</b>\nB &amp; C\n") + text("QX_EMAIL_ADDRESS") + s(" a@b.test\n") +
                           text("QX_EMAIL_SUBJECT") + s(" Hi\nBody"));
}

// Ten entries would be plenty for a ViewAll action, but without a follow-up client the response is
// not mapped at all.
void TypeMapperActionsTest::followUpWithoutClient() {
    const TypeMapper mapper(nullptr, nullptr, nullptr);
    const auto response = followUp("$", {config("flarion/viewMoreRecordsAction", {})});
    QVERIFY(mapper.mapFollowUpActions(response, 10, value(QVariantMap{}), std::nullopt).isEmpty());
}

void TypeMapperActionsTest::followUpKinds() {
    // Six configurations cover each kind once, plus a component action with another component and
    // an unknown definition, both of which must be skipped. The definitions appear with a slash as
    // well as with a double underscore.
    const auto response = followUp(
        "$",
        {config("flarion/viewMoreRecordsAction", {{s("filter"), s("{!$attrs.Name}")}}),
         config("flarion__navigationAction", {{s("recordId"), s("{!$attrs.Id}")}}, s("Open")),
         config("flarion/marvaneQuickAction", {{s("name"), s("Call")}}),
         config("flarion/componentAction",
                {{s("componentRef"),
                  QVariantMap{{s("definition"), s("marvane/copyToClipboardAction")},
                              {s("attributes"), QVariantMap{{s("contentType"), s("flarion__richTextType")},
                                                            {s("content"), s("{!$attrs.Name}")}}}}}}),
         config("flarion/componentAction",
                {{s("componentRef"),
                  QVariantMap{{s("definition"), s("marvane/other")}, {s("attributes"), QVariantMap{}}}}}),
         config("flarion/unknown", {})});
    const auto record = value(QVariantMap{{s("Id"), s("001A")}, {s("Name"), s("Acme")}});

    // Three entries are too few for ViewAll, so three actions remain, in the order of their
    // configurations. The navigation action keeps its own label Open, the others take default
    // ones.
    const QList<Action> three = mapperWithFollowUp()->mapFollowUpActions(response, 3, record, std::nullopt);
    QCOMPARE(typeCodes(three),
             (QList<int>{code(OrivexActionType::Navigate), code(OrivexActionType::PerformQuickAction),
                         code(OrivexActionType::Copy)}));
    QCOMPARE(three[0].actionLabel, s("Open"));
    QCOMPARE(three[0].actionAttributes.value(s("recordId")).toString(), s("001A"));
    QCOMPARE(three[1].actionLabel, text("QX_ACTION_PERFORM_QUICK_ACTION"));
    QCOMPARE(three[2].actionLabel, text("QX_COPY"));
    // The copy action reads the named property of the value's "value" map;
    // under "$" the value's own map has no "value" entry.
    QCOMPARE(three[2].actionAttributes, (QVariantMap{{s("copyText"), QString()}}));

    // One entry more and the view-more configuration yields ViewAll, first as in the response.
    const QList<Action> four = mapperWithFollowUp()->mapFollowUpActions(response, 4, record, std::nullopt);
    QCOMPARE(four.first().actionType, OrivexActionType::ViewAll);
    QCOMPARE(four.first().actionLabel, text("QX_VIEW_ALL"));
    // The filter of a ViewAll action keeps its template, whereas the navigation action above has
    // its record id filled in as 001A.
    QCOMPARE(four.first().actionAttributes.value(s("filter")).toString(), s("{!$attrs.Name}"));
    // An unknown number of entries does not count as many, so no ViewAll appears.
    QVERIFY(mapperWithFollowUp()
                ->mapFollowUpActions(response, std::nullopt, record, std::nullopt)
                .first()
                .actionType != OrivexActionType::ViewAll);

    // Switching navigation off drops quick actions too; ViewAll and Copy do not depend on the
    // flag.
    const QList<Action> noNavigation =
        mapperWithFollowUp(false)->mapFollowUpActions(response, 4, record, std::nullopt);
    QCOMPARE(typeCodes(noNavigation),
             (QList<int>{code(OrivexActionType::ViewAll), code(OrivexActionType::Copy)}));

    // Here the property key leads to the nested Account map, so the name can be found. The text
    // around the template is lost: the result is Acme, not Name: Acme.
    const auto underAccount = followUp(
        "$schema/properties/Account",
        {config("flarion/componentAction",
                {{s("componentRef"),
                  QVariantMap{{s("definition"), s("marvane/copyToClipboardAction")},
                              {s("attributes"), QVariantMap{{s("contentType"), s("flarion__richTextType")},
                                                            {s("content"), s("Name: {!$attrs.Name}")}}}}}})});
    const auto withAccount = value(QVariantMap{{s("Account"), QVariantMap{{s("Name"), s("Acme")}}}});
    const QList<Action> copied =
        mapperWithFollowUp()->mapFollowUpActions(underAccount, std::nullopt, withAccount, std::nullopt);
    QCOMPARE(copied.first().actionAttributes.value(s("copyText")).toString(), s("Acme"));
    // A response that is absent altogether is allowed and gives no actions.
    QVERIFY(mapperWithFollowUp()->mapFollowUpActions(std::nullopt, 5, withAccount, std::nullopt).isEmpty());
}

void TypeMapperActionsTest::templates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("propertyKey");
    QTest::addColumn<QVariant>("plain");
    QTest::addColumn<QString>("expected");
    const QVariantMap acme{{s("Id"), s("001A")},
                           {s("Name"), s("Acme")},
                           {s("Employees"), 12},
                           {s("Owner"), QVariantMap{{s("Name"), s("Dana")}}},
                           {s(""), s("empty key")}};
    QTest::newRow("root id") << s("{!$attrs.Id}") << s("$") << QVariant(acme) << s("001A");
    // The value takes the place of the entire text, not just of the template within it.
    QTest::newRow("surrounding text dropped")
        << s("Open {!$attrs.Name} now") << s("$") << QVariant(acme) << s("Acme");
    // Each dot goes one map deeper: Owner first, then its Name.
    QTest::newRow("dotted path") << s("{!$attrs.Owner.Name}") << s("$") << QVariant(acme) << s("Dana");
    // Only strings are filled in. The number 12 leaves the text as it was, and so does the map in
    // the next row.
    QTest::newRow("number keeps template")
        << s("{!$attrs.Employees}") << s("$") << QVariant(acme) << s("{!$attrs.Employees}");
    QTest::newRow("map keeps template")
        << s("{!$attrs.Owner}") << s("$") << QVariant(acme) << s("{!$attrs.Owner}");
    // Nothing after the dot is still a key to look up, and this map has an entry for it. The next
    // row lacks one and keeps its template.
    QTest::newRow("empty path finds empty key")
        << s("{!$attrs.}") << s("$") << QVariant(acme) << s("empty key");
    QTest::newRow("empty path without key")
        << s("{!$attrs.}") << s("$") << QVariant(QVariantMap{{s("Id"), s("x")}}) << s("{!$attrs.}");
    QTest::newRow("under property") << s("{!$attrs.Id}") << s("$schema/properties/Account")
                                    << QVariant(QVariantMap{{s("Account"), acme}}) << s("001A");
    // There is no step back to the root: its Id would match, but the Account property is not
    // there, so the template stays.
    QTest::newRow("property missing")
        << s("{!$attrs.Id}") << s("$schema/properties/Account") << QVariant(acme) << s("{!$attrs.Id}");
    QTest::newRow("no template") << s("plain") << s("$") << QVariant(acme) << s("plain");
    QTest::newRow("absent value") << s("{!$attrs.Id}") << s("$") << QVariant() << s("{!$attrs.Id}");
}

void TypeMapperActionsTest::templates() {
    QFETCH(QString, text);
    QFETCH(QString, propertyKey);
    QFETCH(QVariant, plain);
    QFETCH(QString, expected);
    // An invalid QVariant in the table means that the message carries no value at all.
    const auto wrapped = plain.isValid() ? value(plain) : std::nullopt;
    QCOMPARE(TypeMapper::resolveTemplate(text, propertyKey, wrapped, std::nullopt), expected);

    // The same rule has to hold at each depth: directly, inside a list, and in maps nested within
    // a list. Numbers and booleans must come through with their type intact.
    const QVariantMap resolved = TypeMapper::resolveAttributes(
        {{s("t"), text},
         {s("n"), 5},
         {s("b"), true},
         {s("list"), QVariantList{text, text}},
         {s("maps"), QVariantList{QVariantMap{{s("deep"), QVariantMap{{s("t"), text}}}}}}},
        propertyKey, wrapped, std::nullopt);
    QCOMPARE(resolved.value(s("t")).toString(), expected);
    QCOMPARE(resolved.value(s("n")).toInt(), 5);
    QCOMPARE(resolved.value(s("b")).toBool(), true);
    QCOMPARE(resolved.value(s("list")).toList(), (QVariantList{expected, expected}));
    QCOMPARE(
        resolved.value(s("maps")).toList().first().toMap().value(s("deep")).toMap().value(s("t")).toString(),
        expected);
}

void TypeMapperActionsTest::mergeAndMissing() {
    const QList<Action> current{action(OrivexActionType::Copy, "Copy"),
                                action(OrivexActionType::ViewAll, "All"),
                                action(OrivexActionType::Navigate, "Old nav")};
    const QList<Action> followUps{action(OrivexActionType::Navigate, "New nav"),
                                  action(OrivexActionType::Copy, "Copy it"),
                                  action(OrivexActionType::Copy, "Second copy")};
    // A follow-up updates the existing action of the same type: the first Copy follow-up gives its
    // label, while the id stays, so the action keeps its identity. The second Copy is not used.
    // The old Navigate is removed, and the new one is not put in by this call.
    const QList<Action> merged = TypeMapper::mergeFollowUpActions(current, followUps);
    QCOMPARE(typeCodes(merged), (QList<int>{code(OrivexActionType::Copy), code(OrivexActionType::ViewAll)}));
    QCOMPARE(merged[0].actionLabel, s("Copy it"));
    QCOMPARE(merged[0].id, current[0].id);
    QCOMPARE(merged[1].id, current[1].id);
    // Presence is judged by type, not by id: the Navigate follow-up is reported as missing from
    // the merged list, the Copy follow-up is not.
    QVERIFY(TypeMapper::isActionTypeMissing(followUps[0], merged));
    QVERIFY(!TypeMapper::isActionTypeMissing(followUps[1], merged));
    // With no follow-ups nothing is removed, so the old Navigate stays.
    QCOMPARE(TypeMapper::mergeFollowUpActions(current, {}).size(), 3);
}

void TypeMapperActionsTest::additionalActions() {
    const QList<Action> existing{action(OrivexActionType::ViewAll),
                                 action(OrivexActionType::Copy, "Existing copy")};
    const QList<Action> further{action(OrivexActionType::ViewAll), action(OrivexActionType::Copy, "A"),
                                action(OrivexActionType::Navigate), action(OrivexActionType::Copy, "B")};
    // A ViewAll that already exists is not added again. Copy is treated differently: each further
    // one is kept in its place but swapped for the existing Copy action, so A and B both turn into
    // it.
    const QList<Action> added = TypeMapper::additionalActions(further, existing);
    QCOMPARE(typeCodes(added), (QList<int>{code(OrivexActionType::Copy), code(OrivexActionType::Navigate),
                                           code(OrivexActionType::Copy)}));
    QCOMPARE(added[0].actionLabel, s("Existing copy"));
    QCOMPARE(added[2].actionLabel, s("Existing copy"));
}

void TypeMapperActionsTest::supportRoutines() {
    // The name is whatever follows the last slash, so a key without a slash is returned whole and
    // one that ends in a slash gives an empty name.
    QCOMPARE(TypeMapper::schemaPropertyName(s("$")), s("$"));
    QCOMPARE(TypeMapper::schemaPropertyName(s("$schema/properties/Name")), s("Name"));
    QCOMPARE(TypeMapper::schemaPropertyName(s("Name")), s("Name"));
    QCOMPARE(TypeMapper::schemaPropertyName(s("a/")), QString());

    // A value that is not a map is wrapped under the key value, whichever property was asked for.
    QCOMPARE(TypeMapper::propertyValues(s("any"), value(s("text")), false).value(),
             (QVariantMap{{s("value"), s("text")}}));
    // No value and an explicit JSON null both give nothing, not an empty map.
    QVERIFY(!TypeMapper::propertyValues(s("x"), std::nullopt, false));
    QVERIFY(!TypeMapper::propertyValues(s("x"), JSEncodableValue::null(), false));
    const auto object = value(QVariantMap{{s("a"), 1}, {s("value"), QVariantMap{{s("b"), 2}}}});
    // The root key returns the map itself, with its two entries and no wrapping.
    QCOMPARE(TypeMapper::propertyValues(s("$"), object, false).value().size(), 2);
    // A named property is wrapped like a plain value, and its integer comes back with 64 bits.
    QCOMPARE(TypeMapper::propertyValues(s("a"), object, false).value(),
             (QVariantMap{{s("value"), qint64(1)}}));
    // The last argument decides whether the inner map stored under value is searched as well: b is
    // found there only when it is true.
    QVERIFY(!TypeMapper::propertyValues(s("b"), object, false));
    QCOMPARE(TypeMapper::propertyValues(s("b"), object, true).value(),
             (QVariantMap{{s("value"), qint64(2)}}));

    // Only the first template counts, and one without its closing brace is not a template.
    QCOMPARE(TypeMapper::attributeTemplateName(s("x {!$attrs.First} {!$attrs.Second}")).value_or(QString()),
             s("First"));
    QVERIFY(!TypeMapper::attributeTemplateName(std::nullopt));
    QVERIFY(!TypeMapper::attributeTemplateName(s("{!$attrs.Open")));

    OrivexComponent component{QUuid::createUuid(), s("d"), {{s("value"), s("V")}}, {}};
    QString copyText;
    TypeMapper::appendComponentText(component, copyText);
    // With both properties present, text is preferred to value, so the second call adds T and not
    // V again. The component whose value is the number 3 adds neither text nor a line break.
    component.properties.insert(s("text"), s("T"));
    TypeMapper::appendComponentText(component, copyText);
    TypeMapper::appendComponentText(OrivexComponent{QUuid::createUuid(), s("d"), {{s("value"), 3}}, {}},
                                    copyText);
    QCOMPARE(copyText, s("V\nT"));
}

void TypeMapperActionsTest::propertyRenderers() {
    // Has nothing but the required members, to bring out the defaults: Inform and Confirm fall to
    // a generic JSON component, while Inquire and Failure get no renderer.
    const auto bare =
        esTypeFromJson(R"({"namespacePrefix":"n","developerName":"d","descriptor":"x","bundleType":"b"})");
    QCOMPARE(TypeMapper::propertyRenderer(s("Inform"), bare, s("$"))->definition, s("marvane/jsonObject"));
    QVERIFY(!TypeMapper::propertyRenderer(s("Inquire"), bare, s("$")));
    QVERIFY(!TypeMapper::propertyRenderer(s("Failure"), bare, s("$")));
    // Without blocks to name any property, the root key stands in as the only entry.
    QCOMPARE(TypeMapper::propertyComponentDefinitions(s("Confirm"), bare),
             (QList<std::pair<QString, QString>>{{s("$"), s("marvane/jsonObject")}}));
    QVERIFY(TypeMapper::propertyComponentDefinitions(s("Inquire"), bare).isEmpty());

    // The editor's children name property A twice, one child names none, and the renderers are
    // spread over the editor, a transform and the rendition, so that both order and precedence
    // show in the results.
    const auto designed =
        esTypeFromJson(R"({"namespacePrefix":"n","developerName":"d","descriptor":"x","bundleType":"b",
      "designConfig":{
        "editor":{"componentOverrides":{"$":{"definition":"design/editor"}},
                  "view":{"definition":"root","children":[
                     {"definition":"c","attributes":{"property":"$schema/properties/A"}},
                     {"definition":"c","attributes":{}},
                     {"definition":"c","attributes":{"property":"$"}},
                     {"definition":"c","attributes":{"property":"$schema/properties/A"}}]}},
        "transform":[{"sourceType":"s","design":{"propertySheet":{"propertyRenderers":{"$schema/properties/A":{"definition":"transform/sheet"}}}}}]},
      "renditionConfig":{"renderer":{"propertyRenderers":{"$":{"definition":"out/root"}},
                                      "componentOverrides":{"$schema/properties/A":{"definition":"out/a"}}}}})");
    // The editor has an override for the root key only, so the search for A goes on to the
    // property sheet of the transform.
    QCOMPARE(TypeMapper::propertyRenderer(s("Inquire"), designed, s("$schema/properties/A"))->definition,
             s("transform/sheet"));
    QCOMPARE(TypeMapper::propertyRenderer(s("Inquire"), designed, s("$"))->definition, s("design/editor"));
    // The order follows the editor's children, A before the root key. The child without a property
    // and the repeated A leave no entry.
    QCOMPARE(TypeMapper::propertyComponentDefinitions(s("Inquire"), designed),
             (QList<std::pair<QString, QString>>{{s("$schema/properties/A"), s("transform/sheet")},
                                                 {s("$"), s("design/editor")}}));
    // componentOverrides wins over propertyRenderers, missing keys fall to jsonObject.
    QCOMPARE(TypeMapper::propertyRenderer(s("Inform"), designed, s("$schema/properties/A"))->definition,
             s("out/a"));
    QCOMPARE(TypeMapper::propertyRenderer(s("Inform"), designed, s("$"))->definition,
             s("marvane/jsonObject"));
}

void TypeMapperActionsTest::emailAndCopyActions() {
    // Both subject and body are required: a subject alone gives nothing, while the address may be
    // left out.
    QVERIFY(!TypeMapper::emailCopyText(std::nullopt));
    QVERIFY(!TypeMapper::emailCopyText(QMap<QString, QString>{{s("subject"), s("S")}}));
    QCOMPARE(TypeMapper::emailCopyText(QMap<QString, QString>{{s("subject"), s("S")}, {s("body"), s("B")}})
                 .value(),
             text("QX_EMAIL_SUBJECT") + s(" S\nB"));

    QList<Action> actions;
    const QVariantMap attributes{
        {s("componentRef"),
         QVariantMap{{s("definition"), s("marvane/copyToClipboardAction")},
                     {s("attributes"), QVariantMap{{s("contentType"), s("flarion__textType")},
                                                   {s("content"), s("{!$attrs.Name}")}}}}}};
    // The key, value and template would yield Acme for rich text, as in followUpKinds(). With this
    // plain text type the action is still added, but its text is empty.
    TypeMapper::appendCopyAction(s("$schema/properties/Account"),
                                 value(QVariantMap{{s("Account"), QVariantMap{{s("Name"), s("Acme")}}}}),
                                 s("flarion/componentAction"), attributes, s("Copy name"), actions);
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first().actionLabel, s("Copy name"));
    // Only rich-text content is copied.
    QCOMPARE(actions.first().actionAttributes, (QVariantMap{{s("copyText"), QString()}}));
}

// The last result that holds a map decides alone. The list grows step by step, so the order of the
// checks matters.
void TypeMapperActionsTest::reasoningExplanation() {
    InformMessage inform;
    QVERIFY(!TypeMapper::reasoningExplanation(inform));
    // The second entry is a string, so it is passed over and the explanation of the first one
    // counts.
    inform.result = QList<SourceTypeMessage>{
        SourceTypeMessage(s("t"), {}, value(QVariantMap{{s("explanation"), s("first")}}).value()),
        SourceTypeMessage(s("t"), {}, JSEncodableValue::string(s("not a map")))};
    QCOMPARE(TypeMapper::reasoningExplanation(inform).value_or(QString()), s("first"));
    // This map comes last and has no explanation; the search does not go back to the first entry.
    inform.result->append(SourceTypeMessage(s("t"), {}, value(QVariantMap{{s("other"), 1}}).value()));
    QVERIFY(!TypeMapper::reasoningExplanation(inform));
    inform.result->append(
        SourceTypeMessage(s("t"), {}, value(QVariantMap{{s("explanation"), s("last")}}).value()));
    QCOMPARE(TypeMapper::reasoningExplanation(inform).value_or(QString()), s("last"));
    // An explanation that is not a string counts as none, and the text of the entry before it is
    // not used instead.
    inform.result->append(SourceTypeMessage(s("t"), {}, value(QVariantMap{{s("explanation"), 3}}).value()));
    QVERIFY(!TypeMapper::reasoningExplanation(inform));
}

QTEST_GUILESS_MAIN(TypeMapperActionsTest)
#include "tst_typemapper_actions.moc"
