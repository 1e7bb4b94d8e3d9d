#pragma once

#include "agentservice/JSEncodableValue.h"
#include "agentservice/ResponseMessages.h"
#include "typemapping/OrivexResponse.h"

#include <QList>
#include <QMap>
#include <QString>
#include <limits>
#include <optional>
#include <vector>

namespace Orivex {

// Whether a message is one of the streamed chunk kinds: "TextChunk",
// "FlarionChunk", and "ValidationFailureChunk" unless the internal flag
// "validationFailureChunkEnabled" is stored as false.
class OrivexFeatureFlagSettings;
bool isChunkMessage(const OrivexService::AbstractResponseMessage& message,
                    const OrivexFeatureFlagSettings& featureFlags);

// The response that an answer's chunks add up to, computed from scratch: text
// chunks and typed-value chunks are each ordered by offset (stable, so equal
// offsets keep list order) and joined; the typed text goes through the
// partial-JSON repair and becomes one partial source-type message typed with
// the lowest-offset typed chunk's id; properties are overlaid in list order.
// A base response that is not an inform is answered unchanged. Pure; this is
// the reference the incremental merge of ChunkStore must agree with.
OrivexResponse mergedResponse(const OrivexResponse& base, const QList<OrivexResponse>& chunks);

// The streamed chunks of the current turn, with their merge kept up to date
// as chunks arrive.
//
// Chunks nearly always arrive in offset order. An in-order chunk costs time
// proportional to its own size: it is appended to the offset-ordered runs and
// its text to the joined texts. Only a chunk whose offset is lower than one
// already held re-sorts and re-joins. Properties are overlaid per chunk in
// arrival order, which is exactly the merge's rule.
//
// The typed text is repaired and parsed whole, so parsing at every chunk of a
// large value is quadratic over the answer. `merged()` therefore parses again
// only once the typed text has grown by `repairStep(parsedLength)` since the
// last parse (or changed other than by appending); in between it answers the
// value of the last parse. Texts up to `alwaysRepairBelow` characters are
// parsed at every chunk.
class ChunkStore {
public:
    struct RepairPolicy {
        qsizetype alwaysRepairBelow = 16 * 1024;
        // Further growth needed before the next parse, as a fraction of the
        // length last parsed: length / divisor.
        qsizetype growthDivisor = 8;

        static RepairPolicy everyChunk() { return {std::numeric_limits<qsizetype>::max(), 1}; }
    };

    ChunkStore() = default;
    explicit ChunkStore(RepairPolicy policy)
        : m_policy(policy) {}

    // Adds a chunk at the end of `chunks()`. Chunks of kinds other than text
    // and typed-value chunks are kept and contribute their properties only.
    void append(OrivexResponse chunk);
    // Every chunk since the last clear, in arrival order.
    const QList<OrivexResponse>& chunks() const { return m_chunks; }
    bool isEmpty() const { return m_chunks.isEmpty(); }
    void clear();

    // The merge of every chunk held onto `base`; equal to
    // mergedResponse(base, chunks()) except that a large typed value may
    // show the value of an earlier parse (see the class comment).
    OrivexResponse merged(const OrivexResponse& base);

    // How many times the typed text has been parsed since the last clear.
    int repairCount() const { return m_repairCount; }
    // How many appends fell out of offset order since the last clear.
    int reorderCount() const { return m_reorderCount; }

    const RepairPolicy& policy() const { return m_policy; }
    void setPolicy(RepairPolicy policy) { m_policy = policy; }

private:
    struct Piece {
        qint64 offset = 0;
        std::optional<QString> text; // typed chunks whose value is not text have none
        std::optional<QString> flarionType;
    };

    // Inserts keeping offset order, after every piece with an equal offset;
    // answers whether it landed at the end.
    static bool insertOrdered(std::vector<Piece>& pieces, Piece piece);
    static QString join(const std::vector<Piece>& pieces);
    bool shouldRepair() const;

    RepairPolicy m_policy;
    QList<OrivexResponse> m_chunks;
    std::vector<Piece> m_textPieces;
    std::vector<Piece> m_typedPieces;
    QString m_joinedText;
    QString m_typedText;
    QMap<QString, QString> m_properties;

    // Parse cache of the typed text.
    bool m_typedTextReplaced = false; // changed other than by appending since the last parse
    std::optional<qsizetype> m_parsedLength;
    std::optional<OrivexService::JSEncodableValue> m_parsedValue;
    int m_repairCount = 0;
    int m_reorderCount = 0;
};

} // namespace Orivex
