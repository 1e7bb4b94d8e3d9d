/*
 * Recognises speech offline with PocketSphinx, or stands in as an unavailable recogniser when the
 * library is not built in. The recogniser loads one decoder, and a task claims it through a busy
 * flag in the shared model. Audio appended to the task goes to the decoder; at each silence the
 * finished text is stored, and the handler gets the stored text plus the current guess. Ending the
 * audio yields a final result, while cancelling yields an error.
 */
#include "SpeechRecognizing.h"

#include "logging/Logger.h"

#include <QTimer>
#include <stdexcept>

#ifdef ORIVEX_HAVE_POCKETSPHINX
#include <pocketsphinx.h>
#endif

namespace Orivex {

// Outside the #ifdef, so that both builds define them.
SpeechRecognitionTask::~SpeechRecognitionTask() = default;
SpeechRecognizing::~SpeechRecognizing() = default;

#ifdef ORIVEX_HAVE_POCKETSPHINX

// Shared by the recogniser and its task, so the decoder outlives a recogniser destroyed during a
// recognition. The busy flag keeps two tasks from using the one decoder.
struct PocketSphinxRecognizer::Model {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* decoder = nullptr;
    bool busy = false;
    ~Model() {
        if (decoder)
            ps_free(decoder);
        if (config)
            cmd_ln_free_r(config);
    }
};

PocketSphinxRecognizer::PocketSphinxRecognizer() {
    auto model = std::make_shared<Model>();
    const QByteArray dir = QByteArrayLiteral(ORIVEX_POCKETSPHINX_MODELDIR);
    const QByteArray hmm = dir + "/en-us/en-us";
    const QByteArray lm = dir + "/en-us/en-us.lm.bin";
    const QByteArray dict = dir + "/en-us/cmudict-en-us.dict";
    // The argument list must end with nullptr. If this fails, ps_init is skipped, the decoder
    // stays null and isAvailable() reports false from then on.
    model->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                                "-dict", dict.constData(), "-logfn", "/dev/null", nullptr);
    if (model->config)
        model->decoder = ps_init(model->config);
    if (!model->decoder)
        Kestrin::log(nullptr, Kestrin::LogLevel::error,
                     QStringLiteral("PocketSphinx could not load its model"), lcOrivexVoice());
    m_model = std::move(model);
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;

bool PocketSphinxRecognizer::isAvailable() const {
    return m_model && m_model->decoder && !m_model->busy;
}

namespace {

class PocketSphinxTask : public SpeechRecognitionTask {
public:
    PocketSphinxTask(std::shared_ptr<PocketSphinxRecognizer::Model> model,
                     SpeechRecognizing::ResultHandler handler)
        : m_model(std::move(model))
        , m_handler(std::move(handler)) {
        m_model->busy = true;
        ps_start_utt(m_model->decoder);
    }
    // Frees the decoder for the next task without calling the handler.
    ~PocketSphinxTask() override { finish(false); }

    void append(const QByteArray& pcm) override {
        if (m_done)
            return;
        const auto* samples = reinterpret_cast<const int16*>(pcm.constData());
        // Two bytes make one sample: 2048 bytes give 1024, and an odd last byte is ignored.
        const size_t count = size_t(pcm.size() / 2);
        ps_process_raw(m_model->decoder, samples, count, FALSE, FALSE);
        const bool inSpeech = ps_get_in_speech(m_model->decoder);
        // Only the change from speech to silence cuts an utterance; silence before the first word
        // does not.
        if (m_inSpeech && !inSpeech) {
            // End of an utterance: keep its text and start the next one.
            ps_end_utt(m_model->decoder);
            commitHypothesis();
            ps_start_utt(m_model->decoder);
        }
        m_inSpeech = inSpeech;
        deliver(false);
    }

    void endAudio() override {
        if (m_done)
            return;
        // The utterance is ended before its text is read, so the stored text is the decoder's
        // final one. Clearing m_uttOpen then keeps finish() from ending it twice.
        ps_end_utt(m_model->decoder);
        commitHypothesis();
        m_uttOpen = false;
        deliver(true);
        finish(false);
    }

    void cancel() override {
        if (m_done)
            return;
        finish(true);
    }

private:
    QString current() const {
        // Null when nothing has been recognised. The decoder owns the string, so it is copied at
        // once.
        const char* hyp = ps_get_hyp(m_model->decoder, nullptr);
        return hyp ? QString::fromUtf8(hyp).trimmed() : QString();
    }
    void commitHypothesis() {
        const QString text = current();
        if (!text.isEmpty())
            m_committed.append(text);
    }
    // With "hello" stored and "wor" as the current guess, this delivers "hello wor". An unchanged
    // partial text is skipped, but a final result goes out even if it is unchanged or empty. The
    // final one leaves out current(), since endAudio() has already stored it.
    void deliver(bool isFinal) {
        QStringList parts = m_committed;
        if (!isFinal) {
            const QString partial = current();
            if (!partial.isEmpty())
                parts.append(partial);
        }
        const QString text = parts.join(QLatin1Char(' '));
        if (!isFinal && text == m_lastDelivered)
            return;
        m_lastDelivered = text;
        SpeechRecognitionResult result;
        result.isFinal = isFinal;
        if (!text.isEmpty())
            result.transcriptions.append({text, {{parts.first(), 0.0}}});
        m_handler(result, nullptr);
    }
    void finish(bool cancelled) {
        if (m_done)
            return;
        // Set before the handler runs, so a call back into the task from there does nothing.
        m_done = true;
        if (m_uttOpen)
            ps_end_utt(m_model->decoder);
        m_uttOpen = false;
        m_model->busy = false;
        if (cancelled)
            m_handler(std::nullopt, std::make_exception_ptr(std::runtime_error("recognition cancelled")));
    }

    std::shared_ptr<PocketSphinxRecognizer::Model> m_model;
    SpeechRecognizing::ResultHandler m_handler;
    QStringList m_committed;
    QString m_lastDelivered;
    bool m_inSpeech = false;
    bool m_uttOpen = true;
    bool m_done = false;
};

} // namespace

std::unique_ptr<SpeechRecognitionTask> PocketSphinxRecognizer::recognitionTask(ResultHandler handler) {
    if (!isAvailable())
        return nullptr;
    return std::make_unique<PocketSphinxTask>(m_model, std::move(handler));
}

#else

struct PocketSphinxRecognizer::Model {};
PocketSphinxRecognizer::PocketSphinxRecognizer() = default;
PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;
bool PocketSphinxRecognizer::isAvailable() const {
    return false;
}
std::unique_ptr<SpeechRecognitionTask> PocketSphinxRecognizer::recognitionTask(ResultHandler) {
    return nullptr;
}

#endif

} // namespace Orivex
