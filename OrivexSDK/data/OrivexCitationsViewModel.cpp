/*
 * Turns a message's citations into numbered links in its text and into navigation targets.
 * textWithInlineCitations() takes the numbers from assignCitationIndexes(), finds where links and
 * bare addresses end with two linear scanners, and splices in the markers in one pass. Loading
 * opens the sheet, fetches the records through the base class and reports an event; titles and
 * object types are then looked up in those records. Changes to the citation list and navigation
 * are posted to the event loop, so callers see them only after returning to it.
 */
#include "data/OrivexCitationsViewModel.h"

#include "core/QmlOwnership.h"
#include "data/DestinationFactory.h"

#include <QCoreApplication>
#include <QPointer>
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
    // Without an application object there is no event loop to post to, so the step runs at once in
    // the caller instead of being lost.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(step), Qt::QueuedConnection);
    else
        step();
}

// Tries the targets in order: a record citation's value is itself the record id, then any explicit
// record id, then the value as a web address. A value that does not parse strictly, or for which
// the factory gives no destination, leads nowhere. The navigation must not be null; openCitation()
// checks that before posting.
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

using Range = std::pair<qsizetype, qsizetype>;

// The first index at or after `from` whose character is `wanted`, or -1.
// Queries whose `from` never decreases cost O(n) in total.
class NextOf {
public:
    // Keeps a reference to the text, which must outlive this object and stay unchanged while the
    // cached answer is in use.
    NextOf(const QString& text, QChar wanted)
        : m_text(text)
        , m_wanted(wanted) {}

    qsizetype from(qsizetype from) {
        // The last answer still holds if the new start lies between the old start and the hit, or
        // if the old search found nothing. In "a]b]", from(0) finds 1, from(1) reuses it, and
        // from(2) searches again and finds 3.
        if (m_searched && from >= m_from && (m_found < 0 || from <= m_found))
            return m_found;
        m_searched = true;
        m_from = from;
        m_found = from < m_text.size() ? m_text.indexOf(m_wanted, from) : -1;
        return m_found;
    }

private:
    const QString& m_text;
    QChar m_wanted;
    bool m_searched = false;
    qsizetype m_from = 0;
    qsizetype m_found = -1;
};

// The matches of the Markdown-link pattern \[[^\]]+\]\([^\)]+\), found in
// one forward pass: from a '[' the match can only end at the first ']' after
// it and then the first ')' after the '(' that must follow.
QList<Range> markdownLinkRanges(const QString& text) {
    QList<Range> ranges;
    NextOf closeBracket(text, u']');
    NextOf closeParen(text, u')');
    const qsizetype size = text.size();
    for (qsizetype i = text.indexOf(u'['); i >= 0; i = text.indexOf(u'[', i + 1)) {
        const qsizetype bracket = closeBracket.from(i + 1);
        // With no ']' left after this '[', no later '[' can have one either, so the scan ends; the
        // same goes for ')' below.
        if (bracket < 0)
            break;
        // The label needs at least one character, so "[]" fails, and '(' must follow the bracket
        // directly. For "[a](b)", i is 0, bracket 2 and paren 5, which gives the range {0, 6}.
        if (bracket < i + 2 || bracket + 1 >= size || text[bracket + 1] != u'(')
            continue;
        const qsizetype paren = closeParen.from(bracket + 2);
        if (paren < 0)
            break;
        if (paren < bracket + 3)
            continue;
        ranges.append({i, paren + 1});
        i = paren;
    }
    return ranges;
}

// Case-insensitive ASCII letters as a Unicode-aware case-insensitive pattern
// matches them: the long s and the Kelvin sign fold to 's' and 'k'.
bool isFoldedLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == 0x017F || c == 0x212A;
}

// `lower` must be a lowercase ASCII letter: the capital is found by subtracting the fixed distance
// of 32 between the two cases.
bool isFoldedChar(QChar c, char16_t lower) {
    const char16_t u = c.unicode();
    return u == lower || u == lower - (u'a' - u'A') || (lower == u's' && u == 0x017F) ||
           (lower == u'k' && u == 0x212A);
}

