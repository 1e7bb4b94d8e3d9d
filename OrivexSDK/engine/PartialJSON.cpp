#include "engine/PartialJSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QList>
#include <QString>

#include <algorithm>

namespace Orivex {
namespace {

// Where a container stands between two of its tokens. "Pending" positions are
// those at which the container, closed right now, would not be valid JSON: the
// text written since the last complete member has to go first.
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

struct Level {
    bool isObject = false;
    Slot slot = Slot::ObjectOpen;
    // End of the output after the opener or after the last complete member.
    // Cutting the output back here drops exactly the pending tail of the level.
    qsizetype committed = 0;
    bool hasMembers = false;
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

bool isAccepting(NumberState state) {
    return state == NumberState::Zero || state == NumberState::Integer || state == NumberState::Fraction ||
           state == NumberState::ExponentDigits;
}

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool isJSONWhitespace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// One left-to-right pass over the text. The output is a copy of the input
// without insignificant whitespace and without the tails that repairs drop,
// wrapped in "[" ... "]" so that the JSON reader also takes a bare scalar.
class Repair {
public:
    // The output never outgrows the input by more than the wrapper, one
    // closing quote and one closer per level, so it is allocated once.
    explicit Repair(qsizetype inputSize)
        : m_buffer(inputSize + kPartialJSONMaxDepth + 4, Qt::Uninitialized)
        , m_out(m_buffer.data()) {
        put(u'[');
        m_levels.reserve(16);
    }

    // False when the text cannot be the start of a JSON document.
    bool consume(QStringView text);
    std::optional<QJsonValue> finish();

private:
    bool structural(char16_t c);
    bool number(char16_t c, bool& reprocess);
    bool startValue(char16_t c);
    bool open(bool isObject);
    bool close(bool isObject);
    bool comma();
    void valueCompleted();
    void dropPendingMember();
    // Index just after the string content scanned from `i`; stops at a quote,
    // a backslash or a surrogate that is not the first half of a pair.
    static qsizetype plainRunEnd(const QChar* p, qsizetype i, qsizetype n);

    void put(QChar c) { m_out[m_size++] = c; }
    void put(const QChar* p, qsizetype length) {
        std::copy_n(p, length, m_out + m_size);
        m_size += length;
    }
    void cutBackTo(qsizetype position) { m_size = position; }

    QString m_buffer;
    QChar* m_out;
    qsizetype m_size = 0;
    QList<Level> m_levels;
    enum class Top : quint8 { Empty, Reading, Done } m_top = Top::Empty;

    Token m_token = Token::None;
    bool m_stringIsKey = false;
    Escape m_escape = Escape::None;
    qsizetype m_escapeStart = -1;
    int m_hexDigits = 0;
    char16_t m_hexValue = 0;
    // Start of a \uD800-\uDBFF escape that no low-surrogate escape has followed
    // yet; cut off at the end so a partial string never ends in half a pair.
    qsizetype m_highEscapeStart = -1;
    NumberState m_number = NumberState::Minus;
    qsizetype m_numberValidEnd = -1;
    QLatin1StringView m_literal;
    qsizetype m_literalIndex = 0;
};

qsizetype Repair::plainRunEnd(const QChar* p, qsizetype i, qsizetype n) {
    while (i < n) {
        const char16_t c = p[i].unicode();
        if (c == u'"' || c == u'\\')
            return i;
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate()) {
                i += 2;
                continue;
            }
            return i;
        }
        ++i;
    }
    return i;
}

bool Repair::consume(QStringView text) {
    const QChar* p = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (m_token == Token::String) {
            if (m_escape == Escape::None) {
                const qsizetype end = plainRunEnd(p, i, n);
                if (end > i) {
                    put(p + i, end - i);
                    m_highEscapeStart = -1;
                    i = end;
                    if (i == n)
                        break;
                }
            }
            const char16_t c = p[i].unicode();
            if (m_escape == Escape::Backslash) {
                switch (c) {
                case u'"':
                case u'\\':
                case u'/':
                case u'b':
                case u'f':
                case u'n':
                case u'r':
                case u't':
                    m_escape = Escape::None;
                    m_highEscapeStart = -1;
                    break;
                case u'u':
                    m_escape = Escape::Unicode;
                    m_hexDigits = 0;
                    m_hexValue = 0;
                    break;
                default:
                    return false;
                }
                put(QChar(c));
                ++i;
                continue;
            }
            if (m_escape == Escape::Unicode) {
                const int digit = hexValue(c);
                if (digit < 0)
                    return false;
                put(QChar(c));
                m_hexValue = char16_t(m_hexValue * 16 + digit);
                if (++m_hexDigits == 4) {
                    m_escape = Escape::None;
                    m_highEscapeStart = QChar::isHighSurrogate(m_hexValue) ? m_escapeStart : -1;
                }
                ++i;
                continue;
            }
            if (c == u'\\') {
                m_escapeStart = m_size;
                m_escape = Escape::Backslash;
                put(QChar(c));
            } else if (c == u'"') {
                put(QChar(c));
                m_token = Token::None;
                if (m_stringIsKey)
                    m_levels.last().slot = Slot::ObjectColon;
                else
                    valueCompleted();
            } else if (QChar::isHighSurrogate(c) && i + 1 == n) {
                // The text was cut between the two halves of a pair; the half
                // that arrived is not a character yet.
            } else {
                put(QChar(QChar::ReplacementCharacter));
                m_highEscapeStart = -1;
            }
            ++i;
            continue;
        }

        const char16_t c = p[i].unicode();
        if (m_token == Token::Number) {
            bool reprocess = false;
            if (!number(c, reprocess))
                return false;
            if (!reprocess)
                ++i;
            continue;
        }
        if (m_token == Token::Literal) {
            if (c != char16_t(m_literal.at(m_literalIndex).unicode()))
                return false;
            put(QChar(c));
            if (++m_literalIndex == m_literal.size()) {
                m_token = Token::None;
                valueCompleted();
            }
            ++i;
            continue;
        }
        if (!structural(c))
            return false;
        ++i;
    }
    return true;
}

