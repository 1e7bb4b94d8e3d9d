/*
 * Maps whole agent responses to messages through a TypeMapper that talks to a local test server,
 * and checks components, actions, properties, requests, logs and events. A type with a registered
 * fixture is mapped from the server's definitions; a type without one gets an error answer, and
 * the local route maps the value instead. Much of the rest is about lists that arrive in pieces:
 * each step must map as its value would alone, while unchanged records keep their component ids.
 * What StreamedLists keeps, like the debug settings, outlives a single test, so tests that need a
 * fresh start clear it themselves.
 */
#include "RoutePeer.h"

#include "core/OriVexLocalization.h"
#include "core/OrivexDebugSettingsModel.h"
#include "support/RecordingInstrumentation.h"
#include "typemapping/RichTextPlainText.h"
#include "typemapping/StreamedLists.h"
#include "typemapping/TypedValues.h"

#include <QtTest>

using namespace Orivex;
using namespace OrivexService;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}
// Expected labels are looked up through the same localization as the mapper's, so a changed
// translation does not break the comparisons.
QString text(const char* key) {
    return OriVexLocalization::lookup(QString::fromLatin1(key));
}

// Order and repeats are kept, so comparing the result checks the sequence of the actions and not
// just which kinds are there.
QList<OrivexActionType> typesOf(const QList<Action>& actions) {
    QList<OrivexActionType> types;
    for (const Action& action : actions)
        types.append(action.actionType);
    return types;
}

// Looks at the given level only. To check what is nested, a test passes a component's
// subComponents.
QStringList definitionsOf(const QList<OrivexComponent>& components) {
    QStringList definitions;
    for (const OrivexComponent& component : components)
        definitions.append(component.definition);
    return definitions;
}

// A value that cannot be encoded silently becomes a default JSEncodableValue. The partial flag is
// either true or unset, never an explicit false, so a complete entry made here is one without the
// flag.
SourceTypeMessage entry(const char* type, QVariant value, bool partial = false) {
    return SourceTypeMessage(s(type), std::nullopt,
                             JSEncodableValue::from(value).value_or(JSEncodableValue()),
                             partial ? std::optional<bool>(true) : std::nullopt);
}

// The result is set even when the list is empty. An InformMessage whose result was never set is
// another case and maps to an error message, as unexpectedPayloadBecomesErrorMessage shows.
InformMessage inform(const char* id, const char* message, QList<SourceTypeMessage> result) {
    InformMessage inform;
    inform.id = s(id);
    inform.message = s(message);
    inform.result = std::move(result);
    return inform;
}
} // namespace

// Each test builds its own RoutePeer, so server, fixtures and request log start empty. Shared
// between tests are the debug settings, reset in init, and the results kept by StreamedLists,
// which the tests concerned clear themselves.
class TypeMapperRoutesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. The settings object is
    // shared by the whole process, and contentSafetyMarks leaves a switch on, so without the reset
    // the result of a later test would depend on the order of the tests.
    void init() {
        OrivexDebugSettingsModel::current().setMockAllResponsesAreToxic(false);
        OrivexDebugSettingsModel::current().setShowErrors(false);
        OrivexDebugSettingsModel::current().setSimulateTypeMappingAPIFailure(false);
    }

    void serverRouteTextAnswer();
    void cacheHitMakesNoRequest();
    void localRouteWhenDefinitionsFail();
    void localRouteCopyTextOncePerComponent();
    void localRouteRecordList();
    void localRouteListActions_data();
    void localRouteListActions();
    void listWhileItsLastElementArrives_data();
    void listWhileItsLastElementArrives();
    void serverRouteRecordListFetchesItemType();
    void serverRouteStreamedListMapsLikeEachValue_data();
    void serverRouteStreamedListMapsLikeEachValue();
    void streamedListMapsLikeWholeValue_data();
    void streamedListMapsLikeWholeValue();
    void walkedRecordsFollowTheirDefinitions();
    void streamedConversionEqualsWholeConversion_data();
    void streamedConversionEqualsWholeConversion();
    void serverRouteFlatRecordsWalkedByField_data();
    void serverRouteFlatRecordsWalkedByField();
    void itemTypeFailureFallsBackToLocalRoute();
    void serverRouteNestedObjectWalk();
    void followUpActionsMerged();
    void followUpFailureKeepsAnswer();
    void followUpNavigationDisabled();
    void partialPayloads();
    void textChunkHasNoPayloads();
    void unexpectedPayloadBecomesErrorMessage();
    void failureAndEscalation();
    void inquireAndConfirmActions();
    void contentSafetyMarks();
    void validationMarksCopied();
    void deepNestingIsBounded();
};

// The complete server route for one rich-text value: a single request for the type's definition,
// one component made from it, one copy action, the message properties and one performance event.
void TypeMapperRoutesTest::serverRouteTextAnswer() {
    RoutePeer peer;
    peer.typeFixtures.insert(s("propertyType/flarion__richTextType"), s("typedefs_text.json"));
    auto handler = std::make_shared<RecordingInstrumentationHandler>();
    const auto mapper = peer.mapper(false, handler);
    const AbstractResponseMessage answer = messageFixture(s("answer_text.json"));
    // The markup is read from the fixture before mapping, so the expectations follow the fixture's
    // text instead of repeating it.
    const QString markup = answer.asInform()->result->first().value.value().toString();

    // The 7 is an arbitrary stream offset; it has to come back in the message's offset property
    // below.
    const OrivexMessage message = mapWith(mapper, responseFor(answer, 7));

    QCOMPARE(peer.server.requests().size(), 1);
    const HttpTestServer::Request& request = peer.server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, RoutePeer::typesPath);
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer 00Dxx!token"));
    QCOMPARE(peer.requestedDescriptors(), QStringList{s("propertyType/flarion__richTextType")});

    QCOMPARE(message.responseId, s("event-msg-text-1"));
    // A mapped answer starts in the initializing state. The error path in
    // unexpectedPayloadBecomesErrorMessage ends in finished instead.
    QCOMPARE(message.state, OrivexMessageState::initializing());
    QCOMPARE(message.message.value_or(QString()), s("Here is a summary of the Acme account."));
    QCOMPARE(definitionsOf(message.components), QStringList{s("marvane/richText")});
    const QVariantMap& properties = message.components.first().properties;
    QCOMPARE(properties.value(s("value")).toString(), markup);
    QCOMPARE(properties.value(s("esType")).toString(), s("propertyType/flarion__richTextType"));
    QCOMPARE(properties.value(s("messageType")).toString(), s("Inform"));
    QCOMPARE(properties.value(s("isPartialResult")).toBool(), false);
    QVERIFY(!properties.contains(s("property")));

    // The entry's copy action is replaced by the one the rich text brings.
    QCOMPARE(typesOf(message.actions), QList<OrivexActionType>{OrivexActionType::Copy});
    QCOMPARE(message.actions.first().actionLabel, text("QX_COPY"));
    // The component keeps the markup while the copy action carries its plain text. The check for a
    // bare & after it shows that entities are decoded in the copied text.
    QCOMPARE(message.actions.first().actionAttributes.value(s("copyText")).toString(),
             richTextPlainText(markup));
    QVERIFY(message.actions.first()
                .actionAttributes.value(s("copyText"))
                .toString()
                .contains(s("since 2019 & renews")));

    // These properties describe the message as a whole. The component has its own set with some of
    // the same names, such as isPartialResult, and the two are filled separately.
    const QVariantMap& messageProperties = message.properties;
    QCOMPARE(messageProperties.value(s("text")).toString(), *answer.message());
    QCOMPARE(messageProperties.value(s("actions")).value<QList<Action>>().size(), 1);
    QCOMPARE(messageProperties.value(s("citations"))
                 .value<QList<CitedReference>>()
                 .first()
                 .label.value_or(QString()),
             s("Acme Corporation"));
    QCOMPARE(messageProperties.value(s("inReplyToMessageId")).toString(), s("msg-text-1"));
    QCOMPARE(messageProperties.value(s("feedbackId")).toString(), s("fb-text-1"));
    QCOMPARE(messageProperties.value(s("MessageType")).toString(), s("Inform"));
    QCOMPARE(messageProperties.value(s("isPartialMessage")).toBool(), false);
    QCOMPARE(messageProperties.value(s("isPartialResult")).toBool(), false);
    QCOMPARE(messageProperties.value(s("originEventId")).toString(), s("event-msg-text-1"));
    QCOMPARE(messageProperties.value(s("offset")).toLongLong(), 7);
    QCOMPARE(messageProperties.value(s("isContentSafe")).toBool(), true);
    QVERIFY(!messageProperties.contains(s("reasoningExplanation")));

    // One mapping reports one performance event. Its components and esTypes lists name what was
    // shown and which types it came from, and error stays unset because the mapping succeeded.
    QCOMPARE(handler->events.size(), 1);
    const EventInfo& info = handler->events.first().eventInfo;
    QCOMPARE(handler->events.first().kind, OrivexInstrumentationEvent::Kind::perfEvent);
    QCOMPARE(info.name, s("ESTypeDecomposer"));
    QCOMPARE(info.properties.value(s("messageId")).toString(), s("msg-text-1"));
    QCOMPARE(info.properties.value(s("components")).toStringList(), QStringList{s("marvane/richText")});
    QCOMPARE(info.properties.value(s("esTypes")).toStringList(),
             QStringList{s("propertyType/flarion__richTextType")});
    QVERIFY(!info.error);
    // Start and end may be equal, since a quick mapping can finish within one tick of the clock.
    QVERIFY(info.startTime && info.endTime && *info.startTime <= *info.endTime);
}

// The same mapper maps the same answer twice. The definition fetched for the first is used again
// for the second, so the server sees nothing after its log is cleared, but the component is built
// anew and gets a new id.
void TypeMapperRoutesTest::cacheHitMakesNoRequest() {
    RoutePeer peer;
    peer.typeFixtures.insert(s("propertyType/flarion__richTextType"), s("typedefs_text.json"));
    const auto mapper = peer.mapper(false);
    const OrivexMessage first = mapWith(mapper, responseFor(messageFixture(s("answer_text.json"))));
    peer.server.clearRequests();
    const OrivexMessage second = mapWith(mapper, responseFor(messageFixture(s("answer_text.json"))));
    QVERIFY(peer.server.requests().isEmpty());
    QCOMPARE(definitionsOf(second.components), definitionsOf(first.components));
    QVERIFY(second.components.first().id != first.components.first().id);
}

