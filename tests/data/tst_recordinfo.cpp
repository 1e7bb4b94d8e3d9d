/*
 * Checks how OrivexRecordInfoViewModel turns draft field values into a record card, its actions,
 * its titles and a report. Setup supplies a scripted data provider, a recording navigation and a
 * memory logger, which the tests share with the model and inspect afterwards. A test scripts the
 * provider first, then builds a model, calls load() and waits in settle() before reading results,
 * because answers arrive through the event loop. By default the scripted provider sits behind
 * RecordInfoDataProvider, which holds the draft; tests about the model's own record request leave
 * that wrapper out. The last tests call the static text and URL helpers directly and delete a
 * model in mid-load.
 */
#include "ScriptedDataProvider.h"

#include "data/OrivexRecordInfoViewModel.h"
#include "data/RecordInfoDataProvider.h"
#include "support/Await.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace Orivex;

namespace {

const QString kAccountId = u"001xx000003DGb2AAG"_s;
const QString kContactId = u"003xx000004TmiQAAS"_s;

// The host-facing summary of a fixture object type, as a provider builds it.
OrivexObjectRepresentation representation(const QString& objectType) {
    const OrivexUIAPIObjectInfo info = fixtureObjectInfo(objectType);
    QMap<QString, OrivexObjectRepresentation::Field> fields;
    for (auto it = info.fields.cbegin(); it != info.fields.cend(); ++it) {
        // The reference target list starts empty here and is filled by the loop below, so a field
        // with no reference information keeps an empty list.
        OrivexObjectRepresentation::Field field{it->apiName, it->dataType, it->label, it->reference, {}};
        for (const auto& target : it->referenceToInfos.value_or(QList<OrivexUIAPIReferenceToInfo>{}))
            field.referenceToInfos.append({target.apiName, target.nameFields});
        fields.insert(it.key(), field);
    }
    // The theme is dereferenced without a check, so a fixture type used here must carry theme
    // information.
    return OrivexObjectRepresentation{
        info.apiName,     info.label,
        info.labelPlural, fields,
        info.nameFields,  OrivexThemeRepresentation{info.themeInfo->iconUrl, info.themeInfo->color, {}}};
}

// Holds the collaborators by shared pointer, so a test can still read the recorded calls,
// destinations and log lines after handing them to a model. Declare it before the model in each
// test.
struct Setup {
    std::shared_ptr<ScriptedDataProvider> wrapped = std::make_shared<ScriptedDataProvider>();
    std::shared_ptr<Kestrin::RecordingNavigation> navigation =
        std::make_shared<Kestrin::RecordingNavigation>();
    std::shared_ptr<Kestrin::MemoryLogger> logger = std::make_shared<Kestrin::MemoryLogger>();

    Setup() {
        // Only these three types have a description. A test that loads another type, or a
        // reference to one, has to insert its representation first.
        for (const QString& type : {u"Account"_s, u"Contact"_s, u"Opportunity"_s})
            wrapped->objectReps.insert(type, representation(type));
    }

