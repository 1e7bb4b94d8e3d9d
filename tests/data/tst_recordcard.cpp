/*
 * Checks a record card from its menu options down to the navigation they cause. Options run either
 * directly through perform() or through trigger() on an OrivexActionInfo line, and a
 * RecordingNavigation keeps the destinations for the tests to cast and compare. The other tests
 * cover the lines and the KestrinRecordInfoViewModel card themselves: properties as a view reads
 * them, signals, and lifetime. Ownership follows QObject parents: a card adopts the lines it is
 * given, and a line it drops is deleted later through the event queue.
 */
#include "data/KestrinRecordInfoViewModel.h"
#include "data/OrivexActionInfo.h"

#include <QImage>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

// Navigation may be null, which the options have to bear. State matters to EditFullRecord; the
// Edit test passes one only to show that it is ignored.
RecordAttributeInfo info(const Kestrin::NavigationPtr& navigation,
                         std::optional<QVariantMap> state = std::nullopt) {
    return RecordAttributeInfo{u"001xx000003DGb2AAG"_s, u"Account"_s, u"Account"_s, navigation,
                               std::move(state)};
}

} // namespace

class TestRecordCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void optionsFromRawValues_data();
    void optionsFromRawValues();
    void viewGoesToTheRecord();
    void editOpensTheEditQuickAction();
    void editFullRecordOpensTheRecordPageInEditMode_data();
    void editFullRecordOpensTheRecordPageInEditMode();
    void editFullRecordWithUnencodableStateDoesNothing();
    void optionsWithoutNavigationDoNothing();
    void optionActionLines();
    void iconResolvedHandlerSetsUrlElseImage();
    void cardPublishesItsContents();
    void cardOwnsItsActionLines();
    void lineReplacingTheLinesFromItsOwnActionOutlivesIt();
};

void TestRecordCard::optionsFromRawValues_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("expected"); // -1 for none
    QTest::newRow("View") << u"View"_s << int(OrivexRecordOption::View);
    QTest::newRow("Edit") << u"Edit"_s << int(OrivexRecordOption::Edit);
    QTest::newRow("EditFullRecord") << u"EditFullRecord"_s << int(OrivexRecordOption::EditFullRecord);
    // Matching is by exact text, so a different case gives no option and no guess.
    QTest::newRow("edit lower case") << u"edit"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestRecordCard::optionsFromRawValues() {
    QFETCH(QString, raw);
    QFETCH(int, expected);
    const auto option = orivexRecordOption(raw);
    // Relies on the enum values being zero or more, since -1 stands for "no option" in the rows.
    QCOMPARE(option.has_value(), expected >= 0);
    if (option) {
        QCOMPARE(int(*option), expected);
        QCOMPARE(rawValue(*option), raw);
    }
    // The order is part of the contract: optionActionLines picks its lines by position from this
    // list.
    QCOMPARE(allRecordOptions(),
             (QList<OrivexRecordOption>{OrivexRecordOption::View, OrivexRecordOption::Edit,
                                        OrivexRecordOption::EditFullRecord}));
}

void TestRecordCard::viewGoesToTheRecord() {
    auto navigation = std::make_shared<Kestrin::RecordingNavigation>();
    perform(OrivexRecordOption::View, info(navigation));
    QCOMPARE(navigation->destinations.size(), 1);
    // The cast gives null for another kind of destination, so it is verified before use. The
    // pointer stays valid as long as the navigation object keeps its list.
    const auto* record = dynamic_cast<const Kestrin::Record*>(navigation->destinations[0].get());
    QVERIFY(record);
    QCOMPARE(record->id, u"001xx000003DGb2AAG"_s);
    QCOMPARE(record->type, std::optional<QString>(u"Account"_s));
    QVERIFY(!record->original());
}

void TestRecordCard::editOpensTheEditQuickAction() {
    auto navigation = std::make_shared<Kestrin::RecordingNavigation>();
    // The state entry is bait: the whole attribute map is compared below, so "ignored" turning up
    // there would fail the test.
    perform(OrivexRecordOption::Edit, info(navigation, QVariantMap{{u"ignored"_s, 1}}));
    QCOMPARE(navigation->destinations.size(), 1);
    const auto* action = dynamic_cast<const Kestrin::QuickAction*>(navigation->destinations[0].get());
    QVERIFY(action);
    QCOMPARE(action->actionName, u"Edit"_s);
    QCOMPARE(action->attributes, (QVariantMap{{u"recordId"_s, u"001xx000003DGb2AAG"_s},
                                              {u"objectApiName"_s, u"Account"_s},
                                              {u"label"_s, u"Account"_s},
                                              {u"navigationLocal"_s, u"DETAIL"_s}}));
    QVERIFY(action->target);
    // The record is named twice, in the attributes and as the action's target, and the two must
    // agree.
    QCOMPARE(action->target->id, u"001xx000003DGb2AAG"_s);
    QCOMPARE(action->target->type, std::optional<QString>(u"Account"_s));
}

