// The kit's button handling of a chat row against a conversation on the
// in-process agent service: replies from form data and confirmations,
// cancellations, the row locked only once the service took the answer (a
// failed send re-enables the buttons and raises an error toast), quick
// actions, copy, view-all, navigation, record edits and the thread contract.

#include "client/ClientTestKit.h"
#include "core/OriVexLocalization.h"
#include "messages/ConversationButtonHandler.h"
#include "messages/ConversationUIMessageViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

using namespace ClientTestKit;
using OrivexService::JSEncodableValue;
using OrivexService::SourceTypeMessage;

namespace {

// Stands in for the host's clipboard: it keeps each copied text in a list, so a test can compare
// the whole list with {"ABC-1"} and leave the system clipboard out of it.
class RecordingCopier : public OrivexCopying {
public:
    QStringList copied;
    void copyToClipboard(const QString& text) override { copied.append(text); }
};

// Content of an agent's answer. Its properties and actions are what the tests vary: properties
// such as "inReplyToMessageId" and "confirm" steer what is sent, and the actions become the row's
// buttons.
ConversationMessage response(QVariantMap properties, QList<Action> actions) {
    ConversationMessage content;
    content.message = u"Pick one"_s;
    content.isResponse = true;
    content.isWelcome = false;
    content.properties = std::move(properties);
    content.buttonActions = std::move(actions);
    return content;
}

// Each call draws a new id, so an action passed straight to handleButtonAction() has another id
// than the one of the same type on the row. The tests that do this show that the row's button is
// still found and locked.
Action action(OrivexActionType type, QVariantMap attributes = {}) {
    return Action{QUuid::createUuid(), type, rawValue(type), std::move(attributes)};
}

// The state is still streaming, so the row starts unfinished and content()->isFinished() can tell
// an accepted answer (true) from a failed one (false).
OrivexMessage streamingMessage() {
    OrivexMessage message;
    message.responseId = u"r1"_s;
    message.state = OrivexMessageState::streamingText(1);
    return message;
}

// The order of the members matters: they are initialised from top to bottom and h.start() needs
// the harness above it. On destruction the conversation goes before the harness. Each test makes
// its own fixture, so counts of replies, cancels and destinations start at zero.
struct Fixture {
    ClientHarness h;
    QSharedPointer<OrivexConversation> conversation = h.start();
    std::shared_ptr<Kestrin::RecordingNavigation> navigation =
        std::make_shared<Kestrin::RecordingNavigation>();
    std::shared_ptr<RecordingCopier> copier = std::make_shared<RecordingCopier>();

    // Builds a row the caller owns. All rows of one fixture share the conversation, the navigation
    // and the copier, so recorded calls add up over the rows of a test. Declare rows after the
    // fixture, so that they are destroyed before it.
    std::unique_ptr<ConversationUIMessageViewModel> row(ConversationMessage content,
                                                        bool withCopier = true) const {
        MessageRowEnvironment e;
        e.session = conversation;
        e.navigation = navigation;
        // Null stands for a host that supplied no copier.
        e.copier = withCopier ? copier : nullptr;
        e.logger = h.logger;
        auto vm = std::make_unique<ConversationUIMessageViewModel>(std::move(content), e,
                                                                   ConversationUIMessageViewModel::Flags{});
        vm->setMessage(streamingMessage());
        return vm;
    }
    // Waits for the conversation to become active. Tests that send something to the service check
    // this first; those that copy, navigate or edit a record do without it.
    bool ready() { return waitForState(conversation, OrivexConversationState::Active); }
    // Returns the first button of the type, or null if the row has none. The callers use the
    // result unchecked, so ask just for types that were given to response().
    OrivexButtonViewModel* button(const ConversationUIMessageViewModel& vm, OrivexActionType type) const {
        for (auto* b : vm.actionButtons())
            if (b->actionType() == type)
                return b;
        return nullptr;
    }
};

// Wraps a value in the type a submitted form field must have to be sent. The result of from() is
// dereferenced unchecked, so pass values it can encode, such as the strings used here.
QVariant sourceValue(const QString& property, QVariant value) {
    return QVariant::fromValue(SourceTypeMessage(u"Text"_s, property, *JSEncodableValue::from(value)));
}

} // namespace

