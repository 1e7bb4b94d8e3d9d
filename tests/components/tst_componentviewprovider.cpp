/*
 * Exercises the path from a component, given as a definition string plus a property map, to the
 * route, view model or title a view needs. A ComponentViewProvider is filled by position or by
 * field with a host hook, feature flags, logger or image provider, and then either asked directly
 * or passed to ComponentRouting. HostHook records what it is asked, which lets the tests check the
 * order and number of host calls as well as the route. Table-driven slots read the columns that
 * their matching _data slot sets up. The later slots deal with components that arrive in
 * successive states: what user input survives, when two states are equal, and when a failed build
 * stays silent.
 */
#include "components/ComponentRouting.h"
#include "components/ComponentVariant.h"
#include "components/ComponentViewProvider.h"
#include "components/LinkModel.h"
#include "components/OrivexCarouselViewModel.h"
#include "components/OrivexViewProviding.h"
#include "forms/OrivexFormsFactory.h"
#include "media/KestrinAttachmentViewModel.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Orivex;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Claims just the definitions listed in handled and records each call. The recording members are
// mutable because the interface's methods are const.
class HostHook : public OrivexViewProviding {
public:
    QStringList handled;
    mutable QStringList asked;
    mutable QVariantMap lastData;
    bool canHandle(const QString& type) const override {
        // Recorded before the answer is known, so declined ids count too; the tests use the length
        // of this list to tell how often the host was consulted.
        asked.append(type);
        return handled.contains(type);
    }
    QUrl view(const QString& type, const QVariantMap& data) const override {
        lastData = data;
        // Section -1 is the part after the last slash: "marvane/richText" gives
        // qrc:/host/richText.qml, which describe() turns into "host:richText.qml".
        return QUrl(s("qrc:/host/") + type.section(QLatin1Char('/'), -1) + s(".qml"));
    }
};

// Flattens a route to one string so that a table row can check kind and file together. The folder
// is dropped, so two views with the same file name in different folders would compare equal here.
QString describe(const ComponentViewRoute& route) {
    switch (route.kind) {
    case ComponentRoute::Host:
        return s("host:") + route.url.fileName();
    case ComponentRoute::BuiltIn:
        return route.url.fileName();
    case ComponentRoute::Empty:
        return s("empty");
    }
    // Reached only by a kind outside the three cases; the empty string equals none of the expected
    // values, so such a route fails the comparison.
    return {};
}

// Goes through fromMap() rather than setting fields, so the component is read from the same map
// form that the list model is given. No id and no sub-components are supplied.
ComponentItem item(const QString& definition, const QVariantMap& properties) {
    return ComponentItem::fromMap({{s("definition"), definition}, {s("properties"), properties}});
}

} // namespace

class ComponentViewProviderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void routes_data();
    void routes();
    void hostHookFirst();
    void rowRoutedFromTheKeptComponent();
    void selectSingleTextFlag_data();
    void selectSingleTextFlag();
    void builtinViewHandedIn();
    void variantRoundTrip();
    void imageSourceFromConfiguredProvider();
    void formLinkNeedsOnlyTheForm();
    void attachmentModel_data();
    void attachmentModel();
    void carryInput_data();
    void carryInput();
    void sameState();
    void partialStateNotLogged_data();
    void partialStateNotLogged();
};

