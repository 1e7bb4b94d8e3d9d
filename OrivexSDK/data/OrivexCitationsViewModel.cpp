#include "data/OrivexCitationsViewModel.h"

#include "core/QmlOwnership.h"
#include "data/DestinationFactory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Orivex {

namespace {

using CitedReference = OrivexService::CitedReference;
using CitedReferenceType = OrivexService::CitedReference::CitedReferenceType;

bool isType(const CitedReference& citation, CitedReferenceType type) {
    return OrivexService::citedReferenceTypeRawValue(citation.type) ==
           OrivexService::citedReferenceTypeRawValue(type);
}

// Runs `step` from the event loop, independent of any view model's lifetime.
template <typename Step> void postToEventLoop(Step step) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(step), Qt::QueuedConnection);
    else
        step();
}

void navigateToCitation(const Kestrin::NavigationPtr& navigation, const CitedReference& citation) {
    if (isType(citation, CitedReferenceType::record)) {
        navigation->go(std::make_shared<Kestrin::Record>(citation.value, std::nullopt));
        return;
    }
    if (citation.recordId) {
        navigation->go(std::make_shared<Kestrin::Record>(*citation.recordId, std::nullopt));
        return;
    }
    if (citation.value.isEmpty())
        return;
    const QUrl url(citation.value, QUrl::StrictMode);
    if (!url.isValid())
        return;
    if (auto destination = DestinationFactory::webPageDestination(url))
        navigation->go(std::move(destination));
}

const QRegularExpression& markdownLinkPattern() {
    static const QRegularExpression pattern(uR"(\[[^\]]+\]\([^\)]+\))"_s);
    return pattern;
}

const QRegularExpression& bareURLPattern() {
    static const QRegularExpression pattern(
        uR"((https?:\/\/[^\s\)\]\}]+|www\.[^\s\)\]\}]+|[a-zA-Z0-9\.-]+\.[a-zA-Z]{2,}(\/[^\s\)\]\}]*)?))"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// End offsets (exclusive, UTF-16 units) of the merged ranges of Markdown links
// and bare URLs; a citation placed exactly there gets a separating space.
QList<qsizetype> protectedRangeEnds(const QString& text) {
    QList<std::pair<qsizetype, qsizetype>> ranges;
    for (const QRegularExpression* pattern : {&markdownLinkPattern(), &bareURLPattern()}) {
        if (!pattern->isValid())
            continue;
        auto matches = pattern->globalMatch(text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            ranges.append({match.capturedStart(), match.capturedStart() + match.capturedLength()});
        }
    }
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<std::pair<qsizetype, qsizetype>> merged;
    for (const auto& range : ranges) {
        if (!merged.isEmpty() && range.first <= merged.last().second)
            merged.last().second = std::max(merged.last().second, range.second);
        else
            merged.append(range);
    }
    QList<qsizetype> ends;
    for (const auto& range : merged)
        ends.append(range.second);
    return ends;
}

bool isCharacterStart(const QString& text, qsizetype offset) {
    if (offset == 0 || offset == text.size())
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(offset);
    return finder.isAtBoundary();
}

} // namespace

OrivexCitationsViewModel::OrivexCitationsViewModel(QList<CitedReference> citations, bool showInlineCitations,
                                                   OrivexDataProvidingPtr dataProvider,
                                                   Kestrin::LoggerPtr logger,
                                                   Kestrin::NavigationPtr navigation,
                                                   OrivexInstrumentationHandlerPtr instrumentationHandler,
                                                   std::shared_ptr<OrivexImageProviding> imageProvider,
                                                   QObject* parent)
    : OrivexRecordFetcher(std::move(dataProvider), std::move(logger), parent)
    , m_citations(std::move(citations))
    , m_showInlineCitations(showInlineCitations)
    , m_navigation(std::move(navigation))
    , m_instrumentationHandler(std::move(instrumentationHandler))
    , m_imageProvider(std::move(imageProvider)) {
    keepCppOwnership(this);
    std::stable_sort(m_citations.begin(), m_citations.end(),
                     [](const CitedReference& a, const CitedReference& b) {
                         return hasInlinePositions(a) && !hasInlinePositions(b);
                     });
}

bool OrivexCitationsViewModel::hasInlinePositions(const CitedReference& citation) {
    return citation.inlineMetadata && !citation.inlineMetadata->isEmpty();
}

void OrivexCitationsViewModel::setSheetPresenting(bool presenting) {
    if (m_isSheetPresenting == presenting)
        return;
    m_isSheetPresenting = presenting;
    Q_EMIT isSheetPresentingChanged();
}

QStringList OrivexCitationsViewModel::recordIds() const {
    QStringList ids;
    for (const CitedReference& citation : m_citations) {
        if (isType(citation, CitedReferenceType::record))
            ids.append(citation.value);
    }
    for (const CitedReference& citation : m_citations) {
        if (citation.recordId)
            ids.append(*citation.recordId);
    }
    return ids;
}

QCoro::Task<> OrivexCitationsViewModel::loadCitationRecords() {
    QPointer<OrivexCitationsViewModel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->setSheetPresenting(true);
        },
        Qt::QueuedConnection);
    co_await loadAndReportRecords();
}