bool Repair::number(char16_t c, bool& reprocess) {
    const bool digit = c >= u'0' && c <= u'9';
    const bool exponent = c == u'e' || c == u'E';
    std::optional<NumberState> next;
    switch (m_number) {
    case NumberState::Minus:
        if (digit)
            next = c == u'0' ? NumberState::Zero : NumberState::Integer;
        break;
    case NumberState::Zero:
        if (c == u'.')
            next = NumberState::Dot;
        else if (exponent)
            next = NumberState::Exponent;
        else if (digit)
            return false;
        break;
    case NumberState::Integer:
        if (digit)
            next = NumberState::Integer;
        else if (c == u'.')
            next = NumberState::Dot;
        else if (exponent)
            next = NumberState::Exponent;
        break;
    case NumberState::Dot:
    case NumberState::Fraction:
        if (digit)
            next = NumberState::Fraction;
        else if (exponent && m_number == NumberState::Fraction)
            next = NumberState::Exponent;
        break;
    case NumberState::Exponent:
        if (digit)
            next = NumberState::ExponentDigits;
        else if (c == u'+' || c == u'-')
            next = NumberState::ExponentSign;
        break;
    case NumberState::ExponentSign:
    case NumberState::ExponentDigits:
        if (digit)
            next = NumberState::ExponentDigits;
        break;
    }
    if (next) {
        m_number = *next;
        put(QChar(c));
        if (isAccepting(m_number))
            m_numberValidEnd = m_size;
        return true;
    }
    if (!isAccepting(m_number))
        return false;
    m_token = Token::None;
    valueCompleted();
    reprocess = true;
    return true;
}

bool Repair::startValue(char16_t c) {
    if (m_levels.isEmpty())
        m_top = Top::Reading;
    else
        m_levels.last().slot = m_levels.last().isObject ? Slot::ObjectInValue : Slot::ArrayInValue;

    switch (c) {
    case u'"':
        m_token = Token::String;
        m_stringIsKey = false;
        m_escape = Escape::None;
        m_highEscapeStart = -1;
        put(QChar(c));
        return true;
    case u'{':
        return open(true);
    case u'[':
        return open(false);
    case u't':
        m_literal = QLatin1StringView("true");
        break;
    case u'f':
        m_literal = QLatin1StringView("false");
        break;
    case u'n':
        m_literal = QLatin1StringView("null");
        break;
    default:
        if (c == u'-' || (c >= u'0' && c <= u'9')) {
            m_token = Token::Number;
            m_numberValidEnd = -1;
            m_number = NumberState::Minus;
            if (c != u'-') {
                m_number = c == u'0' ? NumberState::Zero : NumberState::Integer;
                m_numberValidEnd = m_size + 1;
            }
            put(QChar(c));
            return true;
        }
        return false;
    }
    m_token = Token::Literal;
    m_literalIndex = 1;
    put(QChar(c));
    return true;
}

bool Repair::open(bool isObject) {
    if (m_levels.size() >= kPartialJSONMaxDepth)
        return false;
    put(isObject ? u'{' : u'[');
    m_levels.append(Level{isObject, isObject ? Slot::ObjectOpen : Slot::ArrayOpen, m_size, false});
    return true;
}

bool Repair::close(bool isObject) {
    if (m_levels.isEmpty())
        return true; // nothing is open: the closer is ignored
    Level& level = m_levels.last();
    if (level.isObject != isObject)
        return false;
    switch (level.slot) {
    case Slot::ObjectKey:
    case Slot::ObjectColon:
    case Slot::ObjectValue:
    case Slot::ArrayValue:
        cutBackTo(level.committed);
        break;
    case Slot::ObjectOpen:
    case Slot::ObjectNext:
    case Slot::ArrayOpen:
    case Slot::ArrayNext:
        break;
    case Slot::ObjectInKey:
    case Slot::ObjectInValue:
    case Slot::ArrayInValue:
        return false;
    }
    put(isObject ? u'}' : u']');
    m_levels.removeLast();
    valueCompleted();
    return true;
}

