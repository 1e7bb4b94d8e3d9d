#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// The phase of the chat screen (its containerState) and of one row's answer
// (its loadingState). QML reads ContainerState.Processing ...
namespace ContainerStates {
Q_NAMESPACE
QML_NAMED_ELEMENT(ContainerState)
enum class ContainerState { Stopped, Starting, Ready, Processing, Error };
Q_ENUM_NS(ContainerState)
} // namespace ContainerStates
using ContainerState = ContainerStates::ContainerState;

} // namespace Orivex
