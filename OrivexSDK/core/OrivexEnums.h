#pragma once

#include <QFlags>
#include <QObject>

// The kit's enums that views read. They live in one meta-object namespace so
// that QML reads each by name (see registerQmlTypes()); keys start with a
// capital letter because QML cannot read lower-case keys. Wire and log
// spellings are produced by the functions beside each enum's users, never
// from these keys.
namespace Orivex {
Q_NAMESPACE

// The parts of one message a change touched. A list model maps each part to
// the roles it shows.
enum class OrivexMessagePart {
    Text = 0x1,
    State = 0x2,
    Components = 0x4,
    Actions = 0x8,
    Properties = 0x10,
    // isUserMessage, isWelcomeMessage, shouldShowChatStatus.
    StatusFlags = 0x20,
};
Q_DECLARE_FLAGS(OrivexMessageChanges, OrivexMessagePart)
Q_FLAG_NS(OrivexMessageChanges)

} // namespace Orivex

Q_DECLARE_OPERATORS_FOR_FLAGS(Orivex::OrivexMessageChanges)
