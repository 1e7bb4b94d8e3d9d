/*
 * Keeps media files in one private temporary directory per process and fetches media over HTTP
 * within limits. writePrivateFile() joins privateDirectory() with a generatedFileName(), and
 * removePrivateFile() accepts only paths from that same directory. download() returns bytes and
 * writes nothing to disk; storing them is a separate step for the caller. Failures come back as an
 * empty or false result, which callers must test.
 */
#include "MediaFiles.h"

#include "data/OrivexNetworkImpl.h"
#include "logging/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>

namespace Orivex::MediaFiles {

QString privateDirectory() {
    // The static is initialised once, so later calls return the same path, and a failed creation
    // is not tried again.
    static QTemporaryDir* dir = [] {
        auto* made = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/orivex-media-XXXXXX"));
        if (made->isValid())
            QFile::setPermissions(made->path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Removed by the destructor at exit, with every file the kit left in it.
        static std::unique_ptr<QTemporaryDir> keeper(made);
        return made;
    }();
    return dir->isValid() ? dir->path() : QString();
}

QString generatedFileName(const std::optional<QString>& suggestedName, const QString& fallbackExtension) {
    static const QRegularExpression safeExtension(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    QString extension = fallbackExtension;
    if (suggestedName) {
        const QString last = QFileInfo(*suggestedName).fileName();
        const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
        // A dot at index 0 starts a hidden name, not an extension: ".profile" keeps the fallback,
        // "Trip.MOV" gives "mov", and "clip." keeps the fallback because its candidate is empty.
        if (dot > 0) {
            const QString candidate = last.mid(dot + 1);
            if (safeExtension.match(candidate).hasMatch())
                extension = candidate.toLower();
        }
    }
    const QString base = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return extension.isEmpty() ? base : base + QLatin1Char('.') + extension;
}

std::optional<QString> writePrivateFile(const QByteArray& bytes, const std::optional<QString>& suggestedName,
                                        const QString& fallbackExtension) {
    const QString dir = privateDirectory();
    if (dir.isEmpty())
        return std::nullopt;
    const QString path = dir + QLatin1Char('/') + generatedFileName(suggestedName, fallbackExtension);
    QFile file(path);
    // NewOnly makes open() fail when the path already exists, so an existing file is never
    // overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::nullopt;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        file.remove();
        return std::nullopt;
    }
    file.close();
    return path;
}

bool removePrivateFile(const QString& path) {
    const QString dir = privateDirectory();
    if (dir.isEmpty() || path.isEmpty())
        return false;
    // The parent folder must equal the private directory; a file in a subfolder has a longer
    // parent path and is refused.
    if (QFileInfo(path).absolutePath() != QFileInfo(dir).absoluteFilePath())
        return false;
    return QFile::remove(path);
}

// Both parameters are taken by value, since the coroutine frame must keep them across the co_await
// after the caller's own objects may be gone.
QCoro::Task<std::optional<QByteArray>> download(QUrl url, DownloadLimits limits) {
    auto network = std::make_shared<OrivexNetworkImpl>();
    network->baseURL = url.toString(QUrl::FullyEncoded);
    Kestrin::URLRequest request(url);
    request.httpMethod = QByteArrayLiteral("GET");
    request.timeoutInterval = 60.0;
    request.resourceTimeoutInterval = limits.deadlineSeconds;
    request.maximumBodyBytes = limits.maximumBytes;
    try {
        Kestrin::NetworkResult result = co_await network->data(Kestrin::NetworkRequest(std::move(request)));
        const int status = result.response.statusCode;
        if (status < 200 || status > 299) {
            Kestrin::log(nullptr, Kestrin::LogLevel::info,
                         QStringLiteral("Media download answered with HTTP %1").arg(status), lcOrivexMedia());
            co_return std::nullopt;
        }
        // A 204, or a 200 without a body, passes the status test but leaves nothing to play or
        // show.
        if (result.data.isEmpty())
            co_return std::nullopt;
        // The explicit move is needed because a member of a local is not moved by co_return on its
        // own, and the body may be large.
        co_return std::move(result.data);
    } catch (const Kestrin::NetworkError& error) {
        Kestrin::log(nullptr, Kestrin::LogLevel::info,
                     QStringLiteral("Media download failed (%1): %2")
                         .arg(QString::number(error.code()), error.localizedDescription()),
                     lcOrivexMedia());
        co_return std::nullopt;
    } catch (...) {
        // Other exceptions from the exchange also become an empty result, so the awaiting code
        // tests just the optional.
        co_return std::nullopt;
    }
}

} // namespace Orivex::MediaFiles
