// The status rows' inputs: the service records as the message module's rows
// (Orivex.Messages) take them. Without that module there are no such rows and
// the values stay empty.

#include "container/ConversationUIContainerViewModel.h"

#ifdef ORIVEX_CONTAINER_MESSAGE_ROWS
#include "messages/StatusRows.h"
#endif

#include <algorithm>

namespace Orivex {

QVariant ConversationUIContainerViewModel::escalationValue() const {
#ifdef ORIVEX_CONTAINER_MESSAGE_ROWS
    if (m_currentEscalationStatus)
        return StatusRows::escalationValue(*m_currentEscalationStatus);
#endif
    return {};
}

QVariantList ConversationUIContainerViewModel::typingIndicatorValues() const {
    QVariantList values;
#ifdef ORIVEX_CONTAINER_MESSAGE_ROWS
    // A stable order (by participant id) so a line does not jump when another
    // typist comes or goes.
    QStringList ids = m_activeTypingIndicators.keys();
    std::sort(ids.begin(), ids.end());
    for (const QString& id : std::as_const(ids))
        values.append(StatusRows::typingValue(m_activeTypingIndicators.value(id)));
#endif
    return values;
}

QVariantMap ConversationUIContainerViewModel::systemMessageValue(const QString& id) const {
#ifdef ORIVEX_CONTAINER_MESSAGE_ROWS
    const auto it = m_storedSystemMessages.constFind(id);
    if (it != m_storedSystemMessages.cend())
        return StatusRows::systemMessageValue(*it);
#else
    Q_UNUSED(id);
#endif
    return {};
}

} // namespace Orivex
