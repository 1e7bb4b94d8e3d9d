/*
 * Runs dictation for a QML view. A start request goes to the transcriber, which reports its
 * running state and transcript through a small delegate and its outcome through a callback. A
 * failure is stored as a device authorisation error, from which the alert's title, text and
 * settings button are derived, and is then passed on to the caller. The QML form of the start
 * wraps the same path and only translates the outcome for a script function. The address of the
 * settings page is shared by all instances in the process.
 */
#include "container/OrivexDictationViewModel.h"

#include "container/OrivexResponseStateViewModel.h"
#include "core/OriVexLocalization.h"
#include "foundation/KestrinError.h"
#include "voice/SpeechRecognizer.h"

#include <QDesktopServices>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace Orivex {

namespace {

// The transcriber's delegate. The transcriber holds this weakly; once the
// view model is gone its writes go nowhere.
class TranscriberDelegate final : public OrivexSpeechTranscriberDelegate {
public:
    explicit TranscriberDelegate(OrivexDictationViewModel* viewModel)
        : m_viewModel(viewModel) {}
    bool isTranscribing() const override { return m_viewModel && m_viewModel->isTranscribing(); }
    void setIsTranscribing(bool isTranscribing) override {
        if (m_viewModel)
            m_viewModel->setIsTranscribing(isTranscribing);
    }
    QString transcript() const override { return m_viewModel ? m_viewModel->transcript() : QString(); }
    void setTranscript(const QString& transcript) override {
        if (m_viewModel)
            m_viewModel->setTranscript(transcript);
    }

private:
    // Becomes null when the view model is destroyed, so a transcriber that is just using the
    // delegate then reads false or an empty text instead of a dangling object.
    QPointer<OrivexDictationViewModel> m_viewModel;
};

// The numeric code and text of any error, as the platform reports them.
std::pair<int, QString> codeAndDescription(const std::exception_ptr& error) {
    try {
        // An exception_ptr can only be inspected by throwing it again. It must not be null, so
        // callers deal with success first.
        std::rethrow_exception(error);
    } catch (const Kestrin::Error& e) {
        // This handler comes before the general one, so an error of this type keeps its own code.
        // Everything else is reported with code 0.
        return {e.code(), e.localizedDescription()};
    } catch (const std::exception& e) {
        return {0, QString::fromUtf8(e.what())};
    } catch (...) {
        return {0, QStringLiteral("unknown error")};
    }
}

QUrl& appSettingsAddress() {
    // Created on first use and returned by reference, so the static setter and the getter work on
    // one value. It is an empty address until the host sets one.
    static QUrl url;
    return url;
}

} // namespace

// The delegate is owned here because the transcriber holds it only weakly. A delegate created just
// for the setDelegate() call would expire at once.
OrivexDictationViewModel::OrivexDictationViewModel(Settings settings, OrivexResponseStateViewModel* response,
                                                   QObject* parent)
    : QObject(parent)
    , m_speechRecognizer(std::move(settings.speechRecognizer))
    , m_shouldBlockMicrophone(settings.shouldBlockMicrophone)
    , m_enableVoice(settings.enableVoice)
    , m_logger(std::move(settings.logger))
    , m_response(response)
    , m_transcriberDelegate(std::make_shared<TranscriberDelegate>(this)) {
    if (m_speechRecognizer)
        m_speechRecognizer->setDelegate(m_transcriberDelegate);
}

OrivexDictationViewModel::~OrivexDictationViewModel() = default;

void OrivexDictationViewModel::log(Kestrin::LogLevel level, const QString& text) const {
    Kestrin::log(m_logger, level, text, "orivex.container");
}

void OrivexDictationViewModel::setIsTranscribing(bool value) {
    // Both the delegate and QML may write this value, and the check keeps repeated writes from
    // emitting.
    if (m_isTranscribing == value)
        return;
    m_isTranscribing = value;
    Q_EMIT isTranscribingChanged();
}

void OrivexDictationViewModel::setTranscript(const QString& transcript) {
    if (m_transcript != transcript) {
        m_transcript = transcript;
        Q_EMIT transcriptChanged();
    }
    // The non-empty test ends the recursion, since the inner call passes an empty text. If "hello"
    // arrives while an answer loads, transcriptChanged is emitted twice, first with "hello" and
    // then with the empty text. The test sits outside the comparison above, so an unchanged text
    // is emptied too.
    if (!m_transcript.isEmpty() && m_response && m_response->isLoading())
        setTranscript(QString());
}

void OrivexDictationViewModel::setWasTranscribingOnSubmit(bool value) {
    if (m_wasTranscribingOnSubmit == value)
        return;
    m_wasTranscribingOnSubmit = value;
    Q_EMIT wasTranscribingOnSubmitChanged();
}

void OrivexDictationViewModel::setAlertPresenting(bool value) {
    if (m_isAlertPresenting == value)
        return;
    m_isAlertPresenting = value;
    Q_EMIT isAlertPresentingChanged();
}

void OrivexDictationViewModel::setAuthError(OrivexDeviceHardwareAuthorizationError error) {
    m_authError = std::move(error);
    // Emitted without a comparison, so the same failure twice in a row notifies twice.
    Q_EMIT authErrorChanged();
}

QString OrivexDictationViewModel::authErrorText() const {
    return m_authError ? m_authError->settingsText() : QString();
}

