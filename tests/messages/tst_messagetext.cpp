/*
 * Checks the two text steps of MessageText: turning HTML anchors into Markdown links, and
 * rendering Markdown to HTML. The anchor conversion is tested twice, against a table of written
 * results and against a slow regular-expression version run on random texts, so that version
 * defines what counts as an anchor. The rendering tests look at link colour, at which images
 * survive, and at one paragraph too costly to parse. They search the resulting HTML for pieces
 * instead of comparing it whole.
 */
#include "messages/MessageText.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

// The conversion written the direct way, with the anchor pattern as a regular
// expression and the matches replaced from the last: the reference the
// single-pass conversion must agree with.
QString convertedTheDirectWay(const QString& text) {
    // The address runs to the first quote of either kind, and the text is matched lazily, so it
    // ends at the first close. No space is allowed around the equals sign. Letter case is ignored
    // and the text may span lines.
    const QRegularExpression anchor(uR"(<a\s+href=['"]([^'"]*)['"][^>]*>(.*?)</a>)"_s,
                                    QRegularExpression::CaseInsensitiveOption |
                                        QRegularExpression::DotMatchesEverythingOption);
    QList<QRegularExpressionMatch> matches;
    for (auto it = anchor.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    QString result = text;
    // Each replacement changes the length: "<a href='x'>y</a>" has 17 characters and "[y](x)" has
    // 6. Going from the front would leave the positions of later matches 11 too high; from the
    // back they stay right.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it)
        result.replace(it->capturedStart(0), it->capturedLength(0),
                       u"["_s + it->captured(2) + u"]("_s + it->captured(1) + u")"_s);
    return result;
}

} // namespace

class TestMessageText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void htmlAnchorsBecomeMarkdownLinks_data();
    void htmlAnchorsBecomeMarkdownLinks();
    void htmlAnchorsAgreeWithThePattern();
    void linksColouredAndForeignImagesRemoved();
    void pathologicalMarkdownShownAsText();
};

// Many rows are near misses that must come out unchanged, as a converter looser than the pattern
// would alter them.
void TestMessageText::htmlAnchorsBecomeMarkdownLinks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("attributes after the address dropped")
        << u"Read <a href=\"/help\" class=\"x\">Help</a> now"_s << u"Read [Help](/help) now"_s;
    QTest::newRow("any letter case, text over lines")
        << u"<A HREF='a'>A</A> and <a href=\"b\">two\nlines</a>"_s << u"[A](a) and [two\nlines](b)"_s;
    QTest::newRow("no anchor") << u"plain"_s << u"plain"_s;
    QTest::newRow("unclosed anchor left as it is") << u"<a href='x'>y"_s << u"<a href='x'>y"_s;
    // The first opening tag claims everything up to the first close, so the second tag ends up
    // inside the link text as plain characters.
    QTest::newRow("unclosed anchors, then a closed one")
        << u"<a href='x'>y<a href='x'>y</a>!"_s << u"[y<a href='x'>y](x)!"_s;
    QTest::newRow("nested anchor ends at the first close")
        << u"<a href='o'>out <a href='i'>in</a> tail</a>"_s << u"[out <a href='i'>in](o) tail</a>"_s;
    QTest::newRow("mixed quotes end the address at the first quote")
        << u"<a href=\"x'>y</a>"_s << u"[y](x)"_s;
    QTest::newRow("quote inside the address cuts it") << u"<a href=\"it's\">t</a>"_s << u"[t](it)"_s;
    QTest::newRow("unquoted address is no anchor") << u"<a href=x>y</a>"_s << u"<a href=x>y</a>"_s;
    QTest::newRow("space before the equals sign is no anchor")
        << u"<a href = 'x'>y</a>"_s << u"<a href = 'x'>y</a>"_s;
    QTest::newRow("tabs and new lines before href") << u"<a\t\n href=''></a>"_s << u"[]()"_s;
    QTest::newRow("no space after a is no anchor") << u"<ahref='x'>y</a>"_s << u"<ahref='x'>y</a>"_s;
    QTest::newRow("tag without its end") << u"<a href='x' and more"_s << u"<a href='x' and more"_s;
    QTest::newRow("address without its closing quote") << u"<a href='x>y</a>"_s << u"<a href='x>y</a>"_s;
    QTest::newRow("close written in capitals, empty text") << u"<a href=''></A>"_s << u"[]()"_s;
    // "</a " has a space where the ">" should be, so it is no close and becomes the link text.
    QTest::newRow("text that looks like a close") << u"<a href='x'></a </a>"_s << u"[</a ](x)"_s;
    // Each of these characters takes two UTF-16 units in a QString, so a slip in counting
    // positions would split one of them.
    QTest::newRow("characters outside the first plane kept")
        << u"\U0001F600<a href='\U0001F600'>\U0001F600</a>\U0001F600"_s
        << u"\U0001F600[\U0001F600](\U0001F600)\U0001F600"_s;
}

