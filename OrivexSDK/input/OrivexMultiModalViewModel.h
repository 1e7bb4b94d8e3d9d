#pragma once

#include "ImageCompression.h"
#include "MediaData.h"
#include "PendingAttachment.h"
#include "agentservice/ResponseMessages.h"
#include "core/OrivexFeatureFlagSettings.h"
#include "logging/Logger.h"
#include "theme/ToastStyle.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace Orivex {

// The pending attachments of the input bar: one image, one video, one PDF and
// one audio file at most, their previews, the size-limit toast and the four
// switches of the attachment kinds offered. Lives on the UI thread; photo
// compression and file copies run on the thread pool and come back here.
//
// Every pick of a kind takes a new ticket for its slot; a result that comes
// back for an older ticket (the slot was removed, cleared or picked again
// meanwhile) is dropped, and a file copy it made is deleted. Only files the
// model copied itself are ever deleted.
//
// The switches say what the pickers offer: the pickers' answers (pick*)
// refuse a kind switched off, while the operations that take a picker's
// outcome (handleVideoSelection, handleFileSelection and the rest) hold what
// they are given whatever the switches. Turning the video or audio switch
// off empties that slot (a read still running for it is dropped).
class OrivexMultiModalViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(
        bool isMultiModalEnabled READ isMultiModalEnabled WRITE setMultiModalEnabled NOTIFY switchesChanged)
    Q_PROPERTY(bool isVideoUploadEnabled READ isVideoUploadEnabled WRITE setVideoUploadEnabled NOTIFY
                   switchesChanged)
    Q_PROPERTY(bool isPDFFileUploadEnabled READ isPDFFileUploadEnabled WRITE setPDFFileUploadEnabled NOTIFY
                   switchesChanged)
    Q_PROPERTY(bool isAudioUploadEnabled READ isAudioUploadEnabled WRITE setAudioUploadEnabled NOTIFY
                   switchesChanged)

    // The pending attachment of each kind; see PendingAttachment.
    Q_PROPERTY(Orivex::PendingAttachment* image READ image CONSTANT)
    Q_PROPERTY(Orivex::PendingAttachment* video READ video CONSTANT)
    Q_PROPERTY(Orivex::PendingAttachment* pdf READ pdf CONSTANT)
    Q_PROPERTY(Orivex::PendingAttachment* audio READ audio CONSTANT)
    // A shown attachment whose bytes are still being prepared; sending waits.
    Q_PROPERTY(bool isPreparingAttachment READ isPreparingAttachment NOTIFY preparingChanged)
    Q_PROPERTY(bool hasAttachments READ hasAttachments NOTIFY preparingChanged)

    Q_PROPERTY(bool toastPresented READ toastPresented WRITE setToastPresented NOTIFY toastChanged)
    Q_PROPERTY(Orivex::ToastStyle::Style toastStyle READ toastStyle NOTIFY toastChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastChanged)

