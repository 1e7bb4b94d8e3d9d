#pragma once

#include "engine/PartialJSON.h"
#include "typemapping/StreamedOrigin.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Orivex {

namespace JsonText {

// The first position from `i` on (or `n`) of a unit in `p` for which
// `special` holds. Looks at blocks of units at once, which compilers
// vectorise.
template <typename Special>
inline qsizetype runUntil(const char16_t* p, qsizetype i, qsizetype n, Special special) {
    constexpr qsizetype kBlock = 16;
    while (n - i >= kBlock) {
        unsigned any = 0;
        for (qsizetype k = 0; k < kBlock; ++k)
            any |= unsigned(special(p[i + k]));
        if (any)
            break;
        i += kBlock;
    }
    while (i < n && !special(p[i]))
        ++i;
    return i;
}

// The first position from `i` on (or `n`) of a quote, a backslash or half
// of a surrogate pair in `p`: the text before it stands in a JSON string as
// it is.
inline qsizetype plainRun(const char16_t* p, qsizetype i, qsizetype n) {
    return runUntil(p, i, n, [](char16_t c) { return c == u'"' || c == u'\\' || (c & 0xF800) == 0xD800; });
}

} // namespace JsonText

// The partial-JSON repair of parsePartialJSON, fed a text as it grows.
//
// After any sequence of appends, value() equals parsePartialJSON(all text
// appended so far, maxDepth): the same JSON, and absent exactly where that is
// absent. Appended pieces may cut the text anywhere, also between the two
// halves of a surrogate pair.
//
// Cost: an append reads only the appended text. Members that are complete are
// built once and kept. Each open container keeps two member lists and the
// answers use them in turn: an answer adds the open member (the container or
// scalar being read) to one list, and the next answer takes that member out of
// the other list, brings it up to date and adds its own. So an answer costs
// the open path and the members completed since the answer before last, not a
// copy of every member, as long as whoever holds answers lets go of one
// before the answer after next is asked for (holding only the latest answer is
// enough). A list still held is copied by Qt instead, which is correct but
// costs a reference per member.
//
// One exception keeps large objects linear: an object of more than
// kLaggedObjectMembers complete members whose keys came out of order is
// answered as it stood after its first m complete members, for an m that
// falls behind the members completed so far by less than one in
// kLagFraction of the members shown (at least one). Its open member is not
// shown then. The members it gained since are merged in one pass, in key
// order, when that lag is reached, and all of them when it closes: from then
// on it is shown whole again. Inserting members out of key order one by one
// would move the tail of Qt's sorted member table every time.
//
// Once the text can no longer be the start of a JSON document (hasFailed()),
// later appends are not read and every answer is absent, as it is for the
// stateless repair of any longer text.
//
// Not thread-safe; one reader per streamed value.
class IncrementalJSON {
public:
    explicit IncrementalJSON(int maxDepth = kPartialJSONMaxDepth);

    // Reads `text` as the continuation of everything appended so far.
    void append(QStringView text) noexcept;
    // The value of everything appended so far.
    std::optional<QJsonValue> value() const noexcept;
    // The same, and what the reader knows about it in `origin` (when not
    // null): the containers open in it, and how many of an open array's
    // elements are complete. Under one `history` a complete element is the
    // same in every later answer; a reset(), a resume() and a copy or move
    // of the reader start another history.
    std::optional<QJsonValue> value(StreamedJsonOrigin* origin) const noexcept;
    // Forgets everything appended; the reader is as new.
    void reset() noexcept;
    // The value of everything appended so far, as value() answers it, for a
    // reader read no further: built once from what the reader holds, moving
    // its complete members into the answer instead of keeping lists for later
    // answers, so a reader that gave no answer before costs no copy of them.
    // The reader is reset() afterwards.
    std::optional<QJsonValue> takeValue() noexcept;

    // A copy of this reader that costs the open path, not the members read:
    // it shares their storage. Appending to this reader leaves the copy as it
    // was. Only one of the two may be read on: resume() the copy in place of
    // this reader, or drop it.
    IncrementalJSON checkpoint() const;
    // Goes on as `checkpoint`, a checkpoint() of this reader taken earlier,
    // reusing what this reader built since where it can.
    void resume(IncrementalJSON&& checkpoint);

