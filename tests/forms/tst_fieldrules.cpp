/*
 * Checks the rules that judge a typed form value and describe its input field, along with the
 * helpers for yes/no choices and feedback buttons. A slot ending in _data fills a table, and Qt
 * Test then runs the slot of the same name once per row, fetching the columns by name. The other
 * slots build a field with makeField, change one property and compare the answers directly. The
 * rule functions get everything they need as arguments and the test class has no data members, so
 * the slots can run alone or in any order. Expected texts go through the same localization lookup
 * as the rules instead of being spelled out.
 */
#include "FormsTestKit.h"
#include "core/OriVexLocalization.h"
#include "forms/ChoiceHelpers.h"
#include "forms/FormFieldRules.h"

#include <QtTest>

using namespace Orivex;
using namespace OrivexService;

namespace {
// Returns the localized text for a key, so a comparison holds whatever the wording is. The key is
// read as Latin-1, which is enough for the plain ASCII keys used here.
QString loc(const char* key) {
    return OriVexLocalization::localized(QString::fromLatin1(key));
}
} // namespace

// Qt Test finds the tests through the private slots, so a new test has to be declared here as well
// as defined. A table slot must keep the exact name of its test plus _data, or the test runs
// without its rows.
class FieldRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validate_data();
    void validate();
    void contentTypeSelectsRule_data();
    void contentTypeSelectsRule();
    void inputTraits();
    void placeholderFromLabel();
    void graphemes_data();
    void graphemes();
    void yesNo_data();
    void yesNo();
    void feedbackButtons();
};

// Column names and types have to match the QFETCH lines in validate(), and the values of a row
// must be streamed in column order; a mismatch shows up only when the test runs.
void FieldRulesTest::validate_data() {
    QTest::addColumn<ZorbFormFieldType>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("valid");

    using T = ZorbFormFieldType;
    // An empty value passes although the number pattern asks for at least one digit. Whether a
    // value must be present is a separate question, which the form view model answers for required
    // fields.
    QTest::newRow("empty number") << T::number << QString() << true;
    QTest::newRow("number 42") << T::number << QStringLiteral("42") << true;
    // The number rule takes digits and nothing else, so a decimal point, a sign, an inner space or
    // a trailing letter fails, even though the keyboard chosen for the field is the decimal pad.
    QTest::newRow("number 12.5") << T::number << QStringLiteral("12.5") << false;
    QTest::newRow("number -5") << T::number << QStringLiteral("-5") << false;
    QTest::newRow("number 4 2") << T::number << QStringLiteral("4 2") << false;
    QTest::newRow("number 12a") << T::number << QStringLiteral("12a") << false;
    // U+0661 and U+0662 are the Arabic-Indic digits one and two. They must pass, so digit matching
    // has to know Unicode digits; by default \d in QRegularExpression matches ASCII digits alone.
    QTest::newRow("number arabic-indic digits") << T::number << QString::fromUtf8("\u0661\u0662") << true;
    // A date value needs the day, the time and a zone, where the zone may be Z or a numeric
    // offset. The day alone fails.
    QTest::newRow("date with zone") << T::datePicker << QStringLiteral("2026-03-04T09:30:00Z") << true;
    QTest::newRow("date with offset") << T::datePicker << QStringLiteral("2026-03-04T09:30:00+01:00") << true;
    QTest::newRow("date alone") << T::datePicker << QStringLiteral("2026-03-04") << false;
    // Fractional seconds are refused, so a value written with milliseconds would not pass even
    // though it is otherwise complete.
    QTest::newRow("date with fraction")
        << T::datePicker << QStringLiteral("2026-03-04T09:30:00.000Z") << false;
    // 30 February has the right shape but is no real day, so matching the layout alone is not
    // enough to pass this row.
    QTest::newRow("date impossible day") << T::datePicker << QStringLiteral("2026-02-30T09:30:00Z") << false;
    QTest::newRow("email bare name") << T::email << QStringLiteral("ada") << false;
    QTest::newRow("email host without dot") << T::email << QStringLiteral("ada@example") << false;
    QTest::newRow("email plain") << T::email << QStringLiteral("ada@example.com") << true;
    // The address is searched for inside the text, so words around it do no harm. The url rule
    // below is stricter.
    QTest::newRow("email among words") << T::email << QStringLiteral("write to ada@example.com soon") << true;
    // The phone rule accepts 6 to 20 digits, both ends included. These rows sit on either side of
    // each bound: 5 fails, 6 passes, 20 passes, 21 fails.
    QTest::newRow("phone five digits") << T::phone << QStringLiteral("12345") << false;
    QTest::newRow("phone six digits") << T::phone << QStringLiteral("123456") << true;
    QTest::newRow("phone twenty digits") << T::phone << QStringLiteral("12345678901234567890") << true;
    QTest::newRow("phone twenty-one digits") << T::phone << QStringLiteral("123456789012345678901") << false;
    // Characters other than digits are left out of the count. Here 1, 555, 123 and 45 give 1 + 3 +
    // 3 + 2 = 9 digits, which lies within the range.
    QTest::newRow("phone punctuation ignored") << T::phone << QStringLiteral("+1 (555) 123-45 ext") << true;
    QTest::newRow("url whole") << T::url << QStringLiteral("https://example.com/path?q=1") << true;
    // A host starting with www is accepted without a scheme, whereas a plain word such as hello is
    // not.
    QTest::newRow("url bare host") << T::url << QStringLiteral("www.example.com") << true;
    // The link has to cover the whole value. A word after it or a second link makes the value
    // invalid, although a link is found in both cases.
    QTest::newRow("url and a word") << T::url << QStringLiteral("https://example.com word") << false;
    QTest::newRow("url twice") << T::url << QStringLiteral("https://a.com https://b.com") << false;
    QTest::newRow("url plain word") << T::url << QStringLiteral("hello") << false;
    // This type and the ones below have no format rule of their own, so text that would fail as a
    // number or an address passes.
    QTest::newRow("text anything") << T::text << QStringLiteral("12a @@") << true;
    QTest::newRow("textArea anything") << T::textArea << QStringLiteral("line\nline") << true;
    QTest::newRow("checkbox anything") << T::checkbox << QStringLiteral("maybe") << true;
    QTest::newRow("choiceList anything") << T::choiceList << QStringLiteral("x") << true;
}