// No fixture is registered, so the server refuses the type and the mapper goes on with the value
// alone. The result is still rich text because the value's own content identifies it.
void TypeMapperRoutesTest::localRouteWhenDefinitionsFail() {
    RoutePeer peer; // every type request answers 500
    const auto mapper = peer.mapper(false);
    const AbstractResponseMessage answer = messageFixture(s("answer_text.json"));
    const QString markup = answer.asInform()->result->first().value.value().toString();
    const OrivexMessage message = mapWith(mapper, responseFor(answer));

    QCOMPARE(peer.requestCount(RoutePeer::typesPath), 1);
    QVERIFY(peer.logger->contains(s("Using Local Type Mapper to resolve propertyType/flarion__richTextType"),
                                  Kestrin::LogLevel::info));
    QCOMPARE(definitionsOf(message.components), QStringList{s("marvane/richText")});
    const QVariantMap& properties = message.components.first().properties;
    // A bare value has no field name to show, so the local route labels it "value". The
    // flarionType beside it is the type found from the content.
    QCOMPARE(properties.value(s("label")).toString(), s("value"));
    QCOMPARE(properties.value(s("flarionType")).toString(), s("flarion__richTextType"));
    QCOMPARE(properties.value(s("text")).toString(), markup);
    QCOMPARE(typesOf(message.actions), QList<OrivexActionType>{OrivexActionType::Copy});
    // Added once: the copy text is the one component's text, not twice over.
    QCOMPARE(message.actions.first().actionAttributes.value(s("copyText")).toString(),
             richTextPlainText(markup));
}

// Three entries become three components but one copy action, which stands last and joins their
// texts in order. The rich text is flattened to Hello, while the Markdown keeps its stars.
void TypeMapperRoutesTest::localRouteCopyTextOncePerComponent() {
    RoutePeer peer;
    const auto mapper = peer.mapper(false);
    const InformMessage answer =
        inform("m-two", "Two parts",
               {entry("flarion__richTextType", s("<p>Hello</p>")), entry("flarion__textType", s("World")),
                entry("flarion__markdownTextType", s("**Bold** move"))});
    const OrivexMessage message = mapWith(mapper, responseFor(answer));
    QCOMPARE(definitionsOf(message.components),
             (QStringList{s("marvane/richText"), s("marvane/richText"), s("marvane/markdown")}));
    const QList<Action> copies = [&] {
        QList<Action> result;
        for (const Action& action : message.actions)
            if (action.actionType == OrivexActionType::Copy)
                result.append(action);
        return result;
    }();
    // One action for all three components. Adding a copy action per component would give three
    // here, and adding a component's text twice would show in the exact text compared below.
    QCOMPARE(copies.size(), 1);
    QCOMPARE(message.actions.last().actionType, OrivexActionType::Copy);
    QCOMPARE(copies.first().actionAttributes.value(s("copyText")).toString(),
             s("Hello\n\n\nWorld\n**Bold** move"));
}

// Without a definition for the list type the 50 records are identified one by one. Each gets a
// label by position and its record id, while the list keeps the type name the answer declared.
void TypeMapperRoutesTest::localRouteRecordList() {
    RoutePeer peer;
    const auto mapper = peer.mapper(false);
    const OrivexMessage message = mapWith(mapper, responseFor(messageFixture(s("answer_records.json"))));
    QCOMPARE(definitionsOf(message.components), QStringList{s("marvane/list")});
    const OrivexComponent& list = message.components.first();
    QCOMPARE(list.properties.value(s("itemCount")).toLongLong(), 50);
    QCOMPARE(list.properties.value(s("label")).toString(), s("items"));
    QCOMPARE(list.properties.value(s("esType")).toString(), s("propertyType/ns__AccountList"));
    QCOMPARE(list.subComponents.size(), 50);
    QCOMPARE(list.subComponents.at(49).definition, s("marvane/recordInfo"));
    QCOMPARE(list.subComponents.at(49).properties.value(s("recordId")).toString(), s("001xx00000000049AA"));
    QCOMPARE(list.subComponents.at(49).properties.value(s("label")).toString(), s("item49"));
    // The list component carries the list: a long one offers the sheet of
    // every row in place of the entry's copy action (the list adds no copy
    // text, so no copy action follows).
    QCOMPARE(list.properties.value(s("value")).toList().size(), 50);
    QCOMPARE(typesOf(message.actions), QList<OrivexActionType>{OrivexActionType::ViewAll});
    QCOMPARE(message.actions.first().actionLabel, text("QX_VIEW_ALL"));
    QCOMPARE(message.actions.first().actionAttributes, (QVariantMap{{QString(), QString()}}));
    // The actions are stored twice, on the message and among its properties, and the two must
    // agree. Code that changes one has to change the other.
    QCOMPARE(message.properties.value(s("actions")).value<QList<Action>>(), message.actions);
}

namespace {
// An account record that has its record identity (object info with an API
// name).
QJsonObject identifiedRecord(int i) {
    // The number is padded to eleven digits, so record 1 gets 001xx, then 00000000001, then AA.
    // That makes 18 characters, one of the two lengths accepted as a record id.
    return QJsonObject{{s("kObjectInfo"), QJsonObject{{s("apiName"), s("Account")}}},
                       {s("id"), s("001xx%1AA").arg(i, 11, 10, QLatin1Char('0'))},
                       {s("title"), s("Account %1").arg(i)}};
}

// The one list component among a message's components.
const OrivexComponent* listComponentOf(const OrivexMessage& message) {
    // The pointer refers into the message passed in, so it is valid as long as that message lives
    // and its components are not changed. A message without a list gives null, which callers check
    // first.
    for (const OrivexComponent& component : message.components) {
        if (component.definition == QLatin1String("marvane/list"))
            return &component;
    }
    return nullptr;
}
} // namespace

// The rows vary the number of records around four, the place of the list in the answer, and
// whether it is still streaming. The expected copy text tells which source the copy action took
// its text from.
void TypeMapperRoutesTest::localRouteListActions_data() {
    QTest::addColumn<int>("rows");
    // Where the list stands: "alone", "after text" (a rich-text value before
    // it, which brings copy text) or "in a map" (beside a text entry).
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QList<OrivexActionType>>("actions");
    // The copy action's text, when there is one.
    QTest::addColumn<QString>("copyText");
    using T = OrivexActionType;
    // The same words as the answer's own message text. A copy action that comes from the entry,
    // and not from a component, copies this text.
    const QString answer = s("Here are the accounts:");

    // Without copy text the entry's copy action stays below four rows; at
    // four and more the list's View all replaces it.
    QTest::newRow("0 rows") << 0 << s("alone") << false << QList<T>{T::Copy} << answer;
    QTest::newRow("3 rows") << 3 << s("alone") << false << QList<T>{T::Copy} << answer;
    // Four is the first count that offers View all. The entry's copy action goes away with it,
    // because a list of bare records brings no text to copy.
    QTest::newRow("4 rows") << 4 << s("alone") << false << QList<T>{T::ViewAll} << QString();
    QTest::newRow("5 rows") << 5 << s("alone") << false << QList<T>{T::ViewAll} << QString();
    // With copy text a copy action follows View all.
    QTest::newRow("3 rows after text") << 3 << s("after text") << false << QList<T>{T::Copy} << s("Seattle");
    QTest::newRow("4 rows after text")
        << 4 << s("after text") << false << QList<T>{T::ViewAll, T::Copy} << s("Seattle");
    QTest::newRow("3 rows in a map") << 3 << s("in a map") << false << QList<T>{T::Copy} << s("Seattle");
    QTest::newRow("4 rows in a map") << 4 << s("in a map") << false << QList<T>{T::ViewAll, T::Copy}
                                     << s("Seattle");
    // While the list streams it offers nothing, and the entry offers no copy
    // action for a partial answer.
    QTest::newRow("3 rows, streaming") << 3 << s("alone") << true << QList<T>{} << QString();
    QTest::newRow("4 rows, streaming") << 4 << s("alone") << true << QList<T>{} << QString();
    QTest::newRow("4 rows after text, streaming")
        << 4 << s("after text") << true << QList<T>{T::Copy} << s("Seattle");
    // The difference from the row above is the reach of the partial flag. A rich text before the
    // list is a complete entry of its own and keeps its copy action; a note inside the same map
    // belongs to the partial entry and offers nothing yet.
    QTest::newRow("4 rows in a map, streaming") << 4 << s("in a map") << true << QList<T>{} << QString();
}

// The actions an inform answer gets from a list the local route maps: one
// View all at four rows and more once the list is complete, never while it
// streams; a copy action after it only when there is copy text.
void TypeMapperRoutesTest::localRouteListActions() {
    QFETCH(int, rows);
    QFETCH(QString, shape);
    QFETCH(bool, partial);
    QFETCH(QList<OrivexActionType>, actions);
    QFETCH(QString, copyText);
    // All rows send the same message id and type, so results kept from an earlier row could
    // otherwise be met again here.
    StreamedLists::clear();
    RoutePeer peer;

    QJsonArray records;
    // With 0 rows the array stays empty, and the answer must still hold a list component.
    for (int i = 1; i <= rows; ++i)
        records.append(identifiedRecord(i));
    const std::optional<bool> partialFlag = partial ? std::optional<bool>(true) : std::nullopt;
    QList<SourceTypeMessage> results;
    if (shape == QLatin1String("after text"))
        results.append(entry("flarion__richTextType", s("Seattle")));
    // In the map shape the list is one member beside a note, so the mapper has to find it inside
    // the object; in the other shapes the array is the whole value.
    const QJsonValue value =
        shape == QLatin1String("in a map")
            ? QJsonValue(QJsonObject{{s("accounts"), records}, {s("note"), s("Seattle")}})
            : QJsonValue(records);
    // The partial flag goes on this entry alone. The rich text added before it stays complete even
    // in the streaming rows.
    results.append(
        SourceTypeMessage(s("ns__AccountList"), std::nullopt, JSEncodableValue(value), partialFlag));
    InformMessage answer = inform("m-list", "Here are the accounts:", results);
    const OrivexMessage message = mapWith(peer.mapper(false), responseFor(answer));

    const OrivexComponent* list = listComponentOf(message);
    QVERIFY(list);
    // A streaming list may hold back its last element, so the items are counted for complete
    // answers only. The value property checked at the end has the full number of rows in both
    // cases.
    if (!partial)
        QCOMPARE(list->subComponents.size(), rows);
    QCOMPARE(typesOf(message.actions), actions);
    for (const Action& action : message.actions) {
        if (action.actionType == OrivexActionType::Copy)
            QCOMPARE(action.actionAttributes.value(s("copyText")).toString(), copyText);
        else
            QCOMPARE(action.actionLabel, text("QX_VIEW_ALL"));
    }
    // The whole list, also while it streams.
    QCOMPARE(list->properties.value(s("value")).toList().size(), rows);
}

