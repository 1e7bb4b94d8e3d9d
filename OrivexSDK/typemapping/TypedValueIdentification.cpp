#include "typemapping/FlarionTypeIdentifier.h"
#include "typemapping/TypedValues.h"

#include <QRegularExpression>
#include <QStringView>
#include <algorithm>
#include <cstdint>

namespace Orivex {

namespace {

struct Patterns {
    QRegularExpression recordId{QStringLiteral("^[a-zA-Z0-9]{15}$|^[a-zA-Z0-9]{18}$")};
    QRegularExpression dateTimeWithOffset{QStringLiteral(
        "^[0-9]{4}-(?:0[1-9]|1[0-2])-(?:0[1-9]|[1-2][0-9]|3[0-1])T(?:[0-1][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]"
        "(?:\\.[0-9]{3})?[-+][0-2][0-9][0-5][0-9]$")};
    QRegularExpression utcDateTime{QStringLiteral(
        "^[0-9]{4}-(?:0[1-9]|1[0-2])-(?:0[1-9]|[1-2][0-9]|3[0-1])T(?:[0-1][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]"
        "(?:\\.[0-9]+)?Z$")};
    QRegularExpression date{QStringLiteral("^[0-9]{4}-(?:0[1-9]|1[0-2])-(?:0[1-9]|[1-2][0-9]|3[0-1])$")};
    QRegularExpression time{QStringLiteral("^(?:[0-1][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9](?:\\.[0-9]{3})?Z$")};
    QRegularExpression htmlTag{QStringLiteral("<[^>]+>")};
    QRegularExpression markdownHeading{QStringLiteral("^#{1,6}\\s+")};
    QRegularExpression markdownBold{QStringLiteral("\\*\\*[^*]+\\*\\*")};
    QRegularExpression markdownItalic{QStringLiteral("\\*[^*]+\\*")};
    QRegularExpression markdownLink{QStringLiteral("\\[[^\\]]*\\]\\([^\\)]*\\)")};
};

const Patterns& patterns() {
    static const Patterns compiled;
    return compiled;
}

bool found(const QRegularExpression& pattern, const QString& text) {
    return pattern.match(text).hasMatch();
}

// What one pass over a text finds: whether it holds a surrogate code unit,
// and which of the characters that the searching patterns need it holds.
enum Holds : unsigned {
    kSurrogate = 1u << 0,
    kAngle = 1u << 1,
    kStar = 1u << 2,
    kBracket = 1u << 3,
};

unsigned holdsOf(QStringView text) {
    const char16_t* const units = text.utf16();
    const qsizetype size = text.size();
    // Branch-free blocks the compiler turns into vector code; a text that
    // holds every character stops early.
    constexpr qsizetype kBlock = 512;
    constexpr unsigned kAll = kSurrogate | kAngle | kStar | kBracket;
    unsigned holds = 0;
    for (qsizetype start = 0; start < size && holds != kAll; start += kBlock) {
        const qsizetype end = std::min(size, start + kBlock);
        // 16-bit flags keep the vector lanes as wide as the text's units.
        std::uint16_t surrogate = 0, angle = 0, star = 0, bracket = 0;
        for (qsizetype i = start; i < end; ++i) {
            const std::uint16_t unit = units[i];
            surrogate |= std::uint16_t((unit & 0xf800u) == 0xd800u);
            angle |= std::uint16_t(unit == u'<');
            star |= std::uint16_t(unit == u'*');
            bracket |= std::uint16_t(unit == u'[');
        }
        holds |= (surrogate ? kSurrogate : 0u) | (angle ? kAngle : 0u) | (star ? kStar : 0u) |
                 (bracket ? kBracket : 0u);
    }
    return holds;
}

// A text searched for several patterns. The matcher checks that a text is
// well-formed UTF-16 before each search unless told it is; a text without a
// surrogate is, and one with a surrogate is checked once here. A search
// whose pattern needs a character the text does not hold is not run: for a
// long streamed text one pass costs less than the searches.
class Subject {
public:
    explicit Subject(const QString& text)
        : m_text(text)
        , m_holds(holdsOf(text))
        , m_options(!(m_holds & kSurrogate) || text.isValidUtf16()
                        ? QRegularExpression::DontCheckSubjectStringMatchOption
                        : QRegularExpression::NoMatchOption) {}

