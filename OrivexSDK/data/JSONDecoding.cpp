/*
 * Turns JSON text into typed values and reports each mismatch as an error that names where it
 * happened. parseJSON yields a value, JSONKeyedReader wraps it when it is an object, and the
 * reader's typed getters check presence before they pass the member to the json functions, which
 * check the type. Those functions test the type before converting, because Qt's own conversions
 * silently return a default for a wrong type. The coding path grows by one key or "Index n" at
 * each level down.
 */
#include "data/JSONDecoding.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace Orivex {

namespace {
QString typeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        return QStringLiteral("nothing");
    }
    return QStringLiteral("nothing");
}

// Never returns, so a caller can convert the value right after its type check without an else
// branch. Null and undefined are split off first as valueNotFound, which leaves the typeMismatch
// text to name a real JSON type.
[[noreturn]] void mismatch(const QJsonValue& value, const QStringList& path, const QString& expected) {
    if (value.isNull() || value.isUndefined()) {
        throw JSONDecodingError(JSONDecodingError::Kind::valueNotFound, path,
                                QStringLiteral("Expected %1 value but found null instead.").arg(expected));
    }
    throw JSONDecodingError(
        JSONDecodingError::Kind::typeMismatch, path,
        QStringLiteral("Expected to decode %1 but found %2 instead.").arg(expected, typeName(value)));
}
} // namespace

JSONDecodingError::JSONDecodingError(Kind kind, QStringList codingPath, QString debugDescription)
    : m_kind(kind)
    , m_codingPath(std::move(codingPath))
    , m_debugDescription(std::move(debugDescription)) {}

// Builds a general sentence from the kind and adds the detail and path in brackets. A path of
// "items", "Index 0", "id" ends the text with " at items.Index 0.id"; an empty path adds nothing.
QString JSONDecodingError::localizedDescription() const {
    QString text;
    switch (m_kind) {
    case Kind::keyNotFound:
    case Kind::valueNotFound:
        text = QStringLiteral("The data couldn't be read because it is missing.");
        break;
    case Kind::typeMismatch:
    case Kind::dataCorrupted:
        text = QStringLiteral("The data couldn't be read because it isn't in the correct format.");
        break;
    }
    const QString where =
        m_codingPath.isEmpty() ? QString() : QStringLiteral(" at %1").arg(m_codingPath.join(u'.'));
    // The three texts are passed in one arg() call, so a percent sequence inside a key or
    // description is not taken for a placeholder, as it could be with chained calls.
    return QStringLiteral("%1 (%2%3)").arg(text, m_debugDescription, where);
}

QJsonValue parseJSON(const QByteArray& data) {
    // Wrapping lets top-level scalars through the object/array-only document parser.
    QByteArray wrapped;
    // Two extra bytes for the surrounding brackets.
    wrapped.reserve(data.size() + 2);
    wrapped.append('[').append(data).append(']');
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    // The element count matters because of the wrapping: empty input becomes "[]" and "1,2"
    // becomes "[1,2]", which both parse but are not one JSON value.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
        throw JSONDecodingError(JSONDecodingError::Kind::dataCorrupted, {},
                                QStringLiteral("The given data was not valid JSON."));
    }
    return document.array().at(0);
}

