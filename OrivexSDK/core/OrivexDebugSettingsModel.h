#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

namespace Orivex {

// The one process-wide set of debug and mock switches. Nothing is persisted:
// every launch starts from the defaults. Readers consult a switch at the
// moment of use and never cache it; the developer screen binds to the
// properties, and the conversation manager follows mockChunkedResponseChanged.
//
// The object lives on the thread of the application's event loop and its
// signals are emitted there when the setters are called there. Getters may be
// called from any thread: each value is read whole under a lock.
class OrivexDebugSettingsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString streamedMockName READ streamedMockName WRITE setStreamedMockName NOTIFY
                   streamedMockNameChanged)
    Q_PROPERTY(bool mockFollowUpActions READ mockFollowUpActions WRITE setMockFollowUpActions NOTIFY
                   mockFollowUpActionsChanged)
    Q_PROPERTY(QString mockFollowUpActionsName READ mockFollowUpActionsName WRITE setMockFollowUpActionsName
                   NOTIFY mockFollowUpActionsNameChanged)
    Q_PROPERTY(bool mockFollowUpActionsDelay READ mockFollowUpActionsDelay WRITE setMockFollowUpActionsDelay
                   NOTIFY mockFollowUpActionsDelayChanged)
    Q_PROPERTY(bool mockAllResponsesAreToxic READ mockAllResponsesAreToxic WRITE setMockAllResponsesAreToxic
                   NOTIFY mockAllResponsesAreToxicChanged)
    Q_PROPERTY(bool mockAllResponsesHaveCitations READ mockAllResponsesHaveCitations WRITE
                   setMockAllResponsesHaveCitations NOTIFY mockAllResponsesHaveCitationsChanged)
    Q_PROPERTY(
        bool mockTypeMapping READ mockTypeMapping WRITE setMockTypeMapping NOTIFY mockTypeMappingChanged)
    Q_PROPERTY(QString mockTypeName READ mockTypeName WRITE setMockTypeName NOTIFY mockTypeNameChanged)
    Q_PROPERTY(
        bool mockDataProvider READ mockDataProvider WRITE setMockDataProvider NOTIFY mockDataProviderChanged)
    Q_PROPERTY(bool simulateFollowUpActionsAPIFailure READ simulateFollowUpActionsAPIFailure WRITE
                   setSimulateFollowUpActionsAPIFailure NOTIFY simulateFollowUpActionsAPIFailureChanged)
    Q_PROPERTY(bool simulateTypeMappingAPIFailure READ simulateTypeMappingAPIFailure WRITE
                   setSimulateTypeMappingAPIFailure NOTIFY simulateTypeMappingAPIFailureChanged)
    Q_PROPERTY(bool simulateFeedbackAPIFailure READ simulateFeedbackAPIFailure WRITE
                   setSimulateFeedbackAPIFailure NOTIFY simulateFeedbackAPIFailureChanged)
    Q_PROPERTY(bool showErrors READ showErrors WRITE setShowErrors NOTIFY showErrorsChanged)
    Q_PROPERTY(bool mockChunkedResponse READ mockChunkedResponse WRITE setMockChunkedResponse NOTIFY
                   mockChunkedResponseChanged)
    Q_PROPERTY(
        bool mockQuickTimeout READ mockQuickTimeout WRITE setMockQuickTimeout NOTIFY mockQuickTimeoutChanged)
    Q_PROPERTY(bool readback READ readback WRITE setReadback NOTIFY readbackChanged)
    Q_PROPERTY(bool enableResponseSerialization READ enableResponseSerialization WRITE
                   setEnableResponseSerialization NOTIFY enableResponseSerializationChanged)
    Q_PROPERTY(QString documentsDirectoryPath READ documentsDirectoryPath WRITE setDocumentsDirectoryPath
                   NOTIFY documentsDirectoryPathChanged)

