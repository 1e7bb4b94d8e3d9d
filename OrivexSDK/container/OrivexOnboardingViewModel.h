#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

// Whether the chat opens with the onboarding screen: on first use and again
// once the last acceptance is seven days or more away from now (in either
// direction). The acceptance time is kept in the kit's own settings file
// under "onboarding.last.accepted" (seconds since 2001-01-01 UTC).
class OrivexOnboardingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showOnboardingContent READ showOnboardingContent NOTIFY showOnboardingContentChanged)

public:
    static constexpr qint64 kOnboardingInterval = 604800;

    explicit OrivexOnboardingViewModel(QObject* parent = nullptr);
    // Writes `lastAccepted` first (absent removes the stored time).
    OrivexOnboardingViewModel(std::optional<double> lastAccepted, QObject* parent = nullptr);

    bool showOnboardingContent() const { return m_show; }
    std::optional<double> onboardingLastAccepted() const;
    Q_INVOKABLE void acceptOnboarding(const QDateTime& date = QDateTime::currentDateTimeUtc());
    // Forgets the stored acceptance (the debug screen's reset).
    Q_INVOKABLE static void resetOnboardingContent();

    // The settings file (tests point it elsewhere); empty restores the kit's.
    static void setStorageFile(const QString& path);
    static QString storageFile();

Q_SIGNALS:
    void showOnboardingContentChanged();

private:
    static void store(std::optional<double> value);
    void evaluate();

    bool m_show = false;
};

} // namespace Orivex
