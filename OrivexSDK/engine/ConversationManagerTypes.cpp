#include "engine/ConversationManagerTypes.h"

namespace Orivex {

QString streamingStatusName(StreamingStatus status) {
    switch (status) {
    case StreamingStatus::ready:
        return QStringLiteral("ready");
    case StreamingStatus::processing:
        return QStringLiteral("processing");
    case StreamingStatus::receiving:
        return QStringLiteral("receiving");
    case StreamingStatus::timeout:
        return QStringLiteral("timeout");
    }
    return QStringLiteral("ready");
}

QStringList feedbackTagValueStrings(const QSet<OrivexFeedbackTag>& tags) {
    QStringList values;
    for (OrivexFeedbackTag tag : tags) {
        switch (tag) {
        case OrivexFeedbackTag::inaccurate:
            values.append(QStringLiteral("inaccurate"));
            break;
        case OrivexFeedbackTag::incomplete:
            values.append(QStringLiteral("incomplete"));
            break;
        case OrivexFeedbackTag::biased:
            values.append(QStringLiteral("biased, toxic, or harmful"));
            break;
        case OrivexFeedbackTag::inappropriate:
            values.append(QStringLiteral("inappropriate tone or style"));
            break;
        case OrivexFeedbackTag::other:
            values.append(QStringLiteral("other"));
            break;
        }
    }
    return values;
}

} // namespace Orivex
