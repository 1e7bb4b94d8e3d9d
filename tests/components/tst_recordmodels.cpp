#include "components/ComponentViewProvider.h"
#include "components/OrivexRecordSelectorViewModel.h"
#include "components/RecordInfoModel.h"
#include "data/MockDataProvider.h"
#include "data/ScriptedDataProvider.h"
#include "forms/ChatMessageFormData.h"
#include "navigation/Navigation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using OrivexService::SourceTypeMessage;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Records what a message's read-back collector is handed.
class Appender : public OrivexReadbackSink {
    Q_OBJECT
public:
    QStringList calls;
    void appendText(const QString& text, bool isComplete) override {
        calls.append(QStringLiteral("text(%1,%2)").arg(text).arg(isComplete));
    }
    void appendRecordText(const QString& text, int index, int total) override {
        calls.append(QStringLiteral("record(%1,%2,%3)").arg(text).arg(index).arg(total));
    }
};

OrivexRecordSelectorViewModel* selector(const QVariantMap& properties) {
    // The mock provider serves the records of its resource files.
    auto* model = OrivexRecordSelectorViewModel::fromProperties(
        properties, std::make_shared<MockDataProvider>(), nullptr);
    return model;
}

} // namespace

class RecordModelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordIds_data();
    void recordIds();
    void repliedRecordMakesReady();
    void formEntry_data();
    void formEntry();
    void firstRecordSelectedAndWritten();
    void rebuiltSelectorRestoresStoredAnswer();
    void failedRecordsStillReport_data();
    void failedRecordsStillReport();
    void cardActions();
    void recordLinkCardGoneBeforeItsLookupLoadsNothing();
    void unreadableRecordComponent_data();
    void unreadableRecordComponent();
    void newCountFollowsInPlace_data();
    void newCountFollowsInPlace();
    void countTakenWhileLoadingTitlesTheCard();
    void anotherViewProviderRebuilds();
    void unreadableComponentLogsOnce();
};

void RecordModelsTest::recordIds_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("texts with duplicate")
        << QVariant(QVariantList{s("a"), s("b"), s("a")}) << QStringList{s("a"), s("b"), s("a")};
    QTest::newRow("maps") << QVariant(QVariantList{QVariantMap{{s("id"), s("a")}}, QVariantMap{},
                                                   QVariantMap{{s("id"), 5}}, QVariantMap{{s("id"), s("b")}}})
                          << QStringList{s("a"), s("b")};
    QTest::newRow("single map") << QVariant(QVariantMap{{s("id"), s("a")}}) << QStringList{};
    QTest::newRow("mixed list") << QVariant(QVariantList{s("a"), QVariantMap{{s("id"), s("b")}}})
                                << QStringList{};
    QTest::newRow("absent") << QVariant() << QStringList{};
}

void RecordModelsTest::recordIds() {
    QFETCH(QVariant, value);
    QFETCH(QStringList, ids);
    std::unique_ptr<OrivexRecordSelectorViewModel> model(selector({{s("value"), value}}));
    QCOMPARE(model->recordIds(), ids);
}

void RecordModelsTest::repliedRecordMakesReady() {
    OrivexRecordFetcher::RecordDisplay replied{s("b"), s("Beta"), s("Account"), {}, {}, {}};
    std::unique_ptr<OrivexRecordSelectorViewModel> withReply(
        selector({{s("value"), QVariantList{s("a"), s("b")}},
                  {s("replied-extra"), QVariantList{QVariant::fromValue(replied)}}}));
    QCOMPARE(withReply->state(), OrivexRecordFetcher::State::Ready);
    QCOMPARE(withReply->repliedRecord(), replied);
    std::unique_ptr<OrivexRecordSelectorViewModel> other(
        selector({{s("replied-extra"), QVariantList{s("b")}}}));
    QCOMPARE(other->state(), OrivexRecordFetcher::State::Loading);
    // Shown again, the answered selector shows the reply, selected, and
    // writes nothing.
    ChatMessageFormData formData;
    withReply->appear(&formData);
    QTRY_COMPARE(withReply->selectedId(), s("b"));
    QVERIFY(formData.data().isEmpty());
}

