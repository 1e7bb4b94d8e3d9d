// Test tables and checks use plain string literals.
#undef QT_NO_CAST_FROM_ASCII
#include "InputTestKit.h"
#include "input/ImageCompression.h"

#include <QImageReader>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace Orivex;
using Kestrin::LogLevel;
using Kestrin::MemoryLogger;

namespace {

// Keeps the lines whose message starts with the prefix, in log order. The quality ladder test
// depends on that order, because it matches entry i with iteration i + 1. When nothing matches the
// list is empty, so callers check size() or isEmpty() before they index it or call first() on it.
QStringList messages(const MemoryLogger& logger, const QString& prefix) {
    QStringList out;
    for (const auto& line : logger.lines()) {
        if (line.message.startsWith(prefix))
            out << line.message;
    }
    return out;
}

// Reads the picture's size through a JPEG reader without decoding its pixels. QBuffer needs a
// mutable array, hence the copy. Bytes that are no JPEG give an invalid QSize, which then fails
// the caller's comparison.
QSize jpegSize(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QImageReader reader(&buffer, "jpeg");
    return reader.size();
}

} // namespace

// Qt Test runs each private slot as a test and takes the rows for a slot from the one of the same
// name ending in _data. The compressor tests build their own logger and, where they use one, their
// own deduplication manager, so cached entries and log lines don't carry over between tests.
class TestImageCompression : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hashIsLowerHexSha256() {
        QCOMPARE(sha256Hash("abc"),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        // Empty input still has a digest: 32 bytes written as two hex digits each give 64
        // characters.
        QCOMPARE(sha256Hash({}).size(), 64);
    }

