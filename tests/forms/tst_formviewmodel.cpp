/*
 * Drives the form view model from validation to the end of a submission. validateAndSubmit checks
 * the fields, stops at the first failure and records its text in fieldErrors; otherwise it stores
 * the answers as entries named _message_ plus the field name in ChatMessageFormData and awaits the
 * onSubmit hook. A pre-chat form is then flagged and dismissed, while a secure form stays in the
 * submitting state. Tests either wait for the whole task with awaitTask or call submit, which
 * returns while the hook is still running. The running flag sits in the form data and the error
 * texts in the model.
 */
#include "FormsTestKit.h"
#include "core/OriVexLocalization.h"
#include "forms/ChatMessageFormData.h"
#include "forms/FormFieldRules.h"
#include "forms/OrivexFormViewModel.h"
#include "support/Await.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Orivex;
using namespace OrivexService;

namespace {
QString loc(const char* key) {
    return OriVexLocalization::localized(QString::fromLatin1(key));
}

// Builds a form from a type and its fields and leaves the rest at the defaults. The list order is
// the form order, which validation follows and which can differ from the display order.
ZorbForm form(ZorbFormType type, QList<ZorbFormField> fields) {
    ZorbForm result;
    result.type = type;
    result.fields = std::move(fields);
    return result;
}
} // namespace

class FormViewModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validationRules_data();
    void validationRules();
    void firstFailingFieldInFormOrder();
    void answerEntries();
    void preChatPlaceholderEntry();
    void preChatSubmission();
    void secureSubmission();
    void failedValidationChangesNothingElse();
    void secondSubmitReplacesAnswerEntries();
    void tapsWhileSubmittingAreIgnored();
    void sortedFieldsAndFocus();
    void multiSelectHelpers();
};

// Each row describes one field and one value. An invalid value means that the data has no entry
// for the field, and a maximum length of 0 means no limit.
void FormViewModelTest::validationRules_data() {
    QTest::addColumn<ZorbFormFieldType>("type");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("error"); // empty: passes

    const QString required = loc("QX_FORM_VALIDATION_ERROR");
    const QString maxFive =
        OriVexLocalization::localizedStringWithFormat(QStringLiteral("QX_FORM_MAX_LENGTH_ERROR"), 5);
    using T = ZorbFormFieldType;
    // Hidden fields are skipped, even when they are required and have no value.
    QTest::newRow("hidden required without value") << T::text << true << true << 0 << QVariant() << QString();
    QTest::newRow("required missing") << T::text << true << false << 0 << QVariant() << required;
    // Spaces and tabs alone do not fill a required field, and neither does the no-break space in
    // the next row.
    QTest::newRow("required only spaces")
        << T::text << true << false << 0 << QVariant(QStringLiteral(" \t ")) << required;
    QTest::newRow("required no-break space")
        << T::text << true << false << 0 << QVariant(QString(QChar(0x00A0))) << required;
    // A line break is not among the ignored characters, so the value counts as present and fails
    // later, at the number rule. Using QString::trimmed() for the check would strip it and change
    // the message to the required one.
    QTest::newRow("required line break goes on")
        << T::number << true << false << 0 << QVariant(QStringLiteral("\n")) << loc("QX_FORM_NUMBER_ERROR");
    // Only text fills a required field; the number 42 is treated as missing.
    QTest::newRow("required number value is missing")
        << T::text << true << false << 0 << QVariant(42) << required;
    QTest::newRow("optional empty number")
        << T::number << false << false << 0 << QVariant(QString()) << QString();
    QTest::newRow("optional number 12a")
        << T::number << false << false << 0 << QVariant(QStringLiteral("12a")) << loc("QX_FORM_NUMBER_ERROR");
    // The limit itself is still allowed: five letters pass at 5 and six fail.
    QTest::newRow("five letters") << T::text << false << false << 5 << QVariant(QStringLiteral("abcde"))
                                  << QString();
    QTest::newRow("six letters") << T::text << false << false << 5 << QVariant(QStringLiteral("abcdef"))
                                 << maxFive;
    // Five letters with an accent each are 10 UTF-16 units but 5 characters, so they just fit.
    QTest::newRow("combining accents count once")
        << T::text << false << false << 5
        << QVariant(QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301")) << QString();
    // The skin tone belongs to the thumb before it. Three surrogate pairs, 6 units, thus make 2
    // characters and fit a limit of 2.
    QTest::newRow("emoji count once")
        << T::text << false << false << 2 << QVariant(QString::fromUtf8("\U0001F44D\U0001F3FD\U0001F600"))
        << QString();
    // "abc" breaks both the limit of 2 and the number rule. The length is checked first, so its
    // message is the one reported.
    QTest::newRow("length before type rule")
        << T::number << false << false << 2 << QVariant(QStringLiteral("abc"))
        << OriVexLocalization::localizedStringWithFormat(QStringLiteral("QX_FORM_MAX_LENGTH_ERROR"), 2);
    QTest::newRow("bad email") << T::email << true << false << 0 << QVariant(QStringLiteral("ada"))
                               << loc("QX_FORM_EMAIL_ERROR");
}

void FormViewModelTest::validationRules() {
    QFETCH(ZorbFormFieldType, type);
    QFETCH(bool, required);
    QFETCH(bool, hidden);
    QFETCH(int, maxLength);
    QFETCH(QVariant, value);
    QFETCH(QString, error);

    ZorbFormField field = makeField(QStringLiteral("F"), type, 0, required);
    field.isHidden = hidden;
    field.maxLength = maxLength;
    OrivexFormViewModel model(form(ZorbFormType::secure, {field}), QStringLiteral("form-1"));
    QVariantMap data;
    // A row without a value leaves the key out instead of storing an invalid variant.
    if (value.isValid())
        data.insert(QStringLiteral("F"), value);
    try {
        // validate returns normally for good data and throws for the first failing field. If an
        // error was expected but nothing is thrown, the next line fails and prints the missing
        // text.
        model.validate(data);
        QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("expected: ") + error));
    } catch (const OrivexFormValidationError& failure) {
        QCOMPARE(failure.fieldName(), QStringLiteral("F"));
        // This also catches a row that should pass but throws, because its expected text is empty
        // and the description is not.
        QCOMPARE(failure.localizedDescription(), error);
    }
}