// Several definitions may share one view, and "empty" stands both for ids that draw nothing and
// for unknown ones. Matching is case-sensitive: "marvane/richText" has a view while
// "marvane/RichText" is empty.
void ComponentViewProviderTest::routes_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("view");
    const QList<QPair<const char*, const char*>> table{
        {"marvane/chatResponseStatus", "empty"},
        {"marvane/chatResponseProcessing", "empty"},
        {"marvane/chatResponseError", "empty"},
        {"marvane/list", "ComponentListView.qml"},
        {"marvane/editText", "EditTextView.qml"},
        {"marvane/inputNumber", "EditTextView.qml"},
        {"marvane/datePicker", "DateTimeModalView.qml"},
        {"marvane/timePicker", "DateTimeModalView.qml"},
        {"marvane/dateTimePicker", "DateTimePickerView.qml"},
        {"marvane/dateTimeStringPicker", "DateTimePickerView.qml"},
        {"marvane/markdown", "OrivexMarkdown.qml"},
        {"marvane/recordInfo", "OrivexRecordInfo.qml"},
        {"marvane/recordLink", "OrivexRecordInfo.qml"},
        {"marvane/recordSelector", "OrivexRecordSelector.qml"},
        {"marvane/email", "OrivexEmail.qml"},
        {"marvane/richText", "OrivexRichText.qml"},
        {"marvane/richLink", "RichLinkView.qml"},
        {"marvane/attachment", "AttachmentView.qml"},
        {"marvane/radioGroup", "RadioGroupView.qml"},
        {"marvane/selectSingleText", "RadioGroupView.qml"},
        {"marvane/selectSingleDateTime", "RadioGroupView.qml"},
        {"marvane/checkBox", "CheckboxView.qml"},
        {"marvane/chatReset", "empty"},
        {"es_property_editors/outputObject", "empty"},
        {"marvane/carousel", "OrivexCarousel.qml"},
        {"marvane/webLink", "OrivexWebLink.qml"},
        {"marvane/button", "ButtonChoiceView.qml"},
        {"marvane/form", "FormView.qml"},
        {"marvane/formLink", "FormLinkView.qml"},
        {"marvane/noSuchThing", "empty"},
        {"marvane/RichText", "empty"},
        {"", "empty"},
    };
    // For the empty definition the first character is the terminating zero, so that row gets a
    // readable name instead of a blank one.
    for (const auto& [definition, view] : table)
        QTest::newRow(*definition ? definition : "(empty)") << s(definition) << s(view);
}

void ComponentViewProviderTest::routes() {
    QFETCH(QString, definition);
    QFETCH(QString, view);
    // With no hook the table applies directly; a hook that declines changes nothing.
    ComponentViewProvider plain;
    QCOMPARE(describe(plain.route(definition, {})), view);
    auto hook = std::make_shared<HostHook>();
    // The braces fill the provider by position, the hook first and the flag settings fifth, so a
    // reordering of those fields has to be followed in these tests. With handled left empty this
    // hook declines every id.
    ComponentViewProvider declining(OrivexViewProvider{hook, {}, {}, {}, {}, {}, {}, {}});
    QCOMPARE(describe(declining.route(definition, {})), view);
    // One entry means the host is asked exactly once per route() call, including for the empty
    // definition and for ids that end up empty.
    QCOMPARE(hook->asked, QStringList{definition});
}

// Covers the three outcomes of asking the host first: it overrides an id that has a built-in view,
// it supplies a view for an id without one, and an id it declines falls back to the table.
void ComponentViewProviderTest::hostHookFirst() {
    auto hook = std::make_shared<HostHook>();
    hook->handled = {s("marvane/richText"), s("marvane/unknownThing")};
    ComponentViewProvider provider(OrivexViewProvider{hook, {}, {}, {}, {}, {}, {}, {}});
    const QVariantMap properties{{s("value"), s("<b>x</b>")}};
    QCOMPARE(describe(provider.route(s("marvane/richText"), properties)), s("host:richText.qml"));
    // The host receives the property map unchanged, with no conversion of the value.
    QCOMPARE(hook->lastData, properties);
    // The host may draw ids the kit does not know.
    QCOMPARE(describe(provider.route(s("marvane/unknownThing"), {})), s("host:unknownThing.qml"));
    QCOMPARE(describe(provider.route(s("marvane/markdown"), {})), s("OrivexMarkdown.qml"));
    // resolve() takes a whole component instead of its parts and must give the host the same
    // precedence as route().
    const ComponentViewRoute resolved = provider.resolve(item(s("marvane/richText"), properties));
    QCOMPARE(resolved.kind, ComponentRoute::Host);
}