void RecordModelsTest::formEntry_data() {
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("expected"); // "-" for none
    const QVariantList records{QVariantMap{{s("id"), s("a")}, {s("n"), 1}},
                               QVariantMap{{s("id"), s("b")}, {s("n"), 2}}};
    QTest::newRow("no esType") << QVariantMap{{s("value"), QVariantList{s("a")}}} << s("a") << s("-");
    QTest::newRow("record type whole map")
        << QVariantMap{{s("value"), records},
                       {s("esType"), s("propertyType/flarion__recordInfoType")},
                       {s("property"), s("account")}}
        << s("b") << s("propertyType/flarion__recordInfoType|account|{\"id\":\"b\",\"n\":2}");
    QTest::newRow("record type with id texts")
        << QVariantMap{{s("value"), QVariantList{s("a"), s("b")}},
                       {s("esType"), s("propertyType/flarion__recordInfoType")}}
        << s("b") << s("propertyType/flarion__recordInfoType|-|null");
    QTest::newRow("other type id text")
        << QVariantMap{{s("value"), QVariantList{s("a"), s("b")}}, {s("esType"), s("T")}} << s("a")
        << s("T|-|\"a\"");
}

void RecordModelsTest::formEntry() {
    QFETCH(QVariantMap, properties);
    QFETCH(QString, select);
    QFETCH(QString, expected);
    std::unique_ptr<OrivexRecordSelectorViewModel> model(selector(properties));
    model->setRecords(model->placeholderRecords());
    model->select(select);
    const auto entry = model->formEntry();
    if (expected == s("-")) {
        QVERIFY(!entry);
        return;
    }
    QVERIFY(entry);
    QJsonArray wrapper{entry->value.json()};
    const QString json =
        QString::fromUtf8(QJsonDocument(wrapper).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    QCOMPARE(entry->type + QLatin1Char('|') + entry->property.value_or(s("-")) + QLatin1Char('|') + json,
             expected);
}

void RecordModelsTest::firstRecordSelectedAndWritten() {
    std::unique_ptr<OrivexRecordSelectorViewModel> model(
        selector({{s("value"), QVariantList{s("001xx000003DGb2AAG"), s("003xx000004TmiQAAS")}},
                  {s("esType"), s("T")}}));
    ChatMessageFormData formData;
    formData.mergeEntries({{s("other"), 1}});
    model->appear(&formData);
    QTRY_COMPARE(model->state(), OrivexRecordFetcher::State::Ready);
    QTRY_COMPARE(model->selectedId(), s("001xx000003DGb2AAG"));
    const auto stored = formData.data().value(s("recordInfo")).value<SourceTypeMessage>();
    QCOMPARE(stored.value.value().toString(), s("001xx000003DGb2AAG"));
    model->select(s("003xx000004TmiQAAS"));
    QCOMPARE(formData.data().value(s("recordInfo")).value<SourceTypeMessage>().value.value().toString(),
             s("003xx000004TmiQAAS"));
    QCOMPARE(formData.data().value(s("other")).toInt(), 1);
}

// The chat row of an answered message is built again: the selector shows the
// stored answer, not the first record, and leaves the answer as it was.
void RecordModelsTest::rebuiltSelectorRestoresStoredAnswer() {
    ChatMessageFormData formData;
    const SourceTypeMessage answer(s("T"), std::nullopt,
                                   OrivexService::JSEncodableValue::string(s("003xx000004TmiQAAS")));
    formData.mergeEntries({{s("recordInfo"), QVariant::fromValue(answer)}});
    formData.setReadOnly(true);
    formData.setDidConfirmChoice(true);
    std::unique_ptr<OrivexRecordSelectorViewModel> model(
        selector({{s("value"), QVariantList{s("001xx000003DGb2AAG"), s("003xx000004TmiQAAS")}},
                  {s("esType"), s("T")}}));
    QSignalSpy data(&formData, &ChatMessageFormData::dataChanged);
    model->appear(&formData);
    QTRY_COMPARE(model->state(), OrivexRecordFetcher::State::Ready);
    QTRY_COMPARE(model->selectedId(), s("003xx000004TmiQAAS"));
    QCOMPARE(data.count(), 0);
    QCOMPARE(formData.data().value(s("recordInfo")).value<SourceTypeMessage>().value.value().toString(),
             s("003xx000004TmiQAAS"));
}

void RecordModelsTest::failedRecordsStillReport_data() {
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("alone") << QVariantMap{} << QStringList{s("record(,0,1)")};
    QTest::newRow("second of a list of five")
        << QVariantMap{{s("recordIndex"), 1}, {s("listCount"), 5}} << QStringList{s("record(,1,3)")};
    QTest::newRow("view all") << QVariantMap{{s("recordIndex"), 4}, {s("listCount"), 5}, {s("viewAll"), true}}
                              << QStringList{s("record(,4,5)")};
}

// A record that loads nothing (here: no data provider) still hands its place
// to the read-back, so the message's read-back completes.
void RecordModelsTest::failedRecordsStillReport() {
    QFETCH(QVariantMap, extra);
    QFETCH(QStringList, calls);
    QVariantMap properties{{s("kObjectInfo"), QVariantMap{{s("apiName"), s("Account")}}},
                           {s("id"), s("001")}};
    properties.insert(extra);
    ComponentViewProvider provider;
    std::unique_ptr<RecordInfoModel> model(
        RecordInfoModel::fromComponent(s("marvane/recordInfo"), properties, &provider));
    QVERIFY(model->valid());
    QTRY_VERIFY(model->loadingState() != OrivexLoadingState::Loading);
    QVERIFY(!model->hasRecord());
    ChatMessageFormData formData;
    Appender appender;
    formData.setReadbackTextAppender(&appender);
    model->failureShown(&formData);
    model->failureShown(&formData);
    QCOMPARE(appender.calls, calls);
}

// The card's tap opens the record, its sheet lists the other actions, and
// the record it stores for the row's actions keeps the page state.
void RecordModelsTest::cardActions() {
    auto navigation = std::make_shared<Kestrin::RecordingNavigation>();
    OrivexViewProvider fields;
    fields.navigation = navigation;
    fields.dataProvider = std::make_shared<MockDataProvider>();
    ComponentViewProvider provider(fields);
    std::unique_ptr<RecordInfoModel> model(RecordInfoModel::fromComponent(
        s("marvane/recordInfo"),
        {{s("kObjectInfo"), QVariantMap{{s("apiName"), s("Account")}}},
         {s("id"), s("001xx000003DGb2AAG")},
         {s("data"), QVariantMap{{s("Name"), s("Smith &amp; Sons")}, {s("Phone"), s("(415) 555-1212")}}}},
        &provider));
    QTRY_VERIFY_WITH_TIMEOUT(model->hasRecord(), 5000);
    QCOMPARE(model->rawRecordTitle(), s("Smith &amp; Sons"));
    QCOMPARE(model->recordTitle(), s("Smith & Sons"));

    const QVariantMap sections = model->sheetActionInfos();
    QStringList first;
    for (const QVariant& info : sections.value(s("0")).toList())
        first.append(info.value<QObject*>()->property("title").toString());
    QCOMPARE(first, QStringList{s("Edit")});
    QStringList second;
    for (const QVariant& info : sections.value(s("1")).toList())
        second.append(info.value<QObject*>()->property("title").toString());
    QVERIFY2(!second.isEmpty(), "the phone line is in the second section");

    QVERIFY(navigation->destinations.isEmpty());
    QVERIFY(model->openRecord());
    QCOMPARE(navigation->destinations.size(), 1);
    const auto record = std::dynamic_pointer_cast<const Kestrin::Record>(navigation->destinations.first());
    QVERIFY(record);
    QCOMPARE(record->id, s("001xx000003DGb2AAG"));

    ChatMessageFormData formData;
    model->cardAppeared(&formData);
    const QVariantMap stored = formData.data().value(s("recordAttributeInfo")).toMap();
    QCOMPARE(stored.value(s("id")).toString(), s("001xx000003DGb2AAG"));
    QVERIFY2(stored.value(s("state")).toMap().contains(s("draftFieldValues")), "the page state goes along");
}

void RecordModelsTest::recordLinkCardGoneBeforeItsLookupLoadsNothing() {
    const QString id = s("001xx000003DGb2AAG");
    auto data = std::make_shared<ScriptedDataProvider>();
    OrivexUIAPIRecord record;
    record.apiName = s("Account");
    record.id = id;
    data->uiRecords.insert(id, record);
    OrivexViewProvider fields;
    fields.dataProvider = data;
    ComponentViewProvider provider(fields);
    auto* model = RecordInfoModel::fromComponent(s("marvane/recordLink"), {{s("value"), id}}, &provider);
    const QPointer<OrivexRecordInfoViewModel> viewModel = model->viewModel();
    QVERIFY(viewModel);
    const QPointer<OrivexRecordLinkViewModel> link = viewModel->recordLinkViewModel();
    QCOMPARE(viewModel->parent(), model);
    QCOMPARE(link->parent(), viewModel.get());
    const int started = int(data->calls.size());
    QVERIFY(started > 0);

    // The view goes before the record answers: its models go with it, and
    // the answer loads nothing for them.
    delete model;
    QVERIFY(!viewModel);
    QVERIFY(!link);
    QTRY_VERIFY_WITH_TIMEOUT(data->releasedCalls >= started, 5000);
    QVERIFY(data->callsOf(s("objectInfo")).isEmpty());
}

void RecordModelsTest::unreadableRecordComponent_data() {
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("logged");
    const QString noInfo =
        s("Unable to create the view model for RecordInfo because `kObjectInfo` is missing");
    const QString noName =
        s("Unable to create the view model for RecordInfo because `apiName` is missing from `kObjectInfo`");
    QTest::newRow("empty") << QVariantMap{} << noInfo;
    QTest::newRow("object info as text") << QVariantMap{{s("kObjectInfo"), s("Account")}} << noInfo;
    QTest::newRow("api name a number")
        << QVariantMap{{s("kObjectInfo"), QVariantMap{{s("apiName"), 3}}}} << noName;
    // The record map is "value" when that is a map: the outer object info is not seen.
    QTest::newRow("inside value") << QVariantMap{{s("kObjectInfo"),
                                                  QVariantMap{{s("apiName"), s("Account")}}},
                                                 {s("value"), QVariantMap{{s("kObjectInfo"), QVariantMap{}}}}}
                                  << noName;
}

void RecordModelsTest::unreadableRecordComponent() {
    QFETCH(QVariantMap, properties);
    QFETCH(QString, logged);
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    OrivexViewProvider fields;
    fields.logger = logger;
    ComponentViewProvider provider(fields);
    std::unique_ptr<RecordInfoModel> model(
        RecordInfoModel::fromComponent(s("marvane/recordInfo"), properties, &provider));
    QVERIFY(!model->valid());
    QCOMPARE(logger->lines().size(), 1);
    QCOMPARE(logger->lines().first().message, logged);
    QCOMPARE(logger->lines().first().level, Kestrin::LogLevel::error);
}

namespace {

const QString kRecordId = s("001xx000003DGb2AAG");

// Answers the record, "Account" ("Accounts") and the record's object type;
// every call is recorded.
std::shared_ptr<ScriptedDataProvider> accountData() {
    auto data = std::make_shared<ScriptedDataProvider>();
    OrivexObjectRepresentation account;
    account.objectType = s("Account");
    account.label = s("Account");
    account.labelPlural = s("Accounts");
    data->objectReps.insert(s("Account"), account);
    data->recordFields.insert(kRecordId, {{s("Industry"), s("Retail")}});
    OrivexUIAPIRecord record;
    record.apiName = s("Account");
    record.id = kRecordId;
    data->uiRecords.insert(kRecordId, record);
    return data;
}

// The first record of a streamed list of two, as its element component
// carries it; `inValue` puts the record map under "value".
QVariantMap listedRecord(const QString& definition, bool inValue) {
    const QVariantMap place{{s("listCount"), 2}, {s("firstInList"), true}, {s("recordIndex"), 0}};
    if (definition == QLatin1String("marvane/recordLink")) {
        QVariantMap properties = place;
        properties.insert(s("value"), kRecordId);
        return properties;
    }
    // With values as a JavaScript view hands them over: a null, nested lists.
    QVariantMap record{{s("kObjectInfo"), QVariantMap{{s("apiName"), s("Account")}}},
                       {s("id"), kRecordId},
                       {s("data"), QVariantMap{{s("Name"), s("Acme")}, {s("Industry"), s("Retail")}}},
                       {s("note"), QVariant::fromValue(nullptr)},
                       {s("tags"), QVariantList{s("a"), QVariantMap{{s("b"), 1.5}}}}};
    if (!inValue) {
        record.insert(place);
        return record;
    }
    record.insert(place);
    return {{s("value"), record}, {s("listCount"), 2}};
}

} // namespace

void RecordModelsTest::newCountFollowsInPlace_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<bool>("inValue");
    QTest::addColumn<QString>("newDefinition");
    QTest::addColumn<QVariantMap>("changes"); // into the record map; null values remove the key
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("listCount");
    QTest::addColumn<int>("index");

    const QString info = s("marvane/recordInfo");
    const QString link = s("marvane/recordLink");
    const auto row = [](const char* tag) -> QTestData& { return QTest::newRow(tag); };
    row("count only") << info << false << info << QVariantMap{{s("listCount"), 3}} << true
                      << s("Accounts (3)") << 3 << 0;
    row("count as a JavaScript number")
        << info << false << info << QVariantMap{{s("listCount"), 3.0}} << true << s("Accounts (3)") << 3 << 0;
    row("count back to one") << info << false << info << QVariantMap{{s("listCount"), 1}} << true
                             << s("Account") << 1 << 0;
    row("count gone") << info << false << info << QVariantMap{{s("listCount"), QVariant()}} << true
                      << s("Account") << 0 << 0;
    row("index and view all") << info << false << info
                              << QVariantMap{{s("recordIndex"), 4}, {s("viewAll"), true}} << true
                              << s("Accounts (2)") << 2 << 4;
    row("same again") << info << false << info << QVariantMap{} << true << s("Accounts (2)") << 2 << 0;
    row("count in the record map under value")
        << info << true << info << QVariantMap{{s("listCount"), 3}} << true << s("Accounts (3)") << 3 << 0;
    row("link, count only") << link << false << link << QVariantMap{{s("listCount"), 3}} << true
                            << s("Accounts (3)") << 3 << 0;

    const QString before = s("Accounts (2)");
    row("data") << info << false << info
                << QVariantMap{{s("listCount"), 3}, {s("data"), QVariantMap{{s("Name"), s("Acme")}}}} << false
                << before << 2 << 0;
    row("data under value") << info << true << info
                            << QVariantMap{{s("data"), QVariantMap{{s("Name"), s("Acme Ltd")}}}} << false
                            << before << 2 << 0;
    row("record id") << info << false << info << QVariantMap{{s("listCount"), 3}, {s("id"), s("001other")}}
                     << false << before << 2 << 0;
    row("object info") << info << false << info
                       << QVariantMap{{s("kObjectInfo"), QVariantMap{{s("apiName"), s("Contact")}}}} << false
                       << before << 2 << 0;
    row("first in list") << info << false << info
                         << QVariantMap{{s("listCount"), 3}, {s("firstInList"), false}} << false << before
                         << 2 << 0;
    row("another key") << info << false << info << QVariantMap{{s("title"), s("Acme")}} << false << before
                       << 2 << 0;
    row("definition") << info << false << link << QVariantMap{{s("listCount"), 3}} << false << before << 2
                      << 0;
    row("link, another record") << link << false << link
                                << QVariantMap{{s("listCount"), 3}, {s("value"), s("001other")}} << false
                                << before << 2 << 0;
}

