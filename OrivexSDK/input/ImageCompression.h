#pragma once

#include "logging/Logger.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QReadWriteLock>
#include <QString>
#include <memory>
#include <optional>

namespace Orivex {

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
QString sha256Hash(const QByteArray& data);

// A double in its shortest round-trip form with at least one digit after the
// point ("0.5", "4032.0", "0.30000000000000004"); the form of log lines.
QString formatLogDouble(double value);

// In-memory table of processed image bytes keyed by the SHA-256 of the
// original bytes. Safe to use from several threads: lookups share a read
// lock, stores take the write lock (a lookup after a store sees its entry).
class ImageDeduplicationManager {
public:
    ImageDeduplicationManager(int maxCacheSize, Kestrin::LoggerPtr logger);

    std::optional<QByteArray> cachedData(const QString& hash) const;
    void store(const QByteArray& originalData, const QByteArray& processedData);

    int maxCacheSize() const { return m_maxCacheSize; }
    int count() const;

private:
    void evictEntries();

    const int m_maxCacheSize;
    QHash<QString, QByteArray> m_imageCache;
    mutable QReadWriteLock m_lock;
    Kestrin::LoggerPtr m_logger;
};

// Scales a photo to at most 1500 x 750 (long x short side), encodes it as
// JPEG and lowers the quality in steps of 0.1 (down to 0.1) until it fits the
// target. Stateless between calls apart from the shared de-duplication table;
// runs on the caller's thread, so callers keep it off the UI thread.
class ImageConverterCompressor {
public:
    struct Stats {
        int encodePasses = 0;
        double finalQuality = 0.0;
        bool fromCache = false;
    };

    ImageConverterCompressor(bool shouldCompressImages,
                             std::shared_ptr<ImageDeduplicationManager> deduplicationManager,
                             Kestrin::LoggerPtr logger);

    std::optional<QByteArray> processImage(const QImage& image,
                                           const std::optional<QByteArray>& originalImageData,
                                           double targetSizeMB, Stats* stats = nullptr) const;

    bool shouldCompressImages() const { return m_shouldCompressImages; }
    static QImage resizeImage(const QImage& image);
    static std::optional<QByteArray> jpegData(const QImage& image, double quality);

private:
    const bool m_shouldCompressImages;
    std::shared_ptr<ImageDeduplicationManager> m_deduplicationManager;
    Kestrin::LoggerPtr m_logger;
};

} // namespace Orivex
