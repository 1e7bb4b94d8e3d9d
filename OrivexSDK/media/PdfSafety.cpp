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

std::optional<Ref> readRef(QByteArrayView text, qsizetype& pos) {
    qsizetype p = pos;
    const auto skip = [&] {
        while (p < text.size() && isWhite(text[p]))
            ++p;
    };
    const auto number = [&]() -> std::optional<qint64> {
        const qsizetype start = p;
        qint64 value = 0;
        while (p < text.size() && isDigit(text[p]) && p - start < 12)
            value = value * 10 + (text[p++] - '0');
        if (p == start || (p < text.size() && isDigit(text[p])))
            return std::nullopt;
        return value;
    };
    skip();
    const auto n = number();
    if (!n)
        return std::nullopt;
    skip();
    const auto g = number();
    if (!g)
        return std::nullopt;
    skip();
    if (p >= text.size() || text[p] != 'R' || (p + 1 < text.size() && !isDelimiter(text[p + 1])))
        return std::nullopt;
    pos = p + 1;
    return Ref{*n, *g};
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
        qsizetype p = pos;
        while (p < dict.size() && isWhite(dict[p]))
            ++p;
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
    while (p < dict.size() && isWhite(dict[p]))
        ++p;
    qint64 value = 0;
    const qsizetype start = p;
    while (p < dict.size() && isDigit(dict[p]) && p - start < 12)
        value = value * 10 + (dict[p++] - '0');
    if (p == start)
        return std::nullopt;
    return value;
}

struct Object {
    QByteArray dict;       // the text before any stream
    QByteArrayView stream; // raw stream bytes, when there are any
};

class Checker {
public:
    Checker(const QByteArray& pdf, const Limits& limits)
        : m_pdf(pdf)
        , m_limits(limits) {}

    Verdict run() {
        const qsizetype header =
            QByteArrayView(m_pdf).first(std::min<qsizetype>(m_pdf.size(), 1024)).indexOf("%PDF-");
        if (header < 0)
            return fail(QStringLiteral("not a PDF document"));
        if (!scanObjects())
            return fail(m_reason);
        std::optional<Ref> pages;
        for (auto it = m_objects.cbegin(); it != m_objects.cend() && !pages; ++it) {
            if (!hasName(it->dict, "/Type", "/Catalog"))
                continue;
            qsizetype pos = 0;
            while (!pages && (pos = findKey(it->dict, "/Pages", pos)) >= 0) {
                qsizetype p = pos;
                pages = readRef(it->dict, p);
            }
        }
        if (!pages)
            return fail(QStringLiteral("no page tree"));
        if (!walkPageTree(pages->number))
            return fail(m_reason);
        return Verdict{true, {}};
    }

private:
    Verdict fail(QString reason) { return Verdict{false, std::move(reason)}; }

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

    bool scanObjects() {
        const QByteArrayView pdf(m_pdf);
        qsizetype at = 0;
        QList<qint64> objectStreams;
        while ((at = pdf.indexOf("obj", at)) >= 0) {
            const qsizetype after = at + 3;
            if (after < pdf.size() && !isDelimiter(pdf[after])) {
                at = after;
                continue;
            }
            // Walk back over "N G " before "obj".
            qsizetype p = at - 1;
            const auto back = [&](bool digits) {
                const qsizetype end = p;
                if (digits) {
                    while (p >= 0 && isDigit(pdf[p]) && end - p < 12)
                        --p;
                } else {
                    while (p >= 0 && isWhite(pdf[p]))
                        --p;
                }
                return end - p;
            };
            if (back(false) == 0) {
                at = after;
                continue;
            }
            const qsizetype genEnd = p;
            if (back(true) == 0) {
                at = after;
                continue;
            }
            const qsizetype genStart = p + 1;
            if (back(false) == 0) {
                at = after;
                continue;
            }
            const qsizetype numEnd = p;
            if (back(true) == 0 || (p >= 0 && !isDelimiter(pdf[p]))) {
                at = after;
                continue;
            }
            Q_UNUSED(genEnd)
            Q_UNUSED(genStart)
            const qint64 number = pdf.sliced(p + 1, numEnd - p).toLongLong();
            const qsizetype end = pdf.indexOf("endobj", after);
            const qsizetype bodyEnd = end < 0 ? pdf.size() : end;
            const QByteArrayView body = pdf.sliced(after, bodyEnd - after);
            Object object;
            const qsizetype streamAt = findStreamKeyword(body);
            if (streamAt >= 0) {
                object.dict = body.first(streamAt).toByteArray();
                qsizetype dataStart = streamAt + 6;
                if (dataStart < body.size() && body[dataStart] == '\r')
                    ++dataStart;
                if (dataStart < body.size() && body[dataStart] == '\n')
                    ++dataStart;
                qsizetype dataEnd = body.indexOf("endstream", dataStart);
                if (dataEnd < 0)
                    dataEnd = body.size();
                object.stream = body.sliced(dataStart, dataEnd - dataStart);
            } else {
                object.dict = body.first(std::min<qsizetype>(body.size(), 64 * 1024)).toByteArray();
            }
            if (!object.stream.isEmpty() && hasName(object.dict, "/Filter", "/FlateDecode") == false &&
                object.dict.contains("/FlateDecode")) {
                // A filter array with Flate in it: counted like a single one.
                if (!inflate(object.stream, nullptr, 0))
                    return false;
            } else if (!object.stream.isEmpty() && hasName(object.dict, "/Filter", "/FlateDecode")) {
                if (hasName(object.dict, "/Type", "/ObjStm")) {
                    objectStreams.append(number);
                } else if (!inflate(object.stream, nullptr, 0)) {
                    return false;
                }
            }
            m_objects.insert(number, std::move(object));
            at = end < 0 ? pdf.size() : end + 6;
        }
        for (const qint64 number : std::as_const(objectStreams)) {
            if (!unpackObjectStream(m_objects.value(number)))
                return false;
        }
        return true;
    }