// Each record joining a streamed list gives every card of the list a new
// count. A card whose component changed only there keeps its loaded record
// (no new request, no loading state) and follows the count; any other change
// is another record for the caller to build.
void RecordModelsTest::newCountFollowsInPlace() {
    QFETCH(QString, definition);
    QFETCH(bool, inValue);
    QFETCH(QString, newDefinition);
    QFETCH(QVariantMap, changes);
    QFETCH(bool, kept);
    QFETCH(QString, title);
    QFETCH(int, listCount);
    QFETCH(int, index);

    auto data = accountData();
    OrivexViewProvider fields;
    fields.dataProvider = data;
    ComponentViewProvider provider(fields);
    const QVariantMap properties = listedRecord(definition, inValue);
    std::unique_ptr<RecordInfoModel> model(RecordInfoModel::fromComponent(definition, properties, &provider));
    QTRY_VERIFY_WITH_TIMEOUT(model->hasRecord(), 5000);
    QTRY_COMPARE(data->releasedCalls, int(data->calls.size()));
    QCOMPARE(model->title(), s("Accounts (2)"));
    const int requests = int(data->calls.size());
    OrivexRecordInfoViewModel* const viewModel = model->viewModel();

    QVariantMap next = properties;
    QVariantMap record = inValue ? next.value(s("value")).toMap() : next;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value().isValid())
            record.insert(it.key(), it.value());
        else
            record.remove(it.key());
    }
    if (inValue)
        next.insert(s("value"), record);
    else
        next = record;

    QSignalSpy changed(model.get(), &RecordInfoModel::changed);
    QSignalSpy titleChanged(model.get(), &RecordInfoModel::titleChanged);
    QSignalSpy loading(viewModel, &OrivexRecordInfoViewModel::loadingStateChanged);
    const bool taken =
        model->takeComponent({{s("definition"), newDefinition}, {s("properties"), next}}, &provider);
    QCOMPARE(taken, kept);
    QCOMPARE(model->viewModel(), viewModel);
    QCOMPARE(model->title(), title);
    QCOMPARE(titleChanged.count(), title == s("Accounts (2)") ? 0 : 1);
    QCOMPARE(viewModel->listCount(), listCount);
    QCOMPARE(model->readbackInfo().index.value_or(-1), index);
    QCOMPARE(model->readbackInfo().listCount.value_or(0), listCount);
    // Nothing but the title is read again, and nothing is requested again.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(loading.count(), 0);
    QTest::qWait(20);
    QCOMPARE(int(data->calls.size()), requests);
    QVERIFY(model->hasRecord());

    // The row's "view all" sheet takes its title from the card.
    ChatMessageFormData formData;
    model->cardAppeared(&formData);
    QCOMPARE(formData.data().value(s("orivexModalTitle")).toString(), title);
}

