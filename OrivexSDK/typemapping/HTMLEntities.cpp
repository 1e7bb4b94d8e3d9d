/*
 * Replaces HTML character references in text with the characters they stand for, and collapses
 * runs of spaces line by line. Decoding fetches a table of named references that is read from a
 * JSON resource on first need and then shared by all threads through an atomic pointer. References
 * missing from the table are tried as numeric ones. The whitespace functions are independent of
 * the table.
 */
#include "typemapping/HTMLEntities.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <mutex>

#include <atomic>
#include <list>

// Stays outside the namespace because Q_INIT_RESOURCE declares a global function and would not
// link from inside one.
static void initTypemappingResources() {
    Q_INIT_RESOURCE(typemapping);
}

namespace Orivex {

namespace {

// The mutex guards the path and the list, while the pointer is read without it. A std::list
// doesn't move its elements when it grows, so a published pointer stays valid.
struct TableState {
    QMutex mutex;
    QString path = QStringLiteral(":/richtext/entities.json");
    std::atomic<const HTMLEntities::Table*> table{nullptr};
    // Tables stay alive for the process: a reader may still hold one after a
    // test has pointed the loader elsewhere.
    std::list<HTMLEntities::Table> loaded;
};

TableState& state() {
    static TableState s;
    return s;
}

// Registers the resource before handing out a path into it, and returns a copy taken under the
// lock.
QString resourcePath() {
    static std::once_flag once;
    std::call_once(once, [] { initTypemappingResources(); });
    QMutexLocker lock(&state().mutex);
    return state().path;
}

const HTMLEntities::Table* table() {
    TableState& s = state();
    if (const auto* t = s.table.load(std::memory_order_acquire))
        return t;
    // Loading happens without the lock, since loadEntities() calls resourcePath(), which takes the
    // same non-recursive mutex. A load that gives nothing is not remembered, so the next call
    // tries again.
    auto loaded = HTMLEntities::loadEntities();
    if (!loaded)
        return nullptr;
    QMutexLocker lock(&s.mutex);
    // Another thread may have published its table during the load; that one is used and this one
    // dropped.
    if (const auto* t = s.table.load(std::memory_order_acquire))
        return t;
    s.loaded.push_back(std::move(*loaded));
    // The release store pairs with the acquire loads above, so a thread that sees the pointer also
    // sees the filled table.
    s.table.store(&s.loaded.back(), std::memory_order_release);
    return &s.loaded.back();
}

std::optional<QString> numericReference(QStringView candidate) {
    // candidate is "&#...;"
    if (candidate.size() < 4 || candidate.at(1) != QLatin1Char('#'))
        return std::nullopt;
    // Cuts off the leading "&#" and the final semicolon, three characters in all. "&#x41;" leaves
    // "x41", which becomes "41" in base 16, or 65, the letter A.
    QStringView digits = candidate.mid(2, candidate.size() - 3);
    int base = 10;
    if (digits.startsWith(QLatin1Char('x')) || digits.startsWith(QLatin1Char('X'))) {
        base = 16;
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        // isDigit() also accepts digits of other scripts, hence the ASCII bound.
        const bool ok = base == 10 ? c.isDigit() && c.unicode() < 128
                                   : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    const uint codePoint = digits.toUInt(&ok, base);
    // Refuses overflow, zero, surrogates and values beyond the Unicode range; the reference then
    // stays in the text as written.
    if (!ok || codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    const char32_t character = codePoint;
    return QString::fromUcs4(&character, 1);
}

} // namespace

// Includes the no-break space, which is in the same Unicode category, but not line feeds.
bool isHorizontalWhitespace(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// A line feed stops the trimming, so a space, a line feed and a space come back unchanged.
QString trimmedHorizontal(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalWhitespace(text.at(begin)))
        ++begin;
    while (end > begin && isHorizontalWhitespace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin).toString();
}

// A missing file, a root that is not an object or a single value that is not a string gives no
// table at all; an unreadable file or malformed JSON throws. Keys must include the ampersand and
// semicolon, because decode() looks them up that way.
std::optional<HTMLEntities::Table> HTMLEntities::loadEntities() {
    QFile file(resourcePath());
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw HTMLEntitiesError(QStringLiteral("The entity table could not be read: ") + file.errorString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw HTMLEntitiesError(QStringLiteral("The entity table is not valid JSON: ") + error.errorString());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Table result;
    result.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        result.insert(it.key(), it.value().toString());
    }
    return result;
}

QString HTMLEntities::decode(const QString& text) {
    qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return text;
    QString result;
    qsizetype copied = 0;
    const Table* entities = nullptr;
    bool tried = false;
    while (amp >= 0) {
        // The window counts the ampersand, so a reference of up to maximumReferenceLength
        // characters is found and a stray ampersand costs a bounded search.
        const qsizetype limit = std::min(text.size(), amp + maximumReferenceLength);
        qsizetype semicolon = -1;
        for (qsizetype i = amp + 1; i < limit; ++i) {
            if (text.at(i) == QLatin1Char(';')) {
                semicolon = i;
                break;
            }
        }
        // After an unknown reference the scan resumes just behind its ampersand, so a reference
        // starting inside the candidate is still found.
        qsizetype next = amp + 1;
        if (semicolon >= 0) {
            if (!tried || !entities) {
                entities = table();
                tried = true;
            }
            // Without a table, numeric references stay undecoded too.
            if (entities && !entities->isEmpty()) {
                const QStringView candidate = QStringView(text).mid(amp, semicolon - amp + 1);
                std::optional<QString> replacement;
                if (const auto it = entities->constFind(candidate.toString()); it != entities->cend())
                    replacement = it.value();
                else
                    replacement = numericReference(candidate);
                if (replacement) {
                    result += QStringView(text).mid(copied, amp - copied);
                    result += *replacement;
                    copied = semicolon + 1;
                    // Skips the replacement, so text is decoded once: if "&amp;" maps to an
                    // ampersand, "&amp;lt;" becomes "&lt;" and stops there.
                    next = semicolon + 1;
                }
            }
        }
        amp = text.indexOf(QLatin1Char('&'), next);
    }
    // A replacement moves this past its semicolon, so zero means that nothing was replaced.
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

// Trims each line but keeps one space at either end of the whole text if it had one there. Two
// spaces, "a", three spaces, "b", a line feed and "c" become " a b", a line feed and "c".
QString HTMLEntities::collapseWhitespace(const QString& text) {
    if (trimmedHorizontal(text).isEmpty())
        return {};
    const bool leading = text.startsWith(QLatin1Char(' '));
    const bool trailing = text.endsWith(QLatin1Char(' '));
    QString result;
    result.reserve(text.size() + 2);
    if (leading)
        result += QLatin1Char(' ');
    qsizetype lineStart = 0;
    while (true) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        const bool last = lineEnd < 0;
        if (last)
            lineEnd = text.size();
        qsizetype begin = lineStart;
        qsizetype end = lineEnd;
        while (begin < end && isHorizontalWhitespace(text.at(begin)))
            ++begin;
        while (end > begin && isHorizontalWhitespace(text.at(end - 1)))
            --end;
        for (qsizetype i = begin; i < end; ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char(' ') && i + 1 < end && text.at(i + 1) == QLatin1Char(' ')) {
                // Stops on the last space of the run, which the append below then writes once.
                while (i + 1 < end && text.at(i + 1) == QLatin1Char(' '))
                    ++i;
                // A run of spaces next to a tab is kept as one space, as is a
                // single one.
            }
            result += c;
        }
        if (last)
            break;
        result += QLatin1Char('\n');
        lineStart = lineEnd + 1;
    }
    if (trailing)
        result += QLatin1Char(' ');
    return result;
}

void HTMLEntities::setResourcePathForTesting(const QString& path) {
    // Called for its one-time registration, and before locking because it takes the same mutex.
    resourcePath();
    QMutexLocker lock(&state().mutex);
    state().path = path;
    // Makes the next lookup load from the new path.
    state().table.store(nullptr, std::memory_order_release);
}

} // namespace Orivex