void TestMessageText::htmlAnchorsBecomeMarkdownLinks() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(MessageText::convertHTMLLinksToMarkdown(text), expected);
}

// Random texts built from the pieces of the anchor pattern, against the
// pattern itself.
void TestMessageText::htmlAnchorsAgreeWithThePattern() {
    // Whole tags are mixed with fragments and single characters, so the joined texts often come
    // close to an anchor without being one.
    const QStringList pieces{u"<"_s,     u"<a"_s, u"<A"_s, u" "_s,      u"\n"_s,   u"href="_s,
                             u"HrEf="_s, u"'"_s,  u"\""_s, u">"_s,      u"</a>"_s, u"</A>"_s,
                             u"</"_s,    u"x"_s,  u"a"_s,  u"\u00E9"_s, u"/"_s,    u"="_s};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(2828);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // Gives 0 to 29 pieces, so the empty text is covered too.
        const int count = int(random.bounded(30));
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(pieces.size()));
        const QString expected = convertedTheDirectWay(text);
        // QCOMPARE prints only the two results, so the input that led to them is logged first.
        if (MessageText::convertHTMLLinksToMarkdown(text) != expected)
            qWarning() << "text" << text;
        QCOMPARE(MessageText::convertHTMLLinksToMarkdown(text), expected);
    }
}

// Anchors and images interleaved in one paragraph: every anchor takes the
// colour, every foreign image goes, the kit's own stays, the text between them
// stays in place.
void TestMessageText::linksColouredAndForeignImagesRemoved() {
    QString markdown;
    // arg() fills all four %1 places with the same number, which ties each anchor and foreign
    // image to its own word.
    for (int i = 0; i < 40; ++i)
        markdown += u"w%1 [l%1](https://a.example/%1) ![f](https://evil.example/%1.png) "
                    u"![k](qrc:/orivex/k.png) "_s.arg(i);
    const QString html = MessageText::renderMarkdown(markdown, u"#123456"_s);
    QCOMPARE(html.count(u"<a href="_s), 40);
    QCOMPARE(html.count(u"color:#123456;"_s), 40);
    QVERIFY(!html.contains(u"evil.example"_s));
    QCOMPARE(html.count(u"qrc:/orivex/k.png"_s), 40);
    // Two spaces stand between the link and the kit's image: the one before and the one after the
    // image that was removed.
    const QRegularExpression order(u"w7 <a href=\"https://a.example/7\"><span[^>]*>l7</span></a>  "
                                   u"<img src=\"qrc:/orivex/k.png\"[^>]*/> w8 "_s);
    QVERIFY2(order.match(html).hasMatch(), qPrintable(html));
}

// One long paragraph of code spans would keep Qt's reader busy for seconds:
// it is shown as the text it is, backticks included.
void TestMessageText::pathologicalMarkdownShownAsText() {
    // The bold intro is a paragraph of its own, so the test can show that only the long one falls
    // back to plain text.
    QString markdown = u"**Intro**\n\n"_s;
    for (int i = 0; i < 16000; ++i)
        markdown += u"`a` "_s;
    const QString html = MessageText::renderMarkdown(markdown, QString());
    // The intro is still rendered: its bold style is there and, as checked below, its asterisks
    // are gone.
    QVERIFY(html.contains(u"font-weight"_s));
    QVERIFY(html.contains(u"`a` `a` `a`"_s));
    QVERIFY(!html.contains(u"Intro**"_s));
}

QTEST_MAIN(TestMessageText)
#include "tst_messagetext.moc"
