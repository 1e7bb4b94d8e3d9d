#pragma once

#include "foundation/KestrinError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// Untyped JSON values are QVariants of exactly these kinds: bool, qint64
// (other integer types are accepted when writing), double, float (written as a
// number, never read), QString, QVariantMap, QVariantList and the explicit
// null marker `jsonNull()`. An invalid QVariant is no kind and fails a write.
namespace Orivex {

// Coding key of untyped maps; list positions get an integer key when an
// encoding error reports where it happened.
struct JSONCodingKeys {
    QString stringValue;
    std::optional<qint64> intValue;

    explicit JSONCodingKeys(QString string)
        : stringValue(std::move(string)) {}
    explicit JSONCodingKeys(qint64 integer)
        : stringValue(QString::number(integer))
        , intValue(integer) {}

    // `JSONCodingKeys(stringValue: "x", intValue: nil)` / `... intValue: 2)`.
    QString description() const;
    bool operator==(const JSONCodingKeys& other) const = default;
};

// The explicit JSON null of an untyped value; written as null, never read.
QVariant jsonNull();
bool isJSONNull(const QVariant& value);

// Thrown by the encoders for the first value of no untyped kind, in iteration
// order. `codingPath()` ends in the offending entry's key or list position.
class JSONEncodingError : public Kestrin::Error {
public:
    JSONEncodingError(QVariant value, QList<JSONCodingKeys> codingPath, QString debugDescription);
    QString localizedDescription() const override { return m_debugDescription; }
    QString domain() const override { return QStringLiteral("EncodingError"); }
    int code() const override { return 4866; }
    const QVariant& value() const { return m_value; }
    const QList<JSONCodingKeys>& codingPath() const { return m_codingPath; }
    const QString& debugDescription() const { return m_debugDescription; }

private:
    QVariant m_value;
    QList<JSONCodingKeys> m_codingPath;
    QString m_debugDescription;
};

// Containers nested deeper than this are left out when reading and fail a
// write; JSON from outside cannot drive the recursion without bound.
inline constexpr int kUntypedJSONMaxDepth = 256;

// Never fail. Map members: bool, string, whole number in range as qint64,
// other numbers as double, object, array; null members are left out.
QVariantMap decodeAnyDictionary(const QJsonObject& object);
// Never fail. List elements: bool, double (every number, 3 included), string,
// object, array; null elements are dropped.
QVariantList decodeAnyArray(const QJsonArray& array);

// Throw JSONEncodingError ("Invalid JSON value") for a value of no untyped
// kind. `codingPath` is the path of the container being written, reported in
// the error.
QJsonObject encodeAnyDictionary(const QVariantMap& map, const QList<JSONCodingKeys>& codingPath = {});
QJsonArray encodeAnyArray(const QVariantList& list, const QList<JSONCodingKeys>& codingPath = {});

} // namespace Orivex
