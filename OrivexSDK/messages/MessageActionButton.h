#pragma once

#include "core/Action.h"
#include "theme/OrivexPendingAction.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace Orivex {

// One action button of a chat row. `disabled` only goes from false to true
// through the row (an answered row), and back only when a send failed.
class MessageActionButton : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the message view model")
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString selectedTitle READ selectedTitle CONSTANT)
    Q_PROPERTY(QString actionType READ actionTypeName CONSTANT)
    Q_PROPERTY(bool disabled READ disabled WRITE setDisabled NOTIFY disabledChanged)
    Q_PROPERTY(bool isButtonTapped READ isButtonTapped NOTIFY isButtonTappedChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    using Handler = std::function<QCoro::Task<>()>;

    MessageActionButton(Action action, QString selectedTitle, Handler handler, QObject* parent = nullptr);

    const Action& action() const { return m_action; }
    QString idText() const { return m_id.toString(QUuid::WithoutBraces); }
    const QString& title() const { return m_action.actionLabel; }
    const QString& selectedTitle() const { return m_selectedTitle; }
    OrivexActionType actionType() const { return m_action.actionType; }
    QString actionTypeName() const { return rawValue(m_action.actionType); }
    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled);
    bool isButtonTapped() const { return m_isButtonTapped; }
    void setButtonTapped(bool tapped);
    bool running() const { return m_running; }

    // A tap: runs the handler once; taps while it runs or while the button is
    // disabled are ignored. The returned object (owned by this button, gone
    // soon after it finishes) tells the view when the handler has ended, so
    // the view ignores taps meanwhile too.
    Q_INVOKABLE Orivex::OrivexPendingAction* tap();
    QCoro::Task<> tapAndWait();

Q_SIGNALS:
    void disabledChanged();
    void isButtonTappedChanged();
    void runningChanged();

private:
    void setRunning(bool running);

    QUuid m_id = QUuid::createUuid();
    Action m_action;
    QString m_selectedTitle;
    Handler m_handler;
    bool m_disabled = false;
    bool m_isButtonTapped = false;
    bool m_running = false;
};

} // namespace Orivex
