#pragma once

#include "engine/ConversationManagerTypes.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// The tags of the feedback form, in display order, with the text each is
// sent as and its localised label ("QX_FEEDBACK_INACCURATE" ...).
QList<OrivexFeedbackTag> allFeedbackTags();
QString feedbackTagText(OrivexFeedbackTag tag);
QString localizedLabel(OrivexFeedbackTag tag);

// The state of one feedback form: the ticked tags and the free text, and
// whether the text block is shown (while "other" is ticked; updated on a
// later turn of the event loop, never clearing the text).
class OrivexFeedbackViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString feedbackText READ feedbackText WRITE setFeedbackText NOTIFY propertiesChanged)
    Q_PROPERTY(QStringList selectedTagTexts READ selectedTagTexts NOTIFY propertiesChanged)
    Q_PROPERTY(bool showFeedbackText READ showFeedbackText NOTIFY showFeedbackTextChanged)
    Q_PROPERTY(int tagCount READ tagCount CONSTANT)

public:
    explicit OrivexFeedbackViewModel(QObject* parent = nullptr);

    const FeedbackProperties& properties() const { return m_properties; }
    void setProperties(FeedbackProperties properties);
    QString feedbackText() const { return m_properties.feedbackText; }
    void setFeedbackText(const QString& text);
    QStringList selectedTagTexts() const;
    bool showFeedbackText() const { return m_showFeedbackText; }

    void setTag(OrivexFeedbackTag tag, bool isSelected);

    // QML: tags by display index (0 inaccurate ... 4 other).
    int tagCount() const { return static_cast<int>(allFeedbackTags().size()); }
    Q_INVOKABLE QString tagLabel(int index) const;
    Q_INVOKABLE QString tagText(int index) const;
    Q_INVOKABLE bool isTagSelected(int index) const;
    Q_INVOKABLE void setTagAt(int index, bool isSelected);

Q_SIGNALS:
    void propertiesChanged();
    void showFeedbackTextChanged();

private:
    FeedbackProperties m_properties;
    bool m_showFeedbackText = false;
};

} // namespace Orivex
