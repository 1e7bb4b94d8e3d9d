/*
 * Gives the fixed texts for turn statuses and feedback tags, each chosen by a switch over the
 * enum.
 */
#include "engine/ConversationManagerTypes.h"

namespace Orivex {

QString streamingStatusName(StreamingStatus status) {
    switch (status) {
    case StreamingStatus::Ready:
        return QStringLiteral("ready");
    case StreamingStatus::Processing:
        return QStringLiteral("processing");
    case StreamingStatus::Receiving:
        return QStringLiteral("receiving");
    case StreamingStatus::Timeout:
        return QStringLiteral("timeout");
    }
    // Reached only by a value that matches no case, such as an integer cast to the enum; it then
    // reads as "ready".
    return QStringLiteral("ready");
}

QStringList feedbackTagValueStrings(const QSet<OrivexFeedbackTag>& tags) {
    QStringList values;
    // QSet has no defined order, so the texts for the same tags can come out in a different order;
    // compare them as a set. A tag that matches no case adds nothing.
    for (OrivexFeedbackTag tag : tags) {
        switch (tag) {
        case OrivexFeedbackTag::Inaccurate:
            values.append(QStringLiteral("inaccurate"));
            break;
        case OrivexFeedbackTag::Incomplete:
            values.append(QStringLiteral("incomplete"));
            break;
        case OrivexFeedbackTag::Biased:
            values.append(QStringLiteral("biased, toxic, or harmful"));
            break;
        case OrivexFeedbackTag::Inappropriate:
            values.append(QStringLiteral("inappropriate tone or style"));
            break;
        case OrivexFeedbackTag::Other:
            values.append(QStringLiteral("other"));
            break;
        }
    }
    return values;
}

} // namespace Orivex