    // Whole numbers must keep a ".0", and other values are written with as many digits as it takes
    // to tell the double apart. 0.5 - 0.1 - 0.1 is not exactly 0.3 in binary, so its text is
    // 0.30000000000000004. The ladder test below looks for such strings in the log.
    void logDoubles_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("whole") << 4032.0 << "4032.0";
        QTest::newRow("one") << 1.0 << "1.0";
        QTest::newRow("ladder") << 0.5 - 0.1 - 0.1 << "0.30000000000000004";
        // The log counts a megabyte as 1000000 bytes, while the target size counts it as 1048576:
        // a target of 0.5 is 524288 bytes, which is logged as 0.524288.
        QTest::newRow("bytes") << 524288 / 1e6 << "0.524288";
    }
    void logDoubles() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatLogDouble(value), text);
    }

    // The expected sizes agree with a long side of at most 1500 and a short side of at most 750,
    // with the proportions kept. For 4032 x 3024 the short side decides: 750 / 3024 turns 4032
    // into 1000. For 3000 x 1000 the long side decides, and halving gives 1500 x 500. An image
    // already inside the bounds is not enlarged.
    void resizeBounds_data() {
        QTest::addColumn<QSize>("in");
        QTest::addColumn<QSize>("out");
        QTest::newRow("fits") << QSize(1000, 600) << QSize(1000, 600);
        QTest::newRow("camera") << QSize(4032, 3024) << QSize(1000, 750);
        QTest::newRow("portrait camera") << QSize(3024, 4032) << QSize(750, 1000);
        QTest::newRow("panorama") << QSize(3000, 1000) << QSize(1500, 500);
        QTest::newRow("square") << QSize(800, 800) << QSize(750, 750);
    }
    void resizeBounds() {
        QFETCH(QSize, in);
        QFETCH(QSize, out);
        QImage image(in, QImage::Format_RGB32);
        image.fill(Qt::red);
        QCOMPARE(ImageConverterCompressor::resizeImage(image).size(), out);
    }

    void smallPhotoIsEncodedOnce() {
        auto logger = std::make_shared<MemoryLogger>();
        auto manager = std::make_shared<ImageDeduplicationManager>(15, logger);
        ImageConverterCompressor compressor(true, manager, logger);
        // Without noise the picture is a smooth gradient that fits the target at the starting
        // quality of 0.5. One pass is then enough, and neither an iteration nor a warning is
        // logged.
        const QImage photo = makePhoto(640, 480, 1, 0);
        const QByteArray original = encodeJpeg(photo);
        ImageConverterCompressor::Stats stats;
        const auto data = compressor.processImage(photo, original, 0.5, &stats);
        QVERIFY(data);
        QVERIFY(data->size() <= 524288);
        QCOMPARE(stats.encodePasses, 1);
        QCOMPARE(stats.finalQuality, 0.5);
        QVERIFY(messages(*logger, "Compression iteration").isEmpty());
        QVERIFY(messages(*logger, "Warning:").isEmpty());
        QCOMPARE(messages(*logger, "Final compressed image size:").size(), 1);
        QVERIFY(messages(*logger, "Final compressed image size:").first().endsWith("(compression: 0.5)"));
        QCOMPARE(jpegSize(*data), QSize(640, 480));
        // The result was stored under the original's hash, so a later pick with the same bytes can
        // reuse it.
        QCOMPARE(manager->count(), 1);
    }

    void qualityLadderAndWarningWhenNeverFitting() {
        auto logger = std::make_shared<MemoryLogger>();
        ImageConverterCompressor compressor(true, nullptr, logger);
        ImageConverterCompressor::Stats stats;
        const QImage photo = makePhoto(1500, 750, 3, 80);
        // A target of 0.001 MB is about 1048 bytes, out of reach for 1500 x 750 noisy pixels, so
        // the ladder runs to its end. The six passes are the first one at 0.5 and five retries.
        // The last bytes are still returned, together with a warning.
        const auto data = compressor.processImage(photo, std::nullopt, 0.001, &stats);
        QVERIFY(data);
        QCOMPARE(stats.encodePasses, 6);
        const QStringList iterations = messages(*logger, "Compression iteration");
        QCOMPARE(iterations.size(), 5);
        // Each step subtracts 0.1 and carries the rounding error along. The fourth retry is at
        // 0.10000000000000003, still just above the floor of 0.1, so a fifth one follows at
        // exactly 0.1.
        const QStringList qualities{"0.4", "0.30000000000000004", "0.20000000000000004",
                                    "0.10000000000000003", "0.1"};
        for (int i = 0; i < 5; ++i)
            QVERIFY2(
                iterations[i].startsWith(
                    QStringLiteral("Compression iteration %1: quality=%2,").arg(i + 1).arg(qualities[i])),
                qPrintable(iterations[i]));
        QCOMPARE(messages(*logger, "Warning: Final image size (").size(), 1);
        QVERIFY(messages(*logger, "Warning:").first().endsWith("exceeds target (0.001 MB)"));
        // With neither a manager nor original bytes there is nothing to store under, and the log
        // says so once instead of the call failing.
        QCOMPARE(
            messages(
                *logger,
                "Image deduplication: Not storing - deduplicationManager: false, originalImageData: 0 bytes")
                .size(),
            1);
    }

    // A 12-megapixel camera picture reaches the 0.5 MB target, scaled to
    // 1000 x 750, with sizes that fall as the quality falls.
    void cameraPhotoMeetsTarget() {
        auto logger = std::make_shared<MemoryLogger>();
        ImageConverterCompressor compressor(true, nullptr, logger);
        const QImage photo = makePhoto(4032, 3024, 11, 60);
        ImageConverterCompressor::Stats stats;
        const auto data = compressor.processImage(photo, encodeJpeg(photo, 90), 0.5, &stats);
        QVERIFY(data);
        QVERIFY2(data->size() <= 524288, qPrintable(QString::number(data->size())));
        QCOMPARE(jpegSize(*data), QSize(1000, 750));
        // The noise makes the final quality hard to predict, so the check accepts the whole
        // ladder, from the start at 0.5 down to the floor at 0.1.
        QVERIFY(stats.finalQuality <= 0.5 && stats.finalQuality >= 0.1);
        const auto q50 =
            ImageConverterCompressor::jpegData(ImageConverterCompressor::resizeImage(photo), 0.5);
        const auto q20 =
            ImageConverterCompressor::jpegData(ImageConverterCompressor::resizeImage(photo), 0.2);
        QVERIFY(q50 && q20);
        QVERIFY(q20->size() < q50->size());
    }

    void duplicateOriginalReusesStoredBytes() {
        auto logger = std::make_shared<MemoryLogger>();
        auto manager = std::make_shared<ImageDeduplicationManager>(15, logger);
        ImageConverterCompressor compressor(true, manager, logger);
        const QImage photo = makePhoto(2000, 1500, 5);
        const QByteArray original = encodeJpeg(photo);
        const auto first = compressor.processImage(photo, original, 0.5);
        QVERIFY(first);
        // Drops the first call's lines, so that the checks below see what the second call logged
        // and nothing else.
        logger->clear();
        ImageConverterCompressor::Stats stats;
        // A different image with the same original bytes: the cache answers.
        const auto second =
            compressor.processImage(QImage(10, 10, QImage::Format_RGB32), original, 0.5, &stats);
        QVERIFY(stats.fromCache);
        QCOMPARE(*second, *first);
        QCOMPARE(stats.encodePasses, 0);
        QVERIFY(
            logger->contains("Image deduplication: Found duplicate image, reusing cached compressed data"));
        QVERIFY(messages(*logger, "Final compressed image size").isEmpty());
    }

    // Switching compression off skips the quality ladder, not the scaling: the picture is encoded
    // once at 1500 x 500, and those bytes are cached under the hash of the original.
    void compressionOffStillScalesAndStores() {
        auto logger = std::make_shared<MemoryLogger>();
        auto manager = std::make_shared<ImageDeduplicationManager>(15, logger);
        ImageConverterCompressor compressor(false, manager, logger);
        const QImage photo = makePhoto(3000, 1000, 9);
        const QByteArray original = encodeJpeg(photo);
        ImageConverterCompressor::Stats stats;
        const auto data = compressor.processImage(photo, original, 0.5, &stats);
        QVERIFY(data);
        QCOMPARE(stats.encodePasses, 1);
        QCOMPARE(jpegSize(*data), QSize(1500, 500));
        QCOMPARE(manager->cachedData(sha256Hash(original)), data);
        QVERIFY(logger->contains("ImageConverter: Early return - compression disabled"));
        QVERIFY(logger->contains("Image deduplication: Storing data (compression disabled) - original: "));
    }

    void fullTableEvictsHalfBeforeStoring() {
        auto logger = std::make_shared<MemoryLogger>();
        ImageDeduplicationManager manager(15, logger);
        for (int i = 0; i < 15; ++i)
            manager.store(QByteArray::number(i), "p");
        QCOMPARE(manager.count(), 15);
        // The table is full at 15, so half of it, rounded down to 7, is evicted first. That leaves
        // 8 entries, and the new one makes 9.
        manager.store("new", "fresh");
        QCOMPARE(manager.count(), 9);
        QVERIFY(logger->contains("Image deduplication: Evicted 7 entries", LogLevel::debug));
        QCOMPARE(manager.cachedData(sha256Hash("new")), std::optional<QByteArray>("fresh"));

        // A hash already present in a full table: eviction still runs first,
        // then the entry holds the new bytes.
        ImageDeduplicationManager again(4, nullptr);
        for (int i = 0; i < 4; ++i)
            again.store(QByteArray::number(i), "old");
        again.store("2", "replaced");
        // Two of the four entries go first. If "2" was among them, storing it again gives 3
        // entries. If it survived, its bytes are replaced and the count stays at 2. Which entries
        // are evicted is not fixed here, hence the upper bound.
        QVERIFY(again.count() <= 3);
        QCOMPARE(again.cachedData(sha256Hash("2")), std::optional<QByteArray>("replaced"));
    }

    void concurrentStoresAndLookups() {
        ImageDeduplicationManager manager(15, nullptr);
        QList<QFuture<void>> futures;
        for (int t = 0; t < 4; ++t) {
            futures << QtConcurrent::run([&manager, t] {
                for (int i = 0; i < 200; ++i) {
                    // With i below 200, steps of 1000 keep the threads' keys apart: 0 to 199, 1000
                    // to 1199 and so on.
                    const QByteArray key = QByteArray::number(t * 1000 + i);
                    manager.store(key, key);
                    const auto hit = manager.cachedData(sha256Hash(key));
                    // A miss is legitimate, because another thread's store may have evicted the
                    // key in between. A hit must carry the bytes stored under that key.
                    if (hit)
                        Q_ASSERT(*hit == key);
                }
            });
        }
        // The tasks hold the manager by reference, so they have to end before it goes out of
        // scope.
        for (auto& f : futures)
            f.waitForFinished();
        QVERIFY(manager.count() <= 15);
        QVERIFY(manager.count() > 0);
    }
};

// QImage and the image readers work without a GUI application, so a core application is enough.
// The .moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestImageCompression)
#include "tst_imagecompression.moc"
