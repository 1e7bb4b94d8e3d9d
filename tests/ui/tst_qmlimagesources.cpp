// The kit's QML hands a picture's URL to an image element only through
// SessionImages.source(): a remote (http or https) picture then loads through
// the platform session, never through the QML engine's own network access,
// which takes a compressed transfer cut short for a whole picture. The check
// reads every QML file the view modules ship (their resources) and fails on
// any image source that could be a remote URL given directly.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Whether a '/' at `at` in `code` (read so far) starts a regular expression
// literal rather than a division: it follows an operator, a bracket, a
// separator or `return`, or starts the text.
bool startsRegExp(const QString& code, qsizetype at) {
    qsizetype i = at - 1;
    while (i >= 0 && code.at(i).isSpace())
        --i;
    if (i < 0)
        return true;
    if (QStringLiteral("(,=:[!&|?{};+-*%~^<>").contains(code.at(i)))
        return true;
    return QStringView(code).left(i + 1).endsWith(u"return");
}

// `qml` with its comments blanked and the inside of every string and regular
// expression literal replaced by 'x', at the same positions and with the same
// line breaks: what is left to search is code.
QString codeOf(const QString& qml) {
    QString code = qml;
    enum class State { code, lineComment, blockComment, string, regExp } state = State::code;
    QChar quote;
    bool inClass = false;
    // A backslash and the character it escapes (not a line break) are masked.
    const auto maskEscape = [&](qsizetype& i) {
        code[i] = u'x';
        if (i + 1 < qml.size() && qml.at(i + 1) != u'\n')
            code[++i] = u'x';
    };
    for (qsizetype i = 0; i < qml.size(); ++i) {
        const QChar c = qml.at(i);
        const QChar next = i + 1 < qml.size() ? qml.at(i + 1) : QChar();
        switch (state) {
        case State::code:
            if (c == u'/' && next == u'/') {
                state = State::lineComment;
                code[i] = u' ';
            } else if (c == u'/' && next == u'*') {
                state = State::blockComment;
                code[i] = code[i + 1] = u' ';
                ++i;
            } else if (c == u'/' && startsRegExp(code, i)) {
                state = State::regExp;
                inClass = false;
            } else if (c == u'"' || c == u'\'' || c == u'`') {
                state = State::string;
                quote = c;
            }
            break;
        case State::regExp:
            if (c == u'\\') {
                maskEscape(i);
            } else if (c == u'[') {
                inClass = true;
                code[i] = u'x';
            } else if (c == u']') {
                inClass = false;
                code[i] = u'x';
            } else if ((c == u'/' && !inClass) || c == u'\n') {
                state = State::code;
            } else {
                code[i] = u'x';
            }
            break;
        case State::lineComment:
            if (c == u'\n')
                state = State::code;
            else
                code[i] = u' ';
            break;
        case State::blockComment:
            if (c == u'*' && next == u'/') {
                code[i] = code[i + 1] = u' ';
                ++i;
                state = State::code;
            } else if (c != u'\n') {
                code[i] = u' ';
            }
            break;
        case State::string:
            if (c == u'\\') {
                maskEscape(i);
            } else if (c == quote || (c == u'\n' && quote != u'`')) {
                // A plain string ends with its line at the latest.
                state = State::code;
            } else if (c != u'\n') {
                code[i] = u'x';
            }
            break;
        }
    }
    return code;
}

int lineAt(const QString& text, qsizetype position) {
    return int(QStringView(text).left(position).count(u'\n')) + 1;
}

// Index of the bracket closing the one at `open` in `code`, or -1.
qsizetype closing(const QString& code, qsizetype open, QChar opening, QChar closer) {
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        if (code.at(i) == opening)
            ++depth;
        else if (code.at(i) == closer && --depth == 0)
            return i;
    }
    return -1;
}

// Whether the value ends at `from`: the rest of its line holds nothing but an
// optional ';' and the end of the element.
bool lineEndsAt(const QString& code, qsizetype from) {
    qsizetype end = code.indexOf(u'\n', from);
    if (end < 0)
        end = code.size();
    QString rest = code.mid(from, end - from).trimmed();
    if (rest.startsWith(u';'))
        rest = rest.mid(1).trimmed();
    return rest.isEmpty() || rest.startsWith(u'}');
}

struct Scan {
    int images = 0; // image elements found
    QStringList faults;
};

