/*
 * Checks how links are found in a QTextDocument and where the box of each link's first line lies,
 * first on plain documents and then through Qt Quick items. HTML or Markdown goes in, textLinks()
 * gives character ranges, and firstLineBox() turns a range into a rectangle that is compared with
 * what Qt's own layout reports. The item tests build Text and TextEdit from QML strings and ask a
 * TextLinks object for the same facts in item coordinates. The last test uses a window to follow
 * which item had the keyboard before.
 */
#include "theme/TextLinks.h"

#include <QAbstractTextDocumentLayout>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

// Positions count through the whole document and end is exclusive: for "one" directly followed by
// "two", 0 to 3 gives "one" and 3 to 6 gives "two". An empty range gives an empty string.
QString charactersOf(const QTextDocument& document, int start, int end) {
    QString characters;
    for (int position = start; position < end; ++position)
        characters += document.characterAt(position);
    return characters;
}

// Each link as "target: its characters".
QStringList described(const QTextDocument& document, const QList<TextLink>& links) {
    QStringList found;
    for (const TextLink& link : links)
        found.append(link.link + QStringLiteral(": ") + charactersOf(document, link.start, link.end));
    return found;
}

void fill(QTextDocument& document, const QString& source, bool markdown) {
    if (markdown)
        document.setMarkdown(source);
    else
        document.setHtml(source);
}

// linkAt is called by name because Text's C++ class is not public. The point is in the item's
// coordinates, padding included; off a link the result is an empty string.
QString linkAt(QQuickItem* text, QPointF point) {
    QString link;
    QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, point.x()),
                              Q_ARG(qreal, point.y()));
    return link;
}

// Five links with five different targets, so a result can be told by its target alone. The second
// has bold text in its middle, which splits it into pieces of different format that still have to
// count as one link. The fifth is long enough to wrap at a width of 240.
const QString mixed = QStringLiteral(
    "<p>See <a href=\"https://a.test/\">the plan</a> and <a href=\"https://b.test/\">the <b>signed</b> "
    "quote</a>.</p><ul><li><a href=\"https://c.test/\">Contacts</a></li></ul>"
    "<table border=\"1\"><tr><td>Cell</td><td><a href=\"https://d.test/\">Deal</a></td></tr></table>"
    "<p>Read <a href=\"https://e.test/\">the renewal terms of every account that renews this quarter, with "
    "the quotes sent so far</a> now.</p>");

} // namespace

class TestTextLinks : public QObject {
    Q_OBJECT

private:
    QQmlEngine m_engine;

