#include "PdfSafety.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <optional>
#include <zlib.h>

namespace Orivex::PdfSafety {

namespace {

bool isWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c) {
    return isWhite(c) || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' || c == '(' || c == ')' ||
           c == '{' || c == '}' || c == '%';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// An indirect reference "N G R" read from `text` at `pos` (after spaces).
struct Ref {
    qint64 number = 0;
    qint64 generation = 0;
};

// Skips white space and comments.
qsizetype skipBlank(QByteArrayView text, qsizetype p) {
    while (p < text.size()) {
        if (isWhite(text[p])) {
            ++p;
        } else if (text[p] == '%') {
            while (p < text.size() && text[p] != '\n' && text[p] != '\r')
                ++p;
        } else {
            break;
        }
    }
    return p;
}

// A non-negative integer of at most 12 digits at `p` (moved past it).
std::optional<qint64> readNumber(QByteArrayView text, qsizetype& p) {
    const qsizetype start = p;
    qint64 value = 0;
    while (p < text.size() && isDigit(text[p]) && p - start < 12)
        value = value * 10 + (text[p++] - '0');
    if (p == start || (p < text.size() && isDigit(text[p])))
        return std::nullopt;
    return value;
}

bool keywordAt(QByteArrayView text, qsizetype p, QByteArrayView word) {
    return text.sliced(std::min(p, text.size())).startsWith(word) &&
           (p + word.size() >= text.size() || isDelimiter(text[p + word.size()]));
}

// "N G <keyword>" at `pos` (each part after blanks): the object number and
// generation, with `pos` moved past the keyword.
std::optional<Ref> readNumberedKeyword(QByteArrayView text, qsizetype& pos, QByteArrayView keyword) {
    qsizetype p = skipBlank(text, pos);
    const auto number = readNumber(text, p);
    if (!number)
        return std::nullopt;
    p = skipBlank(text, p);
    const auto generation = readNumber(text, p);
    if (!generation)
        return std::nullopt;
    p = skipBlank(text, p);
    if (!keywordAt(text, p, keyword))
        return std::nullopt;
    pos = p + keyword.size();
    return Ref{*number, *generation};
}

// "N G R" at `pos`: an indirect reference.
std::optional<Ref> readRef(QByteArrayView text, qsizetype& pos) {
    return readNumberedKeyword(text, pos, "R");
}

// "N G obj" at `p` (after blanks): the object number, with `p` moved past
// "obj".
std::optional<qint64> readObjectHeader(QByteArrayView text, qsizetype& p) {
    const std::optional<Ref> header = readNumberedKeyword(text, p, "obj");
    if (!header)
        return std::nullopt;
    return header->number;
}

// The end of the dictionary or array that opens at `p` ("<<" or "["), past
// its closing bracket; strings, hex strings and comments are skipped whole.
// -1 when it does not close or nests too deep.
qsizetype compositeEnd(QByteArrayView text, qsizetype p) {
    int depth = 0;
    while (p < text.size()) {
        const char c = text[p];
        if (c == '(') {
            int parens = 1;
            ++p;
            while (p < text.size() && parens > 0) {
                if (text[p] == '\\')
                    ++p;
                else if (text[p] == '(')
                    ++parens;
                else if (text[p] == ')')
                    --parens;
                ++p;
            }
            continue;
        }
        if (c == '%') {
            p = skipBlank(text, p);
            continue;
        }
        if (c == '<' && p + 1 < text.size() && text[p + 1] == '<') {
            ++depth;
            p += 2;
        } else if (c == '<') {
            const qsizetype close = text.indexOf('>', p);
            if (close < 0)
                return -1;
            p = close + 1;
            continue;
        } else if (c == '>' && p + 1 < text.size() && text[p + 1] == '>') {
            --depth;
            p += 2;
        } else if (c == '[') {
            ++depth;
            ++p;
        } else if (c == ']') {
            --depth;
            ++p;
        } else {
            ++p;
            continue;
        }
        if (depth <= 0)
            return p;
        if (depth > 256)
            return -1;
    }
    return -1;
}

// The position just after the name `key` in `dict` (a whole name, not a
// prefix of a longer one), or -1.
qsizetype findKey(QByteArrayView dict, QByteArrayView key, qsizetype from = 0) {
    qsizetype at = from;
    while ((at = dict.indexOf(key, at)) >= 0) {
        const qsizetype end = at + key.size();
        if (end >= dict.size() || isDelimiter(dict[end]))
            return end;
        at = end;
    }
    return -1;
}

bool hasName(QByteArrayView dict, QByteArrayView key, QByteArrayView value) {
    qsizetype pos = 0;
    while ((pos = findKey(dict, key, pos)) >= 0) {
        const qsizetype p = skipBlank(dict, pos);
        if (dict.sliced(p).startsWith(value) &&
            (p + value.size() >= dict.size() || isDelimiter(dict[p + value.size()])))
            return true;
    }
    return false;
}

std::optional<qint64> intValue(QByteArrayView dict, QByteArrayView key) {
    qsizetype p = findKey(dict, key);
    if (p < 0)
        return std::nullopt;
    p = skipBlank(dict, p);
    return readNumber(dict, p);
}

// The integers of the array that is the value of `key`, at most `most`.
std::optional<QList<qint64>> intArray(QByteArrayView dict, QByteArrayView key, qsizetype most) {
    qsizetype p = findKey(dict, key);
    if (p < 0)
        return std::nullopt;
    p = skipBlank(dict, p);
    if (p >= dict.size() || dict[p] != '[')
        return std::nullopt;
    ++p;
    QList<qint64> values;
    while (true) {
        p = skipBlank(dict, p);
        if (p < dict.size() && dict[p] == ']')
            return values;
        const auto value = readNumber(dict, p);
        if (!value || values.size() >= most)
            return std::nullopt;
        values.append(*value);
    }
}

// One definition of an object: the text of its value (a dictionary before
// any stream, an array, ...) and its stream's raw bytes when it has one.
struct Definition {
    QByteArrayView value;
    QByteArrayView stream;
};

// Where the cross-reference sections put an object.
struct Entry {
    enum Kind { free, direct, packed } kind = free;
    qint64 offset = 0; // direct: in the file; packed: the object stream's number
    qint64 index = 0;  // packed: the place within the object stream
};

// The PDF library reads a document through its cross-reference sections
// (the newest first, incremental updates and cross-reference streams
// included) and falls back on a scan of the whole file when they are
// damaged. So the page tree is walked the way the library will read it:
// through the sections when every entry in them leads to the object it
// names, and otherwise over every definition the file holds of each object
// (a later one in the file, one inside another's stream data, one in any
// object stream), so that whichever of them the library takes, the tree it
// finds has been checked. Work is bounded by the input's size: a document
// that needs more to be decided is refused.
class Checker {
public:
    Checker(const QByteArray& pdf, const Limits& limits)
        : m_text(pdf)
        , m_limits(limits)
        , m_budget(32 * qint64(pdf.size()) + 64LL * 1024 * 1024) {}

    Verdict run() {
        const qsizetype header = m_text.first(std::min<qsizetype>(m_text.size(), 1024)).indexOf("%PDF-");
        if (header < 0)
            return fail(QStringLiteral("not a PDF document"));
        if (!scanObjects())
            return fail(m_reason);
        m_usable = readCrossReferences() && crossReferencesLeadToTheirObjects();
        QList<qint64> roots;
        if (m_usable) {
            for (const Definition& catalog : definitionsOf(m_root))
                addPagesOf(catalog, roots);
        }
        if (roots.isEmpty()) {
            for (auto it = m_candidates.cbegin(); it != m_candidates.cend(); ++it) {
                for (const Definition& definition : it.value()) {
                    if (!spend(definition.value.size()))
                        return fail(m_reason);
                    if (hasName(definition.value, "/Type", "/Catalog"))
                        addPagesOf(definition, roots);
                }
            }
        }
        if (!m_reason.isEmpty())
            return fail(m_reason);
        if (roots.isEmpty())
            return fail(QStringLiteral("no page tree"));
        for (const qint64 root : std::as_const(roots)) {
            if (!walkPageTree(root))
                return fail(m_reason);
        }
        return Verdict{true, {}};
    }

private:
    Verdict fail(QString reason) { return Verdict{false, std::move(reason)}; }

    bool spend(qint64 work) {
        m_budget -= work + 1;
        if (m_budget >= 0)
            return true;
        m_reason = QStringLiteral("the document is too complex to check");
        return false;
    }

    void addPagesOf(const Definition& catalog, QList<qint64>& roots) {
        qsizetype pos = 0;
        while ((pos = findKey(catalog.value, "/Pages", pos)) >= 0) {
            qsizetype p = pos;
            if (const auto ref = readRef(catalog.value, p)) {
                if (!roots.contains(ref->number))
                    roots.append(ref->number);
                return;
            }
        }
    }

    // Inflates `raw` within the limits; keeps the output only with `keep`.
    bool inflate(QByteArrayView raw, QByteArray* keep, qint64 keepLimit) {
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK) {
            m_reason = QStringLiteral("cannot inflate");
            return false;
        }
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
        zs.avail_in = uInt(std::min<qsizetype>(raw.size(), std::numeric_limits<uInt>::max()));
        char chunk[64 * 1024];
        qint64 produced = 0;
        int status = Z_OK;
        while (status == Z_OK) {
            zs.next_out = reinterpret_cast<Bytef*>(chunk);
            zs.avail_out = sizeof chunk;
            status = ::inflate(&zs, Z_NO_FLUSH);
            const qint64 got = qint64(sizeof chunk) - zs.avail_out;
            produced += got;
            m_inflated += got;
            if (produced > m_limits.maximumStreamBytes || m_inflated > m_limits.maximumTotalBytes) {
                inflateEnd(&zs);
                m_reason = QStringLiteral("a stream inflates past the limit (decompression bomb)");
                return false;
            }
            if (keep) {
                if (keep->size() + got > keepLimit) {
                    inflateEnd(&zs);
                    m_reason = QStringLiteral("an object stream is too large");
                    return false;
                }
                keep->append(chunk, got);
            }
            if (got == 0 && status == Z_BUF_ERROR)
                break;
        }
        inflateEnd(&zs);
        // A damaged stream is the library's to judge; only its size matters here.
        return true;
    }

    // The next place at or after `from` where `word` stands as `accept`
    // says; `cache` remembers the last answer, so that asking for
    // ascending positions costs one pass over the text in all.
    template <typename Accept>
    qsizetype nextWord(qsizetype& cache, QByteArrayView word, qsizetype from, Accept accept) const {
        if (cache >= from || cache == m_text.size())
            return cache;
        qsizetype at = from;
        while ((at = m_text.indexOf(word, at)) >= 0 && !accept(at))
            at += word.size();
        cache = at < 0 ? m_text.size() : at;
        return cache;
    }

    // Every "N G obj" in the file, wherever it stands (inside another
    // object's stream data too), is a candidate definition: the PDF library
    // reading a damaged file scans for them. Flate streams are inflated
    // once each to see what they would cost.
    bool scanObjects() {
        const QByteArrayView pdf = m_text;
        qsizetype at = 0;
        qsizetype nextEndobj = -1;
        qsizetype nextStream = -1;
        qsizetype nextEndstream = -1;
        const auto streamKeyword = [&](qsizetype s) {
            const qsizetype after = s + 6;
            return (s == 0 || isDelimiter(pdf[s - 1])) &&
                   (after >= pdf.size() || pdf[after] == '\r' || pdf[after] == '\n');
        };
        const auto any = [](qsizetype) { return true; };
        QSet<qsizetype> inflated;
        QList<Definition> objectStreams;
        while ((at = pdf.indexOf("obj", at)) >= 0) {
            const qsizetype after = at + 3;
            if ((after < pdf.size() && !isDelimiter(pdf[after])) || (at > 0 && !isWhite(pdf[at - 1]))) {
                at = after;
                continue;
            }
            // Walk back over "N G " before "obj".
            qsizetype p = at - 1;
            while (p >= 0 && isWhite(pdf[p]))
                --p;
            const qsizetype genEnd = p;
            while (p >= 0 && isDigit(pdf[p]) && genEnd - p < 12)
                --p;
            if (p == genEnd || p < 0 || !isWhite(pdf[p])) {
                at = after;
                continue;
            }
            while (p >= 0 && isWhite(pdf[p]))
                --p;
            const qsizetype numEnd = p;
            while (p >= 0 && isDigit(pdf[p]) && numEnd - p < 12)
                --p;
            if (p == numEnd || (p >= 0 && !isDelimiter(pdf[p]))) {
                at = after;
                continue;
            }
            const qint64 number = pdf.sliced(p + 1, numEnd - p).toLongLong();
            const qsizetype bodyEnd = nextWord(nextEndobj, "endobj", after, any);
            const qsizetype streamAt = nextWord(nextStream, "stream", after, streamKeyword);
            Definition definition;
            const qsizetype valueEnd = std::min({streamAt, bodyEnd, after + 64 * 1024});
            definition.value = pdf.sliced(after, valueEnd - after);
            if (streamAt < bodyEnd) {
                qsizetype dataStart = streamAt + 6;
                if (dataStart < pdf.size() && pdf[dataStart] == '\r')
                    ++dataStart;
                if (dataStart < pdf.size() && pdf[dataStart] == '\n')
                    ++dataStart;
                const qsizetype dataEnd =
                    std::min(nextWord(nextEndstream, "endstream", dataStart, any), bodyEnd);
                definition.stream = pdf.sliced(dataStart, std::max<qsizetype>(dataEnd - dataStart, 0));
                if (!definition.stream.isEmpty() && definition.value.contains("/FlateDecode") &&
                    !inflated.contains(dataStart)) {
                    inflated.insert(dataStart);
                    if (hasName(definition.value, "/Type", "/ObjStm"))
                        objectStreams.append(definition);
                    else if (!inflate(definition.stream, nullptr, 0))
                        return false;
                }
            }
            if (!spend(valueEnd - after))
                return false;
            m_candidates[number].append(definition);
            at = after;
        }
        for (const Definition& stream : std::as_const(objectStreams)) {
            const auto objects = unpackObjectStream(stream);
            if (!m_reason.isEmpty())
                return false;
            for (const auto& [number, definition] : objects)
                m_candidates[number].append(definition);
        }
        return true;
    }

    // The objects an object stream holds, in order, with their numbers.
    QList<std::pair<qint64, Definition>> unpackObjectStream(const Definition& stream) {
        QList<std::pair<qint64, Definition>> objects;
        QByteArray content;
        if (!hasName(stream.value, "/Filter", "/FlateDecode") ||
            !inflate(stream.stream, &content, 64LL * 1024 * 1024))
            return objects;
        const qint64 count = intValue(stream.value, "/N").value_or(0);
        const qint64 first = intValue(stream.value, "/First").value_or(-1);
        if (count <= 0 || first < 0 || first > content.size())
            return objects;
        m_unpacked.append(content);
        const QByteArrayView text(m_unpacked.last());
        QList<std::pair<qint64, qint64>> entries; // number, offset
        qsizetype p = 0;
        while (entries.size() < count) {
            p = skipBlank(text.first(first), p);
            const auto number = readNumber(text.first(first), p);
            p = skipBlank(text.first(first), p);
            const auto offset = readNumber(text.first(first), p);
            if (!number || !offset)
                break;
            entries.append({*number, *offset});
        }
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const qint64 start = first + entries[i].second;
            const qint64 end = i + 1 < entries.size() ? first + entries[i + 1].second : text.size();
            if (start < first || start > end || end > text.size())
                continue;
            objects.append({entries[i].first, Definition{text.sliced(start, end - start), {}}});
        }
        if (!spend(content.size()))
            objects.clear();
        return objects;
    }

