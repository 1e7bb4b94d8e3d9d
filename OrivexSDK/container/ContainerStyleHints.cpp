/*
 * Asks the application's style hints for the double-click interval at each call.
 */
#include "container/ContainerStyleHints.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace Orivex {

int ContainerStyleHints::mouseDoubleClickInterval() {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

} // namespace Orivex
