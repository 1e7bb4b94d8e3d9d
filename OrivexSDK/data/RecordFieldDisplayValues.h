#pragma once

#include "data/RecordRepresentations.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// The one way record views turn field values into text and records into
// display names. OrivexUIAPIRecord::displayName and
// OrivexUIAPIFieldValues::displayText (data/RecordRepresentations.h) follow
// the same rules for UI-API records.
namespace Orivex {

// One display row of a record field.
struct FieldInfo {
    QString label;
    QString displayValue;
    // The object description's data type name; "String" when it has none.
    QString dataType;
    bool isReference = false;
    std::optional<QString> referenceObjectType;
};

using FieldInfoMap = QMap<QString, FieldInfo>;

// A string as it is; a {"displayValue", "value"} map's non-empty display
// value, else its string value; nothing for other kinds.
std::optional<QString> displayValue(const QVariant& value);

// The name fields' display values joined by one space and trimmed of spaces
// and tabs; when that is empty, the display value of the "Name" entry.
std::optional<QString> displayName(const QStringList& nameFields, const QVariantMap& values);

// Trims Unicode space separators and tabs (not line breaks) at both ends.
QString trimmedOfSpacesAndTabs(const QString& text);

} // namespace Orivex
