/*
 * Backs one text or number input of a form: it holds the typed text, refuses edits that do not
 * look like a number, and turns the text into an answer entry. fromComponent() builds the model
 * from a component's earlier reply or default. Edits then pass through handleValueChange(), which
 * settles m_value and merges the entry built from it into the form data. The numeric check is
 * looser than the parsers, because half-typed numbers must stay editable; text that passes but
 * does not parse is answered as null.
 */
#include "forms/EditTextModels.h"

#include "forms/ComponentInputs.h"

#include <cerrno>
#include <cstdlib>

namespace Orivex {

using OrivexService::JSEncodableValue;
using OrivexService::SourceTypeMessage;

const QRegularExpression& numericInputPattern() {
    // Every part is optional, so the empty text, "-" and "." pass while someone is still typing.
    // The lookahead refuses extra leading zeros: "007" and "-007" fail, "0" and "0.5" pass.
    // Exponents and a leading "+" do not match.
    static const QRegularExpression pattern(QStringLiteral("^-?(?!0\\d+$)(0|[1-9]\\d*)?((\\.)?\\d*)$"));
    return pattern;
}

bool isNumericInput(const QString& text) {
    return numericInputPattern().isValid() && numericInputPattern().match(text).hasMatch();
}

namespace {

// strtod in the C locale over the whole text; no leading white space or NUL.
std::optional<double> readDouble(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    const QChar first = text.front();
    if (first == QLatin1Char(' ') || first == QLatin1Char('\t') || first == QLatin1Char('\n') ||
        first == QLatin1Char('\v') || first == QLatin1Char('\f') || first == QLatin1Char('\r') ||
        first.isNull())
        return std::nullopt;
    for (const QChar c : text) {
        // Must run before toLatin1(), which cannot represent characters beyond Latin-1.
        if (c.unicode() > 0x7f || c.isNull())
            return std::nullopt;
    }
    const QByteArray bytes = text.toLatin1();
    bool ok = false;
    // QByteArray::toDouble reads in the C locale like strtod and refuses
    // trailing garbage; it also accepts leading/trailing white space, which
    // the checks above and below exclude.
    const double value = bytes.toDouble(&ok);
    if (!ok || QChar(text.back()).isSpace())
        return std::nullopt;
    return value;
}

std::optional<qint64> readInteger(const QString& text) {
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')))
        start = 1;
    // Empty text or a lone sign has no digits to read.
    if (start >= text.size())
        return std::nullopt;
    // toLongLong() ignores surrounding white space, so the digits are checked here first. It still
    // fails on overflow, such as 9223372036854775808.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

KestrinEditTextViewModel::KestrinEditTextViewModel(std::optional<QString> label, QString value,
                                                   std::optional<QString> name_,
                                                   std::optional<QString> esType_,
                                                   std::optional<QString> esProperty_, InputType inputType,
                                                   QObject* parent)
    : QObject(parent)
    , name(std::move(name_))
    , esType(std::move(esType_))
    , esProperty(std::move(esProperty_))
    , m_label(std::move(label))
    , m_value(std::move(value))
    , m_inputType(inputType) {}

void KestrinEditTextViewModel::setValue(const QString& value) {
    // Emits even when the text is unchanged, so handleValueChange() compares before calling.
    m_value = value;
    Q_EMIT valueChanged();
}

FormDataEntries KestrinEditTextViewModel::formDataEntries(const QString& text) const {
    // An entry needs both its key and record type; a missing esProperty is passed on as it is.
    if (!name || !esType)
        return {};
    std::optional<JSEncodableValue> answer;
    if (m_inputType == InputType::Text) {
        // Text is answered verbatim, even when empty. For numbers the point picks the type: "2.5"
        // becomes a double, "25" an integer.
        answer = JSEncodableValue::string(text);
    } else if (text.contains(QLatin1Char('.'))) {
        if (const std::optional<double> number = readDouble(text))
            answer = JSEncodableValue::from(*number);
    } else if (const std::optional<qint64> integer = readInteger(text)) {
        answer = JSEncodableValue::integer(*integer);
    }
    // Unreadable number text such as "" or "-" still yields an entry, holding null, rather than no
    // entry.
    return {{*name, SourceTypeMessage(*esType, esProperty, answer.value_or(JSEncodableValue::null()))}};
}

void KestrinEditTextViewModel::handleValueChange(const QString& previous, const QString& current,
                                                 ChatMessageFormData* formData) {
    if (m_inputType == InputType::Number && current != previous) {
        // Changing "12" to "12a" falls back to "12", and that is what gets written below.
        const QString accepted = isNumericInput(current) ? current : previous;
        if (accepted != m_value)
            setValue(accepted);
    }
    if (formData)
        formData->mergeEntries(toVariantEntries(formDataEntries(m_value)));
}

void OrivexEditTextViewModel::writeEntry(ChatMessageFormData* formData) const {
    if (formData)
        formData->mergeEntries(toVariantEntries(formDataEntries()));
}

OrivexEditTextViewModel* OrivexEditTextViewModel::fromComponent(const OrivexComponent& component,
                                                                int position, QObject* parent) {
    using namespace ComponentInputs;
    const QVariantMap& properties = component.properties;
    const bool number = component.definition == QLatin1String("marvane/inputNumber");
    QString initial;
    const QVariant replied = repliedValue(component);
    // A string reply wins over the "value" property even when it is empty.
    if (replied.typeId() == QMetaType::QString)
        initial = replied.toString();
    else
        initial = stringProperty(properties, QStringLiteral("value")).value_or(QString());
    // A number input never starts with text its own edit check would refuse.
    if (number && !isNumericInput(initial))
        initial.clear();
    return new OrivexEditTextViewModel(stringProperty(properties, QStringLiteral("label")), initial,
                                       entryKey(component, position),
                                       stringProperty(properties, QStringLiteral("esType")),
                                       stringProperty(properties, QStringLiteral("property")),
                                       number ? InputType::Number : InputType::Text, parent);
}

} // namespace Orivex
