#include "engine/IncrementalJSON.h"
#include "engine/JsonInPlace.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace Orivex {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
// Up to this many characters a number's text is kept whole.
constexpr size_t kNumberTextKept = 1100;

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

} // namespace

void IncrementalJSON::MemberLog::own() {
    if (!m_items) {
        m_items = std::make_shared<std::vector<Member>>();
        return;
    }
    if (m_items->size() == m_size)
        return;
    // Members beyond this log's count were appended by a reader that went on
    // from it: dropped, or left to that reader while it still holds them.
    if (m_items.use_count() == 1) {
        m_items->resize(m_size, Member{});
    } else {
        m_items = std::make_shared<std::vector<Member>>(m_items->begin(),
                                                        m_items->begin() + std::ptrdiff_t(m_size));
    }
}

void IncrementalJSON::OpenString::makeOwn() {
    if (!m_text) {
        m_text = std::make_shared<Storage>();
        return;
    }
    if (m_text.use_count() == 1) {
        m_text->truncate(m_size);
    } else {
        const QStringView own = view();
        m_text = std::make_shared<Storage>(own.utf16(), own.size());
    }
}

void IncrementalJSON::OpenString::Storage::reserve(qsizetype count) {
    if (count <= m_capacity)
        return;
    void* const grown = std::realloc(m_data, size_t(count) * sizeof(char16_t));
    if (!grown)
        throw std::bad_alloc();
    m_data = static_cast<char16_t*>(grown);
    m_capacity = count;
}

void IncrementalJSON::OpenString::Storage::grow(qsizetype needed) {
    reserve(std::max(needed, std::max<qsizetype>(16, m_capacity * 2)));
}

void IncrementalJSON::OpenString::Storage::insert(qsizetype at, const char16_t* text, qsizetype count) {
    if (count == 0)
        return;
    if (m_size + count > m_capacity)
        grow(m_size + count);
    std::memmove(m_data + at + count, m_data + at, size_t(m_size - at) * sizeof(char16_t));
    std::memcpy(m_data + at, text, size_t(count) * sizeof(char16_t));
    m_size += count;
}

void IncrementalJSON::MemberLog::reserve(size_t count) {
    own();
    m_items->reserve(count);
}

void IncrementalJSON::MemberLog::push_back(Member member) {
    own();
    m_items->push_back(std::move(member));
    ++m_size;
}

QJsonObject IncrementalJSON::buildObject(std::span<const Member> members) {
    // QJsonObject keeps its keys sorted and finds the place of each insert,
    // so members inserted in key order each land at the end: linear in the
    // members, where inserting in reading order moves the tail every time.
    // Of members with one key the later one counts, as with insert().
    QJsonObject object;
    // Keys already in order, none repeated (small objects mostly): as read.
    bool ordered = true;
    for (size_t i = 1; i < members.size() && ordered; ++i)
        ordered = members[i - 1].key < members[i].key;
    if (ordered) {
        for (const Member& member : members)
            object.insert(member.key, member.value);
        return object;
    }
    std::vector<qsizetype> order(members.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return members[size_t(a)].key < members[size_t(b)].key;
    });
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && members[size_t(order[i])].key == members[size_t(order[i + 1])].key)
            continue;
        const Member& member = members[size_t(order[i])];
        object.insert(member.key, member.value);
    }
    return object;
}

bool IncrementalJSON::shouldLag(const Level& level) {
    // Only where the log holds every member: a level neither listed nor
    // logging keeps its members in the first buffer (it is logging from its
    // first answer on).
    return level.lagged || (level.isObject && level.unordered && level.completed > kLaggedObjectMembers &&
                            (level.listed || level.logging));
}

void IncrementalJSON::mergePending(Level& level) {
    // The members logged since the last merge, in key order, the last of one
    // key counting, merged with the shown object into a new one in a single
    // pass: every insert lands at the end of Qt's sorted member table. The
    // shown object is replaced, not changed, as answers share it.
    const size_t count = level.members.size();
    const size_t from = size_t(level.mergedCount);
    if (from >= count)
        return;
    const std::span<const Member> members = level.members.view();
    std::vector<size_t> order(count - from);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = from + i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return members[a].key < members[b].key; });
    QJsonObject merged;
    auto shown = level.merged.constBegin();
    const auto shownEnd = level.merged.constEnd();
    for (size_t i = 0; i < order.size(); ++i) {
        const Member& member = members[order[i]];
        if (i + 1 < order.size() && member.key == members[order[i + 1]].key)
            continue;
        for (; shown != shownEnd; ++shown) {
            const QString key = shown.key();
            if (!(key < member.key)) {
                if (key == member.key)
                    ++shown; // replaced by the later member
                break;
            }
            merged.insert(key, shown.value());
        }
        merged.insert(member.key, member.value);
    }
    for (; shown != shownEnd; ++shown)
        merged.insert(shown.key(), shown.value());
    level.merged = std::move(merged);
    level.mergedCount = qsizetype(count);
}

IncrementalJSON::IncrementalJSON(int maxDepth)
    : m_maxDepth(maxDepth) {}

void IncrementalJSON::reset() noexcept {
    m_history = History();
    m_failed = false;
    m_length = 0;
    m_levels.clear();
    m_opened = 0;
    m_lastBuffer = 1;
    m_top = Top::Empty;
    m_topValue = QJsonValue();
    m_topStrings[0] = TopString();
    m_topStrings[1] = TopString();
    m_token = Token::None;
    m_stringIsKey = false;
    m_string.clear();
    m_escape = Escape::None;
    m_pendingHigh = 0;
    m_numberText.clear();
    m_literal = nullptr;
}

