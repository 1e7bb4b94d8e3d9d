/*
 * Keeps the attachments picked for the next message, one slot each for an image, a video, a PDF
 * and an audio file, and turns them into the map that is sent. A pick is checked from its metadata
 * on the UI thread, then read, copied or compressed on the thread pool, and a QFutureWatcher
 * brings the result back to the UI thread. Every slot has a ticket number that grows when the slot
 * is emptied or picked anew; a worker's result is applied only while its ticket is still current.
 * Wait until isPreparingAttachment is false before calling submit, since it takes the bytes that
 * have arrived and then clears all slots.
 */
#include "OrivexMultiModalViewModel.h"

#include "MimeType.h"
#include "client/BoundedImage.h"
#include "core/OriVexLocalization.h"
#include "media/MediaUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orivex {

namespace {

constexpr double kTargetSizeMB = 0.5;
constexpr int kDeduplicationLimit = 15;
// The limit on picked files: 5 MiB (bytes / 1,048,576 > 5.0 is too large).
constexpr qint64 kPickedFileLimitBytes = 5 * 1048576;
// A photo is compressed before it is sent, so the attachment limit does not
// apply to the picked file; this bound only keeps an absurd file from being
// read and decoded whole.
constexpr qint64 kPickedPhotoLimitBytes = 64 * 1048576;

// A known role overrides the flag in both directions: an agent gets true even with the flag off,
// and another role gets false even with the flag on. The flag decides only while there is no role.
bool resolveUploadFlag(bool flag, std::optional<OrivexService::ParticipantRole> role) {
    if (!role)
        return flag;
    return *role == OrivexService::ParticipantRole::agent;
}

// Stricter than resolveUploadFlag: both the flag and the agent role are required. With the flag on
// and no role yet this gives false, where the other function gives true.
bool resolveAudioUploadFlag(bool flag, std::optional<OrivexService::ParticipantRole> role) {
    if (!flag || !role)
        return false;
    return *role == OrivexService::ParticipantRole::agent;
}

// Picked files are local files; the kit's own resources (qrc) are readable too.
QString readablePath(const QUrl& url) {
    if (url.isLocalFile())
        return url.toLocalFile();
    // The leading colon is Qt's form for resource paths, so qrc:/a/b.png becomes :/a/b.png.
    // readBounded looks for that colon to choose how it opens the file.
    if (url.scheme() == QStringLiteral("qrc"))
        return QStringLiteral(":") + url.path();
    // An empty path tells the callers that the URL cannot be read here, for example one with a web
    // scheme.
    return {};
}

// Counts in decimal megabytes and is meant for log text, while the limits count in units of
// 1,048,576 bytes. A file exactly at the 5 MiB limit, 5,242,880 bytes, is therefore 5.24288 here.
QString sizeInMB(qint64 bytes) {
    return formatLogDouble(double(bytes) / 1000000.0);
}

// Why a picked file was not read.
enum class PickFailure { none, notRegular, empty, tooLarge, unreadable };

// The data is empty whenever failure is not none. The error text is set for unreadable alone;
// describeFailure supplies the words for the other failures.
struct PickedBytes {
    QByteArray data;
    PickFailure failure = PickFailure::none;
    QString error;
};

// What a pick may be, checked on the UI thread from the file's metadata
// alone (the file is not opened): only a regular file (after symlinks) of
// 1 to `limit` bytes is read. A FIFO, a device such as /dev/zero or a
// directory is refused before anything could block or read without end.
PickFailure inspectPick(const QString& path, qint64 limit) {
    const QFileInfo info(path);
    if (!info.exists())
        return PickFailure::none; // the read reports the missing file
    // Tested before the sizes, because a device such as /dev/zero reports size 0 and would
    // otherwise be refused as an empty file.
    if (!info.isFile())
        return PickFailure::notRegular;
    if (info.size() > limit)
        return PickFailure::tooLarge;
    if (info.size() == 0)
        return PickFailure::empty;
    return PickFailure::none;
}

// Runs on the thread pool: reads at most `limit` bytes of a picked file. The
// file is opened without blocking and checked again on the opened handle
// (it may have been swapped for a FIFO or a device since it was inspected);
// a file that grew past the limit is too large, however it reads. With
// `headOnly` only its first `limit` bytes are read, whatever its size.
PickedBytes readBounded(const QString& path, qint64 limit, bool headOnly = false) {
    PickedBytes result;
    try {
        // Resources are compiled into the program and have no file descriptor, so they are read
        // through QFile, and the checks on the opened handle below do not apply to them.
        if (path.startsWith(QLatin1Char(':'))) {
            QFile resource(path);
            if (!resource.open(QIODevice::ReadOnly)) {
                result.failure = PickFailure::unreadable;
                result.error = resource.errorString();
                return result;
            }
            // One byte more than the limit is requested, so that the size test at the end can tell
            // a file of exactly `limit` bytes from a longer one. With a limit of 5,242,880,
            // receiving 5,242,881 bytes means too large.
            result.data = resource.read(headOnly ? limit : limit + 1);
        } else {
            // O_NONBLOCK lets the open of a FIFO without a writer return at once, O_CLOEXEC keeps
            // the descriptor out of programs started by this process, and O_NOCTTY stops a
            // terminal device from becoming the controlling terminal.
            const int fd =
                ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) {
                result.failure = PickFailure::unreadable;
                result.error = QString::fromLocal8Bit(std::strerror(errno));
                return result;
            }
            struct stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd);
                result.failure = PickFailure::notRegular;
                return result;
            }
            // Refuses by the size of the opened file before any buffer is allocated. A head read
            // skips this, since a large file is fine when just its start is wanted.
            if (!headOnly && st.st_size > limit) {
                ::close(fd);
                result.failure = PickFailure::tooLarge;
                return result;
            }
            // The buffer follows the file's size instead of the full limit: a 1,000-byte file gets
            // 1,001 bytes, and the spare byte leaves room for the read that returns 0 at the end.
            // In a head read with a limit of 4,096, a 10 MB file gets 4,096 bytes.
            result.data.resize(qsizetype(std::min<qint64>(headOnly ? limit : limit + 1, st.st_size + 1)));
            qsizetype filled = 0;
            // A single read may return fewer bytes than requested, so the loop goes on from
            // `filled` until the buffer is full or the file ends.
            while (filled < result.data.size()) {
                const ssize_t n =
                    ::read(fd, result.data.data() + filled, size_t(result.data.size() - filled));
                // A signal interrupted the call before it delivered a byte; this is no failure of
                // the file, so the read is repeated.
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    result.failure = PickFailure::unreadable;
                    result.error = QString::fromLocal8Bit(std::strerror(errno));
                    // Leaves the loop instead of returning, so that the descriptor is closed in
                    // one place below.
                    break;
                }
                if (n == 0)
                    break;
                filled += n;
            }
            ::close(fd);
            // Bytes read before the error are thrown away; a caller must not take part of a file
            // for the whole.
            if (result.failure != PickFailure::none) {
                result.data.clear();
                return result;
            }
            // Cuts off the part that was not filled, because resize leaves new bytes
            // uninitialised.
            result.data.truncate(filled);
        }
        // Shared by the resource and the file branch. A head read is exempt because it stops at
        // the limit by design.
        if (!headOnly && result.data.size() > limit) {
            result.failure = PickFailure::tooLarge;
            result.data.clear();
        } else if (result.data.isEmpty()) {
            result.failure = PickFailure::empty;
        }
    } catch (const std::exception& e) {
        // Nothing may escape a pool task (the process would abort).
        result = PickedBytes{};
        result.failure = PickFailure::unreadable;
        result.error = QString::fromLocal8Bit(e.what());
    }
    return result;
}

