/*
 * Builds the one inform response that a turn's streamed chunks add up to. mergedResponse() does it
 * from scratch, while ChunkStore keeps the joined text, the properties and a JSON reader current
 * in append(), so that merged() only has to put them together; both end in assemble(). A typed
 * piece is fed to the reader when it comes in order; a late one is spliced into the open string,
 * read from a checkpoint or read again from the first piece. Those routes share the reader, the
 * pieces' marks, the checkpoint and m_typedReadUpTo, which have to stay in step.
 */
#include "engine/ChunkStore.h"

#include "core/OrivexFeatureFlagSettings.h"
#include "engine/PartialJSON.h"

#include <QVariant>
#include <algorithm>
#include <memory>

using OrivexService::AbstractResponseMessage;
using OrivexService::FlarionChunkMessage;
using OrivexService::InformMessage;
using OrivexService::JSEncodableValue;
using OrivexService::SourceTypeMessage;
using OrivexService::TextChunkMessage;

namespace Orivex {

bool isChunkMessage(const AbstractResponseMessage& message, const OrivexFeatureFlagSettings& featureFlags) {
    const QString type = message.type();
    if (type == QLatin1String("TextChunk") || type == QLatin1String("FlarionChunk"))
        return true;
    if (type == QLatin1String("ValidationFailureChunk"))
        return featureFlags.internalFlag(QStringLiteral("validationFailureChunkEnabled")).value_or(true);
    return false;
}

namespace {

// A checkpoint of the typed reader is kept while a typed piece came out of
// order among the last kCheckpointWindow typed pieces, and taken again once
// kCheckpointRefresh in-order pieces were read since the last one, so a late
// piece reads at most that many pieces again.
constexpr quint64 kCheckpointWindow = 64;
constexpr int kCheckpointRefresh = 8;

// The repair's answer as the service's value; nothing when the repair found
// nothing or the value nests deeper than the service accepts.
std::optional<JSEncodableValue> repairTypedText(const QString& typedText) {
    std::optional<QJsonValue> parsed = parsePartialJSON(typedText, JSEncodableValue::maxDepth);
    if (!parsed)
        return std::nullopt;
    return JSEncodableValue(std::move(*parsed));
}

// What both merges hand to assemble(). An absent `joinedText` means there was no text chunk and
// keeps the base's message; an empty one replaces it.
struct MergeParts {
    std::optional<QString> joinedText;
    std::optional<qint64> lastTextOffset;
    std::optional<QString> firstTypedType;
    std::optional<qint64> lastTypedOffset;
    bool typedTextEmpty = true;
    QMap<QString, QString> properties;
};

// Calls `typedValue` at most once, and before the check for an inform, so the store's shown value
// and counters move on even when the base is answered unchanged.
template <typename ValueSupplier>
OrivexResponse assemble(const OrivexResponse& base, const MergeParts& parts, ValueSupplier typedValue) {
    const InformMessage* inform = base.message.asInform();

    std::optional<SourceTypeMessage> sourceType;
    // Without an id on the lowest-offset typed chunk the typed text is not used, and the base's
    // result stays.
    if (!parts.typedTextEmpty && parts.lastTypedOffset && parts.firstTypedType) {
        if (std::optional<JSEncodableValue> value = typedValue())
            sourceType = SourceTypeMessage(*parts.firstTypedType, std::nullopt, *value, true);
    }

    if (!inform)
        return base;

    OrivexResponse merged;
    merged.originEventId = base.originEventId;
    merged.traceId = base.traceId;
    // The typed offset wins whenever a typed value is carried, even if it is the smaller one: with
    // text up to 9 and typed pieces up to 7 the answer is 7. Without a typed value it is 9, and
    // without text chunks as well it is 0.
    merged.offset = sourceType ? *parts.lastTypedOffset : parts.lastTextOffset.value_or(0);

    InformMessage mergedInform;
    mergedInform.id = inform->id;
    mergedInform.feedbackId = inform->feedbackId;
    mergedInform.planId = std::nullopt;
    mergedInform.isContentSafe = inform->isContentSafe;
    mergedInform.message = parts.joinedText.value_or(inform->message);
    if (sourceType)
        mergedInform.result = QList<SourceTypeMessage>{*sourceType};
    else
        mergedInform.result = inform->result;
    mergedInform.citedReferences = std::nullopt;
    merged.message = AbstractResponseMessage(std::move(mergedInform));
    // The base's own properties are not mixed in. When no chunk had properties this is an empty
    // map, not an absent one.
    merged.properties = parts.properties;
    return merged;
}

// A later chunk replaces the value of a key it repeats and leaves the other keys alone.
void overlay(QMap<QString, QString>& into, const OrivexResponse& chunk) {
    if (!chunk.properties)
        return;
    for (auto it = chunk.properties->cbegin(); it != chunk.properties->cend(); ++it)
        into.insert(it.key(), it.value());
}

} // namespace

// Sorts pointers into `chunks`, so ordering moves no message text.
OrivexResponse mergedResponse(const OrivexResponse& base, const QList<OrivexResponse>& chunks) {
    QList<const TextChunkMessage*> texts;
    QList<const FlarionChunkMessage*> typed;
    MergeParts parts;
    for (const OrivexResponse& chunk : chunks) {
        if (const auto* text = chunk.message.asTextChunk())
            texts.append(text);
        else if (const auto* flarion = chunk.message.asFlarionChunk())
            typed.append(flarion);
        // Runs in list order, before the sorting, so offsets have no say in which property wins.
        overlay(parts.properties, chunk);
    }
    const auto byOffset = [](const auto* a, const auto* b) { return a->offset < b->offset; };
    std::stable_sort(texts.begin(), texts.end(), byOffset);
    std::stable_sort(typed.begin(), typed.end(), byOffset);

    if (!texts.isEmpty()) {
        QString joined;
        for (const auto* text : std::as_const(texts))
            joined += text->message;
        parts.joinedText = joined;
        parts.lastTextOffset = texts.last()->offset;
    }
    QString typedText;
    for (const auto* flarion : std::as_const(typed)) {
        // A typed chunk whose value is not text adds nothing to the text, but it still counts
        // below for the first type and the last offset.
        if (const std::optional<QString> piece = flarion->value.stringValue())
            typedText += *piece;
    }
    if (!typed.isEmpty()) {
        parts.firstTypedType = typed.first()->flarionType;
        parts.lastTypedOffset = typed.last()->offset;
    }
    parts.typedTextEmpty = typedText.isEmpty();
    return assemble(base, parts, [&] { return repairTypedText(typedText); });
}

// Must run right after the reader was given this piece and before it gets another, since the mark
// describes where the reader stands now.
void ChunkStore::markRead(TypedPieces::iterator at) {
    at->second.mark = m_typedReader.openStringMark();
}

void ChunkStore::rereadTypedPieces() {
    m_typedReader.reset();
    m_typedReadUpTo.reset();
    for (auto it = m_typedPieces.begin(); it != m_typedPieces.end(); ++it) {
        // Set before the append so that, on a failure, it names the failing piece. append()
        // compares late pieces with it to see whether they change the text that failed.
        m_typedReadUpTo = it->first;
        if (it->second.text)
            m_typedReader.append(*it->second.text);
        markRead(it);
        if (m_typedReader.hasFailed())
            break;
    }
}

// The reader must stand exactly after `from` when this is called; otherwise pieces would be
// skipped or read twice.
void ChunkStore::readTypedPiecesAfter(const PieceKey& from) {
    m_typedReadUpTo = from;
    for (auto it = m_typedPieces.upper_bound(from); it != m_typedPieces.end(); ++it) {
        m_typedReadUpTo = it->first;
        if (it->second.text)
            m_typedReader.append(*it->second.text);
        markRead(it);
        if (m_typedReader.hasFailed())
            break;
    }
}

bool ChunkStore::insertLateTypedPiece(TypedPieces::iterator at) {
    // The first piece has no predecessor whose mark could tell where its text belongs, and a
    // failed reader can only be helped by reading again.
    if (at == m_typedPieces.begin() || m_typedReader.hasFailed())
        return false;
    const std::optional<IncrementalJSON::StringMark> before = std::prev(at)->second.mark;
    // Every piece read after the one before is text of the same string.
    if (!before || m_typedReader.openStringSerial() != before->serial)
        return false;
    // A checkpoint taken after the piece's place read the text without it.
    // (One taken before it shares the reader's string only up to a point
    // before the place, which the insert leaves as it is.)
    std::optional<Checkpoint> checkpoint;
    // Swapped out rather than reset, so that it can be put back if the reader refuses the insert.
    if (m_checkpoint && !(m_checkpoint->key < at->first))
        checkpoint.swap(m_checkpoint);
    const qsizetype added = m_typedReader.insertIntoOpenString(*before, *at->second.text);
    if (added < 0) {
        m_checkpoint.swap(checkpoint);
        return false;
    }
    // If the piece before ended at length 10 and this one adds 4, its mark is 14, and a later
    // piece marked 15 in the same string moves to 19. Marks left unshifted would send the next
    // late piece to the wrong place.
    at->second.mark = IncrementalJSON::StringMark{before->serial, before->length + added};
    for (auto it = std::next(at); it != m_typedPieces.end(); ++it) {
        if (it->second.mark && it->second.mark->serial == before->serial)
            it->second.mark->length += added;
    }
    // m_typedReadUpTo needs no change: the reader has not failed, so it already names the last
    // piece, which lies after this one.
    return true;
}

void ChunkStore::readLateTypedPiece(const PieceKey& key) {
    if (m_checkpoint && m_checkpoint->key < key) {
        m_typedReader.resume(std::move(m_checkpoint->reader));
        // Copied before the reset destroys the checkpoint. The late piece is already in the tree,
        // so reading on from this key picks it up in its place.
        const PieceKey from = m_checkpoint->key;
        m_checkpoint.reset();
        readTypedPiecesAfter(from);
        return;
    }
    // The text before any checkpoint changed: read from the first piece.
    m_checkpoint.reset();
    rereadTypedPieces();
}

void ChunkStore::appendText(qint64 offset, const QString& text) {
    // An equal offset counts as in order, which matches the stable sort of mergedResponse().
    if (m_textPieces.empty() || m_textPieces.back().offset <= offset) {
        m_textPieces.push_back({offset, text.size()});
        m_joinedText += text;
        return;
    }
    ++m_reorderCount;
    // The first piece with a greater offset: for offsets 1, 3, 3, 5 a new 3 goes before the 5,
    // after its equals.
    const auto place = std::upper_bound(m_textPieces.begin(), m_textPieces.end(), offset,
                                        [](qint64 value, const TextPiece& p) { return value < p.offset; });
    const auto sizes = [](auto from, auto to) {
        qsizetype sum = 0;
        for (auto it = from; it != to; ++it)
            sum += it->size;
        return sum;
    };
    // With piece sizes 4, 6, 5 and a place before the third, the end is nearer, so the position is
    // 15 - 5 = 10. It is worked out before the insert, which changes the pieces and invalidates
    // `place`.
    const qsizetype at = place - m_textPieces.begin() <= m_textPieces.end() - place
                             ? sizes(m_textPieces.begin(), place)
                             : m_joinedText.size() - sizes(place, m_textPieces.end());
    m_textPieces.insert(place, {offset, text.size()});
    m_joinedText.insert(at, text);
}

void ChunkStore::append(const OrivexResponse& chunk) {
    ++m_count;
    overlay(m_properties, chunk);
    if (const auto* text = chunk.message.asTextChunk()) {
        appendText(text->offset, text->message);
    } else if (const auto* flarion = chunk.message.asFlarionChunk()) {
        // The arrival number keeps keys unique and puts equal offsets in order of arrival.
        const PieceKey key{flarion->offset, m_typedArrivals++};
        // Has to be decided before the insert, after which the last key may be the new piece's
        // own.
        const bool last = m_typedPieces.empty() || m_typedPieces.rbegin()->first < key;
        const auto inserted = m_typedPieces.emplace_hint(
            m_typedPieces.end(), key,
            Piece{flarion->offset, flarion->value.stringValue(), flarion->flarionType, std::nullopt});
        const std::optional<QString>& pieceText = inserted->second.text;
        // Counts late pieces too, but not those without text, because typedValue() uses the count
        // to tell whether new text came in.
        if (pieceText && !pieceText->isEmpty())
            ++m_typedAppends;
        if (last) {
            // Text at the end cannot mend a failed reader, so the piece is only stored and
            // m_typedReadUpTo stays at the piece that failed.
            if (!m_typedReader.hasFailed()) {
                if (pieceText && !pieceText->isEmpty()) {
                    // Late pieces came shortly before: the next one likely
                    // lands just before this one.
                    if (m_typedReadUpTo && m_lastLateArrival &&
                        m_typedArrivals - *m_lastLateArrival <= kCheckpointWindow &&
                        (!m_checkpoint || m_checkpoint->piecesSince >= kCheckpointRefresh))
                        m_checkpoint = Checkpoint{m_typedReader.checkpoint(), *m_typedReadUpTo};
                    else if (m_checkpoint)
                        ++m_checkpoint->piecesSince;
                    // Comes after the checkpoint, which must hold the reader without this piece; a
                    // late piece landing just before this one can then resume from it.
                    m_typedReader.append(*pieceText);
                }
                // Moves on for a piece without text as well, since the reader has nothing to read
                // from it.
                m_typedReadUpTo = key;
                markRead(inserted);
            }
        } else {
            ++m_reorderCount;
            m_lastLateArrival = m_typedArrivals;
            // A piece without text leaves the typed text, and so the reader,
            // as they are. A reader that failed inside the pieces before this
            // one stays failed: the text it read is unchanged.
            if (!pieceText || pieceText->isEmpty()) {
                // The reader would stand at the same spot after an empty piece, so it takes over
                // its predecessor's mark and a late piece landing right after it can still be
                // spliced.
                inserted->second.mark =
                    inserted == m_typedPieces.begin() ? std::nullopt : std::prev(inserted)->second.mark;
            } else if ((!m_typedReader.hasFailed() || (m_typedReadUpTo && key < *m_typedReadUpTo)) &&
                       !insertLateTypedPiece(inserted)) {
                // If the reader failed at offset 20, a late piece at 15 gets here, because it
                // changes the text that failed. One at 25 does not.
                readLateTypedPiece(key);
            }
        }
    }
}

void ChunkStore::clear() {
    m_count = 0;
    m_textPieces.clear();
    m_typedPieces.clear();
    m_joinedText.clear();
    m_properties.clear();
    m_typedArrivals = 0;
    m_typedReader.reset();
    m_typedReadUpTo.reset();
    m_checkpoint.reset();
    m_lastLateArrival.reset();
    // Otherwise a merge after the clear could fall back to a value from before it.
    m_shownValue.reset();
    m_publication.withdraw();
    m_typedAppends = 0;
    m_typedAppendsMerged = 0;
    m_typedValueIsNew = false;
    m_reorderCount = 0;
    m_keptValueCount = 0;
}

std::optional<JSEncodableValue> ChunkStore::typedValue() {
    // What the reader knows about its answer goes with it, so that a mapping
    // of the answer converts only what changed since it converted the last.
    auto origin = std::make_shared<StreamedJsonOrigin>();
    if (std::optional<QJsonValue> value = m_typedReader.value(origin.get())) {
        m_typedValueIsNew = m_typedAppends != m_typedAppendsMerged;
        // Published before the next line moves the value away.
        m_publication.publish(*value, std::move(origin));
        m_shownValue = JSEncodableValue(std::move(*value));
    } else if (m_shownValue) {
        // The publication is left as it is, so it still belongs to the value being shown again.
        ++m_keptValueCount;
    }
    return m_shownValue;
}

OrivexResponse ChunkStore::merged(const OrivexResponse& base) {
    MergeParts parts;
    if (!m_textPieces.empty()) {
        parts.joinedText = m_joinedText;
        parts.lastTextOffset = m_textPieces.back().offset;
    }
    if (!m_typedPieces.empty()) {
        parts.firstTypedType = m_typedPieces.begin()->second.flarionType;
        parts.lastTypedOffset = m_typedPieces.rbegin()->second.offset;
    }
    // The store keeps no joined typed text, so the reader's length answers whether there is any.
    parts.typedTextEmpty = m_typedReader.length() == 0;
    parts.properties = m_properties;
    // Reset here because assemble() may not ask for a typed value at all, and the flag would then
    // keep the previous merge's answer.
    m_typedValueIsNew = false;
    OrivexResponse response = assemble(base, parts, [this] { return typedValue(); });
    // Only after assemble(), since typedValue() compares against the old count. With 5 appends and
    // 3 at the last merge the value is new; merging again without new text compares 5 with 5, and
    // it is not.
    m_typedAppendsMerged = m_typedAppends;
    return response;
}

} // namespace Orivex
