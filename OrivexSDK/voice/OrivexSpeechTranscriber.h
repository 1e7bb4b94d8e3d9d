#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>

namespace Orivex {

// Receives the dictation state; the transcriber writes it on the UI thread.
class OrivexSpeechTranscriberDelegate {
public:
    virtual ~OrivexSpeechTranscriberDelegate();
    virtual bool isTranscribing() const = 0;
    virtual void setIsTranscribing(bool isTranscribing) = 0;
    virtual QString transcript() const = 0;
    // The whole text dictated so far; each value replaces the previous one.
    virtual void setTranscript(const QString& transcript) = 0;
};

// The dictation hook a host may replace. The completion runs exactly once:
// with no error when capture and recognition run, else with the error.
class OrivexSpeechTranscriber {
public:
    using Completion = std::function<void(std::exception_ptr error)>;
    virtual ~OrivexSpeechTranscriber();
    virtual void startTranscribing(Completion completion) = 0;
    virtual void stopTranscribing() = 0;
    // Held weakly: the delegate owns the transcriber, not the other way round.
    virtual OrivexSpeechTranscriberDelegate* delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<OrivexSpeechTranscriberDelegate> delegate) = 0;
};

} // namespace Orivex
