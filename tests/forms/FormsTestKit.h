#pragma once

#include "agentservice/SourceTypeMessage.h"
#include "agentservice/ZorbForm.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <chrono>

// Holds a submit hook open until the test releases it. A waiter sleeps on a
// single-shot timer armed far in the future; release() re-arms it to fire at
// the next turn of the event loop.
class SubmitGate {
public:
    int started = 0;
    int finished = 0;

    SubmitGate() { m_timer.setSingleShot(true); }

    QCoro::Task<> wait() {
        ++started;
        m_timer.start(std::chrono::hours(24));
        co_await &m_timer;
        ++finished;
    }
    void release() { m_timer.start(0); }

private:
    QTimer m_timer;
};

Q_DECLARE_METATYPE(OrivexService::ZorbFormFieldType)

inline OrivexService::SourceTypeMessage entryAt(const QVariantMap& data, const QString& key) {
    return data.value(key).value<OrivexService::SourceTypeMessage>();
}

inline OrivexService::ZorbFormField makeField(const QString& name, OrivexService::ZorbFormFieldType type,
                                              int order = 0, bool required = false) {
    OrivexService::ZorbFormField field;
    field.identifier = name + QStringLiteral("-id");
    field.name = name;
    field.label = name;
    field.type = type;
    field.order = order;
    field.isRequired = required;
    return field;
}
