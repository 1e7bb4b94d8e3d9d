// The view of a QuickTime or MP4 movie without its sound: which bytes it
// reads otherwise (each sound track's box becomes a free box, the movie's
// duration that of its longest picture track when the sound ran longer),
// which files it leaves as they are, and the view's reads of a file.

#include "media/SoundlessMovieView.h"
#include "support/HttpTestServer.h"
#include "support/MjpegAvi.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Orivex;
using namespace Qt::StringLiterals;

namespace {

QByteArray be32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray be64(quint64 value) {
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray box(const char* type, const QByteArray& content) {
    return be32(quint32(8 + content.size())) + type + content;
}

// A full box of version 1: its times and durations are 64 bits wide.
QByteArray fullBox1(const char* type, const QByteArray& fields) {
    return box(type, QByteArray("\x01\0\0\0", 4) + fields);
}

// A track of version-1 boxes; with `sampleMs`, its media header (timescale
// 1000) and a table of four samples of that duration each.
QByteArray track(const char* handler, quint64 duration, quint32 sampleMs = 0) {
    // creation, modification, track id, reserved, duration (version 1)
    const QByteArray tkhd = fullBox1("tkhd", be64(0) + be64(0) + be32(1) + be32(0) + be64(duration));
    const QByteArray hdlr = box("hdlr", be32(0) + be32(0) + handler + QByteArray(12, '\0') + "name");
    QByteArray media = hdlr;
    if (sampleMs > 0) {
        // creation, modification, timescale, duration (version 1)
        media += fullBox1("mdhd", be64(0) + be64(0) + be32(1000) + be64(duration) + be32(0));
        const QByteArray stts = box("stts", be32(0) + be32(1) + be32(4) + be32(sampleMs));
        media += box("minf", box("stbl", stts));
    }
    return box("trak", tkhd + box("mdia", media));
}

// A movie of version-1 boxes, its media data first in a box with a 64-bit
// size, its movie header last: a picture track of `pictureDuration` (with
// samples of `sampleMs`, when given) and a sound track, in a movie of
// `movieDuration` (timescale 1000).
QByteArray builtMovie(quint64 pictureDuration, quint64 movieDuration, quint32 sampleMs = 0) {
    const QByteArray ftyp = box("ftyp", "isom" + be32(0) + "isom");
    const QByteArray media(64, 'm');
    const QByteArray mdat = be32(1) + "mdat" + be64(quint64(16 + media.size())) + media;
    // creation, modification, timescale, duration (version 1)
    const QByteArray mvhd = fullBox1("mvhd", be64(0) + be64(0) + be32(1000) + be64(movieDuration));
    const QByteArray moov =
        box("moov", mvhd + track("vide", pictureDuration, sampleMs) + track("soun", movieDuration));
    return ftyp + mdat + moov;
}

QByteArray applied(QByteArray bytes, const QList<ByteEdit>& edits) {
    for (const ByteEdit& edit : edits)
        bytes.replace(edit.offset, edit.bytes.size(), edit.bytes);
    return bytes;
}

SoundHiding hidingOf(QByteArray bytes, qint64 maximumHeaderBytes = 16LL * 1024 * 1024) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return soundHiding(buffer, maximumHeaderBytes);
}

// What a reader finds in a movie, walked independently of the kit: the
// handler of each track box in its movie box, and the movie's duration.
struct Movie {
    QByteArrayList handlers;
    quint64 duration = 0;
};

Movie read(const QByteArray& movie) {
    const auto u32 = [&movie](qint64 at) { return qint64(qFromBigEndian<quint32>(movie.constData() + at)); };
    const auto size = [&](qint64 at) {
        return u32(at) == 1 ? qint64(qFromBigEndian<quint64>(movie.constData() + at + 8)) : u32(at);
    };
    Movie found;
    for (qint64 at = 0; at + 8 <= movie.size() && size(at) >= 8; at += size(at)) {
        if (movie.mid(at + 4, 4) != "moov")
            continue;
        for (qint64 in = at + 8; in + 8 <= at + size(at) && size(in) >= 8; in += size(in)) {
            const QByteArray type = movie.mid(in + 4, 4);
            if (type == "mvhd") {
                const bool wide = movie.at(in + 8) == 1;
                const qint64 field = in + 8 + (wide ? 24 : 16);
                found.duration =
                    wide ? qFromBigEndian<quint64>(movie.constData() + field) : quint64(u32(field));
            }
            if (type != "trak")
                continue;
            const qint64 hdlr = movie.indexOf("hdlr", in);
            found.handlers.append(hdlr > 0 && hdlr < in + size(in) ? movie.mid(hdlr + 12, 4) : "?");
        }
        break;
    }
    return found;
}

} // namespace

