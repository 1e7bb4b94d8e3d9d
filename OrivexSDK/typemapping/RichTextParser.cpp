/*
 * Turns HTML-like markup into chunks of styled sections. The parse loop goes from tag to tag: text
 * between tags is decoded, collapsed and appended in the current style, and tags change the style
 * counters, lists and tables. Text gathers in one pending string, which becomes a section of the
 * innermost context, and closing a chunk cuts the gathered sections off under a new id.
 * Checkpoints let a grown text resume where an earlier parse left off. Without one, a parse starts
 * from the state the parser already holds, so it needs a fresh parser.
 */
#include "typemapping/RichTextParser.h"

#include "typemapping/HTMLEntities.h"
#include "typemapping/RichTextTagScanner.h"

#include <QUuid>

#include <cmath>

namespace Orivex {

namespace {

const char* const logCategory = "orivex.typemapping";

// Tables nested deeper than this are read as the cell text around them, so
// the model (and every view that walks it) stays shallow.
constexpr qsizetype maximumTableDepth = 16;
// Lists nested deeper than this stay at this depth: every row carries its
// indent, so an unbounded one would make the rows' size grow with the square
// of the text.
constexpr int maximumListDepth = 16;

// The factor 8 leaves room for the heading levels 1 to 6, so no two tags share a slot. The stack
// must reach the highest key, and a level of 8 or more would run into the next tag.
int stackKey(const RichTextTextTag& tag) {
    return static_cast<int>(tag.tag) * 8 + tag.level;
}

// Tells a tag from a plain "<": "<b", "</p" and "<!" start one, while "1 < 2", "</ " and a "<"
// that ends the text do not.
bool startsTag(const QString& text, qsizetype lt) {
    const qsizetype size = text.size();
    if (lt + 1 >= size)
        return false;
    const QChar next = text.at(lt + 1);
    if (next.isLetter() || next == QLatin1Char('!'))
        return true;
    return next == QLatin1Char('/') && lt + 2 < size && text.at(lt + 2).isLetter();
}

std::optional<double> wholeNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The text as it was given, unstyled: what a parse that cannot decode gives.
QList<RichTextChunk> unparsed(const QString& text, double fontSize) {
    RichTextStyle style;
    style.fontSize = fontSize;
    RichTextAttributedString plain;
    plain.append(text, style);
    return {RichTextChunk{newRichTextId(), {RichTextSection{RichTextTextSection{plain}}}}};
}

} // namespace

std::optional<RichTextTextTag> RichTextTextTag::fromName(QStringView name) {
    // Keys are lower-case and the lookup is exact, so the name must arrive in lower case. Only
    // headings set a level here.
    static const QHash<QString, RichTextTextTag> tags{
        {QStringLiteral("b"), {RichTextTag::bold}},
        {QStringLiteral("strong"), {RichTextTag::bold}},
        {QStringLiteral("em"), {RichTextTag::italic}},
        {QStringLiteral("i"), {RichTextTag::italic}},
        {QStringLiteral("cite"), {RichTextTag::italic}},
        {QStringLiteral("u"), {RichTextTag::underline}},
        {QStringLiteral("ins"), {RichTextTag::underline}},
        {QStringLiteral("s"), {RichTextTag::strike}},
        {QStringLiteral("strike"), {RichTextTag::strike}},
        {QStringLiteral("del"), {RichTextTag::strike}},
        {QStringLiteral("q"), {RichTextTag::quotation}},
        {QStringLiteral("a"), {RichTextTag::link}},
        {QStringLiteral("img"), {RichTextTag::image}},
        {QStringLiteral("p"), {RichTextTag::paragraph}},
        {QStringLiteral("br"), {RichTextTag::linebreak}},
        {QStringLiteral("small"), {RichTextTag::small}},
        {QStringLiteral("sup"), {RichTextTag::sup}},
        {QStringLiteral("sub"), {RichTextTag::sub}},
        {QStringLiteral("ol"), {RichTextTag::orderedList}},
        {QStringLiteral("ul"), {RichTextTag::unorderedList}},
        {QStringLiteral("li"), {RichTextTag::listItem}},
        {QStringLiteral("h1"), {RichTextTag::title, 1}},
        {QStringLiteral("h2"), {RichTextTag::title, 2}},
        {QStringLiteral("h3"), {RichTextTag::title, 3}},
        {QStringLiteral("h4"), {RichTextTag::title, 4}},
        {QStringLiteral("h5"), {RichTextTag::title, 5}},
        {QStringLiteral("h6"), {RichTextTag::title, 6}},
        {QStringLiteral("table"), {RichTextTag::table}},
        {QStringLiteral("tr"), {RichTextTag::tr}},
        {QStringLiteral("td"), {RichTextTag::td}},
    };
    const auto it = tags.constFind(name.toString());
    if (it == tags.cend())
        return std::nullopt;
    return it.value();
}

RichTextParser::RichTextParser(Kestrin::LoggerPtr logger)
    : m_logger(std::move(logger)) {
    // The root context stays first in the list for the parser's whole life; its owner is null
    // because it belongs to no table.
    m_contexts.append({std::make_shared<RichTextContext>(), nullptr});
}

QString RichTextParser::sparkle() {
    // The source must match the one that apply compares with to set isSparkle.
    return QStringLiteral("<img src=\"sparkle_streaming\" height=\"10\">");
}

QList<RichTextChunk> RichTextParser::parse(const QString& text, bool isPartial, double fontSize) {
    return parse(text, isPartial, fontSize, nullptr, nullptr);
}

// Only the text up to the checkpoint has to be unchanged: with a position of 300, a difference at
// 305 does no harm. The font size must match because it is already part of the stored styles. A
// negative position means there is no checkpoint.
bool RichTextParser::resumable(const Checkpoint& checkpoint, const QString& text, double fontSize) {
    if (checkpoint.position < 0 || checkpoint.fontSize != fontSize || checkpoint.position > text.size())
        return false;
    return QStringView(text).left(checkpoint.position) ==
           QStringView(checkpoint.text).left(checkpoint.position);
}

// Only the root context is restored, which is enough because checkpoints are taken with no table
// or cell open. Chunks finished earlier are counted but not brought back, so a resumed parse
// returns just those after the first chunkCount.
void RichTextParser::restore(const Checkpoint& checkpoint) {
    RichTextContext& root = *m_contexts.first().context;
    root.chunks.clear();
    m_chunkBase = checkpoint.chunkCount;
    root.sections = checkpoint.sections;
    m_stack = checkpoint.stack;
    m_attributedString = checkpoint.attributedString;
    m_needNewLine = checkpoint.needNewLine;
    m_needWhiteSpace = checkpoint.needWhiteSpace;
    m_lastParagraphCharacter = checkpoint.lastParagraphCharacter;
    m_lastCharacter = checkpoint.lastCharacter;
    m_indent = checkpoint.indent;
    m_listOverflow = checkpoint.listOverflow;
    m_listAttributes = checkpoint.listAttributes;
}

// Mirrors restore field by field; parser state added to one must be added to the other, or a
// resumed parse differs from a full one.
void RichTextParser::record(Checkpoint& checkpoint, const QString& text, qsizetype position,
                            double fontSize) const {
    const RichTextContext& root = *m_contexts.first().context;
    checkpoint.position = position;
    checkpoint.text = text;
    checkpoint.fontSize = fontSize;
    // Counts from the start of the text: a parse resumed after 5 chunks that has made 2 more
    // records 7.
    checkpoint.chunkCount = m_chunkBase + root.chunks.size();
    checkpoint.sections = root.sections;
    checkpoint.stack = m_stack;
    checkpoint.attributedString = m_attributedString;
    checkpoint.needNewLine = m_needNewLine;
    checkpoint.needWhiteSpace = m_needWhiteSpace;
    checkpoint.lastParagraphCharacter = m_lastParagraphCharacter;
    checkpoint.lastCharacter = m_lastCharacter;
    checkpoint.indent = m_indent;
    checkpoint.listOverflow = m_listOverflow;
    checkpoint.listAttributes = m_listAttributes;
}

QList<RichTextChunk> RichTextParser::parse(const QString& text, bool isPartial, double fontSize,
                                           const Checkpoint* from, Checkpoint* last) {
    qsizetype start = 0;
    Checkpoint latest;
    // A checkpoint that does not fit is ignored without notice, and the text is then read from the
    // start.
    if (from && resumable(*from, text, fontSize)) {
        restore(*from);
        start = from->position;
        // Hands the old checkpoint on if this parse reads too little to take a newer one.
        if (last)
            latest = *from;
    }
    const qsizetype size = text.size();
    // Where the text read ends: a partial text's unfinished last tag is not
    // read (it is no tag yet, and no text either).
    qsizetype end = size;
    // runStart is the first character not yet turned into text, while i is where the search for
    // the next "<" goes on. They part at a "<" that starts no tag, so "1 < 2 " before a tag is
    // handled as one run.
    qsizetype runStart = start;
    qsizetype i = start;

    auto handleRun = [&](qsizetype runEnd) -> bool {
        if (runEnd <= runStart)
            return true;
        try {
            // Decoding comes before collapsing so that a space written as a reference is treated
            // like a typed one.
            const QString decoded = HTMLEntities::decode(text.mid(runStart, runEnd - runStart));
            appendText(HTMLEntities::collapseWhitespace(decoded), fontSize);
        } catch (const HTMLEntitiesError& error) {
            Kestrin::log(m_logger, Kestrin::LogLevel::error, error.message(), logCategory);
            return false;
        }
        return true;
    };
    // Gives the whole text back as one plain chunk, even after a resume, and clears the checkpoint
    // so that no later parse continues from the abandoned state.
    auto failed = [&] {
        if (last)
            *last = Checkpoint();
        return unparsed(text, fontSize);
    };

    while (i < size) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), i);
        if (lt < 0)
            break;
        if (!startsTag(text, lt)) {
            i = lt + 1;
            continue;
        }
        // The first ">" ends the tag, even one inside a quoted attribute value.
        const qsizetype gt = text.indexOf(QLatin1Char('>'), lt + 1);
        if (gt < 0) {
            // Never closed: text in a complete document, the start of a tag
            // still arriving in a partial one.
            if (isPartial)
                end = lt;
            break;
        }
        // The text before the tag must be appended first, because the tag may change the style or
        // close the chunk it belongs to.
        if (!handleRun(lt))
            return failed();
        // The slice leaves out the closing ">", the same form in which the marker is passed below.
        scanTag(QStringView(text).mid(lt, gt - lt), *this, fontSize);
        i = gt + 1;
        runStart = i;
        // A checkpoint copies the open chunk's state, so one is taken only
        // once at least as much text as that state holds has been read since
        // the one before: the copies cost no more than the reading.
        if (last && m_tables.isEmpty() && m_contexts.size() == 1 &&
            i - std::max<qsizetype>(latest.position, 0) >=
                std::max<qsizetype>(256, m_attributedString.length() + context().sections.size()))
            record(latest, text, i, fontSize);
    }
    if (!handleRun(end))
        return failed();
    // Added before anything is closed, so the marker follows the last text inside a cell that is
    // still open. No checkpoint is taken after it, so it does not carry over into a resumed parse.
    if (isPartial) {
        static const QString marker = sparkle();
        scanTag(QStringView(marker).chopped(1), *this, fontSize);
    }
    // Open tables must first become sections of the contexts around them; only then can the root's
    // remaining sections be cut into the last chunk.
    closeEverything();
    closeChunk();
    if (last)
        *last = std::move(latest);
    return m_contexts.first().context->chunks;
}

