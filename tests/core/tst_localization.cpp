/*
 * Checks the kit's text table, and then scans the kit's sources to see that they use it. A lookup
 * picks a language from a preference list, falls back to English and returns the key itself when
 * there is no text; formatting then fills placeholders in the text found. The source scans rely on
 * that fallback to spot missing keys, and on patterns to spot texts that go around the table. They
 * find the sources relative to the directory named by the ORIVEX_TEST_DATA environment variable.
 * The partial result flag of a component is tested here as well.
 */
#include "core/OriVexLocalization.h"
#include "core/OrivexMessage.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>

using namespace Orivex;

class TestLocalization : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void knownKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("submit") << u"QX_SUBMIT"_qs << u"Submit"_qs;
        QTest::newRow("copy") << u"QX_COPY"_qs << u"Copy"_qs;
        QTest::newRow("no") << u"QX_NO"_qs << u"No"_qs;
        QTest::newRow("email subject") << u"QX_EMAIL_SUBJECT"_qs << u"Subject:"_qs;
        QTest::newRow("email address") << u"QX_EMAIL_ADDRESS"_qs << u"To:"_qs;
    }

    // Asks for each key twice, once with an explicit "en-US" preference and once through
    // localized(), which takes no preference. Both must give the same English text.
    void knownKeys() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(OriVexLocalization::lookup(key, {u"en-US"_qs}), text);
        QCOMPARE(OriVexLocalization::localized(key), text);
    }

    void errorTextsAreDistinctSentences() {
        const QStringList keys{u"QX_ERROR_STREAMING_TIMEOUT"_qs, u"QX_ERROR_UNKNOWN_ADMIN"_qs,
                               u"QX_ERROR_TESSALY_ACCESS"_qs, u"QX_ERROR_SSE"_qs};
        QSet<QString> seen;
        for (const auto& key : keys) {
            const QString text = OriVexLocalization::lookup(key);
            // A lookup that fails returns the key, so a text equal to the key or starting with
            // "QX_" means that the entry is missing.
            QVERIFY2(text != key && !text.startsWith(u"QX_"_qs), qPrintable(key));
            seen.insert(text);
        }
        // The set drops duplicates, so two errors sharing one sentence would leave fewer than four
        // entries.
        QCOMPARE(seen.size(), keys.size());
    }

    // Keys are matched with their case, so "qx_submit" does not find QX_SUBMIT and comes back as
    // given. An empty key gives an empty text.
    void missingKeyFallsBackToKey() {
        QCOMPARE(OriVexLocalization::lookup(u"QX_NOT_A_KEY"_qs), u"QX_NOT_A_KEY"_qs);
        QCOMPARE(OriVexLocalization::lookup(u"qx_submit"_qs), u"qx_submit"_qs);
        QCOMPARE(OriVexLocalization::lookup(QString()), QString());
    }

    // No row names "en" exactly. Each still has to end there, whether the list is empty, names an
    // unknown language, uses an underscore and region as in "en_GB", or has "EN" in capitals after
    // an unknown first choice.
    void languageChoice_data() {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("language");
        QTest::newRow("none") << QStringList{} << u"en"_qs;
        QTest::newRow("unshipped") << QStringList{u"xx-YY"_qs} << u"en"_qs;
        QTest::newRow("region form") << QStringList{u"en_GB"_qs} << u"en"_qs;
        QTest::newRow("later preference") << QStringList{u"zz"_qs, u"EN"_qs} << u"en"_qs;
    }

    void languageChoice() {
        QFETCH(QStringList, preferred);
        QFETCH(QString, language);
        QCOMPARE(OriVexLocalization::chooseLanguage(preferred), language);
        QVERIFY(OriVexLocalization::availableLanguages().contains(u"en"_qs));
        // A lookup given the same preferences must agree with chooseLanguage() and find the
        // English text.
        QCOMPARE(OriVexLocalization::lookup(u"QX_YES"_qs, preferred), u"Yes"_qs);
    }

    // Goes from key to finished text in one call: the entry is looked up first and then its
    // placeholder is filled, with a number such as 255 or a string such as "Ada".
    void formattedTexts() {
        QCOMPARE(OriVexLocalization::localizedStringWithFormat(u"QX_FORM_MAX_LENGTH_ERROR"_qs, 255),
                 u"Enter no more than 255 characters."_qs);
        QCOMPARE(OriVexLocalization::localizedStringWithFormat(u"QX_IS_TYPING"_qs, u"Ada"_qs),
                 u"Ada is typing"_qs);
        QCOMPARE(OriVexLocalization::localizedStringWithFormat(u"QX_CITATIONS_TITLE_COUNT"_qs, 3),
                 u"Sources (3)"_qs);
    }

    void format_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("object") << u"Hi %@!"_qs << QVariantList{u"Bo"_qs} << u"Hi Bo!"_qs;
        QTest::newRow("long long") << u"%lld items"_qs << QVariantList{qint64(12)} << u"12 items"_qs;
        QTest::newRow("percent") << u"100%% of %d"_qs << QVariantList{7} << u"100% of 7"_qs;
        // Positions count from 1, so "%2$@ then %1$@" with a and b takes b first and gives "b then
        // a".
        QTest::newRow("positional") << u"%2$@ then %1$@"_qs << QVariantList{u"a"_qs, u"b"_qs}
                                    << u"b then a"_qs;
        QTest::newRow("precision") << u"%.2f"_qs << QVariantList{3.14159} << u"3.14"_qs;
        // A placeholder with no argument left becomes empty text, while a percent sign that starts
        // no known conversion is copied as it stands, as the next two rows show.
        QTest::newRow("missing argument") << u"[%@]"_qs << QVariantList{} << u"[]"_qs;
        QTest::newRow("unknown conversion kept") << u"50%z"_qs << QVariantList{1} << u"50%z"_qs;
        QTest::newRow("trailing percent") << u"odd %"_qs << QVariantList{} << u"odd %"_qs;
        // Inserted text is not scanned again. An argument that itself contains "%d%@", as a user's
        // text might, comes out literally and consumes no further arguments.
        QTest::newRow("argument text not reformatted") << u"%@"_qs << QVariantList{u"%d%@"_qs} << u"%d%@"_qs;
        // An explicit position far out of range is handled differently from a missing argument:
        // the placeholder stays in the text instead of becoming empty.
        QTest::newRow("huge position ignored") << u"%99999$@"_qs << QVariantList{u"a"_qs} << u"%99999$@"_qs;
    }

    void format() {
        QFETCH(QString, format);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(OriVexLocalization::format(format, arguments), expected);
    }

    // Only a real boolean true sets the flag. QVariant would convert both the text "true" and the
    // number 1 to true, so isPartialResult() has to look at the stored type and not just call
    // toBool().
    void partialResultFlag_data() {
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<bool>("partial");
        QTest::newRow("empty") << QVariantMap{} << false;
        QTest::newRow("true") << QVariantMap{{u"isPartialResult"_qs, true}} << true;
        QTest::newRow("false") << QVariantMap{{u"isPartialResult"_qs, false}} << false;
        QTest::newRow("text true") << QVariantMap{{u"isPartialResult"_qs, u"true"_qs}} << false;
        QTest::newRow("number 1") << QVariantMap{{u"isPartialResult"_qs, 1}} << false;
    }

    void partialResultFlag() {
        QFETCH(QVariantMap, properties);
        QFETCH(bool, partial);
        OrivexComponent component;
        component.properties = properties;
        QCOMPARE(isPartialResult(component), partial);
    }

    // Every key the kit's code asks for must exist in the English table; the
    // sources are scanned so that a new call site cannot ship a raw key.
    void everyKeyUsedInTheKitHasEnglishText() {
        const QString root = qEnvironmentVariable("ORIVEX_TEST_DATA") + u"/../../OrivexSDK"_qs;
        // Finds keys written as a whole literal in single or double quotes, since QML allows both.
        // The captured group is the key without its quotes.
        const QRegularExpression keyPattern(QStringLiteral("[\"'](QX_[A-Z0-9_]+)[\"']"));
        QStringList missing;
        QDirIterator it(root, {u"*.cpp"_qs, u"*.h"_qs, u"*.qml"_qs}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString content = QString::fromUtf8(file.readAll());
            for (auto match = keyPattern.globalMatch(content); match.hasNext();) {
                const QString key = match.next().captured(1);
                // Getting the key back is how lookup() reports that the English table has no
                // entry.
                if (OriVexLocalization::lookup(key, {u"en"_qs}) == key)
                    missing.append(key);
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
    }

    // Texts reach the user only through the kit's table: Qt's own translation
    // calls find no translator (the host installs none for the kit) and show
    // the raw source, and a literal in a view cannot be translated at all.
    void textsBypassingTheTable_data() {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("pattern");
        const QStringList qml{u"*.qml"_qs};
        const QStringList cpp{u"*.cpp"_qs, u"*.h"_qs};
        // Covers qsTr, qsTrId and qsTrNoOp.
        QTest::newRow("qsTr in QML") << qml << QStringLiteral("\\bqsTr(Id|NoOp)?\\s*\\(");
        // Looks for a quoted string with at least two letters in a row after one of these
        // properties, also behind an operator as in a conditional. So text: "OK" is reported,
        // while text: "%1" and the double-quoted key in text: "QX_YES" are not. The exemption for
        // keys covers double quotes only.
        QTest::newRow("literal text in QML")
            << qml
            << QStringLiteral("\\b(text|label|title|placeholderText|Accessible\\.(name|description)|"
                              "ToolTip\\.text)\\s*:([^,;{}]*[:?+])?\\s*(\"(?!QX_[A-Z0-9_]+\")[^\"]*[A-Za-z]{"
                              "2}[^\"]*\"|'[^']*[A-Za-z]{2}[^']*')");
        // Reports localized("Submit") but not localized("QX_SUBMIT"). A call whose argument is a
        // variable does not match, because a quote must follow the bracket.
        QTest::newRow("text as a key in QML")
            << qml << QStringLiteral("\\blocalized(WithFormat)?\\(\\s*(?!\"QX_[A-Z0-9_]+\")[\"']");
        // The lookbehind limits the last alternative to a bare tr( call, so names ending in "tr"
        // and calls such as x.tr( or X::tr( are passed over. QObject::tr therefore needs an
        // alternative of its own.
        QTest::newRow("Qt translation in C++")
            << cpp << QStringLiteral("(\\bQObject::tr|\\bqtTrId|(?<![\\w.>:])tr)\\s*\\(");
    }

    void textsBypassingTheTable() {
        QFETCH(QStringList, filters);
        QFETCH(QString, pattern);
        const QRegularExpression expression(pattern);
        // An invalid expression matches nothing, which would look just like clean sources, so it
        // is ruled out before the scan.
        QVERIFY2(expression.isValid(), qPrintable(expression.errorString()));
        const QString root = qEnvironmentVariable("ORIVEX_TEST_DATA") + u"/../../OrivexSDK"_qs;
        QStringList found;
        int scanned = 0;
        QDirIterator it(root, filters, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++scanned;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            // Matching line by line lets each finding name its file and line; the index starts at
            // 0, hence the added 1.
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (expression.match(lines.at(i)).hasMatch())
                    found.append(QDir(root).relativeFilePath(path) + u':' + QString::number(i + 1) +
                                 u": "_qs + lines.at(i).trimmed());
            }
        }
        // Without this check a wrong root directory would pass, since no files give no findings.
        QVERIFY2(scanned > 0, qPrintable(u"no sources under "_qs + root));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
