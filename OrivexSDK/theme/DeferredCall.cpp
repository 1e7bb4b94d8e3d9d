#include "theme/DeferredCall.h"

namespace Orivex {

void DeferredCall::schedule() {
    if (m_pending)
        return;
    m_pending = true;
    Q_EMIT pendingChanged();
    // Queued on this object: dropped with it.
    QMetaObject::invokeMethod(this, &DeferredCall::fire, Qt::QueuedConnection);
}

void DeferredCall::fire() {
    m_pending = false;
    Q_EMIT pendingChanged();
    Q_EMIT triggered();
}

} // namespace Orivex
