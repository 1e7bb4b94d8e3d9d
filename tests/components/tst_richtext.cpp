/*
 * Checks the path from markup to shown text: decoding entities and folding whitespace, scanning
 * single tags and style attributes, parsing into chunks of sections, and the view models that turn
 * chunks into rows. Parse results are compared as one-line dumps, in a notation defined by the
 * helpers of the first unnamed namespace. The streaming tests cut documents at many places and
 * hold a resumed or growing result against a fresh one made from the same text. The path of the
 * entity table is shared by the whole process, so the test that replaces it puts the built-in one
 * back before later tests decode again.
 */
#include "client/OrivexViewProvider.h"
#include "components/ComponentViewProvider.h"
#include "components/OrivexMarkdownViewModel.h"
#include "components/OrivexRichTextViewModel.h"
#include "typemapping/ComponentDefinition.h"
#include "typemapping/HTMLEntities.h"
#include "typemapping/RichTextParser.h"
#include "typemapping/RichTextPlainText.h"
#include "typemapping/RichTextTagScanner.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Orivex;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Line feeds become the two characters "\n", which keeps a dump on one line and lets expected
// values show breaks. Quotes and backslashes pass through as they are.
QString escape(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return out;
}

// Declared ahead because dump and dumpSection call each other through table cells. The default
// depth stands here and may not be repeated at the definition.
QString dump(const QList<RichTextChunk>& chunks, int depth = 0);

// Tries text, list item and image in turn and takes what is left for a table, whose pointer is
// used unchecked. A further kind of section would need its own branch before that point.
QString dumpSection(const RichTextSection& section, int depth) {
    if (const auto* text = section.text())
        return QLatin1Char('"') + escape(text->text.string()) + QLatin1Char('"');
    // Reads as li(number,indent)"content", with "-" for an item without a number: the second item
    // of an ordered list is li(2,1)"b". The content is filled in last, so a "%1" inside it is not
    // taken for a placeholder.
    if (const auto* item = section.listItem())
        return QStringLiteral("li(%1,%2)\"%3\"")
            .arg(item->number ? QString::number(*item->number) : s("-"))
            .arg(item->indent)
            .arg(escape(item->content.string()));
    // Reads as img(src,height), with "-" for no height and a closing ",*" for the streaming
    // marker. The three strings go in with one arg() call, so a percent sign in the source is not
    // expanded.
    if (const auto* image = section.image())
        return QStringLiteral("img(%1,%2%3)")
            .arg(image->src, image->height ? QString::number(*image->height) : s("-"),
                 image->isSparkle ? s(",*") : QString());
    // A bordered table with one row of two cells reads table+[({"a"},{"b"})]: rows in parentheses,
    // cells in the braces that dump adds below the top level.
    const auto& table = section.table()->table;
    QStringList rows;
    for (const auto& row : table->rows) {
        QStringList cells;
        for (const auto& cell : row.cells)
            cells.append(dump(cell.context->chunks, depth + 1));
        rows.append(QLatin1Char('(') + cells.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    return QStringLiteral("table%1[%2]").arg(table->hasBorder() ? s("+") : QString(), rows.join(QString()));
}

// One line per parse: chunks separated by " | ", sections by " ".
QString dump(const QList<RichTextChunk>& chunks, int depth) {
    QStringList out;
    for (const auto& chunk : chunks) {
        QStringList sections;
        for (const auto& section : chunk.sections)
            sections.append(dumpSection(section, depth));
        out.append(sections.join(QLatin1Char(' ')));
    }
    // Only the top level goes without braces. Cell contents keep them, so an empty cell still
    // shows as {} and a nested table stays distinct from its surroundings.
    return depth == 0 ? out.join(s(" | ")) : QLatin1Char('{') + out.join(s(" | ")) + QLatin1Char('}');
}

// Parses without a logger and at the font size of 16 that most cases here use.
QString parsed(const QString& text, bool partial = false) {
    RichTextParser parser;
    return dump(parser.parse(text, partial, 16.0));
}

// Every chunk, row and cell of a parse has a fresh id and no chunk is empty.
void checkWellFormed(const QList<RichTextChunk>& chunks, QSet<QString>& ids, int depth = 0) {
    // Bounds the recursion through nested tables. A failing check returns from this helper alone:
    // the failure is recorded, but the caller runs on.
    QVERIFY(depth < 64);
    for (const auto& chunk : chunks) {
        QVERIFY(!chunk.sections.isEmpty());
        QCOMPARE(chunk.id.size(), 36);
        // The set is handed down by reference, so an id repeated between a cell and the text
        // around the table is found as well.
        QVERIFY(!ids.contains(chunk.id));
        ids.insert(chunk.id);
        for (const auto& section : chunk.sections) {
            if (const auto* table = section.table()) {
                for (const auto& row : table->table->rows)
                    for (const auto& cell : row.cells)
                        checkWellFormed(cell.context->chunks, ids, depth + 1);
            }
        }
    }
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot named with _data fills the
// rows, and its namesake runs once for each row, reading the columns by name with QFETCH. Moving
// unreadableEntityTable or copyText changes which test decodes after the table was swapped.
class RichTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
    void collapse_data();
    void collapse();
    void scanTag_data();
    void scanTag();
    void styleAttribute_data();
    void styleAttribute();
    void parse_data();
    void parse();
    void styles();
    void links();
    void listMarker_data();
    void listMarker();
    void hasBorder_data();
    void hasBorder();
    void logs();
    void streamingPrefixes();
    void resumedParseEqualsWholeParse_data();
    void resumedParseEqualsWholeParse();
    void viewModelStreamEqualsWholeText_data();
    void viewModelStreamEqualsWholeText();
    void openBlockIsReadAgainBoundedly_data();
    void openBlockIsReadAgainBoundedly();
    void deepListsKeepABoundedIndent();
    void linkWrittenOnce();
    void rowsSpeakTheirText();
    void markdownSpeaksItsText_data();
    void markdownSpeaksItsText();
    void viewModelLogsToHostLogger();
    void unreadableEntityTable();
    void copyText_data();
    void copyText();
    void componentDefinitions_data();
    void componentDefinitions();
};

// Rows for decoding character references. What cannot be decoded must come back unchanged, since
// the text may hold a plain "&".
void RichTextTest::decode_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ampersand") << s("Fish &amp; Chips") << s("Fish & Chips");
    // Decoding is a single pass: "&amp;" yields "&", and the "lt;" after it is not joined to it
    // for a second round.
    QTest::newRow("no second decoding") << s("&amp;lt;") << s("&lt;");
    QTest::newRow("unknown kept") << s("&nosuch;") << s("&nosuch;");
    QTest::newRow("numeric decimal") << s("it&#39;s") << s("it's");
    QTest::newRow("numeric hex") << s("&#x41;&#X42;") << s("AB");
    // Beyond the Unicode range, zero and a lone surrogate: none of these names a character, so the
    // reference stays as written.
    QTest::newRow("numeric out of range kept")
        << s("&#xFFFFFFFF; &#0; &#xD800;") << s("&#xFFFFFFFF; &#0; &#xD800;");
    QTest::newRow("no semicolon") << s("a & b") << s("a & b");
    QTest::newRow("spaces in candidate") << s("a & b;") << s("a & b;");
    // Names are matched with their case: the table knows "AMP" but not "Amp".
    QTest::newRow("case matters") << s("&AMP; &Amp;") << s("& &Amp;");
    // The name has 31 letters, 33 characters with "&" and ";". A bound on the search for the
    // semicolon must not fall below that.
    QTest::newRow("longest name") << s("&CounterClockwiseContourIntegral;") << s("\u2233");
    // One reference may stand for two code points, so a replacement cannot be held in a single
    // character.
    QTest::newRow("two code points") << s("&NotEqualTilde;") << s("\u2242\u0338");
    // This character lies outside the basic plane and takes two UTF-16 units in a QString.
    QTest::newRow("astral") << s("&Afr;") << s("\U0001D504");
    // The semicolon comes 44 characters after the "&", farther than the longest name reaches, so
    // the text stays as it is.
    QTest::newRow("far semicolon not searched") << s("&amp") + QString(40, QLatin1Char('x')) + s(";")
                                                << s("&amp") + QString(40, QLatin1Char('x')) + s(";");
    QTest::newRow("adjacent") << s("&lt;&gt;&quot;&apos;&nbsp;") << s("<>\"'\u00a0");
    // Only the last "&" begins a reference: 999 stay as they are and "&amp;" gives the thousandth.
    // A failed candidate must therefore not swallow the ampersands after it.
    QTest::newRow("ampersand run") << QString(1000, QLatin1Char('&')) + s("amp;")
                                   << QString(1000, QLatin1Char('&'));
}

void RichTextTest::decode() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(HTMLEntities::decode(input), expected);
}

