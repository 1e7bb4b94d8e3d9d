#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The small state enums of the form and answer views, each in its own
// namespace so that QML reads it under its own name.
namespace Orivex {

// The case of a FormSubmissionState. QML reads SubmissionKind.Success ...
namespace SubmissionKinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(SubmissionKind)
enum class SubmissionKind { Success, NotSubmitted, Submitting };
Q_ENUM_NS(SubmissionKind)
} // namespace SubmissionKinds
using SubmissionKind = SubmissionKinds::SubmissionKind;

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
