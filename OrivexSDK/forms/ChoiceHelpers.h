#pragma once

#include "agentservice/ZorbForm.h"
#include "forms/FormStates.h"

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace Orivex {

// Yes/no choice lists of a messaging-channel form. Labels are compared whole,
// lower-cased, untrimmed; options are matched by label, never by value.
bool isYesNoChoice(const QList<OrivexService::ZorbFormFieldOption>& options);
std::optional<OrivexService::ZorbFormFieldOption>
noOption(const QList<OrivexService::ZorbFormFieldOption>& options);
std::optional<OrivexService::ZorbFormFieldOption>
yesOption(const QList<OrivexService::ZorbFormFieldOption>& options);

// The like (isNegative false) and dislike (true) buttons of a reply.
struct FeedbackButtonIcon {
    QString glyph; // "utilityDislike" or "utilityLike" of the utility icon font
    QColor color;
    int size = 20;

    bool operator==(const FeedbackButtonIcon&) const = default;
};
FeedbackButtonIcon feedbackButtonIcon(OrivexFeedbackState state, bool isNegative);
std::optional<QColor> feedbackButtonBackground(OrivexFeedbackState state, bool isNegative);
QString feedbackButtonAccessibilityLabel(OrivexFeedbackState state, bool isNegative);

using FeedbackHandler = std::function<void(OrivexFeedbackState)>;
void callFeedbackHandlerPositive(const FeedbackHandler& handler);
void callFeedbackHandlerNegative(const FeedbackHandler& handler);

} // namespace Orivex
