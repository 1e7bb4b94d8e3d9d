/*
 * Decides whether the onboarding screen is due by comparing a stored acceptance time with the
 * clock. The settings file is the shared state: store() writes it, onboardingLastAccepted() reads
 * it back, and both open it afresh through storageFile(). evaluate() turns the stored time into
 * the cached flag that QML reads. It runs only on construction and on acceptance, so a live
 * object's flag doesn't change merely because time passes.
 */
#include "container/OrivexOnboardingViewModel.h"

#include <QDir>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Orivex {

namespace {

const QString kKey = u"onboarding.last.accepted"_s;
// Seconds between 1970-01-01 and 2001-01-01 (UTC).
constexpr double kReferenceOffset = 978307200.0;

QMutex& storageLock() {
    static QMutex lock;
    return lock;
}

// Returned by reference, so callers must hold storageLock() for as long as they use it.
QString& storagePath() {
    static QString path;
    return path;
}

} // namespace

void OrivexOnboardingViewModel::setStorageFile(const QString& path) {
    QMutexLocker locker(&storageLock());
    storagePath() = path;
}

QString OrivexOnboardingViewModel::storageFile() {
    QMutexLocker locker(&storageLock());
    if (!storagePath().isEmpty())
        return storagePath();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(u"orivex/orivex-sdk.ini"_s);
}

OrivexOnboardingViewModel::OrivexOnboardingViewModel(QObject* parent)
    : QObject(parent) {
    evaluate();
}

OrivexOnboardingViewModel::OrivexOnboardingViewModel(std::optional<double> lastAccepted, QObject* parent)
    : QObject(parent) {
    store(lastAccepted);
    evaluate();
}

std::optional<double> OrivexOnboardingViewModel::onboardingLastAccepted() const {
    QSettings settings(storageFile(), QSettings::IniFormat);
    const QVariant value = settings.value(kKey);
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    // A stored "nan" would parse as a number, and every comparison with it is false, which would
    // keep onboarding hidden; such values count as absent.
    if (!value.isValid() || !ok || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

void OrivexOnboardingViewModel::store(std::optional<double> value) {
    QSettings settings(storageFile(), QSettings::IniFormat);
    if (value)
        settings.setValue(kKey, *value);
    else
        settings.remove(kKey);
    settings.sync();
}

void OrivexOnboardingViewModel::acceptOnboarding(const QDateTime& date) {
    store(double(date.toMSecsSinceEpoch()) / 1000.0 - kReferenceOffset);
    evaluate();
}

void OrivexOnboardingViewModel::resetOnboardingContent() {
    // The constructor does the work: passing nullopt removes the key. Other live instances keep
    // their flag until they evaluate again.
    OrivexOnboardingViewModel throwaway(std::nullopt);
}

void OrivexOnboardingViewModel::evaluate() {
    const std::optional<double> stored = onboardingLastAccepted();
    bool show = true;
    if (stored) {
        const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kReferenceOffset;
        // Accepted six days ago gives 518400, below 604800, so it stays hidden; exactly seven days
        // shows it.
        show = std::abs(now - *stored) >= double(kOnboardingInterval);
    }
    if (m_show == show)
        return;
    m_show = show;
    Q_EMIT showOnboardingContentChanged();
}

} // namespace Orivex