    // Where the string value being read stands while the reader is inside it
    // between two characters (no escape or half of a surrogate pair
    // pending): which string, and how many decoded code units it has.
    struct StringMark {
        quint64 serial = 0;
        qsizetype length = 0;
    };
    std::optional<StringMark> openStringMark() const;
    // The string value being read, if any (0: none).
    quint64 openStringSerial() const;
    // Reads `text` as if it had been appended where `mark`, taken while
    // reading the string value that is still being read, was taken, the
    // text after that point following it. Done only where that cannot
    // change how the text after it reads: `text` must decode inside the
    // string on its own (no quote, every escape and surrogate pair whole).
    // Answers the code units it added to the string, or -1 when it could not
    // (nothing changed then). Costs `text` and moving the string's tail, not
    // reading the text after the point again.
    qsizetype insertIntoOpenString(const StringMark& mark, QStringView text);

    // An open object with more complete members than this, whose keys came
    // out of order, is answered with a lag (see above) ...
    static constexpr qsizetype kLaggedObjectMembers = 1024;
    // ... of fewer members than its shown size divided by this (at least one).
    static constexpr qsizetype kLagFraction = 8;

    // UTF-16 code units appended since construction or the last reset.
    qsizetype length() const { return m_length; }
    bool hasFailed() const { return m_failed; }
    int maxDepth() const { return m_maxDepth; }

private:
    // Where a container stands between two of its tokens. Positions marked
    // pending are those at which the text written since the last complete
    // member is left out of the answer.
    enum class Slot : quint8 {
        ObjectOpen,  // after "{": a key or "}"
        ObjectKey,   // after a comma: a key (pending)
        ObjectInKey, // the key string is being read
        ObjectColon, // after a key (pending)
        ObjectValue, // after a colon (pending)
        ObjectInValue,
        ObjectNext, // after a member: "," or "}"
        ArrayOpen,  // after "[": a value or "]"
        ArrayValue, // after a comma (pending)
        ArrayInValue,
        ArrayNext, // after an element: "," or "]"
    };

    // A complete member, in the order read; an array's have no key.
    struct Member {
        QString key;
        QJsonValue value;
    };

    // A level's complete members. Only ever appended to, so a checkpoint()
    // shares the storage and sees the members up to its own count; the
    // reader that appends while behind the storage (a resumed checkpoint)
    // first drops what lies beyond, or takes a copy while the storage is
    // shared.
    class MemberLog {
    public:
        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        const Member& operator[](size_t i) const { return (*m_items)[i]; }
        std::span<const Member> view() const {
            return m_items ? std::span<const Member>(m_items->data(), m_size) : std::span<const Member>();
        }
        void reserve(size_t count);
        void push_back(Member member);

    private:
        void own();
        std::shared_ptr<std::vector<Member>> m_items;
        size_t m_size = 0;
    };

    // The decoded text of the string being read. A checkpoint() shares the
    // storage and sees its first size() code units; the reader appends past
    // them where they are, so a checkpoint costs nothing here however long
    // the open string is. A reader that appends while behind the storage (a
    // resumed checkpoint) first cuts it back, or takes a copy of its own
    // part while the storage is still shared.
    class OpenString {
    public:
        qsizetype size() const { return m_size; }
        QStringView view() const { return m_text ? QStringView(m_text->data(), m_size) : QStringView(); }
        // The text without a copy, for a constructor that copies it; valid
        // until the next append.
        QString raw() const {
            return m_text ? QString::fromRawData(reinterpret_cast<const QChar*>(m_text->data()), m_size)
                          : QString();
        }
        void clear() { m_size = 0; }
        qsizetype capacity() const { return m_text ? m_text->capacity() : 0; }
        // Room for `count` code units in all, allocated at once.
        void reserve(qsizetype count) {
            own();
            m_text->reserve(count);
        }
        // Drops what lies beyond size() while nothing else shares the
        // storage, so that a checkpoint taken next shares no text it would
        // make this reader copy.
        void cutBack() {
            if (m_text && m_text.use_count() == 1 && m_text->size() > m_size)
                m_text->truncate(m_size);
        }
        void append(char16_t c) {
            own();
            m_text->append(&c, 1);
            ++m_size;
        }
        void append(const char16_t* text, qsizetype count) {
            own();
            m_text->append(text, count);
            m_size += count;
        }
        // In place: whoever shares the storage sees no more than `at` units.
        void insert(qsizetype at, QStringView text) {
            own();
            m_text->insert(at, text.utf16(), text.size());
            m_size += text.size();
        }