class TestButtonHandling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sends QStandardPaths to its test locations, so that a run doesn't touch the user's own
    // settings and data. It has to come before the first fixture, as paths looked up earlier would
    // be the real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void submitSendsTheFormValuesAndLocksTheRow();
    void confirmSendsItsOwnValues();
    void cancelAnswersTheMessage();
    void failedAnswerReEnablesTheButtons_data();
    void failedAnswerReEnablesTheButtons();
    void formSubmission_data();
    void formSubmission();
    void quickActionSendsAnUtteranceAndKeepsTheButtons();
    void copyViewAllAndNavigate();
    void editRecordUsesTheStoredRecordFirst();
    void editFullRecordOpensWithPageState_data();
    void editFullRecordOpensWithPageState();
    void callsOffTheRowThreadAreRefused();
};

// Follows a submit from the form to the service: two of the three stored values are sent as one
// reply to "m-7", and afterwards the button, the form and the content each show that the row is
// answered.
void TestButtonHandling::submitSendsTheFormValuesAndLocksTheRow() {
    Fixture f;
    QVERIFY(f.ready());
    auto vm = f.row(response({{u"inReplyToMessageId"_s, u"m-7"_s}},
                             {action(OrivexActionType::Submit), action(OrivexActionType::Cancel),
                              action(OrivexActionType::ViewAll)}));
    vm->formData()->setValue(u"name"_s, sourceValue(u"name"_s, u"Ada"_s));
    vm->formData()->setValue(u"city"_s, sourceValue(u"city"_s, u"Paris"_s));
    // A bare string, not wrapped by sourceValue(): it is stored in the form but must be missing
    // from the reply, which is why two values are expected below and not three.
    vm->formData()->setValue(u"note"_s, u"plain text is not sent"_s);

    auto* submit = f.button(*vm, OrivexActionType::Submit);
    // Taps the button itself instead of calling the row's handler, since the test also checks the
    // tapped mark on the button.
    awaitTask(submit->tapAndWait());
    // View-all doesn't answer the message, so it stays usable on a row that is already locked.
    QVERIFY(!f.button(*vm, OrivexActionType::ViewAll)->disabled());

    const auto replies = f.h.service()->replies();
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).replyToId.value_or(QString()), u"m-7"_s);
    QCOMPARE(replies.at(0).reply.size(), 2);
    QStringList properties;
    for (const auto& value : replies.at(0).reply)
        properties.append(value.property.value_or(QString()));
    // Sorted because the test doesn't depend on the order in which the form hands over its values.
    properties.sort();
    QCOMPARE(properties, (QStringList{u"city"_s, u"name"_s}));

    QVERIFY(submit->disabled());
    QVERIFY(submit->isButtonTapped());
    QVERIFY(vm->formData()->readOnly());
    QVERIFY(vm->formData()->didConfirmChoice());
    QVERIFY(vm->content()->isFinished());
    QVERIFY(!vm->presentation()->toastPresented());
}

// A confirmation sends the list stored under "confirm" and leaves the form out, even when the form
// holds a value that a submit would send.
void TestButtonHandling::confirmSendsItsOwnValues() {
    Fixture f;
    QVERIFY(f.ready());
    // The first value holds a map within a map, so the comparison below also shows that nested
    // data reaches the service unchanged.
    const QList<SourceTypeMessage> confirm{
        SourceTypeMessage(u"Record"_s, u"record"_s,
                          *JSEncodableValue::from(
                              QVariantMap{{u"Id"_s, u"001"_s}, {u"nested"_s, QVariantMap{{u"a"_s, 1}}}})),
        SourceTypeMessage(u"Text"_s, u"answer"_s, JSEncodableValue::string(u"yes"_s))};
    auto vm =
        f.row(response({{u"confirm"_s, QVariant::fromValue(confirm)}}, {action(OrivexActionType::Confirm)}));
    // Form values are never part of a confirmation.
    vm->formData()->setValue(u"name"_s, sourceValue(u"name"_s, u"Ada"_s));
    QVERIFY(awaitTask(vm->handleButtonAction(action(OrivexActionType::Confirm))));
    const auto replies = f.h.service()->replies();
    QCOMPARE(replies.size(), 1);
    // Compares the complete list, order included; a form value slipping in would make it longer
    // and fail here.
    QCOMPARE(replies.at(0).reply, confirm);
    // The row has no "inReplyToMessageId". An absent id and an empty one both pass here, unlike in
    // the cancel test.
    QCOMPARE(replies.at(0).replyToId.value_or(QString()), QString());
    QVERIFY(f.button(*vm, OrivexActionType::Confirm)->disabled());

    // Without "confirm" nothing is sent, and the row is answered all the same.
    auto empty = f.row(response({}, {action(OrivexActionType::Confirm)}));
    empty->formData()->setValue(u"name"_s, sourceValue(u"name"_s, u"Ada"_s));
    QVERIFY(awaitTask(empty->handleButtonAction(action(OrivexActionType::Confirm))));
    // Still the one reply of the first row, since both rows talk to the same service.
    QCOMPARE(f.h.service()->replies().size(), 1);
    QVERIFY(f.button(*empty, OrivexActionType::Confirm)->disabled());
}

