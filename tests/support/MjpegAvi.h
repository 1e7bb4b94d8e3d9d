#pragma once

// A Motion-JPEG AVI of solid frames: the smallest video the media backend
// decodes without extra codecs, written by the tests that need a real clip.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QtEndian>

namespace OrivexTest {

inline void put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
inline void put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
inline QByteArray chunk(const QByteArray& id, const QByteArray& body) {
    QByteArray out = id;
    put32(out, quint32(body.size()));
    out += body;
    if (body.size() & 1)
        out.append('\0');
    return out;
}
inline QByteArray list(const QByteArray& type, const QByteArray& body) {
    return chunk("LIST", type + body);
}

// A Motion-JPEG AVI of `frames` solid frames of the given colour at 10 frames
// a second; with `soundSeconds`, a second stream of that much 8 kHz 8-bit
// mono PCM silence, stored after the frames in chunks of a second.
inline QByteArray mjpegAvi(QSize size, int frames, QColor colour, int soundSeconds = 0) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);

    constexpr quint32 kSoundRate = 8000; // bytes a second, one per sample
    const bool sound = soundSeconds > 0;
    QByteArray avih;
    put32(avih, 100000); // 10 fps
    put32(avih, quint32(jpeg.size() * 10) + (sound ? kSoundRate : 0));
    put32(avih, 0);
    put32(avih, 0x10); // has index
    put32(avih, quint32(frames));
    put32(avih, 0);
    put32(avih, sound ? 2 : 1);
    put32(avih, quint32(jpeg.size()));
    put32(avih, quint32(size.width()));
    put32(avih, quint32(size.height()));
    for (int i = 0; i < 4; ++i)
        put32(avih, 0);

    QByteArray strh = "vidsMJPG";
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put32(strh, 0);
    put32(strh, 1);  // scale
    put32(strh, 10); // rate
    put32(strh, 0);
    put32(strh, quint32(frames));
    put32(strh, quint32(jpeg.size()));
    put32(strh, 0xFFFFFFFF);
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put16(strh, quint16(size.width()));
    put16(strh, quint16(size.height()));

    QByteArray strf;
    put32(strf, 40);
    put32(strf, quint32(size.width()));
    put32(strf, quint32(size.height()));
    put16(strf, 1);
    put16(strf, 24);
    strf += "MJPG";
    put32(strf, quint32(size.width() * size.height() * 3));
    for (int i = 0; i < 4; ++i)
        put32(strf, 0);

    QByteArray streams = list("strl", chunk("strh", strh) + chunk("strf", strf));
    if (sound) {
        QByteArray auds = "auds";
        put32(auds, 0); // no handler
        put32(auds, 0);
        put16(auds, 0);
        put16(auds, 0);
        put32(auds, 0);
        put32(auds, 1);          // scale: a block
        put32(auds, kSoundRate); // blocks a second
        put32(auds, 0);
        put32(auds, kSoundRate * quint32(soundSeconds));
        put32(auds, kSoundRate);
        put32(auds, 0xFFFFFFFF);
        put32(auds, 1); // bytes a block
        for (int i = 0; i < 4; ++i)
            put16(auds, 0);
        QByteArray wave;
        put16(wave, 1); // PCM
        put16(wave, 1); // mono
        put32(wave, kSoundRate);
        put32(wave, kSoundRate);
        put16(wave, 1);
        put16(wave, 8);
        put16(wave, 0);
        streams += list("strl", chunk("strh", auds) + chunk("strf", wave));
    }
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + streams);
    QByteArray movi;
    QByteArray idx;
    quint32 offset = 4;
    const auto add = [&](const QByteArray& id, const QByteArray& data) {
        const QByteArray c = chunk(id, data);
        idx += id;
        put32(idx, 0x10);
        put32(idx, offset);
        put32(idx, quint32(data.size()));
        movi += c;
        offset += quint32(c.size());
    };
    for (int i = 0; i < frames; ++i)
        add("00dc", jpeg);
    for (int second = 0; second < soundSeconds; ++second)
        add("01wb", QByteArray(int(kSoundRate), char(0x80)));
    const QByteArray body = "AVI " + hdrl + list("movi", movi) + chunk("idx1", idx);
    QByteArray out = "RIFF";
    put32(out, quint32(body.size()));
    return out + body;
}

} // namespace OrivexTest
