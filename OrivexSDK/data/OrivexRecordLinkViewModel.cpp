/*
 * Looks up one record through the data provider, then the description of its object, and keeps the
 * record's describable values as labelled rows. Construction starts the lookup, which runs as a
 * detached coroutine and ends in the complete or error state. Both the lookup and the separate
 * object-type query fetch the record through the same helper, which reports an empty answer as an
 * exception. Rows are stored before the state turns complete, and are handed out as plain variant
 * maps.
 */
#include "data/OrivexRecordLinkViewModel.h"

#include "core/QmlOwnership.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Orivex {

QString RecordLinkException::localizedDescription() const {
    switch (m_error) {
    case RecordLinkError::unableToLoadRecord:
        return u"Unable to load the record"_s;
    }
    // Reached only for a value outside the listed cases; without a default label the compiler can
    // warn when a new enumerator is not handled.
    return u"Record link error"_s;
}

// An absent reference type becomes an empty string, so all five keys are present in the map.
QVariantMap fieldInfoValue(const FieldInfo& field) {
    return QVariantMap{
        {u"label"_s, field.label},
        {u"displayValue"_s, field.displayValue},
        {u"dataType"_s, field.dataType},
        {u"isReference"_s, field.isReference},
        {u"referenceObjectType"_s, field.referenceObjectType.value_or(QString())},
    };
}

OrivexRecordLinkViewModel::OrivexRecordLinkViewModel(std::optional<QString> recordId,
                                                     OrivexDataProvidingPtr dataProvider, QObject* parent)
    : QObject(parent)
    , m_dataProvider(std::move(dataProvider))
    , m_recordId(std::move(recordId)) {
    keepCppOwnership(this);
    // Runs before the creator can connect to any signal, so a state set synchronously here has to
    // be read from the property.
    startLookup();
}

void OrivexRecordLinkViewModel::setLoadingState(OrivexLoadingState state) {
    if (m_loadingState == state)
        return;
    m_loadingState = state;
    Q_EMIT loadingStateChanged();
}

void OrivexRecordLinkViewModel::startLookup() {
    // Having nothing to look up counts as complete with no rows, not as an error.
    if (!m_dataProvider || !m_recordId) {
        setLoadingState(OrivexLoadingState::Complete);
        return;
    }
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and keeps running
    // without it.
    lookup(QPointer<OrivexRecordLinkViewModel>(this), *m_recordId, m_dataProvider);
}

// Static, with its arguments taken by value, because the coroutine can outlive both the caller's
// variables and the model itself.
QCoro::Task<> OrivexRecordLinkViewModel::lookup(QPointer<OrivexRecordLinkViewModel> self, QString recordId,
                                                OrivexDataProvidingPtr dataProvider) {
    // Detached: every failure ends here as the error state.
    std::optional<OrivexUIAPIRecord> record;
    try {
        record = co_await loadRecord(recordId, dataProvider);
    } catch (...) {
    }
    // The model may have been deleted during the await, so `self` is tested after each one before
    // it is used.
    if (!self)
        co_return;
    if (!record) {
        self->setLoadingState(OrivexLoadingState::Error);
        co_return;
    }

    std::optional<QList<OrivexUIAPIObjectInfo>> descriptions;
    try {
        const QStringList objectTypes(record->apiName);
        descriptions =
            co_await dataProvider->objectInfos(objectTypes, OrivexCachePolicy::cacheAndNetwork, std::nullopt);
    } catch (...) {
    }
    if (!self)
        co_return;
    // Unset means the request threw. An empty list is different: it passes on without a
    // description and ends complete with no rows.
    if (!descriptions) {
        self->setLoadingState(OrivexLoadingState::Error);
        co_return;
    }
    std::optional<OrivexUIAPIObjectInfo> description;
    if (!descriptions->isEmpty())
        description = descriptions->first();
    self->applyLookup(description, *record);
}

