#pragma once

// Growing a string where one of Qt's JSON containers stores it, instead of
// storing the whole string again, and storing a long string in a container
// with one copy into storage of its exact size. Internal to the engine
// library.
//
// Through the public API a string reaches an object or array only by way of
// a QJsonValue of its own: QJsonObject::insert and QJsonArray::append copy it
// out of that value into a QString, from there into a QCborValue and from
// that into the container, each in storage grown to the next power of two
// (no public constructor, conversion or parse avoids this; Qt's own reader
// stores a string once, but reads one with escapes a character at a time).
// For a string of 22 000 units beyond ASCII (44 KB) that is three blocks of
// 64 KB and one of 44 KB at once, more than glibc keeps free at the top of
// its heap (128 KB): a reader that builds such a value on every call returns
// pages with brk each time and faults them back in on the next.
//
// This is the only code of the kit that touches Qt's private JSON storage.
// It is compiled only when the build asks for it (ORIVEX_QT_JSON_IN_PLACE,
// set by CMake on the one Qt version it was checked against) and the Qt
// headers are that very version; the layout it relies on is checked below at
// compile time. Everywhere else kAvailable is false, every grow*() answers
// false and the caller stores the string anew through the public API, and
// the store*() functions use that API.

#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#if defined(ORIVEX_QT_JSON_IN_PLACE) && QT_VERSION == QT_VERSION_CHECK(6, 4, 2)
#define ORIVEX_JSON_IN_PLACE_ENABLED 1
#include <QtCore/private/qcborvalue_p.h>
#include <QtCore/private/qjson_p.h>

#include <cstddef>
#include <cstring>
#include <type_traits>
#endif

namespace Orivex::JsonInPlace {

#ifdef ORIVEX_JSON_IN_PLACE_ENABLED

inline constexpr bool kAvailable = true;

namespace Detail {

// What the code below relies on, as Qt 6.4.2 lays it out. A Qt whose layout
// differs does not compile this file; the build then needs the public path
// (-DORIVEX_QT_JSON_IN_PLACE=OFF).
static_assert(sizeof(QtCbor::Element) == 16);
static_assert(std::is_same_v<decltype(QtCbor::Element::value), qint64>);
static_assert(std::is_same_v<decltype(QtCbor::Element::type), QCborValue::Type>);
static_assert(sizeof(QtCbor::Element::flags) == sizeof(quint32));
static_assert(QtCbor::Element::HasByteData == 0x0002 && QtCbor::Element::StringIsUtf16 == 0x0004 &&
              QtCbor::Element::StringIsAscii == 0x0008);
static_assert(sizeof(QtCbor::ByteData) == sizeof(qsizetype) &&
              alignof(QtCbor::ByteData) == alignof(qsizetype));
static_assert(std::is_standard_layout_v<QtCbor::ByteData> && offsetof(QtCbor::ByteData, len) == 0);
static_assert(std::is_same_v<decltype(QCborContainerPrivate::usedData), qsizetype>);
static_assert(std::is_same_v<decltype(QCborContainerPrivate::data), QByteArray>);
static_assert(std::is_same_v<decltype(QCborContainerPrivate::elements), QList<QtCbor::Element>>);
static_assert(sizeof(QCborContainerPrivate) == sizeof(QSharedData) + 4 + sizeof(qsizetype) +
                                                   sizeof(QByteArray) + sizeof(QList<QtCbor::Element>));
static_assert(sizeof(QJsonObject) == sizeof(void*) && sizeof(QJsonArray) == sizeof(void*));

// Appends `added` to the string at `index` of `container`, which holds `had`
// code units of it, where its bytes lie: only when nothing else shares the
// container (an answer that is held never changes) and the string's bytes
// end the container's byte store. With `exact`, the string is complete and
// the byte store grows to its exact size, not to the next power of two.
// False when it cannot; nothing changed then.
inline bool growStringElement(QCborContainerPrivate* container, qsizetype index, qsizetype had,
                              QStringView added, bool exact = false) {
    if (!container || container->ref.loadRelaxed() != 1 || index < 0 || index >= container->elements.size())
        return false;
    QtCbor::Element& element = container->elements[index];
    using Flag = QtCbor::Element::ValueFlag;
    if (element.type != QCborValue::String || !(element.flags & Flag::HasByteData))
        return false;
    const bool utf16 = element.flags & Flag::StringIsUtf16;
    if (!utf16 && !(element.flags & Flag::StringIsAscii))
        return false;
    const qsizetype header = qsizetype(sizeof(QtCbor::ByteData));
    const qsizetype offset = qsizetype(element.value);
    if (offset < 0 || offset + header > container->data.size())
        return false;
    // The length is read and written as bytes, not through a pointer into
    // the byte store: the store moves when it grows.
    qsizetype bytes = 0;
    std::memcpy(&bytes, container->data.constData() + offset, sizeof bytes);
    // More than `had` stored: a reader that went on from a checkpoint read
    // further into this string; what it read past `had` is cut off.
    const qsizetype kept = utf16 ? 2 * had : had;
    if (offset + header + bytes != container->data.size() || bytes < kept)
        return false;
    if (!utf16) {
        for (const QChar c : added) {
            if (c.unicode() >= 0x80)
                return false; // stored as ASCII: taken again as UTF-16
        }
    }
    const qsizetype grow = utf16 ? 2 * added.size() : added.size();
    // QByteArray grows its capacity geometrically, so appending costs the
    // appended text, amortised.
    if (exact && container->data.capacity() < offset + header + kept + grow)
        container->data.reserve(offset + header + kept + grow);
    container->data.resize(offset + header + kept + grow);
    container->usedData += grow - (bytes - kept);
    char* const store = container->data.data();
    char* const end = store + offset + header + kept;
    if (utf16) {
        // An empty view may have no data at all: nothing is copied from it.
        if (grow > 0)
            std::memcpy(end, added.utf16(), size_t(grow));
    } else {
        for (qsizetype i = 0; i < added.size(); ++i)
            end[i] = char(added[i].unicode());
    }
    const qsizetype length = kept + grow;
    std::memcpy(store + offset, &length, sizeof length);
    return true;
}

// A one-unit string of the storage `text` takes (ASCII, or UTF-16), for the
// store*() functions to insert and then grow to `text`.
inline QString placeholderFor(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return QString(QChar(0xFFFD));
    }
    return QString(QChar(u'-'));
}

} // namespace Detail

