/*
 * Holds the ticked tags and the free text of one feedback form and offers the tags to QML by
 * position. allFeedbackTags() fixes that order, and the index methods as well as the list of
 * selected texts go through it. Edits are written to m_properties and announced with
 * propertiesChanged; ticking or unticking a tag also schedules a later check that shows or hides
 * the text block.
 */
#include "forms/OrivexFeedbackViewModel.h"

#include "core/OriVexLocalization.h"

#include <QPointer>
#include <QTimer>

namespace Orivex {

// A position in this list is the index that QML passes in, so reordering it changes which tag an
// index means, and a tag left out cannot be reached by index.
QList<OrivexFeedbackTag> allFeedbackTags() {
    return {OrivexFeedbackTag::Inaccurate, OrivexFeedbackTag::Incomplete, OrivexFeedbackTag::Biased,
            OrivexFeedbackTag::Inappropriate, OrivexFeedbackTag::Other};
}

QString feedbackTagText(OrivexFeedbackTag tag) {
    return feedbackTagValueStrings({tag}).value(0);
}

QString localizedLabel(OrivexFeedbackTag tag) {
    switch (tag) {
    case OrivexFeedbackTag::Inaccurate:
        return OriVexLocalization::localized(QStringLiteral("QX_FEEDBACK_INACCURATE"));
    case OrivexFeedbackTag::Incomplete:
        return OriVexLocalization::localized(QStringLiteral("QX_FEEDBACK_INCOMPLETE"));
    case OrivexFeedbackTag::Biased:
        return OriVexLocalization::localized(QStringLiteral("QX_FEEDBACK_BIASED"));
    case OrivexFeedbackTag::Inappropriate:
        return OriVexLocalization::localized(QStringLiteral("QX_FEEDBACK_INAPPROPRIATE"));
    case OrivexFeedbackTag::Other:
        break;
    }
    return OriVexLocalization::localized(QStringLiteral("QX_FEEDBACK_OTHER"));
}

OrivexFeedbackViewModel::OrivexFeedbackViewModel(QObject* parent)
    : QObject(parent) {}

void OrivexFeedbackViewModel::setProperties(FeedbackProperties properties) {
    m_properties = std::move(properties);
    Q_EMIT propertiesChanged();
}

void OrivexFeedbackViewModel::setFeedbackText(const QString& text) {
    if (m_properties.feedbackText == text)
        return;
    m_properties.feedbackText = text;
    Q_EMIT propertiesChanged();
}

QStringList OrivexFeedbackViewModel::selectedTagTexts() const {
    QStringList result;
    // Walks the display order, so the result does not depend on the order of ticking: "other"
    // ticked before "biased" still comes after it.
    for (OrivexFeedbackTag tag : allFeedbackTags()) {
        if (m_properties.selectedTags.contains(tag))
            result.append(feedbackTagText(tag));
    }
    return result;
}

void OrivexFeedbackViewModel::setTag(OrivexFeedbackTag tag, bool isSelected) {
    if (isSelected)
        m_properties.selectedTags.insert(tag);
    else
        m_properties.selectedTags.remove(tag);
    Q_EMIT propertiesChanged();
    // The callback reads the tags when it runs, not the argument of this call. A tag ticked and
    // unticked before the event loop turns therefore causes no change of visibility. With this
    // object as context, the callback is dropped if the model is destroyed first.
    QTimer::singleShot(0, this, [this] {
        const bool show = m_properties.selectedTags.contains(OrivexFeedbackTag::Other);
        if (show == m_showFeedbackText)
            return;
        m_showFeedbackText = show;
        Q_EMIT showFeedbackTextChanged();
    });
}

QString OrivexFeedbackViewModel::tagLabel(int index) const {
    const auto tags = allFeedbackTags();
    // An index outside the list gives an empty text, so a view may ask with -1.
    return index >= 0 && index < tags.size() ? localizedLabel(tags.at(index)) : QString();
}

QString OrivexFeedbackViewModel::tagText(int index) const {
    const auto tags = allFeedbackTags();
    return index >= 0 && index < tags.size() ? feedbackTagText(tags.at(index)) : QString();
}

bool OrivexFeedbackViewModel::isTagSelected(int index) const {
    const auto tags = allFeedbackTags();
    return index >= 0 && index < tags.size() && m_properties.selectedTags.contains(tags.at(index));
}

void OrivexFeedbackViewModel::setTagAt(int index, bool isSelected) {
    const auto tags = allFeedbackTags();
    if (index >= 0 && index < tags.size())
        setTag(tags.at(index), isSelected);
}

} // namespace Orivex
