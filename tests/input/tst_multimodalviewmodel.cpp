// Test tables and checks use plain string literals.
#undef QT_NO_CAST_FROM_ASCII
#include "InputTestKit.h"
#include "input/OrivexMultiModalViewModel.h"
#include "support/ImageBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <sys/stat.h>

using namespace Orivex;
using OrivexService::ParticipantRole;

// Lets an optional role be stored in a QVariant, which is how the test tables hold their columns.
// The macro has to stand at global scope and before the first use of the type in a table.
Q_DECLARE_METATYPE(std::optional<OrivexService::ParticipantRole>)

namespace {

// The first two switches are positional arguments, while video, audio and image compression travel
// in the map of named flags. The four positional switches in between stay off in these tests. They
// are all plain bools, so mixing up their order would compile and switch the wrong kind.
OrivexFeatureFlagSettings flags(bool multiModal, bool pdf, bool video, bool audio, bool compress = true) {
    return OrivexFeatureFlagSettings(multiModal, pdf, false, false, false, false,
                                     {{QStringLiteral("enableVideoUpload"), video},
                                      {QStringLiteral("enableAudioUpload"), audio},
                                      {QStringLiteral("compressImage"), compress}});
}

// Makes a file of a given size whose bytes are all the same, for tests in which the name and size
// matter and the content doesn't have to be real media. An existing file of that name is
// overwritten. If the file can't be opened the path comes back empty, and the pick made with it
// fails in the test.
QString writeFile(const QString& path, qint64 size, char fill = 'x') {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QByteArray(size, fill));
    return path;
}

// Writes exact content, for tests that judge a file by its first bytes. A short write counts as a
// failure and gives an empty path, so a cut-off file is not mistaken for the intended one.
QString writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// The head of an MP4 file (its "ftyp" box), filled up to `size` bytes.
QByteArray mp4Bytes(qint64 size, char fill = 'v') {
    // size 0x18, "ftyp", brand "isom", version 0x200, compatible "isom" "iso2"
    QByteArray bytes = QByteArray::fromHex("00000018"
                                           "66747970"
                                           "69736f6d"
                                           "00000200"
                                           "69736f6d"
                                           "69736f32");
    // The head is 24 bytes long, the same as the length 0x18 it states for itself, and the filler
    // makes up the rest: a size of 2000 adds 1976 bytes. Pass a size of at least 24, since the
    // head itself is not shortened.
    bytes.append(QByteArray(size - bytes.size(), fill));
    return bytes;
}

// A one-page PDF, which Qt's PDF image reader draws as a picture.
QByteArray pdfBytes() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope matters. The painter is destroyed first and ends the drawing, then the
        // writer goes, so the buffer holds the finished document by the time its data is returned.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A6));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 400, 400), Qt::darkBlue);
    }
    return buffer.data();
}

QByteArray svgBytes() {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
           "<rect width=\"40\" height=\"20\" fill=\"red\"/></svg>";
}

} // namespace

// A source of the participant's role, with the getter and the change signal that the model is
// given to observe. Assigning the role announces nothing by itself: a test has to emit the signal
// after changing it.
class RoleSource : public QObject {
    Q_OBJECT
public:
    std::optional<ParticipantRole> role;
    std::optional<ParticipantRole> currentParticipantRole() const { return role; }
Q_SIGNALS:
    void currentParticipantRoleChanged();
};

// Both directories last for the whole run and are shared by the tests, so picked files stay on
// disk between them and a reused name is overwritten. Models are built afresh in each test. Many
// tests end by checking that the copy directory is empty, so copies left behind by one would show
// up in another.
class TestMultiModalViewModel : public QObject {
    Q_OBJECT

    QTemporaryDir m_userDir;    // the user's own files
    QTemporaryDir m_copiesRoot; // the kit's copy directory lives below it

    // The usual starting point: all four switches on and a human agent present, the one
    // combination in these tests in which audio upload is offered as well.
    std::unique_ptr<OrivexMultiModalViewModel>
    makeModel(std::shared_ptr<Kestrin::MemoryLogger> logger = nullptr) {
        return makeModel(flags(true, true, true, true), ParticipantRole::agent, std::move(logger));
    }
    // The copy directory is set before the model is handed out, so that the first pick already
    // copies to the place copies() looks at. The tests own the model through a unique_ptr and can
    // therefore release it in the middle of its work.
    std::unique_ptr<OrivexMultiModalViewModel> makeModel(const OrivexFeatureFlagSettings& settings,
                                                         std::optional<ParticipantRole> role,
                                                         std::shared_ptr<Kestrin::MemoryLogger> logger) {
        auto model = std::make_unique<OrivexMultiModalViewModel>(settings, role, std::move(logger));
        model->setAttachmentDirectory(m_copiesRoot.filePath("copies"));
        return model;
    }
    // Lists file names without their path. A directory that doesn't exist yet gives an empty list,
    // so this can be asked before a copy has been made.
    QStringList copies() const { return QDir(m_copiesRoot.filePath("copies")).entryList(QDir::Files); }

private Q_SLOTS:
    // Without a role the flags decide, except that audio stays off. A human agent turns pictures,
    // PDF and video on even when their flags are off, while audio needs both the agent and its
    // flag. A chatbot turns everything off even with the flags on, and so does an end user in the
    // row given here.
    void switchesFollowRole_data() {
        QTest::addColumn<std::optional<ParticipantRole>>("role");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("audio");
        const std::optional<ParticipantRole> none;
        QTest::newRow("none off") << none << false << false << false;
        QTest::newRow("none on") << none << true << true << false;
        QTest::newRow("agent off") << std::optional(ParticipantRole::agent) << false << true << false;
        QTest::newRow("agent on") << std::optional(ParticipantRole::agent) << true << true << true;
        QTest::newRow("chatbot on") << std::optional(ParticipantRole::chatbot) << true << false << false;
        QTest::newRow("endUser off") << std::optional(ParticipantRole::endUser) << false << false << false;
    }
    void switchesFollowRole() {
        QFETCH(std::optional<ParticipantRole>, role);
        QFETCH(bool, flag);
        QFETCH(bool, upload);
        QFETCH(bool, audio);
        OrivexMultiModalViewModel created(flags(flag, flag, flag, flag), role, nullptr);
        QCOMPARE(created.isMultiModalEnabled(), upload);
        QCOMPARE(created.isPDFFileUploadEnabled(), upload);
        QCOMPARE(created.isVideoUploadEnabled(), upload);
        QCOMPARE(created.isAudioUploadEnabled(), audio);

        // The same role must lead to the same switches whether it is given at construction or
        // arrives later. This model starts with another role, system, so that the update has a
        // real change to make.
        OrivexMultiModalViewModel updated(flags(flag, flag, flag, flag), ParticipantRole::system, nullptr);
        updated.updateFeatureFlags(role);
        QCOMPARE(updated.isMultiModalEnabled(), upload);
        QCOMPARE(updated.isPDFFileUploadEnabled(), upload);
        QCOMPARE(updated.isVideoUploadEnabled(), upload);
        QCOMPARE(updated.isAudioUploadEnabled(), audio);
    }

    void roleChangeLogsAndClears() {
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        OrivexMultiModalViewModel model(flags(false, true, false, false), ParticipantRole::chatbot, logger);
        model.updateFeatureFlags(ParticipantRole::agent);
        QVERIFY(logger->contains("MultiModal input enabled - Participant role: agent"));
        // Video is offered while a human agent is present.
        model.handleVideoSelection(MediaData{{"video"}, "a.mp4", "video/mp4"});
        model.updateFeatureFlags(ParticipantRole::agent);
        QVERIFY(model.video()->isPresent()); // a human agent keeps the pending attachments
        // Without a role the flags decide again. The multi-modal and video flags are off, so input
        // is disabled and the pending video goes. The PDF flag is on, so PDF upload stays enabled
        // and no line about disabling it may appear.
        model.updateFeatureFlags(std::nullopt);
        QVERIFY(logger->contains("MultiModal input disabled - Participant role: nil"));
        QVERIFY(!logger->contains("PDF upload disabled"));
        QVERIFY(!model.video()->isPresent());
    }

