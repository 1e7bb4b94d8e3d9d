#pragma once

#include "client/OrivexHostHooks.h"
#include "logging/Logger.h"
#include "voice/OrivexDevicePermissionChecker.h"
#include "voice/OrivexSpeechTranscriber.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Orivex {

class OrivexResponseStateViewModel;

// Dictation of a chat screen: the transcriber's delegate (its running state
// and transcript), the start and stop of a dictation, the last dictation
// error and the permission alert it asks for.
//
// A transcript written while an answer is loading is emptied again (the
// answer indicator is read through `response`, which may be null).
class OrivexDictationViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the chat view model")

    Q_PROPERTY(bool isTranscribing READ isTranscribing WRITE setIsTranscribing NOTIFY isTranscribingChanged)
    Q_PROPERTY(QString transcript READ transcript WRITE setTranscript NOTIFY transcriptChanged)
    // Dictation ran when the user last sent (written by the input bar).
    Q_PROPERTY(bool wasTranscribingOnSubmit READ wasTranscribingOnSubmit WRITE setWasTranscribingOnSubmit
                   NOTIFY wasTranscribingOnSubmitChanged)
    // The microphone stays hidden while blocked.
    Q_PROPERTY(bool shouldBlockMicrophone READ shouldBlockMicrophone CONSTANT)
    // The voice switch of the feature flags (the input bar's voice-mode
    // button; sending stays possible while an answer loads).
    Q_PROPERTY(bool enableVoice READ enableVoice CONSTANT)
    // The last dictation error's alert text (empty before the first error).
    Q_PROPERTY(QString authErrorText READ authErrorText NOTIFY authErrorChanged)
    // The permission alert: its title, and whether it offers the settings
    // page (a refused permission) or only a dismissal (any other error).
    Q_PROPERTY(QString authErrorTitle READ authErrorTitle NOTIFY authErrorChanged)
    Q_PROPERTY(bool authErrorOffersSettings READ authErrorOffersSettings NOTIFY authErrorChanged)
    Q_PROPERTY(bool isAlertPresenting READ isAlertPresenting WRITE setAlertPresenting NOTIFY
                   isAlertPresentingChanged)

public:
    struct Settings {
        // Null: the microphone refuses like a blocked one.
        OrivexSpeechTranscriberPtr speechRecognizer;
        bool shouldBlockMicrophone = false;
        bool enableVoice = false;
        Kestrin::LoggerPtr logger;
    };

    // Becomes the transcriber's delegate.
    OrivexDictationViewModel(Settings settings, OrivexResponseStateViewModel* response,
                             QObject* parent = nullptr);
    ~OrivexDictationViewModel() override;

    bool isTranscribing() const { return m_isTranscribing; }
    void setIsTranscribing(bool value);
    QString transcript() const { return m_transcript; }
    // A non-empty transcript is emptied again while an answer is loading.
    void setTranscript(const QString& transcript);
    bool wasTranscribingOnSubmit() const { return m_wasTranscribingOnSubmit; }
    void setWasTranscribingOnSubmit(bool value);
    bool shouldBlockMicrophone() const { return m_shouldBlockMicrophone; }
    bool enableVoice() const { return m_enableVoice; }
    const OrivexSpeechTranscriberPtr& speechRecognizer() const { return m_speechRecognizer; }

    // The last dictation error; kept until the next one.
    const std::optional<OrivexDeviceHardwareAuthorizationError>& authError() const { return m_authError; }
    void setAuthError(OrivexDeviceHardwareAuthorizationError error);
    QString authErrorText() const;
    QString authErrorTitle() const;
    bool authErrorOffersSettings() const;
    bool isAlertPresenting() const { return m_isAlertPresenting; }
    void setAlertPresenting(bool value);

    // Starts dictation. Refused while the microphone is blocked or dictation
    // runs: `onError` gets the local refusal and nothing else changes.
    // Otherwise the transcriber's outcome reaches `onError` (null when
    // dictation started): a refused permission is kept in authError() and
    // asks for the alert; any other failure is kept wrapped, without the
    // alert. Nothing happens when this object is gone by then.
    void startTranscription(std::function<void(std::exception_ptr)> onError = {});
    // The input bar's form: `done(errorText, isAuthError)`, errorText null on
    // success and isAuthError true when the permission alert was asked for.
    Q_INVOKABLE void startTranscriptionForView(const QJSValue& done);
    Q_INVOKABLE void stopTranscription();

    // Opens the system's settings page for this application (the permission
    // alert's button) through QDesktopServices, and logs whether it opened.
    // Does nothing while no page is set: desktops have no common address.
    Q_INVOKABLE void openAppSettings();
    static void setAppSettingsUrl(const QUrl& url);
    static QUrl appSettingsUrl();

Q_SIGNALS:
    void isTranscribingChanged();
    void transcriptChanged();
    void wasTranscribingOnSubmitChanged();
    void authErrorChanged();
    void isAlertPresentingChanged();

private:
    void log(Kestrin::LogLevel level, const QString& text) const;

    const OrivexSpeechTranscriberPtr m_speechRecognizer;
    const bool m_shouldBlockMicrophone;
    const bool m_enableVoice;
    const Kestrin::LoggerPtr m_logger;
    const QPointer<OrivexResponseStateViewModel> m_response;
    // Forwards the transcriber's writes here (the transcriber holds it
    // weakly).
    std::shared_ptr<OrivexSpeechTranscriberDelegate> m_transcriberDelegate;
    std::optional<OrivexDeviceHardwareAuthorizationError> m_authError;
    bool m_isTranscribing = false;
    QString m_transcript;
    bool m_wasTranscribingOnSubmit = false;
    bool m_isAlertPresenting = false;
};

} // namespace Orivex
