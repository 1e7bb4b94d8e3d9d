/*
 * Pins a QObject to C++ ownership; a null pointer is ignored.
 */
#include "core/QmlOwnership.h"

#include <QJSEngine>

namespace Orivex {

void keepCppOwnership(QObject* object) {
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
}

} // namespace Orivex
