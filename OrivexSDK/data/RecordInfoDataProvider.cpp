/*
 * Wraps another data provider and answers single-record reads from field values supplied up front,
 * while the other operations are forwarded to the wrapped provider. Each forwarding coroutine
 * first obtains its own reference through requireProvider, then awaits the same operation with the
 * arguments unchanged, so results and errors come straight from the wrapped provider.
 */
#include "data/RecordInfoDataProvider.h"

namespace Orivex {

namespace {

// The wrapped provider, kept alive for the whole forwarded call.
OrivexDataProvidingPtr requireProvider(const OrivexDataProvidingPtr& provider) {
    // Raised inside the calling coroutine, so the caller meets NotImplemented when it awaits the
    // task.
    if (!provider)
        throw OrivexDataProviderError(OrivexDataProviderErrors::NotImplemented);
    return provider;
}

} // namespace

// A null provider is accepted here: record() still works, and the forwarded operations fail when
// used.
RecordInfoDataProvider::RecordInfoDataProvider(OrivexDataProvidingPtr dataProvider, QVariantMap fieldValues)
    : m_dataProvider(std::move(dataProvider))
    , m_fieldValues(std::move(fieldValues)) {}

// The unnamed parameters (field list, cache policy, transaction id) have no effect. The whole
// stored map is returned for whatever object type and id are asked for, and both are echoed back
// unchecked, so the caller must pair the right id with these values.
QCoro::Task<OrivexRecordRepresentation> RecordInfoDataProvider::record(QString objectType, QString recordId,
                                                                       QStringList, OrivexCachePolicy,
                                                                       std::optional<QString>) {
    OrivexRecordRepresentation representation;
    representation.recordId = recordId;
    representation.objectType = objectType;
    representation.fields = m_fieldValues;
    co_return representation;
}

QCoro::Task<OrivexRecordRepresentation>
RecordInfoDataProvider::recordForLayoutType(QString layoutType, QString recordId,
                                            QList<OrivexAccessMode> modes, OrivexCachePolicy cachePolicy,
                                            std::optional<QString> transactionId) {
    // The local copy lives in the coroutine frame, so the provider survives even if this object is
    // destroyed during the await. Calling through m_dataProvider directly would lose that.
    const OrivexDataProvidingPtr provider = requireProvider(m_dataProvider);
    co_return co_await provider->recordForLayoutType(layoutType, recordId, modes, cachePolicy, transactionId);
}

QCoro::Task<QList<OrivexUIAPIRecord>> RecordInfoDataProvider::recordsForLayoutType(
    QString layoutType, QStringList recordIds, std::optional<QList<OrivexAccessMode>> modes,
    OrivexCachePolicy cachePolicy, std::optional<QString> transactionId) {
    const OrivexDataProvidingPtr provider = requireProvider(m_dataProvider);
    // An absent mode list is passed on as absent; no default is filled in here.
    co_return co_await provider->recordsForLayoutType(layoutType, recordIds, modes, cachePolicy,
                                                      transactionId);
}

QCoro::Task<OrivexObjectRepresentation>
RecordInfoDataProvider::objectInfo(QString objectType, OrivexCachePolicy cachePolicy,
                                   std::optional<QString> transactionId) {
    const OrivexDataProvidingPtr provider = requireProvider(m_dataProvider);
    // No member is read after this await begins, and the same holds for the other forwarded calls.
    co_return co_await provider->objectInfo(objectType, cachePolicy, transactionId);
}

QCoro::Task<QList<OrivexUIAPIObjectInfo>>
RecordInfoDataProvider::objectInfos(QStringList objectTypes, OrivexCachePolicy cachePolicy,
                                    std::optional<QString> transactionId) {
    // The check comes before the list is looked at, so without a provider even an empty list of
    // object types throws.
    const OrivexDataProvidingPtr provider = requireProvider(m_dataProvider);
    co_return co_await provider->objectInfos(objectTypes, cachePolicy, transactionId);
}

QCoro::Task<QVariantMap> RecordInfoDataProvider::query(OrivexQueryData queryData,
                                                       OrivexCachePolicy cachePolicy,
                                                       std::optional<QString> transactionId) {
    // Query results come from the wrapped provider alone and do not reflect m_fieldValues, so they
    // can differ from what record() reports for the same record.
    const OrivexDataProvidingPtr provider = requireProvider(m_dataProvider);
    co_return co_await provider->query(queryData, cachePolicy, transactionId);
}

} // namespace Orivex
