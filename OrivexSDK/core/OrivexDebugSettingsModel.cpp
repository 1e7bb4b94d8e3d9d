/*
 * Holds a set of debug switches behind one mutex and announces changes through signals. Every
 * getter copies its field under the lock, and every setter goes through assign(), which stores a
 * differing value under the lock and emits the matching signal after releasing it. current()
 * supplies the shared instance, while the public constructor can still make separate ones. The
 * launch values are written twice, in the constructor and in resetToDefaults(), and the two lists
 * have to stay equal.
 */
#include "core/OrivexDebugSettingsModel.h"

#include "core/QmlOwnership.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QThread>

namespace Orivex {

OrivexDebugSettingsModel& OrivexDebugSettingsModel::current() {
    // The object is held by pointer and never deleted, so it is not destroyed with the other
    // statics at exit and late callers still find it. If no application object exists at the first
    // call, the model stays on the calling thread.
    static OrivexDebugSettingsModel* const model = [] {
        auto* created = new OrivexDebugSettingsModel;
        // A first call from a worker thread must not tie the model to that
        // thread's lifetime.
        if (auto* app = QCoreApplication::instance(); app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        return created;
    }();
    return *model;
}

QString OrivexDebugSettingsModel::defaultDocumentsDirectoryPath() {
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Removes doubled separators and "." parts. Only this default is tidied; a path given to the
    // setter is not.
    return QDir::cleanPath(path);
}

// Fields are set directly rather than through the setters, so construction emits no signals. A new
// switch needs its launch value here and again in resetToDefaults().
OrivexDebugSettingsModel::OrivexDebugSettingsModel(QObject* parent)
    : QObject(parent)
    , m_streamedMockName(QStringLiteral("Message"))
    , m_mockFollowUpActions(false)
    , m_mockFollowUpActionsName(QStringLiteral("Copy"))
    , m_mockFollowUpActionsDelay(true)
    , m_mockAllResponsesAreToxic(false)
    , m_mockAllResponsesHaveCitations(false)
    , m_mockTypeMapping(false)
    , m_mockTypeName(QStringLiteral("EditText"))
    , m_mockDataProvider(false)
    , m_simulateFollowUpActionsAPIFailure(false)
    , m_simulateTypeMappingAPIFailure(false)
    , m_simulateFeedbackAPIFailure(false)
    , m_showErrors(false)
    , m_mockChunkedResponse(false)
    , m_mockQuickTimeout(false)
    , m_readback(false)
    , m_enableResponseSerialization(false)
    , m_documentsDirectoryPath(defaultDocumentsDirectoryPath()) {
    keepCppOwnership(this);
}

// Each setter locks on its own, so a reader on another thread may see some switches reset and
// others not yet. Only switches that differ from their default emit: if showErrors alone was
// turned on, the single signal is showErrorsChanged(false).
void OrivexDebugSettingsModel::resetToDefaults() {
    setStreamedMockName(QStringLiteral("Message"));
    setMockFollowUpActions(false);
    setMockFollowUpActionsName(QStringLiteral("Copy"));
    setMockFollowUpActionsDelay(true);
    setMockAllResponsesAreToxic(false);
    setMockAllResponsesHaveCitations(false);
    setMockTypeMapping(false);
    setMockTypeName(QStringLiteral("EditText"));
    setMockDataProvider(false);
    setSimulateFollowUpActionsAPIFailure(false);
    setSimulateTypeMappingAPIFailure(false);
    setSimulateFeedbackAPIFailure(false);
    setShowErrors(false);
    setMockChunkedResponse(false);
    setMockQuickTimeout(false);
    setReadback(false);
    setEnableResponseSerialization(false);
    setDocumentsDirectoryPath(defaultDocumentsDirectoryPath());
}

// Common path of all setters. `field` must be a member guarded by m_mutex and `signal` the change
// signal of that same property, since nothing here ties the two together. The template can be
// defined in this source file because its callers are all here.
template <typename T, typename Signal>
void OrivexDebugSettingsModel::assign(T& field, const T& value, Signal signal) {
    {
        QMutexLocker lock(&m_mutex);
        // Storing an equal value emits nothing, which also ends the loop when a slot or a two-way
        // binding writes the same value back.
        if (field == value)
            return;
        field = value;
    }
    // The inner scope has released the lock by now. The mutex is not recursive, so a directly
    // connected slot that calls a getter or setter would deadlock if the signal were emitted while
    // it was held.
    Q_EMIT(this->*signal)(value);
}

QString OrivexDebugSettingsModel::streamedMockName() const {
    QMutexLocker lock(&m_mutex);
    // The return value is copied before the lock is released, so the caller owns a string that a
    // later setter cannot change.
    return m_streamedMockName;
}

void OrivexDebugSettingsModel::setStreamedMockName(const QString& value) {
    assign(m_streamedMockName, value, &OrivexDebugSettingsModel::streamedMockNameChanged);
}

bool OrivexDebugSettingsModel::mockFollowUpActions() const {
    QMutexLocker lock(&m_mutex);
    return m_mockFollowUpActions;
}

void OrivexDebugSettingsModel::setMockFollowUpActions(bool value) {
    assign(m_mockFollowUpActions, value, &OrivexDebugSettingsModel::mockFollowUpActionsChanged);
}

QString OrivexDebugSettingsModel::mockFollowUpActionsName() const {
    QMutexLocker lock(&m_mutex);
    return m_mockFollowUpActionsName;
}

// Any text is accepted, including an empty one, and it is stored whether or not
// mockFollowUpActions is on.
void OrivexDebugSettingsModel::setMockFollowUpActionsName(const QString& value) {
    assign(m_mockFollowUpActionsName, value, &OrivexDebugSettingsModel::mockFollowUpActionsNameChanged);
}

bool OrivexDebugSettingsModel::mockFollowUpActionsDelay() const {
    QMutexLocker lock(&m_mutex);
    return m_mockFollowUpActionsDelay;
}

// The one Boolean switch that starts as true: on a fresh model, setting true emits nothing and
// setting false emits once.
void OrivexDebugSettingsModel::setMockFollowUpActionsDelay(bool value) {
    assign(m_mockFollowUpActionsDelay, value, &OrivexDebugSettingsModel::mockFollowUpActionsDelayChanged);
}

bool OrivexDebugSettingsModel::mockAllResponsesAreToxic() const {
    QMutexLocker lock(&m_mutex);
    return m_mockAllResponsesAreToxic;
}

void OrivexDebugSettingsModel::setMockAllResponsesAreToxic(bool value) {
    assign(m_mockAllResponsesAreToxic, value, &OrivexDebugSettingsModel::mockAllResponsesAreToxicChanged);
}

bool OrivexDebugSettingsModel::mockAllResponsesHaveCitations() const {
    QMutexLocker lock(&m_mutex);
    return m_mockAllResponsesHaveCitations;
}

void OrivexDebugSettingsModel::setMockAllResponsesHaveCitations(bool value) {
    assign(m_mockAllResponsesHaveCitations, value,
           &OrivexDebugSettingsModel::mockAllResponsesHaveCitationsChanged);
}

bool OrivexDebugSettingsModel::mockTypeMapping() const {
    QMutexLocker lock(&m_mutex);
    return m_mockTypeMapping;
}

void OrivexDebugSettingsModel::setMockTypeMapping(bool value) {
    assign(m_mockTypeMapping, value, &OrivexDebugSettingsModel::mockTypeMappingChanged);
}

QString OrivexDebugSettingsModel::mockTypeName() const {
    QMutexLocker lock(&m_mutex);
    return m_mockTypeName;
}

void OrivexDebugSettingsModel::setMockTypeName(const QString& value) {
    assign(m_mockTypeName, value, &OrivexDebugSettingsModel::mockTypeNameChanged);
}

bool OrivexDebugSettingsModel::mockDataProvider() const {
    QMutexLocker lock(&m_mutex);
    return m_mockDataProvider;
}

void OrivexDebugSettingsModel::setMockDataProvider(bool value) {
    assign(m_mockDataProvider, value, &OrivexDebugSettingsModel::mockDataProviderChanged);
}

bool OrivexDebugSettingsModel::simulateFollowUpActionsAPIFailure() const {
    QMutexLocker lock(&m_mutex);
    return m_simulateFollowUpActionsAPIFailure;
}

// The three simulated failures are independent fields, so they can be on in any combination and
// setting one leaves the others as they were.
void OrivexDebugSettingsModel::setSimulateFollowUpActionsAPIFailure(bool value) {
    assign(m_simulateFollowUpActionsAPIFailure, value,
           &OrivexDebugSettingsModel::simulateFollowUpActionsAPIFailureChanged);
}

bool OrivexDebugSettingsModel::simulateTypeMappingAPIFailure() const {
    QMutexLocker lock(&m_mutex);
    return m_simulateTypeMappingAPIFailure;
}

void OrivexDebugSettingsModel::setSimulateTypeMappingAPIFailure(bool value) {
    assign(m_simulateTypeMappingAPIFailure, value,
           &OrivexDebugSettingsModel::simulateTypeMappingAPIFailureChanged);
}

bool OrivexDebugSettingsModel::simulateFeedbackAPIFailure() const {
    QMutexLocker lock(&m_mutex);
    return m_simulateFeedbackAPIFailure;
}

void OrivexDebugSettingsModel::setSimulateFeedbackAPIFailure(bool value) {
    assign(m_simulateFeedbackAPIFailure, value, &OrivexDebugSettingsModel::simulateFeedbackAPIFailureChanged);
}

bool OrivexDebugSettingsModel::showErrors() const {
    QMutexLocker lock(&m_mutex);
    return m_showErrors;
}

void OrivexDebugSettingsModel::setShowErrors(bool value) {
    assign(m_showErrors, value, &OrivexDebugSettingsModel::showErrorsChanged);
}

bool OrivexDebugSettingsModel::mockChunkedResponse() const {
    QMutexLocker lock(&m_mutex);
    return m_mockChunkedResponse;
}

// A directly connected slot that reads mockChunkedResponse() already gets the new value, because
// the field is written before the signal goes out.
void OrivexDebugSettingsModel::setMockChunkedResponse(bool value) {
    assign(m_mockChunkedResponse, value, &OrivexDebugSettingsModel::mockChunkedResponseChanged);
}

bool OrivexDebugSettingsModel::mockQuickTimeout() const {
    QMutexLocker lock(&m_mutex);
    return m_mockQuickTimeout;
}

void OrivexDebugSettingsModel::setMockQuickTimeout(bool value) {
    assign(m_mockQuickTimeout, value, &OrivexDebugSettingsModel::mockQuickTimeoutChanged);
}

bool OrivexDebugSettingsModel::readback() const {
    QMutexLocker lock(&m_mutex);
    return m_readback;
}

void OrivexDebugSettingsModel::setReadback(bool value) {
    assign(m_readback, value, &OrivexDebugSettingsModel::readbackChanged);
}

bool OrivexDebugSettingsModel::enableResponseSerialization() const {
    QMutexLocker lock(&m_mutex);
    return m_enableResponseSerialization;
}

void OrivexDebugSettingsModel::setEnableResponseSerialization(bool value) {
    assign(m_enableResponseSerialization, value,
           &OrivexDebugSettingsModel::enableResponseSerializationChanged);
}

QString OrivexDebugSettingsModel::documentsDirectoryPath() const {
    QMutexLocker lock(&m_mutex);
    return m_documentsDirectoryPath;
}

// The path is stored as given, without tidying or a check that it exists. Comparison is by text,
// so "/tmp/docs" followed by "/tmp/docs/" counts as a change and emits again.
void OrivexDebugSettingsModel::setDocumentsDirectoryPath(const QString& value) {
    assign(m_documentsDirectoryPath, value, &OrivexDebugSettingsModel::documentsDirectoryPathChanged);
}

} // namespace Orivex
