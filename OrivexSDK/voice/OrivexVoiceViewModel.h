/*
 * Holds the state QML binds to for a voice call: QML reads it through properties, hears of changes
 * through their notify signals and acts through the invokable methods. Several properties are
 * computed from one stored field and share its signal, so the connection text refreshes with the
 * connection state, and the alert's title and message refresh with the authorization error.
 * Operations that may have to wait are declared as private coroutines, which share the object's
 * fields with the plain methods.
 */
#pragma once

#include "AudioLevelProvider.h"
#include "OrivexDevicePermissionChecker.h"
#include "core/OrivexEnums.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSharedPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace Orivex {

class OrivexConversation;
class OrivexVoice;

namespace VoiceConnectionStates {
// The enum has a namespace of its own so that Q_NAMESPACE can give it a meta-object and QML can
// name its values, as in VoiceConnectionState.Connected. Q_ENUM_NS has to follow the enum's
// definition.
Q_NAMESPACE
QML_NAMED_ELEMENT(VoiceConnectionState)
enum class VoiceConnectionState { Connecting, Connected, Reconnecting, Disconnected, Error };
Q_ENUM_NS(VoiceConnectionState)
} // namespace VoiceConnectionStates
using VoiceConnectionState = VoiceConnectionStates::VoiceConnectionState;

QString localizedText(VoiceConnectionState state);

// The state of one voice screen: connection, mute, the agent's speech level
// and the microphone alert; starts, ends and restarts the conversation's
// voice session. UI thread only. While attached to the client's voice bridge
// (the screen attaches it while open) it follows the service's callbacks.
class OrivexVoiceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(Orivex::VoiceConnectionStates::VoiceConnectionState connectionState READ connectionState WRITE
                   setConnectionState NOTIFY connectionStateChanged)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY connectionStateChanged)
    Q_PROPERTY(float audioLevel READ audioLevel NOTIFY audioLevelChanged)
    Q_PROPERTY(bool isAlertPresenting READ isAlertPresenting WRITE setAlertPresenting NOTIFY
                   isAlertPresentingChanged)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY authErrorChanged)
    Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY authErrorChanged)
    Q_PROPERTY(bool hasStartedVoiceSession READ hasStartedVoiceSession WRITE setHasStartedVoiceSession NOTIFY
                   hasStartedVoiceSessionChanged)
    Q_PROPERTY(bool isStartingVoiceSession READ isStartingVoiceSession NOTIFY isStartingVoiceSessionChanged)
    Q_PROPERTY(bool viewIsOpen READ viewIsOpen WRITE setViewIsOpen NOTIFY viewIsOpenChanged)
    Q_PROPERTY(bool conversationActive READ conversationActive NOTIFY conversationStateChanged)
    Q_PROPERTY(Orivex::AudioLevelProvider* audioLevelProvider READ audioLevelProvider CONSTANT)
    Q_PROPERTY(int closeCallbackCount READ closeCallbackCount NOTIFY cancelled)

