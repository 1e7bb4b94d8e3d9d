#pragma once

#include "core/Action.h"
#include "theme/OrivexActionButtonState.h"
#include "theme/OrivexPendingAction.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace Orivex {

// The state of one action button under an agent message, the one button type
// of the chat rows. Setters notify only on a real change (setting `action`
// always counts as one). A tap runs `action` once (taps while it runs or while
// the button is disabled are ignored) and, once it has finished, marks the
// button tapped, after which it shows `selectedTitle`. A run during which the
// button was marked untapped (its send failed) leaves it untapped. UI thread
// only.
class OrivexButtonViewModel : public Orivex::OrivexActionButtonState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the message view model")
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle WRITE setSelectedTitle NOTIFY selectedTitleChanged)
    Q_PROPERTY(QString actionTypeName READ actionTypeName NOTIFY actionTypeChanged)
    Q_PROPERTY(QString shownTitle READ shownTitle NOTIFY shownTitleChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    using ActionHandler = std::function<QCoro::Task<>()>;

    OrivexButtonViewModel(QUuid id, bool disabled, QString title, QString selectedTitle,
                          OrivexActionType actionType, bool isButtonTapped, bool dragInProgress,
                          ActionHandler action, QObject* parent = nullptr);

    // A button for `action` (never a copy action, which gets none): a fresh
    // id, the action's label as title, the localised "QX_SUBMITTED",
    // "QX_CONFIRMED" or "QX_CANCELED" (else the label) as selected title.
    static OrivexButtonViewModel* fromAction(const Action& action, ActionHandler handler,
                                             QObject* parent = nullptr);
    static QString selectedTitleFor(const Action& action);

    const QUuid& id() const { return m_id; }
    QString idText() const { return m_id.toString(QUuid::WithoutBraces); }
    const QString& title() const { return m_title; }
    void setTitle(const QString& value);
    const QString& selectedTitle() const { return m_selectedTitle; }
    void setSelectedTitle(const QString& value);
    OrivexActionType actionType() const { return m_actionType; }
    void setActionType(OrivexActionType value);
    QString actionTypeName() const { return rawValue(m_actionType); }
    // A run during which the button was marked untapped stays untapped.
    void setIsButtonTapped(bool value) override;
    const ActionHandler& action() const { return m_action; }
    void setAction(ActionHandler action);
    // `selectedTitle` once tapped (when it is not empty), else `title`.
    QString shownTitle() const;

    bool running() const { return m_running; }

    // Runs the action (when enabled and not running), then marks the button
    // tapped.
    QCoro::Task<> tapAndWait();
    // The same for a view, which waits for the returned object (owned by this
    // button, gone soon after it finishes).
    Q_INVOKABLE Orivex::OrivexPendingAction* tap();
    Q_INVOKABLE void tapButton() { tapAndWait(); }

Q_SIGNALS:
    void titleChanged();
    void selectedTitleChanged();
    void actionTypeChanged();
    void actionChanged();
    void shownTitleChanged();
    void runningChanged();

private:
    QUuid m_id;
    QString m_title;
    QString m_selectedTitle;
    OrivexActionType m_actionType;
    ActionHandler m_action;
    bool m_running = false;
    // The current or last run was undone (marked untapped while it ran).
    bool m_runUndone = false;
};

} // namespace Orivex
