#pragma once

#include "foundation/KestrinError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Keyed JSON decoding with the semantics of a strict record decoder: a
// required member must be present, not null and of its type; an optional
// member may be absent or null but must have its type when present; a
// tolerant member yields nothing on any problem. Failures carry their kind and
// the coding path to the failing member.
namespace Orivex {

class JSONDecodingError : public Kestrin::Error {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    JSONDecodingError(Kind kind, QStringList codingPath, QString debugDescription);

    Kind kind() const { return m_kind; }
    const QStringList& codingPath() const { return m_codingPath; }
    const QString& debugDescription() const { return m_debugDescription; }

    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("DecodingError"); }
    int code() const override { return 4864; }

private:
    Kind m_kind;
    QStringList m_codingPath;
    QString m_debugDescription;
};

// Parses a complete JSON text; anything that is not JSON fails with
// `dataCorrupted`. Top-level scalars are accepted.
QJsonValue parseJSON(const QByteArray& data);

// Scalar readers for one JSON value at `path`; they throw typeMismatch for a
// value of another JSON type and valueNotFound for null.
namespace json {
QString toString(const QJsonValue& value, const QStringList& path);
bool toBool(const QJsonValue& value, const QStringList& path);
// A JSON number that is a whole value in the signed 64-bit range.
qint64 toInt(const QJsonValue& value, const QStringList& path);
double toDouble(const QJsonValue& value, const QStringList& path);
QJsonObject toObject(const QJsonValue& value, const QStringList& path);
QJsonArray toArray(const QJsonValue& value, const QStringList& path);
QStringList toStringList(const QJsonValue& value, const QStringList& path);

// Whether `value` holds a whole number that fits in qint64, and that number.
std::optional<qint64> exactInteger(const QJsonValue& value);

template <typename T>
QList<T> toList(const QJsonValue& value, const QStringList& path,
                const std::function<T(const QJsonValue&, const QStringList&)>& element) {
    const QJsonArray array = toArray(value, path);
    QList<T> result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        result.append(element(array.at(i), path + QStringList{QStringLiteral("Index %1").arg(i)}));
    return result;
}

template <typename T>
QMap<QString, T> toMap(const QJsonValue& value, const QStringList& path,
                       const std::function<T(const QJsonValue&, const QStringList&)>& element) {
    const QJsonObject object = toObject(value, path);
    QMap<QString, T> result;
    for (auto it = object.begin(); it != object.end(); ++it)
        result.insert(it.key(), element(it.value(), path + QStringList{it.key()}));
    return result;
}
} // namespace json

// Reads the members of one JSON object. Constructing it from a value that is
// not an object fails with typeMismatch.
class JSONKeyedReader {
public:
    JSONKeyedReader(const QJsonValue& value, QStringList codingPath);

    const QJsonObject& object() const { return m_object; }
    const QStringList& codingPath() const { return m_path; }
    QStringList pathFor(const QString& key) const { return m_path + QStringList{key}; }
    bool contains(const QString& key) const { return m_object.contains(key); }
    // Present and not null.
    bool hasValue(const QString& key) const;

    QString requiredString(const QString& key) const;
    bool requiredBool(const QString& key) const;
    qint64 requiredInt(const QString& key) const;
    QStringList requiredStringList(const QString& key) const;

    std::optional<QString> optionalString(const QString& key) const;
    std::optional<bool> optionalBool(const QString& key) const;
    std::optional<qint64> optionalInt(const QString& key) const;
    std::optional<double> optionalDouble(const QString& key) const;
    std::optional<QStringList> optionalStringList(const QString& key) const;

    std::optional<QString> tolerantString(const QString& key) const;

    // The member itself, after the presence checks of a required member.
    QJsonValue required(const QString& key) const;

    template <typename T>
    T required(const QString& key,
               const std::function<T(const QJsonValue&, const QStringList&)>& decode) const {
        return decode(required(key), pathFor(key));
    }

    template <typename T>
    std::optional<T> optional(const QString& key,
                              const std::function<T(const QJsonValue&, const QStringList&)>& decode) const {
        if (!hasValue(key))
            return std::nullopt;
        return decode(m_object.value(key), pathFor(key));
    }

private:
    QJsonObject m_object;
    QStringList m_path;
};

} // namespace Orivex
