#include "data/HexColor.h"

namespace Orivex {

namespace {

bool isLetterOrDigit(QChar c) {
    return c.isLetterOrNumber();
}

// Reads leading hexadecimal digits the way a number scanner does: it stops at
// the first character that is no hex digit and gives 0 when there is none.
quint64 leadingHexValue(const QString& text) {
    quint64 value = 0;
    for (const QChar c : text) {
        int digit = -1;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            break;
        value = (value << 4) | static_cast<quint64>(digit);
    }
    return value;
}

} // namespace

QColor colorFromHex(const QString& hex) {
    qsizetype begin = 0;
    qsizetype end = hex.size();
    while (begin < end && !isLetterOrDigit(hex.at(begin)))
        ++begin;
    while (end > begin && !isLetterOrDigit(hex.at(end - 1)))
        --end;
    const QString digits = hex.mid(begin, end - begin);
    const quint64 value = leadingHexValue(digits);

    int a = 1, r = 1, g = 1, b = 0;
    switch (digits.size()) {
    case 3:
        a = 255;
        r = static_cast<int>((value >> 8) * 17);
        g = static_cast<int>((value >> 4 & 0xF) * 17);
        b = static_cast<int>((value & 0xF) * 17);
        break;
    case 6:
        a = 255;
        r = static_cast<int>(value >> 16);
        g = static_cast<int>(value >> 8 & 0xFF);
        b = static_cast<int>(value & 0xFF);
        break;
    case 8:
        a = static_cast<int>(value >> 24);
        r = static_cast<int>(value >> 16 & 0xFF);
        g = static_cast<int>(value >> 8 & 0xFF);
        b = static_cast<int>(value & 0xFF);
        break;
    default:
        break;
    }
    return QColor::fromRgb(r, g, b, a);
}

} // namespace Orivex