void FieldRulesTest::validate() {
    QFETCH(ZorbFormFieldType, type);
    QFETCH(QString, value);
    QFETCH(bool, valid);
    QCOMPARE(FormFieldRules::validate(makeField(QStringLiteral("f"), type), value), valid);
}

// A plain text field borrows the rule named by its content type. The failing values would pass in
// a text field without one; "12", for instance, has two digits where a phone number needs six.
void FieldRulesTest::contentTypeSelectsRule_data() {
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("text as email") << QStringLiteral("emailAddress") << QStringLiteral("nope") << false;
    QTest::newRow("text as phone") << QStringLiteral("telephoneNumber") << QStringLiteral("12") << false;
    QTest::newRow("text as url") << QStringLiteral("URL") << QStringLiteral("a b") << false;
    QTest::newRow("text as url valid") << QStringLiteral("URL") << QStringLiteral("http://x.org") << true;
}

void FieldRulesTest::contentTypeSelectsRule() {
    QFETCH(QString, contentType);
    QFETCH(QString, value);
    QFETCH(bool, valid);
    ZorbFormField field = makeField(QStringLiteral("f"), ZorbFormFieldType::text);
    field.textContentType = contentType;
    QCOMPARE(FormFieldRules::validate(field, value), valid);

    // A number field keeps its own rule whatever its content type.
    ZorbFormField number = makeField(QStringLiteral("n"), ZorbFormFieldType::number);
    number.textContentType = QStringLiteral("emailAddress");
    // 42 is no email address, so this passes only if the number rule was applied and the content
    // type was left aside.
    QVERIFY(FormFieldRules::validate(number, QStringLiteral("42")));
}

void FieldRulesTest::inputTraits() {
    ZorbFormField email = makeField(QStringLiteral("e"), ZorbFormFieldType::email);
    QCOMPARE(FormFieldRules::uiKeyboardType(email), QStringLiteral("emailAddress"));
    QCOMPARE(FormFieldRules::uiTextContentType(email),
             std::optional<QString>(QStringLiteral("emailAddress")));
    QCOMPARE(FormFieldRules::textInputAutocapitalization(email), QStringLiteral("never"));
    QCOMPARE(FormFieldRules::validationMessage(email), loc("QX_FORM_EMAIL_ERROR"));
    // A keyboard type set on the field wins over the one derived from the field type.
    email.keyboardType = QStringLiteral("default");
    QCOMPARE(FormFieldRules::uiKeyboardType(email), QStringLiteral("default"));

    const ZorbFormField date = makeField(QStringLiteral("d"), ZorbFormFieldType::datePicker);
    QCOMPARE(FormFieldRules::uiTextContentType(date), std::optional<QString>(QStringLiteral("birthdate")));
    const ZorbFormField checkbox = makeField(QStringLiteral("c"), ZorbFormFieldType::checkbox);
    // A checkbox has no placeholder at all, which is std::nullopt and differs from the empty
    // placeholder at the end of this test.
    QCOMPARE(FormFieldRules::fallbackPlaceholder(checkbox), std::nullopt);
    // A type without a message of its own falls back to the general validation text.
    QCOMPARE(FormFieldRules::validationMessage(checkbox), loc("QX_FORM_VALIDATION_ERROR"));
    const ZorbFormField number = makeField(QStringLiteral("n"), ZorbFormFieldType::number);
    QCOMPARE(FormFieldRules::uiKeyboardType(number), QStringLiteral("decimalPad"));
    // The pattern is anchored at both ends, in line with the rows above where 12a and 4 2 fail.
    // The checkbox, which accepts anything, has no pattern.
    QCOMPARE(FormFieldRules::validationPattern(number), std::optional<QString>(QStringLiteral("^\\d+$")));
    QCOMPARE(FormFieldRules::validationPattern(checkbox), std::nullopt);
    QCOMPARE(FormFieldRules::textInputAutocapitalization(
                 makeField(QStringLiteral("t"), ZorbFormFieldType::textArea)),
             QStringLiteral("sentences"));

    ZorbFormField withEmptyPlaceholder = makeField(QStringLiteral("t"), ZorbFormFieldType::text);
    withEmptyPlaceholder.placeholder = QString();
    // A placeholder that is set is returned as it stands, even when empty. The result holds a
    // value, so a caller testing has_value() sees a difference from the checkbox case.
    QCOMPARE(FormFieldRules::fallbackPlaceholder(withEmptyPlaceholder), std::optional<QString>(QString()));
}