    // The cross-reference sections from the last "startxref" back along
    // every /Prev, the newest entry of each object winning. False when
    // they cannot be read as a whole: the library then scans the file.
    bool readCrossReferences() {
        const qsizetype tail = std::max<qsizetype>(0, m_text.size() - 4096);
        const qsizetype start = m_text.lastIndexOf("startxref");
        if (start < tail)
            return false;
        qsizetype p = skipBlank(m_text, start + 9);
        std::optional<qint64> offset = readNumber(m_text, p);
        QSet<qint64> visited;
        while (offset) {
            if (*offset >= m_text.size() || visited.contains(*offset) || visited.size() >= 1024)
                return false;
            visited.insert(*offset);
            QByteArrayView trailer;
            if (keywordAt(m_text, *offset, "xref")) {
                if (!readTable(*offset + 4, trailer))
                    return false;
                if (const auto stream = intValue(trailer, "/XRefStm")) {
                    QByteArrayView ignored;
                    if (*stream >= m_text.size() || !readStream(*stream, ignored))
                        return false;
                }
            } else if (!readStream(*offset, trailer)) {
                return false;
            }
            if (m_root < 0) {
                const qsizetype root = findKey(trailer, "/Root");
                qsizetype q = root;
                const auto ref = root < 0 ? std::nullopt : readRef(trailer, q);
                if (ref)
                    m_root = ref->number;
            }
            offset = intValue(trailer, "/Prev");
        }
        return m_root >= 0;
    }