void RichTextParser::handleTag(const QString& name, bool isClosing,
                               const std::optional<QHash<QString, QString>>& attributes, double fontSize) {
    const auto tag = RichTextTextTag::fromName(name);
    // Only the tag is dropped; parsing goes on with the text after it.
    if (!tag) {
        Kestrin::log(m_logger, Kestrin::LogLevel::error, QStringLiteral("Unknown tag ") + name, logCategory);
        return;
    }
    apply(*tag, isClosing, attributes, fontSize);
}

void RichTextParser::apply(const RichTextTextTag& tag, bool isClosing,
                           const std::optional<QHash<QString, QString>>& attributes, double fontSize) {
    switch (tag.tag) {
    case RichTextTag::bold:
    case RichTextTag::italic:
    case RichTextTag::underline:
    case RichTextTag::strike:
    case RichTextTag::link:
    case RichTextTag::small:
    case RichTextTag::sup:
    case RichTextTag::sub:
        if (isClosing)
            pop(tag);
        else
            push(tag, attributes);
        break;
    case RichTextTag::title:
        // The break is only noted here and written when the next text arrives, so a heading with
        // no text run after it leaves no empty lines behind.
        if (isClosing) {
            pop(tag);
            m_needNewLine = NewLine::paragraph;
        } else {
            push(tag, attributes);
        }
        break;
    case RichTextTag::quotation:
        appendText(QString(QChar(0x201D)), fontSize);
        break;
    // Opening and closing tags do the same. Since the break is noted rather than written,
    // "<p>a</p><p>b</p>" gives "a", one blank line and "b", not two breaks.
    case RichTextTag::paragraph:
        m_needNewLine = NewLine::paragraph;
        m_needWhiteSpace = false;
        m_lastParagraphCharacter = LastCharacter::none;
        break;
    // Written at once, unlike a paragraph break, so two in a row give two line ends. Marking the
    // last character as a newline keeps a pending break from adding more after it.
    case RichTextTag::linebreak:
        m_attributedString.append(QStringLiteral("\n"), this->attributes(fontSize));
        m_lastParagraphCharacter = LastCharacter::none;
        m_lastCharacter = LastCharacter::newline;
        break;
    case RichTextTag::image:
        if (attributes && attributes->contains(QStringLiteral("src"))) {
            // Pending text must become its own section first, because appendSection clears it.
            flushText();
            const QString src = attributes->value(QStringLiteral("src"));
            std::optional<double> height;
            if (attributes->contains(QStringLiteral("height")))
                height = wholeNumber(attributes->value(QStringLiteral("height")));
            appendSection({RichTextImageSection{src, height, src == QLatin1String("sparkle_streaming")}});
            m_lastParagraphCharacter = LastCharacter::character;
        }
        break;
    case RichTextTag::orderedList:
    case RichTextTag::unorderedList:
        // Overflow is undone before the depth. With 18 nested lists the indent stops at 16 and the
        // overflow reaches 2; the first two closing tags use that up and the third lowers the
        // indent to 15.
        if (isClosing && m_listOverflow > 0) {
            --m_listOverflow;
            pop(tag);
        } else if (!isClosing && m_indent >= maximumListDepth) {
            ++m_listOverflow;
            m_needWhiteSpace = false;
            push(tag, attributes);
        } else if (isClosing) {
            // The floor of 0 absorbs a stray closing tag. Only leaving the outermost list asks for
            // a line break.
            m_indent = std::max(m_indent - 1, 0);
            pop(tag);
            m_needWhiteSpace = false;
            if (m_indent == 0) {
                m_needNewLine = NewLine::linebreak;
                m_lastParagraphCharacter = LastCharacter::none;
            }
        } else {
            // Raised first because the counter is stored under the new depth. The insert replaces
            // what an earlier list left at that depth, so numbering starts again at 1.
            ++m_indent;
            m_needWhiteSpace = false;
            m_listAttributes.insert(m_indent, {0, tag.tag == RichTextTag::orderedList});
            push(tag, attributes);
        }
        break;
    case RichTextTag::listItem:
        if (isClosing) {
            pop(tag);
            m_needWhiteSpace = false;
            // Read at the closing tag, when nested lists that were closed have given the indent
            // back, so the number is the one of this item's own list.
            const auto number = currentListNumber();
            appendSection({RichTextListItemSection{number, m_indent, m_attributedString}});
            closeChunk();
        } else {
            // Cuts off what came before, so an item starts its own chunk. The counter goes up on
            // opening and is read on closing: two items of an ordered list get 1 and 2.
            closeChunk();
            incrementListNumber();
            m_needWhiteSpace = false;
            push(tag, attributes);
        }
        break;
    case RichTextTag::table:
        if (isClosing) {
            pop(tag);
            closeTable();
        } else {
            closeChunk();
            push(tag, attributes);
            // The entry without a table keeps opening and closing tags paired; without it, the
            // inner closing tag would close the table around it.
            if (m_tables.size() >= maximumTableDepth) {
                m_tables.append({nullptr, m_contexts.size()});
                break;
            }
            auto table = std::make_shared<RichTextTable>();
            if (attributes && attributes->contains(QStringLiteral("style")))
                table->styles = parseStyleAttribute(attributes->value(QStringLiteral("style")));
            // Remembers how many contexts were open before the table, so that closing a cell or
            // the table can drop those opened inside it.
            m_tables.append({std::move(table), m_contexts.size()});
        }
        break;
    case RichTextTag::tr:
        // A new row also ends a cell left open in the row before. The closing tag needs no work.
        if (!isClosing && !m_tables.isEmpty() && m_tables.last().table) {
            closeOpenCell();
            m_tables.last().table->addRow();
        }
        break;
    case RichTextTag::td:
        // In a table that is too deep, cells are ignored and their text runs on in the cell around
        // it.
        if (!m_tables.isEmpty() && !m_tables.last().table)
            break;
        if (isClosing) {
            closeCell();
        } else {
            // The cell left open must be closed before the pending text is cleared, or its last
            // words would be lost.
            closeOpenCell();
            m_attributedString = {};
            auto cellContext = std::make_shared<RichTextContext>();
            RichTextTable* owner = nullptr;
            if (!m_tables.isEmpty()) {
                owner = m_tables.last().table.get();
                owner->insideCell = true;
                if (!owner->rows.isEmpty()) {
                    std::optional<RichTextStyleTable> styles;
                    if (attributes && attributes->contains(QStringLiteral("style")))
                        styles = parseStyleAttribute(attributes->value(QStringLiteral("style")));
                    // The row shares the context with the open list below, so what is parsed later
                    // shows up in the cell already stored here.
                    owner->rows.last().addCell(cellContext, styles);
                }
            }
            m_contexts.append({cellContext, owner});
        }
        break;
    }
}

