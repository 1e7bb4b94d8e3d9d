#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orivex {

// What the action button (OrivexButton) shows and writes back: disabled,
// tapped (the caption switches to the selected title) and a drag in
// progress over it. Setters notify only on a real change. The chat rows'
// button view model extends it; a view or test without one makes it in QML.
class OrivexActionButtonState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool disabled READ disabled WRITE setDisabled NOTIFY disabledChanged)
    Q_PROPERTY(bool isButtonTapped READ isButtonTapped WRITE setIsButtonTapped NOTIFY isButtonTappedChanged)
    Q_PROPERTY(bool dragInProgress READ dragInProgress WRITE setDragInProgress NOTIFY dragInProgressChanged)

public:
    explicit OrivexActionButtonState(QObject* parent = nullptr)
        : QObject(parent) {}
    OrivexActionButtonState(bool disabled, bool isButtonTapped, bool dragInProgress,
                            QObject* parent = nullptr)
        : QObject(parent)
        , m_disabled(disabled)
        , m_isButtonTapped(isButtonTapped)
        , m_dragInProgress(dragInProgress) {}

    bool disabled() const { return m_disabled; }
    void setDisabled(bool value);
    bool isButtonTapped() const { return m_isButtonTapped; }
    // Virtual so a derived model can react to a change it did not make.
    virtual void setIsButtonTapped(bool value);
    bool dragInProgress() const { return m_dragInProgress; }
    void setDragInProgress(bool value);

Q_SIGNALS:
    void disabledChanged();
    void isButtonTappedChanged();
    void dragInProgressChanged();

private:
    bool m_disabled = false;
    bool m_isButtonTapped = false;
    bool m_dragInProgress = false;
};

} // namespace Orivex