// Checks the value of an image source binding that starts at `at`: either a
// string literal that is not a remote address, or one call of
// SessionImages.source() and nothing else.
void checkSourceValue(const QString& qml, const QString& code, qsizetype at, const QString& where,
                      QStringList& faults) {
    qsizetype start = at;
    while (start < code.size() && (code.at(start) == u' ' || code.at(start) == u'\t'))
        ++start;
    static const QRegularExpression remote(u"^\\s*(https?:|//)"_s, QRegularExpression::CaseInsensitiveOption);
    static const QString call = u"SessionImages.source("_s;
    const QChar first = start < code.size() ? code.at(start) : QChar();
    if (first == u'"' || first == u'\'') {
        const qsizetype end = code.indexOf(first, start + 1);
        if (end < 0 || !lineEndsAt(code, end + 1)) {
            faults << where + u": an image source that is more than a literal, not SessionImages.source()"_s;
            return;
        }
        if (remote.match(qml.mid(start + 1, end - start - 1)).hasMatch())
            faults << where + u": a remote address given to an image directly"_s;
        return;
    }
    if (QStringView(code).mid(start).startsWith(call)) {
        const qsizetype end = closing(code, start + call.size() - 1, u'(', u')');
        if (end >= 0 && lineEndsAt(code, end + 1))
            return;
    }
    faults << where + u": an image source that does not go through SessionImages.source()"_s;
}

// Every image element of one QML text (Image, AnimatedImage, BorderImage) and
// every control icon: how each gets its source.
Scan scanQml(const QString& qml, const QString& file) {
    Scan scan;
    const QString code = codeOf(qml);
    static const QRegularExpression element(u"(?<![\\w.])(Image|AnimatedImage|BorderImage)\\s*\\{"_s);
    static const QRegularExpression binding(u"(?<![\\w.])source\\s*:"_s);
    static const QRegularExpression idBinding(u"(?<![\\w.])id\\s*:\\s*(\\w+)"_s);
    for (auto it = element.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        ++scan.images;
        const qsizetype open = match.capturedEnd() - 1;
        const qsizetype end = closing(code, open, u'{', u'}');
        if (end < 0) {
            scan.faults << u"%1:%2: an unclosed %3"_s.arg(file).arg(lineAt(qml, open)).arg(match.captured(1));
            continue;
        }
        // The element's own bindings: those at its first level of braces.
        QString ownLevel = code.mid(open + 1, end - open - 1);
        for (qsizetype i = 0, depth = 0; i < ownLevel.size(); ++i) {
            const QChar c = ownLevel.at(i);
            if (c == u'{')
                ++depth;
            if (depth > 0 && c != u'\n')
                ownLevel[i] = u' ';
            if (c == u'}')
                --depth;
        }
        for (auto bindings = binding.globalMatch(ownLevel); bindings.hasNext();) {
            const QRegularExpressionMatch source = bindings.next();
            const qsizetype at = open + 1 + source.capturedEnd();
            checkSourceValue(qml, code, at, u"%1:%2"_s.arg(file).arg(lineAt(qml, at)), scan.faults);
        }
        // A script that sets the element's source by its id.
        const QRegularExpressionMatch id = idBinding.match(ownLevel);
        if (id.hasMatch()) {
            const QRegularExpression assignment(u"(?<![\\w.])"_s +
                                                QRegularExpression::escape(id.captured(1)) +
                                                u"\\s*\\.\\s*source\\s*=(?!=)"_s);
            for (auto sets = assignment.globalMatch(code); sets.hasNext();) {
                const QRegularExpressionMatch set = sets.next();
                scan.faults << u"%1:%2: a script sets an image's source"_s.arg(file).arg(
                    lineAt(qml, set.capturedStart()));
            }
        }
    }
    static const QRegularExpression icon(u"(?<![\\w.])icon\\s*\\.\\s*source\\s*:"_s);
    for (auto it = icon.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        checkSourceValue(qml, code, match.capturedEnd(),
                         u"%1:%2"_s.arg(file).arg(lineAt(qml, match.capturedEnd())), scan.faults);
    }
    return scan;
}

} // namespace

class TestQmlImageSources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkFindsEveryDirectSource_data();
    void checkFindsEveryDirectSource();
    void kitQmlGivesNoImageARemoteUrlDirectly();
};

