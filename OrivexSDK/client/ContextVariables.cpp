/*
 * Builds text variables from optional strings and condenses a conversation's page-context
 * variables into one line. getPageContextValue() looks up a fixed table of names in the given list
 * and passes each value it finds through render(), which chooses the text form by the type held in
 * the QVariant. Nothing is kept between calls except that constant table.
 */
#include "client/ContextVariables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace Orivex {

namespace {

QString render(const QVariant& value) {
    if (!value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        break;
    }
    // Lists and maps: their compact JSON text.
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    // Reached by types with neither a case above nor a JSON array or object form, such as a plain
    // int.
    return value.toString();
}

} // namespace

std::optional<OrivexService::OrivexVariable> textContextVariable(QLatin1String name,
                                                                 const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return OrivexService::OrivexVariable(QString(name), QStringLiteral("Text"),
                                         OrivexService::JSEncodableValue::string(*text));
}

QString PageContextHelper::getPageContextValue(const QList<OrivexService::OrivexVariable>& variables) {
    static const QLatin1String order[] = {ContextVariables::appName, ContextVariables::objectApiName,
                                          ContextVariables::pageType, ContextVariables::recordId};
    QStringList entries;
    // Walking the names instead of the variables fixes the output order: currentRecordId 5
    // followed by currentAppName Sales gives "currentAppName: Sales | currentRecordId: 5".
    for (const QLatin1String name : order) {
        const auto found =
            std::find_if(variables.cbegin(), variables.cend(),
                         [name](const OrivexService::OrivexVariable& v) { return v.name == name; });
        if (found == variables.cend())
            continue;
        const QString value = found->value ? render(found->value->value()) : QString();
        entries.append(QString(name) + QStringLiteral(": ") + value);
    }
    return entries.join(QStringLiteral(" | "));
}

} // namespace Orivex
