#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// The look of SharedUIToast (QML: ToastStyle.Info ...), the one toast style
// of the kit: every view model that asks for a toast publishes this enum.
namespace ToastStyle {
Q_NAMESPACE
QML_ELEMENT
enum class Style { Info, InfoWithNoIcon, Error, Success, Warning };
Q_ENUM_NS(Style)
} // namespace ToastStyle

} // namespace Orivex
