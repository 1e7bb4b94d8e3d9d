// In-memory pictures handed to the painting item through an ImageFrame, and
// a player's progress as real numbers for the video slider.

#include "media/AttachmentImageItem.h"
#include "media/ImageFrame.h"
#include "media/VideoPlaybackProgress.h"
#include "support/MjpegAvi.h"

#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace Orivex;

namespace {

// One colour fills the whole picture, so reading the single pixel at 0, 0 is enough to tell which
// picture an item holds.
QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestImageFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemFollowsItsFrame() {
        ImageFrame frame;
        QSignalSpy frameChanges(&frame, &ImageFrame::changed);
        frame.setImage(QImage()); // null to null is no change
        QCOMPARE(frameChanges.count(), 0);
        QVERIFY(frame.isNull());

        AttachmentImageItem item;
        QSignalSpy itemFrames(&item, &AttachmentImageItem::frameChanged);
        frame.setImage(solid(QSize(4, 3), Qt::red));
        QCOMPARE(frameChanges.count(), 1);
        item.setFrame(&frame);
        // The frame already held a picture when it was attached, so the item has to take up the
        // current one and not wait for the next change.
        QCOMPARE(itemFrames.count(), 1);
        QCOMPARE(item.image().pixelColor(0, 0), QColor(Qt::red));

        frame.setImage(solid(QSize(4, 3), Qt::blue));
        QCOMPARE(item.image().pixelColor(0, 0), QColor(Qt::blue));
        frame.setImage(QImage());
        QVERIFY(item.image().isNull());

        // Another frame: the first one no longer reaches the item.
        ImageFrame other;
        other.setImage(solid(QSize(2, 2), Qt::green));
        item.setFrame(&other);
        frame.setImage(solid(QSize(4, 3), Qt::red));
        QCOMPARE(item.image().pixelColor(0, 0), QColor(Qt::green));
        item.setFrame(nullptr);
        QVERIFY(item.image().isNull());
        // Three setFrame calls, three signals: the first frame, the other one, then null. The
        // pictures set on the frames in between change the item's image without counting as a
        // change of frame.
        QCOMPARE(itemFrames.count(), 3);
    }

    void itemOutlivesItsFrame() {
        AttachmentImageItem item;
        {
            // The frame dies at the end of this block while the item still refers to it. The item
            // must then report no frame and no image, and accept a new frame afterwards.
            ImageFrame frame;
            frame.setImage(solid(QSize(4, 3), Qt::red));
            item.setFrame(&frame);
        }
        QVERIFY(!item.frame());
        QVERIFY(item.image().isNull());
        ImageFrame next;
        item.setFrame(&next);
        QVERIFY(item.image().isNull());
    }

    void progressWithoutPlayer() {
        VideoPlaybackProgress progress;
        QCOMPARE(progress.duration(), 0.0);
        QCOMPARE(progress.position(), 0.0);
        progress.seek(500); // nothing to move
        {
            // Destroyed while still set, as the frame above: progress has to forget the player and
            // fall back to a duration of zero.
            QMediaPlayer player;
            progress.setPlayer(&player);
            QCOMPARE(progress.player(), &player);
        }
        QVERIFY(!progress.player());
        QCOMPARE(progress.duration(), 0.0);
    }

    void progressFollowsAndSeeksARealClip() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("clip.avi")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Twenty frames at ten a second: two seconds.
        file.write(OrivexTest::mjpegAvi(QSize(64, 48), 20, QColor(20, 180, 40)));
        // Closing flushes the buffered bytes, so the player finds the complete clip on disk.
        file.close();

        QMediaPlayer player;
        VideoPlaybackProgress progress;
        // Watching starts before the player is set, so changes reported on attaching count towards
        // the two expected below, as do those from loading.
        QSignalSpy durations(&progress, &VideoPlaybackProgress::durationChanged);
        progress.setPlayer(&player);
        player.setSource(QUrl::fromLocalFile(file.fileName()));
        // The source loads asynchronously; the duration stays at zero until the backend has read
        // the clip.
        QTRY_VERIFY_WITH_TIMEOUT(progress.duration() > 0, 10000);
        QCOMPARE(progress.duration(), double(player.duration()));
        // In milliseconds: 20 frames at 10 a second give 2000, and anything from 1800 to 2200
        // passes because backends may round the length differently.
        QVERIFY(std::abs(progress.duration() - 2000) <= 200);
        QVERIFY(durations.count() >= 2);

        QSignalSpy positions(&progress, &VideoPlaybackProgress::positionChanged);
        // The player counts whole milliseconds, so 1000.4 has to arrive as 1000. Playback is never
        // started, which leaves the seek as the only thing that moves the position.
        progress.seek(1000.4);
        QTRY_COMPARE_WITH_TIMEOUT(player.position(), qint64(1000), 10000);
        QVERIFY(!positions.isEmpty());
        QCOMPARE(progress.position(), 1000.0);
        const qint64 before = player.position();
        // Converting NaN to an integer is undefined in C++, so it must not reach the player as a
        // position. The short wait lets a seek that was wrongly passed on show up before the
        // comparison.
        progress.seek(std::nan(""));
        QTest::qWait(20);
        QCOMPARE(player.position(), before);
    }
};

QTEST_MAIN(TestImageFrame)
#include "tst_imageframe.moc"