// Each row gives the list as it stands at one moment and the definitions of the items that should
// be visible. Rows come in pairs where possible: the same value streaming and finished.
void TypeMapperRoutesTest::listWhileItsLastElementArrives_data() {
    QTest::addColumn<bool>("serverRoute");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("partial");
    // The definitions of the list's items, in order.
    QTest::addColumn<QStringList>("items");
    const QString record = s("marvane/recordInfo");
    const QString richText = s("marvane/richText");
    // Neither map fits a known type: no object info, no e-mail fields. These are the elements that
    // the local route can show only as described text.
    const QJsonObject plainA{{s("a"), 1}};
    const QJsonObject plainB{{s("b"), s("two")}};
    const QJsonObject email{
        {s("recipientId"), s("003xx000004TmiQAAS")}, {s("subject"), s("Hi")}, {s("body"), s("Hello")}};
    // Puts the given elements after two identified records. The two are visible in every row that
    // uses this, so the expected lists differ just in what becomes of the last element.
    const auto records = [](std::initializer_list<QJsonValue> last) {
        QJsonArray list{identifiedRecord(1), identifiedRecord(2)};
        for (const QJsonValue& element : last)
            list.append(element);
        return QJsonValue(list);
    };

    // The local route: a last element that is a map without a component of
    // its own waits while the answer streams.
    QTest::newRow("local, plain maps, finished")
        << false << QJsonValue(QJsonArray{plainA, plainB}) << false << QStringList{richText, richText};
    // The second map is last and might still turn out to be a record, so one item shows. The first
    // has another element after it and is therefore known to be complete.
    QTest::newRow("local, plain maps, streaming")
        << false << QJsonValue(QJsonArray{plainA, plainB}) << true << QStringList{richText};
    QTest::newRow("local, records then {}, streaming")
        << false << records({QJsonObject()}) << true << QStringList{record, record};
    QTest::newRow("local, records then {}, finished")
        << false << records({QJsonObject()}) << false << QStringList{record, record, richText};
    // An object info that is still empty does not identify the record, so it waits just as an
    // empty map does.
    QTest::newRow("local, records then an empty object info, streaming")
        << false << records({QJsonObject{{s("kObjectInfo"), QJsonObject()}}}) << true
        << QStringList{record, record};
    // An apiName alone identifies a type, but one without a component of its own. The element
    // could yet become something else, so it waits.
    QTest::newRow("local, records then a kObject info, streaming")
        << false << records({QJsonObject{{s("apiName"), s("Acc")}}}) << true << QStringList{record, record};
    QTest::newRow("local, records then one identified, streaming")
        << false << records({QJsonObject{{s("kObjectInfo"), QJsonObject{{s("apiName"), s("A")}}}}}) << true
        << QStringList{record, record, record};
    QTest::newRow("local, records then an e-mail, streaming")
        << false << records({email}) << true << QStringList{record, record, s("marvane/email")};
    // A text is never a map on its way to becoming a record, so it shows at once even in last
    // place.
    QTest::newRow("local, records then text, streaming")
        << false << records({s("Acme")}) << true << QStringList{record, record, richText};
    // Waiting applies to the last place only. The plain map in front shows as rich text although
    // the answer is still streaming.
    QTest::newRow("local, a plain map before the last, streaming")
        << false << QJsonValue(QJsonArray{plainA, identifiedRecord(3)}) << true
        << QStringList{richText, record};
    QTest::newRow("local, only {}, streaming")
        << false << QJsonValue(QJsonArray{QJsonObject()}) << true << QStringList{};
    // The partial flag sits on the entry, yet the rule reaches the list inside the entry's map:
    // its empty last element waits too.
    QTest::newRow("local, a list in a map, streaming")
        << false
        << QJsonValue(QJsonObject{{s("accounts"), records({QJsonObject()})}, {s("note"), s("Seattle")}})
        << true << QStringList{record, record};
    QTest::newRow("local, a list in a map, finished")
        << false
        << QJsonValue(QJsonObject{{s("accounts"), records({QJsonObject()})}, {s("note"), s("Seattle")}})
        << false << QStringList{record, record, richText};

    // The server route: an empty map last waits while the answer streams.
    QTest::newRow("server, records then {}, streaming")
        << true << records({QJsonObject()}) << true << QStringList{record, record};
    // On the server route a finished empty map becomes a record component like its neighbours,
    // because the item type comes from the definition and not from the element's content.
    QTest::newRow("server, records then {}, finished")
        << true << records({QJsonObject()}) << false << QStringList{record, record, record};
    // One member is enough on this route once the list maps to element components. The first two
    // records have object info, so the walk by field is already ruled out.
    QTest::newRow("server, records then an id, streaming")
        << true << records({QJsonObject{{s("id"), s("001xx")}}}) << true
        << QStringList{record, record, record};
    // An empty map with a record after it is complete as it stands and gets its component even
    // while streaming.
    QTest::newRow("server, {} before the last, streaming")
        << true << QJsonValue(QJsonArray{identifiedRecord(1), QJsonObject(), identifiedRecord(3)}) << true
        << QStringList{record, record, record};

    // The server route's walk of records that hold no object: each member
    // becomes a component of the list's definition. A last record still
    // arriving shows none of its members while the answer streams, until the
    // walk fails on it for good (an object member without a view definition)
    // and the list maps to element components.
    const QString field = s("marvane/list");
    // Without object info the record holds two plain members. Walked by field it gives two
    // components, one for the id and one for the title.
    const QJsonObject idAndTitle{{s("id"), s("001xx01AA")}, {s("title"), s("Acme")}};
    const QJsonObject objectInfo{{s("apiName"), s("Account")}};
    QJsonObject objectInfoBegun = idAndTitle;
    objectInfoBegun.insert(s("kObjectInfo"), QJsonObject());
    QJsonObject listBegun = idAndTitle;
    listBegun.insert(s("tags"), QJsonArray());
    // Two records with two members each and a third that has just its id so far. Streaming shows 2
    // + 2 = 4 field components; finished, the third adds its one and makes 5.
    const QJsonArray flatThenArriving{idAndTitle,
                                      QJsonObject{{s("id"), s("001xx02AA")}, {s("title"), s("B")}},
                                      QJsonObject{{s("id"), s("001xx03AA")}}};
    QTest::newRow("server, a record before its object info, streaming")
        << true << QJsonValue(QJsonArray{idAndTitle}) << true << QStringList{};
    QTest::newRow("server, a record before its object info, finished")
        << true << QJsonValue(QJsonArray{idAndTitle}) << false << QStringList{field, field};
    QTest::newRow("server, flat records then one arriving, streaming")
        << true << QJsonValue(flatThenArriving) << true << QStringList{field, field, field, field};
    QTest::newRow("server, flat records then one arriving, finished")
        << true << QJsonValue(flatThenArriving) << false << QStringList{field, field, field, field, field};
    // The object info is still empty, but an object member is already there and no later text can
    // undo that. The walk has failed for good, so the record shows as one element component at
    // once.
    QTest::newRow("server, a record whose object info has begun, streaming")
        << true << QJsonValue(QJsonArray{objectInfoBegun}) << true << QStringList{record};
    QTest::newRow("server, a record of only its object info, streaming")
        << true << QJsonValue(QJsonArray{QJsonObject{{s("kObjectInfo"), objectInfo}}}) << true
        << QStringList{record};
    // One record with object info decides for the whole list. The first record, which would give
    // two field components alone, becomes a single element component as well.
    QTest::newRow("server, flat records then one with its object info, streaming")
        << true << QJsonValue(QJsonArray{idAndTitle, QJsonObject{{s("kObjectInfo"), objectInfo}}}) << true
        << QStringList{record, record};
    // A list member may yet take values that are not objects.
    QTest::newRow("server, a record whose list member has begun, streaming")
        << true << QJsonValue(QJsonArray{listBegun}) << true << QStringList{};
    // Once the answer is finished, the record with the empty tags list comes out as one element
    // component and not as components for its id and title.
    QTest::newRow("server, a record whose list member has begun, finished")
        << true << QJsonValue(QJsonArray{listBegun}) << false << QStringList{record};
}

// While an answer streams, a list leaves out its last element while that is
// still a map without a component of its own (the local route: a plain map,
// or a record whose object info has not arrived; the server route: an empty
// map, and in the walk of records any record not known to fail it); it
// shows once identified, and a finished answer shows every element, a plain
// map as one rich-text item of its text. The count follows the items. These
// values come from no reader, so a last element counts as still arriving.
void TypeMapperRoutesTest::listWhileItsLastElementArrives() {
    QFETCH(bool, serverRoute);
    QFETCH(QJsonValue, value);
    QFETCH(bool, partial);
    QFETCH(QStringList, items);
    StreamedLists::clear();
    RoutePeer peer;
    // The fixtures choose the route. With both types registered the server's definitions are used;
    // with neither, the type request fails and the local route maps the same value.
    if (serverRoute) {
        peer.typeFixtures.insert(s("propertyType/ns__AccountList"), s("typedefs_records.json"));
        peer.typeFixtures.insert(s("propertyType/flarion__recordInfoType"),
                                 s("typedefs_recordinfo_item.json"));
    }
    const InformMessage answer =
        inform("m-arriving", "Accounts",
               {SourceTypeMessage(s("ns__AccountList"), std::nullopt, JSEncodableValue(value),
                                  partial ? std::optional<bool>(true) : std::nullopt)});
    const OrivexMessage message = mapWith(peer.mapper(false), responseFor(answer));

    const OrivexComponent* list = listComponentOf(message);
    QVERIFY(list);
    QCOMPARE(definitionsOf(list->subComponents), items);
    // The elements come from the value itself, or from its accounts member in the rows where the
    // list sits inside a map.
    const QJsonArray elements =
        value.isArray() ? value.toArray() : value.toObject().value(s("accounts")).toArray();
    for (qsizetype i = 0; i < list->subComponents.size(); ++i) {
        const OrivexComponent& item = list->subComponents.at(i);
        // The listCount of an element component counts the visible items, not the elements of the
        // value. For two records and an empty map that is still arriving it says 2.
        if (serverRoute) {
            // An element component, or a member's component of the walk.
            if (item.definition == QLatin1String("marvane/recordInfo"))
                QCOMPARE(item.properties.value(s("listCount")).toLongLong(), qint64(items.size()));
            else
                QCOMPARE(item.properties.keys(), QStringList{s("value")});
            continue;
        }
        QCOMPARE(item.properties.value(s("label")).toString(), s("item%1").arg(i));
        // Item i can be matched with element i because no element except the last is ever left
        // out, so no index shifts.
        if (item.definition == QLatin1String("marvane/richText") && elements.at(i).isObject()) {
            // One rich-text item of the element's text.
            QCOMPARE(item.properties.value(s("flarionType")).toString(), s("flarion__textType"));
            QCOMPARE(item.properties.value(s("text")).toString(),
                     TypedValues::describe(JSEncodableValue(elements.at(i)).value()));
        }
    }
    // The local route writes the count on the list itself, where it must again follow the visible
    // items.
    if (!serverRoute)
        QCOMPARE(list->properties.value(s("itemCount")).toLongLong(), qint64(items.size()));
}

