#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <cstdint>

namespace Orivex {

enum class TypingIndicatorAnimation : std::uint8_t { dots, pulse, wave, none };

// The look of the system message row (SystemMessageView). QML reads
// SystemMessageStyle.Subtle ...
namespace SystemMessageStyles {
Q_NAMESPACE
QML_NAMED_ELEMENT(SystemMessageStyle)
enum class SystemMessageStyle : std::uint8_t { Subtle, Prominent, Minimal, Badge };
Q_ENUM_NS(SystemMessageStyle)
} // namespace SystemMessageStyles
using SystemMessageStyle = SystemMessageStyles::SystemMessageStyle;

inline constexpr TypingIndicatorAnimation kAllTypingIndicatorAnimations[] = {
    TypingIndicatorAnimation::dots, TypingIndicatorAnimation::pulse, TypingIndicatorAnimation::wave,
    TypingIndicatorAnimation::none};
inline constexpr SystemMessageStyle kAllSystemMessageStyles[] = {
    SystemMessageStyle::Subtle, SystemMessageStyle::Prominent, SystemMessageStyle::Minimal,
    SystemMessageStyle::Badge};

// How the chat screen presents service system events. Durations are seconds,
// stored as given (no clamping).
struct SystemEventUIPreferences {
    TypingIndicatorAnimation typingIndicatorAnimation;
    double temporaryMessageDuration;
    double typingIndicatorTimeout;
    bool showTimestamps;
    bool showParticipantNames;
    SystemMessageStyle systemMessageStyle;

    // The chat screen's own values: dots, 3 s, 10 s, no timestamps, names, subtle.
    static SystemEventUIPreferences chatDefaults() {
        return {TypingIndicatorAnimation::dots, 3.0, 10.0, false, true, SystemMessageStyle::Subtle};
    }
};

// Which service system events the chat screen follows. The container takes
// system events when any of the first three is set and typing (status)
// events when renderTypingIndicators is set; handleConversationStateAutomatically
// is carried for the host.
struct SystemEventConfiguration {
    bool forwardParticipantEvents;
    bool forwardEscalationEvents;
    bool showSystemMessagesInline;
    bool renderTypingIndicators;
    bool handleConversationStateAutomatically;

    static SystemEventConfiguration defaultConfiguration() { return {false, false, true, true, true}; }
    static SystemEventConfiguration consumerControlled() { return {true, true, false, false, true}; }
    static SystemEventConfiguration sdkControlled() { return {false, false, true, true, true}; }

    bool wantsSystemEvents() const {
        return forwardParticipantEvents || forwardEscalationEvents || showSystemMessagesInline;
    }
    bool wantsStatusEvents() const { return renderTypingIndicators; }
};

} // namespace Orivex