    // The provider the component views hand out: the draft values over the
    // configured provider.
    std::unique_ptr<OrivexRecordInfoViewModel> make(const QVariantMap& draft, bool withNavigation = true,
                                                    int listCount = 0, bool wrap = true) {
        OrivexDataProvidingPtr provider = wrapped;
        // With wrapping, the draft answers what it can, and the scripted provider records only
        // what gets passed on. Without it, each request the model makes is recorded, and a
        // scripted failure reaches the model directly.
        if (wrap)
            provider = std::make_shared<RecordInfoDataProvider>(wrapped, draft);
        return std::make_unique<OrivexRecordInfoViewModel>(
            provider, logger, withNavigation ? navigation : nullptr, true, listCount);
    }
};

// Waits for any state other than Loading, so true also covers Error. Tests that care about the
// outcome must compare the state themselves.
bool settle(const OrivexRecordInfoViewModel& model) {
    return spinUntil([&] { return model.loadingState() != OrivexLoadingState::Loading; });
}

QStringList titles(const QList<OrivexActionInfoPtr>& actions) {
    QStringList result;
    for (const auto& action : actions)
        result.append(action->title());
    return result;
}

// Declines every URL, as a device without a phone or mail app would.
class NoOpenerViewModel : public OrivexRecordInfoViewModel {
public:
    using OrivexRecordInfoViewModel::OrivexRecordInfoViewModel;
    bool canOpenURL(const QUrl&) const override { return false; }
};

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which fill the row table
// for the slot with the same prefix. That slot then runs once per row, with a new Setup each time.
class TestRecordInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsTheCardFromDraftValues();
    void recordRequestAsksForStringDraftFieldsOnly();
    void draftWithoutStringsMakesNoRecordRequest();
    void withoutRecordIdNoOptionsReportOrNameFetch();
    void nameComesFromTheWrappedProvider_data();
    void nameComesFromTheWrappedProvider();
    void nameFromTheSecondNameField();
    void titleFollowsTheListCount_data();
    void titleFollowsTheListCount();
    void failedRequestsEndInTheErrorState_data();
    void failedRequestsEndInTheErrorState();
    void withoutDataProviderCompletesWithoutCard();
    void referenceAndContactActions();
    void contactLinksNeedATextAndAnOpener();
    void withoutNavigationTheCardHasNoActions();
    void reportsTheDraftValuesText();
    void draftValuesText_data();
    void draftValuesText();
    void urlComponents_data();
    void urlComponents();
    void modelDestroyedDuringLoadIsLeftAlone();
};

// Follows one full load. Five draft entries give four card fields, because Id identifies the
// record and is not shown as a field.
void TestRecordInfo::buildsTheCardFromDraftValues() {
    Setup s;
    const QVariantMap draft{
        {u"Id"_s, kAccountId},
        {u"Name"_s, u"Acme Corporation"_s},
        {u"Phone"_s, u"(415) 555-1212"_s},
        {u"Industry"_s, QVariantMap{{u"value"_s, u"Mfg"_s}, {u"displayValue"_s, u"Manufacturing"_s}}},
        {u"Rating"_s, u"Hot"_s}};
    auto model = s.make(draft);
    // Both handlers append to one list, which records the order between the two signals; two
    // separate counters could not show it.
    QStringList order;
    connect(model.get(), &OrivexRecordInfoViewModel::kestrinRecordInfoViewModelChanged, this,
            [&] { order.append(u"card"_s); });
    connect(model.get(), &OrivexRecordInfoViewModel::loadingStateChanged, this,
            [&] { order.append(u"state"_s); });

    model->load(kAccountId, u"Account"_s, draft);
    // load() must return while still Loading. The answers are delivered only once settle() runs
    // the event loop.
    QCOMPARE(model->loadingState(), OrivexLoadingState::Loading);
    QVERIFY(settle(*model));

    QCOMPARE(model->loadingState(), OrivexLoadingState::Complete);
    // The card has to be announced before the state, so that a listener reacting to Complete
    // already finds the card. The exact list also rules out a repeated signal of either kind.
    QCOMPARE(order, (QStringList{u"card"_s, u"state"_s}));
    const auto card = model->kestrinRecordInfoViewModel();
    QVERIFY(card);
    // The property hands out the same object as a plain QObject pointer, not a copy or a second
    // card.
    QCOMPARE(model->property("kestrinRecordInfoViewModel").value<QObject*>(), card.get());
    QCOMPARE(card->id(), std::optional<QString>(kAccountId));
    QCOMPARE(card->recordTitle(), u"Acme Corporation"_s);
    QCOMPARE(card->objectType(), u"Account"_s);
    QCOMPARE(card->objectLabel(), std::optional<QString>(u"Account"_s));
    QCOMPARE(card->title(), u"Account"_s);
    QVERIFY(card->showTitle());
    QCOMPARE(card->iconUrl(),
             std::optional(QUrl(u"https://acme.my.example.com/img/icon/t4v35/standard/account_120.png"_s)));
    QCOMPARE(card->iconColor(), QColor(0x7F, 0x8D, 0xE1));
    QCOMPARE(model->modalTitle(), std::optional<QString>(u"Account"_s));
    QCOMPARE(model->name(), std::optional<QString>(u"Acme Corporation"_s));

    const FieldInfoMap fields = card->fields().value();
    // The keys are expected in alphabetical order, whatever order the draft was written in.
    QCOMPARE(fields.keys(), (QStringList{u"Industry"_s, u"Name"_s, u"Phone"_s, u"Rating"_s}));
    QCOMPARE(fields[u"Name"_s].label, u"Name"_s);
    QCOMPARE(fields[u"Name"_s].dataType, u"String"_s);
    QCOMPARE(fields[u"Phone"_s].label, u"Account Phone"_s);
    QCOMPARE(fields[u"Phone"_s].dataType, u"Phone"_s);
    QCOMPARE(fields[u"Phone"_s].displayValue, u"(415) 555-1212"_s);
    // When a draft value is a map, displayValue is shown in preference to value: Manufacturing
    // here, not Mfg.
    QCOMPARE(fields[u"Industry"_s].displayValue, u"Manufacturing"_s);
    QCOMPARE(fields[u"Industry"_s].dataType, u"Picklist"_s);
    // A draft key the object description lacks still gets a field, with the key as its label and
    // String as its type.
    QCOMPARE(fields[u"Rating"_s].label, u"Rating"_s); // not described
    QCOMPARE(fields[u"Rating"_s].dataType, u"String"_s);
    QVERIFY(!fields.contains(u"Id"_s));
}