// A chat row's component is routed from the value the row keeps: the host
// sees the whole properties (a list's whole value included), exactly as when
// the component itself is handed in.
void ComponentViewProviderTest::rowRoutedFromTheKeptComponent() {
    auto hook = std::make_shared<HostHook>();
    hook->handled = {s("marvane/list")};
    ComponentViewProvider provider(OrivexViewProvider{hook, {}, {}, {}, {}, {}, {}, {}});
    QVariantList records;
    for (int i = 0; i < 3; ++i)
        records.append(QVariantMap{{s("id"), QString::number(i)}});
    const QVariantMap list{{s("definition"), s("marvane/list")},
                           {s("properties"), QVariantMap{{s("value"), records}}},
                           {s("subComponents"), QVariantList{}}};
    const QVariantMap markdown{{s("definition"), s("marvane/markdown")},
                               {s("properties"), QVariantMap{{s("value"), s("# Hi")}}}};
    ComponentListModel model;
    model.setPlaced(false);
    // Row 0 is the markdown and row 1 the list; the row numbers below depend on this order.
    model.setComponents({markdown, list});

    ComponentRouting routing;
    const ComponentItem markdownItem = ComponentItem::fromMap(markdown);
    const ComponentItem listItem = ComponentItem::fromMap(list);
    QCOMPARE(routing.resolveRow(&model, 0, &provider), routing.resolve(markdownItem, &provider));
    QCOMPARE(routing.resolveRow(&model, 1, &provider), routing.resolve(listItem, &provider));
    QCOMPARE(routing.resolveRow(&model, 1, &provider).kind, ComponentRoute::Host);
    // The hook keeps only its latest data, which here comes from routing row 1: all three records
    // must be present.
    QCOMPARE(hook->lastData.value(s("value")), QVariant(records));
    // With two rows the valid indexes are 0 and 1, so -1 and 2 are the nearest ones outside. They
    // give an Empty route, as a null model does.
    for (const int outside : {-1, 2})
        QCOMPARE(routing.resolveRow(&model, outside, &provider).kind, ComponentRoute::Empty);
    QCOMPARE(routing.resolveRow(nullptr, 0, &provider).kind, ComponentRoute::Empty);

    // A host draws the list from its properties: it is given all of them.
    ComponentItem shown = routing.shownRow(&model, 1, &provider);
    QCOMPARE(shown.properties.value(s("value")), QVariant(records));
    QVERIFY(shown.subComponents.isEmpty());
    // The built-in list view draws the sub-components: the list itself is
    // left out, everything else is there.
    ComponentViewProvider builtinOnly;
    // The same row is shown without a host this time. The list's only property is its value, so
    // leaving that out makes the whole map empty while the definition stays.
    shown = routing.shownRow(&model, 1, &builtinOnly);
    QCOMPARE(shown.definition, s("marvane/list"));
    QVERIFY(shown.properties.isEmpty());
    // Only the list loses its value; the markdown is drawn from its value and keeps it under a
    // built-in view as well.
    QCOMPARE(routing.shownRow(&model, 0, &builtinOnly).properties.value(s("value")), QVariant(s("# Hi")));
    // A row past the end yields a default-constructed component, not the last row or a stale one.
    QCOMPARE(routing.shownRow(&model, 2, &builtinOnly), ComponentItem());

    // The route found for what is shown serves the row's next resolveRow()
    // once: the host is not asked again for it, and is asked afterwards.
    hook->asked.clear();
    routing.shownRow(&model, 1, &provider);
    QCOMPARE(hook->asked.size(), 1);
    QCOMPARE(routing.resolveRow(&model, 1, &provider), routing.resolve(listItem, &provider));
    // The two calls are one from shownRow() and one from resolve() on the list item. resolveRow()
    // adds none because it takes the kept route; a third entry would mean that the route was
    // looked up twice.
    QCOMPARE(hook->asked.size(), 2);
    hook->asked.clear();
    routing.shownRow(&model, 1, &provider);
    routing.resolveRow(&model, 1, &provider);
    // The earlier resolveRow() used up the first kept route, so this shownRow() asks again and the
    // resolveRow() after it does not, which makes one call in total.
    QCOMPARE(hook->asked.size(), 1);
    // A changed row drops the route kept for it.
    routing.shownRow(&model, 1, &provider);
    QVariantMap changed = list;
    changed.insert(s("definition"), s("marvane/markdown"));
    model.setComponents({markdown, changed});
    QCOMPARE(routing.resolveRow(&model, 1, &provider).url.fileName(), s("OrivexMarkdown.qml"));
}

