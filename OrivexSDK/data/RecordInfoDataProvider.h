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

    ORIVEX_DATA_PROVIDING_OVERRIDES;
    QCoro::Task<OrivexRecordRepresentation>
    recordForLayoutType(QString layoutType, QString recordId, QList<OrivexAccessMode> modes,
                        OrivexCachePolicy cachePolicy, std::optional<QString> transactionId) override;

private:
    OrivexDataProvidingPtr m_dataProvider;
    QVariantMap m_fieldValues;
};

} // namespace Orivex