// Of four draft entries only Name and Phone are requested: NumberOfEmployees is not a string, and
// Id is left out although it is one.
void TestRecordInfo::recordRequestAsksForStringDraftFieldsOnly() {
    Setup s;
    s.wrapped->recordFields.insert(
        kAccountId,
        {{u"Phone"_s, QVariantMap{{u"value"_s, u"4155551212"_s}, {u"displayValue"_s, u"(415) 555-1212"_s}}}});
    const QVariantMap draft{{u"Id"_s, kAccountId},
                            {u"Name"_s, u"Acme"_s},
                            {u"Phone"_s, u"4155551212"_s},
                            {u"NumberOfEmployees"_s, qint64(1200)}};
    // The wrapper is left out so that the recorded call is the model's own request, with its field
    // list and cache policy unchanged.
    auto model = s.make(draft, true, 0, false);

    model->load(kAccountId, u"Account"_s, draft);
    QVERIFY(settle(*model));

    const auto records = s.wrapped->callsOf(u"record"_s);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].objectType, u"Account"_s);
    QCOMPARE(records[0].ids, QStringList{kAccountId});
    QCOMPARE(records[0].fields, (QStringList{u"Name"_s, u"Phone"_s}));
    QCOMPARE(records[0].cachePolicy, OrivexCachePolicy::cacheAndNetwork);
    QVERIFY(!records[0].transactionId);
    const auto infos = s.wrapped->callsOf(u"objectInfo"_s);
    // value(0) gives a default entry for an empty list, so a missing request shows up as a failed
    // comparison instead of an out-of-range access.
    QCOMPARE(infos.value(0).objectType, u"Account"_s);
    // The stored record's display value wins over the draft text.
    QCOMPARE(model->kestrinRecordInfoViewModel()->fields()->value(u"Phone"_s).displayValue,
             u"(415) 555-1212"_s);
    // A number gives no text: warned about and left out.
    QVERIFY(!model->kestrinRecordInfoViewModel()->fields()->contains(u"NumberOfEmployees"_s));
    QVERIFY(s.logger->contains(u"Unable to extract display value from 1200 for key NumberOfEmployees"_s,
                               Kestrin::LogLevel::warning));
}