// An invalid QVariant stands for "no state", which is different from an empty map.
void TestRecordCard::editFullRecordOpensTheRecordPageInEditMode_data() {
    QTest::addColumn<QVariant>("state");
    QTest::newRow("with state") << QVariant(QVariantMap{{u"draftFieldValues"_s, u"Name=Acme,Phone=555"_s}});
    QTest::newRow("without state") << QVariant();
}

void TestRecordCard::editFullRecordOpensTheRecordPageInEditMode() {
    QFETCH(QVariant, state);
    // Turns the invalid variant back into nullopt, so that the absence itself can be compared
    // further down.
    const std::optional<QVariantMap> stateMap = state.isValid() ? std::optional(state.toMap()) : std::nullopt;
    auto navigation = std::make_shared<Kestrin::RecordingNavigation>();

    perform(OrivexRecordOption::EditFullRecord, info(navigation, stateMap));

    QCOMPARE(navigation->destinations.size(), 1);
    const auto* record = dynamic_cast<const Kestrin::Record*>(navigation->destinations[0].get());
    QVERIFY(record);
    QCOMPARE(record->id, u"001xx000003DGb2AAG"_s);
    QCOMPARE(record->type, std::optional<QString>(u"Account"_s));
    QCOMPARE(record->attributes.value(u"actionName"_s).toString(), u"edit"_s);
    // The state is passed on unchanged, and a missing one stays missing.
    QCOMPARE(record->state, stateMap);

    // Checks the JSON form by itself: without a state the "state" key is left out altogether, not
    // written as null or as an empty object.
    const QJsonObject json =
        PageReference{u"standard__recordPage"_s, {{u"recordId"_s, u"001"_s}}, stateMap}.toJson();
    QCOMPARE(json.contains(u"state"_s), stateMap.has_value());
    QCOMPARE(json.value(u"type"_s).toString(), u"standard__recordPage"_s);
    QCOMPARE(json.value(u"attributes"_s).toObject().value(u"recordId"_s).toString(), u"001"_s);
}

// A date-time value cannot be encoded into the page reference. The option then opens nothing at
// all, where opening the page without its state would lose the draft unnoticed.
void TestRecordCard::editFullRecordWithUnencodableStateDoesNothing() {
    auto navigation = std::make_shared<Kestrin::RecordingNavigation>();
    perform(OrivexRecordOption::EditFullRecord,
            info(navigation, QVariantMap{{u"when"_s, QDateTime::currentDateTimeUtc()}}));
    QVERIFY(navigation->destinations.isEmpty());
}

// There is nothing to compare here: the test passes when neither perform() nor a triggered line
// trips over the null navigation.
void TestRecordCard::optionsWithoutNavigationDoNothing() {
    for (OrivexRecordOption option : allRecordOptions())
        perform(option, info(nullptr));
    QObject owner;
    auto* action = recordOptionActionInfo(OrivexRecordOption::View, u"001"_s, u"Account"_s, u"Account"_s,
                                          nullptr, &owner);
    action->trigger();
}

