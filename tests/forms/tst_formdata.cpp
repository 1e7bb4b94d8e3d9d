/*
 * Checks the object that holds the values of a form, its submission state and the hooks through
 * which it reaches its surroundings. Values come in by setData and mergeEntries and are read back
 * whole, as typed answers or without the answer entries. The submission state changes through
 * setSubmissionState or through server properties given to applyFormSubmissionUpdate, which takes
 * them for a secure form only. The hooks are replaced by lambdas that record calls in local
 * variables, so order and number of calls can be compared. Each test builds its own object, and
 * nothing carries over from one to the next.
 */
#include "FormsTestKit.h"
#include "core/OriVexLocalization.h"
#include "forms/ChatMessageFormData.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

using namespace Orivex;
using namespace OrivexService;

class FormDataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initialState();
    void mergeReplacesOnlyIncomingKeys();
    void sourceTypeMessagesSkipOtherValues();
    void submissionStateObserversRunOnEveryAssignment();
    void submissionStateEquality();
    void preChatSubmittedAsksForRefresh();
    void serverUpdate_data();
    void serverUpdate();
    void serverUpdateIgnoredForPreChatForm();
    void savedEntriesDropAnswerEntries();
    void dismissAfterSuccessResetsOnlyOnCompletion();
    void oneSubmissionAtATime();
    void readbackAppenderIsASink();
    void sheetContentGoneLeavesNone();
};

void FormDataTest::initialState() {
    // The arguments are the starting values and the read-only flag. Everything checked after them
    // is a default that other tests rely on, above all that the form is not secure.
    ChatMessageFormData data(QVariantMap{{QStringLiteral("a"), 1}}, true);
    QVERIFY(data.readOnly());
    QCOMPARE(data.data().value(QStringLiteral("a")).toInt(), 1);
    QVERIFY(!data.didConfirmChoice());
    QVERIFY(!data.isSecureForm());
    QVERIFY(!data.isPreChatFormSubmitted());
    QCOMPARE(data.submissionState(), FormSubmissionState::notSubmitted());
    QVERIFY(data.serverErrors().isEmpty());
    // No submit hook is present until an owner sets one, so code that calls it has to test it
    // first.
    QVERIFY(!data.onSubmit);
}

void FormDataTest::mergeReplacesOnlyIncomingKeys() {
    ChatMessageFormData data;
    data.setData({{QStringLiteral("k"), QStringLiteral("y")}, {QStringLiteral("m"), QStringLiteral("z")}});
    // The spy is created after setData, so it counts the merge alone.
    QSignalSpy changed(&data, &ChatMessageFormData::dataChanged);
    data.mergeEntries({{QStringLiteral("k"), QStringLiteral("x")}});
    QCOMPARE(data.data().value(QStringLiteral("k")).toString(), QStringLiteral("x"));
    QCOMPARE(data.data().value(QStringLiteral("m")).toString(), QStringLiteral("z"));
    QCOMPARE(data.data().size(), 2);
    // The merge announces itself once as a whole.
    QCOMPARE(changed.count(), 1);
    // Merging nothing keeps both entries. Whether it sends a signal is left open, as the spy is
    // not read again.
    data.mergeEntries({});
    QCOMPARE(data.data().size(), 2);
}

// Values of different kinds share one map. sourceTypeMessages picks out those that hold a
// SourceTypeMessage and passes over the plain text and the number.
void FormDataTest::sourceTypeMessagesSkipOtherValues() {
    ChatMessageFormData data;
    const SourceTypeMessage answer(QStringLiteral("Account"), QStringLiteral("Name"),
                                   JSEncodableValue::string(QStringLiteral("Acme")));
    data.setData({{QStringLiteral("name"), QVariant::fromValue(answer)},
                  {QStringLiteral("plain"), QStringLiteral("text")},
                  {QStringLiteral("number"), 4}});
    const QList<SourceTypeMessage> messages = data.sourceTypeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first(), answer);
    QCOMPARE(data.stringValue(QStringLiteral("plain")), QStringLiteral("text"));
    // stringValue does not convert: the number 4 gives an empty string, not "4". A caller cannot
    // tell this from a missing key.
    QCOMPARE(data.stringValue(QStringLiteral("number")), QString());
    QCOMPARE(data.stringValue(QStringLiteral("missing")), QString());
}