// A map does not count as a string even when its value is one, so neither entry here qualifies and
// the record request is skipped. The load then completes from the object description and the draft
// alone.
void TestRecordInfo::draftWithoutStringsMakesNoRecordRequest() {
    Setup s;
    const QVariantMap draft{{u"Name"_s, QVariantMap{{u"value"_s, u"Acme"_s}}}, {u"AnnualRevenue"_s, 12.5}};
    auto model = s.make(draft, true, 0, false);

    model->load(kAccountId, u"Account"_s, draft);
    QVERIFY(settle(*model));

    QVERIFY(s.wrapped->callsOf(u"record"_s).isEmpty());
    QCOMPARE(s.wrapped->callsOf(u"objectInfo"_s).size(), 1);
    // With no displayValue in the map, the title falls back to value.
    QCOMPARE(model->kestrinRecordInfoViewModel()->recordTitle(), u"Acme"_s);
    QVERIFY(s.logger->contains(u"Unable to extract display value from 12.5 for key AnnualRevenue"_s));
}

// The draft has no name, which would normally cause a name fetch, but without a record id there is
// nothing to fetch by. The load still completes, with an empty title.
void TestRecordInfo::withoutRecordIdNoOptionsReportOrNameFetch() {
    Setup s;
    const QVariantMap draft{{u"Phone"_s, u"555"_s}};
    auto model = s.make(draft);

    model->load(std::nullopt, u"Account"_s, draft);
    QVERIFY(settle(*model));

    QCOMPARE(model->loadingState(), OrivexLoadingState::Complete);
    QVERIFY(s.wrapped->callsOf(u"record"_s).isEmpty());
    const auto card = model->kestrinRecordInfoViewModel();
    // Group 0 holds the record's own actions and is missing altogether here, whereas a model
    // without navigation has the group but leaves it empty. Group 1, the field actions, is present
    // either way.
    QVERIFY(!card->recordActionInfos().contains(0));
    QVERIFY(card->recordActionInfos().contains(1));
    QVERIFY(!model->recordInfoForReporting());
    QCOMPARE(card->recordTitle(), QString());
    QVERIFY(!card->id());
}

void TestRecordInfo::nameComesFromTheWrappedProvider_data() {
    QTest::addColumn<bool>("fail");
    QTest::newRow("fetched") << false;
    QTest::newRow("failed") << true;
}

// The draft lacks Name, so one extra request for just that field goes to the wrapped provider. Its
// failure is tolerated: the load ends Complete with an empty title. This depends on the wrapper,
// since a record failure that reaches the model directly ends in Error.
void TestRecordInfo::nameComesFromTheWrappedProvider() {
    QFETCH(bool, fail);
    Setup s;
    s.wrapped->recordFields.insert(kAccountId, {{u"Name"_s, QVariantMap{{u"value"_s, u"Acme Stored"_s}}}});
    if (fail)
        s.wrapped->failing.insert(u"record"_s);
    const QVariantMap draft{{u"Phone"_s, u"555"_s}};
    auto model = s.make(draft);

    model->load(kAccountId, u"Account"_s, draft);
    QVERIFY(settle(*model));

    QCOMPARE(model->loadingState(), OrivexLoadingState::Complete);
    const auto stored = s.wrapped->callsOf(u"record"_s);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].fields, QStringList{u"Name"_s});
    QCOMPARE(model->kestrinRecordInfoViewModel()->recordTitle(), fail ? QString() : u"Acme Stored"_s);
    // Comparing with the flag checks both rows: the message must appear when the fetch fails and
    // must be absent when it succeeds.
    QCOMPARE(s.logger->contains(u"Unable to fetch Name field"_s, Kestrin::LogLevel::info), fail);
}

