#pragma once

#include "forms/OrivexReadbackSink.h"
#include "messages/MessageRowServices.h"
#include "voice/OrivexReadback.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Orivex {

// A row's side of one message's read-back view model: the row writes its
// whole text and completes the message; the component views, through the
// row's form data, append their spoken pieces and record texts. Lives as a
// child of the read-back view model it forwards to. UI thread only.
class OrivexReadbackTextAppender : public Orivex::OrivexReadbackSink, public ReadbackTextAppendable {
    Q_OBJECT
    Q_PROPERTY(Orivex::OrivexReadbackViewModel* readbackViewModel READ readbackViewModel CONSTANT)
public:
    explicit OrivexReadbackTextAppender(OrivexReadbackViewModel* model);

    OrivexReadbackViewModel* readbackViewModel() const;

    void setMessageText(const QString& text) override;
    Q_INVOKABLE void completeMessage() override;
    // A piece is appended once; see OrivexReadbackViewModel::appendText.
    void appendText(const QString& text, bool isComplete) override;
    void appendRecordText(const QString& text, int recordIndex, int totalRecords) override;
    QObject* appenderObject() override { return this; }

private:
    OrivexReadbackViewModel* m_model;
};

// Hands the rows of one chat view the read-back models of that view's
// read-back container, one appender per message key. Once the container is
// gone it hands out nothing.
class OrivexReadbackAppenderFactory : public ReadbackTextAppenderFactory {
public:
    explicit OrivexReadbackAppenderFactory(OrivexReadbackContainerViewModel* container);

    ReadbackTextAppendable* readbackViewModel(const QString& messageId) override;

private:
    QPointer<OrivexReadbackContainerViewModel> m_container;
    QHash<QString, QPointer<OrivexReadbackTextAppender>> m_appenders;
};

} // namespace Orivex