    // The text is set after creation, when the width, format and wrapping from the QML string are
    // already in place, and so needs no escaping for QML. The caller owns the item, which has
    // neither parent nor window. If the QML fails to compile, the errors are logged and the result
    // is null, so callers check it first.
    std::unique_ptr<QQuickItem> make(const QByteArray& qml, const QString& text) {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\n" + qml, QUrl());
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
        if (!item)
            qWarning() << component.errors();
        else
            item->setProperty("text", text);
        return item;
    }

private Q_SLOTS:
    // These rows also serve firstLineBoxes(), which reads only source and markdown; a renamed
    // column has to be changed in both slots.
    void linksOfADocument_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("markdown");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("reading order through a list and a table")
            << mixed << false
            << QStringList{u"https://a.test/: the plan"_s, u"https://b.test/: the signed quote"_s,
                           u"https://c.test/: Contacts"_s, u"https://d.test/: Deal"_s,
                           u"https://e.test/: the renewal terms of every account that renews this quarter, "
                           u"with the quotes sent so far"_s};
        // No character lies between the two ranges, 0 to 3 and 3 to 6, so only the change of
        // target parts them.
        QTest::newRow("two links side by side") << u"<p><a href=\"a\">one</a><a href=\"b\">two</a></p>"_s
                                                << false << QStringList{u"a: one"_s, u"b: two"_s};
        QTest::newRow("one target twice in a paragraph")
            << u"<p><a href=\"a\">one</a> and <a href=\"a\">two</a></p>"_s << false
            << QStringList{u"a: one"_s, u"a: two"_s};
        // The ranges are 0 to 7 and 8 to 15: just the paragraph separator at position 7 lies
        // between them, and the equal target must not join them.
        QTest::newRow("one target in two paragraphs, one under the other")
            << u"<p><a href=\"a\">Pricing</a></p><p><a href=\"a\">Pricing</a></p>"_s << false
            << QStringList{u"a: Pricing"_s, u"a: Pricing"_s};
        // An anchor with a name but no href has an anchor format in Qt too, so being an anchor is
        // not enough to be a link.
        QTest::newRow("a named place is no link")
            << u"<p><a name=\"top\">Top</a> and <a href=\"a\">one</a></p>"_s << false
            << QStringList{u"a: one"_s};
        QTest::newRow("no link") << u"<p>Plain <b>text</b></p>"_s << false << QStringList{};
        QTest::newRow("Markdown")
            << u"Read [the plan](https://a.test/) and **[the quote](https://b.test/)**.\n\n- [Contacts](https://c.test/)"_s
            << true
            << QStringList{u"https://a.test/: the plan"_s, u"https://b.test/: the quote"_s,
                           u"https://c.test/: Contacts"_s};
    }

    void linksOfADocument() {
        QFETCH(QString, source);
        QFETCH(bool, markdown);
        QFETCH(QStringList, links);
        QTextDocument document;
        fill(document, source, markdown);
        QCOMPARE(described(document, textLinks(document)), links);
    }

    // Every link's box lies on the line of its first character, as high as
    // that line, and the link is what the document has at its middle.
    void firstLineBoxes_data() { linksOfADocument_data(); }
    void firstLineBoxes() {
        QFETCH(QString, source);
        QFETCH(bool, markdown);
        QTextDocument document;
        fill(document, source, markdown);
        document.setTextWidth(240);
        for (const TextLink& link : textLinks(document)) {
            const QRectF box = firstLineBox(document, link.start, link.end);
            QVERIFY2(box.width() > 4, qPrintable(link.link));
            QCOMPARE(document.documentLayout()->anchorAt(box.center()), link.link);
            const QTextBlock block = document.findBlock(link.start);
            // lineForTextPosition() counts from the start of the block, while link.start counts
            // from the start of the document. In the row with two paragraphs the second link
            // starts at 8 in a block that starts at 8, so this asks for position 0.
            const QTextLine line = block.layout()->lineForTextPosition(link.start - block.position());
            QCOMPARE(box.height(), line.height());
            // line.y() is relative to the block; adding the block's top brings it into document
            // coordinates, in which firstLineBox() answers.
            QCOMPARE(box.top(), document.documentLayout()->blockBoundingRect(block).top() + line.y());
        }
    }

    void aLinkThatWrapsIsBoxedOnItsFirstLine() {
        QTextDocument document;
        document.setHtml(mixed);
        document.setTextWidth(240);
        const TextLink wrapping = textLinks(document).last();
        const QTextBlock block = document.findBlock(wrapping.start);
        QTextLayout* lines = block.layout();
        const QRectF blockBox = document.documentLayout()->blockBoundingRect(block);
        // The fixture's link reaches the next line.
        QVERIFY(lines->lineCount() > 1);
        QCOMPARE(
            document.documentLayout()->anchorAt(blockBox.topLeft() + QPointF(4, lines->lineAt(1).y() + 4)),
            wrapping.link);
        const QRectF box = firstLineBox(document, wrapping.start, wrapping.end);
        const QTextLine first = lines->lineAt(0);
        QCOMPARE(box.top(), blockBox.top() + first.y());
        QCOMPARE(box.height(), first.height());
        // The right edge stops where the first line's text ends, not at the text width of 240. The
        // half pixel allows for rounding.
        QVERIFY(box.right() <= blockBox.left() + first.x() + first.naturalTextWidth() + 0.5);
        QCOMPARE(firstLineBox(document, wrapping.start, wrapping.start), QRectF());
    }

    // A Text's links are read from the document it laid its text out in; a
    // document laid out like it (the way for a Text that keeps none) finds
    // the same links in the same places.
    void aTextIsReadFromItsOwnLayout_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("text");
        QTest::newRow("rich text")
            << QByteArray(
                   "Text { width: 240; textFormat: Text.RichText; wrapMode: Text.Wrap; font.pixelSize: 16 }")
            << mixed;
        // Padding leaves 300 - 10 - 30 = 260 for the text. The second document has to take over
        // that width as well as the font and the wrap mode, or its lines break elsewhere and the
        // boxes differ.
        QTest::newRow("padded, larger font, wrapped anywhere")
            << QByteArray("Text { width: 300; leftPadding: 10; rightPadding: 30; topPadding: 12; "
                          "textFormat: Text.RichText; wrapMode: Text.WrapAnywhere; font.pixelSize: 22 }")
            << mixed;
        QTest::newRow("Markdown")
            << QByteArray("Text { width: 200; textFormat: Text.MarkdownText; wrapMode: Text.Wrap }")
            << u"Read [the renewal terms of this quarter](https://a.test/) and [b](https://b.test/)."_s;
    }

    void aTextIsReadFromItsOwnLayout() {
        QFETCH(QByteArray, qml);
        QFETCH(QString, text);
        const auto item = make(qml, text);
        QVERIFY(item);
        QTextDocument* own = laidOutDocument(item.get());
        QVERIFY(own);
        // The parent shows that this is the item's own document and not a copy; it is destroyed
        // with the item.
        QCOMPARE(own->parent(), item.get());
        const auto replica = layOutLike(item.get());
        const QList<TextLink> links = textLinks(*own);
        // Guards the loop below: without links it would compare nothing and still pass.
        QVERIFY(links.size() >= 2);
        QCOMPARE(textLinks(*replica), links);
        for (const TextLink& link : links)
            QCOMPARE(firstLineBox(*replica, link.start, link.end), firstLineBox(*own, link.start, link.end));
    }

    void aTextEditIsReadFromItsDocument() {
        const auto item =
            make("TextEdit { width: 240; textFormat: TextEdit.RichText; readOnly: true }", mixed);
        QVERIFY(item);
        auto* document = qobject_cast<QQuickTextDocument*>(item->property("textDocument").value<QObject*>());
        QVERIFY(document);
        QCOMPARE(laidOutDocument(item.get()), document->textDocument());
    }

    // What QML is given: each link once with its characters, and the box of
    // its first line where the text draws it (padding, vertical alignment):
    // a Text finds the link at the box's middle; a text edit places the
    // link's first character at the box's top left.
    void boxesInTheTextsCoordinates_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::newRow("Text") << QByteArray(
            "Text { width: 240; textFormat: Text.RichText; wrapMode: Text.Wrap }");
        // The height of 600 leaves free space around the text, so the alignment moves it down; a
        // box that left out this shift would miss the link.
        QTest::newRow("Text, padded and centred") << QByteArray(
            "Text { width: 300; height: 600; leftPadding: 14; rightPadding: 40; topPadding: 18; "
            "bottomPadding: 6; verticalAlignment: Text.AlignVCenter; textFormat: Text.RichText; "
            "wrapMode: Text.Wrap }");
        QTest::newRow("Text, at the bottom") << QByteArray(
            "Text { width: 300; height: 600; topPadding: 8; verticalAlignment: Text.AlignBottom; "
            "textFormat: Text.RichText; wrapMode: Text.Wrap }");
        QTest::newRow("TextEdit") << QByteArray("TextEdit { width: 240; textFormat: TextEdit.RichText; "
                                                "wrapMode: TextEdit.Wrap; readOnly: true }");
        QTest::newRow("TextEdit, padded and centred") << QByteArray(
            "TextEdit { width: 300; height: 600; leftPadding: 14; rightPadding: 40; topPadding: 18; "
            "verticalAlignment: TextEdit.AlignVCenter; textFormat: TextEdit.RichText; "
            "wrapMode: TextEdit.Wrap; readOnly: true }");
    }

    void boxesInTheTextsCoordinates() {
        QFETCH(QByteArray, qml);
        const auto item = make(qml, mixed);
        QVERIFY(item);
        const bool edit = item->property("textDocument").isValid();
        TextLinks links;
        const QVariantList found = links.of(item.get());
        QStringList names;
        for (const QVariant& entry : found) {
            const QVariantMap link = entry.toMap();
            const QString name = link.value(u"link"_s).toString();
            names.append(name);
            const int start = link.value(u"start"_s).toInt();
            const int end = link.value(u"end"_s).toInt();
            const QRectF box = links.box(item.get(), start, end);
            QVERIFY2(box.width() > 4 && box.height() > 8 && box.height() < 30, qPrintable(name));
            if (edit) {
                QRectF first;
                QMetaObject::invokeMethod(item.get(), "positionToRectangle", Q_RETURN_ARG(QRectF, first),
                                          Q_ARG(int, start));
                QRectF after;
                QMetaObject::invokeMethod(item.get(), "positionToRectangle", Q_RETURN_ARG(QRectF, after),
                                          Q_ARG(int, end));
                QCOMPARE(box.topLeft(), first.topLeft());
                QCOMPARE(box.height(), first.height());
                // positionToRectangle gives the cursor's rectangle. If the link ends on the line
                // it starts on, the cursor after its last character marks the right edge; if it
                // wraps, that cursor is on a lower line and says nothing about the first.
                if (after.top() == first.top())
                    QCOMPARE(box.right(), after.left());
            } else {
                QCOMPARE(linkAt(item.get(), box.center()), name);
                // Nothing of the link above its box: the box is on its first
                // line.
                QVERIFY(linkAt(item.get(), box.center() - QPointF(0, box.height())) != name);
            }
        }
        QCOMPARE(names, (QStringList{u"https://a.test/"_s, u"https://b.test/"_s, u"https://c.test/"_s,
                                     u"https://d.test/"_s, u"https://e.test/"_s}));
        QCOMPARE(links.of(nullptr), QVariantList());
        QCOMPARE(links.box(nullptr, 0, 4), QRectF());
    }

    // The item that had the keyboard before, in a followed window: also
    // when asked as the item's own focus changes (before the window tells
    // of its new focus item), none when the keyboard came from nowhere, and
    // none once that item is gone.
    void cameFromTheItemThatHadTheKeyboard() {
        QQuickWindow window;
        window.resize(200, 200);
        auto* first = new QQuickItem(window.contentItem());
        auto* second = new QQuickItem(window.contentItem());
        auto* third = new QQuickItem(window.contentItem());
        window.show();
        // Items get active focus only while their window has it, so the test waits for the window
        // before moving focus between items.
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        TextLinks links;
        // Before follow() there is nothing to answer from, even though this item already has the
        // keyboard.
        first->forceActiveFocus();
        QCOMPARE(links.cameFrom(second), nullptr);
        QVERIFY(!links.follow(nullptr));
        QVERIFY(links.follow(&window));
        QVERIFY(links.follow(&window));

        QQuickItem* askedOnArrival = nullptr;
        // This runs inside the focus change itself. The signal also fires when the item loses the
        // keyboard, and those calls are left out so that the recorded answer stays that of the
        // last arrival.
        connect(second, &QQuickItem::activeFocusChanged, this, [&] {
            if (second->hasActiveFocus())
                askedOnArrival = links.cameFrom(second);
        });
        second->forceActiveFocus();
        // The first item got the keyboard before the window was followed and no change has been
        // seen since, so follow() has to start from the item that has the focus at that time.
        QCOMPARE(askedOnArrival, first);
        QCOMPARE(links.cameFrom(second), first);
        third->forceActiveFocus();
        QCOMPARE(links.cameFrom(third), second);
        second->forceActiveFocus();
        QCOMPARE(askedOnArrival, third);

        // Another window with the keyboard: back from it, the keyboard came
        // from no item of this one.
        window.contentItem()->setFocus(false);
        // Up to here the answer for this item was the third one. That answer must be dropped now,
        // and the item must not be named as its own predecessor.
        second->forceActiveFocus();
        QCOMPARE(links.cameFrom(second), nullptr);

        // This makes the second item the one before the third; deleting it must then lead to a
        // null answer instead of a dangling pointer.
        third->forceActiveFocus();
        delete second;
        QCOMPARE(links.cameFrom(third), nullptr);
        QCOMPARE(links.cameFrom(nullptr), nullptr);
        QQuickItem outside;
        QCOMPARE(links.cameFrom(&outside), nullptr);
    }
};

QTEST_MAIN(TestTextLinks)
#include "tst_textlinks.moc"