// A cancel goes out as its own call and not as a reply, yet it locks the button and the form just
// as a submit does.
void TestButtonHandling::cancelAnswersTheMessage() {
    Fixture f;
    QVERIFY(f.ready());
    auto vm = f.row(response({}, {action(OrivexActionType::Cancel)}));
    QVERIFY(awaitTask(vm->handleButtonAction(action(OrivexActionType::Cancel))));
    const auto cancels = f.h.service()->cancels();
    QCOMPARE(cancels.size(), 1);
    // The fallback text tells a missing id from an empty one: without an id this would compare
    // "absent" and fail, so the cancel must carry an id that is empty.
    QCOMPARE(cancels.at(0).inReplyToMessageId.value_or(u"absent"_s), QString());
    QVERIFY(f.button(*vm, OrivexActionType::Cancel)->disabled());
    QVERIFY(vm->formData()->readOnly());
}

// Pairs each answering button with the service call it ends in; save takes the same call as
// submit. The types travel as int and are cast back in the test.
void TestButtonHandling::failedAnswerReEnablesTheButtons_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("call");
    QTest::newRow("submit") << int(OrivexActionType::Submit) << u"sendReply"_s;
    QTest::newRow("save") << int(OrivexActionType::Save) << u"sendReply"_s;
    QTest::newRow("cancel") << int(OrivexActionType::Cancel) << u"sendCancel"_s;
}

// A failed send must leave the row as it was before the tap, so that the user can try again, and
// must say so in an error toast.
void TestButtonHandling::failedAnswerReEnablesTheButtons() {
    QFETCH(int, type);
    QFETCH(QString, call);
    Fixture f;
    QVERIFY(f.ready());
    // Set before the tap, and good for one call: the second tap below succeeds though nothing here
    // clears the failure.
    f.h.service()->failCall(call, OrivexError(OrivexError::Kind::RequestFailed, u"offline"_s));
    const auto actionType = OrivexActionType(type);
    // The navigate button isn't tapped. It is there to show that the other buttons of the row are
    // switched off and on along with the tapped one.
    auto vm = f.row(response({{u"inReplyToMessageId"_s, u"m-1"_s}},
                             {action(actionType), action(OrivexActionType::Navigate)}));
    vm->formData()->setValue(u"name"_s, sourceValue(u"name"_s, u"Ada"_s));
    auto* tapped = f.button(*vm, actionType);
    // Every answer button is off while the send runs, then back on.
    QSignalSpy otherButton(f.button(*vm, OrivexActionType::Navigate),
                           &OrivexButtonViewModel::disabledChanged);
    awaitTask(tapped->tapAndWait());
    // Two changes: off when the send starts, on when it has failed. The final state alone couldn't
    // show this, as a button that was never switched off ends up enabled too.
    QCOMPARE(otherButton.count(), 2);

    QVERIFY(!tapped->disabled());
    QVERIFY(!tapped->isButtonTapped()); // not labelled as answered
    QVERIFY(!f.button(*vm, OrivexActionType::Navigate)->disabled());
    QVERIFY(!vm->formData()->readOnly());
    QVERIFY(!vm->content()->isFinished());
    QVERIFY(vm->presentation()->toastPresented());
    QCOMPARE(vm->presentation()->toastStyle(), ToastStyle::Style::Error);
    // Looked up by key instead of written out, so the test holds for whatever text the current
    // language gives.
    QCOMPARE(vm->presentation()->toastMessage(), OriVexLocalization::lookup(u"QX_ERROR_GENERIC_SOMETHING"_s));

    // The next try goes through and answers the row.
    awaitTask(tapped->tapAndWait());
    QVERIFY(tapped->disabled());
    QVERIFY(tapped->isButtonTapped());
    QVERIFY(vm->formData()->readOnly());
}