// Gives the log text for a failure. A pick refused by inspectPick has no error text of its own, so
// refusedBeforeReading comes here as well as the two workers.
QString describeFailure(const PickedBytes& r) {
    switch (r.failure) {
    case PickFailure::notRegular:
        return QStringLiteral("not a regular file");
    case PickFailure::empty:
        return QStringLiteral("the file is empty");
    case PickFailure::tooLarge:
        return QStringLiteral("the file is too large");
    case PickFailure::unreadable:
    case PickFailure::none:
        break;
    }
    // Reached for unreadable, where the system or Qt supplied the text, and for none, where a
    // successful read leaves it empty.
    return r.error;
}

// Judge success by an empty `error`, not by `failure`: a failed read sets both, but a directory or
// copy that cannot be written sets the error text alone.
struct CopyResult {
    QString copyPath;
    QByteArray data;
    QString error;
    PickFailure failure = PickFailure::none;
};

// Runs on the thread pool: reads the picked file (bounded) and writes an
// owner-only copy under a generated name in `directory`.
CopyResult copyPickedFile(const QString& sourcePath, const QString& directory, const QString& suffix,
                          qint64 limit) {
    CopyResult result;
    try {
        PickedBytes read = readBounded(sourcePath, limit);
        if (read.failure != PickFailure::none) {
            result.failure = read.failure;
            result.error = describeFailure(read);
            return result;
        }
        result.data = std::move(read.data);
        // mkpath also succeeds when the directory already exists, so this is no obstacle for the
        // second and later copies.
        if (!QDir().mkpath(directory)) {
            result.error = QStringLiteral("cannot create %1").arg(directory);
            return result;
        }
        // mkpath creates the directory with the process's default permissions, so they are
        // narrowed to the owner here. This is repeated for every copy and so covers a directory
        // left from an earlier run.
        QFile::setPermissions(directory,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A random name avoids clashes between picks and keeps the user's file name out of the
        // temporary directory. With the suffix .pdf the name is 36 characters of UUID plus 4, so
        // 40 in all.
        const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix;
        QFile copy(QDir(directory).filePath(name));
        // NewOnly makes the open fail if the name is taken, so an existing file is not
        // overwritten. The permissions are passed to the open itself, so the file is not readable
        // by others for a moment and narrowed afterwards.
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            result.error = copy.errorString();
            return result;
        }
        // QFile buffers what it writes, so a full disk may show up only in the flush; both are
        // tested before the copy counts as written.
        if (copy.write(result.data) != result.data.size() || !copy.flush()) {
            // The text is taken before close and remove, which may reset the file's error state.
            result.error = copy.errorString();
            copy.close();
            copy.remove();
            return result;
        }
        copy.close();
        // Set last, so a path in the result stands for a copy that was written completely.
        result.copyPath = copy.fileName();
    } catch (const std::exception& e) {
        result = CopyResult{};
        result.error = QString::fromLocal8Bit(e.what());
    }
    return result;
}

// The mimeType stays empty for pictures and for unrecognised files; pickVideoFile then falls back
// to video/mp4.
struct ReadResult {
    QByteArray data;
    QString mimeType;
    QString error;
    PickFailure failure = PickFailure::none;
};

// Runs on the thread pool: reads a picked image or video file (bounded, see
// readBounded) and names its video MIME type from its extension and content
// (empty when the file is not recognisably a video).
ReadResult readPickedFile(const QString& path, qint64 limit) {
    ReadResult result;
    try {
        PickedBytes read = readBounded(path, limit);
        result.failure = read.failure;
        if (read.failure != PickFailure::none) {
            result.error = describeFailure(read);
            return result;
        }
        result.data = std::move(read.data);
        // Uses the bytes already in memory together with the name, so the file is not opened a
        // second time.
        const QMimeType mime = QMimeDatabase().mimeTypeForFileNameAndData(path, result.data);
        if (mime.isValid() && mime.name().startsWith(QStringLiteral("video/")))
            result.mimeType = mime.name();
    } catch (const std::exception& e) {
        result = ReadResult{};
        result.failure = PickFailure::unreadable;
        result.error = QString::fromLocal8Bit(e.what());
    }
    return result;
}

// What the photo library offers, by name: the picture kinds a photo library
// holds and the video containers.
const QStringList& libraryPictureExtensions() {
    // Extensions are in lower case and without a dot, so a caller must lower the suffix before it
    // looks here. The list feeds both the dialog's filter and the check in pickFromPhotoLibrary;
    // an addition also needs its format in isPictureHead, or the content check will refuse it.
    static const QStringList list{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                  QStringLiteral("heic"), QStringLiteral("webp"), QStringLiteral("gif"),
                                  QStringLiteral("bmp")};
    return list;
}

// In use only while video upload is enabled, both for the filter and for the check of a pick. An
// addition must also be recognised by isVideoHead.
const QStringList& libraryVideoExtensions() {
    static const QStringList list{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                  QStringLiteral("webm"), QStringLiteral("mkv")};
    return list;
}

// Builds the pattern part of a Qt file dialog filter: mp4 and mov become "*.mp4 *.mov".
QString namePatterns(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return patterns.join(QLatin1Char(' '));
}

// A photo library pick, judged by its first bytes.
enum class LibraryKind { picture, video, other, unjudged };

// How many first bytes judge a pick: every picture signature and the
// container's own headers lie well within.
constexpr qint64 kLibraryHeadBytes = 4096;

bool isPictureHead(const QByteArray& head) {
    QByteArray copy = head; // shares the data; QBuffer needs a non-const array
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    // The format name comes from the content, by way of Qt's image plugins. A picture whose plugin
    // is not installed yields an empty name and so does not count as a picture.
    static const QList<QByteArray> formats{"jpeg", "jpg", "png", "heic", "heif", "webp", "gif", "bmp"};
    return formats.contains(QImageReader::imageFormat(&buffer));
}