// Rows for folding whitespace. Runs of spaces shrink to one, also at the ends, because a space at
// the edge of a run may be the gap to the next run.
void RichTextTest::collapse_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("runs") << s("  a   b  ") << s(" a b ");
    // Blank text vanishes entirely instead of leaving one space, so indentation between tags adds
    // nothing.
    QTest::newRow("blank") << s("   ") << QString();
    QTest::newRow("tabs only") << s("\t \t") << QString();
    // A line feed is not blank in this sense and survives alone; the parser rows below depend on
    // it between paragraphs.
    QTest::newRow("line feed alone") << s("\n") << s("\n");
    QTest::newRow("line start spaces") << s("a\n   b") << s("a\nb");
    QTest::newRow("line end spaces") << s("a   \nb") << s("a\nb");
    QTest::newRow("plain") << s("abc") << s("abc");
    QTest::newRow("tab inside kept") << s("a\tb") << s("a\tb");
    // Ordinary spaces at the ends shrink to one, but a no-break space there is removed altogether.
    QTest::newRow("no-break space trimmed at ends") << s("\u00a0a\u00a0") << s("a");
}

void RichTextTest::collapse() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(HTMLEntities::collapseWhitespace(input), expected);
}

// The input is a tag without its closing ">", and the leading "<" may be missing too. Absent
// attributes are written "-", which differs from an empty map.
void RichTextTest::scanTag_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("name"); // empty: no tag
    QTest::addColumn<bool>("closing");
    QTest::addColumn<QString>("attributes"); // "k=v;k=v" sorted, "-" for none
    QTest::newRow("with bracket") << s("<b") << s("b") << false << s("-");
    QTest::newRow("without bracket") << s("b") << s("b") << false << s("-");
    QTest::newRow("closing") << s("</b") << s("b") << true << s("-");
    QTest::newRow("closing spaced") << s("< / b ") << s("b") << true << s("-");
    QTest::newRow("self-closing br") << s("br/") << s("br") << false << s("-");
    // The "=" inside the quoted address belongs to the value and does not start another pair.
    QTest::newRow("href double") << s("<a href=\"https://x.test/?a=1\"") << s("a") << false
                                 << s("href=https://x.test/?a=1");
    // Values count only in quotes. The tag is still recognised, but it carries no attributes.
    QTest::newRow("href unquoted") << s("<a href=https://x.test") << s("a") << false << s("-");
    // Single quotes serve as well as double ones, and a repeated attribute takes its last value:
    // b.png replaces a.png.
    QTest::newRow("single quotes and repeat")
        << s("img src='a.png' height='10' src='b.png'") << s("img") << false << s("height=10;src=b.png");
    QTest::newRow("apostrophe in double quotes") << s("a title=\"it's\"") << s("a") << false << s("-");
    // The attribute name is the word directly before "=", so "data-id" is stored as "id".
    QTest::newRow("hyphenated name") << s("td data-id='7'") << s("td") << false << s("id=7");
    // With spaces around "=" no pair is recognised.
    QTest::newRow("spaces around equals") << s("a href = 'x'") << s("a") << false << s("-");
    QTest::newRow("comment") << s("<!-- note --") << QString() << false << s("-");
    QTest::newRow("empty") << QString() << QString() << false << s("-");
    // The name keeps its case, which is why the parser treats "B" as unknown although it knows
    // "b".
    QTest::newRow("capitals kept") << s("H1") << s("H1") << false << s("-");
    QTest::newRow("name stops at punctuation") << s("p.x") << s("p") << false << s("-");
    // The scanner hands on raw values; the "&amp;" in the address is still encoded at this stage.
    QTest::newRow("entity not decoded") << s("a href='a&amp;b'") << s("a") << false << s("href=a&amp;b");
}

void RichTextTest::scanTag() {
    QFETCH(QString, tag);
    QFETCH(QString, name);
    QFETCH(bool, closing);
    QFETCH(QString, attributes);
    const auto scanned = scanRichTextTag(tag);
    // An empty name column means that no tag may be found. The remaining columns say nothing then,
    // so the test stops here.
    if (name.isEmpty()) {
        QVERIFY(!scanned);
        return;
    }
    QVERIFY(scanned);
    QCOMPARE(scanned->name, name);
    QCOMPARE(scanned->isClosing, closing);
    QString got = s("-");
    if (scanned->attributes) {
        // A tag without attributes must leave the optional unset, never set to an empty map.
        QVERIFY(!scanned->attributes->isEmpty());
        QStringList pairs;
        for (auto it = scanned->attributes->cbegin(); it != scanned->attributes->cend(); ++it)
            pairs.append(it.key() + QLatin1Char('=') + it.value());
        // Sorted so that the comparison does not depend on the order in which the container yields
        // its keys.
        pairs.sort();
        got = pairs.join(QLatin1Char(';'));
    }
    QCOMPARE(got, attributes);
}

// Rows for splitting a style attribute into names and values, written as sorted "name=value"
// pairs.
void RichTextTest::styleAttribute_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("expected");
    // Names and values are trimmed, and the empty piece between two semicolons is passed over.
    QTest::newRow("two with empty piece")
        << s(" color : red ;; font-weight: bold ") << s("color=red;font-weight=bold");
    // The colon in "http:" makes three parts, and such a declaration is left out while the one
    // after it is still read.
    QTest::newRow("value with colon skipped") << s("background: url(http://x); color: red") << s("color=red");
    // The empty part between the two colons does not count, so two parts remain and the
    // declaration is accepted.
    QTest::newRow("double colon") << s("border::none") << s("border=none");
    // Unlike an empty part, a blank one counts. It is trimmed afterwards, which leaves an empty
    // name.
    QTest::newRow("blank name") << s("  : x") << s("=x");
    QTest::newRow("later wins") << s("a:1;a:2") << s("a=2");
    QTest::newRow("empty") << QString() << QString();
}

