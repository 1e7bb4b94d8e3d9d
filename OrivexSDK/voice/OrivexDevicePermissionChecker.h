#pragma once

#include "foundation/KestrinError.h"
#include "logging/Logger.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace Orivex {

// A refused device permission, thrown by the permission checks and the
// dictation start. `other` carries another error's code and description.
class OrivexDeviceHardwareAuthorizationError : public Kestrin::Error {
public:
    enum class Case { other, deniedMicrophoneAccess, deniedSpeechRecognition };

    explicit OrivexDeviceHardwareAuthorizationError(Case c)
        : m_case(c) {}
    static OrivexDeviceHardwareAuthorizationError other(int code, QString description);
    // The error the chat container reports while the feature flags block the microphone.
    static OrivexDeviceHardwareAuthorizationError deniedMicrophoneOrSpeechRecognition();

    Case errorCase() const { return m_case; }
    int otherCode() const { return m_code; }
    // The message of the permission alerts.
    QString settingsText() const;
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("OrivexDeviceHardwareAuthorizationError"); }
    int code() const override { return m_case == Case::other ? m_code : int(m_case); }

    // Payload-free cases equal themselves; two `other`s are equal when their codes are.
    bool operator==(const OrivexDeviceHardwareAuthorizationError& rhs) const;

private:
    Case m_case;
    int m_code = 0;
    QString m_description;
};

enum class RecordPermission { undetermined, denied, granted };

// The platform's record permission; replaceable so tests and hosts can script it.
class RecordPermissionCheckable {
public:
    virtual ~RecordPermissionCheckable();
    virtual RecordPermission recordPermission() const = 0;
    // Asks the user when undetermined; true when recording is allowed.
    virtual QCoro::Task<bool> hasPermissionToRecord() = 0;
    // Speech-recognition authorisation, asked the same way.
    virtual RecordPermission speechRecognitionPermission() const = 0;
    virtual QCoro::Task<bool> hasAuthorizationToRecognize() = 0;
};

// Desktop platforms have no per-application prompt for the microphone or an
// offline recogniser: both are granted.
class DesktopRecordPermission : public RecordPermissionCheckable {
public:
    RecordPermission recordPermission() const override { return RecordPermission::granted; }
    QCoro::Task<bool> hasPermissionToRecord() override;
    RecordPermission speechRecognitionPermission() const override { return RecordPermission::granted; }
    QCoro::Task<bool> hasAuthorizationToRecognize() override;
};

class OrivexDevicePermissionChecking {
public:
    virtual ~OrivexDevicePermissionChecking();
    // Throw OrivexDeviceHardwareAuthorizationError when refused.
    virtual QCoro::Task<> checkSpeechPermission() = 0;
    virtual QCoro::Task<> checkMicPermission() = 0;
    virtual RecordPermission microphonePermission() const = 0;
};
using OrivexDevicePermissionCheckingPtr = std::shared_ptr<OrivexDevicePermissionChecking>;

class OrivexDevicePermissionChecker : public OrivexDevicePermissionChecking {
public:
    OrivexDevicePermissionChecker(Kestrin::LoggerPtr logger,
                                  std::shared_ptr<RecordPermissionCheckable> audioSession);

    QCoro::Task<> checkSpeechPermission() override;
    QCoro::Task<> checkMicPermission() override;
    RecordPermission microphonePermission() const override;

private:
    Kestrin::LoggerPtr m_logger;
    std::shared_ptr<RecordPermissionCheckable> m_audioSession;
};

} // namespace Orivex
