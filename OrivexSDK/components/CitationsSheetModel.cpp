/*
 * Turns a citations view model into a list of plain maps for the sheet and passes the sheet's
 * actions back to it. An OrivexCitationsViewModel is read through its typed accessors, while
 * another QObject is read by property name. setViewModel() wires the source's change signals to
 * rebuild(), which reads everything afresh, matches citations to records by id and replaces the
 * entries. Entries keep the order of the citations, so a row's position is also the index handed
 * back by open().
 */
#include "components/CitationsSheetModel.h"

#include "core/OrivexInstrumentation.h"
#include "data/OrivexCitationsViewModel.h"
#include "theme/IconLoader.h"

#include <QHash>
#include <QJSValue>
#include <QMetaProperty>

using namespace Qt::StringLiterals;

namespace Orivex {

namespace {

// One citation as the sheet reads it, from either kind of view model.
struct SheetCitation {
    QString id;
    bool isRecordType = false;
    QString value;
    QString recordId;
    QString label;
    // Empty when the source gives no citation number.
    std::optional<int> index;
    bool hasInlineMetadata = false;
    // The whole source citation, compared in rebuild() to decide whether a divider follows the
    // row.
    QVariant identity;
};

struct SheetRecord {
    QString id;
    QString name;
    QString objectType;
    QString iconUrl;
    QColor iconColor;
};

// A null object or an unknown property gives an invalid QVariant, which callers read as an empty
// list, false or not loading.
QVariant readProperty(const QObject* object, const char* name) {
    return object ? object->property(name) : QVariant();
}

// Accepts the state as text in either case or as the enum's number: "Loading" gives true, "ready"
// and a missing state give false.
bool isLoadingState(const QVariant& state) {
    if (!state.isValid())
        return false;
    if (state.typeId() == QMetaType::QString)
        return state.toString().compare(u"loading"_s, Qt::CaseInsensitive) == 0;
    return state.toInt() == static_cast<int>(OrivexRecordFetcher::State::Loading);
}

// Text such as "#ff0000" is parsed; empty or unreadable text gives an invalid colour, which
// rebuild() writes as an empty string.
QColor colorOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QColor)
        return value.value<QColor>();
    const QString text = value.toString();
    return text.isEmpty() ? QColor() : QColor::fromString(text);
}

} // namespace

CitationsSheetModel::CitationsSheetModel(QObject* parent)
    : QObject(parent) {}

CitationsSheetModel::~CitationsSheetModel() {
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
}

// Setting the same object again does nothing. Otherwise the old connections go first, so the
// former view model can no longer trigger a rebuild.
void CitationsSheetModel::setViewModel(QObject* viewModel) {
    if (m_viewModel == viewModel)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // This image source was made here and is deleted here; the host's belongs to the host, so only
    // its pointer is cleared.
    delete m_imageSource;
    m_imageSource = nullptr;
    m_hostImageSource = nullptr;

    m_viewModel = viewModel;
    // Null for another type of object, which selects the by-name path here and in the other
    // methods.
    m_citations = qobject_cast<OrivexCitationsViewModel*>(viewModel);
    if (m_citations) {
        m_connections.append(
            connect(m_citations, &OrivexRecordFetcher::stateChanged, this, &CitationsSheetModel::rebuild));
        m_connections.append(connect(m_citations, &OrivexCitationsViewModel::citationsChanged, this,
                                     &CitationsSheetModel::rebuild));
        m_connections.append(connect(m_citations, &OrivexCitationsViewModel::isSheetPresentingChanged, this,
                                     &CitationsSheetModel::sheetPresentingChanged));
        if (m_citations->imageProvider())
            m_imageSource = new OrivexImageSource(m_citations->imageProvider(), this);
    } else if (viewModel) {
        const QMetaObject* meta = viewModel->metaObject();
        // The slot is looked up by its text signature, so renaming rebuild() means changing this
        // string as well.
        const int slot = metaObject()->indexOfSlot("rebuild()");
        for (const char* name : {"citations", "records", "state", "showInlineCitations", "imageSource"}) {
            const int index = meta->indexOfProperty(name);
            // A host may leave properties out. One without a notify signal is still read by
            // rebuild(), but its changes do not trigger one.
            if (index < 0)
                continue;
            const QMetaProperty property = meta->property(index);
            if (property.hasNotifySignal())
                m_connections.append(
                    QMetaObject::connect(viewModel, property.notifySignalIndex(), this, slot));
        }
        const int presenting = meta->indexOfProperty("isSheetPresenting");
        // Connects signal to signal: a change of presentation is passed straight on without a
        // rebuild, as the entries do not depend on it.
        if (presenting >= 0 && meta->property(presenting).hasNotifySignal())
            m_connections.append(
                QMetaObject::connect(viewModel, meta->property(presenting).notifySignalIndex(), this,
                                     metaObject()->indexOfSignal("sheetPresentingChanged()")));
    }
    // Runs for a null view model too, which empties the list. The entries are ready before
    // viewModelChanged tells listeners to read them.
    rebuild();
    Q_EMIT viewModelChanged();
    Q_EMIT sheetPresentingChanged();
}

