#include "theme/OrivexPendingAction.h"

#include <QPointer>

namespace Orivex {

OrivexPendingAction* OrivexPendingAction::run(QCoro::Task<> task, QObject* parent) {
    auto* pending = new OrivexPendingAction(parent);
    drive(std::move(task), QPointer<OrivexPendingAction>(pending));
    return pending;
}

QCoro::Task<> OrivexPendingAction::drive(QCoro::Task<> task, QPointer<OrivexPendingAction> self) {
    try {
        co_await std::move(task);
    } catch (...) {
        // The action reports its own failures; the button only needs the end.
    }
    if (!self)
        co_return;
    self->m_done = true;
    Q_EMIT self->finished();
    self->deleteLater();
}

} // namespace Orivex
