/*
 * Offers a list of records, keeps one of them selected and writes that choice into the form data
 * under one key. appear() remembers the form data and starts a coroutine that takes the replied
 * record if there is one, and otherwise loads the records and picks one. Each selection passes
 * through setSelectedRecord(), which writes through formEntry() and writeEntry() only if the
 * record changed and m_restoring is off. appear() has to come before select(), because
 * writeEntry() has no form data to write to until then.
 */
#include "components/OrivexRecordSelectorViewModel.h"

#include "forms/ChatMessageFormData.h"
#include "forms/ComponentInputs.h"

namespace Orivex {

namespace {
// writeEntry() stores the answer under this key and storedAnswerId() looks for it there, so both
// must keep using the same one.
const QString recordInfoKey = QStringLiteral("recordInfo");
// The one esType for which formEntry() sends the whole record map instead of the bare id.
const QString recordInfoType = QStringLiteral("propertyType/flarion__recordInfoType");

QVariantList mapsOf(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QVariantList maps;
    for (const QVariant& element : value.toList())
        if (element.typeId() == QMetaType::QVariantMap)
            maps.append(element);
    return maps;
}
} // namespace

OrivexRecordSelectorViewModel::OrivexRecordSelectorViewModel(
    QVariant value, std::optional<QVariantList> repliesExtra, std::optional<QString> esType,
    std::optional<QString> esProperty, std::optional<QString> name, OrivexDataProvidingPtr dataProvider,
    Kestrin::LoggerPtr logger, QObject* parent)
    : OrivexRecordFetcher(std::move(dataProvider), std::move(logger), parent)
    , m_value(std::move(value))
    , m_repliesExtra(std::move(repliesExtra))
    , m_esType(std::move(esType))
    , m_esProperty(std::move(esProperty))
    , m_name(std::move(name)) {
    // A replied record needs no loading, so the state is Ready before appear() runs and loading()
    // does not report true meanwhile.
    if (repliedRecord())
        setState(State::Ready);
}

OrivexRecordSelectorViewModel*
OrivexRecordSelectorViewModel::fromProperties(const QVariantMap& properties,
                                              OrivexDataProvidingPtr dataProvider, Kestrin::LoggerPtr logger,
                                              QObject* parent) {
    const QVariant extra = properties.value(QStringLiteral("replied-extra"));
    std::optional<QVariantList> repliesExtra;
    // Anything but a list leaves repliesExtra empty, which repliedRecord() treats like an empty
    // list: no reply.
    if (extra.typeId() == QMetaType::QVariantList)
        repliesExtra = extra.toList();
    return new OrivexRecordSelectorViewModel(
        properties.value(QStringLiteral("value")), repliesExtra,
        ComponentInputs::stringProperty(properties, QStringLiteral("esType")),
        ComponentInputs::stringProperty(properties, QStringLiteral("property")),
        ComponentInputs::stringProperty(properties, QStringLiteral("name")), std::move(dataProvider),
        std::move(logger), parent);
}

// The list has to be uniform. ["a1", "a2"] gives both ids, but ["a1", {"id": "a2"}] clears both
// flags and gives none. In a list of maps, an element without a text "id" is skipped and the
// others still count.
QStringList OrivexRecordSelectorViewModel::recordIds() const {
    if (m_value.typeId() != QMetaType::QVariantList && m_value.typeId() != QMetaType::QStringList)
        return {};
    const QVariantList list = m_value.toList();
    bool allTexts = !list.isEmpty();
    bool allMaps = !list.isEmpty();
    for (const QVariant& element : list) {
        allTexts = allTexts && element.typeId() == QMetaType::QString;
        allMaps = allMaps && element.typeId() == QMetaType::QVariantMap;
    }
    QStringList ids;
    if (allTexts) {
        for (const QVariant& element : list)
            ids.append(element.toString());
    } else if (allMaps) {
        for (const QVariant& element : list) {
            const QVariant id = element.toMap().value(QStringLiteral("id"));
            if (id.typeId() == QMetaType::QString)
                ids.append(id.toString());
        }
    }
    return ids;
}

std::optional<OrivexRecordFetcher::RecordDisplay> OrivexRecordSelectorViewModel::repliedRecord() const {
    if (!m_repliesExtra || m_repliesExtra->isEmpty())
        return std::nullopt;
    const QVariant first = m_repliesExtra->first();
    // The type is compared exactly and not converted, so a plain map with the same fields is not
    // taken for a replied record. Later elements are ignored.
    if (first.metaType() == QMetaType::fromType<RecordDisplay>())
        return first.value<RecordDisplay>();
    return std::nullopt;
}

void OrivexRecordSelectorViewModel::setSelectedRecord(std::optional<RecordDisplay> record) {
    // Compared before the move below overwrites the old record. The signal goes out even for an
    // equal record, but the form is written only for a real change.
    const bool changed = record != m_selectedRecord;
    m_selectedRecord = std::move(record);
    Q_EMIT selectedRecordChanged();
    if (changed && !m_restoring)
        writeEntry();
}

std::optional<OrivexService::SourceTypeMessage> OrivexRecordSelectorViewModel::formEntry() const {
    if (!m_esType || !m_selectedRecord)
        return std::nullopt;
    const QString id = m_selectedRecord->id;
    QVariant payload;
    // The map comes from the component's own value, not from the fetched record, so fields the
    // fetcher does not know are sent along. The first map with the selected id wins.
    if (*m_esType == recordInfoType) {
        for (const QVariant& map : mapsOf(m_value)) {
            const QVariantMap record = map.toMap();
            const QVariant recordId = record.value(QStringLiteral("id"));
            if (!record.isEmpty() && recordId.typeId() == QMetaType::QString && recordId.toString() == id) {
                payload = record;
                break;
            }
        }
    } else {
        payload = id;
    }
    // A payload that cannot be encoded is sent as null, so the entry itself still exists.
    const auto value = OrivexService::JSEncodableValue::from(payload);
    return OrivexService::SourceTypeMessage(*m_esType, m_esProperty,
                                            value.value_or(OrivexService::JSEncodableValue::null()));
}

void OrivexRecordSelectorViewModel::writeEntry() {
    auto* formData = qobject_cast<ChatMessageFormData*>(m_formData.data());
    const auto entry = formEntry();
    // With the selection cleared there is no entry, so an answer written earlier stays in the form
    // data.
    if (!formData || !entry)
        return;
    formData->mergeEntries({{recordInfoKey, QVariant::fromValue(*entry)}});
}

// An id that is not among the loaded records leaves the selection as it was.
void OrivexRecordSelectorViewModel::select(const QString& id) {
    for (const RecordDisplay& record : records()) {
        if (record.id == id) {
            setSelectedRecord(record);
            return;
        }
    }
}

std::optional<QString> OrivexRecordSelectorViewModel::storedAnswerId(QObject* object) const {
    auto* formData = qobject_cast<ChatMessageFormData*>(object);
    if (!formData)
        return std::nullopt;
    const QVariant stored = formData->data().value(recordInfoKey);
    if (stored.metaType() != QMetaType::fromType<OrivexService::SourceTypeMessage>())
        return std::nullopt;
    // Reads back both shapes formEntry() can produce: the bare id, or a record map with a text
    // "id".
    const QVariant value = stored.value<OrivexService::SourceTypeMessage>().value.value();
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::QVariantMap &&
        value.toMap().value(QStringLiteral("id")).typeId() == QMetaType::QString)
        return value.toMap().value(QStringLiteral("id")).toString();
    return std::nullopt;
}

