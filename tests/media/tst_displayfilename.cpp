// Names of picked and downloaded files are shown and sent without the
// characters that would make them display as something else or break the
// line: control characters as their pictures, bidirectional controls and
// the like as U+FFFD. One function does it for every place a name is shown.

#include "media/AudioAttachmentModel.h"
#include "media/KestrinAttachmentViewModel.h"
#include "media/MediaUtils.h"

#include <QTest>

using namespace Orivex;
using namespace Qt::StringLiterals;

class TestDisplayFileName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void table_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << u"Report 2024.pdf"_s << u"Report 2024.pdf"_s;
        QTest::newRow("right-to-left override") << u"photo\u202Egpj.exe"_s << u"photo\uFFFDgpj.exe"_s;
        QTest::newRow("left-to-right override and pop") << u"\u202Dab\u202C.pdf"_s << u"\uFFFDab\uFFFD.pdf"_s;
        QTest::newRow("embeddings") << u"\u202A\u202Bx.pdf"_s << u"\uFFFD\uFFFDx.pdf"_s;
        QTest::newRow("isolates") << u"\u2066a\u2067b\u2068c\u2069.m4a"_s
                                  << u"\uFFFDa\uFFFDb\uFFFDc\uFFFD.m4a"_s;
        QTest::newRow("marks") << u"a\u200E\u200F\u061Cb"_s << u"a\uFFFD\uFFFD\uFFFDb"_s;
        QTest::newRow("newline, tab, NUL") << u"a\nb\tc"_s + QChar(0) << u"a\u240Ab\u2409c\u2400"_s;
        QTest::newRow("escape and DEL") << u"\x1b[31mred\x7f"_s << u"\u241B[31mred\u2421"_s;
        QTest::newRow("C1 control") << u"a\u0085b\u009Bc"_s << u"a\uFFFDb\uFFFDc"_s;
        QTest::newRow("line and paragraph separators") << u"a\u2028b\u2029c"_s << u"a\uFFFDb\uFFFDc"_s;
        QTest::newRow("unpaired surrogates")
            << u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00) << u"a\uFFFDb\uFFFD"_s;
        QTest::newRow("scripts and emoji kept")
            << u"ملف تقرير.pdf 报告 \U0001F600.pdf"_s << u"ملف تقرير.pdf 报告 \U0001F600.pdf"_s;
        QTest::newRow("joiners kept")
            << u"\U0001F468\u200D\U0001F469.png"_s << u"\U0001F468\u200D\U0001F469.png"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void table() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(MediaUtils::displayFileName(name), shown);
        // Showing a shown name changes nothing.
        QCOMPARE(MediaUtils::displayFileName(shown), shown);
    }

    // Where names are shown: a downloaded attachment's tile, the audio
    // row, the name taken from a URL.
    void usedWhereNamesAreShown() {
        const QString hostile = u"invoice\u202Efdp.exe\n"_s;
        const QString shown = u"invoice\uFFFDfdp.exe\u240A"_s;
        QScopedPointer<KestrinAttachmentViewModel> attachment(
            KestrinAttachmentViewModel::fromComponentProperties({{u"url"_s, u"https://files.test/a"_s},
                                                                 {u"name"_s, hostile},
                                                                 {u"mimeType"_s, u"application/pdf"_s}},
                                                                false, false));
        QVERIFY(attachment);
        QCOMPARE(attachment->fileNameText(), shown);
        QCOMPARE(attachment->fileName(), std::optional(shown));

        AudioAttachmentModel audio;
        audio.setFileName(hostile);
        QCOMPARE(audio.displayName(), shown);
        AudioAttachmentModel fromUrl;
        fromUrl.setAudioURL(QUrl::fromLocalFile(u"/tmp/memo\u202Ea4m.exe"_s));
        QCOMPARE(fromUrl.displayName(), u"memo\uFFFDa4m.exe"_s);
        QCOMPARE(MediaUtils::lastPathComponent(QUrl::fromLocalFile(u"/x/\u202Egpj.exe"_s)),
                 u"\uFFFDgpj.exe"_s);
    }
};

QTEST_MAIN(TestDisplayFileName)
#include "tst_displayfilename.moc"