// The form is locked in one case, when the send succeeds and the form isn't secure; either flag
// alone keeps it open.
void TestButtonHandling::formSubmission_data() {
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("secure");
    QTest::addColumn<bool>("locked");
    QTest::newRow("accepted") << false << false << true;
    QTest::newRow("secure form stays open") << false << true << false;
    QTest::newRow("failed send stays open") << true << false << false;
}

// Submits through the form's own onSubmit() and not through a button. The row's submit button must
// follow all the same, so both are compared with the expected lock.
void TestButtonHandling::formSubmission() {
    QFETCH(bool, fails);
    QFETCH(bool, secure);
    QFETCH(bool, locked);
    Fixture f;
    QVERIFY(f.ready());
    if (fails)
        f.h.service()->failCall(u"sendReply"_s, OrivexError(OrivexError::Kind::RequestFailed, u"offline"_s));
    auto vm = f.row(response({{u"inReplyToMessageId"_s, u"form-1"_s}}, {action(OrivexActionType::Submit)}));
    // Set before the submit, since it decides whether an accepted send locks the form.
    vm->formData()->setIsSecureForm(secure);
    vm->formData()->setValue(u"email"_s, sourceValue(u"email"_s, u"ada@example.com"_s));
    awaitTask(vm->formData()->onSubmit());
    // A failed call leaves no reply on record. A secure form does send its reply, although it
    // stays open afterwards.
    QCOMPARE(f.h.service()->replies().size(), fails ? 0 : 1);
    QCOMPARE(vm->formData()->readOnly(), locked);
    QCOMPARE(f.button(*vm, OrivexActionType::Submit)->disabled(), locked);
    QCOMPARE(vm->presentation()->toastPresented(), fails);
    // A failed form submit has a message of its own, other than the general one shown when a
    // tapped button fails.
    if (fails)
        QCOMPARE(vm->presentation()->toastMessage(),
                 OriVexLocalization::lookup(u"QX_FORM_SUBMISSION_ERROR_MESSAGE"_s));
}

// A quick action starts a new utterance instead of answering the row, so neither its button nor
// the form is locked and it can be used again.
void TestButtonHandling::quickActionSendsAnUtteranceAndKeepsTheButtons() {
    Fixture f;
    QVERIFY(f.ready());
    const Action quick =
        action(OrivexActionType::PerformQuickAction, {{u"userUtterance"_s, u"Show my cases"_s}});
    auto vm = f.row(response({}, {quick}));
    QVERIFY(awaitTask(vm->handleButtonAction(quick)));
    // Polled, so that the utterance may reach the service a little after the handler's task has
    // finished.
    QTRY_COMPARE(f.h.service()->utterances().size(), 1);
    QCOMPARE(f.h.service()->utterances().at(0).utterance, u"Show my cases"_s);
    QVERIFY(!f.button(*vm, OrivexActionType::PerformQuickAction)->disabled());
    QVERIFY(!vm->formData()->readOnly());
    // Without an utterance nothing is sent.
    QVERIFY(!awaitTask(vm->handleButtonAction(action(OrivexActionType::PerformQuickAction))));
}

