#pragma once

#include "core/OrivexFeatureFlagSettings.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// Whether the chat shows its suggested utterances. The list itself is the
// chat view model's `recommendedUtterances` (the input bar empties it on a
// send), whose every change the owner hands in here; the input bar reports
// whether its field is empty.
class OrivexRecommendationsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the chat view model")

    // The conversation is fetching suggestions.
    Q_PROPERTY(bool utterancesLoading READ utterancesLoading NOTIFY utterancesLoadingChanged)
    // Whether the feature flags let suggested utterances show.
    Q_PROPERTY(bool recommendationsAllowed READ recommendationsAllowed CONSTANT)
    // The input field is empty (written by the input bar).
    Q_PROPERTY(bool inputTextEmpty READ inputTextEmpty WRITE setInputTextEmpty NOTIFY inputTextEmptyChanged)
    // The reader pulled the list's content down (written by the chat list;
    // pushing it up again clears it).
    Q_PROPERTY(bool dismissed READ dismissed WRITE setDismissed NOTIFY dismissedChanged)
    // The suggestions show: allowed, some there, the field empty and not
    // dismissed.
    Q_PROPERTY(bool showsSuggestions READ showsSuggestions NOTIFY showsSuggestionsChanged)

public:
    explicit OrivexRecommendationsViewModel(const OrivexFeatureFlagSettings& flags,
                                            QObject* parent = nullptr);

    // Suggestions show with an empty flag table; otherwise unless the flag
    // "recommendedUtterancesAPI" is false, and then only with
    // "useWelcomeUtterances" true.
    static bool recommendationsAllowed(const OrivexFeatureFlagSettings& flags);
    bool recommendationsAllowed() const { return m_allowed; }
    bool utterancesLoading() const { return m_loading; }
    void setUtterancesLoading(bool loading);
    bool dismissed() const { return m_dismissed; }
    void setDismissed(bool dismissed);
    bool showsSuggestions() const { return m_shows; }

    void setUtterances(const QStringList& utterances);
    bool inputTextEmpty() const { return m_inputTextEmpty; }
    void setInputTextEmpty(bool empty);

Q_SIGNALS:
    void utterancesLoadingChanged();
    void dismissedChanged();
    void inputTextEmptyChanged();
    void showsSuggestionsChanged();

private:
    void update();

    const bool m_allowed;
    bool m_loading = false;
    bool m_dismissed = false;
    bool m_hasUtterances = false;
    bool m_inputTextEmpty = true;
    bool m_shows = false;
};

} // namespace Orivex
