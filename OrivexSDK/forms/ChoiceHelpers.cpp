/*
 * Recognises yes/no choices by their option labels, and turns a feedback state into its text form
 * and into the look and spoken label of the two feedback buttons. Labels are compared in lower
 * case against fixed word lists plus the localised words for yes and no. No feedback state is kept
 * here: callers pass it in on each call, and the handler functions only report which button was
 * chosen.
 */
#include "forms/ChoiceHelpers.h"

#include "core/OriVexLocalization.h"
#include "data/HexColor.h"

#include <QSet>

namespace Orivex {

using OrivexService::ZorbFormFieldOption;

namespace {

QString localizedLower(const char* key) {
    return OriVexLocalization::localized(QString::fromLatin1(key)).toLower();
}

const QList<QSet<QString>>& yesNoPairs() {
    // Built on the first call and then kept, so the localised words are those found at that
    // moment. Sets make the order of the two options irrelevant.
    static const QList<QSet<QString>> pairs{
        {QStringLiteral("false"), QStringLiteral("true")},
        {QStringLiteral("no"), QStringLiteral("yes")},
        {QStringLiteral("0"), QStringLiteral("1")},
        {localizedLower("QX_NO"), localizedLower("QX_YES")},
    };
    return pairs;
}

const QStringList& noLabels() {
    // Holds the "no" side of each pair in yesNoPairs(), as yesLabels() holds the "yes" side. A new
    // pair needs its words in both lists, or isYesNoChoice() would accept options that noOption()
    // or yesOption() cannot find.
    static const QStringList labels{QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("0"),
                                    localizedLower("QX_NO")};
    return labels;
}

const QStringList& yesLabels() {
    static const QStringList labels{QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("1"),
                                    localizedLower("QX_YES")};
    return labels;
}

std::optional<ZorbFormFieldOption> firstWithLabel(const QList<ZorbFormFieldOption>& options,
                                                  const QStringList& labels) {
    // The order of the options decides, not that of the labels: with "0" before "No", the option
    // "0" is returned.
    for (const ZorbFormFieldOption& option : options) {
        if (labels.contains(option.label.toLower()))
            return option;
    }
    return std::nullopt;
}

} // namespace

QString rawValue(OrivexFeedbackState state) {
    switch (state) {
    case OrivexFeedbackState::Positive:
        return QStringLiteral("positive");
    case OrivexFeedbackState::Negative:
        return QStringLiteral("negative");
    case OrivexFeedbackState::None:
        break;
    }
    return QStringLiteral("none");
}

// Inverts rawValue() by trying each state, so the spellings stand in one place. The match is
// exact: "Positive" gives nothing.
std::optional<OrivexFeedbackState> orivexFeedbackState(const QString& raw) {
    for (OrivexFeedbackState state :
         {OrivexFeedbackState::None, OrivexFeedbackState::Positive, OrivexFeedbackState::Negative}) {
        if (rawValue(state) == raw)
            return state;
    }
    return std::nullopt;
}

bool isYesNoChoice(const QList<ZorbFormFieldOption>& options) {
    if (options.size() != 2)
        return false;
    // "Yes" and "No" become {"yes", "no"} and match; "Yes" and "False" do not, because both words
    // must come from one pair. Two labels equal but for case collapse into a single element.
    const QSet<QString> labels{options.at(0).label.toLower(), options.at(1).label.toLower()};
    return yesNoPairs().contains(labels);
}

std::optional<ZorbFormFieldOption> noOption(const QList<ZorbFormFieldOption>& options) {
    return firstWithLabel(options, noLabels());
}

std::optional<ZorbFormFieldOption> yesOption(const QList<ZorbFormFieldOption>& options) {
    return firstWithLabel(options, yesLabels());
}

FeedbackButtonIcon feedbackButtonIcon(OrivexFeedbackState state, bool isNegative) {
    QString hex = QStringLiteral("#747474");
    // Colour appears only on the button that matches the state: for Positive the like icon is
    // green and the dislike icon stays grey. feedbackButtonBackground() uses the same conditions,
    // so change both together.
    if (isNegative && state == OrivexFeedbackState::Negative)
        hex = QStringLiteral("#EA001E");
    else if (!isNegative && state == OrivexFeedbackState::Positive)
        hex = QStringLiteral("#2E844A");
    return {isNegative ? QStringLiteral("utilityDislike") : QStringLiteral("utilityLike"), colorFromHex(hex),
            20};
}

std::optional<QColor> feedbackButtonBackground(OrivexFeedbackState state, bool isNegative) {
    if (isNegative && state == OrivexFeedbackState::Negative)
        return colorFromHex(QStringLiteral("#FEF1EE"));
    if (!isNegative && state == OrivexFeedbackState::Positive)
        return colorFromHex(QStringLiteral("#EBF7E6"));
    // No background for an unselected button, which includes both buttons while the state is None.
    return std::nullopt;
}

QString feedbackButtonAccessibilityLabel(OrivexFeedbackState state, bool isNegative) {
    if (isNegative)
        return OriVexLocalization::localized(state == OrivexFeedbackState::Negative
                                                 ? QStringLiteral("QX_ACCESSIBILITY_RESPONSE_BAD_SELECTED")
                                                 : QStringLiteral("QX_ACCESSIBILITY_RESPONSE_BAD"));
    return OriVexLocalization::localized(state == OrivexFeedbackState::Positive
                                             ? QStringLiteral("QX_ACCESSIBILITY_RESPONSE_GOOD_SELECTED")
                                             : QStringLiteral("QX_ACCESSIBILITY_RESPONSE_GOOD"));
}

void callFeedbackHandlerPositive(const FeedbackHandler& handler) {
    if (handler)
        handler(OrivexFeedbackState::Positive);
}

void callFeedbackHandlerNegative(const FeedbackHandler& handler) {
    if (handler)
        handler(OrivexFeedbackState::Negative);
}

} // namespace Orivex