IncrementalJSON IncrementalJSON::checkpoint() const {
    IncrementalJSON copy(*this);
    for (Level& level : copy.m_levels) {
        // The member lists of a level that answers showed are made again
        // from its member log; they would otherwise be shared with this
        // reader, and each would copy them when it changes them.
        if (level.logging) {
            level.buffers[0] = Buffer();
            level.buffers[1] = Buffer();
        }
    }
    copy.m_topStrings[0] = TopString();
    copy.m_topStrings[1] = TopString();
    return copy;
}

void IncrementalJSON::resume(IncrementalJSON&& checkpoint) {
    // The member lists this reader built for a container the checkpoint has
    // open too hold the checkpoint's members, then possibly some read since
    // and an open member; sync() cuts them back when they are next used
    // (the checkpoint may read other members in their place before), so that
    // a list still shared with an answer is not copied here.
    // The string value the checkpoint is reading, if any: what this reader
    // stored of it starts with the checkpoint's text of it, and grows from
    // there once cut back to that.
    const quint64 openString =
        checkpoint.m_token == Token::String && !checkpoint.m_stringIsKey ? checkpoint.m_stringSerial : 0;
    const qsizetype openLength = checkpoint.m_string.size();
    for (size_t i = 0; i < checkpoint.m_levels.size() && i < m_levels.size(); ++i) {
        Level& to = checkpoint.m_levels[i];
        Level& from = m_levels[i];
        if (to.serial != from.serial || !to.logging || !from.logging)
            break;
        if (to.lagged)
            continue; // answered from its merged object, not from buffers
        for (int which = 0; which < 2; ++which) {
            Buffer& buffer = to.buffers[which];
            buffer = std::move(from.buffers[which]);
            if (buffer.provisionalSerial != 0 && buffer.provisionalSerial == openString)
                buffer.provisionalStringLength = std::min(buffer.provisionalStringLength, openLength);
            else
                buffer.provisionalSerial = 0;
            if (buffer.synced > qsizetype(to.members.size()))
                buffer.cutTo = qsizetype(to.members.size());
        }
    }
    if (checkpoint.m_levels.empty() && openString != 0) {
        for (int which = 0; which < 2; ++which) {
            TopString& top = checkpoint.m_topStrings[which];
            top = std::move(m_topStrings[which]);
            if (top.serial == openString)
                top.length = std::min(top.length, openLength);
            else
                top = TopString();
        }
        checkpoint.m_lastTopString = m_lastTopString;
    }
    checkpoint.m_lastBuffer = m_lastBuffer;
    *this = std::move(checkpoint);
    m_string.cutBack();
}

std::optional<IncrementalJSON::StringMark> IncrementalJSON::openStringMark() const {
    if (m_failed || m_token != Token::String || m_stringIsKey || m_escape != Escape::None || m_pendingHigh)
        return std::nullopt;
    return StringMark{m_stringSerial, m_string.size()};
}

quint64 IncrementalJSON::openStringSerial() const {
    return !m_failed && m_token == Token::String && !m_stringIsKey ? m_stringSerial : 0;
}

qsizetype IncrementalJSON::insertIntoOpenString(const StringMark& mark, QStringView text) {
    if (openStringSerial() != mark.serial || mark.serial == 0 || mark.length > m_string.size())
        return -1;
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'"')
            return -1;
        if (QChar::isSurrogate(c)) {
            if (!QChar::isHighSurrogate(c) || i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return -1;
            decoded.append(text[i]);
            decoded.append(text[++i]);
            continue;
        }
        if (c != u'\\') {
            decoded.append(QChar(c));
            continue;
        }
        if (++i >= text.size())
            return -1;
        switch (text[i].unicode()) {
        case u'"':
        case u'\\':
        case u'/':
            decoded.append(text[i]);
            break;
        case u'b':
            decoded.append(QChar(u'\b'));
            break;
        case u'f':
            decoded.append(QChar(u'\f'));
            break;
        case u'n':
            decoded.append(QChar(u'\n'));
            break;
        case u'r':
            decoded.append(QChar(u'\r'));
            break;
        case u't':
            decoded.append(QChar(u'\t'));
            break;
        case u'u': {
            if (i + 4 >= text.size())
                return -1;
            char16_t unit = 0;
            for (int k = 1; k <= 4; ++k) {
                const int digit = hexValue(text[i + k].unicode());
                if (digit < 0)
                    return -1;
                unit = char16_t(unit * 16 + digit);
            }
            if (QChar::isSurrogate(unit))
                return -1; // pairs with a neighbour: read in order
            decoded.append(QChar(unit));
            i += 4;
            break;
        }
        default:
            return -1;
        }
    }
    m_string.insert(mark.length, decoded);
    m_length += text.size();
    // The string no longer grows only at its end: answers store it again.
    for (Level& level : m_levels) {
        level.buffers[0].provisionalSerial = 0;
        level.buffers[1].provisionalSerial = 0;
    }
    m_topStrings[0] = TopString();
    m_topStrings[1] = TopString();
    return decoded.size();
}

void IncrementalJSON::append(QStringView text) noexcept {
    m_length += text.size();
    if (m_failed)
        return;
    bool ok = false;
    try {
        ok = consume(text);
    } catch (...) {
        ok = false;
    }
    // What was read stays as it was, unused, until a reset(), so that a
    // checkpoint resumed in this reader's place can take over its member
    // lists.
    if (!ok)
        m_failed = true;
}

bool IncrementalJSON::consume(QStringView text) {
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (m_token == Token::String) {
            bool ok = true;
            i = consumeString(p, i, n, ok);
            if (!ok)
                return false;
            continue;
        }
        const char16_t c = p[i];
        if (m_token == Token::Number) {
            bool reprocess = false;
            if (!number(c, reprocess))
                return false;
            if (!reprocess)
                ++i;
            continue;
        }
        if (m_token == Token::Literal) {
            if (c != char16_t(m_literal[m_literalIndex]))
                return false;
            ++i;
            if (m_literal[++m_literalIndex] == '\0') {
                const char first = m_literal[0];
                m_token = Token::None;
                m_literal = nullptr;
                valueCompleted(first == 't'   ? QJsonValue(true)
                               : first == 'f' ? QJsonValue(false)
                                              : QJsonValue(QJsonValue::Null));
            }
            continue;
        }
        if (!structural(c))
            return false;
        ++i;
    }
    return true;
}