bool isHostChar(char16_t c) {
    return isFoldedLetter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

// Ends an address: white space (Unicode) or a closing bracket.
bool endsAddress(QChar c) {
    // U+180E is tested separately because Unicode now classes it as a format character, so
    // QChar::isSpace() does not report it.
    return c.isSpace() || c.unicode() == 0x180E || c == u')' || c == u']' || c == u'}';
}

bool startsWithFolded(const QString& text, qsizetype at, QStringView lower) {
    if (at + lower.size() > text.size())
        return false;
    for (qsizetype k = 0; k < lower.size(); ++k) {
        const char16_t c = lower[k].unicode();
        if ((c >= u'a' && c <= u'z') ? !isFoldedChar(text[at + k], c) : text[at + k] != lower[k])
            return false;
    }
    return true;
}

// The matches of the bare-address pattern
//   (https?:\/\/[^\s\)\]\}]+|www\.[^\s\)\]\}]+|[a-zA-Z0-9\.-]+\.[a-zA-Z]{2,}(\/[^\s\)\]\}]*)?)
// (case-insensitive, Unicode properties), found in one forward pass. For the
// third form the greedy run of host characters backs off to the last '.'
// followed by two letters, which is the same for every start inside one run,
// so each run is scanned once.
QList<Range> bareAddressRanges(const QString& text) {
    QList<Range> ranges;
    const qsizetype size = text.size();
    // The address part after a scheme or "www.": at least one character.
    qsizetype addressEnd = -1; // first address end at or after addressFrom
    qsizetype addressFrom = -1;
    const auto endOfAddress = [&](qsizetype from) {
        // A start between the cached start and end has no ending character in between, so it
        // shares the same end and needs no new scan.
        if (addressFrom < 0 || from < addressFrom || from > addressEnd) {
            addressFrom = from;
            addressEnd = from;
            while (addressEnd < size && !endsAddress(text[addressEnd]))
                ++addressEnd;
        }
        return addressEnd;
    };
    qsizetype runEnd = -1;
    qsizetype runDot = -1; // the last '.' of the run followed by two letters
    qsizetype i = 0;
    while (i < size) {
        qsizetype schemeEnd = -1;
        if (startsWithFolded(text, i, u"http")) {
            qsizetype at = i + 4;
            if (at < size && isFoldedChar(text[at], u's'))
                ++at;
            if (startsWithFolded(text, at, u"://"))
                schemeEnd = at + 3;
        }
        if (schemeEnd < 0 && startsWithFolded(text, i, u"www."))
            schemeEnd = i + 4;
        if (schemeEnd >= 0) {
            const qsizetype end = endOfAddress(schemeEnd);
            if (end > schemeEnd) {
                ranges.append({i, end});
                i = end;
                continue;
            }
        }
        if (!isHostChar(text[i].unicode())) {
            ++i;
            continue;
        }
        // Entered once per run of host characters. Later starts inside the run reuse runDot, which
        // keeps the scan linear on long runs without a usable dot.
        if (i >= runEnd) {
            runEnd = i;
            runDot = -1;
            while (runEnd < size && isHostChar(text[runEnd].unicode())) {
                if (text[runEnd] == u'.' && runEnd + 2 < size && isFoldedLetter(text[runEnd + 1].unicode()) &&
                    isFoldedLetter(text[runEnd + 2].unicode()))
                    runDot = runEnd;
                ++runEnd;
            }
        }
        // At least one host character must come before the dot, so a dot at or before i cannot
        // complete a match from here.
        if (runDot <= i) {
            ++i;
            continue;
        }
        // For "see a.com/x now" the run starts at 4 and its dot is at 5. The letters end at 9,
        // where the slash extends the match to the space at 11, giving {4, 11}.
        qsizetype end = runDot + 1;
        while (end < size && isFoldedLetter(text[end].unicode()))
            ++end;
        if (end < size && text[end] == u'/')
            end = endOfAddress(end + 1);
        ranges.append({i, end});
        i = end;
    }
    return ranges;
}

// End offsets (exclusive, UTF-16 units), in ascending order, of the merged
// ranges of Markdown links and bare URLs; a citation placed exactly there gets
// a separating space.
QList<qsizetype> protectedRangeEnds(const QString& text) {
    QList<Range> ranges = markdownLinkRanges(text);
    ranges.append(bareAddressRanges(text));
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Range> merged;
    for (const auto& range : ranges) {
        if (!merged.isEmpty() && range.first <= merged.last().second)
            merged.last().second = std::max(merged.last().second, range.second);
        else
            merged.append(range);
    }
    QList<qsizetype> ends;
    ends.reserve(merged.size());
    for (const auto& range : merged)
        ends.append(range.second);
    return ends;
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
    // Citations with inline positions move to the front, so assignCitationIndexes() numbers them
    // from 1 in list order. Stability keeps the given order within both groups.
    std::stable_sort(m_citations.begin(), m_citations.end(),
                     [](const CitedReference& a, const CitedReference& b) {
                         return hasInlinePositions(a) && !hasInlinePositions(b);
                     });
}

bool OrivexCitationsViewModel::hasInlinePositions(const CitedReference& citation) {
    return citation.inlineMetadata && !citation.inlineMetadata->isEmpty();
}

// Setting the current value again emits nothing, so loading with the sheet already open causes no
// extra signal.
void OrivexCitationsViewModel::setSheetPresenting(bool presenting) {
    if (m_isSheetPresenting == presenting)
        return;
    m_isSheetPresenting = presenting;
    Q_EMIT isSheetPresentingChanged();
}

// Two passes give the documented order. A record citation that also has a record id contributes to
// both.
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
    // Queued, so the sheet's signal is not emitted inside the caller, while the load below starts
    // without waiting for it.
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
    // Copied before the suspension, so the member need not be read afterwards, when the view model
    // may already be gone.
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
    // The step captures its own copies of the navigation and the citation, so it still works if
    // the view model is deleted or its list replaced before the event loop runs it.
    postToEventLoop([navigation = m_navigation, citation] { navigateToCitation(navigation, citation); });
}

