/*
 * Converts between MIME type strings and a small set of named types, and maps audio file
 * extensions to MIME types. The two halves are separate: the named types go through rawValue(),
 * which fromRawValue() searches in reverse, while the audio lookups read one constant table.
 * Nothing here changes after that table is built.
 */
#include "MimeType.h"

#include <QHash>

namespace Orivex {

namespace {

// Keys must be lower case and without a dot, because mimeTypeForAudioExtension() lower-cases its
// argument before the lookup. The reference stays valid until the program's static objects are
// destroyed.
const QHash<QString, QString>& audioMimeTypesByExtension() {
    // Function-local static: initialised once, thread-safe, read-only afterwards.
    static const QHash<QString, QString> table{
        {QStringLiteral("aac"), QStringLiteral("audio/aac")},
        {QStringLiteral("ac3"), QStringLiteral("audio/ac3")},
        {QStringLiteral("adp"), QStringLiteral("audio/adpcm")},
        {QStringLiteral("aif"), QStringLiteral("audio/aiff")},
        {QStringLiteral("aiff"), QStringLiteral("audio/aiff")},
        {QStringLiteral("amr"), QStringLiteral("audio/amr")},
        {QStringLiteral("au"), QStringLiteral("audio/basic")},
        {QStringLiteral("caf"), QStringLiteral("audio/x-caf")},
        {QStringLiteral("dts"), QStringLiteral("audio/vnd.dts")},
        {QStringLiteral("dtshd"), QStringLiteral("audio/vnd.dts.hd")},
        {QStringLiteral("flac"), QStringLiteral("audio/flac")},
        {QStringLiteral("m3u"), QStringLiteral("audio/x-mpegurl")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("mid"), QStringLiteral("audio/midi")},
        {QStringLiteral("midi"), QStringLiteral("audio/midi")},
        {QStringLiteral("mka"), QStringLiteral("audio/x-matroska")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("mp4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("mpga"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("oga"), QStringLiteral("audio/ogg")},
        {QStringLiteral("ogg"), QStringLiteral("audio/ogg")},
        {QStringLiteral("opus"), QStringLiteral("audio/opus")},
        {QStringLiteral("ram"), QStringLiteral("audio/x-pn-realaudio")},
        {QStringLiteral("spx"), QStringLiteral("audio/ogg")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},
        {QStringLiteral("wax"), QStringLiteral("audio/x-ms-wax")},
        {QStringLiteral("wma"), QStringLiteral("audio/x-ms-wma")},
    };
    return table;
}

} // namespace

// Compares exactly, without trimming or case folding: "image/png" is found, while "IMAGE/PNG" and
// "image/jpg" give nullopt.
std::optional<MimeType> MimeType::fromRawValue(const QString& rawValue) {
    for (MimeType m : allCases()) {
        if (m.rawValue() == rawValue)
            return m;
    }
    return std::nullopt;
}

// A new Case must be listed here as well as in rawValue(), otherwise fromRawValue() cannot find
// it.
QList<MimeType> MimeType::allCases() {
    return {pdf, jpeg, png, json};
}

QString MimeType::rawValue() const {
    switch (m_case) {
    case pdf:
        return QStringLiteral("application/pdf");
    case jpeg:
        return QStringLiteral("image/jpeg");
    case png:
        return QStringLiteral("image/png");
    case json:
        return QStringLiteral("application/json");
    }
    // Reached only if m_case holds a value outside the enumerators; leaving out a default label
    // lets compilers warn about an unhandled Case.
    return {};
}

bool MimeType::isAudio() const {
    return isAudioMimeType(rawValue());
}

bool MimeType::isAudioMimeType(const QString& mimeType) {
    return mimeType.startsWith(QStringLiteral("audio/"), Qt::CaseSensitive);
}

// Builds a new set on each call, so a caller testing many files should keep the result.
QSet<QString> MimeType::audioExtensions() {
    const auto& table = audioMimeTypesByExtension();
    return QSet<QString>(table.keyBegin(), table.keyEnd());
}

// "WAV" gives "audio/wav", but ".wav" with its dot misses the table and gets the fallback. The
// result does not show whether the extension was known: "mp3" and an unlisted one both give
// "audio/mpeg".
QString MimeType::mimeTypeForAudioExtension(const QString& extension) {
    return audioMimeTypesByExtension().value(extension.toLower(), QStringLiteral("audio/mpeg"));
}

} // namespace Orivex
