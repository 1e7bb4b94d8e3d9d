/*
 * Takes a chat button from the tap through its asynchronous action to the tapped state. A view's
 * tap() wraps the same coroutine that tapAndWait() gives to C++ callers. While the action runs, a
 * call that marks the button untapped is remembered in m_runUndone, and the mark that would follow
 * the run is then ignored until the next accepted tap. The shown title is derived from the tapped
 * flag and the two titles, so a change of one of them announces it too.
 */
#include "forms/OrivexButtonViewModel.h"

#include "core/OriVexLocalization.h"

#include <QPointer>

namespace Orivex {

OrivexButtonViewModel::OrivexButtonViewModel(QUuid id, bool disabled, QString title, QString selectedTitle,
                                             OrivexActionType actionType, bool isButtonTapped,
                                             bool dragInProgress, ActionHandler action, QObject* parent)
    : OrivexActionButtonState(disabled, isButtonTapped, dragInProgress, parent)
    , m_id(id)
    , m_title(std::move(title))
    , m_selectedTitle(std::move(selectedTitle))
    , m_actionType(actionType)
    , m_action(std::move(action)) {
    // The tapped flag lives in the base class, so its signal is forwarded here; without this a
    // view would keep the old title after a tap.
    connect(this, &OrivexActionButtonState::isButtonTappedChanged, this,
            &OrivexButtonViewModel::shownTitleChanged);
}

QString OrivexButtonViewModel::selectedTitleFor(const Action& action) {
    switch (action.actionType) {
    case OrivexActionType::Submit:
        return OriVexLocalization::localized(QStringLiteral("QX_SUBMITTED"));
    case OrivexActionType::Confirm:
        return OriVexLocalization::localized(QStringLiteral("QX_CONFIRMED"));
    case OrivexActionType::Cancel:
        return OriVexLocalization::localized(QStringLiteral("QX_CANCELED"));
    default:
        break;
    }
    return action.actionLabel;
}

OrivexButtonViewModel* OrivexButtonViewModel::fromAction(const Action& action, ActionHandler handler,
                                                         QObject* parent) {
    return new OrivexButtonViewModel(QUuid::createUuid(), false, action.actionLabel, selectedTitleFor(action),
                                     action.actionType, false, false, std::move(handler), parent);
}

void OrivexButtonViewModel::setTitle(const QString& value) {
    if (m_title == value)
        return;
    m_title = value;
    Q_EMIT titleChanged();
    Q_EMIT shownTitleChanged();
}

void OrivexButtonViewModel::setSelectedTitle(const QString& value) {
    if (m_selectedTitle == value)
        return;
    m_selectedTitle = value;
    Q_EMIT selectedTitleChanged();
    Q_EMIT shownTitleChanged();
}

void OrivexButtonViewModel::setActionType(OrivexActionType value) {
    if (m_actionType == value)
        return;
    m_actionType = value;
    Q_EMIT actionTypeChanged();
}

void OrivexButtonViewModel::setIsButtonTapped(bool value) {
    if (!value && m_running)
        m_runUndone = true;
    // A view marks the button tapped after the run it waited for; an undone
    // run stays untapped.
    if (value && m_runUndone)
        return;
    OrivexActionButtonState::setIsButtonTapped(value);
}

void OrivexButtonViewModel::setAction(ActionHandler action) {
    m_action = std::move(action);
    Q_EMIT actionChanged();
}

QString OrivexButtonViewModel::shownTitle() const {
    return isButtonTapped() && !m_selectedTitle.isEmpty() ? m_selectedTitle : m_title;
}

OrivexPendingAction* OrivexButtonViewModel::tap() {
    return OrivexPendingAction::run(tapAndWait(), this);
}

QCoro::Task<> OrivexButtonViewModel::tapAndWait() {
    // Nothing suspends between this check and setting m_running below, so a second tap during the
    // run ends here.
    if (disabled() || m_running)
        co_return;
    // The button can be destroyed while the action is awaited, so no member may be touched after
    // the wait until this pointer has been checked.
    QPointer<OrivexButtonViewModel> self(this);
    m_runUndone = false;
    if (m_action) {
        m_running = true;
        Q_EMIT runningChanged();
        // The local copy keeps the callable and its captures alive through the wait, even if
        // setAction() replaces m_action or the button is destroyed.
        const ActionHandler action = m_action;
        co_await action();
        if (!self)
            co_return;
        m_running = false;
        Q_EMIT runningChanged();
    }
    // Goes through the override, which drops the mark when the run was undone. Without an action
    // the button becomes tapped at once.
    setIsButtonTapped(true);
}

} // namespace Orivex