// LastName alone is enough for a Contact title, so having no Name in the draft does not cause a
// fetch.
void TestRecordInfo::nameFromTheSecondNameField() {
    Setup s;
    const QVariantMap draft{{u"LastName"_s, u"Doe"_s}};
    auto model = s.make(draft);

    model->load(kContactId, u"Contact"_s, draft);
    QVERIFY(settle(*model));

    QCOMPARE(model->kestrinRecordInfoViewModel()->recordTitle(), u"Doe"_s);
    QVERIFY(s.wrapped->callsOf(u"record"_s).isEmpty()); // the name came from the draft values
    QCOMPARE(model->kestrinRecordInfoViewModel()->fields()->value(u"LastName"_s).dataType, u"String"_s);
}

// A count of 1 gives the singular label; from 2 on it is the plural label with the count in
// brackets, so 2 gives Contacts (2). The tests that pass 0 also expect the singular label.
void TestRecordInfo::titleFollowsTheListCount_data() {
    QTest::addColumn<int>("listCount");
    QTest::addColumn<QString>("title");
    QTest::newRow("1") << 1 << u"Contact"_s;
    QTest::newRow("2") << 2 << u"Contacts (2)"_s;
    QTest::newRow("3") << 3 << u"Contacts (3)"_s;
}

void TestRecordInfo::titleFollowsTheListCount() {
    QFETCH(int, listCount);
    QFETCH(QString, title);
    Setup s;
    const QVariantMap draft{{u"Name"_s, u"Jane Doe"_s}};
    auto model = s.make(draft, true, listCount);
    model->load(kContactId, u"Contact"_s, draft);
    QVERIFY(settle(*model));
    QCOMPARE(model->kestrinRecordInfoViewModel()->title(), title);
    QCOMPARE(model->modalTitle(), std::optional(title));
}

void TestRecordInfo::failedRequestsEndInTheErrorState_data() {
    QTest::addColumn<QString>("failing");
    // Each row value is the call name that the scripted provider matches in its failing set, the
    // same name callsOf() takes.
    QTest::newRow("record") << u"record"_s;
    QTest::newRow("object description") << u"objectInfo"_s;
}

// Either request failing is enough to fail the whole load. The provider is unwrapped so that the
// record failure is not hidden by the draft.
void TestRecordInfo::failedRequestsEndInTheErrorState() {
    QFETCH(QString, failing);
    Setup s;
    s.wrapped->failing.insert(failing);
    const QVariantMap draft{{u"Name"_s, u"Acme"_s}};
    auto model = s.make(draft, true, 0, false);
    QSignalSpy cardSpy(model.get(), &OrivexRecordInfoViewModel::kestrinRecordInfoViewModelChanged);

    model->load(kAccountId, u"Account"_s, draft);
    QVERIFY(settle(*model));

    QCOMPARE(model->loadingState(), OrivexLoadingState::Error);
    QVERIFY(!model->kestrinRecordInfoViewModel());
    // No card signal may fire on failure, so listeners are not told of a card that does not exist.
    QCOMPARE(cardSpy.count(), 0);
    QVERIFY(!model->recordInfoForReporting());
    QVERIFY(s.logger->lines().isEmpty());
}

// With no provider there is nothing to wait for, so load() finishes before it returns and the
// event loop is not needed. The logger and navigation are null here too.
void TestRecordInfo::withoutDataProviderCompletesWithoutCard() {
    OrivexRecordInfoViewModel model(nullptr, nullptr, nullptr, true, 0);
    model.load(kAccountId, u"Account"_s, QVariantMap{{u"Name"_s, u"Acme"_s}});
    QCOMPARE(model.loadingState(), OrivexLoadingState::Complete);
    QVERIFY(!model.kestrinRecordInfoViewModel());
}

