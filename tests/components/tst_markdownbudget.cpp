#include "components/MarkdownBudget.h"
#include "components/OrivexMarkdownViewModel.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

QString repeated(const QString& unit, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

constexpr int kFeatures = QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML;

} // namespace

class TestMarkdownBudget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splits_data();
    void splits();
    void restIsPlainText();
    void allMarkdownWhenItFits();
    void bigShapesShownPlainStaySmall_data();
    void bigShapesShownPlainStaySmall();
    void streamingSparkleStaysAGlyph_data();
    void streamingSparkleStaysAGlyph();
};

void TestMarkdownBudget::splits_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<qsizetype>("markdownLength");

    const QString normal = u"# Title\n\nSome *emphasis* and `code`, a [link](https://a.example).\n\n"
                           u"- one\n- two\n\n```\nint x = a[1] * b[2];\n```\n"_s;
    QTest::newRow("an ordinary answer fits") << normal << kMarkdownWorkBudget << normal.size();
    const QString wall = repeated(u"`a` "_s, 4000);
    QTest::newRow("one paragraph of code spans goes whole") << wall << kMarkdownWorkBudget << qsizetype(0);
    QTest::newRow("cut at the paragraph that exceeds")
        << normal + u"\n"_s + wall + u"\n\nafter"_s << kMarkdownWorkBudget << normal.size() + 1;
    // The first block and its blank line: 11 characters, 6 marks (the line
    // ends count), 66; the second block 10 characters, 5 marks, 50 more.
    QTest::newRow("exactly at the budget fits")
        << u"*a* *b* x\n\n*a* *b* x\n"_s << qint64(116) << qsizetype(21);
    QTest::newRow("one over the budget cuts")
        << u"*a* *b* x\n\n*a* *b* x\n"_s << qint64(115) << qsizetype(11);
    const QString code = u"```js\n"_s + repeated(u"a[`*`]\n"_s, 2000) + u"```\n\ntext\n"_s;
    QTest::newRow("fenced code counts its length only") << code << qint64(20000) << code.size();
    const QString tildes = u"~~~~\n"_s + repeated(u"~~~ `a`\n"_s, 2000) + u"~~~~\n"_s;
    QTest::newRow("a shorter fence does not close") << tildes << qint64(20000) << tildes.size();
    const QString notFence = u"``` a ` b\n"_s + repeated(u"`a` "_s, 2000);
    QTest::newRow("backticks after a backtick run make no fence")
        << notFence << qint64(20000) << qsizetype(0);
    const QString lines = repeated(u"a\n"_s, 3000);
    QTest::newRow("line breaks in one paragraph count") << lines << qint64(20000) << qsizetype(0);
    const QString paragraphs = repeated(u"a *b*\n\n"_s, 3000);
    QTest::newRow("many short paragraphs fit") << paragraphs << qint64(100000) << paragraphs.size();
    // Containers a line opens: each costs the line's length, and past the
    // nesting bound the line is no Markdown at all.
    const QString nested = repeated(u"- "_s, 10) + u"x\n"_s;
    QTest::newRow("lists nested on a line within the bound")
        << nested << kMarkdownWorkBudget << nested.size();
    QTest::newRow("lists nested on a line past the bound")
        << u"intro\n\n"_s + repeated(u"- "_s, 33) + u"x\n"_s << kMarkdownWorkBudget << qsizetype(7);
    QTest::newRow("quotes and ordered items nested past the bound")
        << repeated(u"> 1. * "_s, 11) + u"x"_s << kMarkdownWorkBudget << qsizetype(0);
    // 10 lines of 23 characters, 10 containers each: 2300 for nesting, and
    // 230 characters times 10 line ends.
    const QString indented = repeated(repeated(u"- "_s, 10) + u"12\n"_s, 10);
    QTest::newRow("nesting counts per line, within") << indented << qint64(2300 + 2300) << indented.size();
    QTest::newRow("nesting counts per line, over") << indented << qint64(2300 + 2299) << qsizetype(0);
    QTest::newRow("a dash before a letter opens nothing")
        << repeated(u"-c -d "_s, 30) << qint64(180) << qsizetype(180);
}

