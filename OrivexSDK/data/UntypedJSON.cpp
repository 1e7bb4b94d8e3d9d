/*
 * Converts between Qt's JSON containers and trees of QVariants by recursion over objects and
 * arrays. Reading starts at depth 0 and silently skips nulls and containers that sit too deep.
 * Writing carries the path of the enclosing container down the recursion, so the first value it
 * cannot express is thrown with its position. The two directions do not mirror each other: a null
 * marker can be written but does not come back from a read, and a whole number comes back as
 * qint64 from a map but as double from a list.
 */
#include "data/UntypedJSON.h"

#include <QJsonValue>
#include <QMetaType>
#include <QStringList>
#include <cmath>
#include <limits>

namespace Orivex {

namespace {

const QString kInvalidJSONValue = QStringLiteral("Invalid JSON value");
const QString kNestingTooDeep = QStringLiteral("JSON nesting too deep");

// A number read as qint64 only when it is whole and in range; toInteger
// returns its default otherwise, so two different defaults expose that.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    const qint64 first = value.toInteger(0);
    const qint64 second = value.toInteger(1);
    // For 2.5 the two reads give 0 and 1, so it is refused. A real 0 gives 0 twice and a real 1
    // gives 1 twice, so values equal to a default still pass.
    if (first != second)
        return std::nullopt;
    return first;
}

QVariantMap decodeMap(const QJsonObject& object, int depth);
QVariantList decodeList(const QJsonArray& array, int depth);

// `depth` counts the containers around this one. A map at depth 255 still decodes its nested
// containers, at 256; a map at depth 256 keeps its scalars but loses the keys of nested objects
// and arrays.
QVariantMap decodeMap(const QJsonObject& object, int depth) {
    QVariantMap result;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue member = it.value();
        switch (member.type()) {
        case QJsonValue::Bool:
            result.insert(it.key(), member.toBool());
            break;
        case QJsonValue::String:
            result.insert(it.key(), member.toString());
            break;
        case QJsonValue::Double:
            // QJsonValue reports one type for all numbers, so the whole-number test has to come
            // before the fallback to double.
            if (const auto integer = wholeNumber(member))
                result.insert(it.key(), QVariant::fromValue<qint64>(*integer));
            else
                result.insert(it.key(), member.toDouble());
            break;
        case QJsonValue::Object:
            if (depth < kUntypedJSONMaxDepth)
                result.insert(it.key(), decodeMap(member.toObject(), depth + 1));
            break;
        case QJsonValue::Array:
            if (depth < kUntypedJSONMaxDepth)
                result.insert(it.key(), decodeList(member.toArray(), depth + 1));
            break;
        // The key is left out too, so a caller cannot tell a null member from a missing one.
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            break;
        }
    }
    return result;
}

// Dropped elements close the gap: [1, null, 2] becomes a list of two, so positions in the result
// need not match those in the JSON.
QVariantList decodeList(const QJsonArray& array, int depth) {
    QVariantList result;
    result.reserve(array.size());
    for (const QJsonValue element : array) {
        switch (element.type()) {
        case QJsonValue::Bool:
            result.append(element.toBool());
            break;
        case QJsonValue::Double:
            // Whole numbers beyond 2^53 lose precision here: 9007199254740993 becomes
            // 9007199254740992.
            result.append(element.toDouble());
            break;
        case QJsonValue::String:
            result.append(element.toString());
            break;
        case QJsonValue::Object:
            if (depth < kUntypedJSONMaxDepth)
                result.append(QVariant(decodeMap(element.toObject(), depth + 1)));
            break;
        case QJsonValue::Array:
            if (depth < kUntypedJSONMaxDepth)
                // QList::append(QList) would splice; the nested list is one element.
                result.append(QVariant(decodeList(element.toArray(), depth + 1)));
            break;
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            break;
        }
    }
    return result;
}

// Goes by the stored type, not by what QVariant could convert, so the string "5" is no integer
// here and is written as a string.
std::optional<qint64> integerValue(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong unsignedValue = value.toULongLong();
        // A larger value would turn negative in the cast. It gets no integer instead, and
        // encodeValue, having no other branch for unsigned types, throws.
        if (unsignedValue > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(unsignedValue);
    }
    default:
        return std::nullopt;
    }
}

