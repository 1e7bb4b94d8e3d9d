/*
 * Checks the models behind text and number inputs: which texts pass as numeric, which value a text
 * gives in the form data, how refused typing is undone, and how a model is built from a
 * component's properties. Typed text goes into the model first and is then reported as a change,
 * which either writes an entry or restores the previous text. When building from a component, the
 * tests follow two results: the key the answer is stored under and the text the field starts with.
 */
#include "FormsTestKit.h"
#include "forms/EditTextModels.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Orivex;
using namespace OrivexService;

namespace {
// Each call makes a new random id, so a test that depends on the id has to keep the component and
// reuse it.
OrivexComponent component(const QString& definition, QVariantMap properties) {
    return OrivexComponent{QUuid::createUuid(), definition, std::move(properties), {}};
}
} // namespace

// There is no cleanup slot here, so a test that changes the default locale has to restore it
// itself.
class EditTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numericPattern_data();
    void numericPattern();
    void numberEntries_data();
    void numberEntries();
    void textEntries();
    void noKeyOrTypeNoEntry();
    void numberFilterPutsBackPreviousText();
    void twoUnnamedInputsKeepBothAnswers();
    void initialTextFromComponent();
    void repliedNonTextFallsBackToValue_data();
    void repliedNonTextFallsBackToValue();
};

void EditTextTest::numericPattern_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    // Unfinished input such as "-" or "12." must pass, or nobody could type on to "-.5" or "12.5".
    // The empty text also passes, which allows clearing the field, and it gets a row name of its
    // own.
    for (const char* ok : {"", "-", "0", "-0", "12", "12.", ".5", "-.5", "0.25", "10.007"})
        QTest::newRow(ok[0] ? ok : "empty") << QString::fromLatin1(ok) << true;
    // A single zero before the point is fine, but extra leading zeros are not, nor are a second
    // point, a plus sign, an exponent, spaces or letters.
    for (const char* bad : {"007", "00", "01.5", "1.2.3", "+1", "1e5", " 1", "1a"})
        QTest::newRow(bad) << QString::fromLatin1(bad) << false;
}

void EditTextTest::numericPattern() {
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(isNumericInput(text), numeric);
}

void EditTextTest::numberEntries_data() {
    QTest::addColumn<QString>("text");
    // The type inside the variant matters too: a qint64 makes numberEntries check the exact
    // integer as well, while a double is compared as a double only.
    QTest::addColumn<QVariant>("expected"); // invalid: null
    QTest::newRow("integer") << QStringLiteral("12") << QVariant(qint64(12));
    QTest::newRow("double") << QStringLiteral("12.5") << QVariant(12.5);
    // The point makes this a double row, though the value is whole.
    QTest::newRow("trailing point") << QStringLiteral("12.") << QVariant(12.0);
    QTest::newRow("leading point") << QStringLiteral(".5") << QVariant(0.5);
    QTest::newRow("minus zero") << QStringLiteral("-0") << QVariant(qint64(0));
    // The plus sign fails isNumericInput but is still read as a number here, so the typing filter
    // and the conversion follow different rules.
    QTest::newRow("plus seven") << QStringLiteral("+7") << QVariant(qint64(7));
    QTest::newRow("negative double") << QStringLiteral("-3.25") << QVariant(-3.25);
    QTest::newRow("empty") << QString() << QVariant();
    // This passes the typing filter as unfinished input, yet holds no number, so the entry's value
    // is null.
    QTest::newRow("lone minus") << QStringLiteral("-") << QVariant();
    QTest::newRow("lone point") << QStringLiteral(".") << QVariant();
    // This is 2^63, one more than a qint64 can hold. The result is null and not a rounded double.
    QTest::newRow("above int64") << QStringLiteral("9223372036854775808") << QVariant();
    // The largest qint64 must come through exactly, which a conversion by way of double would not
    // manage.
    QTest::newRow("int64 max") << QStringLiteral("9223372036854775807")
                               << QVariant(qint64(9223372036854775807LL));
    // The space is not trimmed, so the whole text fails to read as a number.
    QTest::newRow("leading space double") << QStringLiteral(" 1.5") << QVariant();
}

