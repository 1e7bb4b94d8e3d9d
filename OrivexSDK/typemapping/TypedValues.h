#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// Shape tests and printing of untyped values (the plain form of the service's
// JSON values): QString, bool, integers, doubles, QVariantMap, QVariantList,
// a null marker, or an invalid QVariant for "absent".
namespace Orivex::TypedValues {

// Recursion over service values stops at this nesting depth; deeper content
// is left out (walks) or printed as an ellipsis (descriptions).
inline constexpr int kMaxDepth = 64;

inline bool isAbsent(const QVariant& value) {
    return !value.isValid();
}
bool isMap(const QVariant& value);
bool isList(const QVariant& value);
bool isString(const QVariant& value);
bool isBool(const QVariant& value);
// Integer and floating-point kinds; never a bool.
bool isNumber(const QVariant& value);
bool isIntegerKind(const QVariant& value);

QVariantMap toMap(const QVariant& value);
// A QStringList is a list as well.
QVariantList toList(const QVariant& value);

// The double as a signed 64-bit integer when it is finite, lies inside the
// range and has no fraction; absent otherwise. Never casts out of range.
std::optional<qint64> exactInteger(double value);

// A readable rendering: texts pass unchanged at the top level, everything
// else in JSON-like form; nesting deeper than kMaxDepth prints "…".
QString describe(const QVariant& value);

} // namespace Orivex::TypedValues