void IncrementalJSON::flushPendingHigh() {
    if (m_pendingHigh) {
        m_string.append(kReplacement);
        m_pendingHigh = 0;
    }
}

void IncrementalJSON::appendCodeUnit(char16_t unit) {
    flushPendingHigh();
    m_string.append(unit);
}

void IncrementalJSON::reserveString(const char16_t* p, qsizetype i, qsizetype n) {
    // The string decodes to no more code units than the text up to its
    // closing quote (and a pending high half): where that text is all here,
    // the buffer is sized for it at once instead of doubling as it grows,
    // which would leave up to twice the text allocated and copy it on the
    // way. A string that starts here and goes on past this text gets room
    // for what is here rounded up to a power of two, so that the next pieces
    // do not copy it at once; from then on it grows by doubling.
    const qsizetype had = m_string.size() + (m_pendingHigh ? 1 : 0);
    if (had + (n - i) <= m_string.capacity())
        return;
    qsizetype end = n;
    for (qsizetype from = i; from < n;) {
        const qsizetype quote = QStringView(p + from, n - from).indexOf(u'"');
        if (quote < 0)
            break;
        // Escaped by an odd run of backslashes before it.
        qsizetype run = from + quote;
        while (run > i && p[run - 1] == u'\\')
            --run;
        qsizetype backslashes = from + quote - run;
        if (run == i && m_escape == Escape::Backslash)
            ++backslashes;
        if (backslashes % 2 == 0) {
            end = from + quote;
            break;
        }
        from += quote + 1;
    }
    if (end < n)
        m_string.reserve(had + (end - i));
    else if (m_string.size() == 0)
        m_string.reserve(qsizetype(std::bit_ceil(size_t(had + (n - i)))));
}

qsizetype IncrementalJSON::consumeString(const char16_t* p, qsizetype i, qsizetype n, bool& ok) {
    reserveString(p, i, n);
    while (i < n) {
        const char16_t c = p[i];
        if (m_escape == Escape::Backslash) {
            char16_t decoded = 0;
            switch (c) {
            case u'"':
            case u'\\':
            case u'/':
                decoded = c;
                break;
            case u'b':
                decoded = u'\b';
                break;
            case u'f':
                decoded = u'\f';
                break;
            case u'n':
                decoded = u'\n';
                break;
            case u'r':
                decoded = u'\r';
                break;
            case u't':
                decoded = u'\t';
                break;
            case u'u':
                m_escape = Escape::Unicode;
                m_hexDigits = 0;
                m_hexValue = 0;
                ++i;
                continue;
            default:
                ok = false;
                return i;
            }
            m_escape = Escape::None;
            appendCodeUnit(decoded);
            ++i;
            continue;
        }
        if (m_escape == Escape::Unicode) {
            const int digit = hexValue(c);
            if (digit < 0) {
                ok = false;
                return i;
            }
            ++i;
            m_hexValue = char16_t(m_hexValue * 16 + digit);
            if (++m_hexDigits < 4)
                continue;
            m_escape = Escape::None;
            const char16_t unit = m_hexValue;
            if (m_pendingHigh && m_pendingHighEscaped && QChar::isLowSurrogate(unit)) {
                m_string.append(m_pendingHigh);
                m_string.append(unit);
                m_pendingHigh = 0;
                continue;
            }
            flushPendingHigh();
            if (QChar::isHighSurrogate(unit)) {
                m_pendingHigh = unit;
                m_pendingHighEscaped = true;
            } else {
                m_string.append(QChar::isLowSurrogate(unit) ? kReplacement : unit);
            }
            continue;
        }

        if (m_pendingHigh) {
            if (!m_pendingHighEscaped && QChar::isLowSurrogate(c)) {
                m_string.append(m_pendingHigh);
                m_string.append(c);
                m_pendingHigh = 0;
                ++i;
                continue;
            }
            // An escaped high half may still meet its escaped low half.
            if (!(m_pendingHighEscaped && c == u'\\'))
                flushPendingHigh();
        }

        // Plain characters, raw control characters and whole surrogate pairs
        // are copied as they stand.
        qsizetype end = JsonText::plainRun(p, i, n);
        while (end + 1 < n && QChar::isHighSurrogate(p[end]) && QChar::isLowSurrogate(p[end + 1]))
            end = JsonText::plainRun(p, end + 2, n);
        if (end > i) {
            m_string.append(p + i, end - i);
            i = end;
            continue;
        }

        ++i;
        if (c == u'\\') {
            m_escape = Escape::Backslash;
        } else if (c == u'"') {
            if (!closeString()) {
                ok = false;
                return i;
            }
            return i;
        } else if (QChar::isHighSurrogate(c) && i == n) {
            // Cut between the two halves of a pair: the next text decides.
            m_pendingHigh = c;
            m_pendingHighEscaped = false;
        } else {
            m_string.append(kReplacement);
        }
    }
    return i;
}

bool IncrementalJSON::closeString() {
    flushPendingHigh();
    m_token = Token::None;
    if (m_stringIsKey) {
        Level& level = m_levels.back();
        level.key.resize(0);
        level.key.append(m_string.view());
        level.slot = Slot::ObjectColon;
    } else {
        stringCompleted();
        if (m_levels.empty()) {
            m_topStrings[0] = TopString();
            m_topStrings[1] = TopString();
        }
    }
    m_string.clear();
    return true;
}