// The list's own definition does not cover its elements, so the mapper asks a second time for the
// item type. The order of the two descriptors shows that the second request follows from what the
// first step found.
void TypeMapperRoutesTest::serverRouteRecordListFetchesItemType() {
    RoutePeer peer;
    peer.typeFixtures.insert(s("propertyType/ns__AccountList"), s("typedefs_records.json"));
    peer.typeFixtures.insert(s("propertyType/flarion__recordInfoType"), s("typedefs_recordinfo_item.json"));
    const auto mapper = peer.mapper(false);
    const OrivexMessage message = mapWith(mapper, responseFor(messageFixture(s("answer_records.json"))));

    QCOMPARE(peer.requestedDescriptors(),
             (QStringList{s("propertyType/ns__AccountList"), s("propertyType/flarion__recordInfoType")}));
    QCOMPARE(definitionsOf(message.components), QStringList{s("marvane/list")});
    const OrivexComponent& list = message.components.first();
    QCOMPARE(list.properties.value(s("value")).toList().size(), 50);
    QCOMPARE(list.subComponents.size(), 50);
    for (qsizetype i = 0; i < list.subComponents.size(); ++i) {
        const OrivexComponent& element = list.subComponents.at(i);
        QCOMPARE(element.definition, s("marvane/recordInfo"));
        // Every element is told how long the list is and whether it comes first. Since the count
        // is stored in each element, a list that grows has to update all of them, which the
        // streaming tests below rely on.
        QCOMPARE(element.properties.value(s("listCount")).toLongLong(), 50);
        QCOMPARE(element.properties.value(s("firstInList")).toBool(), i == 0);
    }
    QCOMPARE(list.subComponents.at(3).properties.value(s("title")).toString(), s("Account 04"));
    QVERIFY(list.subComponents.at(3).properties.value(s("kObjectInfo")).toMap().contains(s("apiName")));
    QCOMPARE(typesOf(message.actions), QList<OrivexActionType>{OrivexActionType::ViewAll});
    QCOMPARE(message.actions.first().actionLabel, text("QX_VIEW_ALL"));
}

namespace {
// The object info decides how the server route treats the record. Without it the record holds
// plain members and can be walked by field; with it the list maps to element components.
QJsonObject accountRecord(int i, bool complete) {
    QJsonObject record{{s("id"), s("001xx%1AA").arg(i, 11, 10, QLatin1Char('0'))},
                       {s("title"), s("Account %1").arg(i)}};
    if (complete)
        record.insert(s("kObjectInfo"), QJsonObject{{s("apiName"), s("Account")}});
    return record;
}
} // namespace

void TypeMapperRoutesTest::serverRouteStreamedListMapsLikeEachValue_data() {
    // The first column is the number of complete records the list starts with. The unstreamed row
    // maps a single step and shows that one record is handled as a list and not as a lone record.
    QTest::addColumn<qsizetype>("first");
    QTest::addColumn<bool>("streamed");
    QTest::newRow("one record, complete") << qsizetype(1) << false;
    QTest::newRow("streamed from one record") << qsizetype(1) << true;
    QTest::newRow("streamed from two records") << qsizetype(2) << true;
}

// A record list streamed record by record: the open record first arrives
// without its object info, then complete; the list grows and once shrinks. At every
// step the element components are exactly those of the value's elements with
// the current count; a complete record keeps its component's id from one step
// to the next; a message answered earlier is not changed by later steps.
// A list of one record maps to one element component like any longer list.
void TypeMapperRoutesTest::serverRouteStreamedListMapsLikeEachValue() {
    QFETCH(qsizetype, first);
    QFETCH(bool, streamed);
    RoutePeer peer;
    peer.typeFixtures.insert(s("propertyType/ns__AccountList"), s("typedefs_records.json"));
    peer.typeFixtures.insert(s("propertyType/flarion__recordInfoType"), s("typedefs_recordinfo_item.json"));
    // One mapper serves all steps, so whatever is kept from one step is met by the next.
    const auto mapper = peer.mapper(false);

    QList<QJsonArray> steps;
    QJsonArray records;
    // The starting records are numbered from 100 and the streamed ones by their index, so no two
    // records in the list are equal and a mixed-up component would show.
    for (qsizetype i = 0; i < first; ++i)
        records.append(accountRecord(int(100 + i), true));
    steps.append(records);
    for (int i = int(first); streamed && i < 8; ++i) {
        // Every new record takes two steps: appended without its object info, then replaced at the
        // same index by the complete one. Starting from one record this gives 1 + 7 * 2 steps
        // before the list shrinks.
        records.append(accountRecord(i, false));
        steps.append(records);
        records.replace(i, accountRecord(i, true));
        steps.append(records);
    }
    if (streamed) {
        records.removeLast();
        steps.append(records);
        // Index 2 held a complete record in the step before. Its replacement is complete as well
        // but different, so its component must get a new id and not inherit the old one.
        records.replace(2, accountRecord(20, true));
        steps.append(records);
    }

    QList<OrivexMessage> answered;
    QList<qsizetype> answeredCounts;
    for (const QJsonArray& step : steps) {
        // No partial flag is set, so every step counts as a finished answer and the open last
        // record is not held back. That is why the number of elements can be compared with the
        // full step.
        const InformMessage answer =
            inform("m-stream", "Streaming",
                   {SourceTypeMessage(s("ns__AccountList"), std::nullopt, JSEncodableValue(QJsonValue(step)),
                                      std::nullopt)});
        const OrivexMessage message = mapWith(mapper, responseFor(answer));
        QCOMPARE(definitionsOf(message.components), QStringList{s("marvane/list")});
        const QList<OrivexComponent>& elements = message.components.first().subComponents;
        QCOMPARE(elements.size(), step.size());
        for (qsizetype i = 0; i < step.size(); ++i) {
            // An element's properties are the record's own members plus listCount and firstInList,
            // and nothing else. The whole map is compared, so a count left over from a shorter
            // list fails here.
            QVariantMap expected = step.at(i).toObject().toVariantMap();
            expected.insert(s("listCount"), qint64(step.size()));
            expected.insert(s("firstInList"), i == 0);
            QCOMPARE(elements.at(i).definition, s("marvane/recordInfo"));
            QCOMPARE(elements.at(i).properties, expected);
            if (answered.isEmpty())
                continue;
            const QList<OrivexComponent>& before = answered.last().components.first().subComponents;
            // At this point answered.size() is the index of the current step, so one less is the
            // step before. An id must be kept when the record is unchanged and complete; at an
            // index that both steps have, any other case must give a new id.
            const bool same = i < before.size() && step.at(i) == steps.at(answered.size() - 1).at(i) &&
                              step.at(i).toObject().contains(s("kObjectInfo"));
            if (same)
                QCOMPARE(elements.at(i).id, before.at(i).id);
            else if (i < before.size())
                QVERIFY(elements.at(i).id != before.at(i).id);
        }
        answered.append(message);
        answeredCounts.append(step.size());
    }
    // Runs after the last step. The answer to a list of one must still say 1 after the list has
    // grown to eight, so updating kept elements in place must not reach a message already handed
    // out.
    for (qsizetype m = 0; m < answered.size(); ++m) {
        for (const OrivexComponent& element : answered.at(m).components.first().subComponents)
            QCOMPARE(element.properties.value(s("listCount")).toLongLong(), answeredCounts.at(m));
    }
}