// Shows which field is reported when several fail. A is required and has no value either, but
// checking stops at B, so the first run records one error.
void FormViewModelTest::firstFailingFieldInFormOrder() {
    // Form order, not display order: B is listed first although sorted last.
    ZorbFormField a = makeField(QStringLiteral("A"), ZorbFormFieldType::text, 1, true);
    ZorbFormField b = makeField(QStringLiteral("B"), ZorbFormFieldType::email, 9, true);
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    // The memory logger keeps the messages, so the test can check that a failure is logged at info
    // level with the text the user sees.
    OrivexFormViewModel model(form(ZorbFormType::preChat, {b, a}), QStringLiteral("f"), {}, logger);
    ChatMessageFormData data;
    data.setValue(QStringLiteral("B"), QStringLiteral("nope"));
    awaitTask(model.validateAndSubmit(&data));
    QCOMPARE(model.fieldErrors().keys(), QStringList{QStringLiteral("B")});
    QCOMPARE(model.fieldErrors().value(QStringLiteral("B")), loc("QX_FORM_EMAIL_ERROR"));
    QVERIFY(logger->contains(QStringLiteral("Form validation failed: ") + loc("QX_FORM_EMAIL_ERROR"),
                             Kestrin::LogLevel::info));
    QCOMPARE(model.firstErrorIdentifier(), QStringLiteral("B-id"));

    // B is valid now, so checking gets past it and stops at the missing A.
    data.setValue(QStringLiteral("B"), QStringLiteral("ada@example.com"));
    awaitTask(model.validateAndSubmit(&data));
    // B's stale entry stays until the view removes it; A's is added.
    QCOMPARE(model.fieldErrors().keys(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // Both fields have an entry now, and A is named although B comes first in the form order.
    QCOMPARE(model.firstErrorIdentifier(), QStringLiteral("A-id"));
    model.removeFieldError(QStringLiteral("B"));
    QCOMPARE(model.fieldErrors().keys(), QStringList{QStringLiteral("A")});
}

// Five values go in and four entries come out, because a value that already is a SourceTypeMessage
// is not wrapped again. Age and Agreed are not fields of this form, yet they get entries too: the
// data decides what is sent, not the field list.
void FormViewModelTest::answerEntries() {
    ZorbFormField phone = makeField(QStringLiteral("Phone"), ZorbFormFieldType::phone);
    // The prefix is joined to the front of the text: "+1" and "5551234" give "+15551234".
    phone.prefixText = QStringLiteral("+1");
    ZorbFormField name = makeField(QStringLiteral("Name"), ZorbFormFieldType::text);
    // An empty prefix must leave the text as it is.
    name.prefixText = QString();
    OrivexFormViewModel model(form(ZorbFormType::secure, {phone, name}), QStringLiteral("f"));
    const QVariantMap entries =
        model.answerEntries({{QStringLiteral("Phone"), QStringLiteral("5551234")},
                             {QStringLiteral("Name"), QStringLiteral("Ada")},
                             {QStringLiteral("Age"), 36},
                             {QStringLiteral("Agreed"), true},
                             {QStringLiteral("other"), QVariant::fromValue(SourceTypeMessage())}});
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entryAt(entries, QStringLiteral("_message_Phone")),
             SourceTypeMessage(SourceTypeMessage::secureFormType(), QStringLiteral("Phone"),
                               JSEncodableValue::string(QStringLiteral("+15551234"))));
    QCOMPARE(entryAt(entries, QStringLiteral("_message_Name")).value,
             JSEncodableValue::string(QStringLiteral("Ada")));
    QCOMPARE(entryAt(entries, QStringLiteral("_message_Age")).value.numberValue(),
             std::optional<double>(36.0));
    // A bool can be read as a number, with true giving 1.
    QCOMPARE(entryAt(entries, QStringLiteral("_message_Agreed")).value.numberValue(),
             std::optional<double>(1.0));

    // A number stored under a prefixed field gets no prefix.
    const QVariantMap numeric = model.answerEntries({{QStringLiteral("Phone"), 5551234}});
    QCOMPARE(entryAt(numeric, QStringLiteral("_message_Phone")).value.numberValue(),
             std::optional<double>(5551234.0));
}

// When nothing was entered, a pre-chat form still yields one placeholder entry, and the unfilled
// field A gets none. As soon as a value is there, its own entry is made.
void FormViewModelTest::preChatPlaceholderEntry() {
    OrivexFormViewModel preChat(
        form(ZorbFormType::preChat, {makeField(QStringLiteral("A"), ZorbFormFieldType::text)}),
        QStringLiteral("f"));
    const QVariantMap entries = preChat.answerEntries({});
    QCOMPARE(entries.keys(), QStringList{QStringLiteral("_message_placeholder")});
    QCOMPARE(entryAt(entries, QStringLiteral("_message_placeholder")),
             SourceTypeMessage(QStringLiteral("preChat"), QStringLiteral("placeholder"),
                               JSEncodableValue::string({})));
    const QVariantMap typed = preChat.answerEntries({{QStringLiteral("A"), QStringLiteral("x")}});
    QCOMPARE(entryAt(typed, QStringLiteral("_message_A")).type, SourceTypeMessage::preChatFormType());

    // The placeholder is for pre-chat forms only; an empty secure form yields no entries.
    OrivexFormViewModel secure(form(ZorbFormType::secure, {}), QStringLiteral("f"));
    QVERIFY(secure.answerEntries({}).isEmpty());
}

// Follows a pre-chat form through a whole submission. The hooks all write to one list, so their
// order is part of the check.
void FormViewModelTest::preChatSubmission() {
    OrivexFormViewModel model(form(ZorbFormType::preChat, {makeField(QStringLiteral("FirstName"),
                                                                     ZorbFormFieldType::text, 0, true)}),
                              QStringLiteral("pre"));
    ChatMessageFormData data;
    QStringList calls;
    data.onDisplayRefreshNeeded = [&] { calls.append(QStringLiteral("refresh")); };
    // The lambda is a coroutine, and its captures live in the lambda itself, not in the running
    // task. It is stored in data, which outlives the awaited task, so the references stay valid.
    data.onSubmit = [&]() -> QCoro::Task<> {
        // Reads the data at the moment of submitting: one message and the flag already set.
        // Storing the entries or setting the flag after the hook would change this text.
        calls.append(QStringLiteral("submit:") + QString::number(data.sourceTypeMessages().size()) +
                     (data.isPreChatFormSubmitted() ? QStringLiteral(":flagged") : QString()));
        co_return;
    };
    data.onDismissModal = [&](std::function<void()> completion) {
        // A pre-chat form is dismissed without a completion, unlike dismissAfterSuccess, which
        // passes one to reset the state.
        calls.append(completion ? QStringLiteral("dismiss+completion") : QStringLiteral("dismiss"));
    };
    data.setValue(QStringLiteral("FirstName"), QStringLiteral("Ada"));
    // Plants an old error to show that a successful validation clears it.
    model.setFieldErrors({{QStringLiteral("FirstName"), QStringLiteral("old")}});

    awaitTask(model.validateAndSubmit(&data));
    QVERIFY(model.fieldErrors().isEmpty());
    // The single refresh comes from setting the submitted flag. Assigning a submission state would
    // add another one, and the state is in fact still untouched below.
    QCOMPARE(calls, (QStringList{QStringLiteral("refresh"), QStringLiteral("submit:1:flagged"),
                                 QStringLiteral("dismiss")}));
    QVERIFY(data.isPreChatFormSubmitted());
    QCOMPARE(data.submissionState(), FormSubmissionState::notSubmitted());
    // The typed value stays beside its answer entry, so the form can still show it.
    QCOMPARE(data.stringValue(QStringLiteral("FirstName")), QStringLiteral("Ada"));
    QCOMPARE(entryAt(data.data(), QStringLiteral("_message_FirstName")).value,
             JSEncodableValue::string(QStringLiteral("Ada")));
    // The running flag must be given back at the end, or the next submission would be refused.
    QVERIFY(!data.submissionRunning());
}

// A secure form takes another path: the old server errors are cleared and the state is set to
// submitting before the hook runs.
void FormViewModelTest::secureSubmission() {
    OrivexFormViewModel model(form(ZorbFormType::secure, {}), QStringLiteral("sec"));
    ChatMessageFormData data;
    data.setIsSecureForm(true);
    data.setServerErrors({QStringLiteral("server said no")});
    bool dismissed = false;
    bool checkedBeforeSubmit = false;
    data.onDismissModal = [&](std::function<void()>) { dismissed = true; };
    data.onSubmit = [&]() -> QCoro::Task<> {
        // The values are captured inside the hook because looking at them afterwards would not
        // prove that they were set in time.
        checkedBeforeSubmit =
            data.serverErrors().isEmpty() && data.submissionState() == FormSubmissionState::submitting();
        co_return;
    };
    awaitTask(model.validateAndSubmit(&data));
    QVERIFY(checkedBeforeSubmit);
    // The end of the hook is not the end of a secure submission. The form stays open and
    // submitting until an update from the server settles the result.
    QVERIFY(!dismissed);
    QVERIFY(!data.isPreChatFormSubmitted());
    QCOMPARE(data.submissionState(), FormSubmissionState::submitting());
    QVERIFY(data.sourceTypeMessages().isEmpty());
}

// A failed validation must leave no trace in the form data: no answer entries, no placeholder, no
// submitted flag and no call to the hook. The only effect is one change of the error map.
void FormViewModelTest::failedValidationChangesNothingElse() {
    OrivexFormViewModel model(
        form(ZorbFormType::preChat, {makeField(QStringLiteral("A"), ZorbFormFieldType::text, 0, true)}),
        QStringLiteral("f"));
    ChatMessageFormData data;
    int submits = 0;
    data.onSubmit = [&]() -> QCoro::Task<> {
        ++submits;
        co_return;
    };
    QSignalSpy errorsChanged(&model, &OrivexFormViewModel::fieldErrorsChanged);
    awaitTask(model.validateAndSubmit(&data));
    QCOMPARE(submits, 0);
    QVERIFY(data.data().isEmpty());
    QVERIFY(!data.isPreChatFormSubmitted());
    QCOMPARE(errorsChanged.count(), 1);
    QCOMPARE(model.fieldErrorsVariant().value(QStringLiteral("A")).toString(),
             loc("QX_FORM_VALIDATION_ERROR"));
}

// The second run finds the entry of the first one in the data. It must be passed over as input and
// overwritten under the same key; otherwise old answers would pile up and be sent again.
void FormViewModelTest::secondSubmitReplacesAnswerEntries() {
    OrivexFormViewModel model(
        form(ZorbFormType::secure, {makeField(QStringLiteral("A"), ZorbFormFieldType::text)}),
        QStringLiteral("f"));
    ChatMessageFormData data;
    data.setValue(QStringLiteral("A"), QStringLiteral("one"));
    awaitTask(model.validateAndSubmit(&data));
    data.setValue(QStringLiteral("A"), QStringLiteral("two"));
    awaitTask(model.validateAndSubmit(&data));
    QCOMPARE(data.sourceTypeMessages().size(), 1);
    QCOMPARE(entryAt(data.data(), QStringLiteral("_message_A")).value,
             JSEncodableValue::string(QStringLiteral("two")));
}

void FormViewModelTest::tapsWhileSubmittingAreIgnored() {
    OrivexFormViewModel model(form(ZorbFormType::preChat, {}), QStringLiteral("f"));
    ChatMessageFormData data;
    // The gate holds the hook's task open until release, which keeps the first submission running
    // for as long as the test needs.
    SubmitGate gate;
    data.onSubmit = [&gate]() { return gate.wait(); };
    int dismissals = 0;
    data.onDismissModal = [&](std::function<void()>) { ++dismissals; };

    // submit returns as soon as the hook is waiting, so the running state can be seen from
    // outside.
    model.submit(&data);
    QCOMPARE(gate.started, 1);
    QVERIFY(model.submitting());
    model.submit(&data); // double tap while the first submission runs
    model.submit(&data);
    QCOMPARE(gate.started, 1);

    gate.release();
    // The rest of the submission may finish in a later turn of the event loop, so the check
    // repeats while events are processed.
    QTRY_COMPARE(dismissals, 1);
    QVERIFY(!model.submitting());
    QCOMPARE(gate.finished, 1);

    model.submit(&data); // a later tap goes through again
    // The hook starts again, which shows that the block ended with the first submission.
    QCOMPARE(gate.started, 2);
    gate.release();
    QTRY_COMPARE(dismissals, 2);
}

// Display order goes by the order number, and equal numbers keep the form order. B and C both have
// 1 and A has 2, so the result is B, C, A; an unstable sort could swap the first two.
void FormViewModelTest::sortedFieldsAndFocus() {
    ZorbFormField a = makeField(QStringLiteral("A"), ZorbFormFieldType::text, 2);
    ZorbFormField b = makeField(QStringLiteral("B"), ZorbFormFieldType::checkbox, 1);
    ZorbFormField c = makeField(QStringLiteral("C"), ZorbFormFieldType::number, 1);
    OrivexFormViewModel model(form(ZorbFormType::preChat, {a, b, c}), QStringLiteral("f"));
    QStringList order;
    for (const ZorbFormField& field : model.sortedFields())
        order.append(field.name);
    QCOMPARE(order, (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    // B is displayed first, but a checkbox takes no initial focus, so it goes to the number field
    // C.
    QCOMPARE(model.initialFocusIdentifier(), QStringLiteral("C-id"));
    QCOMPARE(model.sortedFieldsVariant().first().toMap().value(QStringLiteral("control")).toString(),
             QStringLiteral("checkbox"));

    OrivexFormViewModel noFocus(
        form(ZorbFormType::preChat, {makeField(QStringLiteral("U"), ZorbFormFieldType::url),
                                     makeField(QStringLiteral("D"), ZorbFormFieldType::datePicker)}),
        QStringLiteral("f"));
    // Neither a url nor a date field is chosen for the initial focus, which leaves the identifier
    // empty.
    QCOMPARE(noFocus.initialFocusIdentifier(), QString());
    QVERIFY(!noFocus.hasRequiredField());

    ZorbFormField hiddenRequired = makeField(QStringLiteral("H"), ZorbFormFieldType::text, 0, true);
    hiddenRequired.isHidden = true;
    OrivexFormViewModel note(form(ZorbFormType::preChat, {hiddenRequired}), QStringLiteral("f"));
    // A hidden required field counts here, although validation skips it. The two checks answer
    // different questions and must not be merged.
    QVERIFY(note.hasRequiredField());
}

// Several selected values are kept in one comma-separated text. Reading it trims the parts and
// drops empty ones, so " a , b,," means a and b.
void FormViewModelTest::multiSelectHelpers() {
    OrivexFormViewModel model(form(ZorbFormType::preChat, {}), QStringLiteral("f"));
    QCOMPARE(model.selectedValues(QStringLiteral(" a , b,,")),
             (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // A value that is not yet selected is added at the end, and the text is written back in its
    // tidy form.
    QCOMPARE(model.toggledSelection(QStringLiteral(" a , b,,"), QStringLiteral("c")),
             QStringLiteral("a,b,c"));
    QCOMPARE(model.toggledSelection(QStringLiteral("a,b,c"), QStringLiteral("a")), QStringLiteral("b,c"));
    // One toggle removes one occurrence, so a doubled value is still selected afterwards.
    QCOMPARE(model.toggledSelection(QStringLiteral("a,a"), QStringLiteral("a")), QStringLiteral("a"));
    // Removing the last value gives an empty text.
    QCOMPARE(model.toggledSelection(QStringLiteral("a"), QStringLiteral("a")), QString());
}

// The application object also supplies the event processing that QTRY_COMPARE depends on.
QTEST_GUILESS_MAIN(FormViewModelTest)
#include "tst_formviewmodel.moc"
