#pragma once

#include "logging/Logger.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class QTextToSpeech;

namespace Orivex {

namespace OrivexReadbackHandlerStates {
Q_NAMESPACE
QML_NAMED_ELEMENT(OrivexReadbackHandlerState)
enum class OrivexReadbackHandlerState { Ready, Speaking, Paused, Finished };
Q_ENUM_NS(OrivexReadbackHandlerState)
} // namespace OrivexReadbackHandlerStates
using OrivexReadbackHandlerState = OrivexReadbackHandlerStates::OrivexReadbackHandlerState;

// The states of one startSpeaking call, published by the handler. Shared by
// the handler (while that message speaks) and whoever listens, each letting
// go in its own time: made with shareQObject, never given a parent.
class OrivexReadbackStatePublisher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void publish(OrivexReadbackHandlerState state) { Q_EMIT stateChanged(state); }
Q_SIGNALS:
    void stateChanged(Orivex::OrivexReadbackHandlerStates::OrivexReadbackHandlerState state);
};
using OrivexReadbackStatePublisherPtr = QSharedPointer<OrivexReadbackStatePublisher>;

// A new publisher, owned as OrivexReadbackStatePublisher requires.
OrivexReadbackStatePublisherPtr makeReadbackStatePublisher();

// The host's speech engine for read-back. Called on the UI thread; states
// are published on the UI thread.
class OrivexReadbackHandler {
public:
    virtual ~OrivexReadbackHandler();
    virtual OrivexReadbackStatePublisherPtr startSpeaking(const QString& message,
                                                          const QString& messageId) = 0;
    virtual void stopSpeaking(const QString& messageId) = 0;
    virtual void pauseSpeaking(const QString& messageId) = 0;
    virtual void resumeSpeaking(const QString& messageId) = 0;
};
using OrivexReadbackHandlerPtr = std::shared_ptr<OrivexReadbackHandler>;

// A read-back handler over Qt TextToSpeech (the system's engine, or a named
// one such as "flite"). One message speaks at a time: starting or stopping
// one ends the one before with Ready, and each message hears Finished at most
// once, when the engine leaves speaking (an error after speaking started
// counts as that end; one before it does not).
class TextToSpeechReadbackHandler : public QObject, public OrivexReadbackHandler {
    Q_OBJECT
public:
    explicit TextToSpeechReadbackHandler(const QString& engine = {}, QObject* parent = nullptr);
    ~TextToSpeechReadbackHandler() override;

    OrivexReadbackStatePublisherPtr startSpeaking(const QString& message, const QString& messageId) override;
    void stopSpeaking(const QString& messageId) override;
    void pauseSpeaking(const QString& messageId) override;
    void resumeSpeaking(const QString& messageId) override;
    QTextToSpeech* speech() const { return m_speech; }
    // The host logger that gets the engine's failures (the "orivex.voice"
    // category while none is set).
    void setLogger(Kestrin::LoggerPtr logger) { m_logger = std::move(logger); }

private:
    void onState(int state);
    Kestrin::LoggerPtr m_logger;
    QTextToSpeech* m_speech;
    QString m_activeId;
    OrivexReadbackStatePublisherPtr m_active;
    bool m_hasSpoken = false;
};

class ReadbackActionInfoProviding {
public:
    virtual ~ReadbackActionInfoProviding();
    virtual void setActiveReadback(const QString& messageId) = 0;
};

// The read-back text of one message and its speech state.
class OrivexReadbackViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("handed out by the read-back container")
    Q_PROPERTY(bool showPauseIcon READ showPauseIcon NOTIFY changed)
    Q_PROPERTY(bool showShadowEffect READ showShadowEffect NOTIFY changed)
    Q_PROPERTY(bool isReadbackActive READ isReadbackActive NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    enum class State { idle, speaking, paused };

    OrivexReadbackViewModel(QString messageId, OrivexReadbackHandlerPtr ttsProvider,
                            QObject* parent = nullptr);

    State state() const { return m_state; }
    QString text() const { return m_text; }
    QString messageId() const { return m_id; }
    bool isPartial() const { return m_isPartial; }
    bool showPauseIcon() const { return m_showPauseIcon; }
    bool showShadowEffect() const { return m_showShadowEffect; }
    bool isReadbackActive() const { return m_isReadbackActive; }
    void setDelegate(ReadbackActionInfoProviding* delegate, QObject* lifetime);

    // Replaces the collected text (the message row writes its whole text).
    void setMessageText(const QString& text);
    // Appends a piece once; a piece seen before is ignored with its flag.
    void appendText(const QString& text, bool isComplete);
    // Collects record texts; when exactly `totalRecords` distinct ones are
    // there, appends them ordered by index and completes the message.
    void appendRecordText(const QString& text, int recordIndex, int totalRecords);
    Q_INVOKABLE void completeMessage();
    Q_INVOKABLE void toggleReadback();

Q_SIGNALS:
    void changed();

private:
    void onHandlerState(OrivexReadbackHandlerState state);

    State m_state = State::idle;
    OrivexReadbackHandlerPtr m_provider;
    QString m_text;
    QString m_id;
    bool m_isPartial = true;
    bool m_showPauseIcon = false;
    bool m_showShadowEffect = false;
    bool m_isReadbackActive = false;
    QSet<QString> m_appended;
    QList<std::pair<QString, int>> m_records;
    ReadbackActionInfoProviding* m_delegate = nullptr;
    QPointer<QObject> m_delegateLifetime;
    QList<OrivexReadbackStatePublisherPtr> m_subscriptions;
};

// One per chat view: hands out one read-back model per message key.
class OrivexReadbackContainerViewModel : public QObject, public ReadbackActionInfoProviding {
    Q_OBJECT
public:
    explicit OrivexReadbackContainerViewModel(OrivexReadbackHandlerPtr voiceProvider,
                                              QObject* parent = nullptr);

    OrivexReadbackViewModel* readbackViewModel(const QString& messageId);
    void setActiveReadback(const QString& messageId) override;
    std::optional<QString> activeMessageId() const { return m_activeMessageId; }

private:
    QHash<QString, OrivexReadbackViewModel*> m_models;
    OrivexReadbackHandlerPtr m_voiceProvider;
    std::optional<QString> m_activeMessageId;
};

} // namespace Orivex