namespace {
// Record `i` of a streamed record list at one of its stages as the stream
// reveals it: the id, a cut title, the whole title, then (complete) the
// object info.
QJsonObject streamedRecord(int i, int stage) {
    QJsonObject record{{s("id"), s("001xx%1AA").arg(i, 11, 10, QLatin1Char('0'))}};
    // Record 4, for example, goes from its id alone to the title "Acc", then "Account 4", then the
    // object info. The cut title makes a value that changes without gaining a member.
    if (stage >= 1)
        record.insert(s("title"), stage == 1 ? s("Acc") : s("Account %1").arg(i));
    if (stage >= 3)
        record.insert(s("kObjectInfo"),
                      QJsonObject{{s("apiName"), s("Account")}, {s("label"), s("Account")}});
    return record;
}

// One value of the stream together with what the checks need to know about how it was made.
struct StreamStep {
    QJsonArray value;
    // Steps are partial unless stated otherwise; streamedRecordSteps marks just its closing step
    // as complete.
    bool partial = true;
    // Whether the step made every element anew (equal records, new containers).
    bool remade = false;
};

// The values a record list takes while it streams: every value a prefix of
// its text yields, complete records shared from one value to the next as the
// incremental reader shares them, then the scenario's change, then more
// records; the last value is complete. Flat records never get their object
// info: the server route walks them field by field.
QList<StreamStep> streamedRecordSteps(const QString& scenario, bool flat) {
    // Flat records stop at the whole title, the last stage without a nested object, so the walk by
    // field never fails on them.
    const int complete = flat ? 2 : 3;
    // "records begin empty": each record first arrives as an empty object.
    const int firstStage = scenario == QLatin1String("records begin empty") ? -1 : 0;
    QList<StreamStep> steps;
    QJsonArray list;
    // The stream begins with an empty list, so the first answer has no elements to keep anything
    // from.
    steps.append(StreamStep{list});
    // A record's first stage appends it and the later ones replace the last element, so earlier
    // records are left alone. The array is copied into each step by implicit sharing, which is how
    // complete records come to be shared between steps. Four records with four stages each add 16
    // steps to the empty one.
    const auto grow = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            for (int stage = firstStage; stage <= complete; ++stage) {
                const QJsonObject record = stage < 0 ? QJsonObject() : streamedRecord(i, stage);
                if (stage == firstStage)
                    list.append(record);
                else
                    list.replace(list.size() - 1, record);
                steps.append(StreamStep{list});
            }
        }
    };
    grow(0, 4);
    // The scenarios "records grow" and "records begin empty" match no branch: they go straight
    // from the first four records to the last two.
    if (scenario == QLatin1String("complete record changes")) {
        list.replace(1, streamedRecord(40, complete));
        steps.append(StreamStep{list});
    } else if (scenario == QLatin1String("list shrinks")) {
        // The list goes from four records to three and then to one. A step that drops two at once
        // is included, since kept results must be cut to any shorter length and not just by one.
        list.removeLast();
        steps.append(StreamStep{list});
        list.removeLast();
        list.removeLast();
        steps.append(StreamStep{list});
    } else if (scenario == QLatin1String("list replaced")) {
        list = QJsonArray();
        for (int i = 10; i < 13; ++i)
            list.append(streamedRecord(i, complete));
        steps.append(StreamStep{list});
    } else if (scenario == QLatin1String("plain value among records")) {
        // With a text among the records the list is not made of objects alone. It stays that way
        // while another record streams in, and only then is the text replaced by a record.
        list.replace(1, s("not a record"));
        steps.append(StreamStep{list});
        grow(4, 5);
        list.replace(1, streamedRecord(41, complete));
        steps.append(StreamStep{list});
    } else if (scenario == QLatin1String("record changes beside a plain value")) {
        // The walk of records skips the value with the plain value; the
        // changed record stays once that is gone.
        list.replace(1, streamedRecord(42, complete));
        list.append(s("not a record"));
        steps.append(StreamStep{list});
        list.removeLast();
        steps.append(StreamStep{list});
    } else if (scenario == QLatin1String("list remade equal")) {
        // Writing the list to text and parsing it again gives equal records in new containers.
        // Anything recognized by shared storage is gone, so the results must still be equal but
        // ids may change.
        list = QJsonDocument::fromJson(QJsonDocument(list).toJson()).array();
        steps.append(StreamStep{list, true, true});
    }
    // These two records follow in every scenario, so each change is tested with more streaming
    // after it. In the scenario with the plain value record 4 is already there and now appears a
    // second time, so equal records in one list are covered too.
    grow(4, 6);
    // The same list once more, now complete. A last element that was held back may appear here,
    // and the actions for a finished list with it.
    steps.append(StreamStep{list, false});
    return steps;
}

// Each step comes as a message with the same id and type, as the growing versions of one answer
// do. Just the value and the partial flag differ.
OrivexMessage mapStreamStep(const std::shared_ptr<TypeMapper>& mapper, const StreamStep& step) {
    const InformMessage answer = inform(
        "m-records", "Records",
        {SourceTypeMessage(s("ns__AccountList"), std::nullopt, JSEncodableValue(QJsonValue(step.value)),
                           step.partial ? std::optional<bool>(true) : std::nullopt)});
    return mapWith(mapper, responseFor(answer));
}

// Ids are generated for each component, so two equal mappings differ in them at every level. The
// recursion sets them to null throughout the tree and leaves the rest to be compared.
void clearIds(QList<OrivexComponent>& components) {
    for (OrivexComponent& component : components) {
        component.id = QUuid();
        clearIds(component.subComponents);
    }
}

// A message as far as it does not depend on generated ids and the clock.
struct IdFreeMessage {
    QList<OrivexComponent> components;
    QVariantMap properties;
    QList<Action> actions;

    // Works on copies, so the message keeps its ids for the checks that need them. The actions
    // entry is dropped from the properties because those copies still carry ids; the same actions
    // are compared through their own member after their ids are cleared.
    explicit IdFreeMessage(const OrivexMessage& message)
        : components(message.components)
        , properties(message.properties)
        , actions(message.actions) {
        clearIds(components);
        properties.remove(s("actions"));
        for (Action& action : actions)
            action.id = QUuid();
    }
    // Defaulted, so a member added later joins the comparison without further work. It then has to
    // be free of ids and times too.
    bool operator==(const IdFreeMessage&) const = default;
};

// The sub-components of a message's one list component.
const QList<OrivexComponent>& elementsOf(const OrivexMessage& message) {
    // Returning a reference needs an object that outlives the call, hence the static empty list.
    // Otherwise the reference points into the message, which must not be a temporary if the result
    // is stored.
    static const QList<OrivexComponent> none;
    return message.components.size() == 1 ? message.components.first().subComponents : none;
}
} // namespace

void TypeMapperRoutesTest::streamedListMapsLikeWholeValue_data() {
    QTest::addColumn<bool>("serverRoute");
    QTest::addColumn<QString>("scenario");
    // How many of the latest answers the caller holds (-1: all of them).
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("flat");
    // Each pair of route and record kind gets eight rows with the latest answer held, four with
    // the latest two and two with all of them. That is 14 rows for each of four pairs, 56 in
    // total.
    for (const bool server : {true, false}) {
        const char* route = server ? "server route" : "local route";
        for (const bool flat : {false, true}) {
            const char* records = flat ? "flat records" : "records";
            for (const char* scenario : {"records grow", "records begin empty", "complete record changes",
                                         "list shrinks", "list replaced", "plain value among records",
                                         "record changes beside a plain value", "list remade equal"}) {
                QTest::addRow("%s, %s, %s, latest held", route, records, scenario)
                    << server << s(scenario) << 1 << flat;
            }
            for (const char* scenario :
                 {"records grow", "records begin empty", "complete record changes", "list shrinks"}) {
                QTest::addRow("%s, %s, %s, latest two held", route, records, scenario)
                    << server << s(scenario) << 2 << flat;
            }
            QTest::addRow("%s, %s, complete record changes, all held", route, records)
                << server << s("complete record changes") << -1 << flat;
            QTest::addRow("%s, %s, list shrinks, all held", route, records)
                << server << s("list shrinks") << -1 << flat;
        }
    }
}

// A record list streamed value by value maps at every step exactly as its
// value mapped alone, from nothing kept. Holding only the latest answer (or
// the latest two, as the chat row does) lets the kept results change in
// place; holding every answer makes them copied: either way no held answer
// changes afterwards. A complete record that stays keeps
// its component's id from one step to the next, and so do the components the
// server route's walk made of the fields of a flat record that stays.
void TypeMapperRoutesTest::streamedListMapsLikeWholeValue() {
    QFETCH(bool, serverRoute);
    QFETCH(QString, scenario);
    QFETCH(int, held);
    QFETCH(bool, flat);
    RoutePeer peer;
    // The scenarios are the same for both routes; registering the fixtures is the whole
    // difference.
    if (serverRoute) {
        peer.typeFixtures.insert(s("propertyType/ns__AccountList"), s("typedefs_records.json"));
        peer.typeFixtures.insert(s("propertyType/flarion__recordInfoType"),
                                 s("typedefs_recordinfo_item.json"));
    } // else every type-definition request fails and the local route maps
    const auto mapper = peer.mapper(false);
    const QList<StreamStep> steps = streamedRecordSteps(scenario, flat);

    QList<IdFreeMessage> expected;
    // Builds the reference results. For each step the kept state is cleared and the value is
    // parsed anew from its text, so it shares no storage with the stream and nothing can be
    // reused.
    for (const StreamStep& step : steps) {
        StreamedLists::clear();
        const StreamStep alone{QJsonDocument::fromJson(QJsonDocument(step.value).toJson()).array(),
                               step.partial};
        expected.append(IdFreeMessage(mapStreamStep(mapper, alone)));
    }
    // Drops what the last reference mapping left. From here on nothing is cleared, so each step
    // meets the results of the one before.
    StreamedLists::clear();

    QList<OrivexMessage> answered;
    std::optional<OrivexMessage> previous;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const OrivexMessage message = mapStreamStep(mapper, steps.at(i));
        // The central check: a step mapped with kept results must equal the reference apart from
        // ids, actions included.
        QVERIFY2(IdFreeMessage(message) == expected.at(i), qPrintable(s("step %1").arg(i)));
        QCOMPARE(message.components.size(), 1);
        const auto allRecords = [](const QJsonArray& list) {
            return std::all_of(list.begin(), list.end(), [](const QJsonValue& e) { return e.isObject(); });
        };
        // Ids can be compared when the two steps treat their records alike: same partial flag,
        // same containers, objects throughout. The test for previous comes first because at step 0
        // there is no earlier step to index.
        const bool comparable = previous && !steps.at(i).remade &&
                                steps.at(i).partial == steps.at(i - 1).partial &&
                                allRecords(steps.at(i).value) && allRecords(steps.at(i - 1).value);
        if (comparable && flat && serverRoute) {
            // Two components per record: id and title; record j's at 2j and 2j+1.
            const QList<OrivexComponent>& before = elementsOf(*previous);
            const QList<OrivexComponent>& now = elementsOf(message);
            // The last record is left out because it may still be arriving in this step and show
            // nothing. An index beyond the previous list yields an undefined JSON value, which
            // equals no record, so new records are skipped as well.
            for (qsizetype j = 0; j + 1 < steps.at(i).value.size(); ++j) {
                const QJsonValue record = steps.at(i).value.at(j);
                if (record != steps.at(i - 1).value.at(j) || !record.toObject().contains(s("title")))
                    continue;
                // The last record of a streaming step may still be arriving:
                // it showed nothing then.
                if (steps.at(i - 1).partial && j + 1 == steps.at(i - 1).value.size())
                    continue;
                if (scenario == QLatin1String("complete record changes") && j == 1)
                    continue;
                QCOMPARE(now.at(2 * j).definition, s("marvane/list"));
                // Both components of a record must keep their ids. For record 2 these are the
                // components at 4 and 5.
                QVERIFY2(now.at(2 * j).id == before.at(2 * j).id &&
                             now.at(2 * j + 1).id == before.at(2 * j + 1).id,
                         qPrintable(s("step %1, flat record %2").arg(i).arg(j)));
            }
        }
        if (comparable && !flat) {
            const QList<OrivexComponent>& before = elementsOf(*previous);
            const QList<OrivexComponent>& now = elementsOf(message);
            for (qsizetype j = 0; j < std::min(before.size(), now.size()); ++j) {
                const QJsonValue record = steps.at(i).value.at(j);
                // An id is expected to survive for a record that is identified and equal in both
                // steps. A record that was still growing has no such promise.
                if (!record.toObject().contains(s("kObjectInfo")) || record != steps.at(i - 1).value.at(j))
                    continue;
                // One component per record once a record has its object
                // info; while the answer streams, a last record still
                // without it is left out on the local route, and on both
                // routes while it is an empty object.
                const QJsonObject last = steps.at(i).value.last().toObject();
                const bool lastLeftOut =
                    steps.at(i).partial && steps.at(i).value.last().isObject() &&
                    (last.isEmpty() || (!serverRoute && !last.contains(s("kObjectInfo"))));
                QCOMPARE(now.size(), steps.at(i).value.size() - (lastLeftOut ? 1 : 0));
                if (scenario == QLatin1String("complete record changes") && j == 1)
                    continue;
                QVERIFY2(now.at(j).id == before.at(j).id, qPrintable(s("step %1, record %2").arg(i).arg(j)));
            }
        }
        previous = message;
        answered.append(message);
        // Trimming decides what the mapper may do next: results that nobody else holds can be
        // changed in place, while held ones must be copied. With -1 nothing is trimmed and every
        // answer stays alive.
        if (held > 0 && answered.size() > held)
            answered.removeFirst();
        // The step number of the oldest answer still held. At step 5 with two answers held it is 5
        // + 1 - 2 = 4, so they are compared with references 4 and 5.
        const qsizetype first = i + 1 - answered.size();
        for (qsizetype k = 0; k < answered.size(); ++k)
            QVERIFY2(IdFreeMessage(answered.at(k)) == expected.at(first + k),
                     qPrintable(s("step %1, held answer %2").arg(i).arg(first + k)));
    }
}