// The check itself: what it must catch and what it must let pass.
void TestQmlImageSources::checkFindsEveryDirectSource_data() {
    QTest::addColumn<QString>("qml");
    QTest::addColumn<int>("faults");
    QTest::newRow("a property") << u"Image { source: root.url }"_s << 1;
    QTest::newRow("through the session") << u"Image { source: SessionImages.source(root.url) }"_s << 0;
    QTest::newRow("a resource") << u"Image { source: \"qrc:/a.png\" }"_s << 0;
    QTest::newRow("no picture") << u"Image { source: '' }"_s << 0;
    QTest::newRow("a remote literal") << u"Image { source: \"https://a.test/x.png\" }"_s << 1;
    QTest::newRow("a remote literal, upper case") << u"Image { source: 'HTTP://a.test/x.png' }"_s << 1;
    QTest::newRow("an animated image") << u"AnimatedImage { source: url }"_s << 1;
    QTest::newRow("a border image") << u"BorderImage { source: url }"_s << 1;
    QTest::newRow("an async image is no image element") << u"OrivexAsyncImage { url: u }"_s << 0;
    QTest::newRow("source size") << u"Image {\n sourceSize.width: 4\n source: SessionImages.source(u)\n}"_s
                                 << 0;
    QTest::newRow("a comment") << u"Image {\n // source: root.url\n source: SessionImages.source(u)\n}"_s
                               << 0;
    QTest::newRow("a choice around the call") << u"Image { source: c ? SessionImages.source(u) : v }"_s << 1;
    QTest::newRow("more after the call") << u"Image { source: SessionImages.source(u) + v\n}"_s << 1;
    QTest::newRow("a literal and more") << u"Image { source: \"qrc:/a\" + v\n}"_s << 1;
    QTest::newRow("a nested image") << u"Image {\n source: SessionImages.source(u)\n Image { source: v }\n}"_s
                                    << 1;
    QTest::newRow("an object literal") << u"Item { property var m: ({ source: u }) }"_s << 0;
    QTest::newRow("another element's source")
        << u"Image {\n source: ''\n Loader { source: \"A.qml\" }\n}"_s << 0;
    QTest::newRow("in a string") << u"Text { text: \"Image { source: u }\" }"_s << 0;
    QTest::newRow("set by a script")
        << u"Image {\n id: pic\n source: SessionImages.source(u)\n}\nfunction f() { pic.source = u }"_s << 1;
    QTest::newRow("compared by a script")
        << u"Image {\n id: pic\n source: ''\n}\nfunction f() { return pic.source == u }"_s << 0;
    QTest::newRow("a control's icon") << u"Button { icon.source: root.url }"_s << 1;
    QTest::newRow("a control's icon through the session")
        << u"Button { icon.source: SessionImages.source(root.url) }"_s << 0;
    QTest::newRow("after a regular expression with a quote")
        << u"Item {\n function f(t) { return t.replace(/\"/g, \"&quot;\") }\n Image { source: u }\n}"_s << 1;
    QTest::newRow("a division") << u"Image {\n width: a / 2\n source: SessionImages.source(u) // b / c\n}"_s
                                << 0;
    QTest::newRow("a multi-line choice")
        << u"Image {\n source: String(u) !== \"\" ? u\n      : \"qrc:/a.png\"\n}"_s << 1;
}

void TestQmlImageSources::checkFindsEveryDirectSource() {
    QFETCH(QString, qml);
    QFETCH(int, faults);
    const Scan scan = scanQml(qml, u"test.qml"_s);
    QVERIFY2(scan.faults.size() == faults, qPrintable(scan.faults.join(u'\n')));
}

void TestQmlImageSources::kitQmlGivesNoImageARemoteUrlDirectly() {
    int files = 0;
    int images = 0;
    QStringList faults;
    QDirIterator it(u":/Orivex"_s, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const Scan scan = scanQml(QString::fromUtf8(file.readAll()), path);
        ++files;
        images += scan.images;
        faults += scan.faults;
    }
    qInfo("%d QML files, %d image elements", files, images);
    for (const QString& fault : std::as_const(faults))
        qWarning().noquote() << fault;
    // Every view module is read: the message rows, the media views and the
    // components all show pictures.
    QVERIFY2(files > 100, qPrintable(QString::number(files)));
    QVERIFY2(images >= 11, qPrintable(QString::number(images)));
    QVERIFY2(faults.isEmpty(),
             qPrintable(u"%1 image sources given directly (listed above)"_s.arg(faults.size())));
}

QTEST_GUILESS_MAIN(TestQmlImageSources)
#include "tst_qmlimagesources.moc"
