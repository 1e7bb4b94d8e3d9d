/*
 * Trims the text, scans it into one integer, then lets the trimmed length alone decide how that
 * integer is split into channels. Scan and length check are independent, so text with unreadable
 * digits still yields a colour.
 */
#include "data/HexColor.h"

namespace Orivex {

namespace {

// The leading run of hexadecimal digits after an optional 0x/0X prefix; 0
// when there is none. Overflow wraps like the platform scanner's 64-bit value.
quint64 scanHex(QStringView text) {
    qsizetype i = 0;
    if (text.size() >= 2 && text.at(0) == u'0' && (text.at(1) == u'x' || text.at(1) == u'X'))
        i = 2;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        value = (value << 4) | static_cast<quint64>(digit);
    }
    return value;
}

} // namespace

QColor colorFromHex(QStringView hex) {
    qsizetype begin = 0;
    qsizetype end = hex.size();
    // Only the ends are trimmed. An inner separator stays, counts towards the length and stops the
    // scan: "FF 000" has 6 characters but scans to 0xFF, which gives pure blue.
    while (begin < end && !hex.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !hex.at(end - 1).isLetterOrNumber())
        --end;
    const QStringView trimmed = hex.mid(begin, end - begin);
    const quint64 value = scanHex(trimmed);
    quint64 a = 1, r = 1, g = 1, b = 0;
    switch (trimmed.size()) {
    case 8:
        a = (value >> 24) & 0xFF;
        r = (value >> 16) & 0xFF;
        g = (value >> 8) & 0xFF;
        b = value & 0xFF;
        break;
    case 6:
        a = 255;
        r = (value >> 16) & 0xFF;
        g = (value >> 8) & 0xFF;
        b = value & 0xFF;
        break;
    case 3:
        a = 255;
        // Multiplying by 17 repeats the digit, as in CSS short colours: 0xF becomes 255 and 0x8
        // becomes 136, which is 0x88.
        r = ((value >> 8) & 0xF) * 17;
        g = ((value >> 4) & 0xF) * 17;
        b = (value & 0xF) * 17;
        break;
    default:
        break;
    }
    return QColor::fromRgbF(static_cast<float>(r / 255.0), static_cast<float>(g / 255.0),
                            static_cast<float>(b / 255.0), static_cast<float>(a / 255.0));
}

} // namespace Orivex