bool IncrementalJSON::number(char16_t c, bool& reprocess) {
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
        if (!digit)
            m_numberIsInteger = false;
        if (digit && m_numberText.size() >= kNumberTextKept && dropDigit(c)) {
            m_numberCompacted = true;
            m_numberValidLength = qsizetype(m_numberText.size());
            return true;
        }
        m_numberText.push_back(char(c));
        if (m_number == NumberState::Zero || m_number == NumberState::Integer ||
            m_number == NumberState::Fraction || m_number == NumberState::ExponentDigits)
            m_numberValidLength = qsizetype(m_numberText.size());
        return true;
    }
    if (m_numberValidLength != qsizetype(m_numberText.size()))
        return false;
    reprocess = true;
    return completeNumber();
}

bool IncrementalJSON::completeNumber() {
    std::optional<QJsonValue> value = numberValue(m_numberValidLength);
    if (!value)
        return false; // out of the range of a double, as the JSON reader refuses it
    m_token = Token::None;
    valueCompleted(std::move(*value));
    return true;
}

bool IncrementalJSON::dropDigit(char16_t c) {
    // A number's value is decided by its first 800 significant digits and by
    // whether any later one is not zero (a double's rounding boundaries have
    // fewer digits), and by an exponent of at most 15 digits. Digits past
    // those are counted instead of kept, so an answer reads a bounded text
    // however long the number grows.
    // Called only once the text is long: the counts start then.
    constexpr int kSignificantKept = 800;
    constexpr int kExponentKept = 15;
    constexpr size_t kTextKept = kNumberTextKept;
    if (!m_numberCounted) {
        m_numberCounted = true;
        bool inExponent = false;
        for (const char d : m_numberText) {
            if (d == 'e' || d == 'E') {
                inExponent = true;
            } else if (d >= '0' && d <= '9') {
                int& count = inExponent ? m_numberExponentDigits : m_numberSignificant;
                if (count > 0 || d != '0')
                    ++count;
            }
        }
    }
    const bool zero = c == u'0';
    switch (m_number) {
    case NumberState::Integer:
        if (m_numberSignificant >= kSignificantKept) {
            m_numberSticky = m_numberSticky || !zero;
            ++m_numberShift;
            return true;
        }
        ++m_numberSignificant;
        return false;
    case NumberState::Fraction:
        if (m_numberSignificant == 0 && zero) {
            if (m_numberText.size() < kTextKept)
                return false;
            --m_numberShift;
            return true;
        }
        if (m_numberSignificant >= kSignificantKept) {
            m_numberSticky = m_numberSticky || !zero;
            return true;
        }
        ++m_numberSignificant;
        return false;
    case NumberState::ExponentDigits:
        if (m_numberExponentDigits == 0 && zero)
            return m_numberText.size() >= kTextKept;
        if (m_numberExponentDigits >= kExponentKept) {
            m_numberHugeExponent = true;
            return true;
        }
        ++m_numberExponentDigits;
        return false;
    default:
        return false;
    }
}

std::optional<QJsonValue> IncrementalJSON::numberValue(qsizetype length) const {
    if (m_numberCompacted)
        return compactedNumberValue(length);
    return numberValue(m_numberText.data(), length, m_numberIsInteger);
}

std::optional<QJsonValue> IncrementalJSON::compactedNumberValue(qsizetype length) const {
    if (m_numberHugeExponent) {
        // Out of a double's range unless the digits before it are all zero.
        if (m_numberSignificant == 0 && !m_numberSticky)
            return QJsonValue(qint64(0));
        return std::nullopt;
    }
    std::string mantissa(m_numberText.data(), size_t(length));
    qint64 exponent = 0;
    const size_t e = mantissa.find_first_of("eE");
    if (e != std::string::npos) {
        bool negative = false;
        for (size_t k = e + 1; k < mantissa.size(); ++k) {
            const char d = mantissa[k];
            if (d == '-')
                negative = true;
            else if (d >= '0' && d <= '9')
                exponent = exponent * 10 + (d - '0'); // at most 15 significant digits
        }
        if (negative)
            exponent = -exponent;
        mantissa.resize(e);
    }
    if (!mantissa.empty() && mantissa.back() == '.')
        mantissa.pop_back();
    exponent += m_numberShift;
    if (m_numberSticky) {
        // Any digit past the kept ones that is not zero rounds like a 1 there.
        if (mantissa.find('.') == std::string::npos)
            --exponent;
        mantissa.push_back('1');
    }
    mantissa += 'e';
    mantissa += std::to_string(exponent);
    return numberValue(mantissa.data(), qsizetype(mantissa.size()), false);
}

std::optional<QJsonValue> IncrementalJSON::numberValue(const char* text, qsizetype length, bool isInteger) {
    // The valid part of "1.5e" is "1.5"; of "1." it is "1", an integer.
    const bool integer = isInteger || std::strcspn(text, ".eE") >= size_t(length);
    if (integer) {
        const bool negative = text[0] == '-';
        const qsizetype digits = length - (negative ? 1 : 0);
        if (digits <= 18) {
            qint64 magnitude = 0;
            for (qsizetype k = negative ? 1 : 0; k < length; ++k)
                magnitude = magnitude * 10 + (text[k] - '0');
            return QJsonValue(negative ? -magnitude : magnitude);
        }
        bool ok = false;
        const qlonglong whole = QByteArrayView(text, length).toLongLong(&ok);
        if (ok)
            return QJsonValue(qint64(whole));
    }
    double number = 0;
    const auto [end, error] = std::from_chars(text, text + length, number);
    if (error != std::errc() || end != text + length || number == 0 || !std::isfinite(number)) {
        // Zero, underflow and overflow are left to Qt's own reading, which the
        // JSON reader uses: a non-zero number that rounds to zero or to
        // infinity is not a number there.
        bool ok = false;
        number = QByteArrayView(text, length).toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return std::nullopt;
    }
    // Like the JSON reader, keep an integral value that fits as an integer.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (number >= -twoTo63 && number < twoTo63 && std::trunc(number) == number)
        return QJsonValue(qint64(number));
    return QJsonValue(number);
}

