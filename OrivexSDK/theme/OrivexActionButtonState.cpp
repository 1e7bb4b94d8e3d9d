/*
 * Changes the button's three flags and tells listeners about it; a repeated value returns early,
 * which also stops two bound sides from notifying each other endlessly.
 */
#include "theme/OrivexActionButtonState.h"

namespace Orivex {

void OrivexActionButtonState::setDisabled(bool value) {
    if (m_disabled == value)
        return;
    // Stored before the signal, so handlers read the new value.
    m_disabled = value;
    Q_EMIT disabledChanged();
}

void OrivexActionButtonState::setIsButtonTapped(bool value) {
    if (m_isButtonTapped == value)
        return;
    m_isButtonTapped = value;
    Q_EMIT isButtonTappedChanged();
}

void OrivexActionButtonState::setDragInProgress(bool value) {
    if (m_dragInProgress == value)
        return;
    m_dragInProgress = value;
    Q_EMIT dragInProgressChanged();
}

} // namespace Orivex
