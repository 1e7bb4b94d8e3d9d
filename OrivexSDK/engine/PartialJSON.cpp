#include "engine/PartialJSON.h"

#include "engine/IncrementalJSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

} // namespace

std::optional<QJsonValue> parsePartialJSON(QStringView text, int maxDepth) noexcept {
    try {
        // A complete document goes to Qt's reader, which builds containers
        // whole rather than member by member.
        if (readableByQt(text, maxDepth)) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
            if (error.error == QJsonParseError::NoError)
                return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        }
    } catch (...) {
        // Read by the repair below.
    }
    IncrementalJSON reader(maxDepth);
    reader.append(text);
    return reader.takeValue();
}

} // namespace Orivex