void FormDataTest::submissionStateObserversRunOnEveryAssignment() {
    ChatMessageFormData data;
    QStringList calls;
    data.onDisplayRefreshNeeded = [&] { calls.append(QStringLiteral("refresh")); };
    data.onSubmissionStateChanged = [&](const FormSubmissionState& state) {
        calls.append(state == FormSubmissionState::notSubmitted() ? QStringLiteral("state:notSubmitted")
                                                                  : QStringLiteral("state:other"));
    };
    // This assigns the state the object already has, and both hooks still run. A shortcut for
    // equal states in the setter would break observers that count on this. The refresh hook comes
    // first, then the state hook.
    data.setSubmissionState(FormSubmissionState::notSubmitted());
    QCOMPARE(calls, (QStringList{QStringLiteral("refresh"), QStringLiteral("state:notSubmitted")}));
    data.setSubmissionState(FormSubmissionState::submitting());
    // Two hooks for each of two assignments make 4 calls.
    QCOMPARE(calls.size(), 4);
    QCOMPARE(data.submissionKind(), SubmissionKind::Submitting);
}

void FormDataTest::submissionStateEquality() {
    QCOMPARE(FormSubmissionState::success(), FormSubmissionState::success());
    // A success with an empty message is not the same as a success without one, so the state has
    // to keep track of whether a message was given.
    QVERIFY(!(FormSubmissionState::success(QString()) == FormSubmissionState::success()));
    QCOMPARE(FormSubmissionState::success(QStringLiteral("ok")),
             FormSubmissionState::success(QStringLiteral("ok")));
    QVERIFY(!(FormSubmissionState::success() == FormSubmissionState::notSubmitted()));
    QVERIFY(!(FormSubmissionState::submitting() == FormSubmissionState::notSubmitted()));
}

// Marking the pre-chat form as submitted asks for a refresh by itself. The read-only and confirmed
// flags set afterwards do not, so the count stays at 1.
void FormDataTest::preChatSubmittedAsksForRefresh() {
    ChatMessageFormData data;
    int refreshes = 0;
    data.onDisplayRefreshNeeded = [&] { ++refreshes; };
    data.setIsPreChatFormSubmitted(true);
    QVERIFY(data.isPreChatFormSubmitted());
    QCOMPARE(refreshes, 1);
    data.setReadOnly(true);
    data.setDidConfirmChoice(true);
    QCOMPARE(refreshes, 1);
}