void RichTextTest::styleAttribute() {
    QFETCH(QString, style);
    QFETCH(QString, expected);
    const auto table = parseStyleAttribute(style);
    QStringList pairs;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    pairs.sort();
    QCOMPARE(pairs.join(QLatin1Char(';')), expected);
}

// Rows of markup, whether it is still streaming, and the parse in the notation of dump. Many rows
// pin how malformed or cut input is treated, which changes to the parser can easily shift.
void RichTextTest::parse_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << false << QString();
    // A partial parse shows the marker even before the first character has arrived.
    QTest::newRow("empty partial") << QString() << true << s("img(sparkle_streaming,10,*)");
    QTest::newRow("partial text") << s("Hello") << true << s("\"Hello\" img(sparkle_streaming,10,*)");
    // While partial, an unfinished tag is held back instead of flashing up as text, and the space
    // before it goes too. The same ending in a finished text is plain text, as in "unclosed tag is
    // text" below.
    QTest::newRow("partial inside tag")
        << s("Hello <b") << true << s("\"Hello\" img(sparkle_streaming,10,*)");
    // The item was completed, so the marker stands in a chunk of its own after it.
    QTest::newRow("partial inside list tag")
        << s("<ul><li>one</li><l") << true << s("li(-,1)\"one\" | img(sparkle_streaming,10,*)");
    QTest::newRow("partial inside attribute")
        << s("a <a href='x") << true << s("\"a\" img(sparkle_streaming,10,*)");
    // A list item takes its form at its closing tag. Until then its words are a plain text
    // section, with the marker in the same chunk.
    QTest::newRow("partial inside list item")
        << s("<ul><li>one") << true << s("\"one\" img(sparkle_streaming,10,*)");
    // Breaks stand between blocks and not at the outer edges: two line feeds after "a", none
    // before it and none after "b".
    QTest::newRow("paragraphs") << s("<p>a</p><p>b</p>") << false << s("\"a\\n\\nb\"");
    QTest::newRow("line break") << s("a<br>b") << false << s("\"a\\nb\"");
    QTest::newRow("paragraph spaces") << s("<p>  a  </p>") << false << s("\"a\"");
    // The space inside the bold run is kept, or the two words would run together.
    QTest::newRow("space carried") << s("<b>a </b>b") << false << s("\"a b\"");
    QTest::newRow("heading") << s("x<h1>T</h1>y") << false << s("\"xT\\n\\ny\"");
    QTest::newRow("quotation") << s("<q>hi</q>") << false << s("\"\u201dhi\u201d\"");
    QTest::newRow("ordered list") << s("<ol><li>a</li><li>b</li></ol>") << false
                                  << s("li(1,1)\"a\" | li(2,1)\"b\"");
    QTest::newRow("unordered list") << s("<ul><li>a</li><li>b</li></ul>") << false
                                    << s("li(-,1)\"a\" | li(-,1)\"b\"");
    // Each ordered list counts from 1. The break that separates the lists is written at the start
    // of the next text, here inside the second list's first item.
    QTest::newRow("numbering restarts")
        << s("<ol><li>a</li></ol><ol><li>b</li></ol>") << false << s("li(1,1)\"a\" | li(1,1)\"\\nb\"");
    // The inner list opens before the outer item has closed, so "a" comes out as plain text. The
    // outer closing tag then completes an item with nothing left in it.
    QTest::newRow("nested list") << s("<ul><li>a<ul><li>b</li></ul></li></ul>") << false
                                 << s("\"a\" | li(-,2)\"b\" | li(-,1)\"\"");
    // Without a list around it the item gets indent 0 and no number, but its text is kept.
    QTest::newRow("item outside list") << s("<li>x</li>") << false << s("li(-,0)\"x\"");
    QTest::newRow("after list") << s("<ul><li>a</li></ul>after") << false << s("li(-,1)\"a\" | \"\\nafter\"");
    // The line feeds between the table's tags lie outside any cell and leave no trace.
    QTest::newRow("table") << s("<table style='border: 1px solid'>\n<tr><td>a</td><td>b</td></tr>\n</table>")
                           << false << s("table+[({\"a\"},{\"b\"})]");
    // The break owed after the paragraph is written with the next text, which is the first cell's.
    // The "\n\n" therefore appears inside the table and not after "x".
    QTest::newRow("paragraph break into cell")
        << s("<p>x</p><table><tr><td>a</td></tr></table>") << false << s("\"x\" | table[({\"\\n\\na\"})]");
    // Text of a cell that has no table is dropped, not moved into the surrounding text; the next
    // row shows the same for a cell without a row.
    QTest::newRow("cell outside table") << s("<td>x</td>") << false << QString();
    QTest::newRow("cell without row") << s("<table><td>x</td></table>") << false << s("table[]");
    // Five line feeds: two for the end of the first paragraph, one from the source and two for the
    // start of the second. Without the source line feed the two breaks fall together into one, as
    // in "paragraphs".
    QTest::newRow("source line feed between paragraphs")
        << s("<p>a</p>\n<p>b</p>") << false << s("\"a\\n\\n\\n\\n\\nb\"");
    QTest::newRow("stray table end") << s("</table>") << false << QString();
    QTest::newRow("stray cell end") << s("</td>") << false << QString();
    // An unknown tag loses only its markup. Its content stays.
    QTest::newRow("unknown tag") << s("<B>x</B>") << false << s("\"x\"");
    // Header cells are not cells to this parser, and their text goes with them.
    QTest::newRow("header cell dropped")
        << s("<table><tr><th>h</th><td>d</td></tr></table>") << false << s("table[({\"d\"})]");
    QTest::newRow("entity") << s("AT&amp;T") << false << s("\"AT&T\"");
    // The height must be a bare number; "10px" leaves it unset, but the image remains.
    QTest::newRow("image with unit height")
        << s("<img src='a.png' height='10px'>") << false << s("img(a.png,-)");
    // An image without a source adds no section, so the text around it stays in one piece.
    QTest::newRow("image without src") << s("a<img height='3'>b") << false << s("\"ab\"");
    QTest::newRow("comment dropped") << s("a<!-- c -->b") << false << s("\"ab\"");
    // A "<" that does not begin a tag is text, and so is one never closed.
    QTest::newRow("less-than in text") << s("a < b") << false << s("\"a < b\"");
    // A digit cannot begin a tag name, so the later ">" does not turn "2 and 3" into a tag.
    QTest::newRow("less-than before digit") << s("1<2 and 3>2") << false << s("\"1<2 and 3>2\"");
    QTest::newRow("unclosed tag is text") << s("x <b y") << false << s("\"x <b y\"");
    QTest::newRow("less-than then real tag") << s("a < b <b>c</b>") << false << s("\"a < b c\"");
    // Text cut inside a table: the whole document comes back, open cells,
    // rows and tables closed.
    QTest::newRow("ends inside cell")
        << s("intro<table><tr><td>a</td><td>b") << false << s("\"intro\" | table[({\"a\"},{\"b\"})]");
    // The marker goes into the open cell, where the next words will appear, and not behind the
    // table.
    QTest::newRow("ends inside cell partial")
        << s("intro<table><tr><td>a") << true
        << s("\"intro\" | table[({\"a\" img(sparkle_streaming,10,*)})]");
    QTest::newRow("ends inside row") << s("<table><tr><td>a</td>") << false << s("table[({\"a\"})]");
    // The cut end tag lies outside any cell and leaves nothing; the table is closed as if the tag
    // were whole.
    QTest::newRow("ends inside table tag")
        << s("x<table><tr><td>a</td></tr></ta") << false << s("\"x\" | table[({\"a\"})]");
    // An unclosed cell closes at the next cell, row or table end: no table in
    // its own cell.
    QTest::newRow("unclosed cells") << s("<table><tr><td>a<td>b</tr><tr><td>c</table>after") << false
                                    << s("table[({\"a\"},{\"b\"})({\"c\"})] | \"after\"");
    QTest::newRow("nested table in cell")
        << s("<table><tr><td><table><tr><td>in</td></tr></table></td></tr></table>") << false
        << s("table[({table[({\"in\"})]})]");
    // Inputs that once took quadratic time, pinned at small sizes.
    QTest::newRow("many less-than") << QString(50, QLatin1Char('<')) << false
                                    << s("\"") + QString(50, QLatin1Char('<')) + s("\"");
    QTest::newRow("less-than digit pairs")
        << QString(s("<1")).repeated(20) << false << s("\"") + QString(s("<1")).repeated(20) + s("\"");
    QTest::newRow("many ampersands") << QString(50, QLatin1Char('&')) << false
                                     << s("\"") + QString(50, QLatin1Char('&')) + s("\"");
    QTest::newRow("unclosed tags") << QString(s("<b")).repeated(20) << false
                                   << s("\"") + QString(s("<b")).repeated(20) + s("\"");
}