bool CitationsSheetModel::sheetPresenting() const {
    if (m_citations)
        return m_citations->isSheetPresenting();
    return m_viewModel && m_viewModel->property("isSheetPresenting").toBool();
}

// Emits nothing itself; the change comes back through the view model's own notify signal.
void CitationsSheetModel::setSheetPresenting(bool presenting) {
    if (m_citations)
        m_citations->setSheetPresenting(presenting);
    else if (m_viewModel && m_viewModel->metaObject()->indexOfProperty("isSheetPresenting") >= 0)
        m_viewModel->setProperty("isSheetPresenting", presenting);
}

// Both kinds of source are first copied into the same two local lists, so the matching below is
// written once. It emits entriesChanged on each run, even when nothing differs.
void CitationsSheetModel::rebuild() {
    QList<SheetCitation> citations;
    QList<SheetRecord> records;
    bool showInline = false;
    bool loading = false;

    if (m_citations) {
        showInline = m_citations->showInlineCitations();
        loading = m_citations->state() == OrivexRecordFetcher::State::Loading;
        for (const auto& citation : m_citations->citations()) {
            citations.append(
                {citation.id, citation.type == OrivexService::CitedReference::CitedReferenceType::record,
                 citation.value, citation.recordId.value_or(QString()), citation.label.value_or(QString()),
                 citation.citationIndex, citation.inlineMetadata && !citation.inlineMetadata->isEmpty(),
                 QVariant::fromValue(citation)});
        }
        for (const auto& record : m_citations->records()) {
            records.append({record.id, record.name.value_or(QString()), record.objectType.value_or(QString()),
                            record.iconUrl.value_or(QString()), record.iconColor.value_or(QColor())});
        }
    } else if (m_viewModel) {
        QVariant source = readProperty(m_viewModel, "imageSource");
        // A value set from QML can arrive wrapped in a QJSValue and must be unwrapped before the
        // object pointer can be taken out.
        if (source.typeId() == qMetaTypeId<QJSValue>())
            source = source.value<QJSValue>().toVariant();
        m_hostImageSource = qobject_cast<OrivexImageSource*>(source.value<QObject*>());
        showInline = readProperty(m_viewModel, "showInlineCitations").toBool();
        loading = isLoadingState(readProperty(m_viewModel, "state"));
        for (const QVariant& value : readProperty(m_viewModel, "citations").toList()) {
            const QVariantMap map = value.toMap();
            const QVariant index = map.value(u"citationIndex"_s);
            std::optional<int> citationIndex;
            // A missing or null citationIndex leaves the number unset, where a plain toInt() would
            // give 0.
            if (index.isValid() && !index.isNull() && index.canConvert<int>())
                citationIndex = index.toInt();
            citations.append({map.value(u"id"_s).toString(), map.value(u"type"_s).toString() == u"record"_s,
                              map.value(u"value"_s).toString(), map.value(u"recordId"_s).toString(),
                              map.value(u"label"_s).toString(), citationIndex,
                              map.value(u"hasInlineMetadata"_s).toBool(), map});
        }
        for (const QVariant& value : readProperty(m_viewModel, "records").toList()) {
            const QVariantMap map = value.toMap();
            records.append({map.value(u"id"_s).toString(), map.value(u"name"_s).toString(),
                            map.value(u"objectType"_s).toString(), map.value(u"iconUrl"_s).toString(),
                            colorOf(map.value(u"iconColor"_s))});
        }
    }

    // The first record of each id, so every citation finds its own in one
    // look-up.
    QHash<QString, const SheetRecord*> recordsById;
    recordsById.reserve(records.size());
    // The hash stores pointers into records, so that list must not change until the entries are
    // built.
    for (const SheetRecord& record : std::as_const(records))
        if (!recordsById.contains(record.id))
            recordsById.insert(record.id, &record);

    QVariantList entries;
    entries.reserve(citations.size());
    for (const SheetCitation& citation : std::as_const(citations)) {
        // A link with a record id is a record citation too.
        const bool recordCitation = citation.isRecordType || !citation.recordId.isEmpty();
        // A record citation without a recordId uses its value as the key: value "r1" looks up
        // "r1", while recordId "r2" is used whatever the value is.
        const QString recordKey = citation.recordId.isEmpty() ? citation.value : citation.recordId;
        const SheetRecord* record = recordsById.value(recordKey, nullptr);
        // Without a matching record the row is not in record form and gets no icon or object type.
        const bool recordForm = recordCitation && record;
        QString body;
        // The label wins, then the record's name. An unmatched record citation without a label
        // gets an empty body and not its raw id; other citations fall back to their value.
        if (recordCitation)
            body = !citation.label.isEmpty() ? citation.label : (record ? record->name : QString());
        else
            body = !citation.label.isEmpty() ? citation.label : citation.value;
        // All three conditions are needed: index 2 with inline metadata and inline display on
        // gives 2, and if one is missing the entry carries -1.
        const bool numbered = showInline && citation.hasInlineMetadata && citation.index.has_value();
        // The divider is left out where the citation equals the last one, so the distinct
        // citations A, B, C give true, true, false.
        entries.append(QVariantMap{
            {u"id"_s, citation.id},
            {u"recordForm"_s, recordForm},
            {u"objectType"_s, recordForm ? record->objectType : QString()},
            {u"iconUrl"_s, recordForm ? record->iconUrl : QString()},
            {u"iconColor"_s,
             recordForm && record->iconColor.isValid() ? record->iconColor.name() : QString()},
            {u"body"_s, body},
            {u"number"_s, numbered ? *citation.index : -1},
            {u"divider"_s, citation.identity != citations.constLast().identity},
        });
    }

    // Stored before the signal, so listeners that read back at once get the new list and loading
    // flag.
    m_entries = std::move(entries);
    m_loading = loading;
    Q_EMIT entriesChanged();
}

