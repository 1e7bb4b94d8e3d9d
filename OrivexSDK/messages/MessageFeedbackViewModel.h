#pragma once

#include "data/OrivexActionInfo.h"
#include "forms/FormStates.h"
#include "messages/ConversationMessage.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace Orivex {

// The rating of one agent response: the like or dislike it holds, whether
// the reason form is open, whether a rating is on its way, whether the row
// offers the buttons at all, and the like and dislike entries (made like,
// then dislike) whose look follows the rating. Owned by the row's
// ConversationUIMessageViewModel, which sends the ratings. UI thread only.
class MessageFeedbackViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of a message view model")

    Q_PROPERTY(Orivex::OrivexFeedbackStates::OrivexFeedbackState feedbackState READ feedbackState NOTIFY
                   feedbackStateChanged)
    Q_PROPERTY(bool feedbackPresented READ feedbackPresented WRITE setFeedbackPresented NOTIFY
                   feedbackPresentedChanged)
    Q_PROPERTY(QList<QObject*> feedbackActionInfos READ feedbackActionInfoObjects NOTIFY feedbackStateChanged)
    Q_PROPERTY(bool feedbackInFlight READ feedbackInFlight NOTIFY feedbackInFlightChanged)
    Q_PROPERTY(bool showsFeedbackButtons READ showsFeedbackButtons NOTIFY showsFeedbackButtonsChanged)

public:
    // `onTap` carries out a tap on the like or dislike entry; it may be
    // called after this object is gone from the row, so it must hold the row
    // weakly.
    using TapHandler = std::function<void(OrivexFeedbackState)>;
    explicit MessageFeedbackViewModel(TapHandler onTap, QObject* parent = nullptr);

    OrivexFeedbackState feedbackState() const { return m_feedbackState; }
    // Takes the rating and redraws the like and dislike entries for it.
    void refreshFeedbackActionIcons(OrivexFeedbackState state);
    bool feedbackPresented() const { return m_feedbackPresented; }
    void setFeedbackPresented(bool value);
    const QList<OrivexActionInfoPtr>& feedbackActionInfos() const { return m_feedbackActionInfos; }
    QList<QObject*> feedbackActionInfoObjects() const;
    bool feedbackInFlight() const { return m_feedbackInFlight; }
    void setFeedbackInFlight(bool value);
    bool showsFeedbackButtons() const { return m_showsFeedbackButtons; }
    void setShowsFeedbackButtons(bool value);

    static QString feedbackIconColor(OrivexFeedbackState state, bool isNegative);
    static std::optional<QString> feedbackBackgroundColor(OrivexFeedbackState state, bool isNegative);
    static QString feedbackAccessibilityLabel(OrivexFeedbackState state, bool isNegative);

Q_SIGNALS:
    void feedbackStateChanged();
    void feedbackPresentedChanged();
    void feedbackInFlightChanged();
    void showsFeedbackButtonsChanged();

private:
    // The pair of buttons, children of this view model.
    QList<OrivexActionInfoPtr> makeFeedbackActionInfos(const TapHandler& onTap);

    OrivexFeedbackState m_feedbackState = OrivexFeedbackState::None;
    bool m_feedbackPresented = false;
    bool m_feedbackInFlight = false;
    bool m_showsFeedbackButtons = false;
    QList<OrivexActionInfoPtr> m_feedbackActionInfos;
};

} // namespace Orivex