void RichTextTest::parse() {
    QFETCH(QString, input);
    QFETCH(bool, partial);
    QFETCH(QString, expected);
    RichTextParser parser;
    const auto chunks = parser.parse(input, partial, 16.0);
    QCOMPARE(dump(chunks), expected);
    QSet<QString> ids;
    checkWellFormed(chunks, ids);
}

// Checks the style of each run: the input puts many tags into one text, and the expected sizes
// follow from the base size of 16.
void RichTextTest::styles() {
    RichTextParser parser;
    const auto chunks =
        parser.parse(s("<small><sup>2</sup></small><sub>3</sub><h1>T<i>i</i></h1><b><i>bi</i></b>"
                       "<u>u</u><s>s</s>"),
                     false, 16.0);
    // None of these tags starts a chunk of its own, so the whole input must be one section with
    // many runs.
    QCOMPARE(chunks.size(), 1);
    const auto& runs = chunks.first().sections.first().text()->text.runs();
    const QString text = chunks.first().sections.first().text()->text.string();
    // Looks up the run that holds the first occurrence of the fragment. "i" therefore means the
    // one in the heading and not the one in "bi". A fragment that does not occur gives the default
    // style.
    auto styleAt = [&](const QString& fragment) {
        const qsizetype at = text.indexOf(fragment);
        for (const auto& run : runs)
            if (at >= run.start && at < run.start + run.length)
                return run.style;
        return RichTextStyle{};
    };
    // Small text is 16 * 0.75 = 12. The superscript rises by half its own size, 12 / 2 = 6, so the
    // offset depends on the tag around it.
    QCOMPARE(styleAt(s("2")).fontSize, 12.0);
    QCOMPARE(styleAt(s("2")).baselineOffset, 6.0);
    QCOMPARE(styleAt(s("3")).fontSize, 16.0);
    // A subscript drops by half its size, 16 / 2 = 8. The size itself does not shrink.
    QCOMPARE(styleAt(s("3")).baselineOffset, -8.0);
    // The heading is three times the base size: 3 * 16 = 48.
    QCOMPARE(styleAt(s("T")).fontSize, 48.0);
    QVERIFY(styleAt(s("T")).bold);
    QVERIFY(!styleAt(s("i")).italic); // a heading wins over italic
    QVERIFY(styleAt(s("bi")).bold && styleAt(s("bi")).italic);
    QVERIFY(styleAt(s("u")).underline);
    QVERIFY(styleAt(s("s")).strike);
    QVERIFY(!styleAt(s("s")).underline);
}

// Checks which address each run carries, also for an anchor without an address and for an anchor
// inside another.
void RichTextTest::links() {
    RichTextParser parser;
    const auto chunks = parser.parse(
        s("<a href='page'>go</a> <a>none</a> <a href='https://o.test'>o<a href='https://i.test'>i</a>"
          "still</a>after"),
        false, 16.0);
    const auto& string = chunks.first().sections.first().text()->text;
    QStringList links;
    // Neighbouring text of equal style forms one run, so spaces between links belong to the
    // unlinked runs. They are trimmed here to keep the expected values short.
    for (const auto& run : string.runs())
        links.append(string.string().mid(run.start, run.length).trimmed() + QLatin1Char('=') +
                     run.style.link.toString());
    // Closing the inner anchor does not bring back the outer address: "still" keeps the inner one
    // and shares its run with "i". The second closing tag ends the link, and "after" has none. The
    // relative address "page" is kept as written.
    QCOMPARE(links, (QStringList{s("go=page"), s("none="), s("o=https://o.test"), s("istill=https://i.test"),
                                 s("after=")}));
}

// Rows for the marker before a list item. An ordered item shows its number; an unordered one takes
// a sign that depends on its indent.
void RichTextTest::listMarker_data() {
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("marker");
    // The test looks at the last chunk, so twelve items give "12.".
    QTest::newRow("ordered") << s("<ol>") + QString(s("<li>x</li>")).repeated(12) + s("</ol>") << s("12.");
    QTest::newRow("indent 1") << s("<ul><li>x</li></ul>") << s("\u2022");
    QTest::newRow("indent 2") << s("<ul><ul><li>x</li></ul></ul>") << s("\u25e6");
    QTest::newRow("indent 3") << s("<ul><ul><ul><li>x</li></ul></ul></ul>") << s("\u25fc\ufe0e");
    QTest::newRow("indent 4") << s("<ul><ul><ul><ul><li>x</li></ul></ul></ul></ul>") << s("\u25fb\ufe0e");
    // Levels 1 to 4 have signs of their own, and the fifth falls back to a hyphen.
    QTest::newRow("indent 5") << s("<ul><ul><ul><ul><ul><li>x</li></ul></ul></ul></ul></ul>") << s("-");
    // An item outside a list has no marker, and neither has a chunk that begins with text.
    QTest::newRow("indent 0") << s("<li>x</li>") << QString();
    QTest::newRow("text first") << s("x") << QString();
}

void RichTextTest::listMarker() {
    QFETCH(QString, markup);
    QFETCH(QString, marker);
    RichTextParser parser;
    const auto chunks = parser.parse(markup, false, 16.0);
    QVERIFY(!chunks.isEmpty());
    QCOMPARE(richTextListMarker(chunks.last().sections), marker);
    // A chunk without sections must be accepted as well and give no marker.
    QCOMPARE(richTextListMarker({}), QString());
}