class TestSoundlessMovie : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void movieIsShownWithoutItsSound_data();
    void movieIsShownWithoutItsSound();
    void otherFilesAreLeftAsTheyAre_data();
    void otherFilesAreLeftAsTheyAre();
    void viewReadsTheFileWithItsEdits();
};

// Every movie with pictures and sound can be shown without its sound; the
// backend needs that only where its pictures are far apart or its picture
// track is short beside the movie.
void TestSoundlessMovie::movieIsShownWithoutItsSound_data() {
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<quint64>("duration"); // the movie's, once its sound is hidden
    QTest::addColumn<bool>("needed");
    QTest::newRow("picture every 8 s, 24 s of sound")
        << readFixture(u"fixtures/sparse-every-8s.mp4"_s) << quint64(24000) << true;
    QTest::newRow("one picture of 20 s, 22 s of sound")
        << readFixture(u"fixtures/sparse-every-20s.mp4"_s) << quint64(20000) << false;
    QTest::newRow("one picture of 1 s, 20 s of sound")
        << readFixture(u"fixtures/still-under-sound.mp4"_s) << quint64(1000) << true;
    QTest::newRow("2 s of pictures at 10 a second and sound")
        << readFixture(u"fixtures/clip-h264.mp4"_s) << quint64(2000) << false;
    QTest::newRow("version 1 boxes, movie header last, pictures of 40 ms")
        << builtMovie(30000, 30000, 40) << quint64(30000) << false;
    QTest::newRow("version 1 boxes, movie header last, pictures of 250 ms")
        << builtMovie(20000, 30000, 250) << quint64(20000) << true;
    QTest::newRow("version 1 boxes, movie header last, picture track a twentieth of the movie")
        << builtMovie(1500, 30000) << quint64(1500) << true;
}

void TestSoundlessMovie::movieIsShownWithoutItsSound() {
    QFETCH(QByteArray, movie);
    QFETCH(quint64, duration);
    QFETCH(bool, needed);
    const Movie before = read(movie);
    QVERIFY2(before.handlers.contains("soun") && before.handlers.contains("vide"),
             before.handlers.join(' ').constData());
    const SoundHiding hiding = hidingOf(movie);
    QCOMPARE(hiding.needed, needed);
    const QList<ByteEdit>& edits = hiding.edits;
    QVERIFY(!edits.isEmpty());
    const QByteArray shown = applied(movie, edits);
    QCOMPARE(shown.size(), movie.size());
    const Movie after = read(shown);
    // The sound track's box is free space now, so no track box holds sound.
    QVERIFY2(!after.handlers.contains("soun"), after.handlers.join(' ').constData());
    QCOMPARE(after.handlers.count("vide"), before.handlers.count("vide"));
    QCOMPARE(after.duration, duration);
    for (const ByteEdit& edit : edits) {
        const bool trackBox = movie.mid(edit.offset, 4) == "trak" && edit.bytes == "free";
        const bool movieDuration = edit.bytes.size() == 4 || edit.bytes.size() == 8;
        QVERIFY2(trackBox || movieDuration, qPrintable(u"edit at %1"_s.arg(edit.offset)));
    }
    // Hidden once, nothing more to hide.
    QVERIFY(hidingOf(shown).edits.isEmpty());
}

