#include "engine/PartialJSON.h"

#include "engine/IncrementalJSON.h"
#include "engine/JsonInPlace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>
#include <cstring>
#include <vector>

namespace Orivex {
namespace {

bool isJSONWhitespace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isHexDigitAtLeast8(char16_t c) {
    return (c >= u'8' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Whether to read `text` with Qt's JSON reader, which gives this repair's
// answer when it reads it at all: a whole object or array of many members
// (it starts with its opener and its closer ends the text), nested no deeper
// than `maxDepth`, without a lone surrogate, raw
// or escaped (Qt's reader keeps those lone, the repair replaces them). What
// else the two treat differently (a cut document, raw control characters
// other than tab, trailing text, out-of-range numbers) Qt's reader refuses.
// One pass over the text, a fraction of a read.
bool readableByQt(QStringView text, int maxDepth) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isJSONWhitespace(text[begin].unicode()))
        ++begin;
    while (end > begin && isJSONWhitespace(text[end - 1].unicode()))
        --end;
    if (end - begin < 2)
        return false;
    const char16_t first = text[begin].unicode();
    const char16_t last = text[end - 1].unicode();
    if (!((first == u'{' && last == u'}') || (first == u'[' && last == u']')))
        return false;
    const char16_t* p = text.utf16();
    int depth = 0;
    qsizetype members = 0;
    bool inString = false;
    for (qsizetype i = begin; i < end; ++i) {
        if (inString)
            i = JsonText::plainRun(p, i, end);
        if (i == end)
            return false; // a string cut at the end
        const char16_t c = p[i];
        if (inString) {
            if (c == u'"') {
                inString = false;
            } else if (c == u'\\') {
                if (i + 1 >= end)
                    return false;
                const char16_t e = p[i + 1];
                if (e == u'u') {
                    // Qt's reader also takes fewer hex digits; a surrogate
                    // escape is read by the repair.
                    if (i + 5 >= end || !isHexDigit(p[i + 2]) || !isHexDigit(p[i + 3]) ||
                        !isHexDigit(p[i + 4]) || !isHexDigit(p[i + 5]))
                        return false;
                    if ((p[i + 2] | 0x20) == u'd' && isHexDigitAtLeast8(p[i + 3]))
                        return false;
                    i += 5;
                    continue;
                }
                // Qt's reader takes any escaped character as itself.
                if (e != u'"' && e != u'\\' && e != u'/' && e != u'b' && e != u'f' && e != u'n' &&
                    e != u'r' && e != u't')
                    return false;
                ++i;
            } else if (QChar::isSurrogate(c)) {
                if (!(QChar::isHighSurrogate(c) && i + 1 < end && QChar::isLowSurrogate(p[i + 1])))
                    return false;
                ++i;
            }
            continue;
        }
        const bool afterDigit = i > begin && p[i - 1] >= u'0' && p[i - 1] <= u'9';
        const auto digitAt = [&](qsizetype at) { return at < end && p[at] >= u'0' && p[at] <= u'9'; };
        if (c == u'"') {
            inString = true;
        } else if (c == u',') {
            ++members;
        } else if (c == u'-' || c == u'.') {
            // Qt's reader takes "1." and a lone "-"; the repair does not.
            if (!digitAt(i + 1) || (c == u'.' && !afterDigit))
                return false;
        } else if ((c == u'e' || c == u'E') && afterDigit) {
            // ... nor "1e" or "1e+".
            const qsizetype at = i + 1 < end && (p[i + 1] == u'+' || p[i + 1] == u'-') ? i + 2 : i + 1;
            if (!digitAt(at))
                return false;
            i = at;
        } else if (c == u'{' || c == u'[') {
            depth += 1;
            ++members;
        } else if (c == u'}' || c == u']') {
            depth -= 1;
        }
        // A closer before the end that closes the document leaves text after
        // it, or is a stray one: both are the repair's to read.
        if (depth > maxDepth || (depth <= 0 && i + 1 < end))
            return false;
    }
    // Qt's reader saves the per-member cost of building containers; a
    // document of few members, such as one long string, the repair reads
    // faster.
    return depth == 0 && members * 128 > end - begin;
}

// The first position from `i` on (or `n`) of a quote, a backslash, half of
// a surrogate pair or a control character in `p`.
qsizetype plainStringRun(const char16_t* p, qsizetype i, qsizetype n) {
    return JsonText::runUntil(
        p, i, n, [](char16_t c) { return c == u'"' || c == u'\\' || (c & 0xF800) == 0xD800 || c < 0x20; });
}

// Whether the four hex digits at `hex` escape the first (high) or second
// (low) half of a surrogate pair: D800-DBFF, DC00-DFFF.
bool isHighSurrogateEscape(const char16_t* hex) {
    const char16_t second = hex[1] | 0x20;
    return (hex[0] | 0x20) == u'd' && (second == u'8' || second == u'9' || second == u'a' || second == u'b');
}

bool isLowSurrogateEscape(const char16_t* hex) {
    const char16_t second = hex[1] | 0x20;
    return (hex[0] | 0x20) == u'd' && second >= u'c' && second <= u'f';
}

// `text`, a prefix of a JSON object or array, closed the way the repair
// reads it (an open string ends where its last whole character or escape
// does, the member or element not complete yet is left out, the open
// containers are closed), as UTF-8 for Qt's reader, which then gives the
// repair's answer. Raw control characters in strings are escaped, since Qt's
// reader refuses them and the repair keeps them.
//
// Nothing when the text holds anything the two read differently or that is
// not a valid prefix of such a document: a top-level scalar, stray or
// mismatched closers, text after the document, a dangling key or comma
// before a closer, a cut literal, an invalid or lone surrogate escape, a lone
// surrogate, an incomplete number in the middle, nesting deeper than
// `maxDepth`. Those are the repair's to read. One pass over the text.
//
// The UTF-8 text answered may lie in storage kept for the thread: it stays
// valid until the next call on the thread.
std::optional<QByteArray> closedForQt(QStringView text, int maxDepth) {
    enum class Expect { Value, ValueOrClose, Key, KeyOrClose, Colon, AfterValue, Done };
    enum class Number { None, Minus, Zero, Int, Dot, Fraction, Exponent, ExponentSign, ExponentDigits };
    struct Level {
        bool object;
        qsizetype boundary; // where the member being read starts, its comma included
    };
    const char16_t* const p = text.utf16();
    const qsizetype n = text.size();
    std::vector<Level> levels;
    std::vector<qsizetype> controls; // raw control characters inside strings
    Expect expect = Expect::Value;
    Number number = Number::None;
    qsizetype numberMark = 0; // the position of the number's dot or exponent mark

    qsizetype i = 0;
    while (i < n && isJSONWhitespace(p[i]))
        ++i;
    if (i == n || (p[i] != u'{' && p[i] != u'['))
        return std::nullopt;

    // How an open string ends at the end of the text: where its kept part
    // ends; nothing when only the repair can tell.
    qsizetype stringEnd = -1;
    bool inString = false;
    bool stringIsKey = false;

    for (; i < n; ++i) {
        char16_t c = p[i];
        if (inString) {
            i = plainStringRun(p, i, n);
            if (i == n)
                break;
            c = p[i];
            if (c == u'"') {
                inString = false;
                expect = stringIsKey ? Expect::Colon : Expect::AfterValue;
            } else if (c == u'\\') {
                if (i + 1 == n) {
                    stringEnd = i;
                    break;
                }
                const char16_t e = p[i + 1];
                if (e == u'u') {
                    qsizetype digits = 0;
                    while (digits < 4 && i + 2 + digits < n && isHexDigit(p[i + 2 + digits]))
                        ++digits;
                    if (digits < 4) {
                        if (i + 2 + digits < n)
                            return std::nullopt; // a short escape
                        stringEnd = i;
                        break;
                    }
                    const char16_t* const hex = p + i + 2;
                    if (isLowSurrogateEscape(hex))
                        return std::nullopt;
                    if (isHighSurrogateEscape(hex)) {
                        if (i + 6 == n) {
                            stringEnd = i; // its pair not here yet
                            break;
                        }
                        // Whole pairs only; a pair cut in its second escape
                        // is the repair's.
                        if (i + 12 > n || p[i + 6] != u'\\' || p[i + 7] != u'u' || !isHexDigit(p[i + 8]) ||
                            !isHexDigit(p[i + 9]) || !isHexDigit(p[i + 10]) || !isHexDigit(p[i + 11]) ||
                            !isLowSurrogateEscape(p + i + 8))
                            return std::nullopt;
                        i += 11;
                    } else {
                        i += 5;
                    }
                } else if (e == u'"' || e == u'\\' || e == u'/' || e == u'b' || e == u'f' || e == u'n' ||
                           e == u'r' || e == u't') {
                    ++i;
                } else {
                    return std::nullopt;
                }
            } else if (QChar::isHighSurrogate(c)) {
                if (i + 1 == n) {
                    stringEnd = i;
                    break;
                }
                if (!QChar::isLowSurrogate(p[i + 1]))
                    return std::nullopt;
                ++i;
            } else if (QChar::isLowSurrogate(c)) {
                return std::nullopt;
            } else {
                controls.push_back(i);
            }
            continue;
        }

        if (number != Number::None) {
            const bool digit = c >= u'0' && c <= u'9';
            switch (number) {
            case Number::Minus:
                if (!digit)
                    return std::nullopt;
                number = c == u'0' ? Number::Zero : Number::Int;
                continue;
            case Number::Zero:
            case Number::Int:
                if (digit) {
                    if (number == Number::Zero)
                        return std::nullopt;
                    continue;
                }
                if (c == u'.') {
                    number = Number::Dot;
                    numberMark = i;
                    continue;
                }
                // An integer part may take an exponent as a fraction does.
                [[fallthrough]];
            case Number::Fraction:
                if (digit)
                    continue;
                if (c == u'e' || c == u'E') {
                    number = Number::Exponent;
                    numberMark = i;
                    continue;
                }
                break;
            case Number::Dot:
                if (!digit)
                    return std::nullopt;
                number = Number::Fraction;
                continue;
            case Number::Exponent:
                if (c == u'+' || c == u'-') {
                    number = Number::ExponentSign;
                    continue;
                }
                if (!digit)
                    return std::nullopt;
                number = Number::ExponentDigits;
                continue;
            case Number::ExponentSign:
                if (!digit)
                    return std::nullopt;
                number = Number::ExponentDigits;
                continue;
            case Number::ExponentDigits:
                if (digit)
                    continue;
                break;
            case Number::None:
                break;
            }
            // The number ended complete; `c` follows it.
            number = Number::None;
            expect = Expect::AfterValue;
        }

        if (isJSONWhitespace(c))
            continue;
        switch (expect) {
        case Expect::Done:
            return std::nullopt;
        case Expect::Colon:
            if (c != u':')
                return std::nullopt;
            expect = Expect::Value;
            continue;
        case Expect::Key:
        case Expect::KeyOrClose:
            if (c == u'"') {
                inString = true;
                stringIsKey = true;
                continue;
            }
            if (c != u'}' || expect != Expect::KeyOrClose)
                return std::nullopt;
            break;
        case Expect::AfterValue:
            if (c == u',') {
                levels.back().boundary = i;
                expect = levels.back().object ? Expect::Key : Expect::Value;
                continue;
            }
            if (c != u'}' && c != u']')
                return std::nullopt;
            break;
        case Expect::Value:
        case Expect::ValueOrClose:
            if (c == u']' && expect == Expect::ValueOrClose)
                break;
            if (c == u'{' || c == u'[') {
                if (levels.size() >= size_t(maxDepth))
                    return std::nullopt;
                levels.push_back(Level{c == u'{', i + 1});
                expect = c == u'{' ? Expect::KeyOrClose : Expect::ValueOrClose;
            } else if (c == u'"') {
                inString = true;
                stringIsKey = false;
            } else if (c == u'-') {
                number = Number::Minus;
            } else if (c >= u'0' && c <= u'9') {
                number = c == u'0' ? Number::Zero : Number::Int;
            } else {
                // A literal, whole: a cut one makes the whole text absent.
                const QStringView rest = text.sliced(i);
                const qsizetype length = rest.startsWith(u"true") || rest.startsWith(u"null") ? 4
                                         : rest.startsWith(u"false")                          ? 5
                                                                                              : 0;
                if (length == 0)
                    return std::nullopt;
                i += length - 1;
                expect = Expect::AfterValue;
            }
            continue;
        }
        // A closer.
        if (levels.empty() || levels.back().object != (c == u'}'))
            return std::nullopt;
        levels.pop_back();
        expect = levels.empty() ? Expect::Done : Expect::AfterValue;
    }

    // Where the kept text ends, and what closes it.
    qsizetype keep = n;
    QByteArray closers;
    if (inString) {
        if (stringIsKey) {
            keep = levels.back().boundary;
        } else {
            keep = stringEnd >= 0 ? stringEnd : n;
            closers.append('"');
        }
    } else {
        switch (number) {
        case Number::Minus:
            keep = levels.back().boundary;
            break;
        case Number::Dot:
        case Number::Exponent:
        case Number::ExponentSign:
            keep = numberMark;
            break;
        default:
            break;
        }
        if (number == Number::None && (expect == Expect::Colon || expect == Expect::Key ||
                                       (expect == Expect::Value && !levels.empty())))
            keep = levels.back().boundary;
    }
    for (auto level = levels.crbegin(); level != levels.crend(); ++level)
        closers.append(level->object ? '}' : ']');

    QStringView kept = text.first(keep);
    QString escaped;
    if (!controls.empty() && controls.front() < keep) {
        escaped.reserve(keep + 6 * qsizetype(controls.size()));
        qsizetype from = 0;
        for (const qsizetype at : controls) {
            if (at >= keep)
                break;
            escaped.append(kept.sliced(from, at - from));
            escaped.append(QStringLiteral("\\u%1").arg(uint(p[at]), 4, 16, QLatin1Char('0')));
            from = at + 1;
        }
        escaped.append(kept.sliced(from));
        kept = escaped;
    }

    // The closed text goes into storage kept for the next call on this
    // thread, up to a bound: Qt's reader allocates about five times the
    // string's size as it reads, and a closed copy allocated on top of that
    // on every call takes a long answer's churn past the size at which glibc
    // hands the top of its heap back, so that every call faults its pages in
    // again.
    constexpr qsizetype kKeptStorage = 256 * 1024;
    thread_local QByteArray keptStorage;
    QStringEncoder encoder(QStringEncoder::Utf8);
    const qsizetype space = encoder.requiredSpace(kept.size()) + closers.size();
    QByteArray ownStorage;
    QByteArray& storage = space <= kKeptStorage ? keptStorage : ownStorage;
    if (storage.size() < space)
        storage.resize(space);
    char* const begin = storage.data();
    char* end = encoder.appendToBuffer(begin, kept);
    std::memcpy(end, closers.constData(), size_t(closers.size()));
    end += closers.size();
    if (&storage == &ownStorage) {
        ownStorage.truncate(end - begin);
        return ownStorage;
    }
    return QByteArray::fromRawData(begin, end - begin);
}

} // namespace

std::optional<QJsonValue> parsePartialJSON(QStringView text, int maxDepth) noexcept {
    try {
        if constexpr (JsonInPlace::kAvailable) {
            // A complete document goes to Qt's reader, which builds containers
            // whole rather than member by member.
            if (readableByQt(text, maxDepth)) {
                QJsonParseError error;
                const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
                if (error.error == QJsonParseError::NoError)
                    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
            }
        } else {
            // Without the in-place strings, the repair stores a long string
            // through several copies; Qt's reader stores it once. It reads the
            // text closed as the repair would read it, in one pass.
            if (const auto closed = closedForQt(text, maxDepth)) {
                QJsonParseError error;
                const QJsonDocument document = QJsonDocument::fromJson(*closed, &error);
                if (error.error == QJsonParseError::NoError)
                    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
            }
        }
    } catch (...) {
        // Read by the repair below.
    }
    IncrementalJSON reader(maxDepth);
    reader.append(text);
    return reader.takeValue();
}

} // namespace Orivex
