// Test tables and checks use plain string literals.
#undef QT_NO_CAST_FROM_ASCII
#include "input/MimeType.h"

#include <QTest>

using Orivex::MimeType;

// These are pure lookups without shared state, so the tests can run in any order. Together they
// fix where letter case counts: it is ignored for file extensions, but not for MIME strings.
class TestMimeType : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Case is ignored, but nothing else about the text is tidied up: a leading dot or space makes
    // the extension unknown. Unknown and empty extensions fall back to audio/mpeg, so this answer
    // alone doesn't prove that a file is audio.
    void audioExtensionLookup_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("mp3") << "mp3"
                             << "audio/mpeg";
        QTest::newRow("MP3") << "MP3"
                             << "audio/mpeg";
        QTest::newRow("FLAC") << "FLAC"
                              << "audio/flac";
        QTest::newRow("M4A") << "M4A"
                             << "audio/mp4";
        QTest::newRow("mp4a") << "mp4a"
                              << "audio/mp4";
        QTest::newRow("wav") << "wav"
                             << "audio/wav";
        QTest::newRow("dtshd") << "dtshd"
                               << "audio/vnd.dts.hd";
        QTest::newRow("spx") << "spx"
                             << "audio/ogg";
        QTest::newRow("dot wav") << ".wav"
                                 << "audio/mpeg";
        // "mp4" usually names a video and falls back to audio/mpeg, while "mp4a" and "m4a" are
        // known and give audio/mp4.
        QTest::newRow("mp4") << "mp4"
                             << "audio/mpeg";
        QTest::newRow("pdf") << "pdf"
                             << "audio/mpeg";
        QTest::newRow("empty") << ""
                               << "audio/mpeg";
        QTest::newRow("spaced") << " wav"
                                << "audio/mpeg";
    }
    void audioExtensionLookup() {
        QFETCH(QString, extension);
        QFETCH(QString, mimeType);
        QCOMPARE(MimeType::mimeTypeForAudioExtension(extension), mimeType);
    }

    // The set holds lower-case spellings only, so code that tests a file name's extension against
    // it must lower the case first: "MP3" is not found.
    void audioExtensionSet() {
        const auto set = MimeType::audioExtensions();
        QCOMPARE(set.size(), 27);
        QVERIFY(set.contains("mpga"));
        QVERIFY(set.contains("dtshd"));
        QVERIFY(!set.contains("MP3"));
        QVERIFY(!set.contains("mp4"));
        QVERIFY(!set.contains("m4b"));
        for (const QString& ext : set) {
            QCOMPARE(ext, ext.toLower());
            QVERIFY(MimeType::isAudioMimeType(MimeType::mimeTypeForAudioExtension(ext)));
        }
    }

    // The test is a plain prefix match on "audio/". Nothing has to follow the slash, while a
    // capital letter or a leading space already fails it.
    void isAudioMimeType_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("audio");
        QTest::newRow("mpeg") << "audio/mpeg" << true;
        QTest::newRow("bare") << "audio/" << true;
        QTest::newRow("capital") << "Audio/mpeg" << false;
        QTest::newRow("leading space") << " audio/mpeg" << false;
        QTest::newRow("video") << "video/mp4" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isAudioMimeType() {
        QFETCH(QString, text);
        QFETCH(bool, audio);
        QCOMPARE(MimeType::isAudioMimeType(text), audio);
    }

    void rawValues() {
        QCOMPARE(MimeType::fromRawValue("image/jpeg"), std::optional<MimeType>(MimeType::jpeg));
        QCOMPARE(MimeType::fromRawValue("application/pdf"), std::optional<MimeType>(MimeType::pdf));
        // Raw values must match exactly. The common misspelling "image/jpg" gives no value, and
        // neither does a different letter case.
        QVERIFY(!MimeType::fromRawValue("image/jpg"));
        QVERIFY(!MimeType::fromRawValue("Application/PDF"));
        const auto all = MimeType::allCases();
        QCOMPARE(all.size(), 4);
        QStringList raws;
        for (MimeType m : all) {
            raws << m.rawValue();
            QVERIFY(!m.isAudio());
            QCOMPARE(MimeType::fromRawValue(m.rawValue()), std::optional<MimeType>(m));
        }
        // The comparison depends on order, so rearranging the cases breaks it. The parentheses
        // around the braces keep the macro from splitting the list at its commas.
        QCOMPARE(raws, QStringList({"application/pdf", "image/jpeg", "image/png", "application/json"}));
    }
};

QTEST_GUILESS_MAIN(TestMimeType)
#include "tst_mimetype.moc"
