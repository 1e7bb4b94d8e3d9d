/*
 * Checks the model behind a citations sheet: the entries it builds from a view model's citations
 * and fetched records, the events it reports on taps, its height estimate and the sheet's open
 * flag. Citations and records go into the view model, the model is attached with setViewModel, and
 * the result is read back as one map per entry. Citation indexes are assigned before the model is
 * attached, and the records are set before the state turns Ready. The open flag lives in the view
 * model, so the tests write it from either side and read it from the other.
 */
#include "components/CitationsSheetModel.h"
#include "core/OrivexInstrumentation.h"
#include "data/OrivexCitationsViewModel.h"

#include "support/RecordingInstrumentation.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orivex;
using OrivexService::CitedReference;
using OrivexService::InlineReferenceMetadata;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Answers each request with a null image, so a view model can have an image provider without any
// loading taking place.
class NoImages : public OrivexImageProviding {
public:
    QCoro::Task<QImage> fetchImageBy(QString) override { co_return QImage(); }
};

// Only an inline citation gets metadata, a single position. Its presence decides both the order of
// the entries and whether they are numbered.
CitedReference citation(const char* id, CitedReference::CitedReferenceType type, const char* value,
                        std::optional<QString> recordId = {}, std::optional<QString> label = {},
                        bool inline_ = false) {
    CitedReference result;
    result.id = s(id);
    result.type = type;
    result.value = s(value);
    result.recordId = std::move(recordId);
    result.label = std::move(label);
    if (inline_)
        result.inlineMetadata = QList<InlineReferenceMetadata>{{4}};
    return result;
}

constexpr auto Record = CitedReference::CitedReferenceType::record;
constexpr auto Link = CitedReference::CitedReferenceType::link;

} // namespace

class CitationsSheetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entriesFollowTheViewModel();
    void tapsReportThenAct();
    void estimatedHeight_data();
    void estimatedHeight();
    void sheetPresentingForwardsToTheViewModel();
    void sheetPresentingOfAStandIn();
};

void CitationsSheetTest::entriesFollowTheViewModel() {
    // One citation for each case: a record that gets fetched, a bare link, a link with both a
    // label and a record id, and a record id that no fetched record matches.
    QList<CitedReference> citations{
        citation("a", Record, "001A", {}, {}, true),
        citation("b", Link, "https://example.test/guide"),
        citation("c", Link, "https://example.test/contact", s("003B"), s("Our contact"), true),
        citation("d", Record, "009Z"),
    };
    OrivexCitationsViewModel viewModel(citations, true, nullptr, nullptr, nullptr, nullptr,
                                       std::make_shared<NoImages>());
    viewModel.assignCitationIndexes();
    QCoreApplication::processEvents();

    CitationsSheetModel model;
    // Connected before the view model is attached; the count taken later separates the signals of
    // the state change from those of the setup.
    QSignalSpy changed(&model, &CitationsSheetModel::entriesChanged);
    model.setViewModel(&viewModel);
    QVERIFY(model.imageSource());
    // The entries are already counted while the records are still loading.
    QVERIFY(model.loading());
    QCOMPARE(model.count(), 4);

    viewModel.setRecords({
        {s("001A"),
         s("Acme Corporation"),
         s("Account"),
         s("https://my.example.test/account.png"),
         {},
         QColor(0x7f, 0x8d, 0xe1)},
        {s("003B"), s("Bea Beta"), s("Contact"), {}, {}, {}},
        // A second record of one id: the first one listed is shown.
        {s("001A"), s("Later duplicate"), s("Other"), {}, {}, {}},
    });
    const qsizetype before = changed.size();
    viewModel.setState(OrivexRecordFetcher::State::Ready);
    // Asks for at least one signal after Ready, without fixing how many.
    QVERIFY(changed.size() > before);
    QVERIFY(!model.loading());

    // The view model puts the citations with inline positions first.
    const QVariantList entries = model.entries();
    QCOMPARE(entries.size(), 4);
    QStringList ids;
    for (const QVariant& entry : entries)
        ids.append(entry.toMap().value(s("id")).toString());
    // "a" and "c" have inline positions and move ahead of "b" and "d"; within each group the given
    // order stays.
    QCOMPARE(ids, (QStringList{s("a"), s("c"), s("b"), s("d")}));
    const QVariantMap acme = entries.at(0).toMap();
    QCOMPARE(acme.value(s("recordForm")).toBool(), true);
    QCOMPARE(acme.value(s("objectType")).toString(), s("Account"));
    // Without a label the body is the title of the matching record, here the first of the two
    // listed for "001A".
    QCOMPARE(acme.value(s("body")).toString(), s("Acme Corporation"));
    QCOMPARE(acme.value(s("iconUrl")).toString(), s("https://my.example.test/account.png"));
    // The colour is passed on as text: 0x7f, 0x8d, 0xe1 becomes "#7f8de1".
    QCOMPARE(acme.value(s("iconColor")).toString(), s("#7f8de1"));
    QCOMPARE(acme.value(s("number")).toInt(), 1);
    QCOMPARE(acme.value(s("divider")).toBool(), true);

    const QVariantMap link = entries.at(2).toMap();
    QCOMPARE(link.value(s("recordForm")).toBool(), false);
    // With neither a record nor a label, a link shows its own address.
    QCOMPARE(link.value(s("body")).toString(), s("https://example.test/guide"));
    QCOMPARE(link.value(s("number")).toInt(), -1); // no inline positions

    const QVariantMap contact = entries.at(1).toMap();
    // A link takes the record form too when its record id matches a fetched record.
    QCOMPARE(contact.value(s("recordForm")).toBool(), true);
    QCOMPARE(contact.value(s("objectType")).toString(), s("Contact"));
    // The citation's own label wins over the record's title "Bea Beta".
    QCOMPARE(contact.value(s("body")).toString(), s("Our contact"));
    // An unset colour has to give an empty string; QColor's own name() would turn it into black.
    QCOMPARE(contact.value(s("iconColor")).toString(), QString());
    QCOMPARE(contact.value(s("number")).toInt(), 2);

    const QVariantMap missing = entries.at(3).toMap();
    QCOMPARE(missing.value(s("recordForm")).toBool(), false);
    // A record that wasn't found shows an empty body and not its raw id "009Z".
    QCOMPARE(missing.value(s("body")).toString(), QString());
    // The last entry has no divider below it.
    QCOMPARE(missing.value(s("divider")).toBool(), false);

    // The same citations without inline numbers shown.
    OrivexCitationsViewModel plain(citations, false, nullptr, nullptr, nullptr, nullptr, nullptr);
    plain.assignCitationIndexes();
    QCoreApplication::processEvents();
    CitationsSheetModel plainModel;
    plainModel.setViewModel(&plain);
    QVERIFY(!plainModel.imageSource());
    for (const QVariant& entry : plainModel.entries())
        QCOMPARE(entry.toMap().value(s("number")).toInt(), -1);
}

