#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace Orivex {

// What the photo picker and the camera capture deliver.
struct MediaData {
    QList<QByteArray> data;
    std::optional<QString> fileName;
    std::optional<QString> mimeType;
};

enum class PhotoCompletionError { selectionFailed, selectionCancelled };

// The outcome of the photo picker or the camera.
using MediaResult = std::variant<MediaData, PhotoCompletionError>;

// The outcome of the document picker: the picked files, or an error text.
struct FileSelectionError {
    QString localizedDescription;
};
using FileResult = std::variant<QList<QUrl>, FileSelectionError>;

// Asked by the attachment menu for a picker sheet.
class MultiModalSheetDelegate {
public:
    virtual ~MultiModalSheetDelegate() = default;
    virtual void showCameraCapture() = 0;
    virtual void showImagePicker() = 0;
    virtual void showDocumentPicker() = 0;
};

} // namespace Orivex
