#pragma once

#include <QObject>
#include <functional>

namespace Orivex {

// Runs a host callback when a QML signal without arguments fires; a child
// of the item it listens to.
class CallbackRelay : public QObject {
    Q_OBJECT

public:
    CallbackRelay(QObject* parent, std::function<void()> callback)
        : QObject(parent)
        , m_callback(std::move(callback)) {}

public Q_SLOTS:
    void run() {
        if (m_callback)
            m_callback();
    }

private:
    std::function<void()> m_callback;
};

} // namespace Orivex
