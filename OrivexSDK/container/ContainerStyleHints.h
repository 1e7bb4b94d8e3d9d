#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// The platform's interaction timings the chat screen's gestures use, typed
// for QML (Qt.styleHints is an untyped object there).
class ContainerStyleHints : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The longest pause between the taps of a double tap (ms).
    Q_PROPERTY(int mouseDoubleClickInterval READ mouseDoubleClickInterval CONSTANT)

public:
    using QObject::QObject;

    static int mouseDoubleClickInterval();
};

} // namespace Orivex
