#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

namespace Orivex::MediaFiles {

// The kit's own folder for media it writes (clips, videos, PDFs shown from
// bytes): a private directory created owner-only on first use and removed
// with its contents when the process ends. Empty when it cannot be created.
QString privateDirectory();

// A file name the kit generates itself: a fresh UUID plus the extension of
// `suggestedName` when that extension is 1 to 8 ASCII letters or digits
// (lower-cased), else `fallbackExtension`. Nothing else of the suggested name
// is used, so no directory part, dot-name or odd character reaches the disk.
QString generatedFileName(const std::optional<QString>& suggestedName, const QString& fallbackExtension);

// Writes `bytes` owner-only to a new file named by generatedFileName() in the
// private directory; returns its path, or nothing when writing failed.
std::optional<QString> writePrivateFile(const QByteArray& bytes, const std::optional<QString>& suggestedName,
                                        const QString& fallbackExtension);

// Removes a file only when it lies directly in the private directory.
bool removePrivateFile(const QString& path);

// What one download may take: the body is counted while it arrives and the
// transfer ends as soon as it passes `maximumBytes`; the whole exchange ends
// after `deadlineSeconds`, however steadily bytes trickle in.
struct DownloadLimits {
    qint64 maximumBytes = 0;
    double deadlineSeconds = 300.0;
};

// The bounds for each use of a downloaded file.
inline constexpr DownloadLimits kAudioClipLimits{20LL * 1024 * 1024, 300.0};
inline constexpr DownloadLimits kVideoLimits{100LL * 1024 * 1024, 600.0};
inline constexpr DownloadLimits kPdfLimits{50LL * 1024 * 1024, 300.0};

// A GET with a 60 s inactivity timeout through a fresh OrivexNetworkImpl
// whose base URL is the URL itself. Yields the body only for a 2xx status
// with a whole, non-empty body within `limits`; a transport error (a body
// cut short included: closed, reset, silent, undecodable), another status,
// an empty or oversized body or a missed deadline yields nothing (logged
// with the error's kind), so no part of a body is ever handed on.
QCoro::Task<std::optional<QByteArray>> download(QUrl url, DownloadLimits limits);

} // namespace Orivex::MediaFiles