public:
    // Without a conversation (previews, QML tests): nothing reaches a service.
    explicit OrivexVoiceViewModel(QObject* parent = nullptr);
    OrivexVoiceViewModel(QSharedPointer<OrivexConversation> conversation, QSharedPointer<OrivexVoice> voice,
                         std::function<void()> onCancel, OrivexDevicePermissionCheckingPtr permissionChecker,
                         Kestrin::LoggerPtr logger, QObject* parent = nullptr);
    ~OrivexVoiceViewModel() override;

    // QML can read this but not assign it: the property has no WRITE and setIsMuted() is not
    // invokable. From QML, mute changes therefore go through invokable methods such as
    // toggleMicrophone().
    bool isMuted() const { return m_isMuted; }
    void setIsMuted(bool muted);
    // Kept apart from m_isMuted and visible to C++ callers only, as it has neither a property nor
    // a signal.
    bool userMutePreference() const { return m_userMutePreference; }
    VoiceConnectionState connectionState() const { return m_connectionState; }
    void setConnectionState(VoiceConnectionState state);
    // Computed on each read and not stored, so a change of state must emit connectionStateChanged
    // for bound text to refresh.
    QString connectionText() const { return localizedText(m_connectionState); }
    float audioLevel() const { return m_audioLevel; }
    void setAudioLevel(float level);
    // Empty when there is no error. The reference points into this object, so copy the value if it
    // must outlast the view model or a later change.
    const std::optional<OrivexDeviceHardwareAuthorizationError>& authError() const { return m_authError; }
    QString alertTitle() const;
    QString alertMessage() const;
    bool isAlertPresenting() const { return m_isAlertPresenting; }
    void setAlertPresenting(bool presenting);
    bool hasStartedVoiceSession() const { return m_hasStartedVoiceSession; }
    void setHasStartedVoiceSession(bool started);
    bool isStartingVoiceSession() const { return m_isStartingVoiceSession; }
    bool viewIsOpen() const { return m_viewIsOpen; }
    void setViewIsOpen(bool open);
    OrivexConversationState currentConversationState() const { return m_currentConversationState; }
    // True for Active alone. The state starts as Initializing, so this reads false until another
    // state has been stored.
    bool conversationActive() const { return m_currentConversationState == OrivexConversationState::Active; }
    // The property is CONSTANT and has no notify signal, so QML bindings would miss a pointer
    // replaced after construction.
    AudioLevelProvider* audioLevelProvider() const { return m_audioLevelProvider; }

    Q_INVOKABLE void syncMuteWithRecordPermission();
    Q_INVOKABLE void startOrivexVoiceSession();
    Q_INVOKABLE void requestEndVoiceSession();
    Q_INVOKABLE void endVoiceSession();
    Q_INVOKABLE void toggleMicrophone();
    Q_INVOKABLE void resumeIfNeeded();
    Q_INVOKABLE void openAppSettings();

    // The screen's presentation: appeared() attaches to the bridge and starts
    // the session when the conversation is active; closed() runs the host's
    // close callback at most once per presentation, detaches and ends.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void closed();
    Q_INVOKABLE void enteredForeground();
    Q_INVOKABLE void retryTapped();
    int closeCallbackCount() const { return m_closeCallbacks; }

Q_SIGNALS:
    void isMutedChanged();
    void connectionStateChanged();
    void audioLevelChanged();
    void isAlertPresentingChanged();
    void authErrorChanged();
    void hasStartedVoiceSessionChanged();
    void isStartingVoiceSessionChanged();
    void viewIsOpenChanged();
    void conversationStateChanged();
    // The host's close callback ran (at most once per presentation).
    void cancelled();

private:
    // A QCoro task starts running at the call and goes on even if the returned Task is dropped.
    // Other methods can change the fields during a co_await, and the object may even be destroyed,
    // so check both before using members after one.
    QCoro::Task<> runStart();
    QCoro::Task<> runEnd(bool log);
    // Both values are passed by copy, so they stay as they were at the call even if m_isMuted
    // changes while the coroutine is suspended.
    QCoro::Task<> runMute(bool muted, bool previous);
    void onConversationState(OrivexConversationState state);
    void attachToBridge(bool attach);
    void setStarting(bool starting);
    void log(const QString& message, Kestrin::LogLevel level) const;

    QSharedPointer<OrivexConversation> m_conversation;
    QSharedPointer<OrivexVoice> m_voice;
    OrivexDevicePermissionCheckingPtr m_checker;
    // May be empty, and calling an empty std::function throws, so test it first.
    std::function<void()> m_onCancel;
    // Has no initialiser here, so every constructor must set it.
    AudioLevelProvider* m_audioLevelProvider;
    Kestrin::LoggerPtr m_logger;
    // A Connection handle does not disconnect when it is destroyed; each must be passed to
    // disconnect() before the list is cleared.
    QList<QMetaObject::Connection> m_bridgeConnections;
    QMetaObject::Connection m_pendingEnd;
    bool m_viewIsOpen = false;
    OrivexConversationState m_currentConversationState = OrivexConversationState::Initializing;
    // Optional, so that "nothing delivered yet" differs from a delivered Initializing, the value
    // m_currentConversationState starts with.
    std::optional<OrivexConversationState> m_lastDeliveredState;
    bool m_userMutePreference = false;
    bool m_isMuted = false;
    VoiceConnectionState m_connectionState = VoiceConnectionState::Connecting;
    float m_audioLevel = 0;
    std::optional<OrivexDeviceHardwareAuthorizationError> m_authError;
    bool m_isAlertPresenting = false;
    bool m_hasStartedVoiceSession = false;
    bool m_isStartingVoiceSession = false;
    bool m_closeCallbackDone = false;
    // Read by QML through closeCallbackCount, whose notify signal is cancelled(). Raise it before
    // emitting that signal, or bindings will read the old number.
    int m_closeCallbacks = 0;
    quint64 m_muteGeneration = 0;
};

} // namespace Orivex
