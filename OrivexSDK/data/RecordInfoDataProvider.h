#pragma once

#include "data/OrivexDataProviding.h"

#include <QVariantMap>

namespace Orivex {

// Lets record views read the field values an agent drafted for a record
// through the ordinary interface: single-record requests are answered from
// `fieldValues` (all of them, whatever fields were asked for), every other
// request goes to the wrapped provider unchanged, and requests for several
// records of an object type are not implemented. Holds no other state.
class RecordInfoDataProvider : public OrivexDataProviding {
public:
    // `dataProvider` must not be null; when it is, every forwarded request
    // fails with NotImplemented.
    RecordInfoDataProvider(OrivexDataProvidingPtr dataProvider, QVariantMap fieldValues);

    const OrivexDataProvidingPtr& dataProvider() const { return m_dataProvider; }
    const QVariantMap& fieldValues() const { return m_fieldValues; }

    QCoro::Task<OrivexRecordRepresentation> record(QString objectType, QString recordId, QStringList fields,
                                                   OrivexCachePolicy cachePolicy,
                                                   std::optional<QString> transactionId) override;
    QCoro::Task<OrivexRecordRepresentation>
    recordForLayoutType(QString layoutType, QString recordId, QList<OrivexAccessMode> modes,
                        OrivexCachePolicy cachePolicy, std::optional<QString> transactionId) override;
    QCoro::Task<QList<OrivexUIAPIRecord>> recordsForLayoutType(QString layoutType, QStringList recordIds,
                                                               std::optional<QList<OrivexAccessMode>> modes,
                                                               OrivexCachePolicy cachePolicy,
                                                               std::optional<QString> transactionId) override;
    QCoro::Task<OrivexObjectRepresentation> objectInfo(QString objectType, OrivexCachePolicy cachePolicy,
                                                       std::optional<QString> transactionId) override;
    QCoro::Task<QList<OrivexUIAPIObjectInfo>> objectInfos(QStringList objectTypes,
                                                          OrivexCachePolicy cachePolicy,
                                                          std::optional<QString> transactionId) override;
    QCoro::Task<QVariantMap> query(OrivexQueryData queryData, OrivexCachePolicy cachePolicy,
                                   std::optional<QString> transactionId) override;

private:
    OrivexDataProvidingPtr m_dataProvider;
    QVariantMap m_fieldValues;
};

} // namespace Orivex