void RichTextParser::closeOpenCell() {
    if (m_tables.isEmpty() || !m_tables.last().table || !m_tables.last().table->insideCell)
        return;
    closeCell();
}

// The chunk is closed first because it goes into the innermost context, which is dropped
// afterwards. For a table opened at the root the recorded depth is 1, so just the root remains.
void RichTextParser::closeCell() {
    RichTextTable* table = m_tables.isEmpty() ? nullptr : m_tables.last().table.get();
    if (table)
        table->insideCell = false;
    closeChunk();
    if (table) {
        // Everything opened inside the cell ends with it.
        while (m_contexts.size() > m_tables.last().contextDepth)
            m_contexts.removeLast();
    } else if (m_contexts.size() > 1) {
        // A cell outside a table drops its own context, but the root is kept.
        m_contexts.removeLast();
    }
}

void RichTextParser::closeTable() {
    if (m_tables.isEmpty()) {
        Kestrin::log(m_logger, Kestrin::LogLevel::error,
                     QStringLiteral("End of table detected but no current table!"), logCategory);
        closeChunk();
        return;
    }
    // A copy, so the table outlives the removal of its entry. That entry goes last because closing
    // the open cell still looks at it.
    const OpenTable open = m_tables.last();
    if (!open.table) {
        m_tables.removeLast();
        return;
    }
    closeOpenCell();
    flushText();
    // A stray cell opened inside the table but outside a row keeps no text.
    while (m_contexts.size() > open.contextDepth)
        m_contexts.removeLast();
    // The contexts of the table are gone by now, so the section lands in the one the table was
    // opened in, and closing the chunk gives it a chunk there.
    appendSection({RichTextTableSection{open.table}});
    closeChunk();
    m_tables.removeLast();
}