QCoro::Task<OrivexUIAPIRecord> OrivexRecordLinkViewModel::loadRecord(QString recordId,
                                                                     OrivexDataProvidingPtr dataProvider) {
    if (!dataProvider)
        throw RecordLinkException(RecordLinkError::unableToLoadRecord);
    // Brace-initialised temporaries inside a co_await expression trip GCC 12.
    const QStringList recordIds(recordId);
    QList<OrivexAccessMode> modes;
    modes.append(OrivexAccessMode::View);
    const QList<OrivexUIAPIRecord> records = co_await dataProvider->recordsForLayoutType(
        u"Compact"_s, recordIds, modes, OrivexCachePolicy::cacheAndNetwork, std::nullopt);
    if (records.isEmpty())
        throw RecordLinkException(RecordLinkError::unableToLoadRecord);
    co_return records.first();
}

QCoro::Task<> OrivexRecordLinkViewModel::loadObjectType(QString recordId, OrivexDataProvidingPtr dataProvider,
                                                        ObjectTypeCompletion completion) {
    std::optional<QString> objectType;
    try {
        const OrivexUIAPIRecord record = co_await loadRecord(recordId, dataProvider);
        objectType = record.apiName;
    } catch (...) {
    }
    // The completion is called outside the try block, so an exception it throws is not mistaken
    // for a failed load.
    if (!completion)
        co_return;
    if (objectType)
        completion(*objectType);
    else
        completion(RecordLinkError::unableToLoadRecord);
}

void OrivexRecordLinkViewModel::buildFields(const OrivexUIAPIRecord& record,
                                            const OrivexUIAPIObjectInfo& objectInfo) {
    bool changed = false;
    for (auto it = record.fields.cbegin(); it != record.fields.cend(); ++it) {
        const QString& key = it.key();
        const OrivexUIAPIFieldValues& value = it.value();
        if (objectInfo.nameFields.contains(key))
            continue;
        // Fields the description doesn't know, or marks as references, get no row.
        const auto description = objectInfo.fields.constFind(key);
        if (description == objectInfo.fields.cend() || description->reference)
            continue;
        if (!value.displayValue && !value.value.isValid())
            continue;

        // Display text wins, and only a raw string can stand in for it: a value of 42 without
        // display text gives a row with empty text.
        QString text;
        if (value.displayValue)
            text = *value.displayValue;
        else if (value.value.metaType().id() == QMetaType::QString)
            text = value.value.toString();

        std::optional<QString> referenceType;
        bool isReference = false;
        // A nested map with an "apiName" key marks the row as a reference. {"apiName": "Account"}
        // gives the type "Account"; a non-string entry still sets the flag but leaves the type
        // unset.
        if (value.value.metaType().id() == QMetaType::QVariantMap) {
            const QVariantMap map = value.value.toMap();
            const auto apiName = map.constFind(u"apiName"_s);
            if (apiName != map.cend()) {
                isReference = true;
                if (apiName->metaType().id() == QMetaType::QString)
                    referenceType = apiName->toString();
            }
        }
        m_fields.insert(
            key, FieldInfo{description->label, text, description->dataType, isReference, referenceType});
        changed = true;
    }
    // Emitted once after the loop, so listeners see the whole set of rows rather than a partial
    // one.
    if (changed)
        Q_EMIT fieldsChanged();
}

void OrivexRecordLinkViewModel::applyLookup(const std::optional<OrivexUIAPIObjectInfo>& objectInfo,
                                            const OrivexUIAPIRecord& record) {
    if (objectInfo)
        buildFields(record, *objectInfo);
    // Must follow the rows, so that whoever reacts to the complete state finds them in place.
    setLoadingState(OrivexLoadingState::Complete);
}

QVariantMap OrivexRecordLinkViewModel::fieldValues() const {
    QVariantMap result;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        result.insert(it.key(), fieldInfoValue(it.value()));
    return result;
}

} // namespace Orivex