void RichTextTest::hasBorder_data() {
    QTest::addColumn<QString>("style"); // "-" for no style attribute
    QTest::addColumn<bool>("border");
    QTest::newRow("none") << s("-") << false;
    QTest::newRow("border") << s("border: 1px solid") << true;
    QTest::newRow("border-style none") << s("border-style: none") << false;
    // A "border" entry settles the question, and "border-style" is not consulted when it is there.
    QTest::newRow("border decides") << s("border: none; border-style: solid") << false;
    // The comparison with "none" respects case, so "None" counts as a border.
    QTest::newRow("capital None") << s("border: None") << true;
}

void RichTextTest::hasBorder() {
    QFETCH(QString, style);
    QFETCH(bool, border);
    RichTextTable table;
    // Without a style attribute the styles stay unset, which has to mean no border.
    if (style != s("-"))
        table.styles = parseStyleAttribute(style);
    QCOMPARE(table.hasBorder(), border);
}

// Checks what the parser reports about markup it cannot place. The lines are errors, but the parse
// itself still returns a result.
void RichTextTest::logs() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    RichTextParser(logger).parse(s("<B>x</B>"), false, 16);
    // One line for the opening tag and one for the closing tag.
    QCOMPARE(logger->lines().size(), 2);
    QCOMPARE(logger->lines().first().message, s("Unknown tag B"));
    QCOMPARE(logger->lines().first().level, Kestrin::LogLevel::error);
    // Cleared between parses, so the counts below belong to one input.
    logger->clear();
    RichTextParser(logger).parse(s("<li>x</li>"), false, 16);
    QCOMPARE(logger->lines().size(), 2);
    QCOMPARE(logger->lines().last().message, s("Missing list attributes for indent 0"));
    logger->clear();
    RichTextParser(logger).parse(s("</table>"), false, 16);
    QVERIFY(logger->contains(s("End of table detected but no current table!"), Kestrin::LogLevel::error));
}

// A streamed answer is parsed again at every update: every cut gives a
// well-formed model, keeps what came before the table, and ends with the
// marker while partial.
void RichTextTest::streamingPrefixes() {
    const QString answer = s("<p>Intro &amp; more</p><ol><li>one</li><li><b>two</b></li></ol>"
                             "<table style='border:1px solid'><tr><td>a &lt; b</td><td><i>c</i></td></tr>"
                             "<tr><td>d</td></tr></table><p>Done <a href='https://x.test'>link</a></p>");
    // Runs up to and including the full length, so the empty text and the whole answer are both
    // covered. The parser is new at each cut, so nothing carries over from the cut before.
    for (qsizetype cut = 0; cut <= answer.size(); ++cut) {
        RichTextParser parser;
        const auto chunks = parser.parse(answer.left(cut), true, 16.0);
        QSet<QString> ids;
        checkWellFormed(chunks, ids);
        const QString text = richTextPlainText(chunks);
        // From about the end of the opening table tag onwards. An open table must not hide or
        // displace the text before it.
        if (cut > answer.indexOf(s("<table")) + 30)
            QVERIFY2(text.startsWith(s("Intro & more")), qPrintable(text));
        // The marker is last, also when the text ends inside a tag.
        QVERIFY2(!chunks.isEmpty(), qPrintable(answer.left(cut)));
        const auto& lastSections = chunks.last().sections;
        // While a table is open the marker sits in one of its cells, so a table as the last
        // section is accepted too.
        QVERIFY2((lastSections.last().image() && lastSections.last().image()->isSparkle) ||
                     lastSections.last().table(),
                 qPrintable(answer.left(cut)));
    }
    RichTextParser whole;
    // Breaks move into the next text here as well: "\n\n" from the paragraph opens the first item,
    // and "\n" from the list opens the first cell.
    QCOMPARE(dump(whole.parse(answer, false, 16)),
             s("\"Intro & more\" | li(1,1)\"\\n\\none\" | li(2,1)\"two\" | table+[({\"\\na < "
               "b\"},{\"c\"})({\"d\"})] | "
               "\"\\n\\nDone link\""));
}

namespace {

// Answers as they stream: lists, tables, paragraphs, links and styles, and
// tags cut at every place.
void streamedDocuments() {
    // Adds the column itself, because two tests share these rows and each calls this from its own
    // _data slot.
    QTest::addColumn<QString>("document");
    QTest::newRow("paragraphs and list")
        << s("<p>Intro &amp; <b>more</b> text</p><ol><li>one <i>x</i></li><li><b>two</b></li></ol>"
             "<p>Then <a href='https://x.test/a'>a <b>bold</b> link</a> and after.</p><br>tail")
               .repeated(3);
    QTest::newRow("table between paragraphs")
        << s("<p>a</p><table style='border:1px solid'><tr><td>a &lt; b</td><td><i>c</i></td></tr>"
             "<tr><td>d</td></tr></table><p>Done</p><ul><li>x</li></ul>z")
               .repeated(3);
    QTest::newRow("nested lists")
        << s("<ul><li>a<ul><li>b</li><li>c</li></ul></li><li>d</li></ul>e<h2>H</h2>f").repeated(6);
    // No tag here starts a new block, yet the resumed parse must pass the middle of this document
    // too. Checkpoints are therefore needed inside running text and not just between blocks.
    QTest::newRow("long paragraph")
        << QString(s("word <b>bold</b> <small>small</small> <sup>2</sup>, ")).repeated(30);
    QTest::newRow("many list items") << s("<ol>") + QString(s("<li>item <u>u</u></li>")).repeated(40) +
                                            s("</ol>");
}

// Adds one entry for each run to the plain dump, as start, length, font size with style letters,
// baseline offset and link. Two parses with equal text but differently split or styled runs then
// compare unequal. Runs inside table cells are not listed; cells take part with their text.
QString dumpWithStyles(const QList<RichTextChunk>& chunks) {
    QString out = dump(chunks);
    for (const auto& chunk : chunks) {
        for (const auto& section : chunk.sections) {
            const RichTextAttributedString* text = section.text()       ? &section.text()->text
                                                   : section.listItem() ? &section.listItem()->content
                                                                        : nullptr;
            if (!text)
                continue;
            // The link is filled in last, so percent escapes in an address are not taken for
            // placeholders.
            for (const auto& run : text->runs())
                out += QStringLiteral(" [%1,%2,%3%4%5%6%7,%8,%9]")
                           .arg(run.start)
                           .arg(run.length)
                           .arg(run.style.fontSize)
                           .arg(run.style.bold ? s("b") : QString())
                           .arg(run.style.italic ? s("i") : QString())
                           .arg(run.style.underline ? s("u") : QString())
                           .arg(run.style.strike ? s("s") : QString())
                           .arg(run.style.baselineOffset)
                           .arg(run.style.link.toString());
        }
    }
    return out;
}

} // namespace

// A parse read on from the checkpoint of the previous prefix equals a whole
// parse of the same prefix, partial or not, at every cut of the document.
void RichTextTest::resumedParseEqualsWholeParse_data() {
    streamedDocuments();
}

