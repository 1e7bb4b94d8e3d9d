#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QSharedPointer>
#include <type_traits>

namespace Orivex {

// The deleter of shareQObject: deleteLater() while an application object
// runs; once it is gone (holders destroyed at process exit) nothing could
// deliver the deferred deletion, so the object is deleted at once.
inline void deleteQObjectLater(QObject* object) {
    if (!object)
        return;
    if (QCoreApplication::instance() && !QCoreApplication::closingDown())
        object->deleteLater();
    else
        delete object;
}

// Shared ownership of a QObject, for the few objects whose lifetime really is
// shared by values that are copied around (a chat row held by the row cache,
// the list and the chat screen at once; the component view provider every
// row's environment carries; a conversation held by the client, the host,
// the views and its own running operations). The last owner hands the object
// to deleteLater(): a signal it is emitting, a queued call or a QML binding
// that still reaches it in this turn of the event loop finds it alive, and
// an owner dropped on another thread never deletes it there. Such an object
// never gets a QObject parent as well.
template <typename T> QSharedPointer<T> shareQObject(T* object) {
    static_assert(std::is_base_of_v<QObject, T>, "shareQObject is for QObjects");
    return QSharedPointer<T>(object, [](T* shared) { deleteQObjectLater(shared); });
}

} // namespace Orivex