void EditTextTest::numberEntries() {
    QFETCH(QString, text);
    // In German the point groups digits, so a reading that followed the locale would handle "12.5"
    // differently.
    QFETCH(QVariant, expected);
    // A locale whose decimal separator is a comma must not change the reading.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    KestrinEditTextViewModel model(std::nullopt, QString(), QStringLiteral("amount"), QStringLiteral("Quote"),
                                   QStringLiteral("Amount"), KestrinEditTextViewModel::InputType::Number);
    // The text is passed in as an argument; the model itself was built with an empty one.
    const FormDataEntries entries = model.formDataEntries(text);
    // The locale is restored before the first check, because a failing check returns at once and
    // would leave German set for later tests.
    QLocale::setDefault(QLocale::c());
    // Unreadable text still yields one entry, with a null value, and does not drop the field from
    // the form data.
    QCOMPARE(entries.size(), 1);
    const SourceTypeMessage entry = entries.value(QStringLiteral("amount"));
    QCOMPARE(entry.type, QStringLiteral("Quote"));
    QCOMPARE(entry.property, std::optional<QString>(QStringLiteral("Amount")));
    if (!expected.isValid()) {
        QVERIFY(entry.value.isNull());
    } else {
        QVERIFY(entry.value.isNumber());
        // QCOMPARE on doubles allows a small relative difference, so this alone would not notice a
        // large integer that is off by one.
        QCOMPARE(*entry.value.numberValue(), expected.toDouble());
        // The second check reads the JSON value as an integer, which catches a lost last digit in
        // the int64 max row.
        if (expected.typeId() == QMetaType::LongLong)
            QCOMPARE(entry.value.json().toInteger(), expected.toLongLong());
    }
}

void EditTextTest::textEntries() {
    KestrinEditTextViewModel model(QStringLiteral("Name"), QString(), QStringLiteral("n"),
                                   QStringLiteral("Contact"), std::nullopt,
                                   KestrinEditTextViewModel::InputType::Text);
    // For a text input, empty text is an empty string and not null as it is for a number input. A
    // property that was not given stays unset in the entry.
    const SourceTypeMessage empty = model.formDataEntries(QString()).value(QStringLiteral("n"));
    QCOMPARE(empty.value, JSEncodableValue::string(QString()));
    QCOMPARE(empty.property, std::nullopt);
    // Digits in a text input stay a string, so the input type decides the kind of value, not the
    // look of the text.
    QCOMPARE(model.formDataEntries(QStringLiteral("12")).value(QStringLiteral("n")).value,
             JSEncodableValue::string(QStringLiteral("12")));
}

void EditTextTest::noKeyOrTypeNoEntry() {
    // Without a name there is no key to store the answer under, so no entry is made.
    KestrinEditTextViewModel noName(std::nullopt, QString(), std::nullopt, QStringLiteral("T"), std::nullopt,
                                    KestrinEditTextViewModel::InputType::Text);
    QVERIFY(noName.formDataEntries(QStringLiteral("x")).isEmpty());
    // A missing type has the same effect, even with a name and a valid number.
    KestrinEditTextViewModel noType(std::nullopt, QString(), QStringLiteral("n"), std::nullopt, std::nullopt,
                                    KestrinEditTextViewModel::InputType::Number);
    QVERIFY(noType.formDataEntries(QStringLiteral("1")).isEmpty());
    ChatMessageFormData data;
    // The change handler follows the same rule and leaves the form data empty.
    noType.handleValueChange(QString(), QStringLiteral("1"), &data);
    QVERIFY(data.data().isEmpty());
}