    void enter(qint64 number, Entry entry) {
        if (!m_entries.contains(number))
            m_entries.insert(number, entry);
    }

    // A classic table: subsections of "offset generation n|f" lines, then
    // the trailer dictionary.
    bool readTable(qsizetype p, QByteArrayView& trailer) {
        while (true) {
            p = skipBlank(m_text, p);
            if (keywordAt(m_text, p, "trailer"))
                break;
            const auto first = readNumber(m_text, p);
            p = skipBlank(m_text, p);
            const auto count = readNumber(m_text, p);
            if (!first || !count || *count > (m_text.size() - p) / 18 + 1)
                return false;
            for (qint64 i = 0; i < *count; ++i) {
                p = skipBlank(m_text, p);
                const auto offset = readNumber(m_text, p);
                p = skipBlank(m_text, p);
                const auto generation = readNumber(m_text, p);
                p = skipBlank(m_text, p);
                if (!offset || !generation || p >= m_text.size() || (m_text[p] != 'n' && m_text[p] != 'f'))
                    return false;
                enter(*first + i, Entry{m_text[p] == 'n' ? Entry::direct : Entry::free, *offset, 0});
                ++p;
            }
            if (!spend(*count * 20))
                return false;
        }
        p = skipBlank(m_text, p + 7);
        if (p >= m_text.size() || m_text[p] != '<')
            return false;
        const qsizetype end = compositeEnd(m_text, p);
        if (end < 0)
            return false;
        trailer = m_text.sliced(p, end - p);
        return spend(trailer.size());
    }