QCoro::Task<> OrivexCitationsViewModel::loadAndReportRecords() {
    const OrivexInstrumentationHandlerPtr handler = m_instrumentationHandler;
    co_await loadRecords();
    EventInfo info;
    info.name = u"citations_response"_s;
    dispatchInstrumentationEvent(handler, OrivexInstrumentationEvent::userInteractionEvent(std::move(info)));
}

void OrivexCitationsViewModel::openCitation(const CitedReference& citation) {
    if (!m_navigation)
        return;
    setSheetPresenting(false);
    postToEventLoop([navigation = m_navigation, citation] { navigateToCitation(navigation, citation); });
}

void OrivexCitationsViewModel::openCitationAt(int index) {
    if (index < 0 || index >= m_citations.size()) {
        Kestrin::log(logger(), Kestrin::LogLevel::warning,
                     u"Ignoring a request to open citation %1 of %2"_s.arg(index).arg(m_citations.size()),
                     lcOrivexData());
        return;
    }
    openCitation(m_citations.at(index));
}

std::optional<OrivexRecordFetcher::RecordDisplay>
OrivexCitationsViewModel::recordDisplay(const CitedReference& citation) const {
    const QString id = citation.recordId.value_or(citation.value);
    for (const RecordDisplay& record : records()) {
        if (record.id == id)
            return record;
    }
    return std::nullopt;
}

QString OrivexCitationsViewModel::title(const CitedReference& citation) const {
    if (citation.label)
        return *citation.label;
    if (const auto record = recordDisplay(citation); record && record->name)
        return *record->name;
    return citation.value;
}

std::optional<QString> OrivexCitationsViewModel::objectType(const CitedReference& citation) const {
    if (const auto record = recordDisplay(citation))
        return record->objectType;
    return std::nullopt;
}

QMap<qint64, QList<int>> OrivexCitationsViewModel::assignCitationIndexes() {
    int counter = 1;
    QMap<qint64, QList<int>> positions;
    QList<CitedReference> renumbered;
    renumbered.reserve(m_citations.size());
    for (const CitedReference& citation : m_citations) {
        bool located = false;
        if (citation.inlineMetadata) {
            for (const OrivexService::InlineReferenceMetadata& metadata : *citation.inlineMetadata) {
                positions[metadata.location].append(counter);
                located = true;
            }
        }
        CitedReference copy = citation;
        copy.citationIndex = counter;
        renumbered.append(std::move(copy));
        if (located)
            ++counter;
    }

    QPointer<OrivexCitationsViewModel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, renumbered] {
            if (!self)
                return;
            self->m_citations = renumbered;
            Q_EMIT self->citationsChanged();
        },
        Qt::QueuedConnection);

    for (auto it = positions.begin(); it != positions.end(); ++it)
        std::sort(it->begin(), it->end());
    return positions;
}

std::optional<QString> OrivexCitationsViewModel::textWithInlineCitations(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    const QMap<qint64, QList<int>> positions = assignCitationIndexes();
    const QList<qsizetype> ends = protectedRangeEnds(*text);

    QString result = *text;
    qint64 inserted = 0;
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        const qint64 location = it.key();
        // Locations come from the agent: one beyond the text is skipped before
        // any arithmetic on it.
        if (location < 0 || location > text->size())
            continue;
        QString marker;
        for (int number : it.value())
            marker += u"[[%1]](citation://%1)"_s.arg(number);
        const qint64 offset = location + inserted;
        if (offset > result.size() || !isCharacterStart(result, offset))
            continue;
        if (ends.contains(location))
            marker.prepend(u' ');
        result.insert(offset, marker);
        inserted += marker.size();
    }
    return result;
}

void OrivexCitationsViewModel::startLoadingCitationRecords() {
    // loadCitationRecords() handles every failure itself; nothing can escape
    // the detached task.
    [](QPointer<OrivexCitationsViewModel> self) -> QCoro::Task<> {
        if (!self)
            co_return;
        try {
            co_await self->loadCitationRecords();
        } catch (...) {
            if (self)
                Kestrin::log(self->logger(), Kestrin::LogLevel::error,
                             u"Unable to load the citation records: "_s +
                                 Kestrin::describeException(std::current_exception()),
                             lcOrivexData());
        }
    }(QPointer<OrivexCitationsViewModel>(this));
}

QVariantList OrivexCitationsViewModel::citationValues() const {
    QVariantList result;
    result.reserve(m_citations.size());
    for (const CitedReference& citation : m_citations) {
        result.append(QVariantMap{
            {u"id"_s, citation.id},
            {u"type"_s, OrivexService::citedReferenceTypeRawValue(citation.type)},
            {u"value"_s, citation.value},
            {u"recordId"_s, citation.recordId.value_or(QString())},
            {u"label"_s, citation.label.value_or(QString())},
            {u"citationIndex"_s, citation.citationIndex ? QVariant(*citation.citationIndex) : QVariant()},
        });
    }
    return result;
}

} // namespace Orivex