// Only an explicit false turns the view off; absent settings and a missing key both count as on.
// The off state is still a built-in route, to OrivexEmptyView.qml, and not the Empty kind that
// describe() would print as "empty".
void ComponentViewProviderTest::selectSingleTextFlag_data() {
    QTest::addColumn<int>("flag"); // -1 absent settings, 0 false, 1 true, 2 key missing
    QTest::addColumn<QString>("view");
    QTest::newRow("no settings") << -1 << s("RadioGroupView.qml");
    QTest::newRow("false") << 0 << s("OrivexEmptyView.qml");
    QTest::newRow("true") << 1 << s("RadioGroupView.qml");
    QTest::newRow("missing key") << 2 << s("RadioGroupView.qml");
}

void ComponentViewProviderTest::selectSingleTextFlag() {
    QFETCH(int, flag);
    QFETCH(QString, view);
    std::optional<OrivexFeatureFlagSettings> settings;
    // A flag of -1 leaves the optional without a value, while 2 creates settings whose hash is
    // empty. Keeping the two apart checks both ways in which the key can be absent.
    if (flag >= 0) {
        QHash<QString, bool> internal;
        if (flag < 2)
            internal.insert(s("selectSingleTextTransform"), flag == 1);
        settings = OrivexFeatureFlagSettings(false, false, false, false, false, false, internal);
    }
    ComponentViewProvider provider(OrivexViewProvider{{}, {}, {}, {}, settings, {}, {}, {}});
    QCOMPARE(describe(provider.route(s("marvane/selectSingleText"), {})), view);
    // The radio group uses the same view file but must not react to this flag, so it is checked in
    // each row, the false one included.
    QCOMPARE(describe(provider.route(s("marvane/radioGroup"), {})), s("RadioGroupView.qml"));
}

void ComponentViewProviderTest::builtinViewHandedIn() {
    auto hook = std::make_shared<HostHook>();
    // This id is both claimed by the host and handed in below, which makes the precedence between
    // the two visible.
    hook->handled = {s("marvane/chatResponseError")};
    ComponentViewProvider provider(OrivexViewProvider{hook, {}, {}, {}, {}, {}, {}, {}});
    // A handed-in view replaces the table's entry for one id. It works for an id that the table
    // leaves empty, like this one, and for one that already has a view, like the markdown below.
    provider.setBuiltinView(s("marvane/chatResponseStatus"), QUrl(s("qrc:/Orivex/Messages/Status.qml")));
    provider.setBuiltinView(s("marvane/chatResponseError"), QUrl(s("qrc:/Orivex/Messages/Error.qml")));
    provider.setBuiltinView(s("marvane/markdown"), QUrl(s("qrc:/Orivex/Messages/Text.qml")));
    // Only ids of the table take a handed-in view.
    provider.setBuiltinView(s("marvane/somethingElse"), QUrl(s("qrc:/Orivex/Messages/Else.qml")));
    QCOMPARE(describe(provider.route(s("marvane/chatResponseStatus"), {})), s("Status.qml"));
    QCOMPARE(describe(provider.route(s("marvane/markdown"), {})), s("Text.qml"));
    QCOMPARE(describe(provider.route(s("marvane/somethingElse"), {})), s("empty"));
    // The host still comes first; ids nobody handed in keep the table.
    QCOMPARE(describe(provider.route(s("marvane/chatResponseError"), {})), s("host:chatResponseError.qml"));
    QCOMPARE(describe(provider.route(s("marvane/chatResponseProcessing"), {})), s("empty"));
    QCOMPARE(describe(provider.route(s("marvane/richText"), {})), s("OrivexRichText.qml"));
}

// Converts a component to a map and back, and checks the map's keys on the way because other code
// reads components in that form.
void ComponentViewProviderTest::variantRoundTrip() {
    OrivexComponent child{QUuid::createUuid(), s("marvane/recordInfo"), {{s("recordIndex"), 0}}, {}};
    // The same child, with the same id, is added twice: sub-components are kept as a list and not
    // merged by id, so both must survive the trip.
    OrivexComponent list{QUuid::createUuid(), s("marvane/list"), {{s("label"), s("L")}}, {child, child}};
    const QVariantMap map = componentToVariant(list);
    QCOMPARE(map.value(s("definition")).toString(), s("marvane/list"));
    // The id is written without braces, and componentFromVariant() has to read that form back to
    // the same id.
    QCOMPARE(map.value(s("id")).toString(), list.id.toString(QUuid::WithoutBraces));
    QCOMPARE(map.value(s("properties")).toMap(), list.properties);
    QCOMPARE(map.value(s("subComponents")).toList().size(), 2);
    QCOMPARE(map.value(s("subComponents")).toList().first().toMap().value(s("definition")).toString(),
             s("marvane/recordInfo"));
    const OrivexComponent back = componentFromVariant(map);
    QCOMPARE(back.id, list.id);
    QCOMPARE(back.subComponents.size(), 2);
    QCOMPARE(back.subComponents.first().properties, child.properties);
    // Ill-typed keys give empty fields.
    const OrivexComponent odd = componentFromVariant({{s("definition"), 3}, {s("subComponents"), s("x")}});
    QVERIFY(odd.definition.isEmpty());
    QVERIFY(odd.subComponents.isEmpty());
}

