#include "components/MarkdownBudget.h"

#include <QTextCursor>
#include <QTextDocument>

namespace Orivex {

namespace {

// Characters that open or close something inline, or break a line in a
// paragraph: each one can become a separate piece of the paragraph.
bool isInlineMark(QChar c) {
    switch (c.unicode()) {
    case u'*':
    case u'_':
    case u'~':
    case u'`':
    case u'[':
    case u']':
    case u'!':
    case u'<':
    case u'>':
    case u'&':
    case u'\\':
    case u':':
    case u'@':
    case u'\n':
        return true;
    default:
        return false;
    }
}

// The fence character ('`' or '~') and its run length when `line` opens or
// closes fenced code (up to three spaces, then three or more of it).
std::pair<QChar, qsizetype> fenceOf(QStringView line) {
    qsizetype at = 0;
    while (at < line.size() && at < 3 && line[at] == u' ')
        ++at;
    if (at >= line.size() || (line[at] != u'`' && line[at] != u'~'))
        return {QChar(), 0};
    const QChar fence = line[at];
    qsizetype run = 0;
    while (at + run < line.size() && line[at + run] == fence)
        ++run;
    // A backtick fence has no backtick after its run.
    if (run < 3 || (fence == u'`' && line.sliced(at + run).contains(u'`')))
        return {QChar(), 0};
    return {fence, run};
}

// How many containers (list items, block quotes) the line opens where it
// starts: "- - - x" is three lists one inside the other. Each is a block of
// its own in the document, written out with its indent, so a line's cost is
// its length times this.
qint64 nestingOf(QStringView line) {
    qint64 depth = 0;
    qsizetype at = 0;
    const auto spaceOrEnd = [&](qsizetype p) {
        return p >= line.size() || line[p] == u' ' || line[p] == u'\t' || line[p] == u'\r' ||
               line[p] == u'\n';
    };
    while (true) {
        while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
            ++at;
        if (at >= line.size())
            break;
        const QChar c = line[at];
        if (c == u'>') {
            ++at;
        } else if ((c == u'-' || c == u'*' || c == u'+') && spaceOrEnd(at + 1)) {
            ++at;
        } else if (c.isDigit()) {
            qsizetype end = at;
            while (end < line.size() && end - at < 9 && line[end].isDigit())
                ++end;
            if (end >= line.size() || (line[end] != u'.' && line[end] != u')') || !spaceOrEnd(end + 1))
                break;
            at = end + 1;
        } else {
            break;
        }
        ++depth;
    }
    return depth;
}

bool isBlank(QStringView line) {
    for (QChar c : line) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    }
    return true;
}

} // namespace

MarkdownSplit splitMarkdownForReader(const QString& markdown, qint64 budget) {
    qint64 spent = 0;
    qsizetype blockStart = 0;
    qint64 blockLength = 0;
    qint64 blockMarks = 0;
    qint64 blockNesting = 0;
    QChar fence;
    qsizetype fenceRun = 0;
    const qsizetype size = markdown.size();
    for (qsizetype lineStart = 0; lineStart < size;) {
        qsizetype lineEnd = markdown.indexOf(u'\n', lineStart);
        lineEnd = lineEnd < 0 ? size : lineEnd + 1;
        const QStringView line = QStringView(markdown).sliced(lineStart, lineEnd - lineStart);
        const auto [lineFence, lineRun] = fenceOf(line);
        const bool endsBlock = isBlank(line) || lineRun > 0 || !fence.isNull();
        if (!fence.isNull()) {
            // Inside fenced code: length only, and the closing fence ends it.
            spent += line.size();
            if (lineFence == fence && lineRun >= fenceRun)
                fence = QChar();
        } else {
            for (QChar c : line) {
                if (isInlineMark(c))
                    ++blockMarks;
            }
            blockLength += line.size();
            blockNesting += line.size() * nestingOf(line);
            if (spent + blockLength * std::max<qint64>(blockMarks, 1) + blockNesting > budget ||
                nestingOf(line) > kMaximumMarkdownNesting)
                return {markdown.left(blockStart), markdown.mid(blockStart)};
            if (lineRun > 0) {
                fence = lineFence;
                fenceRun = lineRun;
            }
        }
        lineStart = lineEnd;
        if (endsBlock) {
            spent += blockLength * std::max<qint64>(blockMarks, 1) + blockNesting;
            blockStart = lineStart;
            blockLength = 0;
            blockMarks = 0;
            blockNesting = 0;
        }
    }
    return {markdown, QString()};
}

int setBoundedMarkdown(QTextDocument& document, const QString& markdown, int features) {
    return setBoundedMarkdown(document, splitMarkdownForReader(markdown), features);
}

int setBoundedMarkdown(QTextDocument& document, const MarkdownSplit& split, int features) {
    document.setMarkdown(split.markdown, QTextDocument::MarkdownFeatures(features));
    if (split.plainText.isEmpty())
        return document.characterCount() - 1;
    // In an edit block, so that placing the cursor does not lay the document
    // out.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    const int plainStart = cursor.position();
    if (!split.markdown.isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    else
        cursor.setBlockFormat(QTextBlockFormat());
    // Lines go in blocks of many lines kept apart by line separators, not a
    // block per line: each block is written out as its own styled paragraph,
    // many times the size of a short line (a long table shown plain). Not
    // one block for all of them either: the writer replaces each separator
    // in a block by moving the rest of the block.
    constexpr int linesPerBlock = 256;
    const QString& plain = split.plainText;
    qsizetype start = 0;
    while (start < plain.size()) {
        qsizetype end = start;
        for (int line = 0; line < linesPerBlock && end < plain.size(); ++line) {
            const qsizetype next = plain.indexOf(u'\n', end);
            end = next < 0 ? plain.size() : next + 1;
        }
        QString lines = plain.sliced(start, end - start);
        if (end < plain.size())
            lines.chop(1);
        lines.replace(u'\n', QChar::LineSeparator);
        if (start > 0)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(lines, QTextCharFormat());
        start = end;
    }
    cursor.endEditBlock();
    return plainStart;
}

} // namespace Orivex