// Covers the three kinds of field action. Of five draft entries only AccountId, Email and Phone
// give one; Name and Title are plain text. Actions follow the alphabetical order of the field
// names, which the indexes below rely on.
void TestRecordInfo::referenceAndContactActions() {
    Setup s;
    const QVariantMap draft{{u"Name"_s, u"Jane Doe"_s},
                            {u"AccountId"_s, kAccountId},
                            {u"Email"_s, u"jane.doe@acme.example"_s},
                            {u"Phone"_s, u"+1 (415) 555-0101"_s},
                            {u"Title"_s, u"VP"_s}};
    auto model = s.make(draft);

    model->load(kContactId, u"Contact"_s, draft);
    QVERIFY(settle(*model));

    const RecordActionInfos actions = model->kestrinRecordInfoViewModel()->recordActionInfos();
    QCOMPARE(titles(actions.value(0)), (QStringList{u"View"_s, u"Edit"_s, u"EditFullRecord"_s}));
    const QList<OrivexActionInfoPtr> fieldActions = actions.value(1);
    QCOMPARE(fieldActions.size(), 3);

    const auto& reference = fieldActions[0];
    QCOMPARE(reference->title(), u"AccountId"_s);
    QCOMPARE(reference->subtitle(), std::optional(kAccountId));
    QCOMPARE(reference->actionName(), std::optional<QString>(u"View"_s));
    QVERIFY(!reference->isExternalLink());
    // The icon comes from the referenced object's description, asked for separately.
    QVERIFY(spinUntil([&] { return reference->iconUrl().has_value(); }));
    QCOMPARE(*reference->iconUrl(), u"https://acme.my.example.com/img/icon/t4v35/standard/account_120.png"_s);
    // The load asks for Contact first; the request for Account comes later and serves only the
    // reference icon, which is why the icon is awaited after settle() has returned.
    QCOMPARE(s.wrapped->callsOf(u"objectInfo"_s).last().objectType, u"Account"_s);

    const auto& email = fieldActions[1];
    QCOMPARE(email->title(), u"Email"_s);
    QCOMPARE(email->actionName(), std::optional<QString>(u"Email"_s));
    QVERIFY(email->isExternalLink());
    QCOMPARE(email->image(),
             std::optional<OrivexImage>(OrivexGlyphImage{u"utilityEmail"_s, QColor(0x74, 0x74, 0x74), 20}));
    const auto& phone = fieldActions[2];
    QCOMPARE(phone->actionName(), std::optional<QString>(u"Call"_s));
    QCOMPARE(phone->subtitle(), std::optional<QString>(u"+1 (415) 555-0101"_s));
    QCOMPARE(phone->image(),
             std::optional<OrivexImage>(OrivexGlyphImage{u"utilityCall"_s, QColor(0x74, 0x74, 0x74), 20}));

    // The trigger order fixes the order of the recorded destinations, which are read back by index
    // below.
    reference->trigger();
    email->trigger();
    phone->trigger();
    QCOMPARE(s.navigation->destinations.size(), 3);
    // The cast gives null for another kind of destination, so the check after it must come before
    // any member is read.
    const auto* record = dynamic_cast<const Kestrin::Record*>(s.navigation->destinations[0].get());
    QVERIFY(record);
    QCOMPARE(record->id, kAccountId);
    // The destination carries the type of the referenced record, Account, not that of the Contact
    // being shown.
    QCOMPARE(record->type, std::optional<QString>(u"Account"_s));
    const auto* mail = dynamic_cast<const Kestrin::Link*>(s.navigation->destinations[1].get());
    QVERIFY(mail);
    QCOMPARE(mail->url.toString(QUrl::FullyEncoded), u"mailto:jane.doe@acme.example"_s);
    const auto* tel = dynamic_cast<const Kestrin::Link*>(s.navigation->destinations[2].get());
    QVERIFY(tel);
    // Spaces in the number are percent-encoded, while the plus sign, brackets and hyphen stay as
    // typed.
    QCOMPARE(tel->url.toString(QUrl::FullyEncoded), u"tel:+1%20(415)%20555-0101"_s);

    const auto report = model->recordInfoForReporting();
    QVERIFY(report);
    QCOMPARE(report->id, kContactId);
    QCOMPARE(report->objectType, u"Contact"_s);
    QCOMPARE(report->label, u"Contact"_s);
    QCOMPARE(report->navigation, Kestrin::NavigationPtr(s.navigation));
}

