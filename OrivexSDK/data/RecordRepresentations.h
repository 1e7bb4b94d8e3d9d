#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Records in the kit's own form and in the platform's UI-API form. Decoding
// throws JSONDecodingError (data/JSONDecoding.h); encoding of untyped members
// throws JSONEncodingError (data/UntypedJSON.h).
namespace Orivex {

// One column of a record list: a field's API name and its label.
struct OrivexListDisplayColumn {
    QString fieldApiName;
    QString label;

    static OrivexListDisplayColumn fromJson(const QJsonValue& json, const QStringList& codingPath = {});
    QJsonObject toJson() const;
};

// One record in the kit's form. `fields` has the UI-API shape: field API name
// to {"value": raw value, "displayValue": text}; a relationship field's
// "value" is itself a record map with a "fields" map of the same shape.
struct OrivexRecordRepresentation {
    QString recordId;
    QString objectType;
    std::optional<QString> iconUrl;
    std::optional<QString> iconColor;
    QList<OrivexListDisplayColumn> displayFields;
    QVariantMap fields;
    // Aliases: a name callers use, mapped to a key of `fields`.
    std::optional<QMap<QString, QString>> fieldmap;

    // Follows a dotted path through related records; a plain value ends the
    // walk early, and a related record itself is never returned.
    QVariant getValueForFieldAPI(const QString& path) const;
    // The whole `fields` entry of a mapped alias, else the path walk.
    QVariant getValueForMappedField(const QString& name) const;

    // Identity only: id, object type and icon settings; field values and
    // columns take no part.
    bool operator==(const OrivexRecordRepresentation& other) const;

    static OrivexRecordRepresentation fromJson(const QJsonValue& json, const QStringList& codingPath = {});
    QJsonObject toJson() const;
};

// One field value of a UI-API record.
struct OrivexUIAPIFieldValues {
    std::optional<QString> displayValue;
    // Untyped: QString, bool, QVariantMap, qint64, double or QVariantList;
    // invalid when the member was absent or null.
    QVariant value;

    // The display value when present (even empty), else a string value.
    std::optional<QString> displayText() const;

    static OrivexUIAPIFieldValues fromJson(const QJsonValue& json, const QStringList& codingPath = {});
};

struct OrivexUIAPIRecordTypeInfo {
    bool available = false;
    bool defaultRecordTypeMapping = false;
    bool master = false;
    QString name;
    std::optional<QString> recordTypeId;

    static OrivexUIAPIRecordTypeInfo fromJson(const QJsonValue& json, const QStringList& codingPath = {});
    QJsonObject toJson() const;
};

// One page of related records; its records are in the kit's form.
struct OrivexUIAPIRecordCollection {
    qint64 count = 0;
    QString currentPageToken;
    QString currentPageUrl;
    std::optional<QString> nextPageToken;
    std::optional<QString> nextPageUrl;
    std::optional<QString> previousPageToken;
    std::optional<QString> previousPageUrl;
    QList<OrivexRecordRepresentation> records;

    static OrivexUIAPIRecordCollection fromJson(const QJsonValue& json, const QStringList& codingPath = {});
};

struct OrivexUIAPIRecord {
    QString apiName;
    QMap<QString, OrivexUIAPIRecordCollection> childRelationships;
    QString eTag;
    qint64 weakEtag = 0;
    QMap<QString, OrivexUIAPIFieldValues> fields;
    QString id;
    std::optional<QString> lastModifiedById;
    std::optional<QString> lastModifiedDate;
    std::optional<QString> recordTypeId;
    std::optional<OrivexUIAPIRecordTypeInfo> recordTypeInfo;
    std::optional<QString> systemModstamp;

    // The name fields' display texts joined by a space, else the "Name" field.
    std::optional<QString> displayName(const QStringList& nameFields) const;

    static OrivexUIAPIRecord fromJson(const QJsonValue& json, const QStringList& codingPath = {});
};

} // namespace Orivex
