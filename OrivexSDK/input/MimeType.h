#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace Orivex {

// The kit's named MIME types and its table of audio file extensions.
class MimeType {
public:
    enum Case { pdf, jpeg, png, json };

    constexpr MimeType(Case c)
        : m_case(c) {}

    static std::optional<MimeType> fromRawValue(const QString& rawValue);
    static QList<MimeType> allCases();

    QString rawValue() const;
    Case value() const { return m_case; }
    bool isAudio() const;

    // Case-sensitive prefix test for "audio/"; no trimming.
    static bool isAudioMimeType(const QString& mimeType);
    // The lower-case extensions (without dot) of the audio table.
    static QSet<QString> audioExtensions();
    // The extension is lower-cased and looked up; anything else is "audio/mpeg".
    static QString mimeTypeForAudioExtension(const QString& extension);

    friend bool operator==(MimeType a, MimeType b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

inline size_t qHash(MimeType m, size_t seed = 0) {
    return ::qHash(m.rawValue(), seed);
}

} // namespace Orivex
