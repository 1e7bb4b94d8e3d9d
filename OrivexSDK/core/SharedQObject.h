#pragma once

#include <QObject>
#include <QSharedPointer>
#include <type_traits>

namespace Orivex {

// Shared ownership of a QObject, for the few objects whose lifetime really is
// shared by values that are copied around (a chat row held by the row cache,
// the list and the chat screen at once; the component view provider every
// row's environment carries). The last owner hands the object to
// deleteLater(): a signal it is emitting, a queued call or a QML binding that
// still reaches it in this turn of the event loop finds it alive. Such an
// object never gets a QObject parent as well. Drop the last owner only on the
// object's own thread, which must run an event loop.
template <typename T> QSharedPointer<T> shareQObject(T* object) {
    static_assert(std::is_base_of_v<QObject, T>, "shareQObject is for QObjects");
    return QSharedPointer<T>(object, &QObject::deleteLater);
}

} // namespace Orivex
