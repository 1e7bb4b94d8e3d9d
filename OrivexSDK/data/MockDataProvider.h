#pragma once

#include "data/OrivexDataProviding.h"
#include "foundation/KestrinError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace Orivex {

// A debugging data provider that answers from JSON files of the kit's own
// resources (":/mockdata/") instead of the platform: "Record_<record id>.json"
// for records and "<object type>_Info.json" for object information. Ids and
// object types come from agent output, so a file name is formed only from
// names of ASCII letters, digits and "_"; any other name counts as a missing
// file. Stateless: every call reads its file again. Cache policies,
// transaction ids, layout types and access modes are ignored.
class MockDataProvider : public OrivexDataProviding {
public:
    enum class Errors { nonSupportedObjectType, unknownListId, unknownRecordId, noAccountData, mockFailure };

    // The mock object-information file model; every key is required.
    struct ObjectInfo {
        struct Theme {
            QString color;
            QString iconUrl;
        };
        // The file's fields carry exactly what the host-facing summary shows.
        using Field = OrivexObjectRepresentation::Field;

        QString apiName;
        QString label;
        QString labelPlural;
        QMap<QString, Field> fields;
        QStringList nameFields;
        Theme themeInfo;

        // Throws JSONDecodingError for a missing, null or mistyped key.
        static ObjectInfo fromJson(const QJsonValue& json, const QStringList& codingPath = {});
        QJsonObject toJson() const;
        OrivexObjectRepresentation makeObjectRepresentation() const;
    };

    // record: the file's record reduced to the requested fields, or a record
    // with the requested id and type and no fields when the file is missing or
    // lacks a usable "id", "apiName" or "fields". Throws the JSON parse error.
    // recordsForLayoutType: one UI-API record per id whose file exists, in the
    // order of the ids.
    // objectInfo: the object file converted; an empty description when it is
    // missing.
    // objectInfos: one UI-API object information per type whose file exists,
    // in order.
    // query: a fixed GraphQL-shaped answer for "Opportunity";
    // nonSupportedObjectType for any other object type.
    ORIVEX_DATA_PROVIDING_OVERRIDES;

    // The file as a UI-API record, carrying only its id and object type.
    // Throws mockFailure when the file is missing.
    QCoro::Task<OrivexRecordRepresentation>
    recordForLayoutType(QString layoutType, QString recordId, QList<OrivexAccessMode> modes,
                        OrivexCachePolicy cachePolicy, std::optional<QString> transactionId) override;

    virtual OrivexRecordRepresentation recordRepresentation(const QString& objectType,
                                                            const QString& recordId, const QByteArray& data,
                                                            const QStringList& fields) const;
    virtual OrivexObjectRepresentation loadObjectInfo(const QString& objectType) const;
    QList<OrivexUIAPIObjectInfo> loadObjectInfos(const QStringList& objectTypes) const;

    static QVariantMap mockOpportunityQueryResponse();

    // Whether `name` may form a mock file name: non-empty, ASCII letters,
    // digits and "_" only.
    static bool isSafeResourceName(const QString& name);
    // The bytes of ":/mockdata/<name>.json", or nothing when the name is not
    // safe or there is no such resource. Throws when the resource cannot be read.
    static std::optional<QByteArray> readMockFile(const QString& name);
};

// The thrown form of MockDataProvider::Errors.
class MockDataProviderError : public Kestrin::Error {
public:
    explicit MockDataProviderError(MockDataProvider::Errors error)
        : m_error(error) {}
    MockDataProvider::Errors error() const { return m_error; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.MockDataProvider.Errors"); }
    int code() const override { return static_cast<int>(m_error); }

private:
    MockDataProvider::Errors m_error;
};

// A mock provider whose object information is always the Account summary with
// no icon URL, the colour "747E96" and a drawn person-in-circle image.
class MockDataProvider_ImageFallback : public MockDataProvider {
public:
    QCoro::Task<OrivexObjectRepresentation> objectInfo(QString objectType, OrivexCachePolicy cachePolicy,
                                                       std::optional<QString> transactionId) override;
};

} // namespace Orivex