QJsonObject encodeMap(const QVariantMap& map, const QList<JSONCodingKeys>& path, int depth);
QJsonArray encodeList(const QVariantList& list, const QList<JSONCodingKeys>& path, int depth);

// Writes one value; `key` is where it sits, for the error's coding path.
QJsonValue encodeValue(const QVariant& value, const QList<JSONCodingKeys>& path, const JSONCodingKeys& key,
                       int depth) {
    // Throws and does not return; the QJsonValue result type only lets branches write `return
    // fail(...)`. The path is copied here, so a scalar that can be written costs no copy.
    const auto fail = [&](const QString& description) -> QJsonValue {
        QList<JSONCodingKeys> where = path;
        where.append(key);
        throw JSONEncodingError(value, std::move(where), description);
    };
    const int type = value.metaType().id();
    if (type == QMetaType::Bool)
        return value.toBool();
    if (const auto integer = integerValue(value))
        return QJsonValue(*integer);
    if (type == QMetaType::QString)
        return value.toString();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double number = value.toDouble();
        // JSON has no form for NaN or the infinities.
        if (!std::isfinite(number))
            return fail(kInvalidJSONValue);
        return number;
    }
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash) {
        // `depth` belongs to the container holding this value, so the deepest one written sits at
        // depth 256, the same limit as in reading. A tree that was read is therefore not too deep
        // to write.
        if (depth >= kUntypedJSONMaxDepth)
            return fail(kNestingTooDeep);
        QList<JSONCodingKeys> nested = path;
        nested.append(key);
        return encodeMap(value.toMap(), nested, depth + 1);
    }
    // toList gives a QStringList's strings as QVariants, so both list types share one encoder.
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        if (depth >= kUntypedJSONMaxDepth)
            return fail(kNestingTooDeep);
        QList<JSONCodingKeys> nested = path;
        nested.append(key);
        return encodeList(value.toList(), nested, depth + 1);
    }
    if (isJSONNull(value))
        return QJsonValue(QJsonValue::Null);
    return fail(kInvalidJSONValue);
}

QJsonObject encodeMap(const QVariantMap& map, const QList<JSONCodingKeys>& path, int depth) {
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), encodeValue(it.value(), path, JSONCodingKeys(it.key()), depth));
    return object;
}

// `path` already names this list, and encodeValue adds the index only on failure. For {"a": [1,
// NaN]} the list is written with path "a", and the error reports "a", 1.
QJsonArray encodeList(const QVariantList& list, const QList<JSONCodingKeys>& path, int depth) {
    QJsonArray array;
    for (qsizetype index = 0; index < list.size(); ++index)
        array.append(encodeValue(list.at(index), path, JSONCodingKeys(static_cast<qint64>(index)), depth));
    return array;
}

} // namespace

QString JSONCodingKeys::description() const {
    const QString integer = intValue ? QString::number(*intValue) : QStringLiteral("nil");
    // The two-argument arg() fills both places in one pass, so a key that itself contains "%2" is
    // left as it is.
    return QStringLiteral("JSONCodingKeys(stringValue: \"%1\", intValue: %2)").arg(stringValue, integer);
}

QVariant jsonNull() {
    // A variant holding nullptr is valid and has its own type, which sets it apart from a
    // default-constructed QVariant.
    return QVariant::fromValue(nullptr);
}

bool isJSONNull(const QVariant& value) {
    return value.metaType().id() == QMetaType::Nullptr;
}

JSONEncodingError::JSONEncodingError(QVariant value, QList<JSONCodingKeys> codingPath,
                                     QString debugDescription)
    : m_value(std::move(value))
    , m_codingPath(std::move(codingPath))
    , m_debugDescription(std::move(debugDescription)) {}

QVariantMap decodeAnyDictionary(const QJsonObject& object) {
    return decodeMap(object, 0);
}

QVariantList decodeAnyArray(const QJsonArray& array) {
    return decodeList(array, 0);
}

QJsonObject encodeAnyDictionary(const QVariantMap& map, const QList<JSONCodingKeys>& codingPath) {
    return encodeMap(map, codingPath, 0);
}

QJsonArray encodeAnyArray(const QVariantList& list, const QList<JSONCodingKeys>& codingPath) {
    return encodeList(list, codingPath, 0);
}

} // namespace Orivex
