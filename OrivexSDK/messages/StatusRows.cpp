/*
 * Turns service status records into plain variant maps, and turns the values in those maps into
 * localized texts, icon names, colour names and spoken labels for the status rows. The record
 * functions fix the keys and enum types that the accessibility functions later read back, so the
 * two sides must change together. Colour functions return a name, which systemColor resolves for
 * the light or dark look. The row functions keep no state between calls. PlatformFeedback is the
 * exception: its announcer and haptics hooks sit in process-wide slots shared by its instances,
 * and its calls emit a signal before they try the hook.
 */
#include "messages/StatusRows.h"

#include "core/OriVexLocalization.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace Orivex {

using namespace Qt::StringLiterals;
using namespace OrivexService;

namespace {

// Tests the stored type instead of converting, so an invalid variant (QML undefined), a null or a
// number such as 42 gives no value, where toString() would yield an empty string or "42". An empty
// string still counts as a value; callers that want it treated as absent check for that
// themselves.
std::optional<QString> textOf(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

// Returns a reference so that the setter can assign through it. The function-local static is
// created on first use, which keeps it independent of the initialization order of other globals,
// and it starts out null, meaning no hook is installed.
std::shared_ptr<OrivexAccessibilityAnnouncing>& announcerSlot() {
    static std::shared_ptr<OrivexAccessibilityAnnouncing> announcer;
    return announcer;
}

std::shared_ptr<OrivexHapticFeedback>& hapticsSlot() {
    static std::shared_ptr<OrivexHapticFeedback> haptics;
    return haptics;
}

} // namespace

StatusRows::StatusRows(QObject* parent)
    : QObject(parent) {}

// ---- records ---------------------------------------------------------------

QVariantMap StatusRows::escalationValue(const EscalationStatusMessage& message) {
    // The service enum is carried over by its number, here and in the other record functions, so
    // the StatusRow enums must list their cases in the same order as the service enums. Reordering
    // one side alone would silently show the wrong state.
    QVariantMap value{
        {u"id"_s, message.id},
        {u"state"_s, QVariant::fromValue(StatusRow::EscalationState(int(message.escalationState)))}};
    if (message.message)
        value.insert(u"message"_s, *message.message);
    if (message.queueInfo) {
        // The nested map is inserted even when both of its fields are absent, so the presence of
        // "queueInfo" says only that the record had queue information; readers must test the inner
        // keys.
        QVariantMap queue;
        if (message.queueInfo->position)
            queue.insert(u"position"_s, *message.queueInfo->position);
        if (message.queueInfo->estimatedWaitTime)
            queue.insert(u"estimatedWaitTime"_s, *message.queueInfo->estimatedWaitTime);
        value.insert(u"queueInfo"_s, queue);
    }
    if (message.agentInfo) {
        QVariantMap agent{{u"agentType"_s, message.agentInfo->agentType}};
        if (message.agentInfo->agentName)
            agent.insert(u"agentName"_s, *message.agentInfo->agentName);
        value.insert(u"agentInfo"_s, agent);
    }
    return value;
}

QVariantMap StatusRows::systemMessageValue(const SystemStatusMessage& message) {
    // The timestamp travels as a double because that is QML's number type. Milliseconds since 1970
    // stay far below 2^53, so present-day times lose no precision.
    return {{u"id"_s, message.id},
            {u"message"_s, message.message},
            {u"severity"_s, QVariant::fromValue(StatusRow::Severity(int(message.severity)))},
            {u"statusType"_s, QVariant::fromValue(StatusRow::SystemStatusType(int(message.statusType)))},
            {u"timestamp"_s, double(message.timestamp)}};
}

QVariantMap StatusRows::typingValue(const TypingIndicatorMessage& message) {
    QVariantMap value{{u"participantId"_s, message.participantId}, {u"isTyping"_s, message.isTyping}};
    if (message.participantName)
        value.insert(u"participantName"_s, *message.participantName);
    return value;
}

QVariantMap StatusRows::participantValue(const ParticipantMessage& message) {
    QVariantMap value{
        {u"id"_s, message.id},
        {u"participantRole"_s, QVariant::fromValue(StatusRow::ParticipantRole(int(message.participantRole)))},
        {u"timestamp"_s, double(message.timestamp)}};
    if (message.participantName)
        value.insert(u"participantName"_s, *message.participantName);
    return value;
}

// ---- escalation --------------------------------------------------------------

QString StatusRows::formattedWaitTime(double seconds) {
    // NaN and infinity are caught first, since they have no minute count to show; negative waits
    // fall under the same branch. Partial minutes are dropped: 59.9 s reads as less than one
    // minute, 119 s as one minute, and 150 s gives 2.5, shown as 2.
    if (!std::isfinite(seconds) || seconds < 60.0)
        return OriVexLocalization::localized(u"QX_WAIT_LESS_THAN_ONE_MINUTE"_s);
    // Clamped before the integer conversion: a huge wait must not overflow.
    const double minutes = std::min(std::trunc(seconds / 60.0), double(maxWaitMinutes));
    // The cast is exact here, because the value is already truncated and lies between 1 and
    // maxWaitMinutes.
    const auto whole = qint64(minutes);
    if (whole == 1)
        return OriVexLocalization::localized(u"QX_WAIT_ONE_MINUTE"_s);
    return OriVexLocalization::localizedStringWithFormat(u"QX_WAIT_MINUTES"_s, QVariantList{whole});
}

QString StatusRows::escalationStatusText(StatusRow::EscalationState state, const QVariant& agentName) {
    using S = StatusRow::EscalationState;
    // The name matters only to Assigned and Connected, which have one text with a name and one
    // without; the other states ignore it.
    const auto name = textOf(agentName);
    switch (state) {
    case S::Requested:
        return OriVexLocalization::localized(u"QX_ESCALATION_REQUESTED"_s);
    case S::Queued:
        return OriVexLocalization::localized(u"QX_ESCALATION_QUEUED"_s);
    case S::Assigned:
        return name ? OriVexLocalization::localizedStringWithFormat(u"QX_ESCALATION_ASSIGNED_TO"_s,
                                                                    QVariantList{*name})
                    : OriVexLocalization::localized(u"QX_ESCALATION_ASSIGNED"_s);
    case S::Connected:
        return name ? OriVexLocalization::localizedStringWithFormat(u"QX_ESCALATION_CONNECTED_TO"_s,
                                                                    QVariantList{*name})
                    : OriVexLocalization::localized(u"QX_ESCALATION_CONNECTED"_s);
    case S::Completed:
        return OriVexLocalization::localized(u"QX_ESCALATION_COMPLETED"_s);
    case S::Failed:
        return OriVexLocalization::localized(u"QX_ESCALATION_FAILED"_s);
    case S::Cancelled:
        return OriVexLocalization::localized(u"QX_ESCALATION_CANCELLED"_s);
    }
    // Reached only by a number outside the enum, which a cast from the service value could
    // produce; the row then gets an empty text.
    return {};
}

bool StatusRows::escalationIsActive(StatusRow::EscalationState state) {
    using S = StatusRow::EscalationState;
    // Active means still waiting for an agent: Connected no longer counts, nor do the three end
    // states Completed, Failed and Cancelled.
    return state == S::Requested || state == S::Queued || state == S::Assigned;
}

QString StatusRows::escalationSymbol(StatusRow::EscalationState state) {
    using S = StatusRow::EscalationState;
    switch (state) {
    case S::Requested:
        return u"utility/touch_action"_s;
    case S::Queued:
        return u"utility/clock"_s;
    case S::Assigned:
        return u"utility/adduser"_s;
    case S::Connected:
        return u"utility/people"_s;
    case S::Completed:
        return u"utility/success"_s;
    case S::Failed:
        return u"utility/warning"_s;
    case S::Cancelled:
        return u"utility/clear"_s;
    }
    return {};
}

QString StatusRows::escalationColorName(StatusRow::EscalationState state) {
    using S = StatusRow::EscalationState;
    switch (state) {
    case S::Connected:
        return u"green"_s;
    case S::Completed:
        return u"blue"_s;
    case S::Failed:
        return u"red"_s;
    case S::Cancelled:
        return u"gray"_s;
    // Covers the three states that escalationIsActive accepts, and also a value outside the enum.
    default:
        return u"orange"_s;
    }
}

QString StatusRows::escalationAccessibilityDescription(const QVariantMap& escalation) {
    // A map without "state" yields the enum's zero value, Requested, and a missing "agentInfo"
    // yields an empty map.
    const auto state = escalation.value(u"state"_s).value<StatusRow::EscalationState>();
    const QVariantMap agent = escalation.value(u"agentInfo"_s).toMap();
    // The description grows by appending, with no separator added here, so any spacing or
    // punctuation between the parts has to come from the localized strings. A missing agent or
    // name reaches escalationStatusText as an invalid variant and selects the text without a name.
    QString text = OriVexLocalization::localizedStringWithFormat(
        u"QX_ACCESSIBILITY_ESCALATION_STATUS"_s,
        QVariantList{escalationStatusText(
            state, escalation.contains(u"agentInfo"_s) ? agent.value(u"agentName"_s) : QVariant())});
    const QVariantMap queue = escalation.value(u"queueInfo"_s).toMap();
    // The inner keys are tested one by one because a queue may carry a position without a wait, or
    // the reverse; a missing number would otherwise be spoken as 0.
    if (queue.contains(u"position"_s))
        text += OriVexLocalization::localizedStringWithFormat(
            u"QX_ACCESSIBILITY_ESCALATION_POSITION"_s, QVariantList{queue.value(u"position"_s).toLongLong()});
    if (queue.contains(u"estimatedWaitTime"_s))
        text += OriVexLocalization::localizedStringWithFormat(
            u"QX_ACCESSIBILITY_ESCALATION_WAIT"_s,
            QVariantList{formattedWaitTime(queue.value(u"estimatedWaitTime"_s).toDouble())});
    return text;
}

QString StatusRows::agentTypeText(const QString& agentType) {
    // Splitting on a single space keeps empty parts, so joining restores the original spacing.
    // Each word is lowered before its first letter is raised: "LIVE human" becomes "Live Human".
    QStringList words = agentType.split(u' ');
    for (QString& word : words) {
        word = word.toLower();
        // Empty parts come from an empty type or from doubled, leading or trailing spaces, and
        // have no first character to write to.
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    }
    return OriVexLocalization::localizedStringWithFormat(u"QX_AGENT_TYPE"_s, QVariantList{words.join(u' ')});
}

// ---- system messages -----------------------------------------------------------

QString StatusRows::systemMessageSymbol(StatusRow::Severity severity, StatusRow::SystemStatusType type) {
    // Severity takes precedence over type: an Error about the queue shows utility/error, while an
    // Info about the queue goes on to the second switch and shows utility/groups.
    switch (severity) {
    case StatusRow::Severity::Warning:
        return u"utility/warning"_s;
    case StatusRow::Severity::Error:
        return u"utility/error"_s;
    case StatusRow::Severity::Success:
        return u"utility/success"_s;
    case StatusRow::Severity::Info:
        break;
    }
    switch (type) {
    case StatusRow::SystemStatusType::ConnectionStatus:
        return u"utility/wifi"_s;
    case StatusRow::SystemStatusType::ServiceAvailability:
        return u"utility/database"_s;
    case StatusRow::SystemStatusType::QueueStatus:
        return u"utility/groups"_s;
    case StatusRow::SystemStatusType::ConversationState:
        return u"utility/chat"_s;
    case StatusRow::SystemStatusType::SystemMessage:
        break;
    }
    // Left for Info messages of the general SystemMessage type, and for a type outside the enum.
    return u"utility/info"_s;
}

QString StatusRows::severityColorName(StatusRow::Severity severity) {
    switch (severity) {
    case StatusRow::Severity::Warning:
        return u"orange"_s;
    case StatusRow::Severity::Error:
        return u"red"_s;
    case StatusRow::Severity::Success:
        return u"green"_s;
    case StatusRow::Severity::Info:
        break;
    }
    return u"blue"_s;
}

QString StatusRows::shortTime(double millisecondsSince1970) {
    if (!std::isfinite(millisecondsSince1970))
        return {};
    const auto when = QDateTime::fromMSecsSinceEpoch(qint64(std::round(millisecondsSince1970))).toLocalTime();
    // The short style without seconds (some locales' short format has them).
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // Handles both common separators: "HH:mm:ss" becomes "HH:mm", "HH.mm.ss" becomes "HH.mm", and
    // "h:mm:ss AP" keeps its AM/PM marker.
    format.remove(u":ss"_s).remove(u".ss"_s);
    return QLocale().toString(when.time(), format);
}

QString StatusRows::systemMessageAccessibilityLabel(const QString& text, double timestamp, bool showTimestamp,
                                                    bool isDismissible) {
    // The optional parts are appended in spoken order, message, time, then the dismiss hint, again
    // without a separator of their own.
    QString label = OriVexLocalization::localizedStringWithFormat(u"QX_ACCESSIBILITY_SYSTEM_MESSAGE"_s,
                                                                  QVariantList{text});
    if (showTimestamp)
        label += OriVexLocalization::localizedStringWithFormat(u"QX_ACCESSIBILITY_SYSTEM_MESSAGE_TIME"_s,
                                                               QVariantList{shortTime(timestamp)});
    if (isDismissible)
        label += OriVexLocalization::localized(u"QX_ACCESSIBILITY_SYSTEM_MESSAGE_DISMISSIBLE"_s);
    return label;
}

// ---- typing ----------------------------------------------------------------------

QString StatusRows::typingText(const QVariant& participantName) {
    const auto name = textOf(participantName);
    // An empty name is treated like a missing one, so the text never starts with a blank where the
    // name belongs.
    if (name && !name->isEmpty())
        return OriVexLocalization::localizedStringWithFormat(u"QX_IS_TYPING"_s, QVariantList{*name});
    return OriVexLocalization::localized(u"QX_SOMEONE_IS_TYPING"_s);
}

QString StatusRows::typingAccessibilityLabel(const QVariantList& indicators) {
    // Only a single indicator is announced by name. Any other size, an empty list included, goes
    // into the counted text, so a caller with nobody typing should not ask for a label.
    if (indicators.size() == 1)
        return typingText(indicators.at(0).toMap().value(u"participantName"_s));
    return OriVexLocalization::localizedStringWithFormat(u"QX_PEOPLE_ARE_TYPING"_s,
                                                         QVariantList{indicators.size()});
}

// ---- participants ------------------------------------------------------------------

QString StatusRows::participantDisplayName(StatusRow::ParticipantRole role, const QVariant& name) {
    const auto given = textOf(name);
    // A given name wins over the role; the role texts are only the fallback for a missing or empty
    // name.
    if (given && !given->isEmpty())
        return *given;
    switch (role) {
    case StatusRow::ParticipantRole::EndUser:
        return OriVexLocalization::localized(u"QX_PARTICIPANT_USER"_s);
    case StatusRow::ParticipantRole::Agent:
        return OriVexLocalization::localized(u"QX_PARTICIPANT_AGENT"_s);
    case StatusRow::ParticipantRole::System:
        return OriVexLocalization::localized(u"QX_PARTICIPANT_SYSTEM"_s);
    case StatusRow::ParticipantRole::Chatbot:
        return OriVexLocalization::localized(u"QX_PARTICIPANT_BOT"_s);
    case StatusRow::ParticipantRole::Router:
        return OriVexLocalization::localized(u"QX_PARTICIPANT_ROUTER"_s);
    case StatusRow::ParticipantRole::Supervisor:
        return OriVexLocalization::localized(u"QX_PARTICIPANT_SUPERVISOR"_s);
    }
    // A role outside the enum is named like an end user, and participantColorName falls back to
    // the end user's blue in the same way.
    return OriVexLocalization::localized(u"QX_PARTICIPANT_USER"_s);
}

QString StatusRows::participantStatusText(StatusRow::ParticipantRole role, const QVariant& name,
                                          StatusRow::ParticipantAction action) {
    const QString display = participantDisplayName(role, name);
    switch (action) {
    case StatusRow::ParticipantAction::Joined:
        return OriVexLocalization::localizedStringWithFormat(u"QX_PARTICIPANT_JOINED"_s,
                                                             QVariantList{display});
    case StatusRow::ParticipantAction::Left:
        return OriVexLocalization::localizedStringWithFormat(u"QX_PARTICIPANT_LEFT"_s, QVariantList{display});
    case StatusRow::ParticipantAction::Status:
        // Status reports no event, so the display name stands alone without a joined or left
        // phrase.
        break;
    }
    return display;
}

QString StatusRows::participantRoleWord(StatusRow::ParticipantRole role) {
    switch (role) {
    case StatusRow::ParticipantRole::Agent:
        return OriVexLocalization::localized(u"QX_PARTICIPANT_SUPPORT_AGENT"_s);
    case StatusRow::ParticipantRole::Chatbot:
        return OriVexLocalization::localized(u"QX_PARTICIPANT_BOT"_s);
    // Passing an invalid variant forces participantDisplayName into its role fallback, so these
    // roles share one set of words with unnamed participants. Agent has its own case because its
    // spoken word differs from that fallback.
    default:
        return participantDisplayName(role, QVariant());
    }
}

QString StatusRows::participantSymbol(StatusRow::ParticipantRole role) {
    switch (role) {
    case StatusRow::ParticipantRole::EndUser:
        return u"utility/user"_s;
    case StatusRow::ParticipantRole::System:
        return u"utility/settings"_s;
    case StatusRow::ParticipantRole::Chatbot:
        return u"utility/magicwand"_s;
    // Agent, Router and Supervisor share this symbol; only their colours tell them apart.
    default:
        return u"utility/identity"_s;
    }
}

QString StatusRows::participantColorName(StatusRow::ParticipantRole role) {
    switch (role) {
    case StatusRow::ParticipantRole::EndUser:
        return u"blue"_s;
    case StatusRow::ParticipantRole::Agent:
        return u"green"_s;
    case StatusRow::ParticipantRole::System:
        return u"orange"_s;
    case StatusRow::ParticipantRole::Chatbot:
        return u"purple"_s;
    case StatusRow::ParticipantRole::Router:
        return u"yellow"_s;
    case StatusRow::ParticipantRole::Supervisor:
        return u"red"_s;
    }
    return u"blue"_s;
}

QString StatusRows::participantAccessibilityLabel(const QVariantMap& participant,
                                                  StatusRow::ParticipantAction action, bool showTimestamp) {
    const auto role = participant.value(u"participantRole"_s).value<StatusRow::ParticipantRole>();
    // The role word comes first so that a listener knows who a named participant is. For an agent
    // called "Sam" who joined, the label is the support agent word, ": ", then the joined text
    // with "Sam" inserted.
    QString label = participantRoleWord(role) + u": "_s +
                    participantStatusText(role, participant.value(u"participantName"_s), action);
    if (showTimestamp)
        label += u" at "_s + shortTime(participant.value(u"timestamp"_s).toDouble());
    return label;
}

QColor StatusRows::systemColor(const QString& name, bool dark) {
    // Built once, on the first call. Each pair holds the light colour first and the dark one
    // second. The two "secondary" entries carry an alpha of 0x99, 153 of 255 or 60 percent, so
    // they blend with whatever lies behind them.
    static const QHash<QString, std::pair<QColor, QColor>> colors = {
        {u"orange"_s, {QColor(0xFF, 0x95, 0x00), QColor(0xFF, 0x9F, 0x0A)}},
        {u"green"_s, {QColor(0x34, 0xC7, 0x59), QColor(0x30, 0xD1, 0x58)}},
        {u"blue"_s, {QColor(0x00, 0x7A, 0xFF), QColor(0x0A, 0x84, 0xFF)}},
        {u"red"_s, {QColor(0xFF, 0x3B, 0x30), QColor(0xFF, 0x45, 0x3A)}},
        {u"gray"_s, {QColor(0x8E, 0x8E, 0x93), QColor(0x8E, 0x8E, 0x93)}},
        {u"purple"_s, {QColor(0xAF, 0x52, 0xDE), QColor(0xBF, 0x5A, 0xF2)}},
        {u"yellow"_s, {QColor(0xFF, 0xCC, 0x00), QColor(0xFF, 0xD6, 0x0A)}},
        {u"primary"_s, {QColor(0, 0, 0), QColor(0xFF, 0xFF, 0xFF)}},
        {u"secondary"_s, {QColor(0x3C, 0x3C, 0x43, 0x99), QColor(0xEB, 0xEB, 0xF5, 0x99)}},
        {u"secondaryBackground"_s, {QColor(0xF2, 0xF2, 0xF7), QColor(0x1C, 0x1C, 0x1E)}},
        {u"tertiaryBackground"_s, {QColor(0xFF, 0xFF, 0xFF), QColor(0x2C, 0x2C, 0x2E)}},
    };
    const auto it = colors.constFind(name);
    // An unknown name gets the same colours as "primary", black on light and white on dark, so a
    // misspelt name shows up as plain text colour and not as an invalid colour.
    if (it == colors.constEnd())
        return dark ? QColor(0xFF, 0xFF, 0xFF) : QColor(0, 0, 0);
    return dark ? it->second : it->first;
}

// ---- platform feedback ------------------------------------------------------------

OrivexAccessibilityAnnouncing::~OrivexAccessibilityAnnouncing() = default;
// The destructors are the only functions of the two hook interfaces that are not pure, and derived
// hooks call them on destruction, so they need a body.
OrivexHapticFeedback::~OrivexHapticFeedback() = default;

PlatformFeedback::PlatformFeedback(QObject* parent)
    : QObject(parent) {}

void PlatformFeedback::setAnnouncer(std::shared_ptr<OrivexAccessibilityAnnouncing> announcer) {
    // Replaces the hook for the whole process and drops this slot's share of the previous one.
    // Passing null uninstalls it.
    announcerSlot() = std::move(announcer);
}

void PlatformFeedback::setHaptics(std::shared_ptr<OrivexHapticFeedback> haptics) {
    hapticsSlot() = std::move(haptics);
}

bool PlatformFeedback::screenReaderRunning() const {
    const auto& announcer = announcerSlot();
    // Asks the hook on each read and caches nothing, so the answer follows the screen reader as it
    // starts or stops.
    return announcer && announcer->isScreenReaderRunning();
}

void PlatformFeedback::announce(const QString& text) {
    // Emitted before the hook is looked at, so listeners see the request even when no hook is
    // installed or no screen reader runs.
    Q_EMIT announcementRequested(text);
    // Copies the shared pointer, so the hook stays alive through the call even if the call itself
    // leads to setAnnouncer replacing it.
    if (const auto announcer = announcerSlot(); announcer && announcer->isScreenReaderRunning())
        announcer->announce(text);
}

void PlatformFeedback::impactMedium() {
    Q_EMIT impactRequested();
    // Holds its own share during the tap, as announce does, and does nothing when no haptics hook
    // is installed.
    if (const auto haptics = hapticsSlot())
        haptics->impactOccurred(OrivexHapticFeedback::ImpactStyle::Medium);
}

} // namespace Orivex
