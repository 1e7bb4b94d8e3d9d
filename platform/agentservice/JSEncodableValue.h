#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace OrivexService {

// A JSON-like value as the agent service sends and takes it: null, a number,
// a string, a Boolean, an array or an object. Wraps a QJsonValue; an
// undefined QJsonValue is stored as null.
class JSEncodableValue {
public:
    // Nesting deeper than this is refused by `from` and by the event decoder.
    static constexpr int maxDepth = 64;

    JSEncodableValue() = default; // null
    explicit JSEncodableValue(QJsonValue json);

    static JSEncodableValue null() { return JSEncodableValue(); }
    static JSEncodableValue string(const QString& text) { return JSEncodableValue(QJsonValue(text)); }
    static JSEncodableValue number(double value) { return JSEncodableValue(QJsonValue(value)); }
    static JSEncodableValue integer(qint64 value) { return JSEncodableValue(QJsonValue(value)); }
    static JSEncodableValue boolean(bool value) { return JSEncodableValue(QJsonValue(value)); }

    // Wraps an untyped value: QString, bool, integral and floating-point
    // numbers, QVariantMap, QVariantHash, QVariantList, QStringList, QJsonValue,
    // QJsonObject, QJsonArray, a JSEncodableValue and nullptr. Answers nothing
    // for an invalid (absent) QVariant, for any other type, for non-finite
    // numbers and for nesting deeper than `maxDepth`.
    static std::optional<JSEncodableValue> from(const QVariant& value);

    // Whether `json`, placed `depth` levels down, nests deeper than
    // `maxDepth`. Stops descending one level past the bound.
    static bool exceedsMaxDepth(const QJsonValue& json, int depth = 0);

    // The plain untyped form: QString, bool, qint64 (integral numbers that fit),
    // double, QVariantList, QVariantMap; an invalid QVariant for null (also
    // inside lists and maps).
    QVariant value() const;

    const QJsonValue& json() const { return m_json; }

    bool isNull() const { return m_json.isNull(); }
    bool isString() const { return m_json.isString(); }
    bool isNumber() const { return m_json.isDouble(); }
    bool isBool() const { return m_json.isBool(); }
    bool isArray() const { return m_json.isArray(); }
    bool isObject() const { return m_json.isObject(); }

    // The text of the string case; nothing for other cases.
    std::optional<QString> stringValue() const;
    std::optional<double> numberValue() const;

    bool operator==(const JSEncodableValue& other) const { return m_json == other.m_json; }

private:
    QJsonValue m_json{QJsonValue::Null};
};

} // namespace OrivexService

Q_DECLARE_METATYPE(OrivexService::JSEncodableValue)