    // Each picker takes what its name filter offers: the photo library
    // pictures, and videos while video upload is on; the file picker PDF
    // files, and audio files while audio upload is on. A file of any other
    // kind (its path typed into the dialog) is refused as the pick is
    // handed in: nothing is read, shown, kept or sent, no toast is raised,
    // and the PDF already pending stays as it was.
    void pickedFileOfAKindNotOffered_data() {
        // The kindEnabled column is kept apart from attachedAs because an enabled switch is not
        // enough. With video on, a clip is taken by the photo library but still refused by the
        // file picker, whose filter doesn't offer videos. The humanAgent column exists for audio,
        // which stays off without an agent even when its flag is on.
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("videoFlag");
        QTest::addColumn<bool>("audioFlag");
        QTest::addColumn<bool>("humanAgent");
        QTest::addColumn<bool>("kindEnabled");   // the switch of the file's own kind
        QTest::addColumn<QString>("attachedAs"); // empty: refused
        QTest::addColumn<QString>("logged");
        const QString photoRefused = "MM - File could not be attached: not a picture or video";
        const QString fileRefused = "MM - File could not be attached: ";
        QTest::newRow("video off: clip in the photo library")
            << "photo library"
            << "clip.mp4" << false << false << false << false << "" << photoRefused;
        QTest::newRow("video off: clip in the file picker")
            << "file picker"
            << "clip.mp4" << false << false << false << false << "" << fileRefused;
        QTest::newRow("video on: clip in the photo library")
            << "photo library"
            << "clip.mp4" << true << false << false << true << "video"
            << "";
        QTest::newRow("video on: clip in the file picker")
            << "file picker"
            << "clip.mp4" << true << false << false << true << "" << fileRefused;
        QTest::newRow("audio off (no human agent): song in the file picker")
            << "file picker"
            << "song.mp3" << false << true << false << false << "" << fileRefused;
        QTest::newRow("audio off (switch off): song in the file picker")
            << "file picker"
            << "song.mp3" << false << false << true << false << "" << fileRefused;
        QTest::newRow("audio off: song in the photo library")
            << "photo library"
            << "song.mp3" << false << false << false << false << "" << photoRefused;
        QTest::newRow("audio on: song in the file picker")
            << "file picker"
            << "song.mp3" << false << true << true << true << "audio"
            << "";
        QTest::newRow("audio on: song in the photo library")
            << "photo library"
            << "song.mp3" << false << true << true << true << "" << photoRefused;
    }
    void pickedFileOfAKindNotOffered() {
        QFETCH(QString, picker);
        QFETCH(QString, file);
        QFETCH(bool, videoFlag);
        QFETCH(bool, audioFlag);
        QFETCH(bool, humanAgent);
        QFETCH(bool, kindEnabled);
        QFETCH(QString, attachedAs);
        QFETCH(QString, logged);
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        auto model = makeModel(flags(true, true, videoFlag, audioFlag),
                               humanAgent ? std::optional(ParticipantRole::agent) : std::nullopt, logger);
        const bool video = file.endsWith(".mp4");
        // Checks the row's premise first, so that a refusal further down is known to come from the
        // intended state of the switch.
        QCOMPARE(video ? model->isVideoUploadEnabled() : model->isAudioUploadEnabled(), kindEnabled);

        const QUrl pdf = QUrl::fromLocalFile(writeFile(m_userDir.filePath("report.pdf"), 100, 'p'));
        model->pickDocument(pdf);
        // The PDF has to be ready before the second pick. Otherwise the wait further down would
        // also be waiting for its copy, and submit might leave it out.
        QTRY_VERIFY(model->pdf()->isReady());
        // The clip needs a real MP4 head, because the photo library looks at the first bytes too.
        // The song can be plain filler: the file picker takes it by its name.
        const QByteArray content = video ? mp4Bytes(2000) : QByteArray(2000, 'a');
        const QUrl url = QUrl::fromLocalFile(writeBytes(m_userDir.filePath(file), content));
        if (picker == "photo library")
            model->pickFromPhotoLibrary(url);
        else
            model->pickDocument(url);
        // Recorded before the event loop runs again. For a refused file it must already be true,
        // which shows that the refusal came within the call and that no background work was
        // started for it.
        const bool decidedAtOnce = !model->isPreparingAttachment();
        QTRY_VERIFY(!model->isPreparingAttachment());

        const PendingAttachment* slot = video ? model->video() : model->audio();
        QCOMPARE(slot->isPresent(), !attachedAs.isEmpty());
        QCOMPARE(model->pdf()->name(), QStringLiteral("report.pdf"));
        QVERIFY(model->pdf()->isReady());
        QVERIFY(!model->image()->isPresent());
        QVERIFY(!model->toastPresented());
        const QVariantMap sent = model->submit("x");
        if (attachedAs.isEmpty()) {
            // QVariantMap sorts its keys, so the expected list is alphabetical. The extra
            // parentheses keep the macro from splitting the braces at their commas.
            QCOMPARE(sent.keys(), (QStringList{"pdf", "pdfName", "pdfURL", "textSubmit"}));
            QVERIFY2(logger->contains(logged), qPrintable(logged));
            QVERIFY(decidedAtOnce);
        } else {
            QCOMPARE(sent.value(attachedAs).toByteArray(), content);
            QVERIFY(sent.contains("pdf"));
            QVERIFY(!logger->contains("could not be attached"));
        }
        // First the pool is drained, then the results it has queued for this thread are delivered.
        // Looking at the directory earlier could miss a copy that was still on its way. It must be
        // empty because submit deletes the copies it has read.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QCoreApplication::processEvents();
        QVERIFY(copies().isEmpty());
    }

