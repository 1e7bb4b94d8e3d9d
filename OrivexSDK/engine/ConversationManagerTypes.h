#pragma once

#include "agentservice/RequestMessages.h"
#include "core/OrivexEnums.h"

#include <QByteArray>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Records the conversation manager takes and gives: the turn status, the
// user's feedback on a response and a downloaded transcript.
namespace Orivex {

QString streamingStatusName(StreamingStatus status);

inline size_t qHash(OrivexFeedbackTag tag, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(tag), seed);
}

// The text sent for each tag, one per tag in the set's iteration order:
// "inaccurate", "incomplete", "biased, toxic, or harmful",
// "inappropriate tone or style", "other".
QStringList feedbackTagValueStrings(const QSet<OrivexFeedbackTag>& tags);

struct FeedbackProperties {
    QString feedbackText;
    QSet<OrivexFeedbackTag> selectedTags;

    bool operator==(const FeedbackProperties&) const = default;
};

// The user's judgement of one agent response, identified by its feedback id.
struct OrivexFeedbackProperties {
    QString feedbackId;
    std::optional<FeedbackProperties> feedbackProperties;
    OrivexService::FeedbackValue feedbackValue = OrivexService::FeedbackValue::good;

    bool operator==(const OrivexFeedbackProperties&) const = default;
};

// A downloaded conversation transcript, kept in memory.
struct TranscriptResponse {
    TranscriptResponse() = default;
    // Without a size the size is the byte count of `data`; a given size is
    // kept as it is.
    TranscriptResponse(QByteArray data_, QString filename_, QString mimeType_,
                       std::optional<qint64> fileSize_ = std::nullopt)
        : data(std::move(data_))
        , filename(std::move(filename_))
        , mimeType(std::move(mimeType_))
        , fileSize(fileSize_ ? fileSize_ : std::optional<qint64>(data.size())) {}

    QByteArray data;
    QString filename;
    QString mimeType;
    std::optional<qint64> fileSize;

    // The document as a self-contained URL: "data:<mimeType>;base64,<data>".
    QUrl url() const {
        return QUrl(QStringLiteral("data:") + mimeType + QStringLiteral(";base64,") +
                    QString::fromLatin1(data.toBase64()));
    }

    bool operator==(const TranscriptResponse&) const = default;
};

} // namespace Orivex

Q_DECLARE_METATYPE(Orivex::StreamingStatus)
Q_DECLARE_METATYPE(Orivex::TranscriptResponse)