    // The object at `offset` read as the library reads it there: its value
    // up to the matching bracket, and a stream's bytes by its /Length
    // (through the cross-reference when it is a reference), or up to
    // "endstream" when that does not fit.
    std::optional<Definition> readAt(qint64 offset, qint64 number, int depth = 0) {
        if (offset < 0 || offset >= m_text.size())
            return std::nullopt;
        qsizetype p = offset;
        const auto header = readObjectHeader(m_text, p);
        if (!header || (number >= 0 && *header != number))
            return std::nullopt;
        p = skipBlank(m_text, p);
        Definition definition;
        if (p < m_text.size() && (m_text[p] == '<' || m_text[p] == '[')) {
            const qsizetype end = compositeEnd(m_text, p);
            if (end < 0)
                return std::nullopt;
            definition.value = m_text.sliced(p, end - p);
            p = end;
        } else {
            const QByteArrayView rest = m_text.sliced(p, std::min<qsizetype>(m_text.size() - p, 1024));
            const qsizetype end = rest.indexOf("endobj");
            definition.value = end < 0 ? rest : rest.first(end);
            return spend(definition.value.size()) ? std::optional(definition) : std::nullopt;
        }
        if (!spend(definition.value.size()))
            return std::nullopt;
        p = skipBlank(m_text, p);
        if (!keywordAt(m_text, p, "stream"))
            return definition;
        p += 6;
        if (p < m_text.size() && m_text[p] == '\r')
            ++p;
        if (p < m_text.size() && m_text[p] == '\n')
            ++p;
        std::optional<qint64> length;
        const qsizetype key = findKey(definition.value, "/Length");
        if (key >= 0) {
            qsizetype q = key;
            if (const auto ref = readRef(definition.value, q)) {
                if (depth == 0) {
                    if (const auto held = objectOf(ref->number, depth + 1)) {
                        qsizetype r = skipBlank(held->value, 0);
                        length = readNumber(held->value, r);
                    }
                }
            } else {
                length = intValue(definition.value, "/Length");
            }
        }
        if (length && *length <= m_text.size() - p &&
            keywordAt(m_text, skipBlank(m_text, p + *length), "endstream")) {
            definition.stream = m_text.sliced(p, *length);
        } else {
            const qsizetype end = m_text.indexOf("endstream", p);
            definition.stream = m_text.sliced(p, (end < 0 ? m_text.size() : end) - p);
        }
        return spend(definition.stream.size() / 64) ? std::optional(definition) : std::nullopt;
    }

