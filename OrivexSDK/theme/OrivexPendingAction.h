#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// Lets QML wait for a C++ coroutine: a view model's Q_INVOKABLE starts its
// task through run() and returns the object; `finished` is emitted once the
// task has ended (successfully or not) and `done` turns true. The object
// deletes itself later after finishing, so QML must not keep it. The action
// button (OrivexButton) waits for it before marking the button tapped.
class OrivexPendingAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Returned by view-model calls")
    Q_PROPERTY(bool done READ done NOTIFY finished)

public:
    static OrivexPendingAction* run(QCoro::Task<> task, QObject* parent = nullptr);

    bool done() const { return m_done; }

Q_SIGNALS:
    void finished();

private:
    explicit OrivexPendingAction(QObject* parent)
        : QObject(parent) {}
    static QCoro::Task<> drive(QCoro::Task<> task, QPointer<OrivexPendingAction> self);

    bool m_done = false;
};

} // namespace Orivex