// The same flat records (the very same value) walked under two type
// definitions take each definition's component, not the one kept from the
// other. (The third record, still arriving, shows nothing.)
void TypeMapperRoutesTest::walkedRecordsFollowTheirDefinitions() {
    // Two whole records with an id and a title each, then one with its id alone. The step is
    // partial by default, so the third shows nothing and the count is 2 * 2 = 4.
    const StreamStep step{QJsonArray{streamedRecord(1, 2), streamedRecord(2, 2), streamedRecord(3, 0)}};
    QStringList definitions;
    // The first definition comes back after the second, so a component kept under the wrong
    // definition shows in either direction. Peer and mapper are new each time and the kept lists
    // are not cleared, so the kept lists are all that can carry over.
    for (const char* fixture :
         {"typedefs_records.json", "typedefs_records_text.json", "typedefs_records.json"}) {
        RoutePeer peer;
        peer.typeFixtures.insert(s("propertyType/ns__AccountList"), s(fixture));
        const OrivexMessage message = mapStreamStep(peer.mapper(false), step);
        QCOMPARE(elementsOf(message).size(), 4);
        definitions.append(definitionsOf(elementsOf(message)).join(u','));
    }
    QCOMPARE(definitions, (QStringList{s("marvane/list,marvane/list,marvane/list,marvane/list"),
                                       s("marvane/text,marvane/text,marvane/text,marvane/text"),
                                       s("marvane/list,marvane/list,marvane/list,marvane/list")}));
}

void TypeMapperRoutesTest::streamedConversionEqualsWholeConversion_data() {
    QTest::addColumn<QList<QJsonValue>>("values");
    // Gives a number of complete records and, unless openStage is negative, one more at that
    // stage. So records(2, 2) has three elements, the last without its object info.
    const auto records = [](int count, int openStage) {
        QJsonArray list;
        for (int i = 0; i < count; ++i)
            list.append(streamedRecord(i, 3));
        if (openStage >= 0)
            list.append(streamedRecord(count, openStage));
        return list;
    };
    QJsonArray shared = records(3, -1);
    // Replacing an element detaches this copy, so shared keeps its first record. The two arrays
    // then have the other records in common and differ at index 0.
    QJsonArray changed = shared;
    changed.replace(0, streamedRecord(50, 3));
    QTest::newRow("records") << QList<QJsonValue>{records(0, 0), records(1, 1),      records(2, -1),
                                                  records(2, 2), QJsonValue(shared), QJsonValue(changed),
                                                  records(1, -1)};
    // Elements that are not records change type, become null, vanish and give way to a nested
    // empty list, so a conversion kept by position must compare the element before using it again.
    QTest::newRow("plain values") << QList<QJsonValue>{QJsonArray{1, s("a"), true},
                                                       QJsonArray{1, s("a"), true, QJsonValue()},
                                                       QJsonArray{2, s("a"), false, QJsonValue(), 2.5},
                                                       QJsonArray{2},
                                                       QJsonArray{},
                                                       QJsonArray{QJsonArray{}}};
    // Here the value itself changes kind from step to step: lists inside an object, then a text
    // under the same key, then a bare list, a text and a null. Nothing kept for the lists may show
    // through.
    QTest::newRow("lists in an object") << QList<QJsonValue>{
        QJsonObject{{s("records"), records(1, 0)}, {s("n"), 1}},
        QJsonObject{{s("records"), records(1, 2)}, {s("n"), 1}, {s("tags"), QJsonArray{s("x")}}},
        QJsonObject{{s("records"), records(2, -1)}, {s("n"), QJsonValue()}},
        QJsonObject{{s("records"), s("gone")}},
        QJsonValue(records(2, 1)),
        QJsonValue(s("text")),
        QJsonValue()};
}

// The conversion of a value converted again at every step equals the whole
// conversion of each value, also for a value converted twice in a row, and
// no answer changes afterwards.
void TypeMapperRoutesTest::streamedConversionEqualsWholeConversion() {
    QFETCH(QList<QJsonValue>, values);
    StreamedLists::clear();
    QList<QVariant> answered;
    for (const QJsonValue& value : values) {
        const QVariant whole = JSEncodableValue(value).value();
        // Every value goes through the same slot, so each conversion starts from what the previous
        // value left there.
        const QVariant converted = StreamedLists::plainValue(value, s("slot"));
        QCOMPARE(converted, whole);
        // The second call gets a value the slot has just seen, the case where everything can be
        // reused.
        QCOMPARE(StreamedLists::plainValue(value, s("slot")), whole);
        answered.append(converted);
    }
    // Looks at the answers again after the last conversion. An answer that shares storage with the
    // kept state would by now show a later value.
    for (qsizetype i = 0; i < values.size(); ++i)
        QCOMPARE(answered.at(i), JSEncodableValue(values.at(i)).value());
}

void TypeMapperRoutesTest::serverRouteFlatRecordsWalkedByField_data() {
    QTest::addColumn<qsizetype>("count");
    // A single record is a case of its own, since it must be walked as a list of one and not as a
    // bare object.
    QTest::newRow("one record") << qsizetype(1);
    QTest::newRow("two records") << qsizetype(2);
}

// Records without object info hold no nested object, so the schema walk of
// the full mapper succeeds on them: every field becomes a component of the
// root definition, whatever the number of records, and the item type is not
// asked for. A record with object info makes the walk fail (no view
// definition for the nested object) and the list maps to element components.
void TypeMapperRoutesTest::serverRouteFlatRecordsWalkedByField() {
    QFETCH(qsizetype, count);
    RoutePeer peer;
    peer.typeFixtures.insert(s("propertyType/ns__AccountList"), s("typedefs_records.json"));
    peer.typeFixtures.insert(s("propertyType/flarion__recordInfoType"), s("typedefs_recordinfo_item.json"));
    const auto mapper = peer.mapper(false);

    QJsonArray records;
    QVariantList fields;
    for (qsizetype i = 0; i < count; ++i) {
        const QJsonObject record = accountRecord(int(100 + i), false);
        records.append(record);
        // The id comes before the title because JSON object members are visited in key order. Two
        // records therefore give id, title, id, title as one flat sequence.
        fields << record.value(s("id")).toString() << record.value(s("title")).toString();
    }
    const InformMessage answer =
        inform("m-flat", "Flat",
               {SourceTypeMessage(s("ns__AccountList"), std::nullopt, JSEncodableValue(QJsonValue(records)),
                                  std::nullopt)});
    const OrivexMessage message = mapWith(mapper, responseFor(answer));

    // The walk succeeds with the list's definition alone, so there is no second request. Compare
    // serverRouteRecordListFetchesItemType, where the object info makes it necessary.
    QCOMPARE(peer.requestedDescriptors(), QStringList{s("propertyType/ns__AccountList")});
    QCOMPARE(definitionsOf(message.components), QStringList{s("marvane/list")});
    const QList<OrivexComponent>& children = message.components.first().subComponents;
    QVariantList values;
    for (const OrivexComponent& child : children) {
        QCOMPARE(child.definition, s("marvane/list"));
        // Such a component carries its value and nothing else, so there is no label, count or flag
        // that tells which record it came from.
        QCOMPARE(child.properties.keys(), QStringList{s("value")});
        values.append(child.properties.value(s("value")));
    }
    QCOMPARE(values, fields);
}

// The list's definition is served but the item type is refused. The mapper has already begun the
// server route by then, so it must drop that work and start over locally instead of showing half a
// list.
void TypeMapperRoutesTest::itemTypeFailureFallsBackToLocalRoute() {
    RoutePeer peer;
    peer.typeFixtures.insert(s("propertyType/ns__AccountList"), s("typedefs_records.json")); // item type: 500
    const auto mapper = peer.mapper(false);
    const OrivexMessage message = mapWith(mapper, responseFor(messageFixture(s("answer_records.json"))));

    QCOMPARE(peer.requestedDescriptors(),
             (QStringList{s("propertyType/ns__AccountList"), s("propertyType/flarion__recordInfoType")}));
    QCOMPARE(definitionsOf(message.components), QStringList{s("marvane/list")});
    QCOMPARE(message.components.first().subComponents.size(), 50);
    // This property is written by the local route, so it shows which route made the final
    // component.
    QCOMPARE(message.components.first().properties.value(s("flarionType")).toString(),
             s("flarion__listType"));
    // The server route's actions are undone with its components; the local
    // route's list of 50 offers its own View all.
    QCOMPARE(typesOf(message.actions), QList<OrivexActionType>{OrivexActionType::ViewAll});
    QVERIFY(peer.logger->contains(s("Server type mapping failed for propertyType/ns__AccountList"),
                                  Kestrin::LogLevel::warning));
}