    private:
        // Code units in one block grown with realloc(): past the allocator's
        // threshold for mapped blocks the block grows by remapping its pages
        // rather than by copying the text into a new block, so a long string
        // costs no copies and no pages touched twice as it doubles.
        class Storage {
        public:
            Storage() = default;
            Storage(const char16_t* text, qsizetype count) { append(text, count); }
            Storage(const Storage&) = delete;
            Storage& operator=(const Storage&) = delete;
            ~Storage() { std::free(m_data); }
            const char16_t* data() const { return m_data; }
            qsizetype size() const { return m_size; }
            qsizetype capacity() const { return m_capacity; }
            void reserve(qsizetype count);
            void truncate(qsizetype count) { m_size = std::min(m_size, count); }
            void append(const char16_t* text, qsizetype count) {
                if (count == 0)
                    return; // an empty text may have no data at all
                if (m_size + count > m_capacity)
                    grow(m_size + count);
                std::memcpy(m_data + m_size, text, size_t(count) * sizeof(char16_t));
                m_size += count;
            }
            void insert(qsizetype at, const char16_t* text, qsizetype count);

        private:
            void grow(qsizetype needed);
            char16_t* m_data = nullptr;
            qsizetype m_size = 0;
            qsizetype m_capacity = 0;
        };

        // Called before every append: the storage is there and ends where
        // this reader's text does.
        void own() {
            if (!m_text || qsizetype(m_text->size()) != m_size) [[unlikely]]
                makeOwn();
        }
        void makeOwn();
        std::shared_ptr<Storage> m_text;
        qsizetype m_size = 0;
    };

    // One of a container's two member lists: the first `synced` complete
    // members, then possibly the open member an answer added.
    struct Buffer {
        QJsonArray array;
        QJsonObject object;
        qsizetype synced = 0;
        bool provisional = false;
        // An object's open member was set to null in place, to be given its
        // value again under the same key by this answer (see release()).
        bool placeholder = false;
        QString provisionalKey;
        // The complete member the open one replaced under the same key.
        std::optional<QJsonValue> displaced;
        qsizetype provisionalChars = 0;
        // When the open member is the string being read: which string (its
        // serial) and how many of its code units the container holds.
        quint64 provisionalSerial = 0;
        qsizetype provisionalStringLength = 0;
        // Qt keeps the text of removed strings and keys in the container
        // until it is rebuilt: code units left behind so far.
        qsizetype garbage = 0;
        // Taken over by resume() with members read past the checkpoint: only
        // the first `cutTo` of its members are the level's (-1: all are).
        qsizetype cutTo = -1;
    };

    struct Level {
        bool isObject = false;
        bool hasMembers = false;
        Slot slot = Slot::ObjectOpen;
        QString key;               // key of the member being read
        qsizetype completed = 0;   // complete members
        qsizetype memberChars = 0; // code units of their keys and strings
        // Until an answer shows the container, complete members go straight
        // into the first buffer, an object's while it is small or its keys
        // come in order;
        // from then on they are also listed here, all of them, for the
        // buffers to catch up from. An object whose keys came out of order is
        // listed instead (`listed`), in reading order with duplicates, and
        // built in key order once: inserting out of order moves the tail of
        // Qt's sorted member table every time.
        bool logging = false;
        bool listed = false;
        // The greatest key read so far; once listed or logging, the first
        // buffer takes no member directly any more.
        QString lastKey;
        // A member came with a key not greater than every key before it.
        bool unordered = false;
        // A large object whose keys came out of order: answers show
        // `merged`, the first `mergedCount` members of the log applied in
        // reading order, instead of the buffers (which are left empty).
        // `merged` is never changed in place, only replaced, so answers and
        // checkpoints share it safely.
        bool lagged = false;
        qsizetype mergedCount = 0;
        QJsonObject merged;
        quint64 serial = 0; // which container: the count of containers opened before it
        MemberLog members;
        Buffer buffers[2];
    };

    enum class Token : quint8 { None, String, Number, Literal };
    enum class Escape : quint8 { None, Backslash, Unicode };
    enum class NumberState : quint8 {
        Minus,
        Zero,
        Integer,
        Dot,
        Fraction,
        Exponent,
        ExponentSign,
        ExponentDigits
    };
    enum class Top : quint8 { Empty, Reading, Done };

