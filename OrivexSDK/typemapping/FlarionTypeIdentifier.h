#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace Orivex {

// Infers the typed-value id ("flarion__textType", ...) of an untyped value from
// its shape, from patterns in its text and, last, from the name of the field
// that holds it. Stateless; always answers exactly one id.
class FlarionTypeIdentifier {
public:
    // Field name: empty for a list item or a whole map, the key for a map
    // entry, the property name (or "value") for a single value.
    QString identifyType(const QString& fieldName, const QVariant& value) const;

    bool isEmailObject(const QVariantMap& map) const;
    bool isDateTimeObject(const QVariantMap& map) const;
    QString stringType(const QString& text) const;
    bool isMarkdown(const QString& text) const;
    // Values that are not finite or outside the 64-bit range are numbers, never
    // converted to an integer.
    QString numberType(const QVariant& number) const;
    QString typeFromFieldName(const QString& fieldName) const;
};

} // namespace Orivex
