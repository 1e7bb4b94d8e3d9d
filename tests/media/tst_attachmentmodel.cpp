/*
 * Checks how an attachment is classified from its MIME type and the two media switches, how it is
 * built from a loosely typed property map, and how its generic label is derived. The two table
 * tests run once per row of their _data function, while the others build models directly. No test
 * loads a URL; the addresses are just values to be parsed and compared.
 */
#include "media/KestrinAttachmentViewModel.h"

#include <QTest>
#include <memory>

using namespace Orivex;
using namespace Qt::StringLiterals;

class TestAttachmentModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kindTable_data() {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<bool>("enableVideo");
        QTest::addColumn<bool>("enableAudio");
        QTest::addColumn<AttachmentKind>("kind");
        QTest::newRow("png") << u"image/png"_s << false << false << AttachmentKind::Image;
        QTest::newRow("svg") << u"image/svg+xml"_s << false << false << AttachmentKind::Image;
        // Matching is case-sensitive: the lower-case rows above are images, while the same type
        // with one capital letter is not.
        QTest::newRow("capital IMAGE") << u"IMAGE/PNG"_s << false << false << AttachmentKind::Unsupported;
        QTest::newRow("capital initial") << u"Image/png"_s << false << false << AttachmentKind::Unsupported;
        QTest::newRow("pdf") << u"application/pdf"_s << false << false << AttachmentKind::Pdf;
        // PDF is compared as a whole string, so a parameter after the type is enough to make it
        // Unsupported.
        QTest::newRow("pdf with charset")
            << u"application/pdf; charset=utf-8"_s << false << false << AttachmentKind::Unsupported;
        QTest::newRow("PDF capitals")
            << u"application/PDF"_s << false << false << AttachmentKind::Unsupported;
        // In these four rows the two switches hold opposite values, so a model that consulted the
        // wrong switch would fail.
        QTest::newRow("video off") << u"video/mp4"_s << false << true << AttachmentKind::Unsupported;
        QTest::newRow("video on") << u"video/mp4"_s << true << false << AttachmentKind::Video;
        QTest::newRow("audio off") << u"audio/mpeg"_s << true << false << AttachmentKind::Unsupported;
        QTest::newRow("audio on") << u"audio/mpeg"_s << false << true << AttachmentKind::Audio;
        // Both switches are on here and in the next row, to show that they let through neither a
        // document type nor an empty one.
        QTest::newRow("docx") << u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s
                              << true << true << AttachmentKind::Unsupported;
        QTest::newRow("empty") << QString() << true << true << AttachmentKind::Unsupported;
    }
    void kindTable() {
        QFETCH(QString, mimeType);
        QFETCH(bool, enableVideo);
        QFETCH(bool, enableAudio);
        QFETCH(AttachmentKind, kind);
        // The .bin ending in both URL and name gives no hint of the type, so the kind has to come
        // from mimeType.
        KestrinAttachmentViewModel model(QUrl(u"https://files.example.test/a.bin"_s), mimeType, u"a.bin"_s,
                                         std::nullopt);
        model.setEnableVideo(enableVideo);
        model.setEnableAudio(enableAudio);
        QCOMPARE(model.attachmentKind(), kind);
    }

    void switchesSetLaterChangeTheKind() {
        KestrinAttachmentViewModel model(QUrl(u"https://x.test/v.mp4"_s), u"video/mp4"_s, std::nullopt,
                                         std::nullopt);
        // Video is off in a new model, and the kind must follow the switch after it has already
        // been read once.
        QCOMPARE(model.attachmentKind(), AttachmentKind::Unsupported);
        model.setEnableVideo(true);
        QCOMPARE(model.attachmentKind(), AttachmentKind::Video);
    }

    void fromComponentProperties_data() {
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<bool>("built");
        const QVariantMap valid{{u"url"_s, u"https://x.test/a.pdf"_s},
                                {u"name"_s, u"a.pdf"_s},
                                {u"mimeType"_s, u"application/pdf"_s},
                                {u"extra"_s, 42}};
        QTest::newRow("valid, extra keys ignored") << valid << true;
        QTest::newRow("empty map") << QVariantMap() << false;
        QVariantMap urlValue = valid;
        urlValue[u"url"_s] = QUrl(u"https://x.test/a.pdf"_s);
        // The url entry has to be a string; a QUrl is refused although it holds the same address.
        QTest::newRow("url as URL value") << urlValue << false;
        QVariantMap badUrl = valid;
        // A host name cannot contain a space, so QUrl finds this string invalid.
        badUrl[u"url"_s] = u"http://exa mple.test/%zz"_s;
        QTest::newRow("unparsable url") << badUrl << false;
        QVariantMap noName = valid;
        noName.remove(u"name"_s);
        QTest::newRow("no name") << noName << false;
        QVariantMap numberName = valid;
        numberName[u"name"_s] = 7;
        // QVariant would turn 7 into the string "7", so this row fails if the value is merely
        // converted instead of having its type checked.
        QTest::newRow("name not a string") << numberName << false;
        QVariantMap noType = valid;
        noType.remove(u"mimeType"_s);
        QTest::newRow("no mimeType") << noType << false;
    }
    void fromComponentProperties() {
        QFETCH(QVariantMap, properties);
        QFETCH(bool, built);
        // The caller owns the result, which is null for a refused map. The flags are enableVideo
        // and enableAudio; they differ so that a swap shows up in the checks below.
        std::unique_ptr<KestrinAttachmentViewModel> model(
            KestrinAttachmentViewModel::fromComponentProperties(properties, false, true));
        QCOMPARE(bool(model), built);
        if (!model)
            return;
        QCOMPARE(model->url(), QUrl(u"https://x.test/a.pdf"_s));
        QCOMPARE(model->fileName(), std::optional<QString>(u"a.pdf"_s));
        QCOMPARE(model->mimeType(), u"application/pdf"_s);
        QVERIFY(!model->data().has_value());
        QVERIFY(!model->enableVideo());
        QVERIFY(model->enableAudio());
        QCOMPARE(model->attachmentKind(), AttachmentKind::Pdf);
    }

    void genericLabelFollowsTheUrlNotTheName() {
        // The label is the upper-cased ending of the URL path: report.docx?x=1 gives DOCX, with
        // the query left out. The name would have given TXT.
        KestrinAttachmentViewModel docx(QUrl(u"https://x.test/files/report.docx?x=1"_s), u"application/x"_s,
                                        u"other.txt"_s, std::nullopt);
        QCOMPARE(docx.genericLabel(), u"DOCX"_s);
        // With no ending in the URL path the label falls back to FILE, even though the name has
        // one.
        KestrinAttachmentViewModel bare(QUrl(u"https://x.test/files/report"_s), u"application/x"_s,
                                        u"r.txt"_s, std::nullopt);
        QCOMPARE(bare.genericLabel(), u"FILE"_s);
    }
};

QTEST_GUILESS_MAIN(TestAttachmentModel)
#include "tst_attachmentmodel.moc"