    // The photo library takes only the picture and video kinds it holds,
    // judged by the first bytes as well as the name its filter offers: a PDF
    // or an SVG (which Qt's image readers would draw as a picture) is refused
    // under any name, as a kind not offered: logged, no toast, and the
    // picture already pending stays.
    void photoLibraryTakesOnlyPicturesAndVideos_data() {
        // A pick can be refused at two points, and the logged text tells them apart. An extension
        // outside the filter is turned down as not offered. A name that passes is then held
        // against the content, with a message for whichever kind the name promised: a PNG called
        // photo.mp4 is reported as not being a video.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("attachedAs"); // empty: refused
        QTest::addColumn<QString>("logged");
        const QString notOffered = "MM - File could not be attached: not a picture or video";
        const QString notPicture = "MM - File could not be attached: its content is not a picture";
        const QString notVideo = "MM - File could not be attached: its content is not a video";
        const QByteArray png = TestSupport::twoColourPicture("png");
        const QByteArray jpeg = TestSupport::twoColourPicture("jpeg");
        QTest::newRow("PDF") << "scan.pdf" << pdfBytes() << "" << notOffered;
        QTest::newRow("PDF named as a picture") << "scan.jpg" << pdfBytes() << "" << notPicture;
        QTest::newRow("SVG") << "logo.svg" << svgBytes() << "" << notOffered;
        QTest::newRow("SVG named as a picture") << "logo.png" << svgBytes() << "" << notPicture;
        QTest::newRow("text named as a video") << "notes.mov" << QByteArray(3000, 't') << "" << notVideo;
        QTest::newRow("picture named as a video") << "photo.mp4" << png << "" << notVideo;
        QTest::newRow("video named as a picture") << "clip.jpg" << mp4Bytes(3000) << "" << notPicture;
        QTest::newRow("PNG") << "photo.png" << png << "image"
                             << "";
        QTest::newRow("JPEG under an upper-case name") << "PHOTO.JPEG" << jpeg << "image"
                                                       << "";
        QTest::newRow("MP4") << "clip.mp4" << mp4Bytes(3000) << "video"
                             << "";
        // Nothing here decodes the video, so a short container head followed by 2000 filler bytes
        // is enough for the file to pass as WebM.
        QTest::newRow("WebM") << "clip.webm"
                              << QByteArray::fromHex(
                                     "1a45dfa39f4286810142f7810142f2810442f381084282847765626d") +
                                     QByteArray(2000, 'w')
                              << "video"
                              << "";
    }
    void photoLibraryTakesOnlyPicturesAndVideos() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, attachedAs);
        QFETCH(QString, logged);
        QVERIFY(!bytes.isEmpty());
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        auto model = makeModel(logger);
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        // A picture already pending, from an earlier pick.
        const QByteArray earlier = TestSupport::twoColourPicture("png", QSize(30, 30));
        model->pickFromPhotoLibrary(
            QUrl::fromLocalFile(writeBytes(m_userDir.filePath("earlier.png"), earlier)));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY(model->image()->isReady());
        QCOMPARE(model->previewImage().size(), QSize(30, 30));
        // A copy is taken here, because a successful second picture replaces the slot's data. In
        // the refused rows it proves that the earlier bytes are still the ones sent.
        const QByteArray earlierSent = *model->image()->data();

        model->pickFromPhotoLibrary(QUrl::fromLocalFile(writeBytes(m_userDir.filePath(name), bytes)));
        QTRY_VERIFY_WITH_TIMEOUT(!model->isPreparingAttachment(), 30000);
        // The comparison yields 1 or 0. A pick refused by its name starts no preparation, so the
        // count stays at 2 - 1 = 1, from the earlier picture. The other picks have their content
        // judged in the background and end with a signal of their own, accepted or not, which
        // makes 2.
        QTRY_COMPARE(finished.count(),
                     2 - int(logged == "MM - File could not be attached: not a picture or video"));
        QVERIFY(!model->toastPresented());
        const QVariantMap sent = model->submit("x");
        if (attachedAs.isEmpty()) {
            QVERIFY2(logger->contains(logged), qPrintable(logged));
            QCOMPARE(sent.value("image").toByteArray(), earlierSent);
            QVERIFY(!sent.contains("video"));
        } else if (attachedAs == "image") {
            QVERIFY(!logger->contains("could not be attached"));
            // FF D8 FF is how a JPEG starts. A picked PNG is sent as JPEG too, so its own bytes
            // are not what arrives.
            QVERIFY(sent.value("image").toByteArray().startsWith("\xFF\xD8\xFF"));
            QVERIFY(sent.value("image").toByteArray() != earlierSent);
        } else {
            QVERIFY(!logger->contains("could not be attached"));
            // A video goes out byte for byte, without conversion. It has its own slot, so the
            // picture that was pending is sent along with it.
            QCOMPARE(sent.value("video").toByteArray(), bytes);
            QCOMPARE(sent.value("image").toByteArray(), earlierSent);
        }
    }

    // The photo library's filter names what it takes.
    void photoLibraryFilterFollowsVideoUpload() {
        auto model = makeModel();
        QCOMPARE(model->photoLibraryNameFilters(),
                 QStringList{"Images and videos (*.jpg *.jpeg *.png *.heic *.webp *.gif *.bmp "
                             "*.mp4 *.mov *.m4v *.webm *.mkv)"});
        // The filter is worked out from the current switch. Turning video off takes the video
        // patterns away and changes the label as well.
        model->setVideoUploadEnabled(false);
        QCOMPARE(model->photoLibraryNameFilters(),
                 QStringList{"Images (*.jpg *.jpeg *.png *.heic *.webp *.gif *.bmp)"});
    }

    // A pick still being judged goes with the attachments it was meant for.
    void photoLibraryPickBeingJudgedGoesWithClear() {
        auto model = makeModel();
        model->pickFromPhotoLibrary(QUrl::fromLocalFile(
            writeBytes(m_userDir.filePath("late.png"), TestSupport::twoColourPicture("png"))));
        QVERIFY(model->isPreparingAttachment());
        model->clearAttachments();
        QVERIFY(!model->isPreparingAttachment());
        // The wait and the event round are done twice on purpose. Handling a result in the first
        // round may put more work into the pool, and the second round makes sure that this has
        // ended and been delivered too before the slot is checked.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QCoreApplication::processEvents();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QCoreApplication::processEvents();
        QVERIFY(!model->isPreparingAttachment());
        QVERIFY(!model->hasAttachments());
        QVERIFY(!model->image()->isPresent());
    }

    // A pending video or audio file, or one still being read, goes when its
    // switch turns off.
    void disabledKindNeverStaysPending_data() {
        // The three rows cover a file in the middle of its read, a video held as bytes and an
        // audio file with a finished copy on disk. The logged column is empty in each row, so the
        // check on it is skipped.
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("logged");
        QTest::newRow("video read while video upload turns off") << "video read, switch off"
                                                                 << "";
        QTest::newRow("pending video when video upload turns off") << "video pending, switch off"
                                                                   << "";
        QTest::newRow("pending audio when audio upload turns off") << "audio pending, switch off"
                                                                   << "";
    }
    void disabledKindNeverStaysPending() {
        QFETCH(QString, step);
        QFETCH(QString, logged);
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        auto model = makeModel(logger);
        const QUrl clip = QUrl::fromLocalFile(writeFile(m_userDir.filePath("clip.mp4"), 3000, 'v'));
        const QUrl song = QUrl::fromLocalFile(writeFile(m_userDir.filePath("song.mp3"), 3000, 'a'));
        if (step == "video read, switch off") {
            model->pickVideoFile(clip);
            // Makes sure that the read is still counted as running when the switch goes off.
            // Otherwise the row would repeat the one with a pending video.
            QVERIFY(model->isPreparingAttachment());
            model->setVideoUploadEnabled(false);
        } else if (step == "video pending, switch off") {
            model->handleVideoSelection(MediaData{{"vid"}, "clip.mp4", "video/mp4"});
            QVERIFY(model->video()->isPresent());
            model->setVideoUploadEnabled(false);
        } else if (step == "audio pending, switch off") {
            model->pickDocument(song);
            // Waiting for ready means that the copy exists on disk, so the empty directory at the
            // end shows that turning the switch off also deleted it.
            QTRY_VERIFY(model->audio()->isReady());
            model->setAudioUploadEnabled(false);
        }
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QTRY_VERIFY(!model->isPreparingAttachment());
        QVERIFY(!model->video()->isPresent());
        QVERIFY(!model->audio()->isPresent());
        QVERIFY(!model->hasAttachments());
        if (!logged.isEmpty())
            QVERIFY2(logger->contains(logged), qPrintable(logged));
        QCOMPARE(model->submit("x").keys(), QStringList{"textSubmit"});
        QVERIFY(copies().isEmpty());
    }

    // The operations that take a picker's outcome hold what they are given
    // whatever the switches (only the pickers' own answers are filtered): a
    // video handed to handleVideoSelection, an audio file handed to
    // handleFileSelection, and the too-large check of an audio file.
    void operationsHoldWhatTheyAreGivenWhateverTheSwitches_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("videoFlag");
        QTest::addColumn<bool>("audioFlag");
        QTest::addColumn<std::optional<ParticipantRole>>("role");
        const std::optional<ParticipantRole> none;
        const auto chatbot = std::optional(ParticipantRole::chatbot);
        // Four operations with three settings each make twelve rows. In none of them is a human
        // agent present at the start, so audio upload is off throughout, and video is on only
        // where its flag is on and no role is given.
        for (const char* operation :
             {"bare video", "video, then a human agent", "audio", "audio too large"}) {
            const QString op = QString::fromLatin1(operation);
            QTest::addRow("%s: both flags off, no role", operation) << op << false << false << none;
            QTest::addRow("%s: both flags on, no role (audio off)", operation) << op << true << true << none;
            QTest::addRow("%s: both flags on, a chatbot", operation) << op << true << true << chatbot;
        }
    }
    void operationsHoldWhatTheyAreGivenWhateverTheSwitches() {
        QFETCH(QString, operation);
        QFETCH(bool, videoFlag);
        QFETCH(bool, audioFlag);
        QFETCH(std::optional<ParticipantRole>, role);
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        auto model = makeModel(flags(true, true, videoFlag, audioFlag), role, logger);
        QVERIFY(!model->isAudioUploadEnabled());
        // A chatbot turns video off even though the flag is on, so only the row without a role
        // expects it to be enabled.
        QCOMPARE(model->isVideoUploadEnabled(), videoFlag && !role);

        if (operation == "bare video") {
            // A video may come without a name or type. Submit then leaves fileName and mimeType
            // out altogether, rather than sending them empty, as the list of keys shows.
            model->handleVideoSelection(MediaData{{"clip bytes"}, std::nullopt, std::nullopt});
            QVERIFY(model->video()->isPresent());
            const QVariantMap sent = model->submit("see");
            QCOMPARE(sent.keys(), (QStringList{"textSubmit", "video"}));
            QCOMPARE(sent.value("video").toByteArray(), QByteArray("clip bytes"));
        } else if (operation == "video, then a human agent") {
            model->handleVideoSelection(MediaData{{"clip bytes"}, "clip.mp4", "video/mp4"});
            QVERIFY(model->video()->isPresent());
            // The arrival of an agent recomputes the switches. It can turn video on, and it must
            // not clear what was attached before.
            model->updateFeatureFlags(ParticipantRole::agent);
            QVERIFY(model->isVideoUploadEnabled());
            QVERIFY(model->video()->isPresent());
            const QVariantMap sent = model->submit("see");
            QCOMPARE(sent.value("video").toByteArray(), QByteArray("clip bytes"));
            QCOMPARE(sent.value("fileName").toString(), QStringLiteral("clip.mp4"));
            QCOMPARE(sent.value("mimeType").toString(), QStringLiteral("video/mp4"));
        } else if (operation == "audio") {
            // The upper-case extension is deliberate: the type is found regardless of case, giving
            // audio/mp4, while the copy keeps the extension as it was picked.
            const QString picked = writeFile(m_userDir.filePath("Memo.M4A"), 4000, 'm');
            model->handleFileSelection(QList<QUrl>{QUrl::fromLocalFile(picked)});
            // The name and type are there as soon as the call returns, before the copy is
            // finished. The file URL and the bytes are checked after the slot is ready.
            QVERIFY(model->audio()->isPresent());
            QCOMPARE(model->audio()->name(), QStringLiteral("Memo.M4A"));
            QCOMPARE(model->audio()->mimeType(), QStringLiteral("audio/mp4"));
            QTRY_VERIFY(model->audio()->isReady());
            QCOMPARE(copies().size(), 1);
            QVERIFY(copies().first().endsWith(".M4A"));
            QCOMPARE(model->audio()->fileUrl()->toLocalFile(),
                     QDir(m_copiesRoot.filePath("copies")).filePath(copies().first()));
            const QVariantMap sent = model->submit("listen");
            QCOMPARE(sent.value("audio").toByteArray(), QByteArray(4000, 'm'));
            QCOMPARE(sent.value("audioName").toString(), QStringLiteral("Memo.M4A"));
            QCOMPARE(sent.value("audioMimeType").toString(), QStringLiteral("audio/mp4"));
            // Submit has read the bytes and deleted the copy by the time it returns. The file the
            // user picked is not touched.
            QVERIFY(copies().isEmpty());
            QVERIFY(QFile::exists(picked));
        } else if (operation == "audio too large") {
            // One byte over the limit: 5 * 1024 * 1024 is 5242880, and the file has 5242881 bytes.
            const QString picked = writeFile(m_userDir.filePath("Long.mp3"), 5 * 1024 * 1024 + 1, 'l');
            model->handleFileSelection(QList<QUrl>{QUrl::fromLocalFile(picked)});
            QVERIFY(model->toastPresented());
            QCOMPARE(model->toastStyle(), ToastStyle::Style::Error);
            QCOMPARE(model->toastMessage(), QStringLiteral("The file is too large to upload."));
            QVERIFY(!model->audio()->isPresent());
            QVERIFY(QFile::exists(picked));
            QCOMPARE(QFileInfo(picked).size(), 5 * 1024 * 1024 + 1);
            QCOMPARE(model->submit("x").keys(), QStringList{"textSubmit"});
        }
        QVERIFY(!logger->contains("could not be attached"));
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QCoreApplication::processEvents();
        QVERIFY(copies().isEmpty());
    }

    void photoIsCompressedOffThreadThenReady() {
        auto model = makeModel();
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        const QImage photo = makePhoto(4032, 3024, 2);
        model->handleImageSelection(MediaData{{encodeJpeg(photo)}, std::nullopt, std::nullopt});
        QVERIFY(model->image()->isPresent());
        QCOMPARE(model->previewImage().size(), QSize(4032, 3024));
        // The completion is delivered through the event loop, which hasn't run since the pick.
        // However quickly the worker finishes, the slot can't be ready here, so the check doesn't
        // depend on timing. The preview is already there at full camera size, as the picture is
        // decoded within the call.
        QVERIFY(!model->image()->isReady());
        QVERIFY(model->isPreparingAttachment());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(model->image()->isReady());
        QVERIFY(!model->isPreparingAttachment());
        // The upper bound is half of 1048576 bytes, the same target that the compression tests
        // use.
        QVERIFY(model->image()->data()->size() <= 524288);
        const QVariantMap input = model->submit("look");
        QCOMPARE(input.value("textSubmit").toString(), QStringLiteral("look"));
        QVERIFY(!input.value("image").toByteArray().isEmpty());
        QVERIFY(!model->image()->isPresent());
    }

    // A result for a slot that changed meanwhile never lands.
    void lateCompressionIsDropped() {
        auto model = makeModel();
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        model->handleImageSelection(MediaData{{encodeJpeg(makePhoto(3000, 2000, 3))}, {}, {}});
        model->removeImage();
        // The signal marks the end of a job, not its success: it comes for a dropped result too.
        // That gives the test a moment after which the late bytes would have landed.
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!model->image()->isPresent());
        QVERIFY(!model->image()->isReady());
        QCOMPARE(model->submit("x").size(), 1);

        // Two picks: only the second one's bytes are kept.
        const QImage second = makePhoto(320, 200, 4, 0);
        model->handleImageSelection(MediaData{{encodeJpeg(makePhoto(3000, 2000, 5))}, {}, {}});
        model->handleImageSelection(MediaData{{encodeJpeg(second)}, {}, {}});
        // One signal from the removed picture and two from this pair, as the replaced pick reports
        // its end as well.
        QTRY_COMPARE(finished.count(), 3);
        QVERIFY(model->image()->isReady());
        QImage decoded;
        QVERIFY(decoded.loadFromData(*model->image()->data()));
        // 320 x 200 lies within the photo bounds and is not scaled, so the size tells which of the
        // two pictures was kept. The first one would have come out larger.
        QCOMPARE(decoded.size(), QSize(320, 200));
    }

    void undecodablePhotoDropsEarlierBytes() {
        auto model = makeModel();
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        model->handleImageSelection(MediaData{{encodeJpeg(makePhoto(200, 100, 6))}, {}, {}});
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(model->image()->isReady());
        // The failed decode shows within the call, without a wait. The slot is emptied rather than
        // left as it was, so the earlier photo can't be sent in place of the one the user picked
        // last.
        model->handleImageSelection(MediaData{{"not an image"}, {}, {}});
        QVERIFY(!model->image()->isPresent());
        QVERIFY(!model->image()->isReady());
        QVERIFY(!model->submit("x").contains("image"));
    }

    void pickerErrorsAndEmptyResultsChangeNothing() {
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        auto model = makeModel(logger);
        // The picture and file handlers take either a result or an error. A cancelled pick, a
        // result without data and an empty list of files must all leave the slots empty. A file
        // error passes its own text on to the log.
        model->handleImageSelection(PhotoCompletionError::selectionCancelled);
        model->handleImageSelection(MediaData{});
        model->handleVideoSelection(MediaData{});
        model->handleFileSelection(QList<QUrl>{});
        model->handleFileSelection(FileSelectionError{"denied"});
        QVERIFY(!model->hasAttachments());
        QVERIFY(logger->contains("MM - Image could not be attached"));
        QVERIFY(logger->contains("MM - File could not be attached: denied"));
    }

    void pdfIsCopiedAndOnlyTheCopyIsDeleted() {
        auto model = makeModel();
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        // The user's file lies in the system's temporary directory too.
        const QString picked = writeFile(m_userDir.filePath("Report.pdf"), 1000);
        model->handleFileSelection(QList<QUrl>{QUrl::fromLocalFile(picked)});
        QCOMPARE(model->pdf()->name(), QStringLiteral("Report.pdf"));
        QVERIFY(model->pdf()->isPresent());
        QVERIFY(model->isPreparingAttachment());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(model->pdf()->isReady());
        const QString copy = model->pdf()->url().toLocalFile();
        QVERIFY(copy != picked);
        QVERIFY(copy.endsWith(".pdf"));
        QVERIFY(QFile::exists(copy));
        // Masks out the read rights of the group and of others and expects none to be left, so the
        // copy can't be read by another ordinary account.
        QCOMPARE(QFile::permissions(copy) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        model->removePDF();
        QVERIFY(!QFile::exists(copy));
        QVERIFY(QFile::exists(picked));

        // Removed while the copy runs: the user's file stays, the late copy goes.
        model->handleFileSelection(QList<QUrl>{QUrl::fromLocalFile(picked)});
        // The slot is emptied before the copy has been reported, so the model doesn't yet hold a
        // finished copy that it could delete. The late result has to clean up after itself, which
        // is why the directory is checked only after the second signal.
        model->removePDF();
        QVERIFY(QFile::exists(picked));
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY(!model->pdf()->isPresent());
        QVERIFY(copies().isEmpty());
    }

    // One child per kind, read by QML through the model's typed properties:
    // empty before a pick, present at once, ready with the bytes that are
    // sent, announced at each step and empty again after removal.
    void previewContractPerKind_data() {
        // The kinds differ in what they offer a preview. A picture has a data URL and a frame, a
        // video has neither and is known by its name and type, and PDF and audio point to a file.
        // In the pickedFile, mimeType and urlPrefix columns an empty text means that the kind has
        // no such value.
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<PendingAttachment::Kind>("kind");
        QTest::addColumn<QString>("pickedFile"); // empty: picked as bytes
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("urlPrefix"); // empty: no url
        QTest::addColumn<QString>("sentKey");
        QTest::newRow("image") << QByteArray("image") << PendingAttachment::Kind::Image << QString()
                               << QString() << QString() << "data:image/jpeg;base64,"
                               << "image";
        QTest::newRow("video") << QByteArray("video") << PendingAttachment::Kind::Video << QString()
                               << "clip.mp4"
                               << "video/mp4" << QString() << "video";
        QTest::newRow("pdf") << QByteArray("pdf") << PendingAttachment::Kind::Pdf << "Report.pdf"
                             << "Report.pdf" << QString() << "file://"
                             << "pdf";
        QTest::newRow("audio") << QByteArray("audio") << PendingAttachment::Kind::Audio << "Song.mp3"
                               << "Song.mp3"
                               << "audio/mpeg"
                               << "file://"
                               << "audio";
    }
    void previewContractPerKind() {
        QFETCH(QByteArray, property);
        QFETCH(PendingAttachment::Kind, kind);
        QFETCH(QString, pickedFile);
        QFETCH(QString, name);
        QFETCH(QString, mimeType);
        QFETCH(QString, urlPrefix);
        QFETCH(QString, sentKey);
        auto model = makeModel();
        // The slot is fetched by property name through the meta-object, as QML would do it. A
        // misspelt or unregistered property gives null, which the next check catches before the
        // pointer is used.
        auto* slot = model->property(property.constData()).value<PendingAttachment*>();
        QVERIFY(slot);
        QCOMPARE(slot->kind(), kind);
        QCOMPARE(slot->parent(), model.get());
        QCOMPARE(slot->frame() != nullptr, kind == PendingAttachment::Kind::Image);
        // The full meaning of an empty slot, used both before the pick and after the submit, so
        // that a value left over from a sent attachment is noticed. A frame exists for pictures
        // alone, and it has to be null as well.
        const auto isEmpty = [slot] {
            return !slot->isPresent() && !slot->isReady() && slot->name().isEmpty() &&
                   slot->url().isEmpty() && !slot->bytes().isValid() && slot->mimeType().isEmpty() &&
                   (!slot->frame() || slot->frame()->isNull());
        };
        QVERIFY(isEmpty());

        QSignalSpy changed(slot, &PendingAttachment::changed);
        switch (kind) {
        case PendingAttachment::Kind::Image:
            model->pickImageBytes(encodeJpeg(makePhoto(320, 240, 5)));
            break;
        case PendingAttachment::Kind::Video:
            model->handleVideoSelection(MediaData{{QByteArray(64, 'v')}, name, mimeType});
            break;
        case PendingAttachment::Kind::Pdf:
        case PendingAttachment::Kind::Audio:
            model->pickDocument(QUrl::fromLocalFile(writeFile(m_userDir.filePath(pickedFile), 100)));
            break;
        }
        QVERIFY(slot->isPresent());
        QVERIFY(changed.count() > 0);
        QCOMPARE(slot->name(), name);
        QCOMPARE(slot->mimeType(), mimeType);
        // A video handed over as bytes is ready at once, while the other kinds need the event loop
        // to deliver their result. The retrying check covers both.
        QTRY_VERIFY(slot->isReady());
        QVERIFY(!model->isPreparingAttachment());
        if (slot->frame())
            QVERIFY(!slot->frame()->isNull());
        if (urlPrefix.isEmpty())
            QVERIFY(slot->url().isEmpty());
        else
            QVERIFY2(slot->url().toString().startsWith(urlPrefix), qPrintable(slot->url().toString()));
        // The other kinds stay empty.
        for (const char* other : {"image", "video", "pdf", "audio"}) {
            // This compares a QByteArray with a C string by content, not by address, so the kind
            // under test is left out correctly.
            if (property != other)
                QVERIFY(!model->property(other).value<PendingAttachment*>()->isPresent());
        }

        // The bytes and the number of signals are taken before submit, because submit empties the
        // slot. The sent value must equal what the preview offered, and emptying the slot must be
        // announced too.
        const QByteArray bytes = slot->bytes().toByteArray();
        QVERIFY(!bytes.isEmpty());
        const int announced = int(changed.count());
        const QVariantMap sent = model->submit(QStringLiteral("hi"));
        QCOMPARE(sent.value(sentKey).toByteArray(), bytes);
        QVERIFY(changed.count() > announced);
        QVERIFY(isEmpty());
    }

    // The limit is inclusive: 5 * 1048576 = 5242880 bytes are accepted and one byte more is
    // refused.
    void sizeLimit_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at limit") << qint64(5242880) << true;
        QTest::newRow("one over") << qint64(5242881) << false;
    }
    void sizeLimit() {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        auto model = makeModel();
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        // The extension sends the two files to different slots, so both can be pending together
        // and an accepted pair ends with two signals.
        for (const QString& name : {QStringLiteral("big.pdf"), QStringLiteral("big.wav")}) {
            const QString path = writeFile(m_userDir.filePath(name), size);
            model->handleFileSelection(QList<QUrl>{QUrl::fromLocalFile(path)});
        }
        QCOMPARE(model->toastPresented(), !accepted);
        QCOMPARE(model->pdf()->isPresent(), accepted);
        QCOMPARE(model->audio()->isPresent(), accepted);
        // This state stays false in both rows. A refused PDF is reported by the toast and not left
        // behind as a condition of the slot.
        QVERIFY(!model->isPDFLargerThanLimit());
        if (accepted) {
            QTRY_COMPARE(finished.count(), 2);
            QVERIFY(model->pdf()->isReady() && model->audio()->isReady());
        } else {
            QCOMPARE(model->toastStyle(), ToastStyle::Style::Error);
            QVERIFY(QFile::exists(m_userDir.filePath("big.pdf")));
        }
    }

    // Picked image and video files: an oversized one raises the too-large
    // toast and is never read; one within its bound is read off the UI
    // thread. A photo is compressed before it is sent, so the attachment
    // limit is not its bound.
    void pickedMediaSizeLimit_data() {
        // The logged size is in units of 1000000 bytes, so 5242881 reads as 5.242881 MB. The bound
        // for pictures is 64 * 1048576 bytes, and one more gives 67108865, logged as 67.108865 MB.
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("logged");
        QTest::newRow("video at limit") << "clip.mp4" << qint64(5242880) << true << QString();
        QTest::newRow("video one over")
            << "clip.mp4" << qint64(5242881) << false << "MM - File too large: 5.242881 MB";
        QTest::newRow("image over the attachment limit")
            << "photo.jpg" << qint64(5242881) << true << QString();
        QTest::newRow("image one over its bound")
            << "photo.jpg" << qint64(64 * 1048576 + 1) << false << "MM - File too large: 67.108865 MB";
    }
    void pickedMediaSizeLimit() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        QFETCH(QString, logged);
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        auto model = makeModel(logger);
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        const bool video = name.endsWith(".mp4");
        const QUrl url = QUrl::fromLocalFile(writeFile(m_userDir.filePath(name), size));
        video ? model->pickVideoFile(url) : model->pickImageFile(url);
        QCOMPARE(model->toastPresented(), !accepted);
        // An oversized file starts no work at all. The branch below returns early for that reason:
        // waiting for a signal would run into the timeout.
        QCOMPARE(model->isPreparingAttachment(), accepted);
        if (!accepted) {
            QCOMPARE(model->toastStyle(), ToastStyle::Style::Error);
            QVERIFY(!model->hasAttachments());
            QVERIFY(logger->contains(logged));
            return;
        }
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!model->isPreparingAttachment());
        if (video) {
            QVERIFY(model->video()->isPresent());
            QCOMPARE(model->video()->data()->size(), size);
        } else {
            // The bytes were read and handed on: they are no photo.
            QVERIFY(!model->image()->isPresent());
            QVERIFY(logger->contains("MM - Image could not be attached"));
        }
    }

    // The filler bytes are no real video, so for the known extensions the name decides, in either
    // case. An unknown extension gives nothing to go by, and plain text is no video type. Both end
    // at video/mp4, so the type sent for a pick from this road is a video type in each row.
    void videoMimeTypeComesFromTheFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("mp4") << "a.mp4" << QByteArray(64, 'v') << "video/mp4";
        QTest::newRow("webm") << "b.webm" << QByteArray(64, 'v') << "video/webm";
        QTest::newRow("mov") << "c.mov" << QByteArray(64, 'v') << "video/quicktime";
        QTest::newRow("mkv") << "d.MKV" << QByteArray(64, 'v') << "video/x-matroska";
        QTest::newRow("unknown") << "e.zqv" << QByteArray(64, '\0') << "video/mp4";
        QTest::newRow("not a video") << "f.zqv" << QByteArray("plain words\n") << "video/mp4";
    }
    void videoMimeTypeComesFromTheFile() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, mimeType);
        auto model = makeModel();
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        QFile file(m_userDir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        model->pickVideoFile(QUrl::fromLocalFile(file.fileName()));
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(model->video()->isPresent());
        const QVariantMap input = model->submit("x");
        QCOMPARE(input.value("mimeType").toString(), mimeType);
        // This road doesn't judge the content: even plain words picked as a video are sent
        // unchanged. The check on the first bytes belongs to the photo library's entry point.
        QCOMPARE(input.value("video").toByteArray(), content);
        QVERIFY(input.value("fileName").toString().endsWith("." + QFileInfo(name).suffix()));
    }

    // A read that comes back after its slot changed never lands; the newest
    // pick wins.
    void lateMediaReadIsDropped() {
        auto model = makeModel();
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        const QUrl first = QUrl::fromLocalFile(writeFile(m_userDir.filePath("first.mp4"), 4000, 'a'));
        const QUrl second = QUrl::fromLocalFile(writeFile(m_userDir.filePath("second.mp4"), 10, 'b'));
        model->pickVideoFile(first);
        model->removeVideo();
        // Removing the video ends the preparing state right away, though the worker may still be
        // reading. The signal for that read follows later.
        QVERIFY(!model->isPreparingAttachment());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!model->video()->isPresent());

        model->pickVideoFile(first);
        model->pickVideoFile(second);
        // The first file is much larger, 4000 bytes against 10, so its read may well end last. The
        // result must follow the order of the picks and not the order in which the reads finish.
        QTRY_COMPARE(finished.count(), 3);
        QCOMPARE(*model->video()->data(), QByteArray(10, 'b'));

        // An image read dropped by clearing everything.
        const QString photo = m_userDir.filePath("p.jpg");
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(encodeJpeg(makePhoto(200, 100, 9)));
        file.close();
        model->pickImageFile(QUrl::fromLocalFile(photo));
        QVERIFY(model->isPreparingAttachment());
        model->clearAttachments();
        QTRY_COMPARE(finished.count(), 4);
        QVERIFY(!model->image()->isPresent());
        QVERIFY(!model->isPreparingAttachment());
    }

    // A model released while a picked file is read: the read ends unheard.
    void releasedWhileReading() {
        auto model = makeModel();
        // 4 * 1048576 bytes stay below the limit of 5242880, so the file is accepted and there is
        // a read to interrupt.
        model->pickVideoFile(QUrl::fromLocalFile(writeFile(m_userDir.filePath("late.mp4"), 4 * 1048576)));
        model->pickImageFile(QUrl::fromLocalFile(writeFile(m_userDir.filePath("late.jpg"), 1000)));
        QVERIFY(model->isPreparingAttachment());
        model.reset();
        // The workers may outlive the model. Draining the pool and then delivering the queued
        // events gives a late result its chance to reach the destroyed object, which would show up
        // as a crash.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCoreApplication::processEvents();
    }

    // A picked picture in any format Qt reads becomes a sendable JPEG photo,
    // scaled to the photo bound: a WebP needs Qt's image format plugins,
    // without which its rows fail.
    void pickedPicturesBecomeJpegPhotos_data() {
        // 3000 x 1500 is scaled by one half to 1500 x 750, the photo bounds. 48 x 24 already fits
        // and keeps its size, so small pictures are not enlarged.
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("sent");
        QTest::newRow("PNG photo") << QByteArray("png") << "photo.png" << QSize(3000, 1500)
                                   << QSize(1500, 750);
        QTest::newRow("WebP photo") << QByteArray("webp") << "photo.webp" << QSize(3000, 1500)
                                    << QSize(1500, 750);
        QTest::newRow("small WebP") << QByteArray("webp") << "small.webp" << QSize(48, 24) << QSize(48, 24);
    }
    void pickedPicturesBecomeJpegPhotos() {
        QFETCH(QByteArray, format);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QSize, sent);
        const QByteArray bytes = TestSupport::twoColourPicture(format, size);
        QVERIFY2(!bytes.isEmpty(), "Qt has no writer of this format here (image format plugins missing)");
        const QString path = m_userDir.filePath(name);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        auto model = makeModel(logger);
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        const QUrl url = QUrl::fromLocalFile(path);
        // The picker sheet sends it down the photo road, not the video one.
        QVERIFY(!model->isVideoFile(url));
        model->pickImageFile(url);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY(!logger->contains("MM - Image could not be attached"));
        // The preview keeps the size of the picked picture. Scaling affects the bytes that are
        // sent, which are decoded again below.
        QCOMPARE(model->previewImage().size(), size);
        QVERIFY(model->image()->isReady());
        const QByteArray jpeg = *model->image()->data();
        QVERIFY(jpeg.startsWith("\xFF\xD8\xFF"));
        const QImage decoded = QImage::fromData(jpeg, "JPEG");
        QCOMPARE(decoded.size(), sent);
        // Size and format alone would also pass for a blank picture. Checking the two colours
        // shows that the content came through the decoding, scaling and encoding.
        QVERIFY(TestSupport::isTwoColourPicture(decoded));
        const QVariantMap input = model->submit("a picture");
        QCOMPARE(input.value("image").toByteArray(), jpeg);
        QVERIFY(QFile::exists(path));
    }

    // The viewer's photo follows the model: empty while it is compressed,
    // announced once it is ready.
    void previewImageDataUrlIsAnnounced() {
        auto model = makeModel();
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        model->handleImageSelection(MediaData{{encodeJpeg(makePhoto(300, 200, 10))}, {}, {}});
        QObject* image = model->property("image").value<QObject*>();
        QVERIFY(image);
        QCOMPARE(image->property("url").toUrl(), QUrl());
        // Looks the property up in the meta-object, since a QML binding on it can follow changes
        // only if it has a notify signal. The spy then listens to that very signal, whatever its
        // name.
        const QMetaProperty property =
            image->metaObject()->property(image->metaObject()->indexOfProperty("url"));
        QVERIFY(property.hasNotifySignal());
        QSignalSpy changed(image, property.notifySignal());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(changed.count() > 0);
        QVERIFY(image->property("url").toUrl().toString().startsWith("data:image/jpeg;base64,"));
    }

    void audioKeepsPickedExtensionAndMimeType() {
        auto model = makeModel();
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        const QString picked = writeFile(m_userDir.filePath("Song.MP3"), 300);
        model->handleFileSelection(QList<QUrl>{QUrl::fromLocalFile(picked)});
        QCOMPARE(model->audio()->name(), QStringLiteral("Song.MP3"));
        QCOMPARE(model->audio()->mimeType(), QStringLiteral("audio/mpeg"));
        QTRY_COMPARE(finished.count(), 1);
        const QString copy = model->audio()->url().toLocalFile();
        QVERIFY(copy.endsWith(".MP3"));
        // The copy doesn't take over the picked base name: "Song" has 4 characters, the copy's
        // base name has 36. What it keeps is the extension, spelled as picked.
        QCOMPARE(QFileInfo(copy).completeBaseName().size(), 36);
    }

    void unreadableFileEmptiesSlot() {
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        auto model = makeModel(logger);
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        model->handleFileSelection(QList<QUrl>{QUrl::fromLocalFile(m_userDir.filePath("missing.pdf"))});
        // A missing file is not refused within the call. It fails in the background, so the test
        // has to wait for the signal before the slot is empty and the error is in the log.
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!model->pdf()->isPresent());
        QVERIFY(logger->contains("MM - PDF data could not be read: ", Kestrin::LogLevel::error));
    }

    // Picked names are shown and sent without controls that would disguise
    // them ("\u202Efdp.exe" showing as "exe.pdf").
    void pickedNamesAreShownAndSentWithoutDisguise() {
        auto model = makeModel();
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        model->handleVideoSelection(
            MediaData{{"vid"}, QStringLiteral("clip\u202Evom.exe"), "video/quicktime"});
        model->handleFileSelection(QList<QUrl>{QUrl::fromLocalFile(
            writeFile(m_userDir.filePath(QStringLiteral("a\u202Efdp.exe\t.pdf")), 10, 'p'))});
        model->handleFileSelection(QList<QUrl>{
            QUrl::fromLocalFile(writeFile(m_userDir.filePath(QStringLiteral("b\u2067\n.ogg")), 20, 'a'))});
        // Each control is replaced by one visible character, so the length stays the same and the
        // user can see that something was there. The direction control U+202E becomes U+FFFD,
        // while a tab becomes its own symbol, U+2409. The name is already cleaned in the slot,
        // before anything is sent.
        QCOMPARE(model->pdf()->name(), QStringLiteral("a\uFFFDfdp.exe\u2409.pdf"));
        // Two signals for three picks: the PDF and the audio file are copied in the background,
        // while the video came as bytes and needs no preparation.
        QTRY_COMPARE(finished.count(), 2);
        const QVariantMap input = model->submit("");
        QCOMPARE(input.value("fileName").toString(), QStringLiteral("clip\uFFFDvom.exe"));
        QCOMPARE(input.value("pdfName").toString(), QStringLiteral("a\uFFFDfdp.exe\u2409.pdf"));
        QCOMPARE(input.value("audioName").toString(), QStringLiteral("b\uFFFD\u240A.ogg"));
    }

    void submitCarriesEveryReadyAttachment() {
        auto model = makeModel();
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        model->handleImageSelection(MediaData{{encodeJpeg(makePhoto(300, 200, 8))}, {}, {}});
        model->handleVideoSelection(MediaData{{"vid"}, "clip.mov", "video/quicktime"});
        model->handleFileSelection(
            QList<QUrl>{QUrl::fromLocalFile(writeFile(m_userDir.filePath("a.pdf"), 10, 'p'))});
        model->handleFileSelection(
            QList<QUrl>{QUrl::fromLocalFile(writeFile(m_userDir.filePath("b.ogg"), 20, 'a'))});
        // The picture, the PDF and the audio file each finish a job of their own. The video was
        // handed over as bytes and adds no signal.
        QTRY_COMPARE(finished.count(), 3);
        QVERIFY(!model->isPreparingAttachment());
        // Noted before submit, as the slot's URL is empty afterwards. The sent pdfURL still names
        // this path, although the file itself is deleted by then. The content is the bytes under
        // "pdf".
        const QString pdfCopy = model->pdf()->url().toLocalFile();
        const QVariantMap input = model->submit("");
        QCOMPARE(input.value("textSubmit").toString(), QString());
        QVERIFY(!input.value("image").toByteArray().isEmpty());
        QCOMPARE(input.value("video").toByteArray(), QByteArray("vid"));
        QCOMPARE(input.value("fileName").toString(), QStringLiteral("clip.mov"));
        QCOMPARE(input.value("mimeType").toString(), QStringLiteral("video/quicktime"));
        QCOMPARE(input.value("pdf").toByteArray(), QByteArray(10, 'p'));
        QCOMPARE(input.value("pdfURL").toUrl().toLocalFile(), pdfCopy);
        QCOMPARE(input.value("pdfName").toString(), QStringLiteral("a.pdf"));
        QCOMPARE(input.value("audio").toByteArray(), QByteArray(20, 'a'));
        QCOMPARE(input.value("audioName").toString(), QStringLiteral("b.ogg"));
        QCOMPARE(input.value("audioMimeType").toString(), QStringLiteral("audio/ogg"));
        QVERIFY(!model->hasAttachments());
        QVERIFY(copies().isEmpty());
        QVERIFY(QFile::exists(m_userDir.filePath("a.pdf")));
    }

    void releasedModelDeletesItsCopies() {
        auto model = makeModel();
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        model->handleFileSelection(
            QList<QUrl>{QUrl::fromLocalFile(writeFile(m_userDir.filePath("c.pdf"), 10))});
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(copies().size(), 1);
        // A second pick still copying when the model goes.
        model->handleFileSelection(
            QList<QUrl>{QUrl::fromLocalFile(writeFile(m_userDir.filePath("d.wav"), 10))});
        // Releasing the model stands in for a window closed with files pending. The finished copy
        // of c.pdf has to go, and the copy of d.wav, which may still be under way, must not leave
        // a file either. No events are processed before the check.
        model.reset();
        QVERIFY(copies().isEmpty());
        QVERIFY(QFile::exists(m_userDir.filePath("c.pdf")));
    }

    void roleIsFollowedOnALaterTurn() {
        // Declared before the model, so it is destroyed after it and the model doesn't outlive the
        // object it observes.
        RoleSource source;
        source.role = ParticipantRole::chatbot;
        OrivexMultiModalViewModel model(flags(true, true, true, true), std::nullopt, nullptr);
        model.observeParticipantRole(&source);
        QVERIFY(model.isMultiModalEnabled()); // not inside the call
        QTRY_VERIFY(!model.isMultiModalEnabled());
        source.role = ParticipantRole::agent;
        Q_EMIT source.currentParticipantRoleChanged();
        // Emitting the signal doesn't change the switches within the call either. The model takes
        // the new role on a later turn of the event loop, so code that changes the role can't rely
        // on the switches having followed when the emit returns.
        QVERIFY(!model.isMultiModalEnabled());
        QTRY_VERIFY(model.isMultiModalEnabled());
    }

    // Picks that are no ordinary file of a fitting size: each is refused from
    // its metadata, before anything is opened, so none can block (a FIFO
    // with no writer) or read without end (/dev/zero); each ends with an
    // error toast and an empty slot.
    void hostilePicks_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("logged");
        const QString tooLarge = "The file is too large to upload.";
        const QString generic = "Something went wrong.";
        // Four kinds with four shapes each give sixteen rows. The sparse file has its own toast
        // because its size is what rules it out, and no log text is expected for it. The other
        // shapes share the general message and differ in the logged reason.
        for (const QString kind : {"photo", "video", "pdf", "audio"}) {
            const QByteArray k = kind.toLatin1();
            QTest::newRow(k + ", FIFO") << kind << "fifo" << generic << "not a regular file";
            QTest::newRow(k + ", link to /dev/zero") << kind << "zero" << generic << "not a regular file";
            QTest::newRow(k + ", empty file") << kind << "empty" << generic << "the file is empty";
            QTest::newRow(k + ", sparse 10 GB") << kind << "sparse" << tooLarge << "";
        }
    }
    void hostilePicks() {
        QFETCH(QString, kind);
        QFETCH(QString, shape);
        QFETCH(QString, toast);
        QFETCH(QString, logged);
        const QString extension = QHash<QString, QString>{
            {"photo", "jpg"},
            {"video", "mp4"},
            {"pdf", "pdf"},
            {"audio", "wav"}}.value(kind);
        const QString path = m_userDir.filePath(shape + "." + extension);
        // A leftover of the same name would make both mkfifo and the link fail, since neither
        // replaces an existing entry.
        QFile::remove(path);
        if (shape == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (shape == "zero") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Resizing sets the length without writing any data, so on a file system with sparse
            // files the 10 GB take up almost no space. For the empty shape the file is just
            // created and left at zero bytes.
            if (shape == "sparse")
                QVERIFY(file.resize(10LL * 1024 * 1024 * 1024));
        }
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        auto model = makeModel(logger);
        const QUrl url = QUrl::fromLocalFile(path);
        if (kind == "photo")
            model->pickImageFile(url);
        else if (kind == "video")
            model->pickVideoFile(url);
        else
            model->pickDocument(url);
        // Decided at once, on the calling thread.
        QVERIFY(model->toastPresented());
        QCOMPARE(model->toastStyle(), ToastStyle::Style::Error);
        QCOMPARE(model->toastMessage(), toast);
        QVERIFY(!model->hasAttachments());
        QVERIFY(!model->isPreparingAttachment());
        QVERIFY(!model->isPDFLargerThanLimit());
        if (!logged.isEmpty())
            QVERIFY2(logger->contains(logged), qPrintable(logged));
        // If a worker had opened the FIFO after all, it would be stuck there and the pool would
        // not drain within five seconds.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QVERIFY(copies().isEmpty());
        QFile::remove(path);
    }

    // A file that is a FIFO by the time the worker opens it (swapped after
    // the check) is refused by the worker without blocking.
    void fileSwappedForAFifoAfterTheCheck() {
        auto logger = std::make_shared<Kestrin::MemoryLogger>();
        auto model = makeModel(logger);
        QSignalSpy finished(model.get(), &OrivexMultiModalViewModel::preparationFinished);
        const QString path = writeFile(m_userDir.filePath("swapped.pdf"), 100);
        // Hold the pool so the copy cannot start before the swap. The gate is
        // shared with the tasks: some may only start after this test ends.
        auto gate = std::make_shared<QSemaphore>();
        // One blocking task per pool thread occupies the whole pool, so the copy queued next has
        // to wait until the permits are released.
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            QThreadPool::globalInstance()->start([gate] { gate->acquire(); });
        // At this moment the path is still an ordinary file of 100 bytes, so the check made within
        // the call accepts it and the copy is queued.
        model->pickDocument(QUrl::fromLocalFile(path));
        QVERIFY(model->isPreparingAttachment());
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Gives one permit to each blocked task. They end, and the queued copy now opens a path
        // that has become a FIFO.
        gate->release(threads);
        // Opening a FIFO for reading normally waits until a writer appears, and here none ever
        // does. A worker that opened it that way would not report back, and this wait would time
        // out.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QVERIFY(!model->pdf()->isPresent());
        QVERIFY(logger->contains("MM - PDF data could not be read: not a regular file",
                                 Kestrin::LogLevel::error));
        // The late refusal ends like the early one, with the general toast and an empty slot. The
        // difference is that it is logged as a PDF that could not be read.
        QCOMPARE(model->toastMessage(), QStringLiteral("Something went wrong."));
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QFile::remove(path);
    }
};

// Unlike the plainer tests, this one starts a GUI application, as it draws a PDF page and handles
// preview pictures. The application object also matters for the event loop, which the retrying
// checks spin so that results from the workers can arrive.
QTEST_MAIN(TestMultiModalViewModel)
#include "tst_multimodalviewmodel.moc"