void EditTextTest::numberFilterPutsBackPreviousText() {
    OrivexEditTextViewModel model(std::nullopt, QString(), QStringLiteral("n"), QStringLiteral("T"),
                                  std::nullopt, KestrinEditTextViewModel::InputType::Number);
    ChatMessageFormData data;
    QString previous;
    // Typed one character at a time, the way the view reports changes.
    for (const QString& typed : {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("12."),
                                 QStringLiteral("12.5"), QStringLiteral("12.5a"), QStringLiteral("12.5.")}) {
        // The order matters: the model already holds the new text when the handler runs, and the
        // handler puts the previous text back if the new one is refused.
        model.setValue(typed);
        model.handleValueChange(previous, typed, &data);
        // The previous text is read from the model, not from what was typed. After "12.5a" is
        // refused the model holds "12.5" again, and that is what "12.5." is then compared with and
        // reverted to.
        previous = model.value();
    }
    QCOMPARE(model.value(), QStringLiteral("12.5"));
    // The refused texts did not disturb the entry, which still holds the last accepted number.
    QCOMPARE(*entryAt(data.data(), QStringLiteral("n")).value.numberValue(), 12.5);

    // A whole text replaced in one step is filtered in the same way as single characters.
    model.setValue(QStringLiteral("007"));
    model.handleValueChange(QStringLiteral("12.5"), QStringLiteral("007"), &data);
    QCOMPARE(model.value(), QStringLiteral("12.5"));

    model.setValue(QString()); // the clear button
    // Empty text is accepted, so it is not reverted, and the earlier 12.5 in the form data is
    // replaced by null.
    model.handleValueChange(QStringLiteral("12.5"), QString(), &data);
    QVERIFY(entryAt(data.data(), QStringLiteral("n")).value.isNull());
}

void EditTextTest::twoUnnamedInputsKeepBothAnswers() {
    const QVariantMap props{{QStringLiteral("esType"), QStringLiteral("Case")},
                            {QStringLiteral("property"), QStringLiteral("Subject")}};
    // The two components share definition and type and have no name; they differ in the property
    // alone.
    QVariantMap second = props;
    second.insert(QStringLiteral("property"), QStringLiteral("Description"));
    // The last argument is the position in the form. The caller owns the returned model, hence the
    // unique_ptr.
    std::unique_ptr<OrivexEditTextViewModel> first(
        OrivexEditTextViewModel::fromComponent(component(QStringLiteral("marvane/editText"), props), 0));
    std::unique_ptr<OrivexEditTextViewModel> other(
        OrivexEditTextViewModel::fromComponent(component(QStringLiteral("marvane/editText"), second), 1));
    // With equal names the second answer would overwrite the first, and one of the two entries
    // counted below would be missing.
    QVERIFY(first->name != other->name);

    ChatMessageFormData data;
    first->setValue(QStringLiteral("Printer"));
    first->writeEntry(&data);
    other->setValue(QStringLiteral("It jams"));
    other->writeEntry(&data);
    QCOMPARE(data.sourceTypeMessages().size(), 2);

    // The same component rebuilt at the same position writes under the same key.
    std::unique_ptr<OrivexEditTextViewModel> rebuilt(
        OrivexEditTextViewModel::fromComponent(component(QStringLiteral("marvane/editText"), props), 0));
    QCOMPARE(rebuilt->name, first->name);

    // Without a position the component's id keys it, also stable per component.
    const OrivexComponent byId = component(QStringLiteral("marvane/editText"), props);
    // A position of -1 means none is known. The key is then the definition, a "#" and the
    // component's id without braces, so both models built from this one component agree.
    std::unique_ptr<OrivexEditTextViewModel> idKeyed(OrivexEditTextViewModel::fromComponent(byId, -1));
    std::unique_ptr<OrivexEditTextViewModel> idKeyedAgain(OrivexEditTextViewModel::fromComponent(byId, -1));
    QCOMPARE(idKeyed->name, std::optional<QString>(QStringLiteral("marvane/editText#") +
                                                   byId.id.toString(QUuid::WithoutBraces)));
    QCOMPARE(idKeyedAgain->name, idKeyed->name);

    QVariantMap named = props;
    // A name given in the properties is used as it is, and position 3 plays no part.
    named.insert(QStringLiteral("name"), QStringLiteral("subject"));
    std::unique_ptr<OrivexEditTextViewModel> withName(
        OrivexEditTextViewModel::fromComponent(component(QStringLiteral("marvane/editText"), named), 3));
    QCOMPARE(withName->name, std::optional<QString>(QStringLiteral("subject")));
}

