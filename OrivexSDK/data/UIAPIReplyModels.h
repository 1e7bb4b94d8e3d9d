#pragma once

#include "data/ObjectInfoModels.h"
#include "data/RecordRepresentations.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Internal replies of the platform's UI API and GraphQL endpoint, decoded by
// the default data provider before it builds the interface's results.
namespace Orivex {

struct UIAPIThemeInfo {
    QString color;
    QString iconUrl;

    static UIAPIThemeInfo fromJson(const QJsonValue& json, const QStringList& codingPath = {});
    QJsonObject toJson() const;
};

// The object-information reply.
struct UIAPIObjectRepresentation {
    struct Field {
        struct ReferenceInfo {
            QString apiName;
            QStringList nameFields;

            static ReferenceInfo fromJson(const QJsonValue& json, const QStringList& codingPath = {});
            QJsonObject toJson() const;
        };

        QString apiName;
        QString dataType;
        QString label;
        bool reference = false;
        QList<ReferenceInfo> referenceToInfos;

        static Field fromJson(const QJsonValue& json, const QStringList& codingPath = {});
        QJsonObject toJson() const;
    };

    QString apiName;
    QString label;
    QString labelPlural;
    std::optional<QMap<QString, Field>> fields;
    std::optional<QStringList> nameFields;
    UIAPIThemeInfo themeInfo;

    // Absent fields become an empty map; the fallback image stays absent.
    OrivexObjectRepresentation makeObjectRepresentation() const;

    static UIAPIObjectRepresentation fromJson(const QJsonValue& json, const QStringList& codingPath = {});
    QJsonObject toJson() const;
};

// The record-layout reply.
struct UIAPIResponse {
    QMap<QString, OrivexUIAPIRecord> records;
    QMap<QString, OrivexUIAPIObjectInfo> objectInfos;

    static UIAPIResponse fromJson(const QJsonValue& json, const QStringList& codingPath = {});
};

struct UIAPIObjectBatchResponse {
    OrivexUIAPIObjectInfo result;
    std::optional<qint64> statusCode;

    static UIAPIObjectBatchResponse fromJson(const QJsonValue& json, const QStringList& codingPath = {});
};

// The batched object-information reply.
struct UIAPIObjectInfosResponse {
    QList<UIAPIObjectBatchResponse> results;

    static UIAPIObjectInfosResponse fromJson(const QJsonValue& json, const QStringList& codingPath = {});
};

// The GraphQL reply: `response` is the object at "data", "uiapi", "query".
// Values are bool, qint64, double, QString, QVariantList, QVariantMap and the
// null marker `jsonNull()`, at every depth.
struct GraphQLResponse {
    QVariantMap response;
    // The "message" texts of a top-level "errors" list (not a decoding
    // requirement; empty when the reply has none).
    QStringList errors;

    // Nesting deeper than this inside "query" makes `response` empty.
    static constexpr int maxDepth = 256;

    static GraphQLResponse fromJson(const QJsonValue& json, const QStringList& codingPath = {});
    // The "message" texts of a reply's "errors" list, or a placeholder for an
    // entry without one.
    static QStringList errorMessages(const QJsonValue& json);
};

} // namespace Orivex
