#pragma once

#include "core/Action.h"
#include "core/OrivexMessage.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

// Kinds and states the row views compare against.
namespace MessageRow {
Q_NAMESPACE
QML_ELEMENT

// How a row is drawn: a view of its own (status rows the chat screen adds), the
// user's message, an agent response, or one of the chat screen's own notices
// (a participant joined or left, the conversation ended).
enum class Kind { CustomView, UserMessage, AgentResponse, Participant, ConversationEnded };
Q_ENUM_NS(Kind)

enum class NotificationStyle { GeneralMessage, SessionNotification };
Q_ENUM_NS(NotificationStyle)

enum class ButtonAlignment { Leading, Center, Trailing };
Q_ENUM_NS(ButtonAlignment)

enum class ButtonStyle { ButtonWithAccent1Background, ButtonWithSurface1Background };
Q_ENUM_NS(ButtonStyle)

// What a row's attachment is drawn as; one kind per message.
enum class AttachmentKind { NoAttachment, AudioAttachment, PdfAttachment, ImageAttachment, VideoAttachment };
Q_ENUM_NS(AttachmentKind)

} // namespace MessageRow

// How a message's row of action buttons looks. An immutable value: hosts
// make one with the constructor or a preset; only the kit reads it back.
struct ActionButtonConfiguration {
    MessageRow::ButtonAlignment alignment = MessageRow::ButtonAlignment::Leading;
    MessageRow::ButtonStyle buttonStyle = MessageRow::ButtonStyle::ButtonWithSurface1Background;
    bool canShowCopyAction = true;

    // The leading preset.
    constexpr ActionButtonConfiguration() = default;
    // `canShowCopyButton` is kept as canShowCopyAction.
    constexpr ActionButtonConfiguration(MessageRow::ButtonAlignment alignment,
                                        MessageRow::ButtonStyle buttonStyle, bool canShowCopyButton)
        : alignment(alignment)
        , buttonStyle(buttonStyle)
        , canShowCopyAction(canShowCopyButton) {}

    // The presets differ only in alignment: surface-1 buttons that may offer
    // the copy action.
    static ActionButtonConfiguration leading();
    static ActionButtonConfiguration center();
    static ActionButtonConfiguration trailing();
    bool operator==(const ActionButtonConfiguration&) const = default;
};

// Centred accent buttons without a copy control when the first component asks
// for "actionButtonAlignment" "center"; the leading preset otherwise.
ActionButtonConfiguration actionButtonConfiguration(const OrivexMessage& message);

// Component values and the components they were made from.
struct ComponentValues {
    QList<OrivexComponent> sources;
    QVariantList values;
};

// The content of one chat-list row. `viewContent` is the list of component
// values the row shows (see componentVariant()); a status row of the chat
// screen puts its own view description there.
struct ConversationMessage {
    std::optional<QString> message;
    std::optional<QVariantList> viewContent;
    std::optional<QVariantMap> properties;
    std::optional<QByteArray> attachmentData;
    std::optional<bool> isResponse;
    std::optional<bool> isWelcome;
    std::optional<QList<Action>> buttonActions;
    bool shouldShowChatStatus = false;
    std::optional<QString> participantName;
    // The components `viewContent` was made from by componentVariants();
    // empty when the list was written by hand. Holding them keeps their
    // shared data alive and unwritable, which is what lets the next
    // conversion of the row trust an identical pointer.
    QList<OrivexComponent> viewContentSources;
    // The conversion before this one (the same for it), so that components
    // handed over again from an older copy are recognised too.
    std::optional<ComponentValues> earlierViewContent;

    // The property under `key` when present.
    QVariant property(const QString& key) const { return properties ? properties->value(key) : QVariant(); }
};

// A component as the row's component chooser reads it: "id" (text without
// braces), "definition", "properties" and "subComponents" (a list of the same,
// at most `maxDepth` levels deep). A sub-component whose integer "listCount"
// equals the number of its siblings shows its properties without it: the
// list view gives such a sub-component that number, and a list that grows
// then leaves the values of its earlier elements as they were.
QVariantMap componentVariant(const OrivexComponent& component, int maxDepth = 32);

// componentVariant() of each component, reusing the values of the earlier
// conversions of the same row: `previous` is that row's content (its
// viewContent, viewContentSources and earlierViewContent). A component that
// shares its data with the component at the same place of an earlier list
// (same id, definition, properties and sub-component list) keeps that
// earlier value, and a rebuilt value equal to the latest one is replaced by
// it, so an unchanged component's value is the very value shown before. The
// cost is proportional to the components that changed and to the lengths of
// the lists that hold them; the result equals converting every component
// anew.
QVariantList componentVariants(const QList<OrivexComponent>& components,
                               const std::optional<ConversationMessage>& previous, int maxDepth = 32);

// Sets `content`'s viewContent, viewContentSources and earlierViewContent
// from `components`, with componentVariants() against `previous`.
void setViewContent(ConversationMessage& content, const QList<OrivexComponent>& components,
                    const std::optional<ConversationMessage>& previous);

// A value's type checks used for message properties: a missing key or a value
// of another type is absent.
std::optional<QString> stringProperty(const QVariantMap& properties, const QString& key);
std::optional<bool> boolProperty(const QVariantMap& properties, const QString& key);
std::optional<qint64> int64Property(const QVariantMap& properties, const QString& key);

} // namespace Orivex