bool IncrementalJSON::startValue(char16_t c) {
    if (m_levels.empty())
        m_top = Top::Reading;
    else
        m_levels.back().slot = m_levels.back().isObject ? Slot::ObjectInValue : Slot::ArrayInValue;

    switch (c) {
    case u'"':
        m_token = Token::String;
        m_stringIsKey = false;
        ++m_stringSerial;
        m_escape = Escape::None;
        m_pendingHigh = 0;
        m_string.clear();
        return true;
    case u'{':
        return open(true);
    case u'[':
        return open(false);
    case u't':
        m_literal = "true";
        break;
    case u'f':
        m_literal = "false";
        break;
    case u'n':
        m_literal = "null";
        break;
    default:
        if (c == u'-' || (c >= u'0' && c <= u'9')) {
            m_token = Token::Number;
            m_numberText.clear();
            m_numberText.push_back(char(c));
            m_numberIsInteger = true;
            m_numberCompacted = false;
            m_numberSticky = false;
            m_numberHugeExponent = false;
            m_numberShift = 0;
            m_numberCounted = false;
            m_numberSignificant = 0;
            m_numberExponentDigits = 0;
            m_number = NumberState::Minus;
            m_numberValidLength = -1;
            if (c != u'-') {
                m_number = c == u'0' ? NumberState::Zero : NumberState::Integer;
                m_numberValidLength = 1;
            }
            return true;
        }
        return false;
    }
    m_token = Token::Literal;
    m_literalIndex = 1;
    return true;
}

bool IncrementalJSON::open(bool isObject) {
    if (qsizetype(m_levels.size()) >= m_maxDepth)
        return false;
    Level& level = m_levels.emplace_back();
    level.isObject = isObject;
    level.serial = m_opened++;
    level.slot = isObject ? Slot::ObjectOpen : Slot::ArrayOpen;
    return true;
}

bool IncrementalJSON::close(bool isObject) {
    if (m_levels.empty())
        return true; // nothing is open: the closer is ignored
    Level& level = m_levels.back();
    if (level.isObject != isObject)
        return false;
    switch (level.slot) {
    case Slot::ObjectOpen:
    case Slot::ObjectNext:
    case Slot::ArrayOpen:
    case Slot::ArrayNext:
    case Slot::ObjectKey: // the pending key or comma is left out
    case Slot::ObjectColon:
    case Slot::ObjectValue:
    case Slot::ArrayValue:
        break;
    case Slot::ObjectInKey:
    case Slot::ObjectInValue:
    case Slot::ArrayInValue:
        return false;
    }
    if (level.lagged) {
        // Shown with a lag so far: whole from now on.
        mergePending(level);
        QJsonValue closed(std::move(level.merged));
        m_levels.pop_back();
        valueCompleted(std::move(closed));
        return true;
    }
    if (!level.logging) {
        // No answer showed it: the first buffer holds every member, or the
        // list does and builds the object once.
        QJsonValue closed = level.listed ? QJsonValue(buildObject(level.members.view()))
                            : isObject   ? QJsonValue(std::move(level.buffers[0].object))
                                         : QJsonValue(std::move(level.buffers[0].array));
        m_levels.pop_back();
        valueCompleted(std::move(closed));
        return true;
    }
    // The buffer the latest answer did not use; the parent's matching buffer
    // lets go of it first, so that it is not copied when brought up to date.
    const int which = 1 - m_lastBuffer;
    if (m_levels.size() > 1)
        retract(m_levels[m_levels.size() - 2], m_levels[m_levels.size() - 2].buffers[which]);
    Buffer& buffer = level.buffers[which];
    retract(level, buffer);
    if (buffer.garbage > 0) {
        // A complete value is kept for the rest of the stream: without text
        // left behind by answers.
        buffer = Buffer();
    }
    sync(level, buffer);
    QJsonValue closed = isObject ? QJsonValue(std::move(buffer.object)) : QJsonValue(std::move(buffer.array));
    m_levels.pop_back();
    valueCompleted(std::move(closed));
    return true;
}

bool IncrementalJSON::comma() {
    if (m_levels.empty())
        return false;
    Level& level = m_levels.back();
    switch (level.slot) {
    case Slot::ObjectNext:
        level.slot = Slot::ObjectKey;
        return true;
    case Slot::ArrayNext:
        level.slot = Slot::ArrayValue;
        return true;
    case Slot::ObjectColon:
    case Slot::ObjectValue:
        // A key without a value goes, and with it the comma before it.
        level.slot = level.hasMembers ? Slot::ObjectKey : Slot::ObjectOpen;
        return true;
    default:
        return false;
    }
}

