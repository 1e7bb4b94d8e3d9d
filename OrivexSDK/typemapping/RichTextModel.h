#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <variant>

namespace Orivex {

// The look of one run of rich text. Colours are the views' business; this
// carries only what the markup decides.
struct RichTextStyle {
    double fontSize = 16.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    double baselineOffset = 0.0;
    QUrl link;

    // Runs of one link share its URL, so comparing them costs nothing however
    // long the URL.
    bool operator==(const RichTextStyle& other) const {
        return fontSize == other.fontSize && bold == other.bold && italic == other.italic &&
               underline == other.underline && strike == other.strike &&
               baselineOffset == other.baselineOffset &&
               (const_cast<QUrl&>(link).data_ptr() == const_cast<QUrl&>(other.link).data_ptr() ||
                link == other.link);
    }
};

// Immutable-once-handed-over styled text: the characters plus runs that cover
// them without gaps, neighbouring runs always of different styles.
class RichTextAttributedString {
public:
    struct Run {
        qsizetype start = 0;
        qsizetype length = 0;
        RichTextStyle style;
        bool operator==(const Run&) const = default;
    };

    void append(const QString& text, const RichTextStyle& style);
    const QString& string() const { return m_text; }
    const QList<Run>& runs() const { return m_runs; }
    qsizetype length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    bool operator==(const RichTextAttributedString&) const = default;

private:
    QString m_text;
    QList<Run> m_runs;
};

using RichTextStyleTable = QHash<QString, QString>;

class RichTextTable;

struct RichTextTextSection {
    RichTextAttributedString text;
};

struct RichTextListItemSection {
    std::optional<int> number;
    int indent = 0;
    RichTextAttributedString content;
};

struct RichTextImageSection {
    QString src;
    std::optional<double> height;
    bool isSparkle = false;
};

struct RichTextTableSection {
    std::shared_ptr<RichTextTable> table;
};

struct RichTextSection {
    std::variant<RichTextTextSection, RichTextListItemSection, RichTextImageSection, RichTextTableSection>
        value;

    const RichTextTextSection* text() const { return std::get_if<RichTextTextSection>(&value); }
    const RichTextListItemSection* listItem() const { return std::get_if<RichTextListItemSection>(&value); }
    const RichTextImageSection* image() const { return std::get_if<RichTextImageSection>(&value); }
    const RichTextTableSection* table() const { return std::get_if<RichTextTableSection>(&value); }
};

// An identified, never empty run of sections.
struct RichTextChunk {
    QString id;
    QList<RichTextSection> sections;
};

// The container that chunks are cut into: the document root, or one table cell.
struct RichTextContext {
    QList<RichTextChunk> chunks;
    QList<RichTextSection> sections;
};
using RichTextContextPtr = std::shared_ptr<RichTextContext>;

struct RichTextTableCell {
    QString id;
    RichTextContextPtr context;
    std::optional<RichTextStyleTable> styles;
};

struct RichTextTableRow {
    QString id;
    QList<RichTextTableCell> cells;

    void addCell(RichTextContextPtr context, std::optional<RichTextStyleTable> styles);
};

// Shared by the parser while it is open, by its section and by the views.
class RichTextTable {
public:
    std::optional<RichTextStyleTable> styles;
    QList<RichTextTableRow> rows;
    bool insideCell = false;

    // "border" decides when present, else "border-style"; a value other than
    // exactly "none" means a border.
    bool hasBorder() const;
    void addRow();
};

// A new UUID in upper-case hyphenated form, the id of chunks, rows and cells.
QString newRichTextId();

// The marker the views put before a chunk that starts with a list item.
QString richTextListMarker(const QList<RichTextSection>& sections);

// Characters of the sections in order: text and list content as they stand,
// an image as its source, a table as "<table: N rows>".
QString richTextPlainText(const QList<RichTextChunk>& chunks);

} // namespace Orivex
