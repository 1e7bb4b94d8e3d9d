#pragma once

#include <QFlags>
#include <QObject>

// The kit's enums that views read, in one meta-object namespace so that QML
// reads each by name: Orivex.<Enum>.<Key> after `import Orivex.Core` (see
// registerOrivexCoreQmlTypes()). Keys start with a capital letter, because
// QML cannot read lower-case keys; keys of different enums repeat, so QML
// reads them scoped only. Wire and log spellings come from the functions
// beside each enum's users (debugString, rawValue, ...), never from these
// keys.
namespace Orivex {
Q_NAMESPACE
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

// The parts of one message a change touched. A list model maps each part to
// the roles it shows.
enum class OrivexMessagePart {
    Text = 0x1,
    State = 0x2,
    Components = 0x4,
    Actions = 0x8,
    Properties = 0x10,
    // isUserMessage, isWelcomeMessage, shouldShowChatStatus.
    StatusFlags = 0x20,
};
Q_DECLARE_FLAGS(OrivexMessageChanges, OrivexMessagePart)
Q_FLAG_NS(OrivexMessageChanges)

// The kind of OrivexMessageState.
enum class OrivexMessageStateKind {
    ProgressIndicator,
    StreamingText,
    StreamingComponent,
    Initializing,
    Finished,
};
Q_ENUM_NS(OrivexMessageStateKind)

enum class OrivexConversationState {
    Initializing,
    Active,
    Error,
    Refreshing,
    Sending,
    Receiving,
    Ended,
};
Q_ENUM_NS(OrivexConversationState)

enum class OrivexAPIMode {
    AgentAPI,
    CorvaLinkAPI,
};
Q_ENUM_NS(OrivexAPIMode)

// Raw values (rawValue()) are the lower-case case names.
enum class OrivexActionType {
    EditFullRecord,
    EditRecord,
    Cancel,
    Confirm,
    Copy,
    Save,
    Submit,
    ViewAll,
    Navigate,
    PerformQuickAction,
};
Q_ENUM_NS(OrivexActionType)

// The conversation manager's turn status; drives its turn time-out. Log
// spelling: streamingStatusName().
enum class StreamingStatus {
    Ready,
    Processing,
    Receiving,
    Timeout,
};
Q_ENUM_NS(StreamingStatus)

// Wire texts: feedbackTagValueStrings().
enum class OrivexFeedbackTag {
    Inaccurate,
    Incomplete,
    Biased,
    Inappropriate,
    Other,
};
Q_ENUM_NS(OrivexFeedbackTag)

// The loading state of the record info, record link and e-mail view models.
enum class OrivexLoadingState {
    Loading,
    Error,
    Empty,
    Complete,
};
Q_ENUM_NS(OrivexLoadingState)

// What a record card offers to do with its record. Raw values: rawValue().
enum class OrivexRecordOption {
    View,
    Edit,
    EditFullRecord,
};
Q_ENUM_NS(OrivexRecordOption)

// Raw values: rawValue(OrivexAccessMode), the same as the keys.
enum class OrivexAccessMode { Create, Edit, View };
Q_ENUM_NS(OrivexAccessMode)

} // namespace Orivex

Q_DECLARE_OPERATORS_FOR_FLAGS(Orivex::OrivexMessageChanges)
