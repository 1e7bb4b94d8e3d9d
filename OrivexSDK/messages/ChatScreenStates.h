#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The small state enums of the chat screen, each in its own namespace so that
// QML reads it under its own name.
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

// The case of the chat's answer indicator (OrivexResponseState), which is
// also the face the launcher shows. QML reads ResponseKind.Loading ...
namespace ResponseKinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(ResponseKind)
enum class ResponseKind { Loading, NewMessage, NewMessageFade, Neutral, UnreadMessage };
Q_ENUM_NS(ResponseKind)
} // namespace ResponseKinds
using ResponseKind = ResponseKinds::ResponseKind;

} // namespace Orivex