public:
    // Created on the first call, from any thread, exactly once; every call
    // returns the same object for the life of the process.
    static OrivexDebugSettingsModel& current();

    explicit OrivexDebugSettingsModel(QObject* parent = nullptr);

    // Puts every switch back to its launch value, emitting the usual change
    // signals; for developer tools and tests that share the process-wide model.
    void resetToDefaults();

    // Path of the user's documents directory, or the application data
    // directory where the platform has none.
    static QString defaultDocumentsDirectoryPath();

    QString streamedMockName() const;
    void setStreamedMockName(const QString& value);
    bool mockFollowUpActions() const;
    void setMockFollowUpActions(bool value);
    QString mockFollowUpActionsName() const;
    void setMockFollowUpActionsName(const QString& value);
    bool mockFollowUpActionsDelay() const;
    void setMockFollowUpActionsDelay(bool value);
    bool mockAllResponsesAreToxic() const;
    void setMockAllResponsesAreToxic(bool value);
    bool mockAllResponsesHaveCitations() const;
    void setMockAllResponsesHaveCitations(bool value);
    bool mockTypeMapping() const;
    void setMockTypeMapping(bool value);
    QString mockTypeName() const;
    void setMockTypeName(const QString& value);
    bool mockDataProvider() const;
    void setMockDataProvider(bool value);
    bool simulateFollowUpActionsAPIFailure() const;
    void setSimulateFollowUpActionsAPIFailure(bool value);
    bool simulateTypeMappingAPIFailure() const;
    void setSimulateTypeMappingAPIFailure(bool value);
    bool simulateFeedbackAPIFailure() const;
    void setSimulateFeedbackAPIFailure(bool value);
    bool showErrors() const;
    void setShowErrors(bool value);
    bool mockChunkedResponse() const;
    void setMockChunkedResponse(bool value);
    bool mockQuickTimeout() const;
    void setMockQuickTimeout(bool value);
    bool readback() const;
    void setReadback(bool value);
    bool enableResponseSerialization() const;
    void setEnableResponseSerialization(bool value);
    QString documentsDirectoryPath() const;
    void setDocumentsDirectoryPath(const QString& value);

Q_SIGNALS:
    void streamedMockNameChanged(const QString& value);
    void mockFollowUpActionsChanged(bool value);
    void mockFollowUpActionsNameChanged(const QString& value);
    void mockFollowUpActionsDelayChanged(bool value);
    void mockAllResponsesAreToxicChanged(bool value);
    void mockAllResponsesHaveCitationsChanged(bool value);
    void mockTypeMappingChanged(bool value);
    void mockTypeNameChanged(const QString& value);
    void mockDataProviderChanged(bool value);
    void simulateFollowUpActionsAPIFailureChanged(bool value);
    void simulateTypeMappingAPIFailureChanged(bool value);
    void simulateFeedbackAPIFailureChanged(bool value);
    void showErrorsChanged(bool value);
    void mockChunkedResponseChanged(bool value);
    void mockQuickTimeoutChanged(bool value);
    void readbackChanged(bool value);
    void enableResponseSerializationChanged(bool value);
    void documentsDirectoryPathChanged(const QString& value);

private:
    template <typename T, typename Signal> void assign(T& field, const T& value, Signal signal);

    mutable QMutex m_mutex;
    QString m_streamedMockName;
    bool m_mockFollowUpActions;
    QString m_mockFollowUpActionsName;
    bool m_mockFollowUpActionsDelay;
    bool m_mockAllResponsesAreToxic;
    bool m_mockAllResponsesHaveCitations;
    bool m_mockTypeMapping;
    QString m_mockTypeName;
    bool m_mockDataProvider;
    bool m_simulateFollowUpActionsAPIFailure;
    bool m_simulateTypeMappingAPIFailure;
    bool m_simulateFeedbackAPIFailure;
    bool m_showErrors;
    bool m_mockChunkedResponse;
    bool m_mockQuickTimeout;
    bool m_readback;
    bool m_enableResponseSerialization;
    QString m_documentsDirectoryPath;
};

} // namespace Orivex
