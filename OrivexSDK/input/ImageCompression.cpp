/*
 * Shrinks photos and encodes them as JPEG towards a byte target, keeping results in a table so
 * that the same original bytes need not be processed again. processImage() drives the path: it
 * hashes the original bytes, looks them up, and on a miss scales the image, encodes it and stores
 * the result under that hash. The table is the only state that calls share; its lock guards the
 * hash map, while scaling and encoding run outside the lock. Without a table or original bytes,
 * the image takes the same path with no lookup and no store.
 */
#include "ImageCompression.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageWriter>
#include <QLocale>
#include <QReadLocker>
#include <QWriteLocker>
#include <cmath>
#include <cstdio>

namespace Orivex {

namespace {

void logLine(const Kestrin::LoggerPtr& logger, Kestrin::LogLevel level, const QString& message) {
    Kestrin::log(logger, level, message, lcOrivexInput());
}

// Shortens a hash for log lines; left() returns a shorter string whole, so no length check is
// needed.
QString prefix8(const QString& hash) {
    return hash.left(8);
}

} // namespace

QString sha256Hash(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString formatLogDouble(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The suffix makes a whole number read as a double: 4032 becomes "4032.0". Text with an
    // exponent, such as "1e+20", stays as it is, and the isfinite() test keeps "inf" and "nan"
    // from getting a ".0".
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

ImageDeduplicationManager::ImageDeduplicationManager(int maxCacheSize, Kestrin::LoggerPtr logger)
    : m_maxCacheSize(maxCacheSize)
    , m_logger(std::move(logger)) {}

// `hash` must be sha256Hash() of the original bytes, the key that store() uses. The read lock is
// held until the return value has been built, so a concurrent store() cannot evict the entry while
// it is being copied.
std::optional<QByteArray> ImageDeduplicationManager::cachedData(const QString& hash) const {
    QReadLocker locker(&m_lock);
    logLine(m_logger, Kestrin::LogLevel::info,
            QStringLiteral("Image deduplication: Checking hash %1... (cache size: %2)")
                .arg(prefix8(hash))
                .arg(m_imageCache.size()));
    const auto it = m_imageCache.constFind(hash);
    if (it == m_imageCache.constEnd()) {
        logLine(m_logger, Kestrin::LogLevel::info,
                QStringLiteral("Image deduplication: No duplicate found for hash %1...").arg(prefix8(hash)));
        return std::nullopt;
    }
    logLine(m_logger, Kestrin::LogLevel::info,
            QStringLiteral("Image deduplication: Found duplicate with hash %1...").arg(prefix8(hash)));
    return *it;
}

void ImageDeduplicationManager::store(const QByteArray& originalData, const QByteArray& processedData) {
    // Hashing comes before the lock, so a large photo does not hold up other threads while its
    // digest is computed.
    const QString hash = sha256Hash(originalData);
    QWriteLocker locker(&m_lock);
    if (m_imageCache.size() >= m_maxCacheSize)
        evictEntries();
    m_imageCache.insert(hash, processedData);
    // The size is read from the map directly: count() would take the lock again, and this
    // non-recursive lock is already held for writing here.
    logLine(m_logger, Kestrin::LogLevel::info,
            QStringLiteral("Image deduplication: Stored data for hash %1... (size: %2 bytes, cache size: %3)")
                .arg(prefix8(hash))
                .arg(processedData.size())
                .arg(m_imageCache.size()));
}

int ImageDeduplicationManager::count() const {
    QReadLocker locker(&m_lock);
    return int(m_imageCache.size());
}

// Drops half of the entries, rounded down, in the hash's own order, which says nothing about age
// or use. With a limit of 10, a store into a table of 10 removes 5 and then inserts, leaving 6 if
// the key is new. The caller must hold the write lock, as this method takes none.
void ImageDeduplicationManager::evictEntries() {
    const qsizetype n = m_imageCache.size() / 2;
    // Keys are collected first because removing entries while iterating would invalidate the
    // iterator.
    QStringList victims;
    for (auto it = m_imageCache.cbegin(); it != m_imageCache.cend() && victims.size() < n; ++it)
        victims.append(it.key());
    for (const QString& key : victims)
        m_imageCache.remove(key);
    logLine(m_logger, Kestrin::LogLevel::debug,
            QStringLiteral("Image deduplication: Evicted %1 entries").arg(n));
}

ImageConverterCompressor::ImageConverterCompressor(
    bool shouldCompressImages, std::shared_ptr<ImageDeduplicationManager> deduplicationManager,
    Kestrin::LoggerPtr logger)
    : m_shouldCompressImages(shouldCompressImages)
    , m_deduplicationManager(std::move(deduplicationManager))
    , m_logger(std::move(logger)) {}

// Limits the long and the short side separately, so portrait and landscape photos are treated
// alike. An image within both limits is returned unscaled; this covers a null image too, whose
// sides are 0 and would otherwise be divided by below.
QImage ImageConverterCompressor::resizeImage(const QImage& image) {
    const double w = image.width();
    const double h = image.height();
    const double longSide = std::max(w, h);
    const double shortSide = std::min(w, h);
    if (longSide <= 1500 && shortSide <= 750)
        return image;
    // The smaller ratio satisfies both limits. For 4032 x 3024 the ratios are about 0.248 (short
    // side) and 0.372 (long side), so 0.248 wins and gives 1000 x 750; for 6000 x 1000 the long
    // side decides with 0.25, giving 1500 x 250.
    const double scale = std::min(750.0 / shortSide, 1500.0 / longSide);
    const double nw = w * scale;
    const double nh = h * scale;
    // Both sides already carry the same scale, so the aspect ratio can be ignored here. The
    // minimum of 1 matters for very thin images: 10000 x 2 scales to 1500 x 0.3, and a height
    // rounded to 0 would yield a null image.
    const QImage resized = image.scaled(std::max(1, int(std::lround(nw))), std::max(1, int(std::lround(nh))),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::printf("Original size ---> %s x %s\nResized to ---> %s x %s\n", qPrintable(formatLogDouble(w)),
                qPrintable(formatLogDouble(h)), qPrintable(formatLogDouble(nw)),
                qPrintable(formatLogDouble(nh)));
    return resized;
}

std::optional<QByteArray> ImageConverterCompressor::jpegData(const QImage& image, double quality) {
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Maps the 0 to 1 quality to the writer's 0 to 100 scale, so 0.5 becomes 50; values outside
    // the range are clamped.
    writer.setQuality(std::clamp(int(std::lround(quality * 100.0)), 0, 100));
    // JPEG has no alpha channel; flatten onto white rather than black.
    QImage opaque = image;
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < src.height(); ++y) {
            const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            auto* d = reinterpret_cast<QRgb*>(opaque.scanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                const int a = qAlpha(s[x]);
                // Colours are premultiplied, so blending over white only adds 255 - a to each
                // channel. A fully transparent pixel gives 0 + 255, white; black at alpha 128
                // gives 127. The sum stays within 255 because a premultiplied channel does not
                // exceed its alpha.
                d[x] = qRgb(qRed(s[x]) + (255 - a), qGreen(s[x]) + (255 - a), qBlue(s[x]) + (255 - a));
            }
        }
    }
    if (!writer.write(opaque))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray>
ImageConverterCompressor::processImage(const QImage& original,
                                       const std::optional<QByteArray>& originalImageData,
                                       double targetSizeMB, Stats* stats) const {
    Stats local;
    Stats& st = stats ? *stats : local;
    // Resets the caller's figures first, so nothing from an earlier call survives; a cache hit
    // therefore reports 0 passes and quality 0.0.
    st = Stats{};
    if (m_deduplicationManager && originalImageData) {
        if (auto cached = m_deduplicationManager->cachedData(sha256Hash(*originalImageData))) {
            logLine(
                m_logger, Kestrin::LogLevel::info,
                QStringLiteral("Image deduplication: Found duplicate image, reusing cached compressed data"));
            st.fromCache = true;
            return cached;
        }
    }

    const QImage image = resizeImage(original);

    // With compression disabled the photo is still scaled and encoded once at 0.5; only the search
    // for a size within the target is left out.
    if (!m_shouldCompressImages) {
        logLine(m_logger, Kestrin::LogLevel::info,
                QStringLiteral("ImageConverter: Early return - compression disabled"));
        auto data = jpegData(image, 0.5);
        st.encodePasses = 1;
        st.finalQuality = 0.5;
        if (data && m_deduplicationManager && originalImageData) {
            logLine(m_logger, Kestrin::LogLevel::info,
                    QStringLiteral(
                        "Image deduplication: Storing data (compression disabled) - original: %1 bytes, "
                        "processed: %2 bytes")
                        .arg(originalImageData->size())
                        .arg(data->size()));
            m_deduplicationManager->store(*originalImageData, *data);
        }
        return data;
    }

    auto data = jpegData(image, 0.5);
    st.encodePasses = 1;
    if (!data) {
        logLine(m_logger, Kestrin::LogLevel::info,
                QStringLiteral("ImageConverter: Early return - failed to create JPEG data"));
        return std::nullopt;
    }
    // A megabyte here is 1024 x 1024 bytes, so a target of 1.5 allows 1572864 bytes.
    const auto targetBytes = qint64(targetSizeMB * 1024.0 * 1024.0);
    double quality = 0.5;
    int iteration = 1;
    // Each pass encodes the scaled image afresh, not the previous JPEG, so losses do not build up.
    // The floor of 0.1 ends the loop even if the data is still too large.
    while (quality > 0.1 && data->size() > targetBytes) {
        quality = std::max(0.1, quality - 0.1);
        auto next = jpegData(image, quality);
        ++st.encodePasses;
        logLine(m_logger, Kestrin::LogLevel::debug,
                QStringLiteral("Compression iteration %1: quality=%2, size=%3 bytes")
                    .arg(iteration)
                    .arg(formatLogDouble(quality))
                    .arg(data->size()));
        ++iteration;
        // A failed pass gives up the whole call, although an earlier, larger encoding exists;
        // nothing is stored and finalQuality stays 0.0.
        if (!next) {
            logLine(m_logger, Kestrin::LogLevel::error,
                    QStringLiteral("ImageConverter: Failed to create final compressed image data"));
            return std::nullopt;
        }
        data = std::move(next);
    }
    st.finalQuality = quality;
    const QString sizeMB = formatLogDouble(double(data->size()) / 1000000.0);
    logLine(m_logger, Kestrin::LogLevel::debug,
            QStringLiteral("Final compressed image size: %1 MB (compression: %2)")
                .arg(sizeMB, formatLogDouble(quality)));
    // Missing the target is not a failure: the data is still stored and returned, so a caller with
    // a hard limit must check the size itself.
    if (data->size() > targetBytes) {
        logLine(m_logger, Kestrin::LogLevel::warning,
                QStringLiteral("Warning: Final image size (%1 MB) exceeds target (%2 MB)")
                    .arg(sizeMB, formatLogDouble(targetSizeMB)));
    }
    if (m_deduplicationManager && originalImageData) {
        logLine(m_logger, Kestrin::LogLevel::info,
                QStringLiteral(
                    "Image deduplication: Storing compressed data - original: %1 bytes, compressed: %2 bytes")
                    .arg(originalImageData->size())
                    .arg(data->size()));
        m_deduplicationManager->store(*originalImageData, *data);
    } else {
        logLine(
            m_logger, Kestrin::LogLevel::info,
            QStringLiteral(
                "Image deduplication: Not storing - deduplicationManager: %1, originalImageData: %2 bytes")
                .arg(m_deduplicationManager ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(originalImageData ? originalImageData->size() : 0));
    }
    return data;
}

} // namespace Orivex