// Each row is applied to a secure, read-only form whose error list holds "old". The expected
// readOnly and errors therefore show what an update touches and what it leaves alone. An invalid
// message stands for no message at all.
void FormDataTest::serverUpdate_data() {
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("message");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("errors");

    const QString defaultError =
        OriVexLocalization::localized(QStringLiteral("QX_FORM_SUBMISSION_ERROR_MESSAGE"));
    // The kind travels through the table as an int, and serverUpdate casts the actual kind the
    // same way before comparing.
    const auto kind = [](SubmissionKind k) { return static_cast<int>(k); };
    // Progress and success change the state only: the form stays read-only and the earlier error
    // stays in the list.
    QTest::newRow("submitting") << QVariantMap{{QStringLiteral("formSubmissionState"),
                                                QStringLiteral("submitting")}}
                                << true << kind(SubmissionKind::Submitting) << QVariant() << true
                                << QStringList{QStringLiteral("old")};
    QTest::newRow("success with message")
        << QVariantMap{{QStringLiteral("formSubmissionState"), QStringLiteral("success")},
                       {QStringLiteral("formSubmissionMessage"), QStringLiteral("Thanks")}}
        << true << kind(SubmissionKind::Success) << QVariant(QStringLiteral("Thanks")) << true
        << QStringList{QStringLiteral("old")};
    // Without a message property the success carries none, instead of an empty one.
    QTest::newRow("success without message")
        << QVariantMap{{QStringLiteral("formSubmissionState"), QStringLiteral("success")}} << true
        << kind(SubmissionKind::Success) << QVariant() << true << QStringList{QStringLiteral("old")};
    // An error puts the form back to not submitted and makes it editable again, so the user can
    // correct it. The server's list replaces the old errors instead of being added to them.
    QTest::newRow("error with server errors")
        << QVariantMap{{QStringLiteral("formSubmissionState"), QStringLiteral("error")},
                       {QStringLiteral("formSubmissionErrors"),
                        QStringList{QStringLiteral("a"), QStringLiteral("b")}}}
        << true << kind(SubmissionKind::NotSubmitted) << QVariant() << false
        << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    // An error without a list still has to show something, so one default text takes its place.
    QTest::newRow("error without server errors")
        << QVariantMap{{QStringLiteral("formSubmissionState"), QStringLiteral("error")}} << true
        << kind(SubmissionKind::NotSubmitted) << QVariant() << false << QStringList{defaultError};
    // A value that is not a list, here 42, is handled like a missing one and leads to the default
    // text.
    QTest::newRow("error with mistyped server errors")
        << QVariantMap{{QStringLiteral("formSubmissionState"), QStringLiteral("error")},
                       {QStringLiteral("formSubmissionErrors"), 42}}
        << true << kind(SubmissionKind::NotSubmitted) << QVariant() << false << QStringList{defaultError};
    // A state word that is not known is refused with false, and state, read-only flag and errors
    // all stay as they were.
    QTest::newRow("unknown state") << QVariantMap{{QStringLiteral("formSubmissionState"),
                                                   QStringLiteral("queued")}}
                                   << false << kind(SubmissionKind::NotSubmitted) << QVariant() << true
                                   << QStringList{QStringLiteral("old")};
}

void FormDataTest::serverUpdate() {
    QFETCH(QVariantMap, properties);
    QFETCH(bool, applied);
    QFETCH(int, kind);
    QFETCH(QVariant, message);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, errors);

    ChatMessageFormData data(QVariantMap{}, true);
    // Without this flag every update would be refused, as the test for the pre-chat form below
    // shows.
    data.setIsSecureForm(true);
    data.setServerErrors({QStringLiteral("old")});
    QCOMPARE(data.applyFormSubmissionUpdate(properties), applied);
    QCOMPARE(static_cast<int>(data.submissionKind()), kind);
    QCOMPARE(data.hasSubmissionMessage(), message.isValid());
    if (message.isValid())
        QCOMPARE(data.submissionMessageText(), message.toString());
    QCOMPARE(data.readOnly(), readOnly);
    QCOMPARE(data.serverErrors(), errors);
}

// The object is not marked secure, so the update returns false and neither changes the state nor
// locks the form.
void FormDataTest::serverUpdateIgnoredForPreChatForm() {
    ChatMessageFormData data;
    QVERIFY(!data.applyFormSubmissionUpdate(
        {{QStringLiteral("formSubmissionState"), QStringLiteral("success")}}));
    QCOMPARE(data.submissionState(), FormSubmissionState::notSubmitted());
    QVERIFY(!data.readOnly());
}

// Answer entries are kept under keys starting with _message_ beside the typed values. The copy for
// saving holds only what was typed, without the placeholder entry.
void FormDataTest::savedEntriesDropAnswerEntries() {
    ChatMessageFormData data;
    data.setData({{QStringLiteral("FirstName"), QStringLiteral("Ada")},
                  {QStringLiteral("_message_FirstName"), QVariant::fromValue(SourceTypeMessage())},
                  {QStringLiteral("_message_placeholder"), QVariant::fromValue(SourceTypeMessage())}});
    QCOMPARE(data.dataWithoutAnswerEntries(),
             (QVariantMap{{QStringLiteral("FirstName"), QStringLiteral("Ada")}}));
}