// Runs the actions that need no service, hence no wait for an active conversation. The rows have
// no buttons at all: the handler works from the action it is given.
void TestButtonHandling::copyViewAllAndNavigate() {
    Fixture f;
    auto vm = f.row(response({}, {}));
    QVERIFY(awaitTask(vm->handleButtonAction(action(OrivexActionType::Copy, {{u"copyText"_s, u"ABC-1"_s}}))));
    QCOMPARE(f.copier->copied, QStringList{u"ABC-1"_s});
    QCOMPARE(vm->presentation()->toastStyle(), ToastStyle::Style::Info);
    QCOMPARE(vm->presentation()->toastMessage(), OriVexLocalization::lookup(u"QX_COPY_TOAST_TEXT"_s));

    // Without a host copier the action copies nothing and shows no toast.
    auto noCopier = f.row(response({}, {}), false);
    // Puts a known text on the system clipboard first. Finding it unchanged afterwards proves that
    // a row without a copier doesn't fall back to the system clipboard.
    QGuiApplication::clipboard()->setText(u"kept"_s);
    QVERIFY(!awaitTask(
        noCopier->handleButtonAction(action(OrivexActionType::Copy, {{u"copyText"_s, u"x-7"_s}}))));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"kept"_s);
    QVERIFY(!noCopier->presentation()->toastPresented());
    // An action without "copyText" is refused whether or not the row has a copier.
    QVERIFY(!awaitTask(vm->handleButtonAction(action(OrivexActionType::Copy))));
    QVERIFY(!awaitTask(noCopier->handleButtonAction(action(OrivexActionType::Copy))));
    QVERIFY(!noCopier->presentation()->toastPresented());

    // View-all stamps the start time now and opens the sheet a turn later.
    const auto before = double(QDateTime::currentMSecsSinceEpoch());
    QVERIFY(awaitTask(noCopier->handleButtonAction(action(OrivexActionType::ViewAll))));
    QVERIFY(noCopier->perfStartTime().has_value());
    QVERIFY(*noCopier->perfStartTime() >= before);
    // Equal to its rounded value, so the stamp is in whole milliseconds, like the time it was
    // compared with. A stamp taken within the same millisecond therefore passes the check above.
    QCOMPARE(*noCopier->perfStartTime(), std::round(*noCopier->perfStartTime()));
    QTRY_VERIFY(noCopier->presentation()->sheetPresented());

    // Navigation: an incomplete page reference logs what is missing.
    const QVariantMap noType{{u"pageReference"_s, QVariantMap{{u"attributes"_s, QVariantMap{}}}}};
    // This reference has no type but does have attributes, if empty ones. So the missing type is
    // logged, while the empty map counts as present and isn't reported.
    awaitTask(vm->handleButtonAction(action(OrivexActionType::Navigate, noType)));
    QVERIFY(f.navigation->destinations.isEmpty());
    QVERIFY(f.h.logger->contains(u"Unable to obtain type of NavigationAction"_s));
    QVERIFY(!f.h.logger->contains(u"Unable to obtain attributes for NavigationAction"_s));
    const QVariantMap full{
        {u"pageReference"_s, QVariantMap{{u"type"_s, u"standard__recordPage"_s},
                                         {u"attributes"_s, QVariantMap{{u"recordId"_s, u"001"_s}}}}}};
    awaitTask(vm->handleButtonAction(action(OrivexActionType::Navigate, full)));
    // One destination after two attempts: the incomplete reference added none.
    QCOMPARE(f.navigation->destinations.size(), 1);
    const auto page =
        std::dynamic_pointer_cast<const Kestrin::PageReferenceDestination>(f.navigation->destinations.at(0));
    // The recorder keeps destinations by their base type, so the cast gives null for another kind
    // of page; this check has to come before the fields are read.
    QVERIFY(page);
    QCOMPARE(page->type, u"standard__recordPage"_s);
    QCOMPARE(page->attributes.value(u"recordId"_s), QVariant(u"001"_s));
}

// The record to edit can come from two places, the message's component and the form data. The two
// ids differ, "003" and "001", so the id shows which one was used.
void TestButtonHandling::editRecordUsesTheStoredRecordFirst() {
    Fixture f;
    auto vm = f.row(response({}, {}));
    OrivexMessage message = streamingMessage();
    OrivexComponent component;
    component.definition = u"marvane/recordInfo"_s;
    component.properties = {
        {u"value"_s, QVariantMap{{u"id"_s, u"003"_s},
                                 {u"kObjectInfo"_s, QVariantMap{{u"apiName"_s, u"Contact"_s}}},
                                 {u"data"_s, QVariantMap{{u"Name"_s, u"Ada"_s}}}}}};
    message.components = {component};
    // Replaces the message that row() set, which had no components.
    vm->setMessage(message);

    auto fromComponent = ConversationButtonHandler::recordAttributeInfo(*vm);
    // Guards the dereferences below: there may be no record to describe.
    QVERIFY(fromComponent);
    QCOMPARE(fromComponent->id, u"003"_s);
    QCOMPARE(fromComponent->label, u"Contact"_s); // no label: the API name
    // The field map {"Name": "Ada"} has been turned into the text "Name=Ada" that the edit page
    // takes as its draft.
    QCOMPARE(fromComponent->state->value(u"draftFieldValues"_s), QVariant(u"Name=Ada"_s));

    // A plain map serves here, without the wrapping that values to be sent need. Once stored it
    // wins over the component, which is still in the message.
    vm->formData()->setValue(
        u"recordAttributeInfo"_s,
        QVariantMap{{u"id"_s, u"001"_s}, {u"objectType"_s, u"Account"_s}, {u"label"_s, u"Account"_s}});
    QCOMPARE(ConversationButtonHandler::recordAttributeInfo(*vm)->id, u"001"_s);
    QVERIFY(awaitTask(vm->handleButtonAction(action(OrivexActionType::EditRecord))));
    QCOMPARE(f.navigation->destinations.size(), 1);
}

