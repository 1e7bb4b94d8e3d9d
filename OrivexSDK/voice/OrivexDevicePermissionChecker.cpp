#include "OrivexDevicePermissionChecker.h"

#include "core/OriVexLocalization.h"

namespace Orivex {

RecordPermissionCheckable::~RecordPermissionCheckable() = default;
OrivexDevicePermissionChecking::~OrivexDevicePermissionChecking() = default;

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

OrivexDevicePermissionChecker::OrivexDevicePermissionChecker(
    Kestrin::LoggerPtr logger, std::shared_ptr<RecordPermissionCheckable> audioSession)
    : m_logger(std::move(logger))
    , m_audioSession(audioSession ? std::move(audioSession) : std::make_shared<DesktopRecordPermission>()) {}

QCoro::Task<> OrivexDevicePermissionChecker::checkSpeechPermission() {
    const std::shared_ptr<RecordPermissionCheckable> session = m_audioSession;
    const Kestrin::LoggerPtr logger = m_logger;
    if (session->speechRecognitionPermission() == RecordPermission::denied)
        throw OrivexDeviceHardwareAuthorizationError(
            OrivexDeviceHardwareAuthorizationError::Case::deniedSpeechRecognition);
    if (!co_await session->hasAuthorizationToRecognize()) {
        if (logger)
            logger->log(QStringLiteral("checkSpeechPermission(), user did not authorize"),
                        Kestrin::LogLevel::info, "orivex.voice");
        throw OrivexDeviceHardwareAuthorizationError(
            OrivexDeviceHardwareAuthorizationError::Case::deniedSpeechRecognition);
    }
}

QCoro::Task<> OrivexDevicePermissionChecker::checkMicPermission() {
    const std::shared_ptr<RecordPermissionCheckable> session = m_audioSession;
    const Kestrin::LoggerPtr logger = m_logger;
    if (session->recordPermission() == RecordPermission::denied)
        throw OrivexDeviceHardwareAuthorizationError(
            OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess);
    if (!co_await session->hasPermissionToRecord()) {
        if (logger)
            logger->log(QStringLiteral("checkMicPermission(), user did not authorize"),
                        Kestrin::LogLevel::info, "orivex.voice");
        throw OrivexDeviceHardwareAuthorizationError(
            OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess);
    }
}

RecordPermission OrivexDevicePermissionChecker::microphonePermission() const {
    return m_audioSession->recordPermission();
}

} // namespace Orivex