// A video container: ISO base media (MP4, QuickTime: a known box at offset
// 4) or EBML (Matroska, WebM); never one the content names audio (an M4A is
// an ISO base media file too).
bool isVideoHead(const QByteArray& head) {
    // Judges by content alone and ignores the file's name, since the name is the very thing the
    // caller compares the answer with.
    const QString mime = QMimeDatabase().mimeTypeForData(head).name();
    if (mime.startsWith(QStringLiteral("video/")))
        return true;
    // Audio must be ruled out before the box test below, which an M4A would pass. Fewer than 12
    // bytes are too few to judge by signature.
    if (mime.startsWith(QStringLiteral("audio/")) || head.size() < 12)
        return false;
    if (head.startsWith(QByteArrayLiteral("\x1a\x45\xdf\xa3")))
        return true;
    static const QList<QByteArray> boxes{"ftyp", "moov", "mdat", "free", "wide", "skip"};
    // An ISO base media file begins with a four-byte box length, followed by the box type. For the
    // bytes 00 00 00 18 66 74 79 70 the length is 24 and mid(4, 4) gives "ftyp".
    return boxes.contains(head.mid(4, 4));
}

// Runs on the thread pool: what the photo library's pick at `path` holds.
// A file that cannot be judged is left to the read that follows, which
// reports it.
LibraryKind judgeLibraryPick(const QString& path) {
    try {
        const QFileInfo info(path);
        // There is no size limit here, because the head read is bounded whatever the file's size.
        // A missing or empty file or a directory counts as unjudged, goes on to pickImageFile or
        // pickVideoFile, and is refused there with a toast.
        if (!info.exists() || !info.isFile() || info.size() == 0)
            return LibraryKind::unjudged;
        const PickedBytes head = readBounded(path, kLibraryHeadBytes, true);
        if (head.failure != PickFailure::none)
            return LibraryKind::unjudged;
        // Pictures are tested first: a HEIC picture is an ISO base media file too and has "ftyp"
        // at offset 4, which isVideoHead would take for a video.
        if (isPictureHead(head.data))
            return LibraryKind::picture;
        if (isVideoHead(head.data))
            return LibraryKind::video;
        // Neither picture nor video, for example a text file renamed to .jpg; pickFromPhotoLibrary
        // refuses it.
        return LibraryKind::other;
    } catch (const std::exception&) {
        // Nothing may escape a pool task (the process would abort).
        return LibraryKind::unjudged;
    }
}

} // namespace

// With the flags false and no role, multimodal input and PDF upload start off. A later
// updateFeatureFlags with the agent role still turns them on, because a role overrides these
// flags.
OrivexMultiModalViewModel::OrivexMultiModalViewModel(QObject* parent)
    : OrivexMultiModalViewModel(OrivexFeatureFlagSettings(false, false, false, false, false, false, {}),
                                std::nullopt, nullptr, parent) {}

// C++ initialises members in the order the class declares them, not in the order of this list.
// m_logger moves from `logger`, so it must stay declared after the two members that copy it, and
// m_imageConverter after m_deduplicationManager, which it receives.
OrivexMultiModalViewModel::OrivexMultiModalViewModel(
    const OrivexFeatureFlagSettings& flagProvider, std::optional<OrivexService::ParticipantRole> initialRole,
    Kestrin::LoggerPtr logger, QObject* parent)
    : QObject(parent)
    , m_flagProvider(flagProvider)
    , m_deduplicationManager(std::make_shared<ImageDeduplicationManager>(kDeduplicationLimit, logger))
    , m_imageConverter(std::make_shared<ImageConverterCompressor>(
          flagProvider.internalFlag(QStringLiteral("compressImage")).value_or(false), m_deduplicationManager,
          logger))
    , m_logger(std::move(logger))
    , m_attachmentDirectory(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                .filePath(QStringLiteral("orivex-attachments"))) {
    // The slots are children of this object and are deleted with it. They are created once and
    // later emptied with reset, so pointers to them stay valid as long as the model.
    m_image = new PendingAttachment(PendingAttachment::Kind::Image, this);
    m_video = new PendingAttachment(PendingAttachment::Kind::Video, this);
    m_pdf = new PendingAttachment(PendingAttachment::Kind::Pdf, this);
    m_audio = new PendingAttachment(PendingAttachment::Kind::Audio, this);
    // An internal flag that is not set counts as off.
    const auto internal = [&](const char* key) {
        return flagProvider.internalFlag(QString::fromLatin1(key)).value_or(false);
    };
    // The switches are set directly and without switchesChanged, as nothing can be connected to an
    // object still under construction.
    m_isMultiModalEnabled = resolveUploadFlag(flagProvider.enableMultiModalInput, initialRole);
    m_isPDFFileUploadEnabled = resolveUploadFlag(flagProvider.enablePDFFileUpload, initialRole);
    m_isVideoUploadEnabled = resolveUploadFlag(internal("enableVideoUpload"), initialRole);
    m_isAudioUploadEnabled = resolveAudioUploadFlag(internal("enableAudioUpload"), initialRole);
}

OrivexMultiModalViewModel::~OrivexMultiModalViewModel() {
    // Deletes the copies; results still in flight find no receiver and their
    // copies are removed by the watcher's cleanup below.
    for (const QString& path : std::as_const(m_ownCopies))
        QFile::remove(path);
    m_ownCopies.clear();
}

void OrivexMultiModalViewModel::log(Kestrin::LogLevel level, const QString& message) const {
    Kestrin::log(m_logger, level, message, lcOrivexInput());
}

// Signals on every call, even if the state is the same as before. Call it after any step that
// changes a pending flag or the contents of a slot, because isPreparingAttachment is computed from
// these and does not signal by itself.
void OrivexMultiModalViewModel::emitPreparing() {
    m_lastPreparing = isPreparingAttachment();
    Q_EMIT preparingChanged();
}

// Works out the four switches again from the stored flags and the new role. Values set by hand
// through the setters are overwritten here.
void OrivexMultiModalViewModel::updateFeatureFlags(std::optional<OrivexService::ParticipantRole> role) {
    if (!m_flagProvider)
        return;
    const auto& flags = *m_flagProvider;
    const auto internal = [&](const char* key) {
        return flags.internalFlag(QString::fromLatin1(key)).value_or(false);
    };
    const QString roleText = role ? OrivexService::participantRoleRawValue(*role) : QStringLiteral("nil");
    bool changed = false;
    // Writes and logs a switch only if its value differs, and notes that something changed. The
    // signal waits until all four are done, so a listener sees them in a consistent state and is
    // called once, not up to four times.
    const auto apply = [&](bool& field, bool value, const char* label) {
        if (field == value)
            return;
        field = value;
        changed = true;
        log(Kestrin::LogLevel::info,
            QStringLiteral("%1%2 - Participant role: %3")
                .arg(QString::fromLatin1(label),
                     value ? QStringLiteral("enabled") : QStringLiteral("disabled"), roleText));
    };
    apply(m_isMultiModalEnabled, resolveUploadFlag(flags.enableMultiModalInput, role), "MultiModal input ");
    apply(m_isPDFFileUploadEnabled, resolveUploadFlag(flags.enablePDFFileUpload, role), "PDF upload ");
    apply(m_isAudioUploadEnabled, resolveAudioUploadFlag(internal("enableAudioUpload"), role),
          "Audio upload ");
    apply(m_isVideoUploadEnabled, resolveUploadFlag(internal("enableVideoUpload"), role), "Video upload ");
    if (changed)
        Q_EMIT switchesChanged();
    // Runs even when no switch changed: without the agent role, and also without any role,
    // whatever is attached or still being read is dropped on every call.
    if (!role || *role != OrivexService::ParticipantRole::agent)
        clearAttachments();
}

