/*
 * Implements the value behaviour of chat messages: comparison, hashing, text forms, tree
 * flattening and the errors that go with them. Equality is the base the rest leans on: the hashes
 * must agree with it, and changedParts uses it to reduce two messages to a set of part flags.
 * Component trees are walked with an explicit stack of pointers into the caller's data, so those
 * trees must stay unmodified during a walk. The error classes turn a case into text through
 * switches that have to grow along with their enums.
 */
#include "core/OrivexMessage.h"

#include <QDateTime>

namespace Orivex {

qint64 nowMilliseconds() {
    return QDateTime::currentMSecsSinceEpoch();
}

OrivexMessageState OrivexMessageState::progressIndicator(QString text) {
    OrivexMessageState state;
    state.kind = Kind::ProgressIndicator;
    state.text = std::move(text);
    return state;
}

OrivexMessageState OrivexMessageState::streamingText(qint64 offset) {
    OrivexMessageState state;
    state.kind = Kind::StreamingText;
    state.offset = offset;
    return state;
}

OrivexMessageState OrivexMessageState::streamingComponent(qint64 offset) {
    OrivexMessageState state;
    state.kind = Kind::StreamingComponent;
    state.offset = offset;
    return state;
}

OrivexMessageState OrivexMessageState::initializing() {
    // The member defaults already describe this state: kind Initializing, empty text, offset 0.
    return OrivexMessageState{};
}

OrivexMessageState OrivexMessageState::finished() {
    OrivexMessageState state;
    state.kind = Kind::Finished;
    return state;
}

bool operator==(const OrivexMessageState& a, const OrivexMessageState& b) {
    // Once the kinds are known to match, switching on one side is enough to choose the payload to
    // compare.
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case OrivexMessageState::Kind::ProgressIndicator:
        return a.text == b.text;
    case OrivexMessageState::Kind::StreamingText:
    case OrivexMessageState::Kind::StreamingComponent:
        return a.offset == b.offset;
    case OrivexMessageState::Kind::Initializing:
    case OrivexMessageState::Kind::Finished:
        return true;
    }
    return false;
}

// Must stay in step with operator==: each kind hashes just the payload that equality looks at, so
// equal states get equal hashes. The case number tells apart kinds with the same payload, such as
// streamingText(5) and streamingComponent(5).
size_t qHash(const OrivexMessageState& state, size_t seed) noexcept {
    switch (state.kind) {
    case OrivexMessageState::Kind::Initializing:
        return qHashMulti(seed, 0);
    case OrivexMessageState::Kind::ProgressIndicator:
        return qHashMulti(seed, 1, state.text);
    case OrivexMessageState::Kind::StreamingText:
        return qHashMulti(seed, 2, state.offset);
    case OrivexMessageState::Kind::StreamingComponent:
        return qHashMulti(seed, 3, state.offset);
    case OrivexMessageState::Kind::Finished:
        return qHashMulti(seed, 4);
    }
    return seed;
}

QString debugString(const OrivexMessageState& state) {
    switch (state.kind) {
    case OrivexMessageState::Kind::ProgressIndicator:
        return QStringLiteral("progressIndicator(%1)").arg(state.text);
    case OrivexMessageState::Kind::StreamingText:
        return QStringLiteral("streamingText(%1)").arg(state.offset);
    case OrivexMessageState::Kind::StreamingComponent:
        return QStringLiteral("streamingComponent(%1)").arg(state.offset);
    case OrivexMessageState::Kind::Initializing:
        return QStringLiteral("initializing");
    case OrivexMessageState::Kind::Finished:
        return QStringLiteral("finished");
    }
    return {};
}

QDebug operator<<(QDebug debug, const OrivexMessageState& state) {
    // Restores the stream's settings on return, so noquote does not leak into whatever the caller
    // prints next.
    QDebugStateSaver saver(debug);
    debug.noquote() << debugString(state);
    return debug;
}

namespace {

// Iterative pre-order walk: component trees may come from outside data, so
// depth must not translate into native stack depth.
void appendDefinitions(const OrivexComponent& root, QStringList& out) {
    // Holds pointers and not copies, which avoids duplicating whole subtrees at each step.
    QList<const OrivexComponent*> stack{&root};
    while (!stack.isEmpty()) {
        const OrivexComponent* current = stack.takeLast();
        out.append(current->definition);
        // Children are pushed last to first because the stack pops from the end. For R with
        // children A and B, where A has child A1, the result is R, A, A1, B.
        for (auto it = current->subComponents.crbegin(); it != current->subComponents.crend(); ++it)
            stack.append(&*it);
    }
}

} // namespace

QStringList OrivexComponent::definitions() const {
    QStringList result;
    appendDefinitions(*this, result);
    return result;
}

QStringList OrivexMessage::definitions() const {
    QStringList result;
    // Each tree appends to the same list, so one component's definitions are complete before the
    // next one's begin.
    for (const auto& component : components)
        appendDefinitions(component, result);
    return result;
}