void TestMarkdownBudget::splits() {
    QFETCH(QString, markdown);
    QFETCH(qint64, budget);
    QFETCH(qsizetype, markdownLength);
    const MarkdownSplit split = splitMarkdownForReader(markdown, budget);
    QCOMPARE(split.markdown.size(), markdownLength);
    QCOMPARE(split.markdown + split.plainText, markdown);
}

void TestMarkdownBudget::restIsPlainText() {
    const QString head = u"**Bold** start\n\n"_s;
    const QString wall = repeated(u"`a` "_s, 5000);
    QTextDocument document;
    const int plainStart = setBoundedMarkdown(document, head + wall, kFeatures);
    // The head is read as Markdown: bold, without its asterisks.
    QCOMPARE(document.begin().text(), u"Bold start"_s);
    QVERIFY(document.begin().begin().fragment().charFormat().fontWeight() > QFont::Normal);
    // The rest is there as written, backticks and all, in plain paragraphs.
    const QTextBlock plain = document.findBlock(plainStart + 1);
    QCOMPARE(plain.text(), wall);
    QVERIFY(!plain.begin().fragment().charFormat().fontFixedPitch());
    QCOMPARE(plain.blockFormat().headingLevel(), 0);
}

void TestMarkdownBudget::allMarkdownWhenItFits() {
    QTextDocument document;
    const int end = setBoundedMarkdown(document, u"Some `code` here"_s, kFeatures);
    QCOMPARE(document.toPlainText(), u"Some code here"_s);
    QCOMPARE(end, document.characterCount() - 1);
}

// Shapes past the budget come out as plain text whose HTML stays within a
// small multiple of the input: a long table (each line would otherwise be a
// paragraph of its own with its styles) and lines of nested lists.
void TestMarkdownBudget::bigShapesShownPlainStaySmall_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("line");
    QTest::newRow("table") << u"| a | b |\n|---|---|\n"_s + repeated(u"| 1 | 2 |\n"_s, 20000)
                           << u"| 1 | 2 |"_s;
    QTest::newRow("nested lists") << repeated(repeated(u"- "_s, 500) + u"x\n"_s, 40)
                                  << repeated(u"- "_s, 500) + u"x"_s;
}

void TestMarkdownBudget::bigShapesShownPlainStaySmall() {
    QFETCH(QString, markdown);
    QFETCH(QString, line);
    const MarkdownSplit split = splitMarkdownForReader(markdown);
    QVERIFY(split.markdown.size() < markdown.size() / 10);
    const QString html = markdownToSafeHtml(markdown, u"#0176d3"_s);
    QVERIFY2(html.size() < 3 * markdown.size(), qPrintable(QString::number(html.size())));
    QTextDocument document;
    setBoundedMarkdown(document, markdown, kFeatures);
    // Line by line as written.
    const QStringList lines = document.toPlainText().split(u'\n');
    QVERIFY(lines.count(line) >= 20);
    QVERIFY(document.blockCount() <= 2 + lines.size() / 100);
}

void TestMarkdownBudget::streamingSparkleStaysAGlyph_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("kept");
    QTest::newRow("read as Markdown") << u"Some **text**"_s << u"Some "_s;
    QTest::newRow("shown plain") << repeated(u"`a` "_s, 5000) << u"`a` `a`"_s;
}

void TestMarkdownBudget::streamingSparkleStaysAGlyph() {
    QFETCH(QString, value);
    QFETCH(QString, kept);
    OrivexMarkdownViewModel model;
    model.setValue(value);
    model.setIsPartialResult(true);
    QVERIFY(model.text().endsWith(u"![image](sparkle_streaming)"_s));
    const QString html = model.html();
    QVERIFY(html.contains(kept));
    QVERIFY(html.contains(QChar(0x2726)));
    QVERIFY(!html.contains(u"sparkle_streaming"_s));
    QCOMPARE(html.count(QChar(0x2726)), 1);
}

QTEST_MAIN(TestMarkdownBudget)
#include "tst_markdownbudget.moc"