namespace {
// Gives a provider object to compare by identity; the test using it fetches no image, so a null
// result is enough.
class NoImages : public OrivexImageProviding {
public:
    QCoro::Task<QImage> fetchImageBy(QString) override { co_return QImage(); }
};
} // namespace

void ComponentViewProviderTest::imageSourceFromConfiguredProvider() {
    // Views get the configured image provider through the view provider.
    OrivexViewProvider configured;
    configured.imageProvider = std::make_shared<NoImages>();
    ComponentViewProvider provider(configured);
    QVERIFY(provider.imageSource());
    // Compares shared pointers, so the source has to refer to the very provider that was
    // configured and not to another instance.
    QCOMPARE(provider.imageSource()->provider(), configured.imageProvider);

    // Without one there is none, and a QML host may hand its own in.
    ComponentViewProvider bare;
    QCOMPARE(bare.imageSource(), nullptr);
    QSignalSpy changed(&bare, &ComponentViewProvider::imageSourceChanged);
    bare.setImageSource(provider.imageSource());
    QCOMPARE(bare.imageSource(), provider.imageSource());
    bare.setImageSource(provider.imageSource());
    // Two calls with the same source give one signal: setting the current source again is silent,
    // so bindings on it are not re-evaluated for nothing.
    QCOMPARE(changed.size(), 1);
}

// The title is taken from the form map inside the properties. A formId alone cannot supply it, and
// that case must be logged as an error.
void ComponentViewProviderTest::formLinkNeedsOnlyTheForm() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    OrivexViewProvider fields;
    fields.logger = logger;
    ComponentViewProvider provider(fields);
    ComponentRouting routing;
    const QVariantMap form{
        {s("type"), s("secure")}, {s("title"), s("Card details")}, {s("fields"), QVariantList{}}};
    const QVariant title = routing.formLinkTitle(item(s("marvane/formLink"), {{s("form"), form}}), &provider);
    QCOMPARE(title.toString(), s("Card details"));
    // The logger is shared with the failing call below, so it has to be empty here for the later
    // count of one to belong to that call alone.
    QVERIFY(logger->lines().isEmpty());

    const QVariant none =
        routing.formLinkTitle(item(s("marvane/formLink"), {{s("formId"), s("f1")}}), &provider);
    // Failure is an invalid QVariant, which a caller can tell apart from a form whose title is an
    // empty string.
    QVERIFY(!none.isValid());
    QCOMPARE(logger->lines().size(), 1);
    QCOMPARE(logger->lines().first().message, s("Unable to create form link: missing form data"));
    QCOMPARE(logger->lines().first().level, Kestrin::LogLevel::error);
}

void ComponentViewProviderTest::attachmentModel_data() {
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<int>("flags"); // -1 no settings, else bit 0 video, bit 1 audio
    QTest::addColumn<int>("kind");  // -1: no view model
    const QVariantMap video{{s("url"), s("https://files.test/clip.mp4")},
                            {s("name"), s("clip.mp4")},
                            {s("mimeType"), s("video/mp4")}};
    // A media type that is not switched on still gets a model, of kind Unsupported. Only
    // unreadable properties give no model at all.
    QTest::newRow("video without settings") << video << -1 << int(AttachmentKind::Unsupported);
    QTest::newRow("video switched on") << video << 1 << int(AttachmentKind::Video);
    QTest::newRow("video, only audio on") << video << 2 << int(AttachmentKind::Unsupported);
    QVariantMap noName = video;
    noName.remove(s("name"));
    // Flags 3 switches on both video and audio, so in this row and the next the missing model can
    // only be due to the properties.
    QTest::newRow("no name") << noName << 3 << -1;
    QVariantMap badUrl = video;
    // Overwrites the url with a number. It could be converted to the string "5", but a url of the
    // wrong type has to be refused like a missing one.
    badUrl.insert(s("url"), 5);
    QTest::newRow("url a number") << badUrl << 3 << -1;
}