// Without a placeholder of its own, the field gets one from its label: "First Name" is lowercased
// to "first name" and put into the localized format.
void FieldRulesTest::placeholderFromLabel() {
    ZorbFormField field = makeField(QStringLiteral("FirstName"), ZorbFormFieldType::text);
    field.label = QStringLiteral("First Name");
    QCOMPARE(FormFieldRules::fallbackPlaceholder(field).value_or(QString()),
             OriVexLocalization::localizedStringWithFormat(QStringLiteral("QX_FORM_PLACEHOLDER"),
                                                           QStringLiteral("first name")));
    // The comparison above would also hold if both sides lost the argument. This line makes sure
    // that the label really ends up in the text.
    QVERIFY(FormFieldRules::fallbackPlaceholder(field)->contains(QStringLiteral("first name")));
}

// Lengths are counted in characters as a reader sees them, not in the UTF-16 units that
// QString::size() returns. Each row gives the text, its count, a limit and what is left after
// cutting to that limit.
void FieldRulesTest::graphemes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("truncated");
    QTest::newRow("ascii") << QStringLiteral("abcdefgh") << 8 << 5 << QStringLiteral("abcde");
    // A limit of 0 means no limit, so all 8 letters stay.
    QTest::newRow("no limit") << QStringLiteral("abcdefgh") << 8 << 0 << QStringLiteral("abcdefgh");
    // An e followed by U+0301 is two units but one character. The text has 6 units and counts as
    // 3; a limit of 2 keeps 4 units, so no accent is cut from its letter.
    QTest::newRow("combining accent")
        << QString::fromUtf8("e\u0301e\u0301e\u0301") << 3 << 2 << QString::fromUtf8("e\u0301e\u0301");
    // Each emoji is a surrogate pair, so 5 units count as 3 characters. Cutting at one unit would
    // leave half a pair; the limit of 1 must keep both halves.
    QTest::newRow("emoji pairs") << QString::fromUtf8("\U0001F600\U0001F600x") << 3 << 1
                                 << QString::fromUtf8("\U0001F600");
    // Two regional indicator symbols together form one flag. That makes 4 units for the flag and 1
    // for the exclamation mark, counted as 2 characters, and the flag stays whole at a limit of 1.
    QTest::newRow("flag sequence") << QString::fromUtf8("\U0001F1E9\U0001F1EA!") << 2 << 1
                                   << QString::fromUtf8("\U0001F1E9\U0001F1EA");
    QTest::newRow("empty") << QString() << 0 << 3 << QString();
}

void FieldRulesTest::graphemes() {
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, limit);
    QFETCH(QString, truncated);
    QCOMPARE(FormFieldRules::characterCount(text), count);
    QCOMPARE(FormFieldRules::truncateToMaxLength(text, limit), truncated);
}

