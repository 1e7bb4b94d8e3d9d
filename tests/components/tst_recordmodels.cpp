#include "components/ComponentViewProvider.h"
#include "components/OrivexRecordSelectorViewModel.h"
#include "components/RecordInfoModel.h"
#include "data/MockDataProvider.h"
#include "forms/ChatMessageFormData.h"
#include "navigation/Navigation.h"

#include <QJsonArray>
#include <QJsonDocument>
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
    void unreadableRecordComponent_data();
    void unreadableRecordComponent();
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

QTEST_MAIN(RecordModelsTest)
#include "tst_recordmodels.moc"