// A contact action needs a non-empty value and a URL the device can open. The empty Phone fails
// the first condition, and the second model fails the other for Email.
void TestRecordInfo::contactLinksNeedATextAndAnOpener() {
    Setup s;
    const QVariantMap draft{
        {u"Name"_s, u"Jane Doe"_s}, {u"Phone"_s, u""_s}, {u"Email"_s, u"jane@acme.example"_s}};
    auto model = s.make(draft);
    model->load(kContactId, u"Contact"_s, draft);
    QVERIFY(settle(*model));
    QCOMPARE(titles(model->kestrinRecordInfoViewModel()->recordActionInfos().value(1)),
             QStringList{u"Email"_s});

    // Built by hand because make() creates only the base class, whose canOpenURL() is not the
    // declining one.
    NoOpenerViewModel declining(std::make_shared<RecordInfoDataProvider>(s.wrapped, draft), nullptr,
                                s.navigation, true, 0);
    declining.load(kContactId, u"Contact"_s, draft);
    QVERIFY(settle(declining));
    QVERIFY(declining.kestrinRecordInfoViewModel()->recordActionInfos().value(1).isEmpty());
}

// Without navigation both action groups exist but are empty, and there is no report. AccountId and
// Phone would otherwise give actions; as fields they are still shown.
void TestRecordInfo::withoutNavigationTheCardHasNoActions() {
    Setup s;
    const QVariantMap draft{{u"Name"_s, u"Jane Doe"_s}, {u"AccountId"_s, kAccountId}, {u"Phone"_s, u"555"_s}};
    auto model = s.make(draft, false);
    model->load(kContactId, u"Contact"_s, draft);
    QVERIFY(settle(*model));

    const RecordActionInfos actions = model->kestrinRecordInfoViewModel()->recordActionInfos();
    QCOMPARE(actions.keys(), (QList<int>{0, 1}));
    QVERIFY(actions.value(0).isEmpty());
    QVERIFY(actions.value(1).isEmpty());
    QVERIFY(!model->recordInfoForReporting());
    QCOMPARE(model->kestrinRecordInfoViewModel()->fields()->size(), 3);
}

void TestRecordInfo::reportsTheDraftValuesText() {
    Setup s;
    const QVariantMap draft{
        {u"Id"_s, kAccountId},
        {u"Name"_s, u"Acme"_s},
        {u"Phone"_s, QVariantMap{{u"value"_s, u"555"_s}, {u"displayValue"_s, u"(555)"_s}}}};
    auto model = s.make(draft);
    model->load(kAccountId, u"Account"_s, draft);
    QVERIFY(settle(*model));

    const auto report = model->recordInfoForReporting();
    QVERIFY(report);
    // The text uses the raw value, 555, not the display text, and leaves out Id.
    QCOMPARE(report->state, std::optional(QVariantMap{{u"draftFieldValues"_s, u"Name=Acme,Phone=555"_s}}));

    // Without a record request there is no record, so no state.
    Setup t;
    // Name is a map, so no record is requested. The report itself still exists, because the id and
    // the navigation are there.
    const QVariantMap maps{{u"Name"_s, QVariantMap{{u"value"_s, u"Acme"_s}}}};
    auto other = t.make(maps);
    other->load(kAccountId, u"Account"_s, maps);
    QVERIFY(settle(*other));
    QVERIFY(other->recordInfoForReporting());
    QVERIFY(!other->recordInfoForReporting()->state);
}