void OrivexMultiModalViewModel::setMultiModalEnabled(bool on) {
    // exchange returns the old value, so the signal goes out only for a real change. Attachments
    // already picked stay in their slots.
    if (std::exchange(m_isMultiModalEnabled, on) != on)
        Q_EMIT switchesChanged();
}
void OrivexMultiModalViewModel::setVideoUploadEnabled(bool on) {
    if (std::exchange(m_isVideoUploadEnabled, on) == on)
        return;
    // The slot is emptied before the signal, so listeners find the video gone already. removeVideo
    // also makes a read in flight stale, so its result cannot fill the slot after the switch went
    // off.
    if (!on)
        removeVideo();
    Q_EMIT switchesChanged();
}
void OrivexMultiModalViewModel::setPDFFileUploadEnabled(bool on) {
    if (std::exchange(m_isPDFFileUploadEnabled, on) != on)
        Q_EMIT switchesChanged();
}
void OrivexMultiModalViewModel::setAudioUploadEnabled(bool on) {
    if (std::exchange(m_isAudioUploadEnabled, on) == on)
        return;
    // As with the video: the audio slot is emptied and its copy on disk deleted before listeners
    // hear of the switch.
    if (!on)
        removeAudio();
    Q_EMIT switchesChanged();
}

// Says when the bar displays a slot, by a different sign for each kind. An image counts from its
// decoded preview, a PDF from its file and audio from its name, all before the bytes to send are
// there; a video counts only once its bytes are.
bool OrivexMultiModalViewModel::shown(const PendingAttachment* slot) const {
    switch (slot->kind()) {
    case PendingAttachment::Kind::Image:
        return m_previewImage.has_value();
    case PendingAttachment::Kind::Video:
        return slot->data().has_value();
    case PendingAttachment::Kind::Pdf:
        return slot->fileUrl().has_value() && !m_isPDFLargerThanLimit;
    case PendingAttachment::Kind::Audio:
        return slot->fileName().has_value();
    }
    return false;
}

// Call this after changing anything that shown reads. The present flag and the frame's picture are
// updated first, so that slot->announce() comes when both are current.
void OrivexMultiModalViewModel::announce(PendingAttachment* slot) {
    slot->setPresent(shown(slot));
    if (slot->frame())
        slot->frame()->setImage(previewImage());
    slot->announce();
}

// A slot is waiting while it is shown but not ready. The video is missing from that test because
// it is shown only when its bytes exist; m_videoReadPending covers the time before.
bool OrivexMultiModalViewModel::isPreparingAttachment() const {
    const auto waiting = [this](const PendingAttachment* slot) { return shown(slot) && !slot->isReady(); };
    return m_libraryJudgePending || m_imageReadPending || m_videoReadPending || waiting(m_image) ||
           waiting(m_pdf) || waiting(m_audio);
}

// A read in progress counts although nothing is shown yet. A library pick still being judged does
// not count, because it has not claimed a slot so far, but isPreparingAttachment does include it.
bool OrivexMultiModalViewModel::hasAttachments() const {
    return m_imageReadPending || m_videoReadPending || shown(m_image) || shown(m_video) || shown(m_pdf) ||
           shown(m_audio);
}

// Returns a pointer into the caller's result, valid as long as that result lives. Null means stop:
// an error, which is logged, or a success without data, which is silent. Handlers may therefore
// call data.first() without a test of their own.
const MediaData* OrivexMultiModalViewModel::pickedMedia(const MediaResult& result) const {
    if (std::holds_alternative<PhotoCompletionError>(result)) {
        log(Kestrin::LogLevel::info, QStringLiteral("MM - Image could not be attached"));
        return nullptr;
    }
    const auto& media = std::get<MediaData>(result);
    return media.data.isEmpty() ? nullptr : &media;
}