// Walks an object within an object. The definitions of the root, the account and its address come
// from one response, as the single requested descriptor at the end confirms.
void TypeMapperRoutesTest::serverRouteNestedObjectWalk() {
    RoutePeer peer;
    peer.typeFixtures.insert(s("propertyType/ns__AccountSummary"), s("typedefs_nested.json"));
    const auto mapper = peer.mapper(false);
    const OrivexMessage message = mapWith(mapper, responseFor(messageFixture(s("answer_nested.json"))));

    // Account is an output object: its walk's components stand in its place,
    // leaves (sorted) first, then the nested address.
    QCOMPARE(definitionsOf(message.components),
             (QStringList{s("marvane/picklist"), s("marvane/text"), s("marvane/text"), s("marvane/text"),
                          s("marvane/list")}));
    // The whole map is compared: a leaf of the walk has its value and no label. The opportunities
    // list further down, in contrast, has a label and a type.
    QCOMPARE(message.components.at(0).properties, (QVariantMap{{s("value"), s("Manufacturing")}}));
    QCOMPARE(message.components.at(1).properties.value(s("value")).toString(), s("Acme"));
    QCOMPARE(message.components.at(2).properties.value(s("value")).toString(), s("Paris"));
    QCOMPARE(message.components.at(3).properties.value(s("value")).toString(), s("1 Rue de Rivoli"));

    const OrivexComponent& opportunities = message.components.at(4);
    QCOMPARE(opportunities.properties.value(s("label")).toString(), s("Opportunities"));
    QCOMPARE(opportunities.properties.value(s("esType")).toString(), s("propertyType/ns__AccountSummary"));
    // The list holds two records with two fields each, laid out one after the other. Index 2 is
    // therefore the second record's currency field.
    QCOMPARE(
        definitionsOf(opportunities.subComponents),
        (QStringList{s("marvane/currency"), s("marvane/text"), s("marvane/currency"), s("marvane/text")}));
    QCOMPARE(opportunities.subComponents.at(2).properties.value(s("value")).toLongLong(), 45000);
    QCOMPARE(peer.requestedDescriptors(), QStringList{s("propertyType/ns__AccountSummary")});
}

// The first argument to mapper switches follow-up actions on. They are merged with the actions the
// answer already has: a copy entry relabels the existing copy action, and the others are appended
// in order.
void TypeMapperRoutesTest::followUpActionsMerged() {
    RoutePeer peer;
    peer.typeFixtures.insert(s("propertyType/ns__Company"), s("typedefs_text.json"));
    peer.followUpFixture = s("followup_actions.json");
    const auto mapper = peer.mapper(true);
    const InformMessage answer =
        inform("m-fu", "Company",
               {entry("ns__Company", QVariantMap{{s("Name"), s("Acme")}, {s("Industry"), s("Energy")}})});
    const OrivexMessage message = mapWith(mapper, responseFor(answer));

    QCOMPARE(peer.requestCount(RoutePeer::followUpPath), 1);
    // The follow-up request is sent after the type request, so it is the last one in the log, and
    // it must name the type it asks about.
    const QJsonObject body = QJsonDocument::fromJson(peer.server.requests().last().body).object();
    QVERIFY(QJsonDocument(body).toJson().contains("propertyType/ns__Company"));

    // The rich-text definition renders the whole map; its copy action takes
    // the follow-up copy action's label. The view-more entry needs a list of
    // four or more and gives nothing here.
    QCOMPARE(typesOf(message.actions),
             (QList<OrivexActionType>{OrivexActionType::Copy, OrivexActionType::Navigate,
                                      OrivexActionType::PerformQuickAction}));
    QCOMPARE(message.actions.at(0).actionLabel, s("Copy answer"));
    const Action navigate = message.actions.at(1);
    QCOMPARE(navigate.actionLabel, text("QX_NAVIGATE"));
    QCOMPARE(navigate.actionAttributes.value(s("recordName")).toString(), s("Acme"));
    QCOMPARE(navigate.actionAttributes.value(s("type")).toString(), s("standard__recordPage"));
    // Attributes keep their JSON types: a number stays a number, and lists inside maps stay nested
    // instead of being turned into text.
    QCOMPARE(navigate.actionAttributes.value(s("count")).toLongLong(), 3);
    QCOMPARE(navigate.actionAttributes.value(s("nested")).toMap().value(s("list")).toList(),
             (QVariantList{s("Acme"), s("plain")}));
    QCOMPARE(message.actions.at(2).actionLabel, s("Log a call"));
    QCOMPARE(message.actions.at(2).actionAttributes.value(s("actionName")).toString(), s("LogACall"));
}

// Follow-up actions are an extra. When the service fails, the answer keeps its component and its
// own copy action, and the failure shows in the log alone.
void TypeMapperRoutesTest::followUpFailureKeepsAnswer() {
    RoutePeer peer;
    peer.typeFixtures.insert(s("propertyType/flarion__richTextType"), s("typedefs_text.json"));
    const auto mapper = peer.mapper(true); // follow-up service answers 500
    const OrivexMessage message = mapWith(mapper, responseFor(messageFixture(s("answer_text.json"))));
    QCOMPARE(peer.requestCount(RoutePeer::followUpPath), 1);
    QCOMPARE(definitionsOf(message.components), QStringList{s("marvane/richText")});
    QCOMPARE(typesOf(message.actions), QList<OrivexActionType>{OrivexActionType::Copy});
    QVERIFY(
        peer.logger->contains(s("Follow-up actions request failed for propertyType/flarion__richTextType"),
                              Kestrin::LogLevel::error));
}

void TypeMapperRoutesTest::followUpNavigationDisabled() {
    RoutePeer peer;
    peer.typeFixtures.insert(s("propertyType/ns__Company"), s("typedefs_text.json"));
    peer.followUpFixture = s("followup_actions.json");
    // Everything matches followUpActionsMerged except the last argument. The same fixture now adds
    // neither the navigation nor the quick action, which leaves the copy action.
    const auto mapper = peer.mapper(true, {}, false);
    const InformMessage answer =
        inform("m-fu2", "Company", {entry("ns__Company", QVariantMap{{s("Name"), s("Acme")}})});
    const OrivexMessage message = mapWith(mapper, responseFor(answer));
    QCOMPARE(typesOf(message.actions), QList<OrivexActionType>{OrivexActionType::Copy});
}

// Two entries of one type, the first complete and the second cut inside its markup. Both get
// components, but one partial entry is enough to mark the whole message as partial.
void TypeMapperRoutesTest::partialPayloads() {
    RoutePeer peer;
    peer.typeFixtures.insert(s("propertyType/flarion__richTextType"), s("typedefs_text.json"));
    peer.followUpFixture = s("followup_actions.json");
    const auto mapper = peer.mapper(true);
    const InformMessage answer = inform("m-partial", "Streaming",
                                        {entry("flarion__richTextType", s("<p>First</p>")),
                                         entry("flarion__richTextType", s("<p>Sec"), true)});
    const OrivexMessage message = mapWith(mapper, responseFor(answer));
    QCOMPARE(message.components.size(), 2);
    QCOMPARE(message.components.at(0).properties.value(s("isPartialResult")).toBool(), false);
    QCOMPARE(message.components.at(1).properties.value(s("isPartialResult")).toBool(), true);
    QCOMPARE(message.properties.value(s("isPartialResult")).toBool(), true);
    // No entry copy action because a payload is partial; the first (complete)
    // value still brings its actions, the partial one neither actions nor a
    // follow-up request.
    QCOMPARE(peer.requestCount(RoutePeer::followUpPath), 1);
    QCOMPARE(typesOf(message.actions),
             (QList<OrivexActionType>{OrivexActionType::Copy, OrivexActionType::Navigate,
                                      OrivexActionType::PerformQuickAction}));
    QCOMPARE(message.actions.first().actionAttributes.value(s("copyText")).toString(), s("First"));
}

// A chunk of text has no payload to map, so the server is not asked even though follow-up actions
// are on. The message is marked as partial, but its result is not, since there is none.
void TypeMapperRoutesTest::textChunkHasNoPayloads() {
    RoutePeer peer;
    const auto mapper = peer.mapper(true);
    const OrivexMessage message =
        mapWith(mapper, responseFor(TextChunkMessage{s("chunk-1"), s("Hel"), 4}, 4));
    QVERIFY(peer.server.requests().isEmpty());
    QVERIFY(message.components.isEmpty());
    QVERIFY(message.actions.isEmpty());
    QCOMPARE(message.message.value_or(s("none")), s("Hel"));
    QCOMPARE(message.properties.value(s("isPartialMessage")).toBool(), true);
    QCOMPARE(message.properties.value(s("isPartialResult")).toBool(), false);
    // Not even an empty list of actions is written, so a reader of this property has to expect
    // that the key is missing.
    QVERIFY(!message.properties.contains(s("actions")));
}

void TypeMapperRoutesTest::unexpectedPayloadBecomesErrorMessage() {
    RoutePeer peer;
    auto handler = std::make_shared<RecordingInstrumentationHandler>();
    const auto mapper = peer.mapper(false, handler);
    // The result is left unset on purpose. The mapper then cannot read a payload and answers with
    // an error component that still shows the agent's own words.
    InformMessage withoutResult;
    withoutResult.id = s("m-oops");
    withoutResult.message = s("Sorry, I could not do that. Please try again.");
    const OrivexMessage message = mapWith(mapper, responseFor(withoutResult));

    // An error message is finished at once, as nothing more will be filled in.
    QCOMPARE(message.state, OrivexMessageState::finished());
    QCOMPARE(definitionsOf(message.components), QStringList{s("marvane/chatResponseError")});
    QCOMPARE(message.components.first().properties.value(s("text")).toString(), withoutResult.message);
    QCOMPARE(message.components.first().properties.value(s("error")).toString(),
             text("QX_ERROR_UNKNOWN_ADMIN"));
    QVERIFY(peer.logger->contains(s("Error in TypeMapping "), Kestrin::LogLevel::error));

    // A failed mapping reports twice: first the error, then the performance event that also
    // carries the error.
    QCOMPARE(handler->events.size(), 2);
    QCOMPARE(handler->events.at(0).kind, OrivexInstrumentationEvent::Kind::errorEvent);
    QCOMPARE(handler->events.at(0).eventInfo.name, s("MarvaneTypeMappingError"));
    const EventInfo& perf = handler->events.at(1).eventInfo;
    QCOMPARE(perf.name, s("ESTypeDecomposer"));
    QVERIFY(perf.error);
    // The keys are there with invalid values, which says that nothing was mapped. Checking the
    // value alone could not tell this from a missing key.
    QVERIFY(perf.properties.contains(s("components")) && !perf.properties.value(s("components")).isValid());
    QVERIFY(perf.properties.contains(s("esTypes")) && !perf.properties.value(s("esTypes")).isValid());
    QCOMPARE(perf.properties.value(s("esTypeMessage")).toString(), s("Inform"));

    // A kind of message the mapper does not handle ends in the same error component. It has no
    // message text to show, so the text property is left out and not set to an empty one.
    const OrivexMessage choices =
        mapWith(mapper, responseFor(ChoicesMessage{s("ch"), ZorbChoicesButtons{}, {}}));
    QCOMPARE(definitionsOf(choices.components), QStringList{s("marvane/chatResponseError")});
    QVERIFY(!choices.components.first().properties.contains(s("text")));
}