// Each closeTable call removes one entry, with or without a table, so the first loop ends. The
// second handles cells that were opened outside a table.
void RichTextParser::closeEverything() {
    while (!m_tables.isEmpty())
        closeTable();
    while (m_contexts.size() > 1) {
        closeChunk();
        m_contexts.removeLast();
    }
}

void RichTextParser::appendText(const QString& text, double fontSize) {
    // Drops text between the cells of a table, such as the line ends of indented markup.
    if (!m_tables.isEmpty() && m_tables.last().table && !m_tables.last().table->insideCell)
        return;
    applyPendingNewLine(fontSize);
    const bool startsWithSpace = text.startsWith(QLatin1Char(' '));
    const bool endsWithSpace = text.endsWith(QLatin1Char(' '));
    const QString trimmed = trimmedHorizontal(text);
    if (trimmed.isEmpty())
        return;
    QString piece;
    // A space at the end of a run is held back until the next text: "a <b>b</b>" appends "a", then
    // " b" in bold. A space at the start of a run counts only after a character of the same
    // paragraph, and both together give a single space.
    if (m_needWhiteSpace) {
        piece = QStringLiteral(" ");
        m_needWhiteSpace = false;
    } else if (m_lastParagraphCharacter == LastCharacter::character && startsWithSpace) {
        piece = QStringLiteral(" ");
    }
    piece += trimmed;
    m_attributedString.append(piece, attributes(fontSize));
    m_needWhiteSpace = endsWithSpace;
    m_lastParagraphCharacter = LastCharacter::character;
    m_lastCharacter = LastCharacter::character;
}

