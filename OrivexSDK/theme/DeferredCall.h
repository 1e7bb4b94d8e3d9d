#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// Runs a piece of QML once the current event has been handled: schedule()
// asks for one `triggered` after control returns to the event loop; further
// schedule() calls before then join that one. Nothing is emitted once the
// object is gone. A typed stand-in for Qt.callLater, with the handler
// written as `onTriggered`.
class DeferredCall : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)

public:
    explicit DeferredCall(QObject* parent = nullptr)
        : QObject(parent) {}

    bool pending() const { return m_pending; }

    Q_INVOKABLE void schedule();

Q_SIGNALS:
    void triggered();
    void pendingChanged();

private:
    void fire();

    bool m_pending = false;
};

} // namespace Orivex
