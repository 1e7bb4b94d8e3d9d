#include "typemapping/FlarionTypeIdentifier.h"
#include "typemapping/TypedValues.h"

#include <QRegularExpression>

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

// A text searched for several patterns: the matcher checks that a text is
// well-formed UTF-16 before each search unless told it is, which for a long
// streamed text costs more than the searches; it is checked once here.
class Subject {
public:
    explicit Subject(const QString& text)
        : m_text(text)
        , m_options(text.isValidUtf16() ? QRegularExpression::DontCheckSubjectStringMatchOption
                                        : QRegularExpression::NoMatchOption) {}

    bool has(const QRegularExpression& pattern) const {
        return pattern.match(m_text, 0, QRegularExpression::NormalMatch, m_options).hasMatch();
    }

private:
    const QString& m_text;
    QRegularExpression::MatchOptions m_options;
};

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
    if (subject.has(p.htmlTag))
        return QStringLiteral("flarion__richTextType");
    if (subject.has(p.markdownHeading) || subject.has(p.markdownBold) || subject.has(p.markdownItalic) ||
        subject.has(p.markdownLink))
        return QStringLiteral("flarion__markdownTextType");
    return QStringLiteral("flarion__textType");
}

bool FlarionTypeIdentifier::isMarkdown(const QString& text) const {
    const Patterns& p = patterns();
    const Subject subject(text);
    return subject.has(p.markdownHeading) || subject.has(p.markdownBold) || subject.has(p.markdownItalic) ||
           subject.has(p.markdownLink);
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