    // `needs`: the characters (Holds) without which `pattern` cannot match.
    bool has(const QRegularExpression& pattern, unsigned needs = 0) const {
        if ((m_holds & needs) != needs)
            return false;
        return pattern.match(m_text, 0, QRegularExpression::NormalMatch, m_options).hasMatch();
    }

private:
    const QString& m_text;
    unsigned m_holds;
    QRegularExpression::MatchOptions m_options;
};

bool hasMarkdown(const Subject& subject) {
    const Patterns& p = patterns();
    return subject.has(p.markdownHeading) || subject.has(p.markdownBold, kStar) ||
           subject.has(p.markdownItalic, kStar) || subject.has(p.markdownLink, kBracket);
}

} // namespace

QString FlarionTypeIdentifier::identifyType(const QString& fieldName, const QVariant& value) const {
    using namespace TypedValues;
    if (isAbsent(value))
        return QStringLiteral("flarion__textType");
    if (isMap(value)) {
        const QVariantMap map = value.toMap();
        const QVariant kObjectInfo = map.value(QStringLiteral("kObjectInfo"));
        if (isMap(kObjectInfo) && isString(kObjectInfo.toMap().value(QStringLiteral("apiName"))))
            return QStringLiteral("flarion__recordInfoType");
        if (isString(map.value(QStringLiteral("apiName"))))
            return QStringLiteral("flarion__kObjectInfoType");
        if (isEmailObject(map))
            return QStringLiteral("flarion__emailType");
        if (isDateTimeObject(map))
            return QStringLiteral("flarion__dateTimeType");
        return QStringLiteral("flarion__objectType");
    }
    if (isList(value))
        return QStringLiteral("flarion__listType");
    if (isString(value))
        return stringType(value.toString());
    // A number converts to a boolean too, but prints as 0 or 1 only when it
    // is one of those; only a real boolean reaches this branch.
    if (isBool(value))
        return QStringLiteral("flarion__booleanType");
    if (isNumber(value))
        return numberType(value);
    return typeFromFieldName(fieldName);
}

bool FlarionTypeIdentifier::isEmailObject(const QVariantMap& map) const {
    using namespace TypedValues;
    const QVariant recipient = map.value(QStringLiteral("recipientId"));
    return isString(recipient) && isString(map.value(QStringLiteral("subject"))) &&
           isString(map.value(QStringLiteral("body"))) && found(patterns().recordId, recipient.toString());
}

bool FlarionTypeIdentifier::isDateTimeObject(const QVariantMap& map) const {
    const QVariant dateTime = map.value(QStringLiteral("dateTime"));
    return TypedValues::isString(dateTime) && found(patterns().utcDateTime, dateTime.toString());
}

QString FlarionTypeIdentifier::stringType(const QString& text) const {
    const Patterns& p = patterns();
    const Subject subject(text);
    if (subject.has(p.recordId))
        return QStringLiteral("flarion__recordIdType");
    if (subject.has(p.dateTimeWithOffset))
        return QStringLiteral("flarion__dateTimeStringType");
    if (subject.has(p.utcDateTime))
        return QStringLiteral("flarion__dateTimeType");
    if (subject.has(p.date))
        return QStringLiteral("flarion__dateType");
    if (subject.has(p.time))
        return QStringLiteral("flarion_timeType");
    if (subject.has(p.htmlTag, kAngle))
        return QStringLiteral("flarion__richTextType");
    if (hasMarkdown(subject))
        return QStringLiteral("flarion__markdownTextType");
    return QStringLiteral("flarion__textType");
}

bool FlarionTypeIdentifier::isMarkdown(const QString& text) const {
    return hasMarkdown(Subject(text));
}

QString FlarionTypeIdentifier::numberType(const QVariant& number) const {
    if (TypedValues::isIntegerKind(number))
        return QStringLiteral("flarion__integerType");
    return TypedValues::exactInteger(number.toDouble()) ? QStringLiteral("flarion__integerType")
                                                        : QStringLiteral("flarion__numberType");
}

QString FlarionTypeIdentifier::typeFromFieldName(const QString& fieldName) const {
    const QString name = fieldName.toLower();
    auto has = [&name](const char* fragment) { return name.contains(QLatin1String(fragment)); };
    if (has("date") && !has("time"))
        return QStringLiteral("flarion__dateType");
    if (has("time") && !has("date"))
        return QStringLiteral("flarion_timeType");
    if (has("createddate") || has("modifieddate"))
        return QStringLiteral("flarion__dateTimeStringType");
    if (has("lastactivitydate"))
        return QStringLiteral("flarion__dateTimeStringType");
    if (has("description") || has("comments") || has("notes"))
        return QStringLiteral("flarion__richTextType");
    if (has("markdown") || has("readme"))
        return QStringLiteral("flarion__markdownTextType");
    return QStringLiteral("flarion__textType");
}

} // namespace Orivex