void RichTextTest::resumedParseEqualsWholeParse() {
    QFETCH(QString, document);
    // Both modes start from an empty checkpoint and an empty list. What is resumed comes from the
    // prefix one character shorter.
    for (const bool partial : {true, false}) {
        RichTextParser::Checkpoint checkpoint;
        QList<RichTextChunk> chunks;
        qsizetype resumedAt = 0;
        for (qsizetype cut = 0; cut <= document.size(); ++cut) {
            const QString prefix = document.left(cut);
            // Asked before the parse, because parse returns only the chunks after the checkpoint
            // when it resumes and all of them when it does not. The caller has to know which it
            // got to join the lists correctly.
            const bool resumes = RichTextParser::resumable(checkpoint, prefix, 16.0);
            if (resumes)
                resumedAt = std::max(resumedAt, checkpoint.position);
            // A separate object receives the new checkpoint, since the old one is still being read
            // during the same call.
            RichTextParser::Checkpoint next;
            const auto read = RichTextParser().parse(prefix, partial, 16.0, &checkpoint, &next);
            // The chunks completed before the checkpoint are the caller's.
            chunks.resize(resumes ? checkpoint.chunkCount : 0);
            // Chunks beyond the checkpoint's count were cut off just above: they came from text
            // that was still open and are replaced by the new reading.
            chunks.append(read);
            checkpoint = next;
            QCOMPARE(dumpWithStyles(chunks), dumpWithStyles(RichTextParser().parse(prefix, partial, 16.0)));
            QSet<QString> ids;
            checkWellFormed(chunks, ids);
        }
        // The stream did read on from checkpoints rather than from the start.
        QVERIFY2(resumedAt > document.size() / 2, qPrintable(QString::number(resumedAt)));
    }
    // A checkpoint is not taken up by a text that differs before it, nor by
    // another font size.
    RichTextParser::Checkpoint checkpoint;
    RichTextParser().parse(document, false, 16.0, nullptr, &checkpoint);
    QVERIFY(checkpoint.position > 0);
    QVERIFY(RichTextParser::resumable(checkpoint, document, 16.0));
    QVERIFY(!RichTextParser::resumable(checkpoint, document, 17.0));
    QString changed = document;
    // None of the documents begins with "Z", so this alters text that lies before the checkpoint.
    changed[0] = QLatin1Char('Z');
    QVERIFY(!RichTextParser::resumable(checkpoint, changed, 16.0));
    // Handing parse a checkpoint that does not fit is allowed. It reads from the start and returns
    // the whole list.
    QCOMPARE(dump(RichTextParser().parse(changed, false, 16.0, &checkpoint, nullptr)),
             dump(RichTextParser().parse(changed, false, 16.0)));
    // Read on from a checkpoint, only the chunks after it come back.
    const auto whole = RichTextParser().parse(document, false, 16.0);
    const auto rest = RichTextParser().parse(document, false, 16.0, &checkpoint, nullptr);
    // With 10 chunks in the whole parse and a count of 7 in the checkpoint, for example, 3 come
    // back.
    QCOMPARE(rest.size(), whole.size() - checkpoint.chunkCount);
    QCOMPARE(dump(whole.mid(checkpoint.chunkCount)), dump(rest));
}

// The view model fed a growing answer shows the same rows as one fed the
// final text at once.
void RichTextTest::viewModelStreamEqualsWholeText_data() {
    streamedDocuments();
}

void RichTextTest::viewModelStreamEqualsWholeText() {
    QFETCH(QString, document);
    OrivexRichTextViewModel streamed;
    streamed.setIsPartial(true);
    // Watches every change of the model and reports inconsistent row signals as test failures,
    // which comparing the final rows would not reveal.
    QAbstractItemModelTester tester(&streamed, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Joins the role values of each row into one string, so two models can be compared as lists.
    auto rows = [](const OrivexRichTextViewModel& model) {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            out.append(model.data(index, OrivexRichTextViewModel::KindRole).toString() + u'|' +
                       model.data(index, OrivexRichTextViewModel::PrefixRole).toString() + u'|' +
                       model.data(index, OrivexRichTextViewModel::HtmlRole).toString() + u'|' +
                       QVariant(model.data(index, OrivexRichTextViewModel::RowsRole)).toString());
        }
        return out;
    };
    // Steps of three characters still end inside tags and entities, and spare a fresh model at
    // every character. The last step may stop short of the end, so the full text is set after the
    // loop.
    for (qsizetype cut = 0; cut <= document.size(); cut += 3) {
        streamed.setValue(document.left(cut));
        OrivexRichTextViewModel whole;
        whole.setIsPartial(true);
        whole.setValue(document.left(cut));
        // Compared at once, without running the event loop: texts of this size are read at every
        // update.
        QCOMPARE(rows(streamed), rows(whole));
        QCOMPARE(streamed.plainText(), whole.plainText());
    }
    streamed.setValue(document);
    streamed.setIsPartial(false);
    OrivexRichTextViewModel whole;
    whole.setValue(document);
    QCOMPARE(rows(streamed), rows(whole));
    // Setting the marker's colour after the stream has ended must not make the two models differ.
    streamed.setSparkleColor(s("#ff0000"));
    whole.setSparkleColor(s("#ff0000"));
    QCOMPARE(rows(streamed), rows(whole));
}

// A block that never closes, streamed: the rows are read again only as the
// text grows by a part of what a reading costs, so the readings are few,
// what is shown is always the text read from an earlier value and never
// far behind, and the end of the stream shows the whole text.
void RichTextTest::openBlockIsReadAgainBoundedly_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("links") << s("<a href='https://e.test/#'>word ") << true;
    QTest::newRow("table cells") << s("<table><tr><td>cell #") << true;
    QTest::newRow("unknown tags") << s("<font color='red'>word #") << true;
    QTest::newRow("paragraphs") << s("<p>A sentence of some length, number #.") << true;
    // Each item ends the block before it: every update is read at once.
    QTest::newRow("list items") << s("<ul><li>item #") << false;
}

