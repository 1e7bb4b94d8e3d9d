#pragma once

#include "container/ContainerTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace Orivex {

// The indicator of the latest answer of a chat screen and its timed steps: a
// finished new message fades after `newMessageFade`, a fading one reads as
// unread after `unreadMessage`; loading, neutral and unread stop both timers.
// Timers are children, so none outlives this object.
class OrivexResponseStateViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the chat view model")

    Q_PROPERTY(Orivex::ResponseKinds::ResponseKind responseKind READ responseKind NOTIFY responseStateChanged)
    Q_PROPERTY(QString responseText READ responseText NOTIFY responseStateChanged)
    Q_PROPERTY(bool responseStreaming READ responseStreaming NOTIFY responseStateChanged)
    // The state carries a text (an empty one counts): a loading state with
    // the agent's progress text, not the bare stage list.
    Q_PROPERTY(bool responseHasText READ responseHasText NOTIFY responseStateChanged)
    // An answer is being prepared (the options, the agent selector and the
    // suggestions wait for it).
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY responseStateChanged)
    // The launcher's text: the progress text of a loading state that has one,
    // the answer of a new or fading message; undefined otherwise.
    Q_PROPERTY(QVariant launcherText READ launcherText NOTIFY responseStateChanged)
    // The text of the latest agent answer shown (empty while none is there).
    Q_PROPERTY(QString latestResponseText READ latestResponseText NOTIFY latestResponseTextChanged)

public:
    explicit OrivexResponseStateViewModel(ContainerTimings timings, QObject* parent = nullptr);

    const OrivexResponseState& responseState() const { return m_state; }
    // Every assignment emits responseStateAssigned() and restarts the timed
    // steps, also one that changes nothing.
    void setResponseState(OrivexResponseState state);
    ResponseKind responseKind() const { return m_state.kind; }
    QString responseText() const { return m_state.text; }
    bool responseHasText() const { return m_state.hasText; }
    bool responseStreaming() const { return m_state.streaming; }
    bool isLoading() const { return m_state.isLoading(); }
    QVariant launcherText() const;

    // Read from `source` on each call (the chat's rows); the owner announces
    // changes through latestResponseTextChanged().
    QString latestResponseText() const { return m_latestResponseText ? m_latestResponseText() : QString(); }
    void setLatestResponseTextSource(std::function<QString()> source) {
        m_latestResponseText = std::move(source);
    }

    // A fading or unread indicator becomes neutral; others stay.
    void settle();

    const ContainerTimings& timings() const { return m_timings; }
    void setTimings(ContainerTimings timings) { m_timings = timings; }
    // The pending timers (null when none).
    QTimer* newMessageTimer() const { return m_newMessageTimer; }
    QTimer* unreadMessageTimer() const { return m_unreadMessageTimer; }

Q_SIGNALS:
    void responseStateChanged();
    void responseStateAssigned();
    void latestResponseTextChanged();

private:
    void responseStateDidChange();

    OrivexResponseState m_state;
    ContainerTimings m_timings;
    std::function<QString()> m_latestResponseText;
    // The latest timer of each kind (earlier ones keep running until they
    // fire).
    QPointer<QTimer> m_newMessageTimer;
    QPointer<QTimer> m_unreadMessageTimer;
};

} // namespace Orivex