bool operator==(const OrivexComponent& a, const OrivexComponent& b) {
    // Pairs of nodes at the same position wait here. The order in which they are taken does not
    // affect the result, since one mismatch anywhere settles it.
    QList<std::pair<const OrivexComponent*, const OrivexComponent*>> pending{{&a, &b}};
    while (!pending.isEmpty()) {
        const auto [left, right] = pending.takeLast();
        // The child counts are compared before the loop below, which indexes both lists by the
        // left one's size; without that check a shorter right list would be read out of range.
        if (left->id != right->id || left->definition != right->definition ||
            left->subComponents.size() != right->subComponents.size() ||
            left->properties != right->properties)
            return false;
        // Children are matched by index, so the same sub-components in a different order make the
        // trees unequal.
        for (qsizetype i = 0; i < left->subComponents.size(); ++i)
            pending.append(std::pair{&left->subComponents.at(i), &right->subComponents.at(i)});
    }
    return true;
}

OrivexMessageChanges changedParts(const OrivexMessage& before, const OrivexMessage& after) {
    OrivexMessageChanges changes;
    // The text is optional, so an absent text and a present but empty one count as a change.
    if (before.message != after.message)
        changes |= OrivexMessagePart::Text;
    if (before.state != after.state)
        changes |= OrivexMessagePart::State;
    // Compares full component trees, so a changed property deep inside a sub-component also raises
    // this flag.
    if (before.components != after.components)
        changes |= OrivexMessagePart::Components;
    if (before.actions != after.actions)
        changes |= OrivexMessagePart::Actions;
    if (before.properties != after.properties)
        changes |= OrivexMessagePart::Properties;
    // Three booleans share one flag; a caller that needs to know which of them changed has to
    // compare the messages itself.
    if (before.isUserMessage != after.isUserMessage || before.isWelcomeMessage != after.isWelcomeMessage ||
        before.shouldShowChatStatus != after.shouldShowChatStatus)
        changes |= OrivexMessagePart::StatusFlags;
    return changes;
}

QString debugString(OrivexConversationState state) {
    switch (state) {
    case OrivexConversationState::Initializing:
        return QStringLiteral("initializing");
    case OrivexConversationState::Active:
        return QStringLiteral("active");
    case OrivexConversationState::Error:
        return QStringLiteral("error");
    case OrivexConversationState::Refreshing:
        return QStringLiteral("refreshing");
    case OrivexConversationState::Sending:
        return QStringLiteral("sending");
    case OrivexConversationState::Receiving:
        return QStringLiteral("receiving");
    case OrivexConversationState::Ended:
        return QStringLiteral("ended");
    }
    // Reached only by a value outside the enumerators, which yields an empty string. Leaving out a
    // default label lets the compiler warn when a new state has no case.
    return {};
}

QDebug operator<<(QDebug debug, OrivexConversationState state) {
    QDebugStateSaver saver(debug);
    debug.noquote() << debugString(state);
    return debug;
}

QString OrivexSessionError::localizedDescription() const {
    switch (m_case) {
    case Case::noAgentIdAvailable:
        return QStringLiteral("No agent id is available for the session");
    case Case::conversationManagerNotAvailable:
        return QStringLiteral("No conversation manager is attached to the conversation");
    case Case::noSessionResponse:
        return QStringLiteral("The session start returned no response");
    }
    return {};
}

size_t qHash(const OrivexSessionError& error, size_t seed) noexcept {
    // The case is all that equality compares, so hashing it alone keeps equal errors in the same
    // bucket.
    return qHashMulti(seed, static_cast<int>(error.errorCase()));
}

// Text passed with any other case is dropped. Two featureDisabled errors built with different
// texts therefore compare equal, and text() stays empty for them.
OrivexSDKError::OrivexSDKError(Case errorCase, QString text)
    : m_case(errorCase)
    , m_text(errorCase == Case::transcriptGenerationFailed ? std::move(text) : QString()) {}

QString OrivexSDKError::caseName(Case errorCase) {
    switch (errorCase) {
    case Case::transcriptGenerationFailed:
        return QStringLiteral("transcriptGenerationFailed");
    case Case::defaultAgentNotConfigured:
        return QStringLiteral("defaultAgentNotConfigured");
    case Case::invalidConversation:
        return QStringLiteral("invalidConversation");
    case Case::unableToStartASession:
        return QStringLiteral("unableToStartASession");
    case Case::missingSessionOrViewModel:
        return QStringLiteral("missingSessionOrViewModel");
    case Case::featureDisabled:
        return QStringLiteral("featureDisabled");
    case Case::noActiveSession:
        return QStringLiteral("noActiveSession");
    }
    return {};
}

QString OrivexSDKError::localizedDescription() const {
    // Only the case with a payload shows it in parentheses: the text "timeout" ends the
    // description with (OrivexSDKError.transcriptGenerationFailed(timeout)), while featureDisabled
    // ends it with (OrivexSDKError.featureDisabled).
    const QString name = m_case == Case::transcriptGenerationFailed
                             ? QStringLiteral("%1(%2)").arg(caseName(m_case), m_text)
                             : caseName(m_case);
    return QStringLiteral("The operation couldn't be completed. (OrivexSDKError.%1)").arg(name);
}

bool operator==(const OrivexSDKError& a, const OrivexSDKError& b) {
    // Comparing the texts for every case is fine because the constructor leaves them empty
    // wherever they carry no meaning.
    return a.m_case == b.m_case && a.m_text == b.m_text;
}

} // namespace Orivex