    // A cross-reference stream at `offset`; its dictionary is the trailer.
    bool readStream(qint64 offset, QByteArrayView& trailer) {
        const auto stream = readAt(offset, -1, 1);
        if (!stream || !hasName(stream->value, "/Type", "/XRef"))
            return false;
        trailer = stream->value;
        const auto widths = intArray(stream->value, "/W", 3);
        const auto size = intValue(stream->value, "/Size");
        if (!widths || widths->size() != 3 || !size)
            return false;
        const qint64 width = (*widths)[0] + (*widths)[1] + (*widths)[2];
        if ((*widths)[0] > 8 || (*widths)[1] > 8 || (*widths)[2] > 8 || width == 0)
            return false;
        QList<qint64> index =
            intArray(stream->value, "/Index", 2 * 1024 * 1024).value_or(QList<qint64>{0, *size});
        if (index.size() % 2 != 0)
            return false;
        QByteArray data;
        if (hasName(stream->value, "/Filter", "/FlateDecode")) {
            if (!inflate(stream->stream, &data, 64LL * 1024 * 1024))
                return false;
        } else if (findKey(stream->value, "/Filter") < 0) {
            data = stream->stream.toByteArray();
        } else {
            return false;
        }
        if (const auto predictor = intValue(stream->value, "/Predictor"); predictor && *predictor >= 10) {
            if (!unpredict(data, intValue(stream->value, "/Columns").value_or(1)))
                return false;
        } else if (predictor && *predictor != 1) {
            return false;
        }
        qsizetype p = 0;
        for (qsizetype i = 0; i < index.size(); i += 2) {
            for (qint64 k = 0; k < index[i + 1]; ++k) {
                if (p + width > data.size())
                    return false;
                qint64 fields[3] = {1, 0, 0};
                for (int f = 0; f < 3; ++f) {
                    if ((*widths)[f] == 0)
                        continue;
                    qint64 value = 0;
                    for (qint64 b = 0; b < (*widths)[f]; ++b)
                        value = (value << 8) | quint8(data[p++]);
                    fields[f] = value;
                }
                const qint64 number = index[i] + k;
                if (fields[0] == 0)
                    enter(number, Entry{Entry::free, 0, 0});
                else if (fields[0] == 1)
                    enter(number, Entry{Entry::direct, fields[1], 0});
                else if (fields[0] == 2)
                    enter(number, Entry{Entry::packed, fields[1], fields[2]});
            }
        }
        return spend(data.size());
    }