bool IncrementalJSON::structural(char16_t c) {
    if (isJSONWhitespace(c))
        return true;
    if (c == u'}' || c == u']')
        return close(c == u'}');

    if (m_levels.empty()) {
        if (m_top != Top::Empty)
            return false;
        return startValue(c);
    }

    Level& level = m_levels.back();
    switch (level.slot) {
    case Slot::ObjectOpen:
    case Slot::ObjectKey:
        if (c != u'"')
            return false;
        level.slot = Slot::ObjectInKey;
        m_token = Token::String;
        m_stringIsKey = true;
        m_escape = Escape::None;
        m_pendingHigh = 0;
        m_string.clear();
        return true;
    case Slot::ObjectColon:
        if (c == u':') {
            level.slot = Slot::ObjectValue;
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

void IncrementalJSON::valueCompleted(QJsonValue value, qsizetype chars) {
    completeMember(&value, {}, chars);
}

void IncrementalJSON::stringCompleted() {
    completeMember(nullptr, m_string.view(), m_string.size());
}

void IncrementalJSON::completeMember(QJsonValue* completed, QStringView text, qsizetype chars) {
    // A string (no `completed` value) is stored once, where it goes.
    const auto take = [&] { return completed ? std::move(*completed) : JsonInPlace::storeString(text); };
    if (m_levels.empty()) {
        m_topValue = take();
        m_top = Top::Done;
        return;
    }
    Level& level = m_levels.back();
    level.memberChars += chars + (level.isObject ? level.key.size() : 0);
    level.slot = level.isObject ? Slot::ObjectNext : Slot::ArrayNext;
    if (level.isObject && level.hasMembers && !(level.lastKey < level.key))
        level.unordered = true;
    level.hasMembers = true;
    ++level.completed;
    if (level.logging || level.listed || level.lagged) {
        if (level.isObject && level.lastKey < level.key)
            level.lastKey = level.key;
        level.members.push_back(Member{level.isObject ? level.key : QString(), take()});
        return;
    }
    Buffer& buffer = level.buffers[0];
    if (!level.isObject) {
        if (completed)
            buffer.array.append(*completed);
        else
            JsonInPlace::storeLast(buffer.array, text);
    } else if (buffer.object.size() < 64 || level.lastKey < level.key) {
        // In key order each insert lands at the end; in a small object the
        // tail an insert moves is short.
        if (completed)
            buffer.object.insert(level.key, *completed);
        else
            JsonInPlace::storeMember(buffer.object, level.key, text);
        if (!(level.key < level.lastKey))
            level.lastKey = level.key;
    } else {
        // Out of order: listed from now on, and built in key order once.
        level.members.reserve(size_t(buffer.object.size()) + 1);
        for (auto it = buffer.object.begin(); it != buffer.object.end(); ++it)
            level.members.push_back(Member{it.key(), it.value()});
        buffer.object = QJsonObject();
        level.listed = true;
        level.members.push_back(Member{level.key, take()});
    }
}

void IncrementalJSON::startLogging(Level& level) {
    if (level.logging)
        return;
    level.logging = true;
    Buffer& first = level.buffers[0];
    if (level.listed) {
        first.object = buildObject(level.members.view());
    } else if (level.isObject) {
        // In key order, with later duplicates applied: what the listed
        // members would build.
        level.members.reserve(size_t(first.object.size()));
        for (auto it = first.object.begin(); it != first.object.end(); ++it)
            level.members.push_back(Member{it.key(), it.value()});
    } else {
        level.members.reserve(size_t(level.completed));
        for (const QJsonValue& element : std::as_const(first.array))
            level.members.push_back(Member{QString(), element});
    }
    first.synced = qsizetype(level.members.size());
}

void IncrementalJSON::retract(const Level& level, Buffer& buffer) {
    if (!buffer.provisional)
        return;
    buffer.provisional = false;
    buffer.placeholder = false;
    buffer.garbage += buffer.provisionalChars;
    if (!level.isObject) {
        buffer.array.removeLast();
        return;
    }
    if (buffer.displaced) {
        if (buffer.displaced->isString())
            buffer.garbage += buffer.displaced->toString().size();
        buffer.object.insert(buffer.provisionalKey, *buffer.displaced);
        buffer.displaced.reset();
    } else {
        buffer.object.remove(buffer.provisionalKey);
    }
}

void IncrementalJSON::release(const Level& level, Buffer& buffer, bool openShows) {
    // Taking an object's open member out moves every member after it in Qt's
    // sorted member table, and adding it back moves them again. When its key
    // gets a value again in this answer, because the member completed since
    // or is still the open one, its value is set to null where it stands
    // instead: that lets go of what the value held (an inner container is
    // then no longer shared) and moves nothing.
    if (buffer.cutTo >= 0 && buffer.synced > buffer.cutTo)
        return; // sync() cuts it back
    if (!buffer.provisional || !level.isObject) {
        retract(level, buffer);
        return;
    }
    bool completed = false;
    for (size_t i = size_t(buffer.synced); i < level.members.size() && !completed; ++i)
        completed = level.members[i].key == buffer.provisionalKey;
    const bool reopened = openShows && buffer.provisionalKey == level.key;
    if (!completed && !reopened) {
        retract(level, buffer);
        return;
    }
    // The key's text stays in use; a string value's text is left behind.
    buffer.garbage += buffer.provisionalChars - buffer.provisionalKey.size();
    buffer.provisionalChars = buffer.provisionalKey.size();
    buffer.provisionalSerial = 0;
    buffer.object.insert(buffer.provisionalKey, QJsonValue(QJsonValue::Null));
    if (completed) {
        // The completed member overwrites the placeholder when the buffer
        // catches up, and so whatever value the open one had displaced.
        if (buffer.displaced && buffer.displaced->isString())
            buffer.garbage += buffer.displaced->toString().size();
        buffer.displaced.reset();
        buffer.provisional = false;
        buffer.placeholder = false;
    } else {
        buffer.placeholder = true;
    }
}

void IncrementalJSON::sync(const Level& level, Buffer& buffer) {
    const qsizetype count = qsizetype(level.members.size()); // the buffer's level is logging
    // Rebuilt once the text left behind outweighs the live members, so the
    // rebuild costs no more than the answers that left it.
    const bool rebuild = buffer.garbage > 1024 + level.memberChars + count;
    const bool cut = buffer.cutTo >= 0 && buffer.synced > buffer.cutTo;
    if (rebuild || cut) {
        // More members than the level has: built by a reader that read on
        // from a checkpoint now resumed. An array's extra members come off
        // its end; an object's may have replaced earlier ones of the same
        // key, so it is built again.
        retract(level, buffer);
        if (rebuild || level.isObject) {
            buffer = Buffer();
        } else {
            for (; buffer.synced > buffer.cutTo; --buffer.synced)
                buffer.array.removeLast();
        }
    }
    buffer.cutTo = -1;
    if (buffer.synced == 0 && level.isObject) {
        buffer.object = buildObject(level.members.view());
        buffer.synced = count;
        return;
    }
    for (qsizetype i = buffer.synced; i < count; ++i) {
        const Member& member = level.members[size_t(i)];
        if (level.isObject)
            buffer.object.insert(member.key, member.value);
        else
            buffer.array.append(member.value);
    }
    buffer.synced = count;
}

void IncrementalJSON::addProvisional(const Level& level, Buffer& buffer, const QJsonValue& child,
                                     qsizetype chars) {
    if (buffer.placeholder && (!level.isObject || buffer.provisionalKey != level.key))
        retract(level, buffer);
    buffer.provisionalChars = chars;
    buffer.provisionalSerial = 0;
    if (!level.isObject) {
        buffer.array.append(child);
    } else {
        if (!buffer.placeholder) {
            // The placeholder keeps what the open member displaced.
            buffer.provisionalKey = level.key;
            const auto found = buffer.object.constFind(level.key);
            if (found != buffer.object.constEnd())
                buffer.displaced = found.value();
        }
        buffer.provisionalChars += level.key.size();
        buffer.object.insert(level.key, child);
    }
    buffer.provisional = true;
    buffer.placeholder = false;
}

bool IncrementalJSON::growInPlace(const Level& level, Buffer& buffer) const {
    // The open string is the member this buffer's answer before last added
    // last; when nobody holds that answer any more, the container is this
    // buffer's alone, and the string's bytes end its byte store, the text
    // read since is appended to them where they are, instead of the whole
    // string being copied into the container again.
    if (!buffer.provisional || buffer.provisionalSerial != m_stringSerial)
        return false;
    const qsizetype had = buffer.provisionalStringLength;
    const QStringView added = m_string.view().mid(had);
    if (level.isObject) {
        if (buffer.provisionalKey != level.key ||
            !JsonInPlace::growMember(buffer.object, level.key, had, added))
            return false;
    } else if (!JsonInPlace::growLast(buffer.array, had, added)) {
        return false;
    }
    buffer.provisionalStringLength = m_string.size();
    buffer.provisionalChars = m_string.size() + (level.isObject ? level.key.size() : 0);
    return true;
}

QJsonValue IncrementalJSON::openTopString() const {
    if constexpr (!JsonInPlace::kAvailable)
        return QJsonValue(m_string.raw());
    const int which = 1 - m_lastTopString;
    m_lastTopString = which;
    TopString& top = m_topStrings[which];
    if (top.serial == m_stringSerial &&
        JsonInPlace::growString(top.value, top.length, m_string.view().mid(top.length))) {
        top.length = m_string.size();
        return JsonInPlace::toJson(top.value);
    }
    // Let go of the old copy first, so that its memory can serve the new one.
    top = TopString();
    top.value = QCborValue(m_string.view());
    top.serial = m_stringSerial;
    top.length = m_string.size();
    return JsonInPlace::toJson(top.value);
}

std::optional<QJsonValue> IncrementalJSON::value() const noexcept {
    return value(nullptr);
}

std::optional<QJsonValue> IncrementalJSON::value(StreamedJsonOrigin* origin) const noexcept {
    if (origin) {
        origin->history = m_history.id();
        origin->answer = History::next();
        origin->levels.clear();
    }
    if (m_failed)
        return std::nullopt;
    try {
        // The value being read at the innermost level, if it shows.
        std::optional<QJsonValue> partial;
        switch (m_token) {
        case Token::None:
            break;
        case Token::Literal:
            return std::nullopt;
        case Token::String:
            // An unfinished key shows nothing; an unfinished value shows
            // what is decoded, without an unfinished escape or a lone half.
            // It is made only when it cannot grow in place.
            if (!m_stringIsKey && m_levels.empty())
                return openTopString();
            break;
        case Token::Number:
            if (m_numberValidLength > 0) {
                partial = numberValue(m_numberValidLength);
                if (!partial)
                    return std::nullopt;
            } else if (m_levels.empty()) {
                return std::nullopt; // a lone "-"
            }
            break;
        }

        if (m_levels.empty()) {
            if (m_top == Top::Done)
                return m_topValue;
            return partial;
        }

        // The buffers the answer before last used: from the outside in, each
        // lets go of its open member (so the inner buffer it held is no
        // longer shared) and takes the members completed since.
        const int which = 1 - m_lastBuffer;
        m_lastBuffer = which;
        const bool openString = m_token == Token::String && !m_stringIsKey;
        const bool innermostShows = partial.has_value() || openString;
        for (Level& level : m_levels) {
            if (shouldLag(level)) {
                if (!level.lagged) {
                    level.lagged = true;
                    level.buffers[0] = Buffer();
                    level.buffers[1] = Buffer();
                }
                const qsizetype pending = qsizetype(level.members.size()) - level.mergedCount;
                if (level.mergedCount == 0 ||
                    pending >= std::max<qsizetype>(1, level.merged.size() / kLagFraction))
                    mergePending(level);
                continue;
            }
            startLogging(level);
            Buffer& buffer = level.buffers[which];
            const bool innermost = &level == &m_levels.back();
            // The open string may grow where it is: left in for now.
            if (openString && innermost && buffer.provisional && buffer.provisionalSerial == m_stringSerial &&
                buffer.synced == qsizetype(level.members.size()))
                continue;
            const bool openShows = (!innermost || innermostShows) &&
                                   (level.slot == Slot::ObjectInValue || level.slot == Slot::ArrayInValue);
            release(level, buffer, openShows);
            sync(level, buffer);
        }
        // Then from the inside out, each adds its open member.
        QJsonValue child;
        bool haveChild = partial.has_value() || openString;
        qsizetype childChars = m_token == Token::String ? m_string.size() : 0;
        if (partial)
            child = std::move(*partial);
        for (auto level = m_levels.rbegin(); level != m_levels.rend(); ++level) {
            if (level->lagged) {
                // Its open member is not shown.
                child = QJsonValue(level->merged);
                childChars = 0;
                haveChild = true;
                continue;
            }
            Buffer& buffer = level->buffers[which];
            const bool childShows =
                haveChild && (level->slot == Slot::ObjectInValue || level->slot == Slot::ArrayInValue);
            if (childShows && openString && level == m_levels.rbegin() && !JsonInPlace::kAvailable) {
                // Without the in-place growth the open string is stored anew
                // at every answer: into a copy of the container's complete
                // members, which the answer alone holds, so that the buffer
                // collects no text left behind by answers.
                retract(*level, buffer);
                sync(*level, buffer);
                const QJsonValue open(m_string.raw());
                childChars = 0;
                if (level->isObject) {
                    QJsonObject answer = buffer.object;
                    answer.insert(level->key, open);
                    child = QJsonValue(std::move(answer));
                } else {
                    QJsonArray answer = buffer.array;
                    answer.append(open);
                    child = QJsonValue(std::move(answer));
                }
                haveChild = true;
                continue;
            }
            if (childShows && openString && level == m_levels.rbegin()) {
                if (!growInPlace(*level, buffer)) {
                    if (!buffer.placeholder) {
                        retract(*level, buffer);
                        sync(*level, buffer);
                    }
                    addProvisional(*level, buffer, QJsonValue(m_string.raw()), childChars);
                    buffer.provisionalSerial = m_stringSerial;
                    buffer.provisionalStringLength = m_string.size();
                }
            } else if (childShows) {
                addProvisional(*level, buffer, child, childChars);
            }
            childChars = 0;
            child = level->isObject ? QJsonValue(buffer.object) : QJsonValue(buffer.array);
            haveChild = true;
        }
        if (origin) {
            // Each level's open member shows where the loop above added it:
            // the innermost level's when its value shows, an outer level's
            // (the level inside it) always, unless the level is answered
            // with a lag.
            origin->levels.reserve(qsizetype(m_levels.size()));
            for (const Level& level : m_levels) {
                StreamedJsonOrigin::Level& shown = origin->levels.emplace_back();
                shown.container = level.serial;
                shown.isObject = level.isObject;
                shown.complete = level.isObject ? 0 : qsizetype(level.members.size());
                shown.openShown = !level.lagged && (&level != &m_levels.back() || innermostShows) &&
                                  (level.slot == Slot::ObjectInValue || level.slot == Slot::ArrayInValue);
                if (level.isObject && shown.openShown)
                    shown.openKey = level.key;
                if (!shown.openShown)
                    break;
            }
        }
        return child;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QJsonValue> IncrementalJSON::takeValue() noexcept {
    std::optional<QJsonValue> answer;
    const bool answered = std::any_of(m_levels.begin(), m_levels.end(),
                                      [](const Level& level) { return level.logging || level.lagged; });
    if (answered || m_failed) {
        // Answers were given: value() keeps their lists up to date.
        answer = value();
        reset();
        return answer;
    }
    try {
        // As value() answers a reader that gave no answer before: each level
        // shows its first buffer (or, listed, the object its members build)
        // and its open member. Here they are moved into the answer rather
        // than logged for later answers, and the open string is stored once.
        std::optional<QJsonValue> partial;
        bool shows = true;
        switch (m_token) {
        case Token::None:
            break;
        case Token::Literal:
            shows = false;
            break;
        case Token::String:
            if (!m_stringIsKey && m_levels.empty())
                partial = JsonInPlace::storeString(m_string.view());
            break;
        case Token::Number:
            if (m_numberValidLength > 0) {
                partial = numberValue(m_numberValidLength);
                shows = partial.has_value();
            } else {
                shows = !m_levels.empty(); // a lone "-"
            }
            break;
        }
        if (!shows) {
            // Nothing.
        } else if (m_levels.empty()) {
            answer =
                m_top == Top::Done ? std::optional<QJsonValue>(std::move(m_topValue)) : std::move(partial);
        } else {
            const bool openString = m_token == Token::String && !m_stringIsKey;
            bool haveChild = partial.has_value() || openString;
            QJsonValue child = partial ? std::move(*partial) : QJsonValue();
            for (auto level = m_levels.rbegin(); level != m_levels.rend(); ++level) {
                if (shouldLag(*level)) {
                    // Its open member is not shown.
                    level->lagged = true;
                    mergePending(*level);
                    child = QJsonValue(std::move(level->merged));
                    haveChild = true;
                    continue;
                }
                const bool childShows =
                    haveChild && (level->slot == Slot::ObjectInValue || level->slot == Slot::ArrayInValue);
                const bool innermostString = openString && level == m_levels.rbegin();
                Buffer& first = level->buffers[0];
                if (level->isObject) {
                    QJsonObject object =
                        level->listed ? buildObject(level->members.view()) : std::move(first.object);
                    if (childShows && innermostString)
                        JsonInPlace::storeMember(object, level->key, m_string.view());
                    else if (childShows)
                        object.insert(level->key, child);
                    child = QJsonValue(std::move(object));
                } else {
                    QJsonArray array = std::move(first.array);
                    if (childShows && innermostString)
                        JsonInPlace::storeLast(array, m_string.view());
                    else if (childShows)
                        array.append(child);
                    child = QJsonValue(std::move(array));
                }
                haveChild = true;
            }
            answer = std::move(child);
        }
    } catch (...) {
        answer.reset();
    }
    reset();
    return answer;
}

} // namespace Orivex
