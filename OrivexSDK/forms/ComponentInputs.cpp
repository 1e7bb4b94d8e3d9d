/*
 * Reads loosely typed component properties with exact type checks, so a value of the wrong type
 * counts as absent instead of being converted. repliedValue brings both stored forms of an earlier
 * answer to SourceTypeMessage and picks the one for this component, while entryKey and describe
 * derive stable texts for keys and malformed options. The functions keep no state and leave the
 * component unchanged.
 */
#include "forms/ComponentInputs.h"

#include "agentservice/SourceTypeMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>

namespace Orivex::ComponentInputs {

using OrivexService::JSEncodableValue;
using OrivexService::SourceTypeMessage;

namespace {

// Accepts a message object or a map with a text "type"; anything else returns nothing, which makes
// repliedValue give up on the list.
std::optional<SourceTypeMessage> asSourceTypeMessage(const QVariant& item) {
    if (item.metaType() == QMetaType::fromType<SourceTypeMessage>())
        return item.value<SourceTypeMessage>();
    if (item.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = item.toMap();
    const QVariant type = map.value(QStringLiteral("type"));
    if (type.typeId() != QMetaType::QString)
        return std::nullopt;
    std::optional<QString> property;
    const QVariant propertyValue = map.value(QStringLiteral("property"));
    // A "property" that is not a text is treated as absent, so it can match a component that has
    // none.
    if (propertyValue.typeId() == QMetaType::QString)
        property = propertyValue.toString();
    const std::optional<JSEncodableValue> value = JSEncodableValue::from(map.value(QStringLiteral("value")));
    // A missing or unencodable value becomes null, and the message still counts as an answer.
    return SourceTypeMessage(type.toString(), property, value.value_or(JSEncodableValue::null()));
}

} // namespace

std::optional<QString> stringProperty(const QVariantMap& properties, const QString& key) {
    const QVariant value = properties.value(key);
    // An empty text is returned as present; entryKey therefore tests for emptiness itself.
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

std::optional<bool> boolProperty(const QVariantMap& properties, const QString& key) {
    const QVariant value = properties.value(key);
    // The number 1 or the text "true" gives nothing.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

QVariant repliedValue(const OrivexComponent& component) {
    const std::optional<QString> property = stringProperty(component.properties, QStringLiteral("property"));
    const QVariant replied = component.properties.value(QStringLiteral("replied"));
    QVariantList items;
    if (replied.typeId() == QMetaType::QVariantList)
        items = replied.toList();
    else if (replied.metaType() == QMetaType::fromType<QList<SourceTypeMessage>>())
        for (const SourceTypeMessage& message : replied.value<QList<SourceTypeMessage>>())
            items.append(QVariant::fromValue(message));
    else
        return {};
    for (const QVariant& item : items) {
        const std::optional<SourceTypeMessage> message = asSourceTypeMessage(item);
        // A malformed item discards the search only when it stands before the match, since the
        // loop stops at the first match.
        if (!message)
            return {}; // not a list of answers
        // Compares two optionals: absent equals absent, but absent does not equal an empty text.
        if (message->property == property)
            return message->value.value();
    }
    return {};
}

QString entryKey(const OrivexComponent& component, int position) {
    const std::optional<QString> name = stringProperty(component.properties, QStringLiteral("name"));
    if (name && !name->isEmpty())
        return *name;
    if (position < 0 && !component.id.isNull())
        return component.definition + QLatin1Char('#') + component.id.toString(QUuid::WithoutBraces);
    // A negative position with a null id also ends here and is raised to 0, so "marvane/editText"
    // at -1 gives "marvane/editText#0".
    return component.definition + QLatin1Char('#') + QString::number(std::max(position, 0));
}

QString describe(const QVariant& element) {
    if (element.typeId() == QMetaType::QString)
        return element.toString();
    const QJsonValue json = QJsonValue::fromVariant(element);
    // QJsonObject keeps its keys sorted, so maps with equal content give the same text.
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    // Seventeen significant digits keep different doubles apart: 5 gives "5", while 0.1 gives
    // "0.10000000000000001".
    if (json.isDouble())
        return QString::number(json.toDouble(), 'g', 17);
    if (json.isBool())
        return json.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (json.isNull())
        return QStringLiteral("null");
    // QJsonValue holds types such as QUuid as text, so they pass the tests above and take
    // QVariant's own text form.
    return element.toString();
}

} // namespace Orivex::ComponentInputs
