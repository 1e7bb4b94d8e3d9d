#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// The look of SharedUIToast (QML: ToastStyle.Info ...). The order is fixed:
// other view models publish these values as integers.
namespace ToastStyle {
Q_NAMESPACE
QML_ELEMENT
enum class Style { Info, InfoWithNoIcon, Error, Success, Warning };
Q_ENUM_NS(Style)
} // namespace ToastStyle

} // namespace Orivex