// The indexes point at the option expected from yesOption and noOption, with -1 for none. They are
// separate from isYesNo, since a list can hold a yes and a no without being a yes/no choice.
void FieldRulesTest::yesNo_data() {
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("isYesNo");
    QTest::addColumn<int>("yesIndex");
    QTest::addColumn<int>("noIndex");
    QTest::newRow("capitals") << QStringList{QStringLiteral("YES"), QStringLiteral("No")} << true << 0 << 1;
    // The third option rules out a yes/no choice, yet the yes and the no in the list are still
    // found.
    QTest::newRow("three options") << QStringList{QStringLiteral("yes"), QStringLiteral("no"),
                                                  QStringLiteral("maybe")}
                                   << false << 0 << 1;
    // Upper and lower case count as the same word, so both options mean yes. The first one is
    // returned and there is no no.
    QTest::newRow("two yes") << QStringList{QStringLiteral("yes"), QStringLiteral("Yes")} << false << 0 << -1;
    // The two words have to belong together. "true" is found as a yes and "no" as a no, but they
    // come from different pairs, so this is no yes/no choice.
    QTest::newRow("mixed pair") << QStringList{QStringLiteral("true"), QStringLiteral("no")} << false << 0
                                << 1;
    // The order of the options is free: 0 is the no at index 0 and 1 is the yes at index 1.
    QTest::newRow("digits") << QStringList{QStringLiteral("0"), QStringLiteral("1")} << true << 1 << 0;
    // Labels are not trimmed before the comparison, so the leading space hides the yes.
    QTest::newRow("leading space") << QStringList{QStringLiteral(" yes"), QStringLiteral("no")} << false << -1
                                   << 1;
}

void FieldRulesTest::yesNo() {
    QFETCH(QStringList, labels);
    QFETCH(bool, isYesNo);
    QFETCH(int, yesIndex);
    QFETCH(int, noIndex);
    QList<ZorbFormFieldOption> list;
    // The value gets a suffix that makes it differ from the label, so an option can be recognized
    // by its label only.
    for (const QString& label : labels)
        list.append({label, label + QStringLiteral("-v")});
    QCOMPARE(isYesNoChoice(list), isYesNo);
    QCOMPARE(yesOption(list).has_value(), yesIndex >= 0);
    // The index is used only when an option is expected, because list.at(-1) would be out of
    // range.
    if (yesIndex >= 0)
        QCOMPARE(*yesOption(list), list.at(yesIndex));
    QCOMPARE(noOption(list).has_value(), noIndex >= 0);
    if (noIndex >= 0)
        QCOMPARE(*noOption(list), list.at(noIndex));
}

// The second argument picks the button: true is the dislike button and false the like button. A
// button is shown as selected when the state matches it, which changes its color, background and
// accessibility label together.
void FieldRulesTest::feedbackButtons() {
    // The state is positive, so the dislike button is the one not selected: grey icon, no
    // background and the plain label.
    const FeedbackButtonIcon dislikeWhenPositive = feedbackButtonIcon(OrivexFeedbackState::Positive, true);
    QCOMPARE(dislikeWhenPositive.glyph, QStringLiteral("utilityDislike"));
    QCOMPARE(dislikeWhenPositive.color, QColor(QStringLiteral("#747474")));
    QCOMPARE(dislikeWhenPositive.size, 20);
    QCOMPARE(feedbackButtonBackground(OrivexFeedbackState::Positive, true), std::nullopt);
    QCOMPARE(feedbackButtonAccessibilityLabel(OrivexFeedbackState::Positive, true),
             loc("QX_ACCESSIBILITY_RESPONSE_BAD"));

    QCOMPARE(feedbackButtonIcon(OrivexFeedbackState::Negative, true).color,
             QColor(QStringLiteral("#EA001E")));
    QCOMPARE(feedbackButtonBackground(OrivexFeedbackState::Negative, true),
             QColor(QStringLiteral("#FEF1EE")));
    QCOMPARE(feedbackButtonAccessibilityLabel(OrivexFeedbackState::Negative, true),
             loc("QX_ACCESSIBILITY_RESPONSE_BAD_SELECTED"));
    QCOMPARE(feedbackButtonIcon(OrivexFeedbackState::Positive, false).color,
             QColor(QStringLiteral("#2E844A")));
    QCOMPARE(feedbackButtonIcon(OrivexFeedbackState::Positive, false).glyph, QStringLiteral("utilityLike"));
    QCOMPARE(feedbackButtonBackground(OrivexFeedbackState::Positive, false),
             QColor(QStringLiteral("#EBF7E6")));
    // With no feedback given yet, the like button has its unselected label.
    QCOMPARE(feedbackButtonAccessibilityLabel(OrivexFeedbackState::None, false),
             loc("QX_ACCESSIBILITY_RESPONSE_GOOD"));

    QList<OrivexFeedbackState> calls;
    const FeedbackHandler handler = [&](OrivexFeedbackState state) { calls.append(state); };
    callFeedbackHandlerPositive(handler);
    callFeedbackHandlerNegative(handler);
    // An empty handler must be accepted. It adds nothing, so the list below holds just the two
    // calls made before it, in order.
    callFeedbackHandlerNegative({});
    QCOMPARE(calls,
             (QList<OrivexFeedbackState>{OrivexFeedbackState::Positive, OrivexFeedbackState::Negative}));
}

// Runs under a core application without a window system, which is enough since QColor is a plain
// value type. The moc include after it is needed because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(FieldRulesTest)
#include "tst_fieldrules.moc"
