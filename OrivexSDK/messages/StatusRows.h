#pragma once

#include "agentservice/ResponseMessages.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace Orivex {

// Kinds the public status rows take, as QML reads them.
namespace StatusRow {
Q_NAMESPACE
QML_ELEMENT

enum class EscalationState { Requested, Queued, Assigned, Connected, Failed, Cancelled, Completed };
Q_ENUM_NS(EscalationState)
enum class EscalationAction { Cancel, Refresh };
Q_ENUM_NS(EscalationAction)
enum class Severity { Info, Warning, Error, Success };
Q_ENUM_NS(Severity)
enum class SystemStatusType {
    ConnectionStatus,
    ServiceAvailability,
    QueueStatus,
    SystemMessage,
    ConversationState
};
Q_ENUM_NS(SystemStatusType)
enum class ParticipantRole { EndUser, Agent, System, Chatbot, Router, Supervisor };
Q_ENUM_NS(ParticipantRole)
enum class ParticipantAction { Joined, Left, Status };
Q_ENUM_NS(ParticipantAction)
} // namespace StatusRow

// The texts, symbols and colours of the public status rows (escalation,
// system message, typing, participants) and of the wait banner, computed
// here so that the rows stay declarative and the rules are tested without a
// window. Service and user strings are inserted as arguments, never used as
// a format. Stateless.
class StatusRows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit StatusRows(QObject* parent = nullptr);

    // ---- records as QML values ----------------------------------------------
    // Plain maps of the service records; absent fields are left out.
    static QVariantMap escalationValue(const OrivexService::EscalationStatusMessage& message);
    static QVariantMap systemMessageValue(const OrivexService::SystemStatusMessage& message);
    static QVariantMap typingValue(const OrivexService::TypingIndicatorMessage& message);
    static QVariantMap participantValue(const OrivexService::ParticipantMessage& message);

    // ---- escalation -----------------------------------------------------------
    // Minutes of a wait as "< 1 min", "1 min" or "<n> mins". A wait that is
    // not a finite number or is negative reads "< 1 min"; a wait beyond
    // maxWaitMinutes reads as that many minutes.
    Q_INVOKABLE static QString formattedWaitTime(double seconds);
    static constexpr qint64 maxWaitMinutes = 99999;
    // `agentName` is a string or undefined (no agent information or no name).
    Q_INVOKABLE static QString escalationStatusText(StatusRow::EscalationState state,
                                                    const QVariant& agentName);
    Q_INVOKABLE static bool escalationIsActive(StatusRow::EscalationState state);
    Q_INVOKABLE static QString escalationSymbol(StatusRow::EscalationState state);
    Q_INVOKABLE static QString escalationColorName(StatusRow::EscalationState state);
    // The spoken summary; `escalation` as made by escalationValue().
    Q_INVOKABLE static QString escalationAccessibilityDescription(const QVariantMap& escalation);
    // "Human" for "human", each word capitalised, followed by " Agent".
    Q_INVOKABLE static QString agentTypeText(const QString& agentType);

    // ---- system messages --------------------------------------------------
    Q_INVOKABLE static QString systemMessageSymbol(StatusRow::Severity severity,
                                                   StatusRow::SystemStatusType type);
    Q_INVOKABLE static QString severityColorName(StatusRow::Severity severity);
    // The time of milliseconds since 1970 in the locale's short time format.
    Q_INVOKABLE static QString shortTime(double millisecondsSince1970);
    Q_INVOKABLE static QString systemMessageAccessibilityLabel(const QString& text, double timestamp,
                                                               bool showTimestamp, bool isDismissible);

    // ---- typing -------------------------------------------------------------
    // "QX_IS_TYPING" with the name as its argument, "QX_SOMEONE_IS_TYPING"
    // for an absent or empty name.
    Q_INVOKABLE static QString typingText(const QVariant& participantName);
    Q_INVOKABLE static QString typingAccessibilityLabel(const QVariantList& indicators);

    // ---- participants -------------------------------------------------------
    Q_INVOKABLE static QString participantDisplayName(StatusRow::ParticipantRole role, const QVariant& name);
    Q_INVOKABLE static QString participantStatusText(StatusRow::ParticipantRole role, const QVariant& name,
                                                     StatusRow::ParticipantAction action);
    Q_INVOKABLE static QString participantRoleWord(StatusRow::ParticipantRole role);
    Q_INVOKABLE static QString participantSymbol(StatusRow::ParticipantRole role);
    Q_INVOKABLE static QString participantColorName(StatusRow::ParticipantRole role);
    Q_INVOKABLE static QString participantAccessibilityLabel(const QVariantMap& participant,
                                                             StatusRow::ParticipantAction action,
                                                             bool showTimestamp);

    // ---- platform colours -------------------------------------------------
    // The standard colours the public rows use ("orange", "green", "blue",
    // "red", "gray", "purple", "yellow", "primary", "secondary",
    // "secondaryBackground", "tertiaryBackground") in the light or dark look.
    Q_INVOKABLE static QColor systemColor(const QString& name, bool dark);
};

// Spoken announcements for screen readers. Qt 6.4 has no announcement API;
// the kit calls this hook where an announcement belongs, and a host that can
// speak installs its own.
class OrivexAccessibilityAnnouncing {
public:
    virtual ~OrivexAccessibilityAnnouncing();
    virtual bool isScreenReaderRunning() const = 0;
    virtual void announce(const QString& text) = 0;
};

// Haptic taps. Qt has no haptics; the default does nothing.
class OrivexHapticFeedback {
public:
    virtual ~OrivexHapticFeedback();
    enum class ImpactStyle { Light, Medium, Heavy };
    virtual void impactOccurred(ImpactStyle style) = 0;
};

// The kit's access to both hooks, for C++ and QML (singleton
// PlatformFeedback). Without installed hooks nothing is spoken or felt, and
// no screen reader counts as running.
class PlatformFeedback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool screenReaderRunning READ screenReaderRunning NOTIFY hooksChanged)

public:
    explicit PlatformFeedback(QObject* parent = nullptr);

    static void setAnnouncer(std::shared_ptr<OrivexAccessibilityAnnouncing> announcer);
    static void setHaptics(std::shared_ptr<OrivexHapticFeedback> haptics);

    bool screenReaderRunning() const;
    // Announces `text` when a screen reader runs.
    Q_INVOKABLE void announce(const QString& text);
    // A medium impact.
    Q_INVOKABLE void impactMedium();

Q_SIGNALS:
    void hooksChanged();
    // Every call, hook or not, so views can be checked.
    void announcementRequested(const QString& text);
    void impactRequested();
};

} // namespace Orivex