void ComponentViewProviderTest::attachmentModel() {
    QFETCH(QVariantMap, properties);
    QFETCH(int, flags);
    QFETCH(int, kind);
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    OrivexViewProvider fields;
    fields.logger = logger;
    // With -1 the settings stay unset. Otherwise each bit becomes one named flag: 2 gives
    // enableVideoUpload false and enableAudioUpload true.
    if (flags >= 0)
        fields.featureFlagSettings =
            OrivexFeatureFlagSettings(false, false, false, false, false, false,
                                      QHash<QString, bool>{{s("enableVideoUpload"), (flags & 1) != 0},
                                                           {s("enableAudioUpload"), (flags & 2) != 0}});
    ComponentViewProvider provider(fields);
    // The caller owns the returned model, hence the unique_ptr. The ComponentRouting is a
    // temporary that is gone after this statement, so the model must not rely on it.
    std::unique_ptr<QObject> model(
        ComponentRouting().makeAttachment(item(s("marvane/attachment"), properties), &provider));
    auto* attachment = qobject_cast<KestrinAttachmentViewModel*>(model.get());
    // qobject_cast gives null for a null pointer as well as for another type, so one comparison
    // covers both "no model" and "wrong model".
    QCOMPARE(attachment != nullptr, kind >= 0);
    if (attachment) {
        QCOMPARE(int(attachment->attachmentKind()), kind);
        QVERIFY(logger->lines().isEmpty());
    } else {
        QCOMPARE(logger->lines().size(), 1);
        QCOMPARE(logger->lines().first().message,
                 s("Unable to create KestrinAttachmentViewModel from component properties"));
    }
}

namespace {

// Builds one entry per id with the upper-cased id as title: "a" becomes an entry with id "a" and
// title "A".
QVariantList options(const QStringList& ids) {
    QVariantList list;
    for (const auto& id : ids)
        list.append(QVariantMap{{s("id"), id}, {s("data"), QVariantMap{{s("title"), id.toUpper()}}}});
    return list;
}

// Properties for a single choice. The map in more is merged last, so it can add a key such as
// "replied" or replace one of the defaults.
QVariantMap choice(const QStringList& ids, const QVariantMap& more = {}) {
    QVariantMap properties{
        {s("name"), s("pick")}, {s("esType"), s("T")}, {s("property"), s("p")}, {s("value"), options(ids)}};
    properties.insert(more);
    return properties;
}

// Returns a new model that the caller must delete. Carousels come from CarouselModels and the
// other definitions from the forms factory, which is given a null id here, so those models cannot
// be matched up by component id.
QObject* modelOf(const QString& definition, const QVariantMap& properties) {
    if (definition == s("marvane/carousel"))
        return CarouselModels().make(item(definition, properties));
    return OrivexFormsFactory::inputModel(OrivexComponent{QUuid(), definition, properties, {}}, -1);
}

} // namespace