void OrivexRecordSelectorViewModel::appear(QObject* formData) {
    // Kept before the coroutine starts, since the selection it makes may write to the form at
    // once.
    m_formData = formData;
    runAppear(this, formData);
}

QCoro::Task<> OrivexRecordSelectorViewModel::runAppear(QPointer<OrivexRecordSelectorViewModel> self,
                                                       QPointer<QObject> formData) {
    // Records that are already there end the step, so appearing again neither reloads nor replaces
    // the user's choice.
    if (!self || !self->records().isEmpty())
        co_return;
    // An answered selector shows the answer: the replied record when there
    // is one, else the record the stored "recordInfo" entry names.
    if (const auto replied = self->repliedRecord()) {
        self->setRecords({*replied});
        // Restoring must not count as a new answer: while this flag is set, setSelectedRecord()
        // updates the view but writes nothing.
        self->m_restoring = true;
        self->setSelectedRecord(*replied);
        self->m_restoring = false;
        self->setState(State::Ready);
        co_return;
    }
    co_await self->loadRecords();
    // The model can be destroyed while the load is suspended. The function is static and holds a
    // QPointer so that this can be checked before any member is touched.
    if (!self)
        co_return;
    // Read only after the load, so the latest answer counts. Form data destroyed meanwhile arrives
    // here as null and gives no answer.
    const auto stored = self->storedAnswerId(formData);
    if (stored) {
        for (const RecordDisplay& record : self->records()) {
            if (record.id == *stored) {
                self->m_restoring = true;
                self->setSelectedRecord(record);
                self->m_restoring = false;
                co_return;
            }
        }
    }
    // No restored choice: the first record becomes the default and, as m_restoring is off, is
    // written to the form like a tap.
    if (self->records().isEmpty())
        self->setSelectedRecord(std::nullopt);
    else
        self->setSelectedRecord(self->records().first());
}

QString OrivexRecordSelectorViewModel::iconColorOf(const QString& id) const {
    for (const RecordDisplay& record : records()) {
        if (record.id == id)
            return record.iconColor && record.iconColor->isValid() ? record.iconColor->name() : QString();
    }
    return {};
}

} // namespace Orivex
