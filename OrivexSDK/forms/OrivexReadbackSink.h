#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// Where the component views of one message hand their spoken text (through
// the row's form data, ChatMessageFormData::readbackTextAppender): a piece of
// text, and a record's text with its position among the records shown. The
// read-back of the chat rows derives from it; by itself it only reports each
// call as a signal (a QML host or a test listens to those).
class OrivexReadbackSink : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit OrivexReadbackSink(QObject* parent = nullptr)
        : QObject(parent) {}

    Q_INVOKABLE virtual void appendText(const QString& text, bool isComplete) {
        Q_EMIT textAppended(text, isComplete);
    }
    Q_INVOKABLE virtual void appendRecordText(const QString& text, int recordIndex, int totalRecords) {
        Q_EMIT recordTextAppended(text, recordIndex, totalRecords);
    }

Q_SIGNALS:
    void textAppended(const QString& text, bool isComplete);
    void recordTextAppended(const QString& text, int recordIndex, int totalRecords);
};

} // namespace Orivex