void TestButtonHandling::editFullRecordOpensWithPageState_data() {
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QVariantMap>("record");
    QTest::addColumn<QVariant>("draft");
    // A card that appeared keeps its page state with the record it stored.
    QTest::newRow("stored by the card") << true << QVariantMap{} << QVariant(u"Name=Ada"_s);
    QTest::newRow("component with draft values")
        << false << QVariantMap{{u"data"_s, QVariantMap{{u"Name"_s, u"Ada"_s}}}} << QVariant(u"Name=Ada"_s);
    // Without draft values the state holds a null and the page still opens.
    QTest::newRow("component without draft values") << false << QVariantMap{} << QVariant::fromValue(nullptr);
}

// Opening the full record must hand over the page state from either source, the stored record or
// the component, and must do so even when there is no draft.
void TestButtonHandling::editFullRecordOpensWithPageState() {
    QFETCH(bool, stored);
    QFETCH(QVariantMap, record);
    QFETCH(QVariant, draft);
    Fixture f;
    auto vm = f.row(response({}, {}));
    OrivexMessage message = streamingMessage();
    OrivexComponent component;
    component.definition = u"marvane/recordInfo"_s;
    // The fetched record is a local copy, so it can be completed here with the id and type common
    // to all cases without changing the data table.
    record.insert(u"id"_s, u"003"_s);
    record.insert(u"kObjectInfo"_s, QVariantMap{{u"apiName"_s, u"Contact"_s}});
    component.properties = {{u"value"_s, record}};
    message.components = {component};
    vm->setMessage(message);
    // The component stays in the message but has no "data" in this case, so the draft found on the
    // page can have come from the stored state alone.
    if (stored)
        vm->formData()->setValue(u"recordAttributeInfo"_s,
                                 QVariantMap{{u"id"_s, u"003"_s},
                                             {u"objectType"_s, u"Contact"_s},
                                             {u"label"_s, u"Contact"_s},
                                             {u"state"_s, QVariantMap{{u"draftFieldValues"_s, draft}}}});
    QVERIFY(awaitTask(vm->handleButtonAction(action(OrivexActionType::EditFullRecord))));
    QCOMPARE(f.navigation->destinations.size(), 1);
    const auto page = std::dynamic_pointer_cast<const Kestrin::Record>(f.navigation->destinations.at(0));
    QVERIFY(page);
    QCOMPARE(page->id, u"003"_s);
    QVERIFY(page->state);
    // Needed besides the null check below: value() for a missing key returns a null variant too,
    // and an absent draft would then pass for one that is present and null.
    QVERIFY(page->state->contains(u"draftFieldValues"_s));
    const QVariant shown = page->state->value(u"draftFieldValues"_s);
    // Tested with isNull(), so that a null of whatever type is accepted.
    if (draft.metaType().id() == QMetaType::Nullptr)
        QVERIFY(shown.isNull());
    else
        QCOMPARE(shown, draft);
}

// The handler must turn down a call from a thread other than the row's, with false as its result,
// no cancel sent and the button left enabled.
void TestButtonHandling::callsOffTheRowThreadAreRefused() {
    Fixture f;
    QVERIFY(f.ready());
    auto vm = f.row(response({{u"inReplyToMessageId"_s, u"m"_s}}, {action(OrivexActionType::Cancel)}));
    // Starts as true, so that the false checked below must come from the call.
    bool answered = true;
    // The lambda captures the locals by reference, so the thread has to end before this method
    // returns.
    QThread* worker = QThread::create([&] {
        answered = QCoro::waitFor(ConversationButtonHandler::shared()->handleButtonAction(
            vm.get(), action(OrivexActionType::Cancel)));
    });
    worker->start();
    // Blocks the row's thread without running its event loop. A call that waited for work on that
    // thread would not finish, and the test would fail after ten seconds instead of hanging.
    QVERIFY(worker->wait(10000));
    // Allowed just after the wait, as destroying a QThread that is still running aborts the
    // program.
    delete worker;
    QVERIFY(!answered);
    QVERIFY(!f.button(*vm, OrivexActionType::Cancel)->disabled());
    QCOMPARE(f.h.service()->cancels().size(), 0);
}

// The copy test uses the system clipboard, which needs the GUI application this macro creates; the
// guiless variant would not do.
QTEST_MAIN(TestButtonHandling)
#include "tst_buttonhandling.moc"