    bool consume(QStringView text);
    qsizetype consumeString(const char16_t* p, qsizetype i, qsizetype n, bool& ok);
    bool structural(char16_t c);
    bool number(char16_t c, bool& reprocess);
    bool startValue(char16_t c);
    bool open(bool isObject);
    bool close(bool isObject);
    bool comma();
    bool closeString();
    bool completeNumber();
    void valueCompleted(QJsonValue value, qsizetype chars = 0);
    // The string value just read (m_string) is complete.
    void stringCompleted();
    void completeMember(QJsonValue* value, QStringView text, qsizetype chars);
    void reserveString(const char16_t* p, qsizetype i, qsizetype n);
    void appendCodeUnit(char16_t unit);
    void flushPendingHigh();
    std::optional<QJsonValue> numberValue(qsizetype length) const;
    std::optional<QJsonValue> compactedNumberValue(qsizetype length) const;
    static std::optional<QJsonValue> numberValue(const char* text, qsizetype length, bool isInteger);
    bool dropDigit(char16_t c);
    static void retract(const Level& level, Buffer& buffer);
    static void release(const Level& level, Buffer& buffer, bool openShows);
    static void sync(const Level& level, Buffer& buffer);
    static void startLogging(Level& level);
    static QJsonObject buildObject(std::span<const Member> members);
    static bool shouldLag(const Level& level);
    static void mergePending(Level& level);
    bool growInPlace(const Level& level, Buffer& buffer) const;
    static void addProvisional(const Level& level, Buffer& buffer, const QJsonValue& child, qsizetype chars);
    QJsonValue openTopString() const;

    // Names the reader's history (see value()): a copy or a move gets
    // another name, and so does a reader reset or resumed.
    class History {
    public:
        History() = default;
        History(const History&) {}
        History(History&&) noexcept {}
        History& operator=(const History&) {
            m_id = next();
            return *this;
        }
        History& operator=(History&&) noexcept {
            m_id = next();
            return *this;
        }
        quint64 id() const { return m_id; }
        // Unique across readers and threads; never 0.
        static quint64 next() {
            static std::atomic<quint64> counter{0};
            return counter.fetch_add(1, std::memory_order_relaxed) + 1;
        }

    private:
        quint64 m_id = next();
    };

    int m_maxDepth;
    History m_history;
    bool m_failed = false;
    quint64 m_opened = 0; // containers opened since construction
    qsizetype m_length = 0;
    // value() updates the levels' buffers; the answers it gave share them.
    mutable std::vector<Level> m_levels;
    // The buffer of each level the latest answer used.
    mutable int m_lastBuffer = 1;
    Top m_top = Top::Empty;
    QJsonValue m_topValue;
    // A top-level string being read, as answered: two copies used in turn,
    // as the containers' member lists are, so that the one the answer before
    // last used is no longer shared and grows where it is.
    struct TopString {
        QCborValue value;
        quint64 serial = 0;
        qsizetype length = 0;
    };
    mutable TopString m_topStrings[2];
    mutable int m_lastTopString = 1;

    Token m_token = Token::None;
    // String being read: its decoded text so far, without a high surrogate
    // that still waits for its low half.
    bool m_stringIsKey = false;
    OpenString m_string;
    quint64 m_stringSerial = 0; // string values started so far
    Escape m_escape = Escape::None;
    int m_hexDigits = 0;
    char16_t m_hexValue = 0;
    // A high surrogate, written as an escape or raw, whose low half has not
    // been read yet. An escaped one pairs only with an escaped low half, a raw
    // one only with a raw low half; unpaired, it becomes U+FFFD, and at the
    // end of the text it is left out.
    char16_t m_pendingHigh = 0;
    bool m_pendingHighEscaped = false;

    std::string m_numberText;
    NumberState m_number = NumberState::Minus;
    qsizetype m_numberValidLength = -1;
    bool m_numberIsInteger = true;
    // Digits past those that decide the value are not kept in m_numberText:
    // whether any was dropped, whether a dropped one was not zero, and the
    // power of ten the dropped ones shift the kept text by.
    bool m_numberCompacted = false;
    bool m_numberSticky = false;
    bool m_numberHugeExponent = false;
    qint64 m_numberShift = 0;
    bool m_numberCounted = false;   // the two counts below are kept up to date
    int m_numberSignificant = 0;    // significant digits kept before the exponent
    int m_numberExponentDigits = 0; // significant exponent digits kept

    const char* m_literal = nullptr;
    int m_literalIndex = 0;
};

} // namespace Orivex