void CitationsSheetTest::tapsReportThenAct() {
    auto handler = std::make_shared<RecordingInstrumentationHandler>();
    OrivexCitationsViewModel viewModel({citation("a", Link, "https://example.test")}, true, nullptr, nullptr,
                                       nullptr, handler, nullptr);
    CitationsSheetModel model;
    model.setViewModel(&viewModel);

    model.expand();
    QCOMPARE(handler->named(s("user_expand_citations")).size(), 1);
    QCOMPARE(handler->events.first().kind, OrivexInstrumentationEvent::Kind::userInteractionEvent);
    QVERIFY(handler->events.first().eventInfo.properties.isEmpty());
    // Polls, so the sheet may open at once or on a later turn of the event loop.
    QTRY_VERIFY(viewModel.isSheetPresenting());

    // Without navigation the sheet stays open; the tap is still reported.
    model.open(0);
    QCOMPARE(handler->named(s("user_click_citation")).size(), 1);
    QVERIFY(viewModel.isSheetPresenting());

    // An index outside the list reports nothing.
    model.open(3);
    model.open(-1);
    QCOMPARE(handler->named(s("user_click_citation")).size(), 1);
}

// The rows lie on one line, 58 plus 70 for each citation: 1 gives 128, 3 gives 268 and 5 gives
// 408.
void CitationsSheetTest::estimatedHeight_data() {
    QTest::addColumn<int>("citations");
    QTest::addColumn<int>("height");
    QTest::newRow("one") << 1 << 128;
    QTest::newRow("three") << 3 << 268;
    QTest::newRow("five") << 5 << 408;
}

void CitationsSheetTest::estimatedHeight() {
    QFETCH(int, citations);
    QFETCH(int, height);
    QCOMPARE(CitationsSheetModel::estimatedSheetHeight(citations), height);
}

// The sheet's flag is the view model's, read and written through the model.
void CitationsSheetTest::sheetPresentingForwardsToTheViewModel() {
    OrivexCitationsViewModel viewModel({citation("a", Link, "https://example.test")}, true, nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
    CitationsSheetModel model;
    QVERIFY(!model.sheetPresenting());
    // Without a view model there is nowhere to keep the flag, so the write is dropped and the flag
    // still reads false.
    model.setSheetPresenting(true);
    QVERIFY(!model.sheetPresenting());

    model.setViewModel(&viewModel);
    QSignalSpy changed(&model, &CitationsSheetModel::sheetPresentingChanged);
    viewModel.setSheetPresenting(true);
    QVERIFY(model.sheetPresenting());
    // One change gives exactly one signal, whether it starts in the view model or, as below, in
    // the model.
    QCOMPARE(changed.count(), 1);
    model.setSheetPresenting(false);
    QVERIFY(!viewModel.isSheetPresenting());
    QCOMPARE(changed.count(), 2);

    // Another view model's changes no longer reach it.
    model.setViewModel(nullptr);
    // Cleared after detaching, so a signal sent by the detaching itself isn't counted.
    changed.clear();
    viewModel.setSheetPresenting(true);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!model.sheetPresenting());
}

namespace {

// Shares only the property name with the real view model. It shows that the model reaches the flag
// through the meta-object and needs no particular class.
class StandIn : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSheetPresenting MEMBER presenting NOTIFY presentingChanged)
public:
    // Assigning this member directly sends no signal; only a write through the property system
    // does, which is why the test uses setProperty.
    bool presenting = false;
Q_SIGNALS:
    void presentingChanged();
};

} // namespace

void CitationsSheetTest::sheetPresentingOfAStandIn() {
    StandIn standIn;
    CitationsSheetModel model;
    model.setViewModel(&standIn);
    QSignalSpy changed(&model, &CitationsSheetModel::sheetPresentingChanged);
    standIn.setProperty("isSheetPresenting", true);
    QVERIFY(model.sheetPresenting());
    QCOMPARE(changed.count(), 1);
    model.setSheetPresenting(false);
    QVERIFY(!standIn.presenting);

    // An object without the flag gets no property of that name.
    QObject plain;
    // QObject::setProperty adds a dynamic property when the name isn't declared, so the model has
    // to find out whether the flag exists before it writes.
    model.setViewModel(&plain);
    model.setSheetPresenting(true);
    QVERIFY(!model.sheetPresenting());
    QVERIFY(plain.dynamicPropertyNames().isEmpty());
}

QTEST_MAIN(CitationsSheetTest)
#include "tst_citationssheet.moc"
