#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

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
