#pragma once

#include <QString>

class QTextDocument;

namespace Orivex {

// Qt's Markdown reader spends time that grows with the length of a paragraph
// times the number of inline marks in it (emphasis, code, links, line
// breaks): one long paragraph of "`a` " repeated takes seconds at 16 KB.
// Containers nested on a line ("- - - x") cost as much per level, in time
// and in the document written out. So
// Markdown is handed to it only up to a bounded amount of that work; the text
// from the first paragraph that would exceed the bound is shown as plain text.
struct MarkdownSplit {
    QString markdown;  // what is read as Markdown
    QString plainText; // the rest, shown as it is; empty when all fits
};

// The work the reader is allowed for one document, in paragraph characters
// times marks: about a tenth of a second.
inline constexpr qint64 kMarkdownWorkBudget = 4'000'000;
// Containers one line may open; a line opening more starts the plain text.
inline constexpr qint64 kMaximumMarkdownNesting = 32;

// Splits `markdown` at the start of the first block of lines (between blank
// lines, outside fenced code) whose cost, added to that of the blocks before
// it, exceeds `budget`, or that has a line opening more than
// kMaximumMarkdownNesting containers. A block costs its length times its
// marks, plus each line's length times the containers it opens. Fenced code
// is not read for inline marks, so it counts only by its length. One pass,
// linear in the text.
MarkdownSplit splitMarkdownForReader(const QString& markdown, qint64 budget = kMarkdownWorkBudget);

// Reads `markdown` into `document` the bounded way: the Markdown part through
// Qt's reader with `features`, then the rest, if any, as plain paragraphs of
// many lines each after it (the lines kept apart by line separators). Answers the position where the plain
// text starts (the document's end when all of it was Markdown).
int setBoundedMarkdown(QTextDocument& document, const QString& markdown, int features);
// The same for a split already made.
int setBoundedMarkdown(QTextDocument& document, const MarkdownSplit& split, int features);

} // namespace Orivex
