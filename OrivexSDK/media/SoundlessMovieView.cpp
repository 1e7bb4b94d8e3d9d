#include "media/SoundlessMovieView.h"

#include <QMutexLocker>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <optional>

namespace Orivex {

namespace {

// One box of an ISO base media file: its type and where it lies.
struct Box {
    QByteArray type;
    qint64 start = 0;   // its header
    qint64 content = 0; // after its header
    qint64 end = 0;
};

constexpr int kMaximumBoxes = 4096;

// The box whose header starts at `at`, within [at, limit); none when the
// header is cut off or its size does not fit.
std::optional<Box> boxAt(const QByteArray& header, qint64 at, qint64 limit) {
    if (header.size() < 8)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    qint64 size = qFromBigEndian<quint32>(bytes);
    qint64 headerSize = 8;
    if (size == 1) {
        if (header.size() < 16)
            return std::nullopt;
        const quint64 large = qFromBigEndian<quint64>(bytes + 8);
        if (large > quint64(limit - at))
            return std::nullopt;
        size = qint64(large);
        headerSize = 16;
    } else if (size == 0) {
        size = limit - at; // to the end of its container
    }
    if (size < headerSize || size > limit - at)
        return std::nullopt;
    return Box{header.mid(4, 4), at, at + headerSize, at + size};
}

// The boxes of a file at the top level, read header by header.
QList<Box> topLevelBoxes(QIODevice& file) {
    QList<Box> boxes;
    const qint64 size = file.size();
    for (qint64 at = 0; at < size && boxes.size() < kMaximumBoxes;) {
        if (!file.seek(at))
            break;
        const std::optional<Box> box = boxAt(file.read(16), at, size);
        if (!box)
            break;
        boxes.append(*box);
        at = box->end;
    }
    return boxes;
}

// The children of the box whose content is `[from, to)` of `bytes` (offsets
// relative to `bytes`).
QList<Box> children(const QByteArray& bytes, qint64 from, qint64 to) {
    QList<Box> boxes;
    for (qint64 at = from; at + 8 <= to && boxes.size() < kMaximumBoxes;) {
        const std::optional<Box> box = boxAt(bytes.mid(at, 16), at, to);
        if (!box)
            break;
        boxes.append(*box);
        at = box->end;
    }
    return boxes;
}

std::optional<Box> child(const QByteArray& bytes, const Box& parent, const char* type) {
    for (const Box& box : children(bytes, parent.content, parent.end)) {
        if (box.type == type)
            return box;
    }
    return std::nullopt;
}

// A full box's duration field: where it lies and how wide it is. `after` is
// the offset of the field from the box's content for version 0 and 1
// (version 1 widens the times before it and the field itself to 64 bits).
struct DurationField {
    qint64 offset = -1;
    int width = 0;
    quint64 value = 0;
};

DurationField durationField(const QByteArray& bytes, const Box& box, qint64 afterV0, qint64 afterV1) {
    if (box.content >= box.end)
        return {};
    const bool wide = bytes.at(box.content) == 1;
    const qint64 offset = box.content + (wide ? afterV1 : afterV0);
    const int width = wide ? 8 : 4;
    if (offset + width > box.end)
        return {};
    const auto* at = reinterpret_cast<const uchar*>(bytes.constData() + offset);
    const quint64 value = wide ? qFromBigEndian<quint64>(at) : qFromBigEndian<quint32>(at);
    // All ones: the duration is not known.
    const quint64 unknown = wide ? ~quint64(0) : quint64(0xFFFFFFFFu);
    return {offset, width, value == unknown ? 0 : value};
}

// A picture track's samples as its tables give them: how many there are,
// and how long the first four last (all of them when there are fewer).
struct Pictures {
    quint64 count = 0;
    double firstFourSeconds = 0;
};

// From the track's media header (its timescale) and its table of sample
// durations; none when either is missing.
Pictures picturesOf(const QByteArray& bytes, const Box& mdia) {
    const std::optional<Box> mdhd = child(bytes, mdia, "mdhd");
    const std::optional<Box> minf = child(bytes, mdia, "minf");
    const std::optional<Box> stbl = minf ? child(bytes, *minf, "stbl") : std::nullopt;
    const std::optional<Box> stts = stbl ? child(bytes, *stbl, "stts") : std::nullopt;
    if (!mdhd || !stts || mdhd->content >= mdhd->end)
        return {};
    // version and flags, two times, then the timescale
    const qint64 timescaleAt = mdhd->content + (bytes.at(mdhd->content) == 1 ? 20 : 12);
    if (timescaleAt + 4 > mdhd->end || stts->content + 8 > stts->end)
        return {};
    const auto u32 = [&bytes](qint64 at) { return qFromBigEndian<quint32>(bytes.constData() + at); };
    const quint32 timescale = u32(timescaleAt);
    if (timescale == 0)
        return {};
    Pictures pictures;
    quint64 ticks = 0;
    const quint32 entries = u32(stts->content + 4);
    qint64 at = stts->content + 8;
    for (quint32 entry = 0; entry < entries && at + 8 <= stts->end; ++entry, at += 8) {
        const quint32 count = u32(at);
        if (pictures.count < 4)
            ticks += std::min<quint64>(count, 4 - pictures.count) * u32(at + 4);
        pictures.count += count;
    }
    pictures.firstFourSeconds = double(ticks) / timescale;
    return pictures;
}

} // namespace

SoundHiding soundHiding(QIODevice& movie, qint64 maximumHeaderBytes) {
    static const QByteArrayList leading{"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"};
    const QList<Box> top = topLevelBoxes(movie);
    if (top.isEmpty() || !leading.contains(top.first().type))
        return {};
    const auto moov =
        std::find_if(top.cbegin(), top.cend(), [](const Box& box) { return box.type == "moov"; });
    if (moov == top.cend() || moov->end - moov->start > maximumHeaderBytes || !movie.seek(moov->start))
        return {};
    const QByteArray header = movie.read(moov->end - moov->start);
    if (header.size() != moov->end - moov->start)
        return {};
    // Offsets within `header` from here on.
    const Box root{"moov", 0, moov->content - moov->start, header.size()};
    std::optional<Box> mvhd;
    QList<Box> soundTracks;
    quint64 longestPictureTrack = 0;
    bool pictures = false;
    bool picturesFarApart = false;
    for (const Box& box : children(header, root.content, root.end)) {
        if (box.type == "mvhd") {
            mvhd = box;
            continue;
        }
        if (box.type != "trak")
            continue;
        const std::optional<Box> mdia = child(header, box, "mdia");
        const std::optional<Box> hdlr = mdia ? child(header, *mdia, "hdlr") : std::nullopt;
        // version and flags, pre_defined, then the handler type
        if (!hdlr || hdlr->content + 12 > hdlr->end)
            continue;
        const QByteArray handler = header.mid(hdlr->content + 8, 4);
        if (handler == "soun") {
            soundTracks.append(box);
        } else if (handler == "vide") {
            pictures = true;
            // A single picture comes out as its track ends; more need the
            // read to reach the next ones.
            const Pictures track = picturesOf(header, *mdia);
            picturesFarApart = picturesFarApart || (track.count > 1 && track.firstFourSeconds >= 1.0);
            // version and flags, two times, track id, reserved, duration
            if (const std::optional<Box> tkhd = child(header, box, "tkhd"))
                longestPictureTrack =
                    std::max(longestPictureTrack, durationField(header, *tkhd, 20, 28).value);
        }
    }
    if (!pictures || soundTracks.isEmpty())
        return {};
    SoundHiding hiding;
    hiding.needed = picturesFarApart;
    for (const Box& track : soundTracks)
        hiding.edits.append({moov->start + track.start + 4, QByteArrayLiteral("free")});
    if (mvhd) {
        // version and flags, two times, the timescale, duration
        const DurationField duration = durationField(header, *mvhd, 16, 24);
        if (duration.offset >= 0 && longestPictureTrack > 0 && longestPictureTrack < duration.value) {
            QByteArray bytes(duration.width, '\0');
            if (duration.width == 8)
                qToBigEndian<quint64>(longestPictureTrack, bytes.data());
            else
                qToBigEndian<quint32>(quint32(longestPictureTrack), bytes.data());
            hiding.edits.append({moov->start + duration.offset, bytes});
            hiding.needed = hiding.needed || longestPictureTrack * 5 < duration.value;
        }
    }
    return hiding;
}

EditedFileView::EditedFileView(const QString& path, QList<ByteEdit> edits)
    : m_file(path)
    , m_edits(std::move(edits)) {}

EditedFileView::~EditedFileView() = default;

bool EditedFileView::open(OpenMode mode) {
    if ((mode & ReadWrite) != ReadOnly)
        return false;
    const QMutexLocker lock(&m_mutex);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    m_at = 0;
    return QIODevice::open(mode | Unbuffered);
}

void EditedFileView::close() {
    {
        const QMutexLocker lock(&m_mutex);
        m_file.close();
    }
    QIODevice::close();
}

qint64 EditedFileView::size() const {
    const QMutexLocker lock(&m_mutex);
    return m_size;
}

bool EditedFileView::seek(qint64 position) {
    const QMutexLocker lock(&m_mutex);
    if (position < 0 || position > m_size)
        return false;
    m_at = position;
    return QIODevice::seek(position);
}

bool EditedFileView::atEnd() const {
    const QMutexLocker lock(&m_mutex);
    return !isOpen() || m_at >= m_size;
}

qint64 EditedFileView::readData(char* data, qint64 maxSize) {
    const QMutexLocker lock(&m_mutex);
    if (!m_file.seek(m_at))
        return -1;
    const qint64 read = m_file.read(data, maxSize);
    if (read <= 0)
        return read;
    for (const ByteEdit& edit : m_edits) {
        const qint64 from = std::max(edit.offset, m_at);
        const qint64 to = std::min(edit.offset + edit.bytes.size(), m_at + read);
        if (from < to)
            std::memcpy(data + (from - m_at), edit.bytes.constData() + (from - edit.offset),
                        size_t(to - from));
    }
    m_at += read;
    return read;
}

qint64 EditedFileView::writeData(const char*, qint64) {
    return -1;
}

} // namespace Orivex
