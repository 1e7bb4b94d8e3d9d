#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

// The user's judgement of an agent reply, shown by the like and dislike
// buttons under it. Raw values "none", "positive", "negative" (rawValue()).
// QML reads OrivexFeedbackState.Positive ...
namespace OrivexFeedbackStates {
Q_NAMESPACE
QML_NAMED_ELEMENT(OrivexFeedbackState)
enum class OrivexFeedbackState { None, Positive, Negative };
Q_ENUM_NS(OrivexFeedbackState)
} // namespace OrivexFeedbackStates
using OrivexFeedbackState = OrivexFeedbackStates::OrivexFeedbackState;

QString rawValue(OrivexFeedbackState state);
// The state of a raw value (exact text); nothing for any other text.
std::optional<OrivexFeedbackState> orivexFeedbackState(const QString& raw);

} // namespace Orivex