// Streams a long document in small steps and checks three things: how far the shown text may lag,
// that a pause catches up, and how often the rows change.
void RichTextTest::openBlockIsReadAgainBoundedly() {
    QFETCH(QString, unit);
    QFETCH(bool, staysOpen);
    QString document;
    // The number makes each unit different from the others, so the document does not merely repeat
    // itself.
    for (int i = 0; i < 3000; ++i)
        document += QString(unit).replace(u'#', QString::number(i));
    OrivexRichTextViewModel streamed;
    streamed.setIsPartial(true);
    QSignalSpy changed(&streamed, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&streamed, &QAbstractItemModel::rowsInserted);
    qsizetype updates = 0;
    for (qsizetype end = 64; end < document.size(); end += 64, ++updates) {
        streamed.setValue(document.left(end));
        // The value is the text last given, even while the rows still show an earlier reading.
        QCOMPARE(streamed.value(), document.left(end));
        // Compares at every 64th update (64 * 64 = 4096), since each comparison reads the whole
        // text again.
        if (end % 4096 != 0)
            continue;
        // What is shown is the reading of a shorter value, no less than a
        // third of the one given.
        OrivexRichTextViewModel whole;
        whole.setIsPartial(true);
        whole.setValue(document.left(end));
        const QString shown = streamed.plainText();
        const QString current = whole.plainText();
        // Allows 64 characters of slack on top of the third: with 6400 current characters at least
        // 2112 must be shown, as (6400 - 64) / 3 = 2112.
        QVERIFY2(shown.size() * 3 >= current.size() - 64,
                 qPrintable(QStringLiteral("%1 of %2").arg(shown.size()).arg(current.size())));
        if (!staysOpen)
            QCOMPARE(shown, current);
    }
    // A stream that pauses is shown up to where it stands.
    {
        OrivexRichTextViewModel whole;
        whole.setIsPartial(true);
        whole.setValue(streamed.value());
        // No further value is set here. QTRY_COMPARE runs the event loop while it waits, so the
        // model has to catch up by itself.
        QTRY_COMPARE(streamed.plainText(), whole.plainText());
    }
    // A reading shows as changed or inserted rows, so the two signals together stand for the
    // number of readings. They must stay below half the number of updates.
    if (staysOpen)
        QVERIFY2(changed.count() + inserted.count() < updates / 2,
                 qPrintable(QStringLiteral("%1 readings for %2 updates")
                                .arg(changed.count() + inserted.count())
                                .arg(updates)));
    streamed.setValue(document);
    // Ending the stream has to read the rest immediately, because the comparisons that follow do
    // not wait.
    streamed.setIsPartial(false);
    OrivexRichTextViewModel whole;
    whole.setValue(document);
    QCOMPARE(streamed.rowCount(), whole.rowCount());
    QCOMPARE(streamed.plainText(), whole.plainText());
    for (int row = 0; row < whole.rowCount(); ++row)
        QCOMPARE(streamed.data(streamed.index(row), OrivexRichTextViewModel::HtmlRole),
                 whole.data(whole.index(row), OrivexRichTextViewModel::HtmlRole));
}

// Lists nested without end keep the indent of the deepest allowed level:
// every row carries its indent, which would otherwise grow with the text.
void RichTextTest::deepListsKeepABoundedIndent() {
    QString document;
    for (int i = 0; i < 100; ++i)
        document += s("<ul><li>x</li>");
    OrivexRichTextViewModel model;
    // Measures the indent as the number of spaces before the marker in the row's prefix.
    const auto indentOf = [&model](int row) {
        const QString prefix = model.data(model.index(row), OrivexRichTextViewModel::PrefixRole).toString();
        qsizetype spaces = 0;
        while (spaces < prefix.size() && prefix.at(spaces) == u' ')
            ++spaces;
        return spaces;
    };
    model.setValue(document);
    QCOMPARE(model.rowCount(), 100);
    // Four spaces for each level. Row 14 is at level 15 and has 60; row 15 reaches level 16 with
    // 64, and deeper rows stay there.
    QCOMPARE(indentOf(0), 4);
    QCOMPARE(indentOf(14), 4 * 15);
    QCOMPARE(indentOf(15), 4 * 16);
    QCOMPARE(indentOf(99), 4 * 16);
    // Closing the lists opened past the bound comes back to the levels below.
    model.setValue(document + s("</ul>").repeated(90) + s("<li>y</li>"));
    // The true depth is still counted past the bound: 100 opened minus 90 closed leaves level 10,
    // so 40 spaces. A count that stopped at 16 would already have run out.
    QCOMPARE(indentOf(model.rowCount() - 1), 4 * 10);
}

// Each row carries the words it shows, for its spoken name: no markup, no
// list marker, nothing for a table (its cells' rows carry theirs).
void RichTextTest::rowsSpeakTheirText() {
    OrivexRichTextViewModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setValue(
        s("<p>See <a href='https://e.invalid/a'>the <b>plan</b></a> &amp; more.</p>"
          "<ul><li><a href='https://e.invalid/c'>Contacts</a></li></ul>"
          "<table border='1'><tr><td>Cell</td><td><a href='https://e.invalid/d'>Deal</a></td></tr></table>"));
    // One row each for the paragraph, the list item and the table.
    QCOMPARE(model.rowCount(), 3);
    const auto plain = [&model](int row) {
        return model.data(model.index(row), OrivexRichTextViewModel::PlainRole).toString();
    };
    QCOMPARE(plain(0), s("See the plan & more."));
    QCOMPARE(plain(1), s("Contacts"));
    QCOMPARE(plain(2), QString());
    // The table's value is a list of rows, each a list of cells, and each cell is again a list of
    // rows held as maps. This takes the two cells of the first table row.
    const QVariantList cells =
        model.data(model.index(2), OrivexRichTextViewModel::RowsRole).toList().first().toList();
    QCOMPARE(cells.size(), 2);
    QCOMPARE(cells.at(0).toList().first().toMap().value(s("plain")).toString(), s("Cell"));
    QCOMPARE(cells.at(1).toList().first().toMap().value(s("plain")).toString(), s("Deal"));
    // Views reach a role by name, so the name has to be published along with the data.
    QVERIFY(model.roleNames().values().contains("plain"));
}

void RichTextTest::markdownSpeaksItsText_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("links and emphasis") << s("Read the [pricing](https://e.invalid/p) page, **now**.")
                                        << false << s("Read the pricing page, now.");
    // While partial, the model adds a glyph of its own to the shown HTML, and that glyph must not
    // be spoken.
    QTest::newRow("partial, without its sparkle") << s("Read the") << true << s("Read the");
    QTest::newRow("the agent's own glyph stays") << s("A \u2726 B") << false << s("A \u2726 B");
    // The same glyph may also be part of the answer. Then only the added one is left out, so
    // removing every occurrence would be wrong.
    QTest::newRow("partial, the agent's glyph stays") << s("A \u2726 B") << true << s("A \u2726 B");
    // The image leaves nothing behind, so the spaces on either side of it meet.
    QTest::newRow("an image shows no words")
        << s("Logo ![image](https://e.invalid/a.png) here") << false << s("Logo  here");
}

void RichTextTest::markdownSpeaksItsText() {
    QFETCH(QString, value);
    QFETCH(bool, partial);
    QFETCH(QString, spoken);
    OrivexMarkdownViewModel model;
    model.setValue(value);
    model.setIsPartialResult(partial);
    // The glyph is in the HTML exactly when the model adds it or the text contains it. This shows
    // that the spoken text was cleaned and the HTML was not.
    QVERIFY(model.html().contains(QChar(0x2726)) == (partial || value.contains(QChar(0x2726))));
    QCOMPARE(model.plainText(), spoken);
    // Without a value there is nothing to speak, although the text set before has not been
    // replaced.
    model.setHasValue(false);
    QCOMPARE(model.plainText(), QString());
}

// A link around many runs shares one URL among its runs and writes it once.
void RichTextTest::linkWrittenOnce() {
    const QString href = s("http://e.invalid/") + QString(200, QLatin1Char('p'));
    const QString text = s("<a href='") + href + s("'>") + QString(s("x<b>x</b>")).repeated(50) +
                         s("</a> after <a href='") + href + s("'>again</a>");
    OrivexRichTextViewModel model;
    model.setValue(text);
    QCOMPARE(model.rowCount(), 1);
    const QString html = model.data(model.index(0), OrivexRichTextViewModel::HtmlRole).toString();
    // One anchor element for each link in the source, not one for each run: two links, two
    // addresses.
    QCOMPARE(html.count(href), 2);
    // Bold may be written as a tag or as a style. Either way all 50 bold pieces have to be there.
    QCOMPARE(html.count(s("<b>")) + html.count(s("font-weight:bold")), 50);

    const auto chunks = RichTextParser().parse(text, false, 16.0);
    const auto& runs = chunks.first().sections.first().text()->text.runs();
    // 50 plain and 50 bold runs inside the first link, then " after " and "again": 102.
    QCOMPARE(runs.size(), 102);
    // Copies of the links still point at the data they share. Equal pointers show that the runs
    // hold one URL instead of a separately built one each.
    QUrl first = runs.first().style.link;
    QUrl second = runs.at(1).style.link;
    QCOMPARE(first.toString(), href);
    QVERIFY(first.data_ptr() == second.data_ptr());
}

