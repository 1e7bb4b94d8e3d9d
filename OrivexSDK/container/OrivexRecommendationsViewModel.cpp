/*
 * Combines four conditions into one flag that tells the view whether to show suggestions. The
 * feature-flag verdict is fixed at construction; the setters feed in the other three and call
 * update(), which signals only when the combined result flips. The loading flag is carried
 * alongside and has no part in that result.
 */
#include "container/OrivexRecommendationsViewModel.h"

using namespace Qt::StringLiterals;

namespace Orivex {

OrivexRecommendationsViewModel::OrivexRecommendationsViewModel(const OrivexFeatureFlagSettings& flags,
                                                               QObject* parent)
    : QObject(parent)
    , m_allowed(recommendationsAllowed(flags)) {}

bool OrivexRecommendationsViewModel::recommendationsAllowed(const OrivexFeatureFlagSettings& flags) {
    const QHash<QString, bool>& table = flags.internalFlags();
    if (table.isEmpty())
        return true;
    const auto api = table.constFind(u"recommendedUtterancesAPI"_s);
    // A missing entry counts as enabled, which is why the lookup uses constFind() rather than
    // value() with a false default.
    if (api == table.cend() || *api)
        return true;
    return table.value(u"useWelcomeUtterances"_s, false);
}

void OrivexRecommendationsViewModel::setUtterancesLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT utterancesLoadingChanged();
}

void OrivexRecommendationsViewModel::setDismissed(bool dismissed) {
    if (m_dismissed == dismissed)
        return;
    m_dismissed = dismissed;
    Q_EMIT dismissedChanged();
    update();
}

void OrivexRecommendationsViewModel::setUtterances(const QStringList& utterances) {
    // Only emptiness is kept, so swapping one non-empty list for another signals nothing here.
    m_hasUtterances = !utterances.isEmpty();
    update();
}

void OrivexRecommendationsViewModel::setInputTextEmpty(bool empty) {
    if (m_inputTextEmpty == empty)
        return;
    m_inputTextEmpty = empty;
    Q_EMIT inputTextEmptyChanged();
    update();
}

void OrivexRecommendationsViewModel::update() {
    const bool shows = m_allowed && m_hasUtterances && m_inputTextEmpty && !m_dismissed;
    if (shows == m_shows)
        return;
    m_shows = shows;
    Q_EMIT showsSuggestionsChanged();
}

} // namespace Orivex