void OrivexCitationsViewModel::openCitationAt(int index) {
    // The index comes from a view and may be stale; with 3 citations, 0 to 2 are accepted and
    // anything else is logged and ignored.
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
    // The same choice of id as in navigateToCitation() for links with a record id. While no
    // fetched record has this id the result is absent, and title() falls back to the value.
    const QString id = citation.recordId.value_or(citation.value);
    for (const RecordDisplay& record : records()) {
        if (record.id == id)
            return record;
    }
    return std::nullopt;
}

QString OrivexCitationsViewModel::title(const CitedReference& citation) const {
    // A label that is present but empty still wins and gives an empty title.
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

// Only a citation with an inline position uses up a number. Two located citations followed by two
// without positions get the indexes 1, 2, 3 and 3, but the last two never appear in the returned
// positions. The list order does not change, so calling this again gives the same numbers.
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

    // Until the posted step runs, citations() still returns the old list. The new list keeps the
    // order, so an index a view already holds for openCitationAt() means the same citation before
    // and after.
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

// One pass over the input: the result is appended piece by piece, and the
// character boundaries come from one boundary finder over the input. Every
// marker is inserted at a boundary and ends in ')', so the boundaries of the
// text with the earlier markers in it fall at the same input offsets.
std::optional<QString> OrivexCitationsViewModel::textWithInlineCitations(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    // Numbers are given out before the positions are checked against the text, so a position
    // skipped below can leave a gap in the visible numbers. An absent or empty text returns above
    // without numbering anything.
    const QMap<qint64, QList<int>> positions = assignCitationIndexes();
    const QList<qsizetype> ends = protectedRangeEnds(*text);
    const qsizetype size = text->size();
    std::optional<QTextBoundaryFinder> graphemes;

    QString result;
    qsizetype copied = 0;
    auto nextEnd = ends.cbegin();
    // The map iterates in ascending order of location, so both `copied` and `nextEnd` only move
    // forward.
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        const qint64 location = it.key();
        // Locations come from the agent: one beyond the text is skipped before
        // any arithmetic on it.
        if (location < 0 || location > size)
            continue;
        // The start and the end of the text are boundaries in any case, so the finder is built
        // only for an inner location. A location of 1 inside a surrogate pair at 0 is skipped, as
        // a marker there would split the character.
        if (location > 0 && location < size) {
            if (!graphemes)
                graphemes.emplace(QTextBoundaryFinder::Grapheme, *text);
            graphemes->setPosition(location);
            if (!graphemes->isAtBoundary())
                continue;
        }
        // A null result means that no marker has been inserted yet. The reservation is only an
        // estimate; the string grows if the markers need more.
        if (result.isNull())
            result.reserve(size + positions.size() * 24);
        result.append(QStringView(*text).sliced(copied, location - copied));
        copied = location;
        while (nextEnd != ends.cend() && *nextEnd < location)
            ++nextEnd;
        // An address may contain '[', so without the space the marker would read as part of a bare
        // URL before it.
        if (nextEnd != ends.cend() && *nextEnd == location)
            result.append(u' ');
        for (int number : it.value()) {
            const QString n = QString::number(number);
            result.append(u"[["_s + n + u"]](citation://"_s + n + u')');
        }
    }
    if (result.isNull())
        return text;
    result.append(QStringView(*text).sliced(copied));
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
            // Checked again because the view model may have been deleted during the wait, and its
            // logger with it.
            if (self)
                Kestrin::log(self->logger(), Kestrin::LogLevel::error,
                             u"Unable to load the citation records: "_s +
                                 Kestrin::describeException(std::current_exception()),
                             lcOrivexData());
        }
    }(QPointer<OrivexCitationsViewModel>(this));
}

// Builds a new list on each read, so views must read it again after citationsChanged(). An absent
// label and an empty one look the same here, while an absent index stays distinguishable as an
// invalid value.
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
