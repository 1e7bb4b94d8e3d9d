/*
 * Classifies untyped QVariants by their stored type id and renders them as readable text. The
 * shape tests compare ids and try no conversion, so the text "5" is not a number and a bool is not
 * an integer. toMap and toList build on these tests and give an empty container for other shapes.
 * describe starts describeNested at depth 0, which recurses through lists and maps and relies on
 * exactInteger to print whole doubles without an exponent or fraction.
 */
#include "typemapping/TypedValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace Orivex::TypedValues {

bool isMap(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantMap;
}

bool isList(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

bool isString(const QVariant& value) {
    return value.typeId() == QMetaType::QString;
}

bool isBool(const QVariant& value) {
    return value.typeId() == QMetaType::Bool;
}

bool isIntegerKind(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant& value) {
    return isIntegerKind(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

QVariantMap toMap(const QVariant& value) {
    return isMap(value) ? value.toMap() : QVariantMap{};
}

QVariantList toList(const QVariant& value) {
    return isList(value) ? value.toList() : QVariantList{};
}

std::optional<qint64> exactInteger(double value) {
    // 2^63 is exactly representable; every double below it in magnitude fits.
    constexpr double limit = 9223372036854775808.0;
    // The bounds differ on purpose: -2^63 is itself a valid qint64, while 2^63 is one past the
    // largest. The check has to precede the cast, because casting NaN, an infinity or an
    // out-of-range double is undefined behaviour.
    if (!std::isfinite(value) || value >= limit || value < -limit)
        return std::nullopt;
    const auto truncated = static_cast<qint64>(value);
    // The round trip exposes a fraction: 2.5 truncates to 2, and 2.0 differs from 2.5, so the
    // result is absent.
    if (static_cast<double>(truncated) != value)
        return std::nullopt;
    return truncated;
}

namespace {

// Borrows the JSON writer for the escaping of quotes, backslashes and control characters by
// wrapping the text in a one-element array.
QString quoted(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonArray{QJsonValue(text)}).toJson(QJsonDocument::Compact);
    // "[...]" around the one element.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString describeNested(const QVariant& value, int depth) {
    if (depth > kMaxDepth)
        return QStringLiteral("…");
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return QStringLiteral("null");
    if (isBool(value))
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Unsigned 64-bit values take their own path, since those above 2^63 - 1 do not fit
    // toLongLong.
    if (isIntegerKind(value))
        return value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong
                   ? QString::number(value.toULongLong())
                   : QString::number(value.toLongLong());
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        // 3.0 prints as "3" and 2.5 as "2.5"; from 1e15 in magnitude, whole numbers too use the
        // shortest form that reads back as the same double.
        if (const auto integer = exactInteger(number); integer && std::fabs(number) < 1e15)
            return QString::number(*integer);
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    if (isString(value))
        return depth == 0 ? value.toString() : quoted(value.toString());
    if (isList(value)) {
        QStringList parts;
        for (const QVariant& element : value.toList())
            parts.append(describeNested(element, depth + 1));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (isMap(value)) {
        const QVariantMap map = value.toMap();
        QStringList parts;
        // QVariantMap iterates in key order, so equal maps print alike.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts.append(quoted(it.key()) + QStringLiteral(": ") + describeNested(it.value(), depth + 1));
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (value.canConvert<QString>())
        return value.toString();
    return QString::fromUtf8(value.typeName() ? value.typeName() : "value");
}

} // namespace

QString describe(const QVariant& value) {
    return describeNested(value, 0);
}

} // namespace Orivex::TypedValues
