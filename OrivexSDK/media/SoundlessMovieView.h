#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QRecursiveMutex>
#include <QString>

namespace Orivex {

// Bytes of a file read otherwise than they stand.
struct ByteEdit {
    qint64 offset = 0;
    QByteArray bytes;
};

// How a QuickTime or MP4 movie (ISO base media file) is shown with its sound
// tracks hidden: each sound track's box becomes a free box, which readers
// skip, and the movie's duration becomes that of its longest picture track
// when the sound ran longer.
//
// Why: the media backend reads a movie's samples in time order and lets the
// demuxer run only a little ahead of the sound it plays, while a decoder
// with reordered pictures (H.264 as most encoders write it) gives its first
// picture only after up to three more have gone in. With pictures seconds
// apart (a slide show, a picture under a sound track, a screen recording
// that holds still) the first one comes out after that much sound has
// played, too late to be shown; without its sound the demuxer reads the
// pictures at once. The backend also takes a picture track shorter than a
// fifth of the movie for a preview and shows nothing of it.
struct SoundHiding {
    // None when the movie is no such file, has no picture track or no sound
    // track, or holds its movie header in more than the bound.
    QList<ByteEdit> edits;
    // Whether the backend needs them to show the first picture in time: a
    // picture track has more than one picture and its first four (all of
    // them when it has fewer) last a second or more, or the picture track is
    // shorter than a fifth of the movie. Other movies read as fast as they
    // are (a single picture comes out as its track ends).
    bool needed = false;
};

// `movie` is open and random access.
SoundHiding soundHiding(QIODevice& movie, qint64 maximumHeaderBytes = 16LL * 1024 * 1024);

// A read-only, random-access view of a file with `edits` applied to what is
// read; the file itself is never written. Reads and seeks may come from the
// media backend's threads as well as the owner's.
class EditedFileView : public QIODevice {
public:
    EditedFileView(const QString& path, QList<ByteEdit> edits);
    ~EditedFileView() override;

    // Opens the file for reading; `mode` must be ReadOnly (Unbuffered is
    // always added).
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 position) override;
    bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    mutable QRecursiveMutex m_mutex;
    QFile m_file;
    QList<ByteEdit> m_edits;
    qint64 m_size = 0;
    qint64 m_at = 0;
};

} // namespace Orivex