    // Undoes the PNG predictors of a cross-reference stream, one filter
    // byte before each row of `columns` bytes.
    static bool unpredict(QByteArray& data, qint64 columns) {
        if (columns <= 0 || columns > 1024)
            return false;
        const qsizetype row = columns + 1;
        if (data.size() % row != 0)
            return false;
        QByteArray out(data.size() / row * columns, '\0');
        QByteArray previous(columns, '\0');
        for (qsizetype r = 0; r * row < data.size(); ++r) {
            const quint8 type = quint8(data[r * row]);
            char* current = out.data() + r * columns;
            for (qint64 c = 0; c < columns; ++c) {
                const int raw = quint8(data[r * row + 1 + c]);
                const int left = c > 0 ? quint8(current[c - 1]) : 0;
                const int up = quint8(previous[c]);
                const int upLeft = c > 0 ? quint8(previous[c - 1]) : 0;
                int value = raw;
                if (type == 1) {
                    value = raw + left;
                } else if (type == 2) {
                    value = raw + up;
                } else if (type == 3) {
                    value = raw + (left + up) / 2;
                } else if (type == 4) {
                    const int estimate = left + up - upLeft;
                    const int pa = std::abs(estimate - left);
                    const int pb = std::abs(estimate - up);
                    const int pc = std::abs(estimate - upLeft);
                    value = raw + (pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft);
                } else if (type != 0) {
                    return false;
                }
                current[c] = char(value & 0xff);
            }
            previous = QByteArray(current, columns);
        }
        data = out;
        return true;
    }