public:
    // All switches off, no logger; for QML and the gallery (switches are writable).
    explicit OrivexMultiModalViewModel(QObject* parent = nullptr);
    OrivexMultiModalViewModel(const OrivexFeatureFlagSettings& flagProvider,
                              std::optional<OrivexService::ParticipantRole> initialRole,
                              Kestrin::LoggerPtr logger, QObject* parent = nullptr);
    ~OrivexMultiModalViewModel() override;

    // Follows a container's participant role: `Container` has
    // currentParticipantRole() and the signal currentParticipantRoleChanged().
    // Deliveries are queued (a later turn of the event loop), the first one
    // carries the value current now.
    template <typename Container> void observeParticipantRole(Container* container) {
        QPointer<Container> guard(container);
        auto deliver = [this, guard] {
            if (guard)
                updateFeatureFlags(guard->currentParticipantRole());
        };
        connect(container, &Container::currentParticipantRoleChanged, this, deliver, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
    }

    void updateFeatureFlags(std::optional<OrivexService::ParticipantRole> role);

    void handleImageSelection(const MediaResult& result);
    void handleVideoSelection(const MediaResult& result);
    void handleFileSelection(const FileResult& result);
    void handlePDFSelection(const FileResult& result);
    void handleAudioSelection(const FileResult& result);

    Q_INVOKABLE void removeImage();
    Q_INVOKABLE void removeVideo();
    Q_INVOKABLE void removePDF();
    Q_INVOKABLE void removeAudio();
    Q_INVOKABLE void clearAttachments();
    Q_INVOKABLE QVariantMap submit(const QString& text);
    Q_INVOKABLE void showToast(const QString& message, Orivex::ToastStyle::Style style);

    // QML entry points of the pickers: picked local files. Image and video
    // files are size-checked first (a file over the limit raises the
    // too-large toast and is never read), then read on the thread pool; the
    // slot counts as preparing meanwhile, and a read that comes back after the
    // slot was removed, cleared or picked again is dropped.
    //
    // Each picker takes only what its name filter offers: the photo library
    // pictures, and videos while video upload is on; the document picker PDF
    // files, and audio files while audio upload is on. A video while video
    // upload is off, or a document picker file of another kind (a path typed
    // into the dialog), is refused as it is handed in: logged, not read, and
    // every slot stays as it was.
    Q_INVOKABLE void pickImageFile(const QUrl& url);
    Q_INVOKABLE void pickVideoFile(const QUrl& url);
    // What the photo library hands in. Its name must be one the library's
    // filter offers (photoLibraryNameFilters), and its first bytes must be of
    // that kind: a picture format a photo library holds (JPEG, PNG, HEIC,
    // WebP, GIF, BMP) or a video container (MP4 / QuickTime, Matroska /
    // WebM). The bytes are judged on the thread pool (the pick counts as
    // preparing meanwhile); a picture goes on to pickImageFile, a video to
    // pickVideoFile. Anything else (a PDF or an SVG, which Qt could draw as a
    // picture, under any name) is refused as a kind not offered: logged, and
    // every slot stays as it was. A file that cannot be judged (not a regular
    // file, empty, unreadable) goes on by its name, to be reported there.
    Q_INVOKABLE void pickFromPhotoLibrary(const QUrl& url);
    // The photo library's name filter: pictures, and videos while video
    // upload is on.
    Q_INVOKABLE QStringList photoLibraryNameFilters() const;
    Q_INVOKABLE void pickDocument(const QUrl& url);
    Q_INVOKABLE void pickImageBytes(const QByteArray& bytes);
    Q_INVOKABLE void cameraCaptureFailed();
    Q_INVOKABLE bool isVideoFile(const QUrl& url) const;
    Q_INVOKABLE QStringList audioExtensionList() const;

    bool isFileTooLarge(const QUrl& url) const;
    bool isAudioFileTooLarge(const QUrl& url) const;

    bool isMultiModalEnabled() const { return m_isMultiModalEnabled; }
    bool isVideoUploadEnabled() const { return m_isVideoUploadEnabled; }
    bool isPDFFileUploadEnabled() const { return m_isPDFFileUploadEnabled; }
    bool isAudioUploadEnabled() const { return m_isAudioUploadEnabled; }
    void setMultiModalEnabled(bool on);
    void setVideoUploadEnabled(bool on);
    void setPDFFileUploadEnabled(bool on);
    void setAudioUploadEnabled(bool on);

    PendingAttachment* image() const { return m_image; }
    PendingAttachment* video() const { return m_video; }
    PendingAttachment* pdf() const { return m_pdf; }
    PendingAttachment* audio() const { return m_audio; }
    // The decoded photo behind the image preview (null without one).
    QImage previewImage() const { return m_previewImage.value_or(QImage()); }
    // A picked PDF over the size limit: it is never shown and goes again.
    bool isPDFLargerThanLimit() const { return m_isPDFLargerThanLimit; }
    bool isPreparingAttachment() const;
    bool hasAttachments() const;

    bool toastPresented() const { return m_toastPresented; }
    void setToastPresented(bool presented);
    ToastStyle::Style toastStyle() const { return m_toastStyle; }
    QString toastMessage() const { return m_toastMessage; }

    // Where copies of picked PDF and audio files go (created owner-only).
    QString attachmentDirectory() const { return m_attachmentDirectory; }
    void setAttachmentDirectory(const QString& path) { m_attachmentDirectory = path; }
    // The copies this model made and has not deleted yet.
    QSet<QString> ownCopies() const { return m_ownCopies; }
    const std::shared_ptr<ImageDeduplicationManager>& deduplicationManager() const {
        return m_deduplicationManager;
    }

Q_SIGNALS:
    void switchesChanged();
    void preparingChanged();
    void toastChanged();
    // A background preparation (compression or copy) finished or was dropped.
    void preparationFinished();

private:
    enum class FileKind { pdf, audio };
    void handleDocument(FileKind kind, const FileResult& result);
    void applyCopy(FileKind kind, quint64 ticket, QString copyPath, QByteArray data, QString error,
                   bool tooLarge);
    // Gets the bytes a good read of a picked image or video file; returns
    // true when it announces the end of the preparation itself.
    using MediaReadHandler = std::function<bool(const QByteArray& data, const QString& mimeType)>;
    // Reads a picked image or video file on the thread pool for the slot
    // whose ticket and read flag are given; a read that comes back after the
    // slot's ticket moved on is dropped. `kind` names the slot in the log.
    void readPickedMedia(const QString& path, qint64 limit, quint64& ticket, bool& pending,
                         const QString& kind, MediaReadHandler accept);
    // Over the 5 MiB limit of picked files; a missing file is logged (as
    // `what`) and is not.
    bool exceedsPickedFileLimit(const QUrl& url, const QString& what) const;
    void deleteOwnCopy(const std::optional<QUrl>& url);
    // Whether a slot's preview is shown, from the model's state of the kind.
    bool shown(const PendingAttachment* slot) const;
    // Brings the slot's `present` (and the photo's frame) up to date and
    // announces the slot's change.
    void announce(PendingAttachment* slot);
    // Empties a slot: moves its ticket on (a read still running is dropped),
    // clears it and announces the change.
    void emptySlot(PendingAttachment* slot, quint64& ticket);
    void log(Kestrin::LogLevel level, const QString& message) const;
    void emitPreparing();
    // Logs the size and raises the "file too large" toast in the error style.
    void reportTooLarge(qint64 size);
    void showFileTooLarge();
    // A pick that could not be read at all (not a regular file, empty,
    // unreadable): the generic error toast.
    void showCouldNotAttach();
    // Logs why a picked file of `kind` ("Image", "Video") could not be
    // attached and tells the user so.
    void refuseAttachment(const QString& kind, const QString& reason);
    // Refuses a picked file of `kind` before it is read when it is too large
    // for `limit`, not a regular file or empty, telling the user; true when
    // it did. A missing file is left for the read to report.
    bool refusedBeforeReading(const QString& path, qint64 limit, const QString& kind);
    // The picked media of a selection, or none for a failed pick (logged) or
    // one without data.
    const MediaData* pickedMedia(const MediaResult& result) const;
    using SelectMedia = void (OrivexMultiModalViewModel::*)(const MediaResult&);
    // Why the document picker does not offer the file at `url` (its filter
    // names PDF files, and audio files while audio upload is on); empty when
    // it does.
    QString notOfferedByDocumentPicker(const QUrl& url) const;
    // The path to read of a picked image or video file of `kind`, its slot
    // cleared (`clear`) for it. Nothing when the pick ends here: a pick with
    // no readable path hands the slot (`select`) empty data; a refused one
    // has told the user.
    std::optional<QString> claimPickedPath(const QUrl& url, qint64 limit, const QString& kind,
                                           SelectMedia select, void (OrivexMultiModalViewModel::*clear)());

    bool m_isMultiModalEnabled = false;
    bool m_isVideoUploadEnabled = false;
    bool m_isPDFFileUploadEnabled = false;
    bool m_isAudioUploadEnabled = false;

    std::optional<QImage> m_previewImage;
    PendingAttachment* m_image = nullptr; // children
    PendingAttachment* m_video = nullptr;
    PendingAttachment* m_pdf = nullptr;
    PendingAttachment* m_audio = nullptr;
    bool m_isPDFLargerThanLimit = false;

    bool m_toastPresented = false;
    ToastStyle::Style m_toastStyle = ToastStyle::Style::Success;
    QString m_toastMessage;

    quint64 m_imageTicket = 0;
    quint64 m_pdfTicket = 0;
    quint64 m_audioTicket = 0;
    quint64 m_videoTicket = 0;
    // A picked image or video file is being read on the thread pool.
    bool m_imageReadPending = false;
    bool m_videoReadPending = false;
    // The photo library's pick is being judged by its first bytes.
    quint64 m_libraryTicket = 0;
    bool m_libraryJudgePending = false;
    bool m_lastPreparing = false;

    std::optional<OrivexFeatureFlagSettings> m_flagProvider;
    std::shared_ptr<ImageDeduplicationManager> m_deduplicationManager;
    std::shared_ptr<ImageConverterCompressor> m_imageConverter;
    Kestrin::LoggerPtr m_logger;
    QString m_attachmentDirectory;
    QSet<QString> m_ownCopies;
};

} // namespace Orivex