    // "stream" as a keyword after the dictionary (not inside a name).
    static qsizetype findStreamKeyword(QByteArrayView body) {
        qsizetype at = 0;
        while ((at = body.indexOf("stream", at)) >= 0) {
            const bool before = at == 0 || isDelimiter(body[at - 1]);
            const qsizetype after = at + 6;
            if (before && (after >= body.size() || body[after] == '\r' || body[after] == '\n'))
                return at;
            at = after;
        }
        return -1;
    }

    bool unpackObjectStream(const Object& stream) {
        QByteArray content;
        if (!inflate(stream.stream, &content, 64LL * 1024 * 1024))
            return false;
        const qint64 count = intValue(stream.dict, "/N").value_or(0);
        const qint64 first = intValue(stream.dict, "/First").value_or(-1);
        if (count <= 0 || first < 0 || first > content.size())
            return true;
        QList<std::pair<qint64, qint64>> entries; // number, offset
        const QList<QByteArray> numbers = content.first(first).simplified().split(' ');
        for (qsizetype i = 0; i + 1 < numbers.size() && entries.size() < count; i += 2)
            entries.append({numbers[i].toLongLong(), numbers[i + 1].toLongLong()});
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const qint64 start = first + entries[i].second;
            const qint64 end = i + 1 < entries.size() ? first + entries[i + 1].second : content.size();
            if (start < first || start > end || end > content.size())
                continue;
            if (m_objects.contains(entries[i].first))
                continue;
            m_objects.insert(entries[i].first, Object{content.sliced(start, end - start), {}});
        }
        return true;
    }

    // The kids of a page-tree node: a direct array or one held by reference.
    QList<qint64> kidsOf(const QByteArray& dict) const {
        QList<qint64> kids;
        qsizetype p = findKey(dict, "/Kids");
        if (p < 0)
            return kids;
        QByteArray array;
        qsizetype q = p;
        if (const auto ref = readRef(dict, q)) {
            array = m_objects.value(ref->number).dict;
        } else {
            while (p < dict.size() && isWhite(dict[p]))
                ++p;
            if (p >= dict.size() || dict[p] != '[')
                return kids;
            const qsizetype close = dict.indexOf(']', p);
            array = dict.sliced(p, (close < 0 ? dict.size() : close) - p);
        }
        qsizetype pos = 0;
        const qsizetype open = array.indexOf('[');
        pos = open < 0 ? 0 : open + 1;
        while (pos < array.size()) {
            qsizetype r = pos;
            if (const auto ref = readRef(array, r)) {
                kids.append(ref->number);
                pos = r;
            } else {
                ++pos;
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
            const auto it = m_objects.constFind(node);
            // A page is a leaf: a /Kids inside it (an inline form field's,
            // say) is no part of the tree.
            if (it == m_objects.cend() || hasName(it->dict, "/Type", "/Page"))
                continue;
            for (const qint64 kid : kidsOf(it->dict)) {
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

    const QByteArray& m_pdf;
    Limits m_limits;
    QHash<qint64, Object> m_objects;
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