// QVariant columns let an invalid variant stand for no value at all. That must stay distinct from
// an empty map, whose result is a present but empty text; a variant holding a null QString still
// counts as valid.
void TestRecordInfo::draftValuesText_data() {
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("absent") << QVariant() << QVariant();
    QTest::newRow("empty") << QVariant(QVariantMap{}) << QVariant(QString());
    // Id is dropped. Note has no value entry and so gives an empty text after the equals sign,
    // while Owner, whose value is itself a map, is left out entirely. The separators inside Text
    // are not escaped, so the result cannot be split back reliably.
    QTest::newRow("mixed") << QVariant(QVariantMap{
                                  {u"Id"_s, u"001"_s},
                                  {u"Amount"_s, qint64(5)},
                                  {u"Closed"_s, true},
                                  {u"Name"_s,
                                   QVariantMap{{u"value"_s, u"Acme"_s}, {u"displayValue"_s, u"ACME"_s}}},
                                  {u"Note"_s, QVariantMap{{u"displayValue"_s, u"x"_s}}},
                                  {u"Owner"_s, QVariantMap{{u"value"_s, QVariantMap{{u"Name"_s, u"Bob"_s}}}}},
                                  {u"Text"_s, u"a=b,c"_s},
                              })
                           << QVariant(u"Amount=5,Closed=true,Name=Acme,Note=,Text=a=b,c"_s);
}

void TestRecordInfo::draftValuesText() {
    QFETCH(QVariant, values);
    QFETCH(QVariant, expected);
    // An invalid variant becomes nullopt here; calling toMap() on it would give an empty map and
    // blur the two cases.
    const auto text = OrivexRecordInfoViewModel::draftFieldValuesText(
        values.isValid() ? std::optional(values.toMap()) : std::nullopt);
    QCOMPARE(text.has_value(), expected.isValid());
    if (text)
        QCOMPARE(*text, expected.toString());
}

void TestRecordInfo::urlComponents_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // empty for none
    QTest::newRow("empty path") << u"tel"_s << QString() << QString();
    QTest::newRow("phone with spaces")
        << u"tel"_s << u"+1 (415) 555-0101"_s << u"tel:+1%20(415)%20555-0101"_s;
    // The path is taken as plain text, so its percent sign is itself encoded: a%20b becomes
    // a%2520b and does not turn into a space.
    QTest::newRow("percent kept literal") << u"tel"_s << u"a%20b"_s << u"tel:a%2520b"_s;
    QTest::newRow("mail") << u"mailto"_s << u"jane@acme.example"_s << u"mailto:jane@acme.example"_s;
    // After the scheme, two leading slashes would introduce a host instead of a path, so no URL is
    // returned.
    QTest::newRow("authority-like path") << u"tel"_s << u"//evil.example"_s << QString();
}

void TestRecordInfo::urlComponents() {
    QFETCH(QString, scheme);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const auto url = OrivexRecordInfoViewModel::makeURLComponents(scheme, path);
    QCOMPARE(url.has_value(), !expected.isEmpty());
    if (url) {
        QCOMPARE(url->scheme(), scheme);
        // The fully encoded form is needed because the default toString() shows %20 as a space,
        // which would hide the encoding under test.
        QCOMPARE(url->toString(QUrl::FullyEncoded), expected);
    }
}

// Deletes the model before the event loop has run, so the answers arrive when their requester is
// gone. The provider outlives it through Setup and can still deliver them.
void TestRecordInfo::modelDestroyedDuringLoadIsLeftAlone() {
    Setup s;
    const QVariantMap draft{{u"Name"_s, u"Acme"_s}};
    auto* model = new OrivexRecordInfoViewModel(s.wrapped, nullptr, s.navigation, true, 0);
    model->load(kAccountId, u"Account"_s, draft);
    delete model;
    // Every call the load made has been answered.
    QTRY_COMPARE(s.wrapped->releasedCalls, int(s.wrapped->calls.size()));
    // Shows that a request was really pending. With no calls made, the comparison above would pass
    // with zero on both sides.
    QCOMPARE(s.wrapped->callsOf(u"record"_s).size(), 1);
}

// Provides a main() with a QCoreApplication, which gives the waits an event loop without needing a
// display. The moc output is included below because the Q_OBJECT class is declared in a source
// file.
QTEST_GUILESS_MAIN(TestRecordInfo)
#include "tst_recordinfo.moc"