// A failure reported by the agent is not a failure of the mapping: an error component appears, yet
// the one event recorded carries no error.
void TypeMapperRoutesTest::failureAndEscalation() {
    RoutePeer peer;
    auto handler = std::make_shared<RecordingInstrumentationHandler>();
    const auto mapper = peer.mapper(false, handler);
    FailureMessage failure;
    failure.id = s("f1");
    failure.errors = QStringList{s("Quota exceeded"), s("ignored")};
    failure.code = s("429");
    const OrivexMessage failed = mapWith(mapper, responseFor(failure));
    // The text is the first error and the code with a space between them, so "Quota exceeded" and
    // "429" give "Quota exceeded 429". The second error does not appear.
    QCOMPARE(failed.components.first().properties.value(s("text")).toString(), s("Quota exceeded 429"));
    QCOMPARE(handler->events.size(), 1);
    QVERIFY(!handler->events.first().eventInfo.error);
    QCOMPARE(handler->events.first().eventInfo.properties.value(s("components")).toStringList(),
             QStringList{s("marvane/chatResponseError")});

    EscalateMessage escalate;
    escalate.id = s("e1");
    escalate.message = s("Transferring you");
    const OrivexMessage escalated = mapWith(mapper, responseFor(escalate));
    // An escalation yields the error property and nothing else. Its own message is not copied into
    // the component, and the message properties stay empty.
    QCOMPARE(escalated.components.first().properties.keys(), QStringList{s("error")});
    QVERIFY(escalated.properties.isEmpty());
    QVERIFY(peer.server.requests().isEmpty());
}

// No fixtures are registered, so everything here ends on the local route. A question offers
// Submit, a confirmation offers Confirm, EditFullRecord and Cancel in that order.
void TypeMapperRoutesTest::inquireAndConfirmActions() {
    RoutePeer peer;
    const auto mapper = peer.mapper(false);

    InquireMessage inquire;
    inquire.id = s("q1");
    inquire.message = s("Which one?");
    // A collected field that comes with a list of values is a choice and becomes a selector with
    // those options. The field without a value becomes an empty edit field under its own label.
    InquireCollectMessage choose{
        s("ns__Choice"), s("Stage"),
        SourceTypeMessage(s("ns__Stage"), s("Stage"),
                          JSEncodableValue::from(QVariantList{s("Prospecting"), s("Closed")}).value())};
    InquireCollectMessage empty{s("ns__Note"), s("Comment"), std::nullopt};
    inquire.collect = QList<InquireCollectMessage>{choose, empty};
    const OrivexMessage asked = mapWith(mapper, responseFor(inquire));
    QCOMPARE(definitionsOf(asked.components),
             (QStringList{s("marvane/selectSingleText"), s("marvane/editText")}));
    QCOMPARE(asked.components.at(0).properties.value(s("options")).toStringList(),
             (QStringList{s("Prospecting"), s("Closed")}));
    QCOMPARE(asked.components.at(0).properties.value(s("label")).toString(), s("Stage"));
    QCOMPARE(asked.components.at(1).properties.value(s("label")).toString(), s("Comment"));
    // With no value the edit field gets no placeholder either; that is written together with a
    // text.
    QVERIFY(!asked.components.at(1).properties.contains(s("placeholder")));
    QCOMPARE(typesOf(asked.actions), QList<OrivexActionType>{OrivexActionType::Submit});
    QCOMPARE(peer.requestedDescriptors(),
             (QStringList{s("propertyType/ns__Choice"), s("propertyType/ns__Note")}));
    // The first request also names the type of the offered values, although the descriptors listed
    // above give just the type of the field.
    QVERIFY(QJsonDocument::fromJson(peer.server.requests().first().body)
                .toJson()
                .contains("propertyType/ns__Stage"));

    ConfirmMessage confirm;
    confirm.id = s("c1");
    confirm.confirm = QList<SourceTypeMessage>{
        entry("ns__Account", QVariantMap{{s("id"), s("001xx000003DGb2AAG")},
                                         {s("kObjectInfo"), QVariantMap{{s("apiName"), s("Account")}}}})};
    const OrivexMessage confirmed = mapWith(mapper, responseFor(confirm));
    QCOMPARE(definitionsOf(confirmed.components), QStringList{s("marvane/recordInfo")});
    QCOMPARE(confirmed.components.first().properties.value(s("label")).toString(), QString());
    QCOMPARE(typesOf(confirmed.actions),
             (QList<OrivexActionType>{OrivexActionType::Confirm, OrivexActionType::EditFullRecord,
                                      OrivexActionType::Cancel}));
    QCOMPARE(confirmed.properties.value(s("confirm")).value<QList<SourceTypeMessage>>().size(), 1);

    ConfirmMessage emptyConfirm;
    emptyConfirm.id = s("c2");
    // An empty list is not the same as no list: there is nothing to show, but the confirm property
    // must still be written.
    emptyConfirm.confirm = QList<SourceTypeMessage>{};
    const OrivexMessage none = mapWith(mapper, responseFor(emptyConfirm));
    QVERIFY(none.components.isEmpty());
    // Reading a missing key would also give an empty list, so the key is checked first.
    QVERIFY(none.properties.contains(s("confirm")));
    QVERIFY(none.properties.value(s("confirm")).value<QList<SourceTypeMessage>>().isEmpty());
}

// Two sources mark unsafe content in two places: the answer's own flag lands on its components,
// the debug setting on the message. Each place is checked for the mark and the other for its
// absence.
void TypeMapperRoutesTest::contentSafetyMarks() {
    RoutePeer peer;
    peer.typeFixtures.insert(s("propertyType/flarion__richTextType"), s("typedefs_text.json"));
    const auto mapper = peer.mapper(false);

    InformMessage unsafe = inform("u1", "Text", {entry("flarion__richTextType", s("<p>x</p>"))});
    unsafe.isContentSafe = false;
    const OrivexMessage flagged = mapWith(mapper, responseFor(unsafe));
    QCOMPARE(flagged.components.first().properties.value(s("isContentSafe")).toBool(), false);
    // A missing property also reads as false, so the comparison before proves nothing until the
    // key is known to exist.
    QVERIFY(flagged.components.first().properties.contains(s("isContentSafe")));
    QVERIFY(!flagged.properties.contains(s("isContentSafe")));

    // The switch stays on when this test ends; init turns it off again before the next one.
    OrivexDebugSettingsModel::current().setMockAllResponsesAreToxic(true);
    const OrivexMessage toxic =
        mapWith(mapper, responseFor(inform("u2", "Text", {entry("flarion__richTextType", s("y"))})));
    QVERIFY(toxic.properties.contains(s("isContentSafe")));
    QCOMPARE(toxic.properties.value(s("isContentSafe")).toBool(), false);
    QVERIFY(!toxic.components.first().properties.contains(s("isContentSafe")));
}

// The marks travel beside the message in a map of their own and are copied to the message
// properties by name. With an empty map the keys must not appear.
void TypeMapperRoutesTest::validationMarksCopied() {
    RoutePeer peer;
    const auto mapper = peer.mapper(false);
    const QMap<QString, QString> marks{{s("validationFailureChunk"), s("true")},
                                       {s("validationFailureChunkReason"), s("policy")}};
    const OrivexMessage marked = mapWith(mapper, responseFor(TextChunkMessage{s("t"), s("x"), 0}, 0, marks));
    QCOMPARE(marked.properties.value(s("validationFailureChunk")).toString(), s("true"));
    QCOMPARE(marked.properties.value(s("validationFailureChunkReason")).toString(), s("policy"));
    const OrivexMessage unmarked =
        mapWith(mapper, responseFor(TextChunkMessage{s("t"), s("x"), 0}, 0, QMap<QString, QString>{}));
    QVERIFY(!unmarked.properties.contains(s("validationFailureChunk")));
}

void TypeMapperRoutesTest::deepNestingIsBounded() {
    RoutePeer peer;
    const auto mapper = peer.mapper(false);
    QJsonObject deep{{s("Leaf"), s("too deep")}};
    // Builds from the inside out: each turn wraps the object in a new one, so the leaf ends up 200
    // levels down. Every level also has a text of its own, so there is something to show above the
    // depth limit.
    for (int i = 0; i < 200; ++i)
        deep = QJsonObject{{s("Level"), deep}, {s("Shallow"), s("kept")}};
    InformMessage answer;
    answer.id = s("deep");
    answer.message = s("Deep");
    answer.result = QList<SourceTypeMessage>{
        SourceTypeMessage(s("ns__Deep"), std::nullopt, JSEncodableValue(QJsonValue(deep)))};
    const OrivexMessage message = mapWith(mapper, responseFor(answer));
    QVERIFY(!message.components.isEmpty());
    // The walk stops before the leaf, so its text may not appear in any component. What lies above
    // the limit is kept, and the warning in the log tells that something was cut.
    for (const OrivexComponent& component : message.components)
        QVERIFY(component.properties.value(s("text")).toString() != s("too deep"));
    QCOMPARE(message.components.first().properties.value(s("text")).toString(), s("kept"));
    QVERIFY(peer.logger->contains(s("nested deeper than"), Kestrin::LogLevel::warning));
}

// Runs without a display on a QCoreApplication, whose event loop the server and the mapper's
// requests can use. The moc include belongs to the Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(TypeMapperRoutesTest)
#include "tst_typemapper_routes.moc"