// The reset to not submitted is handed to the dismiss hook as a completion. The state stays at
// success until the hook's owner calls it, so the success text can remain visible while the modal
// closes.
void FormDataTest::dismissAfterSuccessResetsOnlyOnCompletion() {
    ChatMessageFormData data;
    data.setIsSecureForm(true);
    data.setSubmissionState(FormSubmissionState::success(QStringLiteral("done")));
    std::function<void()> pending;
    // The completion is kept instead of run, which allows a look at the state between the
    // dismissal and its end.
    data.onDismissModal = [&](std::function<void()> completion) { pending = std::move(completion); };
    data.dismissAfterSuccess();
    QCOMPARE(data.submissionKind(), SubmissionKind::Success);
    QVERIFY(pending);
    pending();
    QCOMPARE(data.submissionState(), FormSubmissionState::notSubmitted());

    ChatMessageFormData bare;
    bare.dismissAfterSuccess(); // no dismiss hook: nothing happens
    bare.openModal();
    bare.closeForm();
    QCOMPARE(bare.submissionState(), FormSubmissionState::notSubmitted());
}

// tryBeginSubmission works like a lock: it returns true to the first caller and false until
// endSubmission is called. A path that leaves out endSubmission would block later submissions.
void FormDataTest::oneSubmissionAtATime() {
    ChatMessageFormData data;
    QVERIFY(data.tryBeginSubmission());
    QVERIFY(data.submissionRunning());
    QVERIFY(!data.tryBeginSubmission());
    data.endSubmission();
    QVERIFY(!data.submissionRunning());
    QVERIFY(data.tryBeginSubmission());
}

// The read-back appender is an OrivexReadbackSink; anything else handed
// over untyped leaves none (and is logged).
void FormDataTest::readbackAppenderIsASink() {
    ChatMessageFormData formData;
    OrivexReadbackSink sink;
    QSignalSpy changed(&formData, &ChatMessageFormData::readbackTextAppenderChanged);
    // The cast hides the type, as with a pointer handed over from QML, so the setter has to find
    // out for itself that this is a sink.
    formData.setReadbackTextAppender(static_cast<QObject*>(&sink));
    QCOMPARE(formData.readbackTextAppender(), &sink);
    QCOMPARE(changed.count(), 1);

    QSignalSpy appended(&sink, &OrivexReadbackSink::textAppended);
    // The call goes by name through the meta-object system. It succeeds only if appendText is
    // known there and takes a QString and a bool in this order.
    QVERIFY(QMetaObject::invokeMethod(formData.readbackTextAppender(), "appendText",
                                      Q_ARG(QString, QStringLiteral("Hi")), Q_ARG(bool, true)));
    QCOMPARE(appended.count(), 1);
    QCOMPARE(appended.first().at(0).toString(), QStringLiteral("Hi"));

    QObject other;
    // The expected warning has to be announced before the call that causes it. If it never comes,
    // Qt Test reports a failure.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not an OrivexReadbackSink")));
    formData.setReadbackTextAppender(&other);
    QCOMPARE(formData.readbackTextAppender(), nullptr);
    // The wrong object clears the sink set before, and going from a sink to none is a change too:
    // 1 + 1 = 2 signals.
    QCOMPARE(changed.count(), 2);
}

// The sheet content is the last one set; once it is destroyed there is none,
// and the views that show it hear of it. A content replaced before it goes
// announces nothing more.
void FormDataTest::sheetContentGoneLeavesNone() {
    QQmlEngine engine;
    ChatMessageFormData formData;
    QSignalSpy changed(&formData, &ChatMessageFormData::contentForSheetChanged);
    // The components have no parent, so the test owns them and deletes them itself. The engine is
    // declared first and outlives them.
    auto* first = new QQmlComponent(&engine);
    auto* second = new QQmlComponent(&engine);
    formData.setContentForSheet(first);
    formData.setContentForSheet(second);
    QCOMPARE(formData.contentForSheet(), second);
    QCOMPARE(changed.count(), 2);

    // If the object still watched the replaced component, this would clear the pointer or send a
    // third signal.
    delete first;
    QCOMPARE(formData.contentForSheet(), second);
    QCOMPARE(changed.count(), 2);

    delete second;
    // Nobody called the setter here. The pointer became null because its component was destroyed,
    // and that sent the third signal.
    QCOMPARE(formData.contentForSheet(), nullptr);
    QCOMPARE(changed.count(), 3);
}

// The QML engine needs an application object, but no window system, as the components are never
// shown.
QTEST_GUILESS_MAIN(FormDataTest)
#include "tst_formdata.moc"