void TestSoundlessMovie::otherFilesAreLeftAsTheyAre_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("maximumHeaderBytes");
    const qint64 bound = 16LL * 1024 * 1024;
    const QByteArray clip = readFixture(u"fixtures/clip-h264.mp4"_s);
    QTest::newRow("sound without pictures") << readFixture(u"fixtures/voice-aac.m4a"_s) << bound;
    QTest::newRow("Motion-JPEG AVI with sound")
        << OrivexTest::mjpegAvi(QSize(32, 24), 2, Qt::green, 2) << bound;
    QTest::newRow("PDF") << readFixture(u"fixtures/six-pages.pdf"_s) << bound;
    QTest::newRow("empty") << QByteArray() << bound;
    QTest::newRow("a box header and nothing more") << QByteArray("\0\0\0\x20moov", 8) << bound;
    QTest::newRow("cut inside its movie header") << clip.left(clip.indexOf("moov") + 200) << bound;
    QTest::newRow("movie header over the bound") << clip << qint64(256);
    QTest::newRow("box sizes that do not fit") << QByteArray("\0\0\0\x04"
                                                             "ftyp"
                                                             "\xff\xff\xff\xff"
                                                             "moov",
                                                             16)
                                               << bound;
}

void TestSoundlessMovie::otherFilesAreLeftAsTheyAre() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, maximumHeaderBytes);
    const SoundHiding hiding = hidingOf(bytes, maximumHeaderBytes);
    QVERIFY(hiding.edits.isEmpty());
    QVERIFY(!hiding.needed);
}

// The view reads what the edits say wherever a read starts and however long
// it is, seeks anywhere in the file, writes nothing, and the file stays as
// it was.
void TestSoundlessMovie::viewReadsTheFileWithItsEdits() {
    const QByteArray movie = readFixture(u"fixtures/sparse-every-8s.mp4"_s);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"slides.mp4"_s);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(movie);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<ByteEdit> edits = soundHiding(file).edits;
    file.close();
    QVERIFY(!edits.isEmpty());
    const QByteArray expected = applied(movie, edits);

    EditedFileView view(path, edits);
    QVERIFY(!view.open(QIODevice::ReadWrite));
    QVERIFY(view.open(QIODevice::ReadOnly));
    QVERIFY(!view.isSequential());
    QCOMPARE(view.size(), movie.size());
    for (const int piece : {1, 3, 7, 4096, 100000}) {
        QVERIFY(view.seek(0));
        QByteArray read;
        while (!view.atEnd()) {
            const QByteArray bytes = view.read(piece);
            QVERIFY(!bytes.isEmpty());
            read += bytes;
        }
        QVERIFY2(read == expected, qPrintable(u"pieces of %1"_s.arg(piece)));
    }
    // Reads that start inside an edit, or end inside one.
    for (const ByteEdit& edit : edits) {
        for (const qint64 from : {edit.offset - 2, edit.offset + 1, edit.offset + edit.bytes.size() - 1}) {
            QVERIFY(view.seek(from));
            QCOMPARE(view.read(3), expected.mid(from, 3));
        }
    }
    QVERIFY(!view.seek(movie.size() + 1));
    QVERIFY(!view.seek(-1));
    QVERIFY(view.seek(movie.size()));
    QVERIFY(view.atEnd());
    QCOMPARE(view.write("x"), qint64(-1));
    view.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == movie);
    QVERIFY(!EditedFileView(dir.filePath(u"none.mp4"_s), edits).open(QIODevice::ReadOnly));
}

QTEST_GUILESS_MAIN(TestSoundlessMovie)
#include "tst_soundlessmovie.moc"