void RichTextParser::applyPendingNewLine(double fontSize) {
    if (m_needNewLine == NewLine::none)
        return;
    // A break is written only after a character, so there is none at the very start and none added
    // to an existing newline. The request is cleared either way.
    if (m_lastCharacter == LastCharacter::character) {
        m_attributedString.append(m_needNewLine == NewLine::linebreak ? QStringLiteral("\n")
                                                                      : QStringLiteral("\n\n"),
                                  attributes(fontSize));
        m_lastCharacter = LastCharacter::newline;
    }
    m_needNewLine = NewLine::none;
}

void RichTextParser::flushText() {
    if (!m_attributedString.isEmpty())
        appendSection({RichTextTextSection{m_attributedString}});
    m_attributedString = {};
}

// Also discards the pending text, so a caller must have flushed it or put it into the section, as
// the closing list item does.
void RichTextParser::appendSection(RichTextSection section) {
    context().sections.append(std::move(section));
    m_attributedString = {};
}

void RichTextParser::closeChunk() {
    flushText();
    RichTextContext& current = context();
    // Keeps chunks from being empty, which makes it harmless to call this twice.
    if (current.sections.isEmpty())
        return;
    current.chunks.append({newRichTextId(), std::move(current.sections)});
    current.sections = {};
}

void RichTextParser::incrementListNumber() {
    const auto it = m_listAttributes.find(m_indent);
    if (it == m_listAttributes.end()) {
        Kestrin::log(m_logger, Kestrin::LogLevel::error,
                     QStringLiteral("Missing list attributes for indent ") + QString::number(m_indent),
                     logCategory);
        return;
    }
    // Unordered lists are counted as well; currentListNumber leaves their number out.
    ++it->number;
}

