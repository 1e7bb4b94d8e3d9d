#pragma once

#include "logging/Logger.h"
#include "typemapping/RichTextModel.h"

#include <QMap>

#include <array>

#include <optional>

namespace Orivex {

// The tags the parser knows; every other name is logged and ignored.
enum class RichTextTag {
    bold,
    italic,
    underline,
    strike,
    quotation,
    link,
    image,
    paragraph,
    linebreak,
    small,
    sup,
    sub,
    title,
    orderedList,
    unorderedList,
    listItem,
    table,
    tr,
    td,
};

struct RichTextTextTag {
    RichTextTag tag = RichTextTag::bold;
    int level = 0; // heading level 1 to 6 for title, else 0

    bool operator==(const RichTextTextTag&) const = default;
    // Exact, case-sensitive: "b", "strong", "h1" ... "h6", "table", "td" ...
    static std::optional<RichTextTextTag> fromName(QStringView name);
};

// One forward pass over an agent text in the kit's HTML subset, producing the
// chunk model. One parser serves one parse; callers make a new one per text.
// The work is linear in the text: a "<" starts a tag only before a letter,
// "/" and a letter, or "!", and only when a ">" follows somewhere (otherwise
// it is text); references are looked for only within their longest length.
// Tables and cells left open at the end are closed, an opening cell, row or
// table end closes a cell left open, so no table ever lands inside its own
// cell and the whole document always comes back.
// A partial text (one still streaming) that ends inside a tag ("<l" of
// "<li>") is read without that unfinished tag; the streaming marker follows.
class RichTextParser {
public:
    // Where a parse stood just after a tag outside any table, with everything
    // it needs to read on from there: the chunks completed so far and the
    // state of the chunk still open. Copies share their contents.
    struct Checkpoint;

    explicit RichTextParser(Kestrin::LoggerPtr logger = {});

    // The streaming marker appended to a partial text.
    static QString sparkle();

    QList<RichTextChunk> parse(const QString& text, bool isPartial, double fontSize);
    // The same parse, read on from `from` when it is resumable(): a
    // checkpoint of an earlier parse with the same font size of a text that
    // `text` extends up to the checkpoint. Then only the chunks after the
    // first `from->chunkCount` are answered: those before are the earlier
    // parse's first chunks, which the caller keeps. Together they equal a
    // whole parse apart from ids. `last`, when given, receives the latest
    // checkpoint within `text` (or none), for the next parse to read on from.
    QList<RichTextChunk> parse(const QString& text, bool isPartial, double fontSize, const Checkpoint* from,
                               Checkpoint* last);
    static bool resumable(const Checkpoint& checkpoint, const QString& text, double fontSize);

    // The tag scanner's entry for every tag it reads.
    void handleTag(const QString& name, bool isClosing,
                   const std::optional<QHash<QString, QString>>& attributes, double fontSize);

private:
    enum class NewLine { none, linebreak, paragraph };
    enum class LastCharacter { none, newline, character };
    struct StackEntry {
        int counter = 0;
        std::optional<QHash<QString, QString>> attributes;
        // A link's href read once when the tag opens; every run of the link
        // shares it.
        QUrl link;
    };
    struct ListAttributes {
        int number = 0;
        bool ordered = false;
    };
    struct OpenContext {
        RichTextContextPtr context;
        // The open table this cell belongs to, or null for a cell outside
        // any table (its text is dropped when it closes).
        RichTextTable* table = nullptr;
    };
    struct OpenTable {
        std::shared_ptr<RichTextTable> table;
        qsizetype contextDepth = 0; // contexts open when the table opened
    };

    void apply(const RichTextTextTag& tag, bool isClosing,
               const std::optional<QHash<QString, QString>>& attributes, double fontSize);
    void appendText(const QString& text, double fontSize);
    void applyPendingNewLine(double fontSize);
    void flushText();
    void appendSection(RichTextSection section);
    void closeChunk();
    void incrementListNumber();
    std::optional<int> currentListNumber();
    void push(const RichTextTextTag& tag, const std::optional<QHash<QString, QString>>& attributes);
    void pop(const RichTextTextTag& tag);
    bool isActive(const RichTextTextTag& tag) const;
    RichTextStyle attributes(double fontSize) const;
    void closeOpenCell();
    void closeCell();
    void closeTable();
    void closeEverything();
    RichTextContext& context() { return *m_contexts.last().context; }

    void restore(const Checkpoint& checkpoint);
    void record(Checkpoint& checkpoint, const QString& text, qsizetype position, double fontSize) const;

    Kestrin::LoggerPtr m_logger;
    QList<OpenContext> m_contexts;
    // Keyed by tag * 8 + level: one slot per tag and heading level.
    std::array<StackEntry, 19 * 8> m_stack{};
    RichTextAttributedString m_attributedString;
    NewLine m_needNewLine = NewLine::none;
    bool m_needWhiteSpace = false;
    LastCharacter m_lastParagraphCharacter = LastCharacter::none;
    LastCharacter m_lastCharacter = LastCharacter::none;
    int m_indent = 0;
    int m_listOverflow = 0; // lists open beyond the deepest indent
    QHash<int, ListAttributes> m_listAttributes;
    QList<OpenTable> m_tables;
    qsizetype m_chunkBase = 0; // chunks before those the root context holds

public:
    struct Checkpoint {
        qsizetype position = -1; // in the text; -1 when there is none
        QString text;            // the text it was taken from
        double fontSize = 0;
        qsizetype chunkCount = 0; // chunks complete before it
        QList<RichTextSection> sections;
        std::array<StackEntry, 19 * 8> stack{};
        RichTextAttributedString attributedString;
        NewLine needNewLine = NewLine::none;
        bool needWhiteSpace = false;
        LastCharacter lastParagraphCharacter = LastCharacter::none;
        LastCharacter lastCharacter = LastCharacter::none;
        int indent = 0;
        int listOverflow = 0;
        QHash<int, ListAttributes> listAttributes;
    };
};

} // namespace Orivex