// A later state of a component is built again from its own properties; what
// the user entered in the model of the earlier state goes over when the new
// state still offers it, otherwise the new state's own start holds.
void ComponentViewProviderTest::carryInput_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QVariantMap>("earlier");
    // Name of the model property that stands for the user's input; it is written on the earlier
    // model and read back from the fresh one.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QVariant>("entered"); // invalid: the user did nothing
    QTest::addColumn<QVariantMap>("later");
    QTest::addColumn<QVariant>("expected");
    // A recorded reply of "c" for the same type "T" and property "p" that choice() sets, so a
    // fresh radio model whose options include "c" starts with it selected.
    const QVariantMap replied{
        {s("replied"),
         QVariantList{QVariantMap{{s("type"), s("T")}, {s("property"), s("p")}, {s("value"), s("c")}}}}};
    const QVariantMap field{{s("name"), s("colour")}, {s("esType"), s("T")}, {s("label"), s("Col")}};
    QVariantMap fieldLater = field;
    fieldLater.insert(s("label"), s("Colour"));
    // The value is half streamed as "Bl" and later complete as "Blue". An untouched field must end
    // up with "Blue", so a value that came from the state must not be mistaken for typed text.
    QVariantMap streamedValue = field;
    streamedValue.insert(s("value"), s("Bl"));
    QVariantMap fullValue = fieldLater;
    fullValue.insert(s("value"), s("Blue"));

    QTest::newRow("radio choice kept as options join")
        << s("marvane/radioGroup") << choice({s("a")}) << s("selectedListItemId") << QVariant(s("a"))
        << choice({s("a"), s("b"), s("c")}) << QVariant(s("a"));
    // The user picked "b", which the later options "a" and "c" no longer offer, so the selection
    // falls back to the replied "c".
    QTest::newRow("radio choice removed: the new start")
        << s("marvane/radioGroup") << choice({s("a"), s("b")}) << s("selectedListItemId") << QVariant(s("b"))
        << choice({s("a"), s("c")}, replied) << QVariant(s("c"));
    // Nothing was entered, so the earlier model's lack of a selection must not overwrite the "c"
    // that the later state starts with.
    QTest::newRow("radio untouched: the new start")
        << s("marvane/radioGroup") << choice({s("a")}) << s("selectedListItemId") << QVariant()
        << choice({s("a"), s("c")}, replied) << QVariant(s("c"));
    // No reply is given here, so the button model starts without a selection. That reads as an
    // empty string and not as an invalid value.
    QTest::newRow("button choice removed: none")
        << s("marvane/button") << choice({s("a"), s("b")}) << s("selectedItemId") << QVariant(s("b"))
        << choice({s("a"), s("c")}) << QVariant(QString());
    QTest::newRow("button choice kept") << s("marvane/button") << choice({s("a")}) << s("selectedItemId")
                                        << QVariant(s("a")) << choice({s("a"), s("b")}) << QVariant(s("a"));
    QTest::newRow("carousel choice kept")
        << s("marvane/carousel") << choice({s("a"), s("b")}) << s("selectedItemId") << QVariant(s("b"))
        << choice({s("a"), s("b"), s("c")}) << QVariant(s("b"));
    // A carousel starts on its first card, so losing "b" selects "a" where the button row above
    // ends with nothing selected.
    QTest::newRow("carousel choice removed: the first card")
        << s("marvane/carousel") << choice({s("a"), s("b")}) << s("selectedItemId") << QVariant(s("b"))
        << choice({s("a"), s("c")}) << QVariant(s("a"));
    QTest::newRow("typed text kept") << s("marvane/editText") << field << s("value") << QVariant(s("blue"))
                                     << fieldLater << QVariant(s("blue"));
    QTest::newRow("untouched text follows the state") << s("marvane/editText") << streamedValue << s("value")
                                                      << QVariant() << fullValue << QVariant(s("Blue"));
    QTest::newRow("check kept") << s("marvane/checkBox") << field << s("isChecked") << QVariant(true)
                                << fieldLater << QVariant(true);
    const QDateTime picked(QDate(2025, 3, 14), QTime(0, 0));
    QTest::newRow("picked date kept") << s("marvane/datePicker") << field << s("value") << QVariant(picked)
                                      << fieldLater << QVariant(picked);
}

void ComponentViewProviderTest::carryInput() {
    QFETCH(QString, definition);
    QFETCH(QVariantMap, earlier);
    QFETCH(QString, input);
    QFETCH(QVariant, entered);
    QFETCH(QVariantMap, later);
    QFETCH(QVariant, expected);
    const std::unique_ptr<QObject> previous(modelOf(definition, earlier));
    const std::unique_ptr<QObject> fresh(modelOf(definition, later));
    // Both models have to exist before either is used; a failed check leaves the test here instead
    // of dereferencing null.
    QVERIFY(previous && fresh);
    if (entered.isValid()) {
        QVERIFY(previous->setProperty(input.toUtf8().constData(), entered));
        // setProperty() can succeed although the setter ignored the value, so it is read back;
        // otherwise a later mismatch could be blamed on the carrying over.
        QCOMPARE(previous->property(input.toUtf8().constData()), entered);
    }
    // Writes the surviving input into the fresh model and returns the names of the form-data
    // entries whose recorded choice no longer holds.
    const QStringList dropped =
        ComponentRouting().carryInput(previous.get(), item(definition, earlier), fresh.get());
    QCOMPARE(fresh->property(input.toUtf8().constData()), expected);
    // A choice the later state no longer offers names the form-data entry
    // it was recorded under; anything else names none.
    const bool choiceGone = entered.isValid() && expected != entered && definition != s("marvane/carousel");
    QCOMPARE(dropped, choiceGone ? QStringList{s("pick")} : QStringList());
}

