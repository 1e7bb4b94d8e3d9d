#pragma once

#include "ImageCompression.h"
#include "MediaData.h"
#include "agentservice/ResponseMessages.h"
#include "core/OrivexFeatureFlagSettings.h"
#include "logging/Logger.h"
#include "media/ImageFrame.h"
#include "theme/ToastStyle.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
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

    // The pending photo to paint; follows `previewImage()`.
    Q_PROPERTY(Orivex::ImageFrame* previewFrame READ previewFrame CONSTANT)
    Q_PROPERTY(bool hasPreviewImage READ hasPreviewImage NOTIFY imageChanged)
    Q_PROPERTY(bool imageReady READ imageReady NOTIFY imageChanged)
    // What the full-screen viewers show of the pending attachments: the
    // prepared photo as a data URL (empty until it is ready) and the picked
    // video's bytes (null without a video).
    Q_PROPERTY(QUrl previewImageDataUrl READ previewImageDataUrl NOTIFY imageChanged)
    Q_PROPERTY(QVariant previewVideoBytes READ previewVideoBytes NOTIFY videoChanged)
    Q_PROPERTY(bool hasPreviewVideo READ hasPreviewVideo NOTIFY videoChanged)
    Q_PROPERTY(QString videoFileName READ videoFileName NOTIFY videoChanged)
    Q_PROPERTY(QUrl previewPDFURL READ previewPDFURL NOTIFY pdfChanged)
    Q_PROPERTY(QString previewPDFName READ previewPDFName NOTIFY pdfChanged)
    Q_PROPERTY(bool hasPreviewPDF READ hasPreviewPDF NOTIFY pdfChanged)
    Q_PROPERTY(bool pdfReady READ pdfReady NOTIFY pdfChanged)
    Q_PROPERTY(bool isPDFLargerThanLimit READ isPDFLargerThanLimit NOTIFY pdfChanged)
    Q_PROPERTY(QUrl previewAudioURL READ previewAudioURL NOTIFY audioChanged)
    Q_PROPERTY(QString previewAudioName READ previewAudioName NOTIFY audioChanged)
    Q_PROPERTY(bool hasPreviewAudio READ hasPreviewAudio NOTIFY audioChanged)
    Q_PROPERTY(bool audioReady READ audioReady NOTIFY audioChanged)
    // The picked clip's bytes; undefined until they are read.
    Q_PROPERTY(QVariant previewAudioBytes READ previewAudioBytes NOTIFY audioChanged)
    Q_PROPERTY(QString audioMimeType READ audioMimeType NOTIFY audioChanged)
    // A shown attachment whose bytes are still being prepared; sending waits.
    Q_PROPERTY(bool isPreparingAttachment READ isPreparingAttachment NOTIFY preparingChanged)
    Q_PROPERTY(bool hasAttachments READ hasAttachments NOTIFY preparingChanged)

    Q_PROPERTY(bool toastPresented READ toastPresented WRITE setToastPresented NOTIFY toastChanged)
    Q_PROPERTY(Orivex::ToastStyle::Style toastStyle READ toastStyle NOTIFY toastChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastChanged)

public:
    struct VideoData {
        std::optional<QByteArray> data;
        std::optional<QString> fileName;
        std::optional<QString> mimeType;
    };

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
    Q_INVOKABLE void pickImageFile(const QUrl& url);
    Q_INVOKABLE void pickVideoFile(const QUrl& url);
    Q_INVOKABLE void pickDocument(const QUrl& url);
    Q_INVOKABLE void pickImageBytes(const QByteArray& bytes);
    Q_INVOKABLE void cameraCaptureFailed();
    Q_INVOKABLE bool isVideoFile(const QUrl& url) const;
    QUrl previewImageDataUrl() const;
    QVariant previewVideoBytes() const;
    QVariant previewAudioBytes() const;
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

    QImage previewImage() const { return m_previewImage.value_or(QImage()); }
    ImageFrame* previewFrame() const { return m_previewFrame; }
    bool hasPreviewImage() const { return m_previewImage.has_value(); }
    bool imageReady() const { return m_imageData.has_value(); }
    const std::optional<QByteArray>& imageData() const { return m_imageData; }
    bool hasPreviewVideo() const { return m_videoData.has_value(); }
    QString videoFileName() const {
        return m_videoData ? m_videoData->fileName.value_or(QString()) : QString();
    }
    const std::optional<VideoData>& videoData() const { return m_videoData; }
    QUrl previewPDFURL() const { return m_previewPDFURL.value_or(QUrl()); }
    QString previewPDFName() const { return m_previewPDFName.value_or(QString()); }
    bool hasPreviewPDF() const { return m_previewPDFURL.has_value() && !m_isPDFLargerThanLimit; }
    bool pdfReady() const { return m_pdfData.has_value(); }
    const std::optional<QByteArray>& pdfData() const { return m_pdfData; }
    bool isPDFLargerThanLimit() const { return m_isPDFLargerThanLimit; }
    QUrl previewAudioURL() const { return m_previewAudioURL.value_or(QUrl()); }
    QString previewAudioName() const { return m_previewAudioName.value_or(QString()); }
    bool hasPreviewAudio() const { return m_previewAudioName.has_value(); }
    bool audioReady() const { return m_audioData.has_value(); }
    const std::optional<QByteArray>& audioData() const { return m_audioData; }
    QString audioMimeType() const { return m_audioMimeType.value_or(QString()); }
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
    void imageChanged();
    void videoChanged();
    void pdfChanged();
    void audioChanged();
    void preparingChanged();
    void toastChanged();
    // A background preparation (compression or copy) finished or was dropped.
    void preparationFinished();

private:
    enum class FileKind { pdf, audio };
    void handleDocument(FileKind kind, const FileResult& result);
    void applyCopy(FileKind kind, quint64 ticket, QString copyPath, QByteArray data, QString error,
                   bool tooLarge);
    void deleteOwnCopy(const std::optional<QUrl>& url);
    void log(Kestrin::LogLevel level, const QString& message) const;
    void emitPreparing();
    bool rejectTooLarge(const QUrl& url);
    // Logs the size and raises the "file too large" toast in the error style.
    void reportTooLarge(qint64 size);
    void showFileTooLarge();
    // A pick that could not be read at all (not a regular file, empty,
    // unreadable): the generic error toast.
    void showCouldNotAttach();

    bool m_isMultiModalEnabled = false;
    bool m_isVideoUploadEnabled = false;
    bool m_isPDFFileUploadEnabled = false;
    bool m_isAudioUploadEnabled = false;

    std::optional<QImage> m_previewImage;
    ImageFrame* m_previewFrame = nullptr; // child
    std::optional<QByteArray> m_imageData;
    std::optional<VideoData> m_videoData;
    std::optional<QUrl> m_previewPDFURL;
    std::optional<QString> m_previewPDFName;
    std::optional<QByteArray> m_pdfData;
    bool m_isPDFLargerThanLimit = false;
    std::optional<QUrl> m_previewAudioURL;
    std::optional<QString> m_previewAudioName;
    std::optional<QByteArray> m_audioData;
    std::optional<QString> m_audioMimeType;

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
    bool m_lastPreparing = false;

    std::optional<OrivexFeatureFlagSettings> m_flagProvider;
    std::shared_ptr<ImageDeduplicationManager> m_deduplicationManager;
    std::shared_ptr<ImageConverterCompressor> m_imageConverter;
    Kestrin::LoggerPtr m_logger;
    QString m_attachmentDirectory;
    QSet<QString> m_ownCopies;
};

} // namespace Orivex