void TestRecordCard::optionActionLines() {
    auto navigation = std::make_shared<Kestrin::RecordingNavigation>();
    // Parent of the three lines, which deletes them when the test ends; the list holds plain
    // pointers.
    QObject owner;
    QList<OrivexActionInfoPtr> lines;
    for (OrivexRecordOption option : allRecordOptions())
        lines.append(recordOptionActionInfo(option, u"001xx000003DGb2AAG"_s, u"Account"_s, u"Account"_s,
                                            navigation, &owner));

    QCOMPARE(lines[0]->title(), u"View"_s);
    QCOMPARE(lines[1]->title(), u"Edit"_s);
    QCOMPARE(lines[2]->title(), u"EditFullRecord"_s);
    // Ids belong to the line, not to the record, so two lines for one record still differ.
    QVERIFY(lines[0]->id() != lines[1]->id());
    for (const auto& line : lines) {
        QVERIFY(!line->subtitle());
        QVERIFY(!line->actionName());
        QVERIFY(!line->iconUrl());
        QVERIFY(!line->isExternalLink());
        QVERIFY(!line->imageBackgroundColor());
        QVERIFY(!line->accessibilityButtonLabel());
    }
    QCOMPARE(lines[0]->image(), std::optional<OrivexImage>(OrivexBundleImage{u"record"_s}));
    // Both edit options share this glyph; only the title tells the two lines apart.
    const OrivexImage edit = OrivexGlyphImage{u"utilityEdit"_s, QColor(0x74, 0x74, 0x74), 20};
    QCOMPARE(lines[1]->image(), std::optional<OrivexImage>(edit));
    QCOMPARE(lines[2]->image(), std::optional<OrivexImage>(edit));

    // The line at index 1 is Edit, and it acts through the navigation it was given when it was
    // made, so a quick action must be recorded there.
    lines[1]->trigger();
    QCOMPARE(navigation->destinations.size(), 1);
    QVERIFY(dynamic_cast<const Kestrin::QuickAction*>(navigation->destinations[0].get()));
}

// Follows one handler through its cases: nothing found, both a URL and an image, only an image,
// and a line that no longer exists.
void TestRecordCard::iconResolvedHandlerSetsUrlElseImage() {
    // Held by a unique_ptr so that the test can destroy the line early, while the handler lives
    // on.
    auto line = std::make_unique<OrivexActionInfo>(QUuid::createUuid(), u"AccountId"_s, u"001"_s,
                                                   std::nullopt, std::nullopt, std::nullopt, false, u"View"_s,
                                                   std::nullopt, OrivexActionInfo::Action{});
    QSignalSpy imageSpy(line.get(), &OrivexActionInfo::imageChanged);
    QSignalSpy urlSpy(line.get(), &OrivexActionInfo::iconUrlChanged);
    // The handler is taken once and kept; it has to notice by itself that its line is gone.
    const auto handler = line->iconResolvedHandler();
    const auto picture = std::make_shared<const QImage>(4, 4, QImage::Format_ARGB32);

    // With neither value the line stays as it is, and no change signal is sent.
    handler(std::nullopt, std::nullopt);
    QCOMPARE(imageSpy.count() + urlSpy.count(), 0);

    // The URL wins when both are given, and the image is not even stored.
    handler(u"https://acme.example/icon.png"_s, OrivexImage(picture));
    QCOMPARE(line->iconUrl(), std::optional<QString>(u"https://acme.example/icon.png"_s));
    QVERIFY(!line->image());
    QCOMPARE(urlSpy.count(), 1);

    // Without a URL the image is used, with a single imageChanged signal.
    handler(std::nullopt, OrivexImage(picture));
    QCOMPARE(line->image(), std::optional<OrivexImage>(picture));
    QCOMPARE(imageSpy.count(), 1);
    // Read by name, the way a view binds to it.
    QVERIFY(line->property("hasImage").toBool());

    line.reset();
    handler(u"https://acme.example/late.png"_s, std::nullopt); // the line is gone: nothing happens
}

void TestRecordCard::cardPublishesItsContents() {
    auto navigation = std::make_shared<Kestrin::RecordingNavigation>();
    RecordActionInfos actions;
    // The keys number the groups of lines; group 1 is left empty to show that it is still
    // published.
    actions.insert(0, {recordOptionActionInfo(OrivexRecordOption::View, u"001"_s, u"Account"_s, u"Account"_s,
                                              navigation)});
    // The card adopts the parentless line.
    actions.insert(1, {});
    KestrinRecordInfoViewModel card(
        u"001"_s, u"Acme"_s, u"Account"_s, u"Account"_s,
        FieldInfoMap{{u"Phone"_s, FieldInfo{u"Phone"_s, u"555"_s, u"Phone"_s, false, std::nullopt}}}, true,
        u"Account"_s, QUrl(u"https://acme.example/a.png"_s), QColor(Qt::red), nullptr, actions);

    QCOMPARE(card.property("recordTitle").toString(), u"Acme"_s);
    QCOMPARE(card.property("fields").toMap().value(u"Phone"_s).toMap().value(u"dataType"_s).toString(),
             u"Phone"_s);
    const QVariantMap published = card.property("recordActionInfos").toMap();
    // The integer keys turn into strings, and a QVariantMap sorts them as text. That is harmless
    // for 0 and 1, but "10" would come before "2".
    QCOMPARE(published.keys(), (QStringList{u"0"_s, u"1"_s}));
    // Goes through QObject* because that is what the variant holds; a missing group or line ends
    // as null and is caught by the next check.
    auto* view = qobject_cast<OrivexActionInfo*>(published.value(u"0"_s).toList().value(0).value<QObject*>());
    QVERIFY(view);
    QCOMPARE(view->title(), u"View"_s);
    QVERIFY(published.value(u"1"_s).toList().isEmpty());
    QCOMPARE(card.property("iconColor").value<QColor>(), QColor(Qt::red));
}