    // Whether every entry in use leads to what it names: each offset to
    // the header of that very object, each packed object to an object
    // stream. Where one does not, the library rebuilds its view by a scan.
    bool crossReferencesLeadToTheirObjects() {
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (it->kind == Entry::direct) {
                qsizetype p = it->offset;
                if (it->offset >= m_text.size() || readObjectHeader(m_text, p) != it.key() || !spend(32))
                    return false;
            } else if (it->kind == Entry::packed) {
                const auto stream = m_entries.constFind(it->offset);
                if (stream == m_entries.cend() || stream->kind != Entry::direct)
                    return false;
            }
        }
        return true;
    }

    // The object `number` as the cross-reference sections give it.
    std::optional<Definition> objectOf(qint64 number, int depth = 0) {
        const auto entry = m_entries.constFind(number);
        if (entry == m_entries.cend() || entry->kind == Entry::free)
            return std::nullopt;
        if (entry->kind == Entry::direct)
            return readAt(entry->offset, number, depth);
        auto unpacked = m_objectStreams.constFind(entry->offset);
        if (unpacked == m_objectStreams.cend()) {
            QList<std::pair<qint64, Definition>> objects;
            if (const auto stream = objectOf(entry->offset, depth + 1))
                objects = unpackObjectStream(*stream);
            unpacked = m_objectStreams.insert(entry->offset, objects);
        }
        if (entry->index < 0 || entry->index >= unpacked->size() ||
            unpacked->at(entry->index).first != number)
            return std::nullopt;
        return unpacked->at(entry->index).second;
    }

    // Every definition of `number` the library may read: the one the
    // cross-reference sections name when they can be trusted, all of
    // them otherwise (or when the one named cannot be read).
    QList<Definition> definitionsOf(qint64 number) {
        if (m_usable) {
            if (!m_entries.contains(number) || m_entries.value(number).kind == Entry::free)
                return {};
            if (const auto definition = objectOf(number))
                return {*definition};
        }
        return m_candidates.value(number);
    }

    // The kids of a page-tree node: a direct array or one held by reference.
    QList<qint64> kidsOf(QByteArrayView dict) {
        QList<qint64> kids;
        qsizetype p = findKey(dict, "/Kids");
        if (p < 0)
            return kids;
        QList<QByteArrayView> arrays;
        qsizetype q = p;
        if (const auto ref = readRef(dict, q)) {
            for (const Definition& held : definitionsOf(ref->number))
                arrays.append(held.value);
        } else {
            p = skipBlank(dict, p);
            if (p >= dict.size() || dict[p] != '[')
                return kids;
            const qsizetype close = dict.indexOf(']', p);
            arrays.append(dict.sliced(p, (close < 0 ? dict.size() : close) - p));
        }
        for (const QByteArrayView array : std::as_const(arrays)) {
            if (!spend(array.size()))
                return kids;
            const qsizetype open = array.indexOf('[');
            qsizetype pos = open < 0 ? 0 : open + 1;
            const qsizetype close = array.indexOf(']', pos);
            const QByteArrayView items = array.first(close < 0 ? array.size() : close);
            while (pos < items.size()) {
                qsizetype r = pos;
                if (const auto ref = readRef(items, r)) {
                    kids.append(ref->number);
                    pos = r;
                } else {
                    ++pos;
                }
            }
        }
        return kids;
    }

    bool walkPageTree(qint64 root) {
        QSet<qint64> seen;
        QList<qint64> pending{root};
        seen.insert(root);
        while (!pending.isEmpty()) {
            const qint64 node = pending.takeLast();
            // A node's kids are those of every definition it may be read
            // from: a kid one definition names twice counts twice, one that
            // two definitions name counts once.
            QList<qint64> kids;
            QSet<qint64> named;
            for (const Definition& definition : definitionsOf(node)) {
                if (!spend(definition.value.size()))
                    return false;
                // A page is a leaf: a /Kids inside it (an inline form
                // field's, say) is no part of the tree.
                if (hasName(definition.value, "/Type", "/Page"))
                    continue;
                const QList<qint64> own = kidsOf(definition.value);
                for (const qint64 kid : own) {
                    if (!named.contains(kid))
                        kids.append(kid);
                }
                for (const qint64 kid : own)
                    named.insert(kid);
            }
            if (!m_reason.isEmpty())
                return false;
            for (const qint64 kid : std::as_const(kids)) {
                if (seen.contains(kid)) {
                    m_reason = QStringLiteral("the page tree reaches object %1 twice (a cycle)").arg(kid);
                    return false;
                }
                if (seen.size() >= m_limits.maximumPageNodes) {
                    m_reason = QStringLiteral("the page tree has too many nodes");
                    return false;
                }
                seen.insert(kid);
                pending.append(kid);
            }
        }
        return true;
    }

    const QByteArrayView m_text;
    Limits m_limits;
    qint64 m_budget;
    QHash<qint64, QList<Definition>> m_candidates;
    QList<QByteArray> m_unpacked; // the views into object streams point here
    QHash<qint64, Entry> m_entries;
    QHash<qint64, QList<std::pair<qint64, Definition>>> m_objectStreams;
    qint64 m_root = -1;
    bool m_usable = false;
    qint64 m_inflated = 0;
    QString m_reason;
};