namespace json {

QString toString(const QJsonValue& value, const QStringList& path) {
    if (!value.isString())
        mismatch(value, path, QStringLiteral("a string"));
    return value.toString();
}

bool toBool(const QJsonValue& value, const QStringList& path) {
    if (!value.isBool())
        mismatch(value, path, QStringLiteral("a boolean"));
    return value.toBool();
}

// Takes the stored integer first, because a double holds whole numbers exactly only up to 2^53:
// 9007199254740993 would come back as 9007199254740992.
std::optional<qint64> exactInteger(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
        return variant.toLongLong();
    // A number held as a double still counts when it is whole: 3.0 gives 3, 2.5 gives nothing. The
    // range must be tested before the cast, since casting an out-of-range double to an integer is
    // undefined behaviour.
    const double number = value.toDouble();
    // 2^63 is exactly representable; the range check must exclude it.
    if (std::isfinite(number) && std::floor(number) == number && number >= -9223372036854775808.0 &&
        number < 9223372036854775808.0)
        return static_cast<qint64>(number);
    return std::nullopt;
}

// Separates two failures: a value that is no number goes through mismatch(), while a number with a
// fraction or outside the 64-bit range is dataCorrupted.
qint64 toInt(const QJsonValue& value, const QStringList& path) {
    if (!value.isDouble())
        mismatch(value, path, QStringLiteral("an integer"));
    const auto integer = exactInteger(value);
    if (!integer) {
        throw JSONDecodingError(JSONDecodingError::Kind::dataCorrupted, path,
                                QStringLiteral("Parsed JSON number does not fit in a 64-bit integer."));
    }
    return *integer;
}

double toDouble(const QJsonValue& value, const QStringList& path) {
    if (!value.isDouble())
        mismatch(value, path, QStringLiteral("a number"));
    return value.toDouble();
}

QJsonObject toObject(const QJsonValue& value, const QStringList& path) {
    if (!value.isObject())
        mismatch(value, path, QStringLiteral("an object"));
    return value.toObject();
}

QJsonArray toArray(const QJsonValue& value, const QStringList& path) {
    if (!value.isArray())
        mismatch(value, path, QStringLiteral("an array"));
    return value.toArray();
}

// One element that is not a string fails the whole list. The error path points at it, with "Index
// 1" for the second element.
QStringList toStringList(const QJsonValue& value, const QStringList& path) {
    const QJsonArray array = toArray(value, path);
    QStringList result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        result.append(toString(array.at(i), path + QStringList{QStringLiteral("Index %1").arg(i)}));
    return result;
}

} // namespace json

// m_object is declared before m_path and so is initialised first. That order must stay, as
// toObject() still needs codingPath for its error before the path is moved into m_path.
JSONKeyedReader::JSONKeyedReader(const QJsonValue& value, QStringList codingPath)
    : m_object(json::toObject(value, codingPath))
    , m_path(std::move(codingPath)) {}

bool JSONKeyedReader::hasValue(const QString& key) const {
    const auto it = m_object.constFind(key);
    return it != m_object.constEnd() && !it->isNull();
}

// Keeps an absent key (keyNotFound) apart from an explicit null (valueNotFound). The typed getters
// call this first, so the json functions then receive a value that is present and not null.
QJsonValue JSONKeyedReader::required(const QString& key) const {
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd()) {
        throw JSONDecodingError(JSONDecodingError::Kind::keyNotFound, pathFor(key),
                                QStringLiteral("No value associated with key \"%1\".").arg(key));
    }
    if (it->isNull()) {
        throw JSONDecodingError(
            JSONDecodingError::Kind::valueNotFound, pathFor(key),
            QStringLiteral("Expected a value for key \"%1\" but found null instead.").arg(key));
    }
    return *it;
}

QString JSONKeyedReader::requiredString(const QString& key) const {
    return json::toString(required(key), pathFor(key));
}

bool JSONKeyedReader::requiredBool(const QString& key) const {
    return json::toBool(required(key), pathFor(key));
}

qint64 JSONKeyedReader::requiredInt(const QString& key) const {
    return json::toInt(required(key), pathFor(key));
}

QStringList JSONKeyedReader::requiredStringList(const QString& key) const {
    return json::toStringList(required(key), pathFor(key));
}

std::optional<QString> JSONKeyedReader::optionalString(const QString& key) const {
    if (!hasValue(key))
        return std::nullopt;
    return json::toString(m_object.value(key), pathFor(key));
}

std::optional<bool> JSONKeyedReader::optionalBool(const QString& key) const {
    if (!hasValue(key))
        return std::nullopt;
    return json::toBool(m_object.value(key), pathFor(key));
}

std::optional<qint64> JSONKeyedReader::optionalInt(const QString& key) const {
    if (!hasValue(key))
        return std::nullopt;
    return json::toInt(m_object.value(key), pathFor(key));
}

std::optional<double> JSONKeyedReader::optionalDouble(const QString& key) const {
    if (!hasValue(key))
        return std::nullopt;
    return json::toDouble(m_object.value(key), pathFor(key));
}

std::optional<QStringList> JSONKeyedReader::optionalStringList(const QString& key) const {
    if (!hasValue(key))
        return std::nullopt;
    return json::toStringList(m_object.value(key), pathFor(key));
}

// Looking up a missing key gives an undefined value, which is no string either, so absent, null
// and wrongly typed members all end in the same empty result without a throw.
std::optional<QString> JSONKeyedReader::tolerantString(const QString& key) const {
    const QJsonValue value = m_object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace Orivex
