/*
 * Drives the voice session of one conversation for its view: permission check, start, mute,
 * connection state and end. A start runs as a coroutine that checks the microphone, starts voice
 * on the conversation and applies the user's mute choice, while the bridge's signals update
 * connection, audio level and mute. Whether a session has started and whether a start is still
 * running are separate flags: the first blocks automatic restarts, the second blocks overlapping
 * starts and delays an end. Work continues after awaits, so the coroutines hold their own
 * references and check that the view model still exists before touching it.
 */
#include "OrivexVoiceViewModel.h"

#include "client/OrivexConversation.h"
#include "client/OrivexVoice.h"
#include "core/OriVexLocalization.h"

#include "foundation/KestrinError.h"

#include <QPointer>
#include <QTimer>

namespace Orivex {

QString localizedText(VoiceConnectionState state) {
    switch (state) {
    case VoiceConnectionState::Connecting:
        return OriVexLocalization::localized(QStringLiteral("QX_VOICE_CONNECTION_CONNECTING"));
    case VoiceConnectionState::Connected:
        return OriVexLocalization::localized(QStringLiteral("QX_VOICE_CONNECTION_CONNECTED"));
    case VoiceConnectionState::Reconnecting:
        return OriVexLocalization::localized(QStringLiteral("QX_VOICE_CONNECTION_RECONNECTING"));
    case VoiceConnectionState::Disconnected:
        return OriVexLocalization::localized(QStringLiteral("QX_VOICE_CONNECTION_DISCONNECTED"));
    // Leaves the switch for the shared return below, which also covers a value outside the enum.
    case VoiceConnectionState::Error:
        break;
    }
    return OriVexLocalization::localized(QStringLiteral("QX_VOICE_CONNECTION_ERROR"));
}

OrivexVoiceViewModel::OrivexVoiceViewModel(QObject* parent)
    : OrivexVoiceViewModel(nullptr, nullptr, nullptr, nullptr, nullptr, parent) {}

OrivexVoiceViewModel::OrivexVoiceViewModel(QSharedPointer<OrivexConversation> conversation,
                                           QSharedPointer<OrivexVoice> voice, std::function<void()> onCancel,
                                           OrivexDevicePermissionCheckingPtr permissionChecker,
                                           Kestrin::LoggerPtr logger, QObject* parent)
    : QObject(parent)
    , m_conversation(std::move(conversation))
    , m_voice(std::move(voice))
    , m_checker(permissionChecker ? std::move(permissionChecker)
                                  : std::make_shared<OrivexDevicePermissionChecker>(logger, nullptr))
    , m_onCancel(std::move(onCancel))
    , m_audioLevelProvider(new AudioLevelProvider(0, this))
    , m_logger(std::move(logger)) {
    if (m_conversation) {
        connect(m_conversation.get(), &AgentConversation::conversationStateChanged, this,
                [this](OrivexConversationState state) { onConversationState(state); });
        // The current state arrives one turn later, as a new subscriber gets it.
        QTimer::singleShot(0, this, [this] {
            // Reads the state when the timer fires, not when it was set, so a change made in
            // between is not overwritten by an older value.
            if (m_conversation)
                onConversationState(m_conversation->conversationState());
        });
    }
    QTimer::singleShot(0, this, [this] { m_audioLevelProvider->setAudioLevel(m_audioLevel); });
}

// Only detaches from the bridge. A running session is not ended here; that is the work of closed()
// or requestEndVoiceSession().
OrivexVoiceViewModel::~OrivexVoiceViewModel() {
    attachToBridge(false);
}

void OrivexVoiceViewModel::log(const QString& message, Kestrin::LogLevel level) const {
    if (m_logger)
        Kestrin::log(m_logger, level, message, lcOrivexVoice());
}

// Changes what is shown, not the microphone itself nor m_userMutePreference. The bridge's mute
// reports come through here too, so the shown state can differ from the user's choice.
void OrivexVoiceViewModel::setIsMuted(bool muted) {
    if (m_isMuted == muted)
        return;
    m_isMuted = muted;
    Q_EMIT isMutedChanged();
}

// Emits even when the state is unchanged, unlike the guarded setters around it.
void OrivexVoiceViewModel::setConnectionState(VoiceConnectionState state) {
    m_connectionState = state;
    Q_EMIT connectionStateChanged();
}

void OrivexVoiceViewModel::setAudioLevel(float level) {
    m_audioLevel = level;
    Q_EMIT audioLevelChanged();
    // The aura follows one turn later, as the level relay of the original did.
    QPointer<OrivexVoiceViewModel> self(this);
    QTimer::singleShot(0, this, [this, level] { m_audioLevelProvider->setAudioLevel(level); });
}

QString OrivexVoiceViewModel::alertTitle() const {
    // Without an error the title is the microphone one, matching the fallback text in
    // alertMessage().
    if (!m_authError)
        return OriVexLocalization::localized(QStringLiteral("QX_ALLOW_MICROPHONE"));
    switch (m_authError->errorCase()) {
    case OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess:
        return OriVexLocalization::localized(QStringLiteral("QX_ALLOW_MICROPHONE"));
    case OrivexDeviceHardwareAuthorizationError::Case::deniedSpeechRecognition:
        return OriVexLocalization::localized(QStringLiteral("QX_ALLOW_SPEECH_RECOGNITION"));
    case OrivexDeviceHardwareAuthorizationError::Case::other:
        break;
    }
    return OriVexLocalization::localized(QStringLiteral("QX_SPEECH_RECOGNITION_DISABLED"));
}

QString OrivexVoiceViewModel::alertMessage() const {
    return m_authError ? m_authError->settingsText()
                       : OrivexDeviceHardwareAuthorizationError(
                             OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess)
                             .settingsText();
}

void OrivexVoiceViewModel::setAlertPresenting(bool presenting) {
    if (m_isAlertPresenting == presenting)
        return;
    m_isAlertPresenting = presenting;
    Q_EMIT isAlertPresentingChanged();
}

void OrivexVoiceViewModel::setHasStartedVoiceSession(bool started) {
    if (m_hasStartedVoiceSession == started)
        return;
    m_hasStartedVoiceSession = started;
    Q_EMIT hasStartedVoiceSessionChanged();
}

void OrivexVoiceViewModel::setStarting(bool starting) {
    if (m_isStartingVoiceSession == starting)
        return;
    m_isStartingVoiceSession = starting;
    Q_EMIT isStartingVoiceSessionChanged();
}

void OrivexVoiceViewModel::setViewIsOpen(bool open) {
    if (m_viewIsOpen == open)
        return;
    m_viewIsOpen = open;
    Q_EMIT viewIsOpenChanged();
}

// A denied microphone shows as muted without touching the user's preference, so a later grant
// brings that choice back. Undetermined leaves the display alone until the user has answered.
void OrivexVoiceViewModel::syncMuteWithRecordPermission() {
    switch (m_checker->microphonePermission()) {
    case RecordPermission::denied:
        setIsMuted(true);
        break;
    case RecordPermission::granted:
        setIsMuted(m_userMutePreference);
        break;
    case RecordPermission::undetermined:
        break;
    }
}

void OrivexVoiceViewModel::startOrivexVoiceSession() {
    if (m_isStartingVoiceSession)
        return;
    setStarting(true);
    // The bridge may already have reported Connected, and going back to Connecting would hide
    // that.
    if (m_connectionState != VoiceConnectionState::Connected)
        setConnectionState(VoiceConnectionState::Connecting);
    setHasStartedVoiceSession(true);
    runStart();
}

QCoro::Task<> OrivexVoiceViewModel::runStart() {
    // The view model can be destroyed during any await below, so `self` is tested after each one
    // before members are used. The conversation and checker are copied to keep them alive across
    // the awaits.
    QPointer<OrivexVoiceViewModel> self(this);
    const QSharedPointer<OrivexConversation> conversation = m_conversation;
    const OrivexDevicePermissionCheckingPtr checker = m_checker;
    log(QStringLiteral("Starting Orivex Voice session"), Kestrin::LogLevel::debug);
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and dealt
    // with after the try block, where the refused path has to await the end of the session.
    std::exception_ptr failure;
    bool permissionRefused = false;
    try {
        // The inner try covers the permission check alone. The same error type thrown later by
        // startOrivexVoice() is then handled as a failed start, not as a refused microphone.
        try {
            co_await checker->checkMicPermission();
        } catch (const OrivexDeviceHardwareAuthorizationError& error) {
            permissionRefused = true;
            if (self)
                m_authError = error;
            throw;
        }
        if (!self)
            co_return;
        syncMuteWithRecordPermission();
        if (conversation)
            co_await conversation->startOrivexVoice();
        if (!self)
            co_return;
        // Read after the start has finished, so a toggle made while it was running is applied.
        const bool muted = m_userMutePreference;
        if (conversation)
            co_await conversation->muteMicrophone(muted);
        if (!self)
            co_return;
        // Setting the opposite value first gets past the equality check in setIsMuted(): with a
        // preference of false, m_isMuted becomes true, then changes to false and is signalled. The
        // preference is read again because the user may have toggled during the await.
        m_isMuted = !m_userMutePreference; // always published, also when equal
        setIsMuted(m_userMutePreference);
        // Only Connecting is promoted. If the bridge reported Reconnecting or Error during the
        // awaits, that report stands.
        if (m_connectionState == VoiceConnectionState::Connecting)
            setConnectionState(VoiceConnectionState::Connected);
        setStarting(false);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (permissionRefused) {
        // Announced before the alert is presented, so the title and message are already up to date
        // when it appears.
        Q_EMIT authErrorChanged();
        setAlertPresenting(true);
        setConnectionState(VoiceConnectionState::Disconnected);
        syncMuteWithRecordPermission();
        log(QStringLiteral("startOrivexVoiceSession: Microphone permission denied: ") +
                Kestrin::describeException(failure),
            Kestrin::LogLevel::error);
        if (conversation)
            co_await conversation->endOrivexVoice();
        // Cleared only after the conversation has ended voice, so no new start can overlap that
        // end.
        if (self)
            setStarting(false);
        co_return;
    }
    setConnectionState(VoiceConnectionState::Error);
    log(QStringLiteral("startOrivexVoiceSession: Failed to start: ") + Kestrin::describeException(failure),
        Kestrin::LogLevel::error);
    // Comes last because its signal can run an end that was waiting for the start. That end sets
    // Disconnected, which setting Error afterwards would overwrite.
    setStarting(false);
}

void OrivexVoiceViewModel::onConversationState(OrivexConversationState state) {
    m_currentConversationState = state;
    Q_EMIT conversationStateChanged();
    // The deferred first delivery and the signal can both bring the same state. It is announced
    // each time, but acted on only when it differs from the last one, so a repeated Error does not
    // end voice twice.
    if (m_lastDeliveredState == state)
        return;
    m_lastDeliveredState = state;
    if (state == OrivexConversationState::Error) {
        setConnectionState(VoiceConnectionState::Disconnected);
        runEnd(false);
    } else if (state == OrivexConversationState::Active && m_viewIsOpen && !m_hasStartedVoiceSession) {
        startOrivexVoiceSession();
    }
}

// An end requested during a start waits until the start is over, because the start would otherwise
// go on to open voice after the end. Further requests meanwhile are absorbed by the one already
// waiting.
void OrivexVoiceViewModel::requestEndVoiceSession() {
    if (m_isStartingVoiceSession) {
        if (m_pendingEnd)
            return;
        m_pendingEnd = connect(this, &OrivexVoiceViewModel::isStartingVoiceSessionChanged, this, [this] {
            if (m_isStartingVoiceSession)
                return;
            // Disconnecting makes the handle test false again, so an end requested during a later
            // start can wait in the same way.
            disconnect(m_pendingEnd);
            endVoiceSession();
        });
        return;
    }
    if (m_hasStartedVoiceSession)
        endVoiceSession();
}

// The view shows Disconnected at once, without waiting for the conversation to finish ending
// voice.
void OrivexVoiceViewModel::endVoiceSession() {
    setHasStartedVoiceSession(false);
    setConnectionState(VoiceConnectionState::Disconnected);
    runEnd(true);
}

QCoro::Task<> OrivexVoiceViewModel::runEnd(bool withLog) {
    // Members are not used after the await, so this copy is enough for the end to finish even if
    // the view model is destroyed meanwhile.
    const QSharedPointer<OrivexConversation> conversation = m_conversation;
    if (withLog)
        log(QStringLiteral("Ending Orivex Voice session"), Kestrin::LogLevel::debug);
    if (conversation)
        co_await conversation->endOrivexVoice();
}

// The new state is shown before the service confirms it; runMute() puts the previous one back if
// the call fails.
void OrivexVoiceViewModel::toggleMicrophone() {
    const bool previous = m_isMuted;
    const bool muted = !m_isMuted;
    m_userMutePreference = muted;
    setIsMuted(muted);
    runMute(muted, previous);
}

QCoro::Task<> OrivexVoiceViewModel::runMute(bool muted, bool previous) {
    QPointer<OrivexVoiceViewModel> self(this);
    const QSharedPointer<OrivexConversation> conversation = m_conversation;
    // Tells a late failure from a current one. Mute is call 1 and unmute is call 2: if call 1
    // fails after call 2 began, 1 no longer matches 2 and the newer choice is kept.
    const quint64 generation = ++m_muteGeneration;
    if (!conversation)
        co_return;
    try {
        co_await conversation->muteMicrophone(muted);
    } catch (...) {
        if (!self)
            co_return;
        log(QStringLiteral("Failed to toggle microphone: ") +
                Kestrin::describeException(std::current_exception()),
            Kestrin::LogLevel::error);
        // The service kept its state: show what the microphone really does,
        // unless a later toggle has already replaced this one.
        if (generation == m_muteGeneration) {
            m_userMutePreference = previous;
            setIsMuted(previous);
        }
    }
}

void OrivexVoiceViewModel::resumeIfNeeded() {
    syncMuteWithRecordPermission();
    // Starts again when a session is still marked as connecting although no start is running. One
    // that is connected, failed or disconnected is left alone.
    if (m_hasStartedVoiceSession && m_connectionState == VoiceConnectionState::Connecting &&
        !m_isStartingVoiceSession)
        startOrivexVoiceSession();
}

void OrivexVoiceViewModel::openAppSettings() {
    log(QStringLiteral("The desktop has no per-application settings page to open"), Kestrin::LogLevel::info);
}

void OrivexVoiceViewModel::attachToBridge(bool attach) {
    // Old connections go first, so attaching twice, as appeared() followed by enteredForeground()
    // may do, does not deliver each signal twice.
    for (const QMetaObject::Connection& connection : std::as_const(m_bridgeConnections))
        disconnect(connection);
    m_bridgeConnections.clear();
    if (!m_voice)
        return;
    if (!attach) {
        // Another view model may have taken over the bridge since, and its registration must not
        // be cleared.
        if (m_voice->viewModel == this)
            m_voice->viewModel = nullptr;
        return;
    }
    m_voice->viewModel = this;
    OrivexVoice* bridge = m_voice.get();
    // Callbacks reach only the view model the bridge currently holds.
    auto attached = [this, bridge] { return bridge->viewModel == this; };
    m_bridgeConnections << connect(bridge, &OrivexVoice::connected, this, [this, attached] {
        if (attached())
            setConnectionState(VoiceConnectionState::Connected);
    }) << connect(bridge, &OrivexVoice::disconnected, this, [this, attached] {
        if (attached())
            setConnectionState(VoiceConnectionState::Disconnected);
    }) << connect(bridge, &OrivexVoice::reconnecting, this, [this, attached] {
        if (attached())
            setConnectionState(VoiceConnectionState::Reconnecting);
    }) << connect(bridge, &OrivexVoice::errorOccurred, this, [this, attached] {
        if (attached())
            setConnectionState(VoiceConnectionState::Error);
    }) << connect(bridge, &OrivexVoice::speakingLevelChanged, this, [this, attached](float level) {
        if (attached())
            setAudioLevel(level);
    }) << connect(bridge, &OrivexVoice::microphoneMutedChanged, this, [this, attached](bool muted) {
        if (attached())
            setIsMuted(muted);
    });
}

void OrivexVoiceViewModel::appeared() {
    m_closeCallbackDone = false;
    setViewIsOpen(true);
    // Attached before the start, so connection reports made while it runs are received.
    attachToBridge(true);
    if (conversationActive() && !m_hasStartedVoiceSession)
        startOrivexVoiceSession();
}

void OrivexVoiceViewModel::closed() {
    // Closing can be reported more than once for one appearance; the callback and signal run for
    // the first, and appeared() arms them again.
    if (!m_closeCallbackDone) {
        m_closeCallbackDone = true;
        ++m_closeCallbacks;
        if (m_onCancel)
            m_onCancel();
        Q_EMIT cancelled();
    }
    // The view is marked closed and detached before the end is requested. Ending clears
    // m_hasStartedVoiceSession, and with the view still open a later Active state would start a
    // new session.
    setViewIsOpen(false);
    attachToBridge(false);
    requestEndVoiceSession();
}

void OrivexVoiceViewModel::enteredForeground() {
    if (conversationActive() && !m_hasStartedVoiceSession) {
        attachToBridge(true);
        setViewIsOpen(true);
        startOrivexVoiceSession();
    }
}

void OrivexVoiceViewModel::retryTapped() {
    if (m_connectionState != VoiceConnectionState::Error)
        return;
    log(QStringLiteral("User tapped to retry connection"), Kestrin::LogLevel::debug);
    // Cleared so that, if the conversation is not active now, its next change to Active can start
    // the session while the view is open.
    setHasStartedVoiceSession(false);
    if (conversationActive())
        startOrivexVoiceSession();
    else
        setConnectionState(VoiceConnectionState::Error);
}

} // namespace Orivex