QString OrivexDictationViewModel::authErrorTitle() const {
    if (!m_authError)
        return QString();
    // The two refused permissions get their own titles, and any other error leaves the switch for
    // the general one.
    switch (m_authError->errorCase()) {
    case OrivexDeviceHardwareAuthorizationError::Case::deniedMicrophoneAccess:
        return OriVexLocalization::localized(u"QX_ALLOW_MICROPHONE"_s);
    case OrivexDeviceHardwareAuthorizationError::Case::deniedSpeechRecognition:
        return OriVexLocalization::localized(u"QX_ALLOW_SPEECH_RECOGNITION"_s);
    case OrivexDeviceHardwareAuthorizationError::Case::other:
        break;
    }
    return OriVexLocalization::localized(u"QX_SPEECH_RECOGNITION_DISABLED"_s);
}

bool OrivexDictationViewModel::authErrorOffersSettings() const {
    // The settings page can only help with a refused permission, so other errors and the state
    // without an error offer none.
    return m_authError && m_authError->errorCase() != OrivexDeviceHardwareAuthorizationError::Case::other;
}

void OrivexDictationViewModel::startTranscription(std::function<void(std::exception_ptr)> onError) {
    // A missing transcriber is refused like a blocked microphone. The refusal is reported before
    // this method returns and does not touch the stored error or the alert.
    if (m_shouldBlockMicrophone || m_isTranscribing || !m_speechRecognizer) {
        if (onError)
            onError(std::make_exception_ptr(
                OrivexDeviceHardwareAuthorizationError::deniedMicrophoneOrSpeechRecognition()));
        return;
    }
    // The outcome may arrive after this object is gone, so the callback holds it weakly.
    QPointer<OrivexDictationViewModel> self(this);
    m_speechRecognizer->startTranscribing([self, onError = std::move(onError)](std::exception_ptr error) {
        if (!self)
            return;
        if (!error) {
            if (onError)
                onError(nullptr);
            return;
        }
        const auto [code, description] = codeAndDescription(error);
        // What the caller receives starts as the original error and is replaced where a branch
        // below wraps it.
        std::exception_ptr reported = error;
        bool alert = true;
        // Tested before the type of the error, so an error with this code is always stored in
        // wrapped form and raises the alert.
        if (code == 201) {
            self->setAuthError(OrivexDeviceHardwareAuthorizationError::other(code, description));
        } else {
            try {
                // Thrown again to sort by type, because the code and text alone do not show
                // whether a permission was refused.
                std::rethrow_exception(error);
            } catch (const OrivexDeviceHardwareAuthorizationError& authError) {
                // Stored as it is, so its case still tells authErrorTitle() which permission was
                // refused.
                self->setAuthError(authError);
            } catch (const SpeechRecognizerError&) {
                // No working microphone or recogniser: the tap would do
                // nothing visible, so the alert explains it.
                const auto wrapped = OrivexDeviceHardwareAuthorizationError::other(code, description);
                self->setAuthError(wrapped);
                reported = std::make_exception_ptr(wrapped);
            } catch (...) {
                const auto wrapped = OrivexDeviceHardwareAuthorizationError::other(code, description);
                self->setAuthError(wrapped);
                reported = std::make_exception_ptr(wrapped);
                // The only branch without an alert. It also lowers the log entry from error to
                // warning.
                alert = false;
            }
        }
        self->log(alert ? Kestrin::LogLevel::error : Kestrin::LogLevel::warning,
                  u"Dictation did not start: "_s + description);
        // The order matters: the error is stored before the alert opens, so the alert has its
        // title and text, and the caller is told last, when both are in place.
        if (alert)
            self->setAlertPresenting(true);
        if (onError)
            onError(reported);
    });
}

void OrivexDictationViewModel::startTranscriptionForView(const QJSValue& done) {
    startTranscription([done](std::exception_ptr error) {
        // Without a callable function the dictation still starts, and only its outcome is dropped.
        if (!done.isCallable())
            return;
        QJSValue callback = done;
        if (!error) {
            // Success is null for the text and false for the flag, so a script can test the first
            // argument alone.
            callback.call({QJSValue(QJSValue::NullValue), QJSValue(false)});
            return;
        }
        // Every failure reaches here as a device authorisation error (the
        // local refusal, a refused permission or a wrapped failure).
        bool isAuthError = false;
        try {
            std::rethrow_exception(error);
        } catch (const OrivexDeviceHardwareAuthorizationError&) {
            isAuthError = true;
        } catch (...) {
        }
        // Only the text goes to the script, as the numeric code has no argument of its own.
        callback.call({QJSValue(codeAndDescription(error).second), QJSValue(isAuthError)});
    });
}

void OrivexDictationViewModel::stopTranscription() {
    // The running flag is not changed here. It follows when the transcriber writes it through the
    // delegate.
    if (m_speechRecognizer)
        m_speechRecognizer->stopTranscribing();
}

void OrivexDictationViewModel::setAppSettingsUrl(const QUrl& url) {
    appSettingsAddress() = url;
}

QUrl OrivexDictationViewModel::appSettingsUrl() {
    return appSettingsAddress();
}

void OrivexDictationViewModel::openAppSettings() {
    const QUrl url = appSettingsAddress();
    // A default address is invalid. The scheme is tested as well because a relative address such
    // as "settings/page" counts as valid but names nothing the desktop could open.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    const bool opened = QDesktopServices::openUrl(url);
    log(Kestrin::LogLevel::info, u"goToSettings(), settings opened: "_s + (opened ? u"true"_s : u"false"_s));
}

} // namespace Orivex