// The count grows while the record is still loading: the card is titled with
// the latest count once it comes, from the one load.
void RecordModelsTest::countTakenWhileLoadingTitlesTheCard() {
    auto data = accountData();
    OrivexViewProvider fields;
    fields.dataProvider = data;
    ComponentViewProvider provider(fields);
    const QString definition = s("marvane/recordInfo");
    QVariantMap properties = listedRecord(definition, false);
    std::unique_ptr<RecordInfoModel> model(RecordInfoModel::fromComponent(definition, properties, &provider));
    QCOMPARE(model->loadingState(), OrivexLoadingState::Loading);
    properties.insert(s("listCount"), 5);
    QVERIFY(model->takeComponent({{s("definition"), definition}, {s("properties"), properties}}, &provider));
    QTRY_VERIFY_WITH_TIMEOUT(model->hasRecord(), 5000);
    QCOMPARE(model->title(), s("Accounts (5)"));
    QCOMPARE(model->viewModel()->modalTitle().value_or(QString()), s("Accounts (5)"));
    QCOMPARE(data->callsOf(s("objectInfo")).size(), 1);

    // The read-back announces the list's latest size.
    ChatMessageFormData formData;
    Appender appender;
    formData.setReadbackTextAppender(&appender);
    model->cardAppeared(&formData);
    QCOMPARE(appender.calls.size(), 2);
    QVERIFY2(appender.calls.at(1).endsWith(s(",0,3)")), qPrintable(appender.calls.at(1)));
}