void EditTextTest::initialTextFromComponent() {
    // The type and property match those of the component below, which is how this reply belongs to
    // the field.
    const SourceTypeMessage replied(QStringLiteral("Quote"), QStringLiteral("Amount"),
                                    JSEncodableValue::string(QStringLiteral("42")));
    QVariantMap props{{QStringLiteral("label"), QStringLiteral("Amount")},
                      {QStringLiteral("value"), QStringLiteral("7")},
                      {QStringLiteral("esType"), QStringLiteral("Quote")},
                      {QStringLiteral("property"), QStringLiteral("Amount")},
                      {QStringLiteral("replied"), QVariantList{QVariant::fromValue(replied)}}};
    // Both a reply and an own value are present, and the reply wins: the field starts with "42"
    // and not "7".
    std::unique_ptr<OrivexEditTextViewModel> fromReplied(
        OrivexEditTextViewModel::fromComponent(component(QStringLiteral("marvane/inputNumber"), props), 0));
    QCOMPARE(fromReplied->value(), QStringLiteral("42"));
    QCOMPARE(fromReplied->inputType(), KestrinEditTextViewModel::InputType::Number);
    QCOMPARE(fromReplied->labelText(), QStringLiteral("Amount"));

    props.remove(QStringLiteral("replied"));
    // With the reply gone the own value is used, but "007" fails the numeric check, so the number
    // field starts empty.
    props.insert(QStringLiteral("value"), QStringLiteral("007"));
    std::unique_ptr<OrivexEditTextViewModel> notNumeric(
        OrivexEditTextViewModel::fromComponent(component(QStringLiteral("marvane/inputNumber"), props), 0));
    QCOMPARE(notNumeric->value(), QString());
    // The same properties under the text definition keep "007", since text inputs are not
    // filtered.
    std::unique_ptr<OrivexEditTextViewModel> text(
        OrivexEditTextViewModel::fromComponent(component(QStringLiteral("marvane/editText"), props), 0));
    QCOMPARE(text->value(), QStringLiteral("007"));
    QCOMPARE(text->inputType(), KestrinEditTextViewModel::InputType::Text);
}

void EditTextTest::repliedNonTextFallsBackToValue_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("expected");
    QTest::newRow("edit text") << QStringLiteral("marvane/editText") << QStringLiteral("draft");
    // This row needs a numeric text: "draft" would be refused by a number field, and the fallback
    // could not be seen.
    QTest::newRow("input number") << QStringLiteral("marvane/inputNumber") << QStringLiteral("12.5");
}

// A reply that is not text (here a number) does not start the field; its
// own "value" does.
void EditTextTest::repliedNonTextFallsBackToValue() {
    QFETCH(QString, definition);
    QFETCH(QString, expected);
    // Type and property match the component, so the numeric value is the one reason for this reply
    // to be passed over.
    const SourceTypeMessage replied(QStringLiteral("Quote"), QStringLiteral("Amount"),
                                    JSEncodableValue::number(42));
    const QVariantMap props{{QStringLiteral("value"), expected},
                            {QStringLiteral("esType"), QStringLiteral("Quote")},
                            {QStringLiteral("property"), QStringLiteral("Amount")},
                            {QStringLiteral("replied"), QVariantList{QVariant::fromValue(replied)}}};
    std::unique_ptr<OrivexEditTextViewModel> model(
        OrivexEditTextViewModel::fromComponent(component(definition, props), 0));
    // A result of "42" would mean the number had been turned into text, and an empty one that the
    // fallback was skipped.
    QCOMPARE(model->value(), expected);
}

// No display is needed, since the models are driven directly without a view.
QTEST_GUILESS_MAIN(EditTextTest)
#include "tst_edittext.moc"