namespace {

// Returns a line without a parent, so it leaks unless a card adopts it.
OrivexActionInfo* line(const QString& title, OrivexActionInfo::Action action = {}) {
    return new OrivexActionInfo(QUuid::createUuid(), title, std::nullopt, std::nullopt, std::nullopt,
                                std::nullopt, false, std::nullopt, std::nullopt, std::move(action));
}

// The caller deletes the card or gives it a parent; its lines go with it.
KestrinRecordInfoViewModel* card(RecordActionInfos actions, QObject* parent = nullptr) {
    return new KestrinRecordInfoViewModel(u"001"_s, u"Acme"_s, u"Account"_s, u"Account"_s, std::nullopt, true,
                                          u"Account"_s, std::nullopt, QColor(), nullptr, std::move(actions),
                                          parent);
}

} // namespace

void TestRecordCard::cardOwnsItsActionLines() {
    // A QPointer turns null when its object is destroyed, which lets the test watch deletions it
    // does not carry out itself.
    const QPointer<OrivexActionInfo> view = line(u"View"_s);
    const QPointer<OrivexActionInfo> call = line(u"Call"_s);
    const QPointer<OrivexActionInfo> email = line(u"Email"_s);
    auto* model = card({{0, {view}}, {1, {call, email}}});
    QCOMPARE(view->parent(), model);
    QCOMPARE(call->parent(), model);

    // A line the new set drops goes with the next turn of the event loop (a
    // view may still draw it now); kept and new lines stay with the card.
    const QPointer<OrivexActionInfo> edit = line(u"Edit"_s);
    // Of the three old lines only call is missing from the new set; view and email stay, and edit
    // is new.
    model->setRecordActionInfos({{0, {view, edit}}, {1, {email}}});
    QVERIFY(call);
    QCOMPARE(edit->parent(), model);
    // No event loop runs inside the test, so the pending deletions are delivered by hand; the null
    // receiver means those of any object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!call);
    QVERIFY(view);
    QVERIFY(email);
    QCOMPARE(model->property("recordActionInfos").toMap().value(u"1"_s).toList().size(), 1);

    delete model;
    QVERIFY(!view);
    QVERIFY(!edit);
    QVERIFY(!email);
}

void TestRecordCard::lineReplacingTheLinesFromItsOwnActionOutlivesIt() {
    // A line's action that replaces the card's lines runs to its end with its
    // own captures intact: the line it runs in is not deleted under it.
    QObject owner;
    // Declared ahead of the line because its action captures the pointer by reference. The card
    // can be made only once the line exists, so the pointer is filled in afterwards, before the
    // trigger.
    QPointer<KestrinRecordInfoViewModel> model;
    QPointer<OrivexActionInfo> replacement;
    auto ran = std::make_shared<QString>();
    // The title is stored in the closure itself and read after the replacement. If the line were
    // deleted during setRecordActionInfos, the closure would go with it and that read would hit
    // freed memory.
    const QPointer<OrivexActionInfo> refresh =
        line(u"Refresh"_s, [&model, &replacement, ran, title = u"after the replacement"_s] {
            replacement = line(u"View"_s);
            model->setRecordActionInfos({{0, {replacement}}});
            *ran = title;
        });
    model = card({{0, {refresh}}}, &owner);

    refresh->trigger();
    QCOMPARE(*ran, u"after the replacement"_s);
    // The line outlives the whole trigger() call, not just its action, and goes when the deferred
    // deletions are delivered.
    QVERIFY(refresh);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!refresh);
    QCOMPARE(replacement->parent(), model.get());
}

// A core application is enough here: QImage and QColor work without a GUI application, which
// QPixmap would need.
QTEST_GUILESS_MAIN(TestRecordCard)
#include "tst_recordcard.moc"