void OrivexMultiModalViewModel::handleImageSelection(const MediaResult& result) {
    const MediaData* picked = pickedMedia(result);
    if (!picked)
        return;
    const MediaData& media = *picked;
    const QByteArray bytes = media.data.first();
    // The hash serves the log line below, which shows its first 8 characters.
    const QString hash = sha256Hash(bytes);
    log(Kestrin::LogLevel::info, QStringLiteral("Processing image - Hash: %1..., Original Size: %2 bytes")
                                     .arg(hash.left(8))
                                     .arg(bytes.size()));

    // A new pick owns the slot: the earlier bytes never ride along with it.
    const quint64 ticket = ++m_imageTicket;
    m_image->setData(std::nullopt);
    // The header is checked before any pixel is decoded (image bombs).
    const QImage decoded = BoundedImage::decode(bytes);
    if (!decoded.isNull())
        m_previewImage = decoded;
    else
        m_previewImage.reset();
    // The picture is shown at this point, before its bytes are compressed, so the user does not
    // wait for the worker.
    announce(m_image);
    emitPreparing();
    // No worker is started in this case, and so preparationFinished is not sent from here. For a
    // picked file, the handler in pickImageFile then returns false and readPickedMedia sends the
    // signal.
    if (!m_previewImage) {
        log(Kestrin::LogLevel::info, QStringLiteral("MM - Image could not be attached"));
        return;
    }

    // The image and bytes are captured here, on the UI thread; the worker
    // never touches the model.
    auto converter = m_imageConverter;
    auto* watcher = new QFutureWatcher<std::optional<QByteArray>>(this);
    connect(watcher, &QFutureWatcher<std::optional<QByteArray>>::finished, this, [this, watcher, ticket] {
        watcher->deleteLater();
        const auto data = watcher->result();
        // A result with an old ticket changes nothing in the slot, but the signal below still goes
        // out, so each compression that started ends with one preparationFinished.
        if (ticket == m_imageTicket && data) {
            m_image->setData(data);
            announce(m_image);
            emitPreparing();
        } else if (ticket == m_imageTicket && !data) {
            // Nothing could be encoded: the preview goes, nothing is sent.
            m_previewImage.reset();
            announce(m_image);
            emitPreparing();
        }
        Q_EMIT preparationFinished();
    });
    // The future is set after the connection is made, so the finished signal cannot be missed. The
    // task holds the converter by shared pointer, which keeps it alive until the task ends even if
    // the model is deleted first.
    watcher->setFuture(QtConcurrent::run([converter, image = decoded, bytes]() -> std::optional<QByteArray> {
        // Nothing may escape a pool task (the process would abort).
        try {
            return converter->processImage(image, bytes, kTargetSizeMB);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }));
}

void OrivexMultiModalViewModel::handleVideoSelection(const MediaResult& result) {
    const MediaData* picked = pickedMedia(result);
    if (!picked)
        return;
    const MediaData& media = *picked;
    // A missing name stays missing and does not become an empty string, so submit leaves out the
    // "fileName" entry.
    const std::optional<QString> name =
        media.fileName ? std::optional(MediaUtils::displayFileName(*media.fileName)) : std::nullopt;
    // The video is sent as it was read, so the slot is filled in one go and no worker follows.
    m_video->setData(media.data.first());
    m_video->setName(name);
    m_video->setMimeType(media.mimeType);
    announce(m_video);
    emitPreparing();
}

void OrivexMultiModalViewModel::handleFileSelection(const FileResult& result) {
    if (const auto* error = std::get_if<FileSelectionError>(&result)) {
        log(Kestrin::LogLevel::info,
            QStringLiteral("MM - File could not be attached: ") + error->localizedDescription);
        return;
    }
    const auto& urls = std::get<QList<QUrl>>(result);
    if (urls.isEmpty())
        return;
    // Lowered before the lookup, so Memo.M4A is found as m4a. Everything that is not audio takes
    // the PDF path, whatever its extension; for the document picker, notOfferedByDocumentPicker
    // has filtered the rest beforehand.
    const QString ext = QFileInfo(urls.first().path()).suffix().toLower();
    if (MimeType::audioExtensions().contains(ext))
        handleAudioSelection(result);
    else
        handlePDFSelection(result);
}

void OrivexMultiModalViewModel::handlePDFSelection(const FileResult& result) {
    handleDocument(FileKind::pdf, result);
}

void OrivexMultiModalViewModel::handleAudioSelection(const FileResult& result) {
    handleDocument(FileKind::audio, result);
}

// The common path of PDF and audio: claim the slot, show the file under its name, refuse what the
// metadata rules out, then copy it on the thread pool. applyCopy finishes the work.
void OrivexMultiModalViewModel::handleDocument(FileKind kind, const FileResult& result) {
    const bool pdf = kind == FileKind::pdf;
    if (const auto* error = std::get_if<FileSelectionError>(&result)) {
        log(Kestrin::LogLevel::info, (pdf ? QStringLiteral("MM - PDF could not be attached: ")
                                          : QStringLiteral("MM - Audio could not be attached: ")) +
                                         error->localizedDescription);
        return;
    }
    const auto& urls = std::get<QList<QUrl>>(result);
    if (urls.isEmpty())
        return;
    const QUrl url = urls.first();
    if (readablePath(url).isEmpty()) {
        log(Kestrin::LogLevel::error,
            pdf ? QStringLiteral("MM - Unable to access security-scoped PDF resource")
                : QStringLiteral("MM - Unable to access security-scoped audio resource"));
        return;
    }
    const QFileInfo info(readablePath(url));
    // Taken once and consulted further down, after the slot has been claimed, so that a refused
    // file still replaces the earlier pick.
    const PickFailure inspected = inspectPick(info.filePath(), kPickedFileLimitBytes);
    // Logs the reason, empties the slot and shows the general message. It holds its variables by
    // reference and so must not be used after this function returns.
    const auto refuse = [&](const QString& reason) {
        log(Kestrin::LogLevel::error, (pdf ? QStringLiteral("MM - PDF data could not be read: ")
                                           : QStringLiteral("MM - Audio data could not be read: ")) +
                                          reason);
        pdf ? removePDF() : removeAudio();
        showCouldNotAttach();
    };
    PendingAttachment* slot = pdf ? m_pdf : m_audio;
    // Must come before setFileUrl: the old copy is found through the slot's URL, which is about to
    // be overwritten.
    deleteOwnCopy(slot->fileUrl());
    // From here on a copy still running for the earlier pick is stale, and applyCopy will delete
    // it when it arrives.
    const quint64 ticket = pdf ? ++m_pdfTicket : ++m_audioTicket;
    // Until the copy is done the slot refers to the user's original. That path is not in
    // m_ownCopies, so removing the attachment meanwhile leaves the user's file alone.
    slot->setFileUrl(url);
    slot->setName(MediaUtils::displayFileName(info.fileName()));
    slot->setData(std::nullopt);
    if (pdf) {
        if (inspected == PickFailure::notRegular) {
            refuse(QStringLiteral("not a regular file"));
            return;
        }
        // Set before announce, because shown hides a PDF that is over the limit; set later, the
        // file would appear for a moment. removePDF below resets the flag for the next pick.
        m_isPDFLargerThanLimit = isFileTooLarge(url);
        announce(m_pdf);
        if (m_isPDFLargerThanLimit) {
            showFileTooLarge();
            removePDF();
            return;
        }
    } else {
        // The type comes from the extension alone and is set before announce, as the audio is
        // shown right away.
        m_audio->setMimeType(MimeType::mimeTypeForAudioExtension(info.suffix()));
        announce(m_audio);
        if (inspected == PickFailure::notRegular) {
            refuse(QStringLiteral("not a regular file"));
            return;
        }
        if (isAudioFileTooLarge(url)) {
            showFileTooLarge();
            removeAudio();
            return;
        }
    }
    // A missing file is not caught here: inspectPick returns none for it, the worker then fails to
    // open it, and applyCopy reports that.
    if (inspected == PickFailure::empty) {
        refuse(QStringLiteral("the file is empty"));
        return;
    }
    emitPreparing();

    const QString suffix = pdf ? QStringLiteral(".pdf") : QStringLiteral(".") + info.suffix();
    auto* watcher = new QFutureWatcher<CopyResult>(this);
    connect(watcher, &QFutureWatcher<CopyResult>::finished, this, [this, watcher, kind, ticket] {
        watcher->deleteLater();
        const CopyResult r = watcher->result();
        // Only tooLarge is passed on as a case of its own, because it has its own toast; the other
        // failures arrive as error text.
        applyCopy(kind, ticket, r.copyPath, r.data, r.error, r.failure == PickFailure::tooLarge);
    });
    // Copies finished after the model is gone are removed by the watcher's
    // owner going away first; see the destructor.
    connect(this, &QObject::destroyed, watcher, [watcher] {
        // A QObject emits destroyed before it deletes its children, so the watcher still exists
        // here. Waiting blocks the thread that deletes the model until the copy ends; only then is
        // the path known and can the file be removed.
        watcher->waitForFinished();
        const CopyResult r = watcher->result();
        if (!r.copyPath.isEmpty())
            QFile::remove(r.copyPath);
    });
    watcher->setFuture(QtConcurrent::run(copyPickedFile, info.absoluteFilePath(), m_attachmentDirectory,
                                         suffix, kPickedFileLimitBytes));
}

void OrivexMultiModalViewModel::applyCopy(FileKind kind, quint64 ticket, QString copyPath, QByteArray data,
                                          QString error, bool tooLarge) {
    const bool pdf = kind == FileKind::pdf;
    // The ticket was taken when the pick claimed the slot; a difference means that the slot has
    // been emptied or filled again since.
    const bool current = pdf ? ticket == m_pdfTicket : ticket == m_audioTicket;
    if (!current) {
        // The slot moved on (removed, cleared or picked again): the copy is stale.
        if (!copyPath.isEmpty())
            QFile::remove(copyPath);
        Q_EMIT preparationFinished();
        return;
    }
    if (!error.isEmpty()) {
        log(Kestrin::LogLevel::error, (pdf ? QStringLiteral("MM - PDF data could not be read: ")
                                           : QStringLiteral("MM - Audio data could not be read: ")) +
                                          error);
        // The slot is emptied first, then the toast is shown, so whoever reacts to the toast finds
        // the failed attachment gone.
        pdf ? removePDF() : removeAudio();
        tooLarge ? showFileTooLarge() : showCouldNotAttach();
        Q_EMIT preparationFinished();
        return;
    }
    // Marks the file as one that deleteOwnCopy and the destructor may delete.
    m_ownCopies.insert(copyPath);
    PendingAttachment* slot = pdf ? m_pdf : m_audio;
    // The slot moves from the user's original to the copy. The copy and the bytes set next come
    // from the same read, so a later change to the original affects neither.
    slot->setFileUrl(QUrl::fromLocalFile(copyPath));
    slot->setData(data);
    log(Kestrin::LogLevel::info, (pdf ? QStringLiteral("PDF attached with size: %1 MB")
                                      : QStringLiteral("Audio attached with size: %1 MB"))
                                     .arg(sizeInMB(data.size())));
    announce(slot);
    emitPreparing();
    // Sent last, when the slot holds its data and the preparing state is up to date, so a listener
    // may call submit straight away.
    Q_EMIT preparationFinished();
}

bool OrivexMultiModalViewModel::isFileTooLarge(const QUrl& url) const {
    return exceedsPickedFileLimit(url, QStringLiteral("file"));
}

bool OrivexMultiModalViewModel::isAudioFileTooLarge(const QUrl& url) const {
    return exceedsPickedFileLimit(url, QStringLiteral("audio file"));
}

bool OrivexMultiModalViewModel::exceedsPickedFileLimit(const QUrl& url, const QString& what) const {
    const QFileInfo info(readablePath(url));
    // A missing file is not too large; the worker that reads it next reports the real problem.
    if (!info.exists()) {
        log(Kestrin::LogLevel::info, QStringLiteral("Error getting %1 size: no such file").arg(what));
        return false;
    }
    // Exactly 5,242,880 bytes give 5.0 and pass, 5,242,881 are refused. This is the same border as
    // kPickedFileLimitBytes, so change the two together.
    return double(info.size()) / 1048576.0 > 5.0;
}

void OrivexMultiModalViewModel::deleteOwnCopy(const std::optional<QUrl>& url) {
    if (!url || !url->isLocalFile())
        return;
    const QString path = url->toLocalFile();
    // remove returns true only for a path that was in the set, so a file of the user's own is left
    // on disk even if the slot points to it.
    if (m_ownCopies.remove(path))
        QFile::remove(path);
}

// Raising the ticket makes any work in flight for this slot stale. announce asks shown for the new
// state, so a caller must first reset whatever shown reads outside the slot, such as the preview
// or the PDF size flag.
void OrivexMultiModalViewModel::emptySlot(PendingAttachment* slot, quint64& ticket) {
    ++ticket;
    slot->reset();
    announce(slot);
    emitPreparing();
}

void OrivexMultiModalViewModel::removeImage() {
    // Must be cleared here: the read in flight will find its ticket outdated and return without
    // touching the flag, and the model would stay in the preparing state.
    m_imageReadPending = false;
    // Before emptySlot, since shown judges the image by its preview.
    m_previewImage.reset();
    emptySlot(m_image, m_imageTicket);
}

void OrivexMultiModalViewModel::removeVideo() {
    // Cleared here for the same reason as in removeImage; the stale read will not do it.
    m_videoReadPending = false;
    emptySlot(m_video, m_videoTicket);
}

void OrivexMultiModalViewModel::removePDF() {
    // Before emptySlot, whose reset drops the URL that leads to the copy on disk.
    deleteOwnCopy(m_pdf->fileUrl());
    m_isPDFLargerThanLimit = false;
    emptySlot(m_pdf, m_pdfTicket);
}

void OrivexMultiModalViewModel::removeAudio() {
    // As for the PDF, the copy must go while the slot still knows its URL.
    deleteOwnCopy(m_audio->fileUrl());
    emptySlot(m_audio, m_audioTicket);
}

void OrivexMultiModalViewModel::clearAttachments() {
    // A photo library pick still being judged goes with the rest.
    ++m_libraryTicket;
    // The handler in pickFromPhotoLibrary returns at once on an old ticket, so the flag has to be
    // cleared here. The remove calls below send the preparing signal.
    m_libraryJudgePending = false;
    removeImage();
    removeVideo();
    removePDF();
    removeAudio();
}

// Collects the text and every attachment whose bytes are ready into one map, then empties the
// slots. The text entry is there even for an empty text; an attachment without bytes has no entry
// at all.
QVariantMap OrivexMultiModalViewModel::submit(const QString& text) {
    if (isPreparingAttachment())
        log(Kestrin::LogLevel::warning,
            QStringLiteral("MM - Sent while an attachment was still being prepared; "
                           "it is not sent"));
    QVariantMap input;
    input.insert(QStringLiteral("textSubmit"), text);
    // Tests the compressed bytes, not the preview, so a picture still being compressed is left
    // out.
    if (const auto& image = m_image->data()) {
        log(Kestrin::LogLevel::info,
            QStringLiteral("Updated Image size after compression to send over the network ---> %1 MB")
                .arg(sizeInMB(image->size())));
        input.insert(QStringLiteral("image"), *image);
    }
    if (const auto& video = m_video->data()) {
        log(Kestrin::LogLevel::info, QStringLiteral("Updated video size to send over the network ---> %1 MB")
                                         .arg(sizeInMB(video->size())));
        input.insert(QStringLiteral("video"), *video);
        if (const auto& name = m_video->fileName())
            input.insert(QStringLiteral("fileName"), *name);
        if (const auto& mimeType = m_video->mime())
            input.insert(QStringLiteral("mimeType"), *mimeType);
    }
    // A PDF and an audio clip go with the bytes read, their file and name.
    const auto insertDocument = [&](const PendingAttachment* slot, const QString& label, const QString& key) {
        // While the copy is running a slot has its URL but no bytes yet, and such a slot is
        // skipped.
        if (!slot->fileUrl() || !slot->data())
            return;
        log(Kestrin::LogLevel::info, QStringLiteral("%1 size to send over the network ---> %2 MB")
                                         .arg(label, sizeInMB(slot->data()->size())));
        input.insert(key, *slot->data());
        // The keys are built from the prefix: "pdf" gives pdfURL, pdfName and pdfMimeType, and
        // "audio" gives audioURL and so on. The video entries above carry no prefix.
        input.insert(key + QStringLiteral("URL"), *slot->fileUrl());
        if (slot->fileName())
            input.insert(key + QStringLiteral("Name"), *slot->fileName());
        if (slot->mime())
            input.insert(key + QStringLiteral("MimeType"), *slot->mime());
    };
    insertDocument(m_pdf, QStringLiteral("PDF"), QStringLiteral("pdf"));
    insertDocument(m_audio, QStringLiteral("Audio"), QStringLiteral("audio"));
    // Must follow the inserts: it resets the slots, deletes the PDF and audio copies on disk and
    // makes results still in flight stale.
    clearAttachments();
    return input;
}

// There is one toast at a time; a new one replaces the text and style of the one before and
// signals even if both are the same.
void OrivexMultiModalViewModel::showToast(const QString& message, ToastStyle::Style style) {
    m_toastMessage = message;
    m_toastStyle = style;
    m_toastPresented = true;
    Q_EMIT toastChanged();
}

// Changes visibility alone; message and style are kept when the toast is hidden.
void OrivexMultiModalViewModel::setToastPresented(bool presented) {
    if (std::exchange(m_toastPresented, presented) != presented)
        Q_EMIT toastChanged();
}

void OrivexMultiModalViewModel::showFileTooLarge() {
    showToast(OriVexLocalization::localized(QStringLiteral("QX_ERROR_FILE_TOO_LARGE")),
              ToastStyle::Style::Error);
}

// The exact reason goes to the log, while the user sees the general message.
void OrivexMultiModalViewModel::refuseAttachment(const QString& kind, const QString& reason) {
    log(Kestrin::LogLevel::info, QStringLiteral("MM - %1 could not be attached: ").arg(kind) + reason);
    showCouldNotAttach();
}

void OrivexMultiModalViewModel::showCouldNotAttach() {
    showToast(OriVexLocalization::localized(QStringLiteral("QX_ERROR_GENERIC_SOMETHING")),
              ToastStyle::Style::Error);
}

void OrivexMultiModalViewModel::reportTooLarge(qint64 size) {
    log(Kestrin::LogLevel::info, QStringLiteral("MM - File too large: %1 MB").arg(sizeInMB(size)));
    showFileTooLarge();
}

// True means that the pick is over and the user has been told, so the caller just returns. False
// also covers a missing file, which the read reports later.
bool OrivexMultiModalViewModel::refusedBeforeReading(const QString& path, qint64 limit, const QString& kind) {
    const PickFailure inspected = inspectPick(path, limit);
    switch (inspected) {
    case PickFailure::tooLarge:
        reportTooLarge(QFileInfo(path).size());
        return true;
    case PickFailure::notRegular:
    case PickFailure::empty:
        // Builds a PickedBytes without data, just to get the wording from describeFailure.
        refuseAttachment(kind, describeFailure({{}, inspected, {}}));
        return true;
    case PickFailure::unreadable:
    case PickFailure::none:
        break;
    }
    return false;
}

// The common start of image and video picks; `select` and `clear` must belong to the same slot. An
// unreadable URL leaves the slot as it was, while any other pick empties it first, even if it is
// then refused. No value means that nothing is left to do.
std::optional<QString>
OrivexMultiModalViewModel::claimPickedPath(const QUrl& url, qint64 limit, const QString& kind,
                                           SelectMedia select, void (OrivexMultiModalViewModel::*clear)()) {
    const QString path = readablePath(url);
    if (path.isEmpty()) {
        // An unreadable pick is a success with no data, as the photo picker reports it.
        (this->*select)(MediaData{});
        return std::nullopt;
    }
    // A new pick owns the slot, whatever becomes of it.
    (this->*clear)();
    if (refusedBeforeReading(path, limit, kind))
        return std::nullopt;
    return path;
}

void OrivexMultiModalViewModel::pickImageFile(const QUrl& url) {
    const std::optional<QString> path = claimPickedPath(url, kPickedPhotoLimitBytes, QStringLiteral("Image"),
                                                        &OrivexMultiModalViewModel::handleImageSelection,
                                                        &OrivexMultiModalViewModel::removeImage);
    if (!path)
        return;
    // The limit is given again for the read itself, because the file may have changed since its
    // metadata was checked. The ticket passed here is the one that removeImage has just raised.
    readPickedMedia(*path, kPickedPhotoLimitBytes, m_imageTicket, m_imageReadPending, QStringLiteral("Image"),
                    [this](const QByteArray& data, const QString&) {
                        // Compression follows; it ends with its own preparationFinished.
                        handleImageSelection(MediaData{{data}, std::nullopt, std::nullopt});
                        // True says that compression is running and will report the end; false,
                        // after a failed decode, leaves that to readPickedMedia.
                        return m_previewImage.has_value();
                    });
}

void OrivexMultiModalViewModel::pickVideoFile(const QUrl& url) {
    if (!m_isVideoUploadEnabled) {
        log(Kestrin::LogLevel::info, QStringLiteral("MM - Image could not be attached"));
        return;
    }
    // A video is sent as bytes held in memory, so it is bounded like the
    // other attachments: an oversized one is refused before it is read.
    const std::optional<QString> path = claimPickedPath(url, kPickedFileLimitBytes, QStringLiteral("Video"),
                                                        &OrivexMultiModalViewModel::handleVideoSelection,
                                                        &OrivexMultiModalViewModel::removeVideo);
    if (!path)
        return;
    const QString suffix = QFileInfo(*path).suffix();
    // The video gets a random name with the extension of the picked file, so clip.mov is sent as a
    // UUID plus .mov. A file without an extension is given mp4.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".") +
                         (suffix.isEmpty() ? QStringLiteral("mp4") : suffix);
    readPickedMedia(*path, kPickedFileLimitBytes, m_videoTicket, m_videoReadPending, QStringLiteral("Video"),
                    [this, name](const QByteArray& data, const QString& mimeType) {
                        handleVideoSelection(MediaData{
                            {data}, name, mimeType.isEmpty() ? QStringLiteral("video/mp4") : mimeType});
                        // Nothing runs after this, so readPickedMedia sends the closing signals.
                        return false;
                    });
}

// `ticket` and `pending` must be members of this object, not local variables: the handler keeps
// references to them and uses them after this function has returned. The handler has the model as
// its context, so it does not run once the model is gone.
void OrivexMultiModalViewModel::readPickedMedia(const QString& path, qint64 limit, quint64& ticket,
                                                bool& pending, const QString& kind, MediaReadHandler accept) {
    const quint64 issued = ticket;
    pending = true;
    emitPreparing();
    auto* watcher = new QFutureWatcher<ReadResult>(this);
    connect(watcher, &QFutureWatcher<ReadResult>::finished, this,
            [this, watcher, issued, &ticket, &pending, kind, accept = std::move(accept)] {
                watcher->deleteLater();
                // `pending` is left alone here, because by now it may belong to a newer pick of
                // the same slot.
                if (issued != ticket) {
                    Q_EMIT preparationFinished();
                    return;
                }
                const ReadResult r = watcher->result();
                // Cleared before accept, which sends preparing signals of its own and must not
                // find this read still pending.
                pending = false;
                if (r.failure == PickFailure::tooLarge) {
                    showFileTooLarge();
                } else if (r.failure != PickFailure::none) {
                    refuseAttachment(kind, r.error);
                } else if (accept(r.data, r.mimeType)) {
                    return;
                }
                emitPreparing();
                Q_EMIT preparationFinished();
            });
    watcher->setFuture(QtConcurrent::run(readPickedFile, path, limit));
}

void OrivexMultiModalViewModel::pickFromPhotoLibrary(const QUrl& url) {
    const QString path = readablePath(url);
    if (path.isEmpty()) {
        // An unreadable URL has no extension to check; pickImageFile ends it quietly, with no data
        // and no toast.
        pickImageFile(url);
        return;
    }
    const QString extension = QFileInfo(path).suffix().toLower();
    // A first check by name, before any file access. A video extension counts only while video
    // upload is enabled.
    const bool named = libraryPictureExtensions().contains(extension) ||
                       (m_isVideoUploadEnabled && libraryVideoExtensions().contains(extension));
    if (!named) {
        log(Kestrin::LogLevel::info,
            QStringLiteral("MM - File could not be attached: not a picture or video"));
        return;
    }
    // What the name promises. The worker's judgement of the content has to agree before the pick
    // goes on.
    const bool video = libraryVideoExtensions().contains(extension);
    // A newer library pick replaces one still being judged. No slot is touched yet, so a pick
    // refused for its content leaves earlier attachments in place.
    const quint64 ticket = ++m_libraryTicket;
    m_libraryJudgePending = true;
    emitPreparing();
    auto* watcher = new QFutureWatcher<LibraryKind>(this);
    connect(watcher, &QFutureWatcher<LibraryKind>::finished, this, [this, watcher, ticket, url, video] {
        watcher->deleteLater();
        if (ticket != m_libraryTicket)
            return;
        m_libraryJudgePending = false;
        const LibraryKind kind = watcher->result();
        // A video renamed to .jpg is judged as video while the name says picture, and is refused.
        // An unjudged file goes on, so that the read can report what is wrong with it.
        if (kind != LibraryKind::unjudged && kind != (video ? LibraryKind::video : LibraryKind::picture)) {
            log(Kestrin::LogLevel::info,
                QStringLiteral("MM - File could not be attached: its content is not a ") +
                    (video ? QStringLiteral("video") : QStringLiteral("picture")));
            emitPreparing();
            Q_EMIT preparationFinished();
            return;
        }
        // Video upload may have been switched off while the file was judged; pickVideoFile checks
        // the switch again.
        if (video)
            pickVideoFile(url);
        else
            pickImageFile(url);
        // A read that follows ends with its own preparationFinished; a pick
        // refused before reading ends here.
        emitPreparing();
        if (!isPreparingAttachment())
            Q_EMIT preparationFinished();
    });
    watcher->setFuture(QtConcurrent::run(judgeLibraryPick, path));
}

QStringList OrivexMultiModalViewModel::photoLibraryNameFilters() const {
    if (!m_isVideoUploadEnabled)
        return {QStringLiteral("Images (") + namePatterns(libraryPictureExtensions()) + QStringLiteral(")")};
    return {QStringLiteral("Images and videos (") + namePatterns(libraryPictureExtensions()) +
            QStringLiteral(" ") + namePatterns(libraryVideoExtensions()) + QStringLiteral(")")};
}

void OrivexMultiModalViewModel::pickDocument(const QUrl& url) {
    if (url.isEmpty()) {
        // An empty URL means that nothing was chosen; handleFileSelection ignores the empty list.
        handleFileSelection(QList<QUrl>{});
        return;
    }
    if (const QString reason = notOfferedByDocumentPicker(url); !reason.isEmpty()) {
        log(Kestrin::LogLevel::info, QStringLiteral("MM - File could not be attached: ") + reason);
        return;
    }
    handleFileSelection(QList<QUrl>{url});
}

// Returns the reason for refusing a file, or an empty string if it may go on. It looks at the
// extension alone: notes.txt gives "not a PDF file" while audio upload is off, and "not a PDF or
// audio file" while it is on.
QString OrivexMultiModalViewModel::notOfferedByDocumentPicker(const QUrl& url) const {
    const QString ext = QFileInfo(url.path()).suffix().toLower();
    if (ext == QStringLiteral("pdf"))
        return {};
    if (MimeType::audioExtensions().contains(ext))
        return m_isAudioUploadEnabled ? QString() : QStringLiteral("audio upload is not enabled");
    return m_isAudioUploadEnabled ? QStringLiteral("not a PDF or audio file")
                                  : QStringLiteral("not a PDF file");
}

void OrivexMultiModalViewModel::pickImageBytes(const QByteArray& bytes) {
    // Empty bytes become an empty list, because pickedMedia tests the list and not its elements; a
    // list holding one empty array would pass as a picture.
    handleImageSelection(MediaData{bytes.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{bytes},
                                   std::nullopt, std::nullopt});
}

void OrivexMultiModalViewModel::cameraCaptureFailed() {
    handleImageSelection(PhotoCompletionError::selectionFailed);
}

bool OrivexMultiModalViewModel::isVideoFile(const QUrl& url) const {
    // MatchExtension goes by the name and does not open the file, so the call is cheap on the UI
    // thread but says nothing about the content.
    return QMimeDatabase()
        .mimeTypeForFile(readablePath(url), QMimeDatabase::MatchExtension)
        .name()
        .startsWith(QStringLiteral("video/"));
}

QStringList OrivexMultiModalViewModel::audioExtensionList() const {
    QStringList list = MimeType::audioExtensions().values();
    // Sorted so that the order shown does not depend on how the set stores its values.
    list.sort();
    return list;
}

} // namespace Orivex
