/*
 * Holds two separate families of plain value types that describe object types. The UI-API structs
 * nest into OrivexUIAPIObjectInfo and carry their own JSON converters, each parent relying on
 * those of its parts. OrivexObjectRepresentation and its theme have no converters and keep a much
 * smaller selection of the data. MockDataProvider hands out the first family from objectInfos and
 * the second from objectInfo.
 */
#pragma once

#include "data/RecordRepresentations.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// A forward declaration is enough because std::shared_ptr accepts an incomplete type; code that
// creates or reads the image must include QImage itself. It stands outside the namespace, as
// inside it would declare a different class, Orivex::QImage.
class QImage;

// Object-type descriptions: the platform's UI-API object information
// (decodable and encodable, strict keyed form) and the host-facing summary.
// Decoding throws JSONDecodingError; optional members are written only when
// present.
namespace Orivex {

struct OrivexUIAPIReferenceToInfo {
    QString apiName;
    QStringList nameFields;

    // The default path serves a call at the top of a document. Default arguments do not apply
    // through a function pointer, so decoders passed as callbacks are called with both arguments.
    static OrivexUIAPIReferenceToInfo fromJson(const QJsonValue& json, const QStringList& codingPath = {});
    QJsonObject toJson() const;
};

// Has to be defined before OrivexUIAPIFields, since a std::optional member needs the complete
// type.
struct OrivexUIAPIFilteredLookupInfo {
    QStringList controllingFields;
    bool dependent = false;
    bool optionalFilter = false;

    static OrivexUIAPIFilteredLookupInfo fromJson(const QJsonValue& json, const QStringList& codingPath = {});
    QJsonObject toJson() const;
};

struct OrivexUIAPIChildRelationship {
    QString childObjectApiName;
    QString fieldName;
    QStringList junctionIdListNames;
    QStringList junctionReferenceTo;
    QString relationshipName;

    static OrivexUIAPIChildRelationship fromJson(const QJsonValue& json, const QStringList& codingPath = {});
    QJsonObject toJson() const;
};

struct OrivexUIAPIThemeInfo {
    QString color;
    std::optional<QString> iconUrl;

    static OrivexUIAPIThemeInfo fromJson(const QJsonValue& json, const QStringList& codingPath = {});
    QJsonObject toJson() const;
};

// One field of an object type.
struct OrivexUIAPIFields {
    // The flags and numbers have initialisers because fromJson starts from a plain local variable;
    // without them these members would hold indeterminate values until assigned.
    QString apiName;
    bool calculated = false;
    bool compound = false;
    std::optional<QString> compoundComponentName;
    std::optional<QString> compoundFieldName;
    std::optional<QString> controllerName;
    std::optional<QStringList> controllingFields;
    std::optional<bool> createable;
    bool custom = false;
    QString dataType;
    std::optional<bool> externalId;
    std::optional<QString> extraTypeInfo;
    bool filterable = false;
    std::optional<OrivexUIAPIFilteredLookupInfo> filteredLookupInfo;
    bool highScaleNumber = false;
    bool htmlFormatted = false;
    std::optional<QString> inlineHelpText;
    QString label;
    qint64 length = 0;
    std::optional<QString> maskType;
    bool nameField = false;
    bool polymorphicForeignKey = false;
    qint64 precision = 0;
    bool reference = false;
    std::optional<QString> referenceTargetField;
    std::optional<QList<OrivexUIAPIReferenceToInfo>> referenceToInfos;
    std::optional<QString> relationshipName;
    bool required = false;
    bool searchPrefilterable = false;
    qint64 scale = 0;
    bool sortable = false;
    bool unique = false;
    bool updateable = false;

    static OrivexUIAPIFields fromJson(const QJsonValue& json, const QStringList& codingPath = {});
    QJsonObject toJson() const;
};

// The platform's description of one object type.
struct OrivexUIAPIObjectInfo {
    QString apiName;
    std::optional<QString> associateEntityType;
    std::optional<QString> associateParentEntity;
    QList<OrivexUIAPIChildRelationship> childRelationships;
    std::optional<bool> compactLayoutable;
    std::optional<bool> createable;
    bool custom = false;
    std::optional<QString> defaultRecordTypeId;
    bool deletable = false;
    // Being a QMap, it iterates in ascending key order, so the order of the fields in the source
    // JSON is not kept.
    QMap<QString, OrivexUIAPIFields> fields;
    std::optional<QString> keyPrefix;
    QString label;
    QString labelPlural;
    bool layoutable = false;
    bool mruEnabled = false;
    QStringList nameFields;
    bool queryable = false;
    QMap<QString, OrivexUIAPIRecordTypeInfo> recordTypeInfos;
    bool searchable = false;
    std::optional<bool> searchLayoutable;
    std::optional<OrivexUIAPIThemeInfo> themeInfo;
    bool updateable = false;

    static OrivexUIAPIObjectInfo fromJson(const QJsonValue& json, const QStringList& codingPath = {});
    QJsonObject toJson() const;
};

struct OrivexThemeRepresentation {
    std::optional<QString> iconUrl;
    // Hexadecimal colour digits as the platform sends them, e.g. "747E96".
    QString iconColor;
    // Shared, never copied: copies of a representation show the same image.
    std::shared_ptr<const QImage> fallbackImage;
};

// The host-facing summary of an object type.
struct OrivexObjectRepresentation {
    // MockDataProvider::ObjectInfo uses this very type for the fields of its files, so a change
    // here also changes the mock file model.
    struct Field {
        struct ReferenceInfo {
            QString apiName;
            QStringList nameFields;
        };

        QString apiName;
        QString dataType;
        QString label;
        bool reference = false;
        QList<ReferenceInfo> referenceToInfos;
    };

    QString objectType;
    QString label;
    QString labelPlural;
    // Unset and empty differ: unset means no field information is given, while an empty map states
    // that there are no fields. Test the optional before using it; the same goes for nameFields.
    std::optional<QMap<QString, Field>> fields;
    std::optional<QStringList> nameFields;
    OrivexThemeRepresentation theme;
};

} // namespace Orivex
