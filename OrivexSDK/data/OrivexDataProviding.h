#pragma once

#include "core/OrivexEnums.h"
#include "data/ObjectInfoModels.h"
#include "data/RecordRepresentations.h"
#include "foundation/KestrinError.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace Orivex {

enum class OrivexCachePolicy { staleWhileRevalidate, cacheAndNetwork, networkOnly, cacheOnly };

QString rawValue(OrivexAccessMode mode);
// Exact, case-sensitive match of "Create", "Edit" or "View".
std::optional<OrivexAccessMode> orivexAccessMode(const QString& rawValue);

// A record query. `fields` maps a field API name to its value type name; a
// type name ending in "Value" asks for the value and its display value.
// `orderBy` holds sort terms (field name to direction) in priority order;
// `whereMap` maps field names to conditions, or "and"/"or" to nested maps.
struct OrivexQueryData {
    QString objectType;
    QMap<QString, QString> fields;
    qint64 size = 0;
    std::optional<QList<QMap<QString, QString>>> orderBy;
    std::optional<QVariantMap> whereMap;
};

enum class OrivexDataProviderErrors { NotImplemented };

// The thrown form of OrivexDataProviderErrors.
class OrivexDataProviderError : public Kestrin::Error {
public:
    explicit OrivexDataProviderError(OrivexDataProviderErrors error)
        : m_error(error) {}
    OrivexDataProviderErrors error() const { return m_error; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.OrivexDataProviderErrors"); }
    int code() const override { return static_cast<int>(m_error); }
    friend bool operator==(const OrivexDataProviderError& a, const OrivexDataProviderError& b) {
        return a.m_error == b.m_error;
    }

private:
    OrivexDataProviderErrors m_error;
};

// The interface through which the kit reads record data. Every operation is a
// coroutine that throws on failure; all arguments are always passed. The cache
// policy and transaction id are for providers that cache or group calls and
// never change what a call means.
class OrivexDataProviding {
public:
    virtual ~OrivexDataProviding() = default;

    // One record of `objectType` with the named (unqualified) fields.
    virtual QCoro::Task<OrivexRecordRepresentation> record(QString objectType, QString recordId,
                                                           QStringList fields, OrivexCachePolicy cachePolicy,
                                                           std::optional<QString> transactionId) = 0;

    // Default: fails with NotImplemented without reading its arguments.
    virtual QCoro::Task<OrivexRecordRepresentation> recordForLayoutType(QString layoutType, QString recordId,
                                                                        QList<OrivexAccessMode> modes,
                                                                        OrivexCachePolicy cachePolicy,
                                                                        std::optional<QString> transactionId);

    // Default: fails with NotImplemented without reading its arguments.
    virtual QCoro::Task<QList<OrivexUIAPIRecord>>
    recordsForObjectType(QString objectType, QStringList recordIds, QStringList fields,
                         OrivexCachePolicy cachePolicy, std::optional<QString> transactionId);

    // Records with the fields of their layout of `layoutType`; no modes leave
    // the choice to the provider.
    virtual QCoro::Task<QList<OrivexUIAPIRecord>>
    recordsForLayoutType(QString layoutType, QStringList recordIds,
                         std::optional<QList<OrivexAccessMode>> modes, OrivexCachePolicy cachePolicy,
                         std::optional<QString> transactionId) = 0;

    virtual QCoro::Task<OrivexObjectRepresentation>
    objectInfo(QString objectType, OrivexCachePolicy cachePolicy, std::optional<QString> transactionId) = 0;

    virtual QCoro::Task<QList<OrivexUIAPIObjectInfo>> objectInfos(QStringList objectTypes,
                                                                  OrivexCachePolicy cachePolicy,
                                                                  std::optional<QString> transactionId) = 0;

    virtual QCoro::Task<QVariantMap> query(OrivexQueryData queryData, OrivexCachePolicy cachePolicy,
                                           std::optional<QString> transactionId) = 0;
};

using OrivexDataProvidingPtr = std::shared_ptr<OrivexDataProviding>;

// Declares, inside a provider's class body, the overrides of every operation
// OrivexDataProviding leaves abstract, so that the kit's providers follow the
// interface from this one place. The optional operations are declared by the
// providers that answer them.
#define ORIVEX_DATA_PROVIDING_OVERRIDES                                                                      \
    QCoro::Task<OrivexRecordRepresentation> record(QString objectType, QString recordId, QStringList fields, \
                                                   OrivexCachePolicy cachePolicy,                            \
                                                   std::optional<QString> transactionId) override;           \
    QCoro::Task<QList<OrivexUIAPIRecord>> recordsForLayoutType(                                              \
        QString layoutType, QStringList recordIds, std::optional<QList<OrivexAccessMode>> modes,             \
        OrivexCachePolicy cachePolicy, std::optional<QString> transactionId) override;                       \
    QCoro::Task<OrivexObjectRepresentation> objectInfo(QString objectType, OrivexCachePolicy cachePolicy,    \
                                                       std::optional<QString> transactionId) override;       \
    QCoro::Task<QList<OrivexUIAPIObjectInfo>> objectInfos(QStringList objectTypes,                           \
                                                          OrivexCachePolicy cachePolicy,                     \
                                                          std::optional<QString> transactionId) override;    \
    QCoro::Task<QVariantMap> query(OrivexQueryData queryData, OrivexCachePolicy cachePolicy,                 \
                                   std::optional<QString> transactionId) override

} // namespace Orivex
