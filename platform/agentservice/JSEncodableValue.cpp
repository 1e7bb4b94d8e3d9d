/*
 * Converts QVariant trees to QJsonValue and back by recursion. The from method hands its value to
 * toJson, which picks the JSON form by meta-type and leaves generic containers to listToJson and
 * mapToJson; these call toJson again one level deeper. A single element that has no JSON form
 * makes the whole conversion answer nothing, while an absent element becomes null. In the other
 * direction, value rebuilds plain variants through toVariant.
 */
#include "agentservice/JSEncodableValue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <cmath>
#include <limits>

namespace OrivexService {

namespace {

// Declared ahead because it and the two container helpers call each other.
std::optional<QJsonValue> toJson(const QVariant& value, int depth);

std::optional<QJsonValue> listToJson(const QVariantList& list, int depth) {
    QJsonArray array;
    for (const QVariant& element : list) {
        // Inside a container an absent element is written as null.
        if (!element.isValid()) {
            array.append(QJsonValue::Null);
            continue;
        }
        auto json = toJson(element, depth + 1);
        if (!json)
            return std::nullopt;
        array.append(*json);
    }
    return QJsonValue(array);
}

// A template because QVariantMap and QVariantHash offer the same iterator interface. QJsonObject
// keeps its keys sorted, so the arbitrary order of a hash does not show in the result.
template <typename Map> std::optional<QJsonValue> mapToJson(const Map& map, int depth) {
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // This has to be caught before toJson, which refuses an invalid QVariant and would make
        // the whole map fail.
        if (!it.value().isValid()) {
            object.insert(it.key(), QJsonValue::Null);
            continue;
        }
        auto json = toJson(it.value(), depth + 1);
        if (!json)
            return std::nullopt;
        object.insert(it.key(), *json);
    }
    return QJsonValue(object);
}

// Answers the level of the deepest value, with `depth` as the level of `value` itself: starting
// from 0, a number gives 0 and [[1]] gives 2. Returning at the first level past maxDepth bounds
// the recursion and is still enough for the caller to see that the limit is exceeded.
int jsonDepth(const QJsonValue& value, int depth) {
    if (depth > JSEncodableValue::maxDepth)
        return depth;
    int deepest = depth;
    if (value.isArray()) {
        for (const auto& element : value.toArray())
            deepest = std::max(deepest, jsonDepth(element, depth + 1));
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            deepest = std::max(deepest, jsonDepth(it.value(), depth + 1));
    }
    return deepest;
}

std::optional<QJsonValue> toJson(const QVariant& value, int depth) {
    // Level maxDepth itself is still accepted: a number inside 64 nested lists sits at level 64
    // and passes, inside 65 lists it sits at level 65 and is refused.
    if (depth > JSEncodableValue::maxDepth || !value.isValid())
        return std::nullopt;
    const int type = value.metaType().id();
    switch (type) {
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        return QJsonValue(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar: {
        const qulonglong unsignedValue = value.toULongLong();
        // QJsonValue stores integers as qint64, so larger values have to become doubles and may be
        // rounded: 18446744073709551615 turns into 18446744073709551616.
        if (unsignedValue <= static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return QJsonValue(static_cast<qint64>(unsignedValue));
        return QJsonValue(static_cast<double>(unsignedValue));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // JSON has no notation for NaN or infinity.
        if (!std::isfinite(number))
            return std::nullopt;
        return QJsonValue(number);
    }
    case QMetaType::QVariantList:
        return listToJson(value.toList(), depth);
    case QMetaType::QStringList: {
        QJsonArray array;
        for (const QString& text : value.toStringList())
            array.append(text);
        return QJsonValue(array);
    }
    case QMetaType::QVariantMap:
        return mapToJson(value.toMap(), depth);
    case QMetaType::QVariantHash:
        return mapToJson(value.toHash(), depth);
    case QMetaType::QJsonValue:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray: {
        QJsonValue json = value.metaType().id() == QMetaType::QJsonValue    ? value.toJsonValue()
                          : value.metaType().id() == QMetaType::QJsonObject ? QJsonValue(value.toJsonObject())
                                                                            : QJsonValue(value.toJsonArray());
        if (json.isUndefined())
            return std::nullopt;
        // Ready-made JSON is measured instead of converted. Passing `depth` counts the nesting
        // already around it: a value at level 60 whose own content goes five levels deeper reaches
        // 65 and is refused.
        if (JSEncodableValue::exceedsMaxDepth(json, depth))
            return std::nullopt;
        return json;
    }
    default:
        break;
    }
    // A type declared through Q_DECLARE_METATYPE gets its id at run time, so it cannot be a case
    // label and is compared after the switch.
    if (value.metaType() == QMetaType::fromType<JSEncodableValue>())
        return value.value<JSEncodableValue>().json();
    return std::nullopt;
}

// Null becomes an invalid QVariant. Inside a list or map the way back through `from` writes it as
// null again, but a null at the top level comes back as nothing, because `from` refuses an invalid
// QVariant.
QVariant toVariant(const QJsonValue& json) {
    switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Double: {
        // QJsonValue reports the type Double for integers too. Its toVariant tells the two apart,
        // so a large integer such as 9007199254740993 keeps its last digit, which a double would
        // lose.
        const QVariant plain = json.toVariant();
        if (plain.metaType().id() == QMetaType::LongLong)
            return plain.toLongLong();
        const double number = json.toDouble();
        return number;
    }
    case QJsonValue::Array: {
        QVariantList list;
        const QJsonArray array = json.toArray();
        list.reserve(array.size());
        for (const auto& element : array)
            list.append(toVariant(element));
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), toVariant(it.value()));
        return map;
    }
    }
    return {};
}

} // namespace

// Replacing undefined here keeps it out of m_json, so isNull holds for such a value.
JSEncodableValue::JSEncodableValue(QJsonValue json)
    : m_json(json.isUndefined() ? QJsonValue(QJsonValue::Null) : std::move(json)) {}

std::optional<JSEncodableValue> JSEncodableValue::from(const QVariant& value) {
    auto json = toJson(value, 0);
    if (!json)
        return std::nullopt;
    return JSEncodableValue(*json);
}

bool JSEncodableValue::exceedsMaxDepth(const QJsonValue& json, int depth) {
    // The comparison is strict: a deepest level of exactly 64 is allowed.
    return jsonDepth(json, depth) > maxDepth;
}

QVariant JSEncodableValue::value() const {
    return toVariant(m_json);
}

std::optional<QString> JSEncodableValue::stringValue() const {
    if (!m_json.isString())
        return std::nullopt;
    return m_json.toString();
}

std::optional<double> JSEncodableValue::numberValue() const {
    // This holds for integers as well; one beyond 2^53 may be rounded here, while value() returns
    // it exactly.
    if (!m_json.isDouble())
        return std::nullopt;
    return m_json.toDouble();
}

} // namespace OrivexService