// Shorter strings are stored through the public API: their copies cost less
// than the placeholder's lookups.
inline constexpr qsizetype kStoreOnceFrom = 256;

// The string member under `key` of `object`, which holds `had` code units of
// it, grows by `added` where it is stored.
inline bool growMember(const QJsonObject& object, const QString& key, qsizetype had, QStringView added,
                       bool exact = false) {
    const auto found = object.constFind(key);
    if (found == object.constEnd())
        return false;
    return Detail::growStringElement(
        const_cast<QCborContainerPrivate*>(QJsonPrivate::Value::container(*found)),
        QJsonPrivate::Value::indexHelper(*found), had, added, exact);
}

// The last element of `array`, a string of which it holds `had` code units,
// grows by `added` where it is stored.
inline bool growLast(const QJsonArray& array, qsizetype had, QStringView added, bool exact = false) {
    if (array.isEmpty())
        return false;
    const auto last = array.constEnd() - 1;
    return Detail::growStringElement(
        const_cast<QCborContainerPrivate*>(QJsonPrivate::Value::container(*last)),
        QJsonPrivate::Value::indexHelper(*last), had, added, exact);
}

// `value`, a string of which it holds `had` code units, grows by `added`.
inline bool growString(const QCborValue& value, qsizetype had, QStringView added) {
    if (!value.isString())
        return false;
    return Detail::growStringElement(QJsonPrivate::Value::container(value),
                                     QJsonPrivate::Value::valueHelper(value), had, added);
}

// `value` (a string) as JSON, sharing its storage.
inline QJsonValue toJson(const QCborValue& value) {
    return QJsonPrivate::Value::fromTrustedCbor(value);
}

// `text` as a JSON string.
inline QJsonValue storeString(QStringView text) {
    if (text.size() >= kStoreOnceFrom) {
        QCborValue value(Detail::placeholderFor(text));
        if (Detail::growStringElement(QJsonPrivate::Value::container(value),
                                      QJsonPrivate::Value::valueHelper(value), 0, text, true))
            return toJson(value);
    }
    return QJsonValue(QString::fromRawData(text.data(), text.size()));
}

// Sets the member `key` of `object` to the string `text`.
inline void storeMember(QJsonObject& object, const QString& key, QStringView text) {
    if (text.size() >= kStoreOnceFrom) {
        object.insert(key, QJsonValue(Detail::placeholderFor(text)));
        if (growMember(object, key, 0, text, true))
            return;
    }
    object.insert(key, QJsonValue(QString::fromRawData(text.data(), text.size())));
}

// Appends the string `text` to `array`.
inline void storeLast(QJsonArray& array, QStringView text) {
    if (text.size() >= kStoreOnceFrom) {
        array.append(QJsonValue(Detail::placeholderFor(text)));
        if (growLast(array, 0, text, true))
            return;
        array.removeLast();
    }
    array.append(QJsonValue(QString::fromRawData(text.data(), text.size())));
}

#else

inline constexpr bool kAvailable = false;

inline bool growMember(const QJsonObject&, const QString&, qsizetype, QStringView) {
    return false;
}
inline bool growLast(const QJsonArray&, qsizetype, QStringView) {
    return false;
}
inline bool growString(const QCborValue&, qsizetype, QStringView) {
    return false;
}
inline QJsonValue toJson(const QCborValue& value) {
    return QJsonValue(value.toString());
}
inline QJsonValue storeString(QStringView text) {
    return QJsonValue(QString::fromRawData(text.data(), text.size()));
}
inline void storeMember(QJsonObject& object, const QString& key, QStringView text) {
    object.insert(key, QJsonValue(QString::fromRawData(text.data(), text.size())));
}
inline void storeLast(QJsonArray& array, QStringView text) {
    array.append(QJsonValue(QString::fromRawData(text.data(), text.size())));
}

#endif

} // namespace Orivex::JsonInPlace
