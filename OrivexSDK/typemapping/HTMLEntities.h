#pragma once

#include <QHash>
#include <QString>

#include <exception>
#include <optional>

namespace Orivex {

// The entity table exists but cannot be read or is not valid JSON.
class HTMLEntitiesError : public std::exception {
public:
    explicit HTMLEntitiesError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Character references through the kit's table resource (every named HTML
// reference, "&name;" to its text; numeric references are decoded as if the
// table listed every valid one), and the space collapsing of text runs.
class HTMLEntities {
public:
    using Table = QHash<QString, QString>;

    // The table of the resource; none when the resource is missing or is not
    // an object of texts. Throws HTMLEntitiesError when it cannot be read or
    // parsed.
    static std::optional<Table> loadEntities();

    // Replaces every reference the table knows; a replacement is never looked
    // at again. A reference is searched only within the longest reference's
    // length after its "&", so the work is linear in the text. Loads the table
    // at the first candidate; throws what loading throws.
    static QString decode(const QString& text);

    // Trims spaces and tabs off every line, turns runs of spaces into one, and
    // marks white space at either end of the run by one space there.
    static QString collapseWhitespace(const QString& text);

    // Longest reference the decoder looks for, "&" and ";" included.
    static constexpr qsizetype maximumReferenceLength = 33;

    // Points the loader at another file and forgets a loaded table (tests).
    static void setResourcePathForTesting(const QString& path);
};

// Unicode space separators and the tab.
bool isHorizontalWhitespace(QChar c);
QString trimmedHorizontal(QStringView text);

} // namespace Orivex
