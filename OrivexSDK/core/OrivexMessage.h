#pragma once

#include "core/Action.h"
#include "core/OrivexEnums.h"
#include "foundation/KestrinError.h"

#include <QDebug>
#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>
#include <optional>

namespace Orivex {

// Milliseconds since 1970-01-01 UTC, truncated toward zero; the creation time
// of every message the kit builds.
qint64 nowMilliseconds();

// Streaming state of a message. Only the payload that belongs to `kind` is
// meaningful: `text` for progressIndicator, `offset` for the two streaming
// kinds; the factories leave the other payload empty so that copies compare
// and hash consistently.
struct OrivexMessageState {
    using Kind = OrivexMessageStateKind;

    Kind kind = Kind::Initializing;
    QString text;
    qint64 offset = 0;

    static OrivexMessageState progressIndicator(QString text);
    static OrivexMessageState streamingText(qint64 offset);
    static OrivexMessageState streamingComponent(qint64 offset);
    static OrivexMessageState initializing();
    static OrivexMessageState finished();

    bool isStreaming() const { return kind == Kind::StreamingText || kind == Kind::StreamingComponent; }

    // Same kind and equal payload of that kind; the unused payload is ignored.
    friend bool operator==(const OrivexMessageState& a, const OrivexMessageState& b);
    friend bool operator!=(const OrivexMessageState& a, const OrivexMessageState& b) { return !(a == b); }
};

// Feeds a case number (initializing 0, progressIndicator 1, streamingText 2,
// streamingComponent 3, finished 4) and then the payload of that case.
size_t qHash(const OrivexMessageState& state, size_t seed = 0) noexcept;

// Text form for log lines, such as "streamingText(12)".
QString debugString(const OrivexMessageState& state);
QDebug operator<<(QDebug debug, const OrivexMessageState& state);

// One renderable part of a message. `definition` is the component id that
// selects the view ("marvane/richText").
struct OrivexComponent {
    QUuid id;
    QString definition;
    QVariantMap properties;
    QList<OrivexComponent> subComponents;

    // Every definition of this tree in pre-order: own first, then each
    // sub-component's list in order.
    QStringList definitions() const;

    // Whole trees compared without recursion: trees may come from outside
    // data.
    friend bool operator==(const OrivexComponent& a, const OrivexComponent& b);
    friend bool operator!=(const OrivexComponent& a, const OrivexComponent& b) { return !(a == b); }
};

struct OrivexMessage {
    QString responseId;
    std::optional<QString> message;
    OrivexMessageState state;
    QVariantMap properties;
    QList<OrivexComponent> components;
    QList<Action> actions;
    bool isUserMessage = false;
    bool isWelcomeMessage = false;
    bool shouldShowChatStatus = false;
    qint64 timestamp = 0;

    // Concatenated definitions lists of `components`, in order.
    QStringList definitions() const;
};

// The parts in which `after` differs from `before`; the response id and the
// timestamp are not parts.
OrivexMessageChanges changedParts(const OrivexMessage& before, const OrivexMessage& after);

QString debugString(OrivexConversationState state);
QDebug operator<<(QDebug debug, OrivexConversationState state);

// Failures of a conversation's session start and end.
class OrivexSessionError : public Kestrin::Error {
public:
    enum class Case { noAgentIdAvailable, conversationManagerNotAvailable, noSessionResponse };

    explicit OrivexSessionError(Case errorCase)
        : m_case(errorCase) {}

    Case errorCase() const { return m_case; }
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.OrivexSessionError"); }
    int code() const override { return static_cast<int>(m_case); }

    friend bool operator==(const OrivexSessionError& a, const OrivexSessionError& b) {
        return a.m_case == b.m_case;
    }

private:
    Case m_case;
};

size_t qHash(const OrivexSessionError& error, size_t seed = 0) noexcept;

// The kit's public errors. Equal when the case matches and, for
// transcriptGenerationFailed, the texts are equal.
class OrivexSDKError : public Kestrin::Error {
public:
    enum class Case {
        transcriptGenerationFailed,
        defaultAgentNotConfigured,
        invalidConversation,
        unableToStartASession,
        missingSessionOrViewModel,
        featureDisabled,
        noActiveSession,
    };

    explicit OrivexSDKError(Case errorCase, QString text = {});

    static OrivexSDKError transcriptGenerationFailed(QString text) {
        return OrivexSDKError(Case::transcriptGenerationFailed, std::move(text));
    }
    static OrivexSDKError defaultAgentNotConfigured() {
        return OrivexSDKError(Case::defaultAgentNotConfigured);
    }
    static OrivexSDKError invalidConversation() { return OrivexSDKError(Case::invalidConversation); }
    static OrivexSDKError unableToStartASession() { return OrivexSDKError(Case::unableToStartASession); }
    static OrivexSDKError missingSessionOrViewModel() {
        return OrivexSDKError(Case::missingSessionOrViewModel);
    }
    static OrivexSDKError featureDisabled() { return OrivexSDKError(Case::featureDisabled); }
    static OrivexSDKError noActiveSession() { return OrivexSDKError(Case::noActiveSession); }

    Case errorCase() const { return m_case; }
    // The payload of transcriptGenerationFailed; empty for every other case.
    const QString& text() const { return m_text; }

    // The error has no localised description of its own; this is the generic
    // text a bridged error without one reports, naming the case.
    QString localizedDescription() const override;
    QString domain() const override { return QStringLiteral("Orivex.OrivexSDKError"); }
    int code() const override { return static_cast<int>(m_case); }

    friend bool operator==(const OrivexSDKError& a, const OrivexSDKError& b);
    friend bool operator!=(const OrivexSDKError& a, const OrivexSDKError& b) { return !(a == b); }

    static QString caseName(Case errorCase);

private:
    Case m_case;
    QString m_text;
};

} // namespace Orivex

Q_DECLARE_METATYPE(Orivex::OrivexMessageState)
Q_DECLARE_METATYPE(Orivex::OrivexComponent)
Q_DECLARE_METATYPE(Orivex::OrivexMessage)