bool Repair::comma() {
    if (m_levels.isEmpty())
        return false;
    Level& level = m_levels.last();
    switch (level.slot) {
    case Slot::ObjectNext:
        level.slot = Slot::ObjectKey;
        break;
    case Slot::ArrayNext:
        level.slot = Slot::ArrayValue;
        break;
    case Slot::ObjectColon:
    case Slot::ObjectValue:
        // A key without a value: it goes, and with it the comma before it.
        cutBackTo(level.committed);
        if (!level.hasMembers) {
            level.slot = Slot::ObjectOpen;
            return true;
        }
        level.slot = Slot::ObjectKey;
        break;
    default:
        return false;
    }
    put(u',');
    return true;
}

bool Repair::structural(char16_t c) {
    if (isJSONWhitespace(c))
        return true;
    if (c == u'}' || c == u']')
        return close(c == u'}');

    if (m_levels.isEmpty()) {
        if (m_top != Top::Empty)
            return false;
        return startValue(c);
    }

    Level& level = m_levels.last();
    switch (level.slot) {
    case Slot::ObjectOpen:
    case Slot::ObjectKey:
        if (c != u'"')
            return false;
        level.slot = Slot::ObjectInKey;
        m_token = Token::String;
        m_stringIsKey = true;
        m_escape = Escape::None;
        m_highEscapeStart = -1;
        put(QChar(c));
        return true;
    case Slot::ObjectColon:
        if (c == u':') {
            level.slot = Slot::ObjectValue;
            put(QChar(c));
            return true;
        }
        return c == u',' && comma();
    case Slot::ObjectValue:
        if (c == u',')
            return comma();
        return startValue(c);
    case Slot::ArrayOpen:
    case Slot::ArrayValue:
        return startValue(c);
    case Slot::ObjectNext:
    case Slot::ArrayNext:
        return c == u',' && comma();
    case Slot::ObjectInKey:
    case Slot::ObjectInValue:
    case Slot::ArrayInValue:
        break;
    }
    return false;
}

void Repair::valueCompleted() {
    if (m_levels.isEmpty()) {
        m_top = Top::Done;
        return;
    }
    Level& level = m_levels.last();
    level.slot = level.isObject ? Slot::ObjectNext : Slot::ArrayNext;
    level.committed = m_size;
    level.hasMembers = true;
}

void Repair::dropPendingMember() {
    Level& level = m_levels.last();
    cutBackTo(level.committed);
    if (level.isObject)
        level.slot = level.hasMembers ? Slot::ObjectNext : Slot::ObjectOpen;
    else
        level.slot = level.hasMembers ? Slot::ArrayNext : Slot::ArrayOpen;
}

std::optional<QJsonValue> Repair::finish() {
    switch (m_token) {
    case Token::None:
        break;
    case Token::Literal:
        return std::nullopt;
    case Token::String:
        if (m_stringIsKey) {
            dropPendingMember();
            break;
        }
        if (m_escape != Escape::None)
            cutBackTo(m_escapeStart);
        if (m_highEscapeStart >= 0)
            cutBackTo(m_highEscapeStart);
        put(u'"');
        valueCompleted();
        break;
    case Token::Number:
        if (m_numberValidEnd < 0) {
            if (m_levels.isEmpty())
                return std::nullopt;
            dropPendingMember();
            break;
        }
        cutBackTo(m_numberValidEnd);
        valueCompleted();
        break;
    }
    m_token = Token::None;

    if (m_levels.isEmpty() && m_top != Top::Done)
        return std::nullopt;

    // Only the innermost level can have a pending tail: every outer level is
    // in the middle of the value that the next inner level is.
    for (qsizetype depth = m_levels.size() - 1; depth >= 0; --depth) {
        const Level& level = m_levels.at(depth);
        switch (level.slot) {
        case Slot::ObjectKey:
        case Slot::ObjectColon:
        case Slot::ObjectValue:
        case Slot::ArrayValue:
            cutBackTo(level.committed);
            break;
        default:
            break;
        }
        put(level.isObject ? u'}' : u']');
    }
    put(u']');

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QStringView(m_out, m_size).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray wrapper = document.array();
    if (wrapper.size() != 1)
        return std::nullopt;
    return wrapper.first();
}

} // namespace

std::optional<QJsonValue> parsePartialJSON(QStringView text) noexcept {
    try {
        Repair repair(text.size());
        if (!repair.consume(text))
            return std::nullopt;
        return repair.finish();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace Orivex
