// The status rows' inputs: the service records as the message module's rows
// (Orivex.Messages) take them.

#include "container/ConversationUIContainerViewModel.h"

#include "messages/StatusRows.h"

#include <algorithm>

namespace Orivex {

QVariant ConversationUIContainerViewModel::escalationValue() const {
    if (m_currentEscalationStatus)
        return StatusRows::escalationValue(*m_currentEscalationStatus);
    return {};
}

QVariantList ConversationUIContainerViewModel::typingIndicatorValues() const {
    QVariantList values;
    // A stable order (by participant id) so a line does not jump when another
    // typist comes or goes.
    QStringList ids = m_activeTypingIndicators.keys();
    std::sort(ids.begin(), ids.end());
    for (const QString& id : std::as_const(ids))
        values.append(StatusRows::typingValue(m_activeTypingIndicators.value(id)));
    return values;
}

QVariantMap ConversationUIContainerViewModel::systemMessageValue(const QString& id) const {
    const auto it = m_storedSystemMessages.constFind(id);
    if (it != m_storedSystemMessages.cend())
        return StatusRows::systemMessageValue(*it);
    return {};
}

} // namespace Orivex