// sameState() compares what a component shows and ignores its id, whereas operator== counts the id
// as well. A repeated state can therefore be recognised even when it arrives under a new id.
void ComponentViewProviderTest::sameState() {
    const ComponentRouting routing;
    const ComponentItem state = ComponentItem::fromMap(
        {{s("id"), s("x")},
         {s("definition"), s("marvane/webLink")},
         {s("properties"), QVariantMap{{s("title"), s("Pric")}, {s("isPartialResult"), true}}}});
    ComponentItem again = state;
    again.id = s("y");
    QVERIFY(routing.sameState(state, again));
    QVERIFY(!(state == again));
    ComponentItem grown = state;
    // Both states are marked partial, yet the title grew from "Pric" to "Pricing", so they must
    // not be taken for the same state.
    grown.properties = QVariantMap{{s("title"), s("Pricing")}, {s("isPartialResult"), true}};
    QVERIFY(!routing.sameState(state, grown));
    ComponentItem other = state;
    // Equal properties are not enough: with another definition the state would be built
    // differently.
    other.definition = s("marvane/richLink");
    QVERIFY(!routing.sameState(state, other));
}

// A builder that cannot read a final state logs its failure; the same
// state while it still streams is not a failure yet and logs nothing.
void ComponentViewProviderTest::partialStateNotLogged_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("message");
    QTest::newRow("web link without its address")
        << s("marvane/webLink") << QVariantMap{{s("title"), s("Pricing")}}
        << s("Unable to create OrivexWebLinkViewModel from component properties");
    QTest::newRow("attachment without its type")
        << s("marvane/attachment")
        << QVariantMap{{s("url"), s("https://files.test/a.csv")}, {s("name"), s("a.csv")}}
        << s("Unable to create KestrinAttachmentViewModel from component properties");
    QTest::newRow("form link without its form")
        << s("marvane/formLink") << QVariantMap{{s("formId"), s("f1")}}
        << s("Unable to create form link: missing form data");
}

void ComponentViewProviderTest::partialStateNotLogged() {
    QFETCH(QString, definition);
    QFETCH(QVariantMap, properties);
    QFETCH(QString, message);
    const ComponentRouting routing;
    // Tells whether the definition's builder produced something. Models are deleted at once
    // through the temporary unique_ptr. No provider or logger is passed, so the failure is
    // expected as a Qt warning, which QTest can intercept.
    const auto builds = [&](const QVariantMap& state) {
        const ComponentItem component = item(definition, state);
        if (definition == s("marvane/webLink"))
            return std::unique_ptr<QObject>(LinkModels().make(definition, state, nullptr)) != nullptr;
        if (definition == s("marvane/attachment"))
            return std::unique_ptr<QObject>(routing.makeAttachment(component, nullptr)) != nullptr;
        return routing.formLinkTitle(component, nullptr).isValid();
    };
    // Has to be set before the build. It also makes the test fail if the message never appears, so
    // this checks that the final state is logged.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
    QVERIFY(!builds(properties));
    // The pattern matches any warning that has text. It is set only now because the first build is
    // meant to warn, while from here on a single warning fails the test.
    QTest::failOnWarning(QRegularExpression(s(".")));
    QVariantMap partial = properties;
    // The marker changes only the logging: the partial state still lacks what the builder needs,
    // so nothing is built from it either.
    partial.insert(s("isPartialResult"), true);
    QVERIFY(!builds(partial));
}

// Runs on a QCoreApplication without a GUI, which suffices because views are checked only by their
// URLs and none is loaded.
QTEST_GUILESS_MAIN(ComponentViewProviderTest)
#include "tst_componentviewprovider.moc"
