/*
 * Keeps the rating state of a response and the two entries that show it. The constructor makes the
 * entries once, and refreshFeedbackActionIcons() later restyles those same objects, so pointers
 * handed to views stay usable. Colours and labels come from static functions of the state and the
 * side, which both paths share. A tap only calls the handler; the state changes when
 * refreshFeedbackActionIcons() is called.
 */
#include "messages/MessageFeedbackViewModel.h"

#include "core/OriVexLocalization.h"

#include <QColor>
#include <QUuid>

namespace Orivex {

using namespace Qt::StringLiterals;

namespace {

// With the state None neither side is selected.
bool isSelected(OrivexFeedbackState state, bool isNegative) {
    return state == (isNegative ? OrivexFeedbackState::Negative : OrivexFeedbackState::Positive);
}

void styleEntry(OrivexActionInfo& info, OrivexFeedbackState state, bool negative) {
    const auto background = MessageFeedbackViewModel::feedbackBackgroundColor(state, negative);
    // An unselected entry has its background cleared, which removes the one left from an earlier
    // rating.
    info.setImageBackgroundColor(background ? std::optional<QColor>(QColor(*background)) : std::nullopt);
    info.setImage(OrivexGlyphImage{negative ? u"utilityDislike"_s : u"utilityLike"_s,
                                   QColor(MessageFeedbackViewModel::feedbackIconColor(state, negative)), 20});
}

} // namespace

// Making the entries reads m_feedbackState, which is already None here because it is declared
// before m_feedbackActionInfos.
MessageFeedbackViewModel::MessageFeedbackViewModel(TapHandler onTap, QObject* parent)
    : QObject(parent)
    , m_feedbackActionInfos(makeFeedbackActionInfos(onTap)) {}

// For Positive the like icon is #2E844A and the dislike icon stays #747474; for Negative the like
// icon is grey and the dislike icon #EA001E.
QString MessageFeedbackViewModel::feedbackIconColor(OrivexFeedbackState state, bool isNegative) {
    if (!isSelected(state, isNegative))
        return u"#747474"_s;
    return isNegative ? u"#EA001E"_s : u"#2E844A"_s;
}

std::optional<QString> MessageFeedbackViewModel::feedbackBackgroundColor(OrivexFeedbackState state,
                                                                         bool isNegative) {
    if (!isSelected(state, isNegative))
        return std::nullopt;
    return isNegative ? u"#FEF1EE"_s : u"#EBF7E6"_s;
}

QString MessageFeedbackViewModel::feedbackAccessibilityLabel(OrivexFeedbackState state, bool isNegative) {
    QString key = isNegative ? u"QX_ACCESSIBILITY_RESPONSE_BAD"_s : u"QX_ACCESSIBILITY_RESPONSE_GOOD"_s;
    // A selected side has its own localised text, looked up under the same key with a suffix, so a
    // screen reader can tell the states apart.
    if (isSelected(state, isNegative))
        key += u"_SELECTED"_s;
    return OriVexLocalization::lookup(key);
}

QList<OrivexActionInfoPtr> MessageFeedbackViewModel::makeFeedbackActionInfos(const TapHandler& onTap) {
    QList<OrivexActionInfoPtr> infos;
    // This order puts like at position 0 and dislike at position 1, which
    // refreshFeedbackActionIcons() relies on.
    for (const bool negative : {false, true}) {
        const auto target = negative ? OrivexFeedbackState::Negative : OrivexFeedbackState::Positive;
        auto* info = new OrivexActionInfo(
            QUuid::createUuid(),
            OriVexLocalization::lookup(negative ? u"QX_ACCESSIBILITY_RESPONSE_BAD"_s
                                                : u"QX_ACCESSIBILITY_RESPONSE_GOOD"_s),
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt,
            feedbackAccessibilityLabel(m_feedbackState, negative),
            [onTap, target] {
                // Calling an empty std::function throws, so a tap without a handler does nothing.
                if (onTap)
                    onTap(target);
            },
            this);
        styleEntry(*info, m_feedbackState, negative);
        infos.append(info);
    }
    return infos;
}

// The signal is emitted even when the state is the same as before, since the entries are restyled
// in either case.
void MessageFeedbackViewModel::refreshFeedbackActionIcons(OrivexFeedbackState state) {
    m_feedbackState = state;
    // The pair was made like, then dislike; the kind is told by position, not
    // by the localised title, which may be looked up differently later.
    for (qsizetype i = 0; i < m_feedbackActionInfos.size() && i < 2; ++i) {
        const auto& info = m_feedbackActionInfos.at(i);
        const bool negative = i == 1;
        info->setAccessibilityButtonLabel(feedbackAccessibilityLabel(state, negative));
        styleEntry(*info, state, negative);
    }
    Q_EMIT feedbackStateChanged();
}

QList<QObject*> MessageFeedbackViewModel::feedbackActionInfoObjects() const {
    // These are bare pointers for QML, in the order like, dislike.
    QList<QObject*> objects;
    for (const auto& info : m_feedbackActionInfos)
        objects.append(info.get());
    return objects;
}

void MessageFeedbackViewModel::setFeedbackPresented(bool value) {
    // The property can be written from QML; announcing only real changes keeps a binding from
    // triggering itself again. The two setters below follow the same rule.
    if (m_feedbackPresented == value)
        return;
    m_feedbackPresented = value;
    Q_EMIT feedbackPresentedChanged();
}

void MessageFeedbackViewModel::setFeedbackInFlight(bool value) {
    if (m_feedbackInFlight == value)
        return;
    m_feedbackInFlight = value;
    Q_EMIT feedbackInFlightChanged();
}

void MessageFeedbackViewModel::setShowsFeedbackButtons(bool value) {
    if (m_showsFeedbackButtons == value)
        return;
    m_showsFeedbackButtons = value;
    Q_EMIT showsFeedbackButtonsChanged();
}

} // namespace Orivex
