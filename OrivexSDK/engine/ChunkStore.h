#pragma once

#include "agentservice/JSEncodableValue.h"
#include "agentservice/ResponseMessages.h"
#include "engine/IncrementalJSON.h"
#include "typemapping/OrivexResponse.h"
#include "typemapping/StreamedLists.h"

#include <QList>
#include <QMap>
#include <QString>
#include <deque>
#include <map>
#include <optional>
#include <utility>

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
// proportional to its own size: it is appended to the offset-ordered runs, its
// text to the joined text, and a typed chunk's text is fed to an incremental
// partial-JSON reader, so `merged()` carries the value of all the typed text
// received so far at every chunk without parsing it again. A text chunk whose
// offset is lower than one already held is inserted into the joined text at
// its place (found by a binary search over the offsets, its character position
// summed from the nearer end; a chunk before all others is a prepend), never
// re-joining the pieces. A typed one lands in an offset-ordered tree (a search,
// not a move of the pieces after it) and restarts the reader on the typed
// pieces in offset order, up to the piece where the text stops being the start
// of a JSON document; when that piece lies before the new one, the reader's
// answer stays as it is. So chunks in descending order are each read only up
// to the first failure, and the whole text once when its start arrives. While
// pieces come out of order, a checkpoint of the reader taken before recent
// in-order pieces lets a piece that lands after it read only the pieces from
// there, so neighbours that arrive swapped cost no more than in order. A late
// piece that lands inside the string value being read (the pieces around it
// read as text of that string) is put into the reader's string where it
// belongs instead, without reading the pieces after it again: pieces of one
// long string in any order cost their own size plus moving the string's tail.
// Properties are overlaid per chunk in arrival order, which is exactly the
// merge's rule.
//
// Two differences from mergedResponse(), both about the typed value:
//   - once a merge has carried a value, a later merge whose typed text yields
//     none (cut inside a literal such as "tru", or no longer JSON) carries the
//     last value that was shown, so a streamed value never disappears;
//   - the value is bounded to JSEncodableValue::maxDepth levels of objects and
//     arrays while it is read; a deeper one yields no value.
class ChunkStore {
public:
    // Adds a chunk after those held. Only what the merge reads is kept of it:
    // its properties (overlaid at once, in arrival order), a text chunk's
    // text and offset, a typed chunk's text, offset and typed-value id.
    // Chunks of other kinds are counted and contribute their properties only.
    void append(const OrivexResponse& chunk);
    // How many chunks were appended since the last clear.
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    void clear();

    // The merge of every chunk held onto `base` (see the class comment).
    OrivexResponse merged(const OrivexResponse& base);

    // Whether the latest merged() carried a typed value read from typed text
    // received since the merge before it, so a value that differs from the one
    // that merge carried (almost always: only text that adds nothing visible,
    // such as a comma, yields an equal one). False when it carried no value,
    // the last shown value again, or a value of no new text.
    bool typedValueIsNew() const { return m_typedValueIsNew; }

    // How many appends fell out of offset order since the last clear.
    int reorderCount() const { return m_reorderCount; }
    // How many merges carried the last shown typed value because the typed
    // text yielded none, since the last clear.
    int keptValueCount() const { return m_keptValueCount; }

private:
    struct Piece {
        qint64 offset = 0;
        std::optional<QString> text; // typed chunks whose value is not text have none
        std::optional<QString> flarionType;
        // Where the reader stood in the string value it was reading once it
        // had read this piece, when it stood between two of its characters.
        std::optional<IncrementalJSON::StringMark> mark;
    };
    // A text chunk's place in the joined text.
    struct TextPiece {
        qint64 offset = 0;
        qsizetype size = 0;
    };

    void appendText(qint64 offset, const QString& text);
    // Typed pieces ordered by offset, then by arrival, so a piece goes after
    // every piece with an equal offset. A tree: a piece that lands in the
    // middle costs a search, not a move of every piece after it.
    using PieceKey = std::pair<qint64, quint64>;
    using TypedPieces = std::map<PieceKey, Piece>;

    // Feeds the reader the typed pieces from the first, stopping at the one
    // where it fails.
    void rereadTypedPieces();
    // Feeds the reader the typed pieces after `from`, stopping at the one
    // where it fails.
    void readTypedPiecesAfter(const PieceKey& from);
    // Puts `key`, a typed piece with text that landed before the last one,
    // into the reader's text.
    void readLateTypedPiece(const PieceKey& key);
    // Puts the late piece at `at` into the string the reader is reading,
    // when the piece before it ended inside that string and the piece reads
    // as plain string text; false when it cannot.
    bool insertLateTypedPiece(TypedPieces::iterator at);
    // Remembers where the reader stands after reading the piece at `at`.
    void markRead(TypedPieces::iterator at);
    std::optional<OrivexService::JSEncodableValue> typedValue();

    qsizetype m_count = 0;
    std::deque<TextPiece> m_textPieces;
    TypedPieces m_typedPieces;
    quint64 m_typedArrivals = 0;
    QString m_joinedText;
    QMap<QString, QString> m_properties;

    IncrementalJSON m_typedReader{OrivexService::JSEncodableValue::maxDepth};
    // The last typed piece the reader has been given: the last piece unless
    // the reader failed, else the one where it failed. Absent while the
    // reader has been given nothing.
    std::optional<PieceKey> m_typedReadUpTo;
    // While typed pieces come out of order, a copy of the reader as it stood
    // after the pieces up to `key` (it had not failed), taken before an
    // in-order piece was read: a late piece that lands after `key` resumes
    // from it, reading the pieces after `key` again, instead of every piece
    // from the first. Valid while no piece with text lands before `key`.
    struct Checkpoint {
        IncrementalJSON reader;
        PieceKey key;
        int piecesSince = 0; // in-order pieces read since it was taken
    };
    std::optional<Checkpoint> m_checkpoint;
    // m_typedArrivals when a typed piece last came out of order.
    std::optional<quint64> m_lastLateArrival;
    std::optional<OrivexService::JSEncodableValue> m_shownValue;
    // The latest answer of the reader with what the reader knows about it,
    // for the mapping of the merges that carry it.
    StreamedLists::Publication m_publication;
    // Typed pieces with text appended since the last clear, and their count
    // at the latest merge.
    quint64 m_typedAppends = 0;
    quint64 m_typedAppendsMerged = 0;
    bool m_typedValueIsNew = false;
    int m_reorderCount = 0;
    int m_keptValueCount = 0;
};

} // namespace Orivex
