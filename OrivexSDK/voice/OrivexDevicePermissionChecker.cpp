/*
 * Decides whether voice features may use the microphone and speech recognition, and describes a
 * refusal in localized text. Both checks run through one coroutine, which reads the session's
 * current permission, then asks for it, and throws an authorization error when either step
 * refuses. The error is a case plus, for `other`, a code and description, from which it derives
 * the text for alerts. Without a supplied session the checker falls back to the desktop one, which
 * grants both permissions.
 */
#include "OrivexDevicePermissionChecker.h"

#include "core/OriVexLocalization.h"

namespace Orivex {

RecordPermissionCheckable::~RecordPermissionCheckable() = default;
OrivexDevicePermissionChecking::~OrivexDevicePermissionChecking() = default;

// Completes without suspending, so a check against the desktop session finishes within the call.
QCoro::Task<bool> DesktopRecordPermission::hasPermissionToRecord() {
    co_return true;
}

QCoro::Task<bool> DesktopRecordPermission::hasAuthorizationToRecognize() {
    co_return true;
}

OrivexDeviceHardwareAuthorizationError OrivexDeviceHardwareAuthorizationError::other(int code,
                                                                                     QString description) {
    OrivexDeviceHardwareAuthorizationError error(Case::other);
    error.m_code = code;
    error.m_description = std::move(description);
    return error;
}

// Built as `other` with code 0, so it equals another `other` with code 0 whatever their
// descriptions, and settingsText() returns the text given here.
OrivexDeviceHardwareAuthorizationError
OrivexDeviceHardwareAuthorizationError::deniedMicrophoneOrSpeechRecognition() {
    return other(0, OriVexLocalization::localized(QStringLiteral("QX_DICTATION_UNAVAILABLE")));
}

QString OrivexDeviceHardwareAuthorizationError::settingsText() const {
    switch (m_case) {
    case Case::deniedMicrophoneAccess:
        return OriVexLocalization::localized(QStringLiteral("QX_SETTINGS_MICROPHONE"));
    case Case::deniedSpeechRecognition:
        return OriVexLocalization::localized(QStringLiteral("QX_SETTINGS_SPEECH_RECOGNITION"));
    case Case::other:
        break;
    }
    // Code 201 replaces the carried description: other(201, "x") yields the localized text here,
    // other(5, "x") yields "x". localizedDescription() returns "x" for both.
    if (m_code == 201)
        return OriVexLocalization::localized(QStringLiteral("QX_SETTINGS_SIRI"));
    return m_description;
}

QString OrivexDeviceHardwareAuthorizationError::localizedDescription() const {
    // Shown to the user where the error is, so never a raw case name.
    return m_case == Case::other ? m_description : settingsText();
}

bool OrivexDeviceHardwareAuthorizationError::operator==(
    const OrivexDeviceHardwareAuthorizationError& rhs) const {
    if (m_case != rhs.m_case)
        return false;
    return m_case != Case::other || m_code == rhs.m_code;
}

// A null session is replaced here, so the other methods use m_audioSession without a check. A null
// logger is accepted and just silences the refusal message.
OrivexDevicePermissionChecker::OrivexDevicePermissionChecker(
    Kestrin::LoggerPtr logger, std::shared_ptr<RecordPermissionCheckable> audioSession)
    : m_logger(std::move(logger))
    , m_audioSession(audioSession ? std::move(audioSession) : std::make_shared<DesktopRecordPermission>()) {}

namespace {

using AuthorizationCase = OrivexDeviceHardwareAuthorizationError::Case;

// Fails with `denied` when the session's `current` permission is denied, or
// when asked (`ask`) the user does not grant it; the refusal is logged as the
// check `what`.
QCoro::Task<> requireGranted(std::shared_ptr<RecordPermissionCheckable> session, Kestrin::LoggerPtr logger,
                             RecordPermission (RecordPermissionCheckable::*current)() const,
                             QCoro::Task<bool> (RecordPermissionCheckable::*ask)(), QString what,
                             AuthorizationCase denied) {
    // A standing denial ends the check before the user is asked. Undetermined and granted both go
    // on to `ask`, whose answer decides.
    if (((*session).*current)() == RecordPermission::denied)
        throw OrivexDeviceHardwareAuthorizationError(denied);
    if (!co_await ((*session).*ask)()) {
        if (logger)
            logger->log(what + QStringLiteral("(), user did not authorize"), Kestrin::LogLevel::info,
                        "orivex.voice");
        throw OrivexDeviceHardwareAuthorizationError(denied);
    }
}

} // namespace

QCoro::Task<> OrivexDevicePermissionChecker::checkSpeechPermission() {
    // Session and logger are passed by value into the coroutine frame, so they stay valid if this
    // checker is destroyed while the question is pending.
    return requireGranted(m_audioSession, m_logger, &RecordPermissionCheckable::speechRecognitionPermission,
                          &RecordPermissionCheckable::hasAuthorizationToRecognize,
                          QStringLiteral("checkSpeechPermission"),
                          AuthorizationCase::deniedSpeechRecognition);
}

QCoro::Task<> OrivexDevicePermissionChecker::checkMicPermission() {
    return requireGranted(m_audioSession, m_logger, &RecordPermissionCheckable::recordPermission,
                          &RecordPermissionCheckable::hasPermissionToRecord,
                          QStringLiteral("checkMicPermission"), AuthorizationCase::deniedMicrophoneAccess);
}

RecordPermission OrivexDevicePermissionChecker::microphonePermission() const {
    return m_audioSession->recordPermission();
}

} // namespace Orivex