// The same component through another view provider (or one gone since) may
// mean other data: the caller builds anew.
void RecordModelsTest::anotherViewProviderRebuilds() {
    const QString definition = s("marvane/recordInfo");
    QVariantMap properties = listedRecord(definition, false);
    auto provider = std::make_unique<ComponentViewProvider>();
    std::unique_ptr<RecordInfoModel> model(
        RecordInfoModel::fromComponent(definition, properties, provider.get()));
    properties.insert(s("listCount"), 3);
    const QVariantMap component{{s("definition"), definition}, {s("properties"), properties}};
    ComponentViewProvider other;
    QVERIFY(!model->takeComponent(component, &other));
    QVERIFY(!model->takeComponent(component, nullptr));
    QVERIFY(model->takeComponent(component, provider.get()));
    provider.reset();
    QVERIFY(!model->takeComponent(component, nullptr));

    std::unique_ptr<RecordInfoModel> withoutProvider(
        RecordInfoModel::fromComponent(definition, properties, nullptr));
    QVERIFY(withoutProvider->takeComponent(component, nullptr));
    QVERIFY(!withoutProvider->takeComponent(component, &other));
}

// A component the builder cannot read stays unreadable while only its count
// grows: its error is logged once, not once per streamed record.
void RecordModelsTest::unreadableComponentLogsOnce() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    OrivexViewProvider fields;
    fields.logger = logger;
    ComponentViewProvider provider(fields);
    const QString definition = s("marvane/recordInfo");
    QVariantMap properties{{s("kObjectInfo"), s("Account")}, {s("listCount"), 2}};
    std::unique_ptr<RecordInfoModel> model(RecordInfoModel::fromComponent(definition, properties, &provider));
    QVERIFY(!model->valid());
    properties.insert(s("listCount"), 3);
    QVERIFY(model->takeComponent({{s("definition"), definition}, {s("properties"), properties}}, &provider));
    QCOMPARE(logger->lines().size(), 1);
    properties.insert(s("kObjectInfo"), QVariantMap{{s("apiName"), s("Account")}});
    QVERIFY(!model->takeComponent({{s("definition"), definition}, {s("properties"), properties}}, &provider));
}

QTEST_MAIN(RecordModelsTest)
#include "tst_recordmodels.moc"
