/*
 * Fetches records and the information on their object types, joins them into display entries and
 * publishes those to QML. loadRecords copies what it needs, awaits the static fetch with its two
 * requests in sequence, stores the entries and then sets the state. stateChanged announces both
 * properties, so the list has to be in place before the state is set.
 */
#include "data/OrivexRecordFetcher.h"

#include "core/QmlOwnership.h"
#include "data/HexColor.h"

#include <QPointer>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace Orivex {

// Rethrows the stored exception to learn its type. The Kestrin handler stands first so that domain
// and code are used where they exist: a NotImplemented error starts with
// "Orivex.OrivexDataProviderErrors code 0: ".
QString fullErrorDescription(const std::exception_ptr& error) {
    if (!error)
        return u"no error"_s;
    try {
        std::rethrow_exception(error);
    } catch (const Kestrin::Error& e) {
        return u"%1 code %2: %3"_s.arg(e.domain()).arg(e.code()).arg(e.localizedDescription());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

OrivexRecordFetcher::OrivexRecordFetcher(OrivexDataProvidingPtr dataProvider, Kestrin::LoggerPtr logger,
                                         QObject* parent)
    : QObject(parent)
    , m_dataProvider(std::move(dataProvider))
    , m_logger(std::move(logger)) {
    keepCppOwnership(this);
}

// A second load goes from Ready to Ready, and views must still be told to read the new records.
void OrivexRecordFetcher::setState(State state) {
    m_state = state;
    Q_EMIT stateChanged();
}

QList<OrivexRecordFetcher::RecordDisplay> OrivexRecordFetcher::placeholderRecords() const {
    QList<RecordDisplay> result;
    const QStringList ids = recordIds();
    result.reserve(ids.size());
    for (const QString& id : ids)
        result.append(RecordDisplay{id, id, std::nullopt, std::nullopt, nullptr, std::nullopt});
    return result;
}

QCoro::Task<QList<OrivexRecordFetcher::RecordDisplay>> OrivexRecordFetcher::fetchRecordDisplays() {
    return fetchRecordDisplays(m_dataProvider, recordIds());
}

// Parameters are taken by value, so the coroutine owns them across its suspensions and does not
// depend on a fetcher staying alive.
QCoro::Task<QList<OrivexRecordFetcher::RecordDisplay>>
OrivexRecordFetcher::fetchRecordDisplays(OrivexDataProvidingPtr dataProvider, QStringList recordIds) {
    if (!dataProvider || recordIds.isEmpty())
        co_return QList<RecordDisplay>{};

    const QList<OrivexUIAPIRecord> records = co_await dataProvider->recordsForLayoutType(
        u"Compact"_s, recordIds, std::nullopt, OrivexCachePolicy::cacheAndNetwork, std::nullopt);
    // An empty object-information request could only fail or come back empty.
    if (records.isEmpty())
        co_return QList<RecordDisplay>{};

    // Names each type once, in order of first appearance, so ten records of one type ask for one
    // description.
    QStringList objectTypes;
    for (const OrivexUIAPIRecord& record : records) {
        if (!objectTypes.contains(record.apiName))
            objectTypes.append(record.apiName);
    }
    const QList<OrivexUIAPIObjectInfo> objectInfos =
        co_await dataProvider->objectInfos(objectTypes, OrivexCachePolicy::cacheAndNetwork, std::nullopt);

    QList<RecordDisplay> displays;
    for (const OrivexUIAPIRecord& record : records) {
        const OrivexUIAPIObjectInfo* info = nullptr;
        for (const OrivexUIAPIObjectInfo& candidate : objectInfos) {
            // Ignores case, so "account" in a record still finds "Account" in the reply. The first
            // match wins.
            if (candidate.apiName.compare(record.apiName, Qt::CaseInsensitive) == 0) {
                info = &candidate;
                break;
            }
        }
        // The result can therefore be shorter than the id list, and positions in the two need not
        // correspond.
        if (!info)
            continue;
        RecordDisplay display;
        display.id = record.id;
        display.name = record.displayName(info->nameFields);
        display.objectType = info->label;
        if (info->themeInfo) {
            display.iconUrl = info->themeInfo->iconUrl;
            display.iconColor = colorFromHex(info->themeInfo->color);
        }
        displays.append(std::move(display));
    }
    co_return displays;
}

QCoro::Task<> OrivexRecordFetcher::loadRecords() {
    QPointer<OrivexRecordFetcher> self(this);
    const OrivexDataProvidingPtr dataProvider = m_dataProvider;
    const Kestrin::LoggerPtr logger = m_logger;
    const QStringList ids = recordIds();

    // Stays empty only when the fetch throws. A successful fetch of nothing holds an empty list
    // and publishes no entries, not the placeholders.
    std::optional<QList<RecordDisplay>> displays;
    try {
        displays = co_await fetchRecordDisplays(dataProvider, ids);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Kestrin::log(logger, Kestrin::LogLevel::error,
                     u"Unable to fetch the records: "_s + Kestrin::describeException(error) +
                         u" \n error: "_s + fullErrorDescription(error),
                     lcOrivexData());
    }
    // The fetcher may have been deleted during the fetch, so members are reached through the
    // guarded pointer from here on.
    if (!self)
        co_return;
    self->m_records = displays ? std::move(*displays) : self->placeholderRecords();
    self->setState(State::Ready);
}

// Absent values become empty ones, so that each map has the same five keys for QML to read.
QVariantList OrivexRecordFetcher::recordValues() const {
    QVariantList result;
    result.reserve(m_records.size());
    for (const RecordDisplay& record : m_records) {
        result.append(QVariantMap{
            {u"id"_s, record.id},
            {u"name"_s, record.name.value_or(QString())},
            {u"objectType"_s, record.objectType.value_or(QString())},
            {u"iconUrl"_s, record.iconUrl.value_or(QString())},
            {u"iconColor"_s, record.iconColor.value_or(QColor())},
        });
    }
    return result;
}

} // namespace Orivex