struct Stamp {
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& path) {
    const QFileInfo info(path);
    return Stamp{info.size(), info.lastModified()};
}

QMutex& checkedMutex() {
    static QMutex mutex;
    return mutex;
}

QHash<QString, Stamp>& checkedFiles() {
    static QHash<QString, Stamp> files;
    return files;
}

} // namespace

Verdict check(const QByteArray& pdf, const Limits& limits) {
    try {
        return Checker(pdf, limits).run();
    } catch (const std::exception&) {
        return Verdict{false, QStringLiteral("out of memory while checking")};
    }
}

Verdict checkFile(const QString& path, qint64 maximumFileBytes, const Limits& limits) {
    const QFileInfo info(path);
    if (!info.isFile())
        return Verdict{false, QStringLiteral("not a regular file")};
    if (info.size() > maximumFileBytes)
        return Verdict{false, QStringLiteral("the file is too large")};
    const Stamp before = stampOf(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Verdict{false, file.errorString()};
    const QByteArray bytes = file.read(maximumFileBytes + 1);
    if (bytes.size() > maximumFileBytes)
        return Verdict{false, QStringLiteral("the file is too large")};
    Verdict verdict = check(bytes, limits);
    if (verdict.readable && stampOf(path) == before) {
        QMutexLocker lock(&checkedMutex());
        checkedFiles().insert(info.absoluteFilePath(), before);
    }
    return verdict;
}

bool wasCheckedReadable(const QString& path) {
    const QString key = QFileInfo(path).absoluteFilePath();
    const Stamp now = stampOf(path);
    QMutexLocker lock(&checkedMutex());
    const auto it = checkedFiles().constFind(key);
    return it != checkedFiles().cend() && *it == now;
}

} // namespace Orivex::PdfSafety