std::optional<int> RichTextParser::currentListNumber() {
    // An item outside a list has indent 0, for which nothing is stored, so it gets no number.
    const auto it = m_listAttributes.constFind(m_indent);
    if (it == m_listAttributes.cend()) {
        Kestrin::log(m_logger, Kestrin::LogLevel::error,
                     QStringLiteral("Missing list attributes for indent ") + QString::number(m_indent),
                     logCategory);
        return std::nullopt;
    }
    if (!it->ordered)
        return std::nullopt;
    return it->number;
}

void RichTextParser::push(const RichTextTextTag& tag,
                          const std::optional<QHash<QString, QString>>& attributes) {
    StackEntry& entry = m_stack.at(stackKey(tag));
    // Counting lets equal tags nest: in "<b>x<b>y</b>z</b>" the "z" is still bold.
    entry.counter += 1;
    entry.attributes = attributes;
    if (tag.tag == RichTextTag::link) {
        // Cleared first so that a link with a missing, empty or invalid address does not take over
        // the one before. Parsing the address once here lets the runs of a link share one URL,
        // which keeps the style comparison cheap.
        entry.link = QUrl();
        if (attributes && attributes->contains(QStringLiteral("href"))) {
            QUrl url(attributes->value(QStringLiteral("href")), QUrl::StrictMode);
            if (url.isValid() && !url.isEmpty())
                entry.link = std::move(url);
        }
    }
}

void RichTextParser::pop(const RichTextTextTag& tag) {
    StackEntry& entry = m_stack.at(stackKey(tag));
    // Without the floor, a stray closing tag would leave -1 and the next opening tag would have no
    // effect.
    entry.counter = std::max(entry.counter - 1, 0);
}

bool RichTextParser::isActive(const RichTextTextTag& tag) const {
    return m_stack.at(stackKey(tag)).counter > 0;
}

RichTextStyle RichTextParser::attributes(double fontSize) const {
    RichTextStyle style;
    // Superscript and subscript offsets follow this size: at 16, small text is 12 and its
    // superscript is raised by 6.
    const double size = isActive({RichTextTag::small}) ? fontSize * 0.75 : fontSize;
    style.fontSize = size;
    style.bold = isActive({RichTextTag::bold});
    style.italic = isActive({RichTextTag::italic});
    if (isActive({RichTextTag::link}))
        style.link = m_stack.at(stackKey({RichTextTag::link})).link;
    style.underline = isActive({RichTextTag::underline});
    style.strike = isActive({RichTextTag::strike});
    static constexpr double headingFactors[] = {3.0, 2.5, 2.0, 1.5, 1.0, 0.5};
    // A heading scales the base size, so it overrides small: h2 at 16 gives 40. It is bold and
    // drops italics. If several levels are open, the highest number wins, since it is set last.
    for (int level = 1; level <= 6; ++level) {
        if (isActive({RichTextTag::title, level})) {
            style.fontSize = fontSize * headingFactors[level - 1];
            style.bold = true;
            style.italic = false;
        }
    }
    if (isActive({RichTextTag::sup}))
        style.baselineOffset = size * 0.5;
    // Comes after superscript, so subscript wins when both are open.
    if (isActive({RichTextTag::sub}))
        style.baselineOffset = size * -0.5;
    return style;
}

} // namespace Orivex
