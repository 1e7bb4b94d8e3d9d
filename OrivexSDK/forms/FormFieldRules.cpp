/*
 * Turns one form field into what its text input needs and decides whether a typed value is
 * acceptable. For placeholder, keyboard and content type, a setting on the field itself wins over
 * the default derived from its type. The input hints are then built from the resulting keyboard
 * name and the capitalisation rule. validate() settles some types directly and lets the content
 * type choose the matcher for the rest. The two length helpers work on grapheme clusters, not
 * UTF-16 units. Nothing is kept between calls except the compiled patterns, which are static
 * locals.
 */
#include "forms/FormFieldRules.h"

#include "core/OriVexLocalization.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace Orivex::FormFieldRules {

using OrivexService::ZorbFormField;
using OrivexService::ZorbFormFieldType;

namespace {

QString localizedText(const char* key) {
    return OriVexLocalization::localized(QString::fromLatin1(key));
}

bool hasContentType(const ZorbFormField& field, const char* type) {
    return field.textContentType && *field.textContentType == QLatin1String(type);
}

// Decimal digits of any script, anchored at both ends ("$" also before a final
// line break, as the platform's engine does).
bool isDigitsOnly(const QString& value) {
    // Without the Unicode option \d would match 0 to 9 alone. Signs, points and spaces are
    // refused, so "12" passes while "-3" and "12.5" do not.
    static const QRegularExpression pattern(QStringLiteral("^\\d+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(value).hasMatch();
}

// An RFC 3339 internet date-time with seconds and a zone, no fraction.
bool isInternetDateTime(const QString& value) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|[+-]\\d{2}:?\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(value);
    if (!match.hasMatch())
        return false;
    // The pattern checks the shape but not the ranges, so QDate and QTime do that:
    // "2024-02-30T10:00:00Z" matches, yet February has no 30th day and the result is false.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    return date.isValid() && time.isValid();
}

bool isEmailLike(const QString& value) {
    static const QRegularExpression pattern(
        QStringLiteral("[a-zA-Z0-9\\+\\.\\_\\%\\-\\+]{1,256}\\@[a-zA-Z0-9][a-zA-Z0-9\\-]{0,64}"
                       "(\\.[a-zA-Z0-9][a-zA-Z0-9\\-]{0,25})+"));
    return pattern.match(value).hasMatch();
}

bool isPhoneLike(const QString& value) {
    int numeric = 0;
    // Converting to UCS-4 lets a digit outside the basic plane count once instead of appearing as
    // two surrogates. Characters that are not numeric are skipped, not refused: "+49 30 1234"
    // counts 8 and passes.
    for (const char32_t codePoint : value.toUcs4()) {
        if (QChar::isNumber(codePoint))
            ++numeric;
    }
    return numeric >= 6 && numeric <= 20;
}

// One link that covers the whole value: a web address with a scheme, a
// "www." host, or a bare host name with a top-level domain, with an optional
// port, path, query and fragment; a mailto: address.
bool isSingleLink(const QString& value) {
    static const QRegularExpression web(
        QStringLiteral("^(?:(?:https?|ftp)://[^\\s/?#:@]+(?:\\.[^\\s/?#:@]+)*"
                       "|(?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\\.)+[A-Za-z]{2,63})"
                       "(?::\\d{1,5})?(?:[/?#][^\\s]*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mail(QStringLiteral("^mailto:[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return web.match(value).hasMatch() || mail.match(value).hasMatch();
}

bool isValidMultiSelect(const ZorbFormField& field, const QString& value) {
    // Without options there is nothing to compare with, so any value is accepted.
    if (!field.options || field.options->isEmpty())
        return true;
    const QStringList items = value.split(QLatin1Char(','));
    // The loop variable is a copy because it is trimmed in place. "a, b" splits into "a" and " b",
    // and the second becomes "b" before the lookup. Empty pieces, as in "a,,b", are skipped, and
    // one unknown item refuses the whole value.
    for (QString item : items) {
        while (!item.isEmpty() && (item.front() == QLatin1Char(' ') || item.front() == QLatin1Char('\t')))
            item.remove(0, 1);
        while (!item.isEmpty() && (item.back() == QLatin1Char(' ') || item.back() == QLatin1Char('\t')))
            item.chop(1);
        if (item.isEmpty())
            continue;
        bool known = false;
        for (const auto& option : *field.options) {
            if (option.value == item) {
                known = true;
                break;
            }
        }
        if (!known)
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> fallbackPlaceholder(const ZorbFormField& field) {
    if (field.placeholder)
        return field.placeholder;
    switch (field.type) {
    case ZorbFormFieldType::text:
    case ZorbFormFieldType::textArea:
        return OriVexLocalization::localizedStringWithFormat(QStringLiteral("QX_FORM_PLACEHOLDER"),
                                                             field.label.toLower());
    case ZorbFormFieldType::email:
        return localizedText("QX_FORM_EMAIL_PLACEHOLDER");
    case ZorbFormFieldType::phone:
        return localizedText("QX_FORM_PHONE_PLACEHOLDER");
    case ZorbFormFieldType::number:
        return localizedText("QX_FORM_NUMBER_PLACEHOLDER");
    case ZorbFormFieldType::url:
        return localizedText("QX_FORM_URL_PLACEHOLDER");
    case ZorbFormFieldType::choiceList:
    case ZorbFormFieldType::multiSelect:
        return localizedText("QX_FORM_CHOICE_PLACEHOLDER");
    case ZorbFormFieldType::datePicker:
        return localizedText("QX_FORM_DATE_PLACEHOLDER");
    case ZorbFormFieldType::checkbox:
        break;
    }
    return std::nullopt;
}

QString uiKeyboardType(const ZorbFormField& field) {
    if (field.keyboardType)
        return *field.keyboardType;
    switch (field.type) {
    case ZorbFormFieldType::email:
        return QStringLiteral("emailAddress");
    case ZorbFormFieldType::phone:
        return QStringLiteral("phonePad");
    case ZorbFormFieldType::number:
        return QStringLiteral("decimalPad");
    case ZorbFormFieldType::url:
        return QStringLiteral("URL");
    default:
        break;
    }
    return QStringLiteral("default");
}

int inputMethodHints(const ZorbFormField& field) {
    // Starting from the resolved name lets the field's own keyboardType override its type here as
    // well. "numberPad" can come from that setting alone, as no type maps to it; a name not listed
    // below adds no keyboard hint.
    const QString keyboard = uiKeyboardType(field);
    Qt::InputMethodHints hints = Qt::ImhNone;
    if (keyboard == QLatin1String("emailAddress"))
        hints = Qt::ImhEmailCharactersOnly;
    else if (keyboard == QLatin1String("phonePad"))
        hints = Qt::ImhDialableCharactersOnly;
    else if (keyboard == QLatin1String("decimalPad") || keyboard == QLatin1String("numberPad"))
        hints = Qt::ImhFormattedNumbersOnly;
    else if (keyboard == QLatin1String("URL"))
        hints = Qt::ImhUrlCharactersOnly;
    // Combined with OR so that the keyboard hint chosen above survives: a number field gets both
    // ImhFormattedNumbersOnly and ImhNoAutoUppercase.
    if (textInputAutocapitalization(field) == QLatin1String("never"))
        hints |= Qt::ImhNoAutoUppercase;
    return static_cast<int>(hints);
}

std::optional<QString> uiTextContentType(const ZorbFormField& field) {
    if (field.textContentType)
        return field.textContentType;
    switch (field.type) {
    case ZorbFormFieldType::email:
        return QStringLiteral("emailAddress");
    case ZorbFormFieldType::phone:
        return QStringLiteral("telephoneNumber");
    case ZorbFormFieldType::datePicker:
        return QStringLiteral("birthdate");
    default:
        break;
    }
    return std::nullopt;
}

QString textInputAutocapitalization(const ZorbFormField& field) {
    if (field.type == ZorbFormFieldType::text || field.type == ZorbFormFieldType::textArea)
        return QStringLiteral("sentences");
    return QStringLiteral("never");
}

QString validationMessage(const ZorbFormField& field) {
    // Chosen by type alone, so a text field that was refused because of its content type gets the
    // general message.
    switch (field.type) {
    case ZorbFormFieldType::email:
        return localizedText("QX_FORM_EMAIL_ERROR");
    case ZorbFormFieldType::phone:
        return localizedText("QX_FORM_PHONE_ERROR");
    case ZorbFormFieldType::number:
        return localizedText("QX_FORM_NUMBER_ERROR");
    case ZorbFormFieldType::url:
        return localizedText("QX_FORM_URL_ERROR");
    case ZorbFormFieldType::datePicker:
        return localizedText("QX_FORM_DATE_ERROR");
    default:
        break;
    }
    return localizedText("QX_FORM_VALIDATION_ERROR");
}

std::optional<QString> validationPattern(const ZorbFormField& field) {
    if (field.type == ZorbFormFieldType::number)
        return QStringLiteral("^\\d+$");
    return std::nullopt;
}

bool validate(const ZorbFormField& field, const QString& value) {
    if (value.isEmpty())
        return true;
    // These three types return before the content type is looked at. The others go on to the
    // checks below, where a plain text field with the content type "emailAddress" is held to the
    // e-mail rule.
    switch (field.type) {
    case ZorbFormFieldType::number:
        return isDigitsOnly(value);
    case ZorbFormFieldType::datePicker:
        return isInternetDateTime(value);
    case ZorbFormFieldType::multiSelect:
        return isValidMultiSelect(field, value);
    default:
        break;
    }
    // The order of these checks decides when type and content type disagree: a phone field whose
    // content type is "emailAddress" is checked as an e-mail address.
    if (field.type == ZorbFormFieldType::email || hasContentType(field, "emailAddress"))
        return isEmailLike(value);
    if (field.type == ZorbFormFieldType::phone || hasContentType(field, "telephoneNumber"))
        return isPhoneLike(value);
    if (field.type == ZorbFormFieldType::url || hasContentType(field, "URL"))
        return isSingleLink(value);
    return true;
}

int characterCount(const QString& text) {
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0, stops at the end of one cluster after another and returns -1 after
    // the last, so the successful steps are the count. An "e" followed by a combining accent is
    // two UTF-16 units but counts as 1.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString truncateToMaxLength(const QString& text, int maxLength) {
    if (maxLength <= 0 || text.isEmpty())
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    // The position is the UTF-16 offset where the current cluster ends, so the cut cannot split a
    // character. With "abc" and a limit of 2 the boundaries are 1 and 2, and "ab" is returned. A
    // shorter text runs into -1 and comes back whole.
    while ((position = finder.toNextBoundary()) != -1) {
        if (++count == maxLength)
            return text.left(position);
    }
    return text;
}

} // namespace Orivex::FormFieldRules