void CitationsSheetModel::report(const QString& name) const {
    // Only the typed view model supplies an instrumentation handler, so actions on a host object
    // are not reported.
    if (!m_citations)
        return;
    dispatchInstrumentationEvent(
        m_citations->instrumentationHandler(),
        OrivexInstrumentationEvent::userInteractionEvent(EventInfo{name, {}, {}, {}, {}}));
}

void CitationsSheetModel::expand() {
    if (!m_viewModel)
        return;
    report(u"user_expand_citations"_s);
    if (m_citations)
        m_citations->startLoadingCitationRecords();
    else if (!QMetaObject::invokeMethod(m_viewModel, "startLoadingCitationRecords"))
        m_viewModel->setProperty("isSheetPresenting", true);
}

void CitationsSheetModel::open(int index) {
    // Refuses positions outside the current entries, including any index while the list is empty.
    if (!m_viewModel || index < 0 || index >= m_entries.size())
        return;
    report(u"user_click_citation"_s);
    // The argument is passed as a QVariant because functions written in QML take untyped
    // parameters that way.
    if (m_citations)
        m_citations->openCitationAt(index);
    else
        QMetaObject::invokeMethod(m_viewModel, "openCitationAt", Q_ARG(QVariant, QVariant(index)));
}

} // namespace Orivex