// With a host logger, the parser's lines reach it at error in the rich-text
// parser's category; a streamed text cut inside a tag logs nothing.
void RichTextTest::viewModelLogsToHostLogger() {
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    OrivexViewProvider provider;
    // The logger travels from here through the component view provider to the model. The model is
    // declared last and so destroyed first, which keeps the pointer it was given valid.
    provider.logger = logger;
    ComponentViewProvider viewProvider(provider);
    OrivexRichTextViewModel model;
    model.setViewProvider(&viewProvider);
    model.setIsPartial(true);
    const QString answer = s("<ul><li>one</li><li>two</li></ul><p>x <b>y</b></p>");
    for (qsizetype cut = 0; cut <= answer.size(); ++cut)
        model.setValue(answer.left(cut));
    // The finished text is well formed, so ending the stream must not log anything either.
    model.setIsPartial(false);
    QVERIFY2(logger->lines().isEmpty(), qPrintable(logger->lines().value(0).message));

    model.setValue(s("<B>x</B>"));
    QVERIFY(!logger->lines().isEmpty());
    QCOMPARE(logger->lines().first().message, s("Unknown tag B"));
    QCOMPARE(logger->lines().first().level, Kestrin::LogLevel::error);
    QCOMPARE(logger->lines().first().category, s("orivex.typemapping"));
}

// Swaps the entity table for unusable files and checks that parsing and decoding still return
// text. The path belongs to the whole process and is set back before the end.
void RichTextTest::unreadableEntityTable() {
    QTemporaryDir dir;
    const QString path = dir.filePath(s("entities.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();
    HTMLEntities::setResourcePathForTesting(path);
    auto logger = std::make_shared<Kestrin::MemoryLogger>();
    const auto chunks = RichTextParser(logger).parse(s("<b>a &amp; b</b>"), true, 16.0);
    // When the table cannot be read, the markup comes back whole as one text, tags included, and
    // without the marker although the parse is partial.
    QCOMPARE(dump(chunks), s("\"<b>a &amp; b</b>\""));
    // The failure is reported once, and no further lines about tags follow.
    QCOMPARE(logger->lines().size(), 1);
    QVERIFY(logger->lines().first().message.contains(s("not valid JSON")));
    // No "&": the table is never needed.
    QCOMPARE(parsed(s("<b>x</b>")), s("\"x\""));

    // A table of the wrong shape decodes nothing and throws nothing.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Valid JSON this time, but the entry is a number and offers no characters to decode to.
    file.write("{\"&amp;\": 1}");
    file.close();
    // Set again although the path is the same, since the file behind it now has other contents.
    HTMLEntities::setResourcePathForTesting(path);
    QCOMPARE(HTMLEntities::decode(s("a &amp; b")), s("a &amp; b"));

    // Back to the table in the resources. The rows of copyText, which runs next, contain entities
    // and need it.
    HTMLEntities::setResourcePathForTesting(s(":/richtext/entities.json"));
    QCOMPARE(HTMLEntities::decode(s("a &amp; b")), s("a & b"));
    const auto table = HTMLEntities::loadEntities();
    QVERIFY(table);
    QVERIFY(table->size() > 2000);
}

// Rows for the text that is copied. A table is summed up by its number of rows, an image by its
// source, and list numbers are left out.
void RichTextTest::copyText_data() {
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("expected");
    QTest::newRow("table rows") << s("<table><tr><td>1</td></tr><tr><td>2</td></tr></table>after")
                                << s("<table: 2 rows>after");
    QTest::newRow("image source") << s("see<img src='a.png'>") << s("seea.png");
    // Nothing is put between the items, so their words join directly.
    QTest::newRow("list numbers dropped") << s("<ol><li>one</li><li>two</li></ol>") << s("onetwo");
    QTest::newRow("lone angle") << s("a < b") << s("a < b");
    QTest::newRow("entities") << s("<p>Fish &amp; <b>chips</b> &lt;3 &#233;</p>")
                              << s("Fish & chips <3 \u00e9");
    // The text in the open row belongs to no cell and is lost, but the row itself is counted.
    QTest::newRow("unclosed table") << s("<table><tr>x") << s("<table: 1 rows>");
}

void RichTextTest::copyText() {
    QFETCH(QString, markup);
    QFETCH(QString, expected);
    // This overload takes markup and parses it itself; streamingPrefixes uses the one that takes
    // chunks.
    QCOMPARE(richTextPlainText(markup), expected);
}

// Rows for looking up a component by its id. The match is exact in case, prefix and surrounding
// spaces, and the numbers fix positions in the enumeration.
void RichTextTest::componentDefinitions_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("index"); // -1: not a definition
    QTest::newRow("richText") << s("marvane/richText") << static_cast<int>(ComponentDefinition::richText);
    QTest::newRow("capital") << s("marvane/RichText") << -1;
    QTest::newRow("bare name") << s("richText") << -1;
    QTest::newRow("leading space") << s(" marvane/richText") << -1;
    QTest::newRow("trailing space") << s("marvane/richText ") << -1;
    // The prefix is part of the id: this component has another one than the rest, and the next row
    // shows that the usual prefix does not find it.
    QTest::newRow("outputObject") << s("es_property_editors/outputObject") << 23;
    QTest::newRow("outputObject wrong prefix") << s("marvane/outputObject") << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("chatReset") << s("marvane/chatReset") << 22;
    QTest::newRow("formLink") << s("marvane/formLink") << 28;
}

void RichTextTest::componentDefinitions() {
    QFETCH(QString, id);
    QFETCH(int, index);
    const auto definition = componentDefinitionFromRawValue(id);
    QCOMPARE(definition ? static_cast<int>(*definition) : -1, index);
    QSet<QString> seen;
    // Goes through every index below the count, so the values have to run from 0 without gaps.
    // Each must have an id of its own that leads back to the same value; a duplicate id would make
    // one of them unreachable.
    for (int i = 0; i < componentDefinitionCount; ++i) {
        const QString raw = rawValue(static_cast<ComponentDefinition>(i));
        QVERIFY(!seen.contains(raw));
        seen.insert(raw);
        QCOMPARE(componentDefinitionFromRawValue(raw), static_cast<ComponentDefinition>(i));
    }
}

// Starts a core application without a GUI, which still provides the event loop that QTRY_COMPARE
// needs. The include below brings in the meta-object code, needed here because the Q_OBJECT class
// is defined in a source file.
QTEST_GUILESS_MAIN(RichTextTest)
#include "tst_richtext.moc"
