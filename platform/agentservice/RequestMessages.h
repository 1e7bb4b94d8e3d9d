/*
 * Holds the values a caller fills in for the agent service: utterances with attachments, context
 * variables, replies, cancellations and feedback. The records do no checking themselves; an
 * attachment's bytes, name and MIME type are checked by the service's validateAttachment.
 * AbstractRequestMessage wraps one request in a variant, and code that handles it asks for the
 * kind it holds.
 */
#pragma once

#include "agentservice/JSEncodableValue.h"
#include "agentservice/SourceTypeMessage.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

// What the kit sends to the agent service.
namespace OrivexService {

// The kind of an attachment with its bytes.
struct OrivexAttachmentType {
    enum class Kind { Image, Video, PDF, Audio };
    Kind kind = Kind::Image;
    // May be empty here, but the default validateAttachment refuses that, so a default-constructed
    // attachment does not get through the default batch upload.
    QByteArray data;

    // Sets kind and bytes together, so that bytes of another kind are not left under the default
    // Image.
    static OrivexAttachmentType Image(QByteArray bytes) { return {Kind::Image, std::move(bytes)}; }
    static OrivexAttachmentType Video(QByteArray bytes) { return {Kind::Video, std::move(bytes)}; }
    static OrivexAttachmentType PDF(QByteArray bytes) { return {Kind::PDF, std::move(bytes)}; }
    static OrivexAttachmentType Audio(QByteArray bytes) { return {Kind::Audio, std::move(bytes)}; }

    // Compares the bytes as well as the kind, so the cost can grow with the size of the
    // attachment.
    bool operator==(const OrivexAttachmentType&) const = default;
};

struct OrivexAttachment {
    QString name;
    OrivexAttachmentType attachmentType;
    QString mimeType;
    // The default validateAttachment does not look at it: a URL does not stand in for the bytes.
    std::optional<QUrl> attachmentURL;

    // Written out because the constructor below removes the implicit one, and Qt asks for a
    // default constructor in a type declared with Q_DECLARE_METATYPE.
    OrivexAttachment() = default;
    OrivexAttachment(QString name_, OrivexAttachmentType type_, QString mimeType_,
                     std::optional<QUrl> url_ = std::nullopt)
        : name(std::move(name_))
        , attachmentType(std::move(type_))
        , mimeType(std::move(mimeType_))
        , attachmentURL(std::move(url_)) {}

    bool operator==(const OrivexAttachment&) const = default;
};

// The user's words with an optional attachment.
struct OrivexUtterance {
    QString utterance;
    std::optional<OrivexAttachment> attachment;

    OrivexUtterance() = default;
    // Marked explicit because the second argument has a default; otherwise a bare QString would
    // turn into an utterance unnoticed.
    explicit OrivexUtterance(QString utterance_, std::optional<OrivexAttachment> attachment_ = std::nullopt)
        : utterance(std::move(utterance_))
        , attachment(std::move(attachment_)) {}

    bool operator==(const OrivexUtterance&) const = default;
};

// A context variable that tells the agent where the user is.
struct OrivexVariable {
    QString name;
    QString type; // e.g. "Text"
    std::optional<JSEncodableValue> value;

    OrivexVariable() = default;
    OrivexVariable(QString name_, QString type_, std::optional<JSEncodableValue> value_)
        : name(std::move(name_))
        , type(std::move(type_))
        , value(std::move(value_)) {}

    bool operator==(const OrivexVariable&) const = default;
};

struct OrivexTextMessage {
    QString text;
    bool operator==(const OrivexTextMessage&) const = default;
};

struct OrivexReplyMessage {
    std::optional<QString> inReplyToMessageId;
    QList<SourceTypeMessage> reply;

    OrivexReplyMessage() = default;
    OrivexReplyMessage(std::optional<QString> inReplyTo, QList<SourceTypeMessage> reply_)
        : inReplyToMessageId(std::move(inReplyTo))
        , reply(std::move(reply_)) {}

    bool operator==(const OrivexReplyMessage&) const = default;
};

struct OrivexCancelMessage {
    std::optional<QString> inReplyToMessageId;

    bool operator==(const OrivexCancelMessage&) const = default;
};

// A request kind this framework defines but the kit does not send.
struct OrivexOtherRequest {
    QString kind;
    bool operator==(const OrivexOtherRequest&) const = default;
};

// One request: text, reply or cancellation.
struct AbstractRequestMessage {
    using Payload =
        std::variant<OrivexTextMessage, OrivexReplyMessage, OrivexCancelMessage, OrivexOtherRequest>;
    // Text is the first alternative, so a default-constructed request is a text message with empty
    // text.
    Payload payload;

    static AbstractRequestMessage Text(OrivexTextMessage m) { return {std::move(m)}; }
    static AbstractRequestMessage Reply(OrivexReplyMessage m) { return {std::move(m)}; }
    static AbstractRequestMessage Cancel(OrivexCancelMessage m) { return {std::move(m)}; }

    // Null when the request holds another kind, so a caller can try the three accessors in turn;
    // for an OrivexOtherRequest all three give null. The pointer refers into this request and is
    // valid only while the request lives and its payload keeps the same alternative.
    const OrivexTextMessage* asText() const { return std::get_if<OrivexTextMessage>(&payload); }
    const OrivexReplyMessage* asReply() const { return std::get_if<OrivexReplyMessage>(&payload); }
    const OrivexCancelMessage* asCancel() const { return std::get_if<OrivexCancelMessage>(&payload); }

    bool operator==(const AbstractRequestMessage&) const = default;
};

// Raw values "good" and "bad".
enum class FeedbackValue { good, bad };

QString feedbackValueRawValue(FeedbackValue value);

struct OrivexFeedback {
    QString feedbackId;
    // Starts as good, so a negative rating has to be set explicitly.
    FeedbackValue feedback = FeedbackValue::good;
    QString text;
    QMap<QString, JSEncodableValue> details;

    OrivexFeedback() = default;
    OrivexFeedback(QString feedbackId_, FeedbackValue feedback_, QString text_,
                   QMap<QString, JSEncodableValue> details_)
        : feedbackId(std::move(feedbackId_))
        , feedback(feedback_)
        , text(std::move(text_))
        , details(std::move(details_)) {}

    bool operator==(const OrivexFeedback&) const = default;
};

} // namespace OrivexService

// The macro specialises a Qt template, so it must stand outside the namespace, after the complete
// types and with their qualified names.
Q_DECLARE_METATYPE(OrivexService::OrivexAttachment)
Q_DECLARE_METATYPE(OrivexService::OrivexUtterance)
Q_DECLARE_METATYPE(OrivexService::OrivexVariable)
Q_DECLARE_METATYPE(OrivexService::AbstractRequestMessage)
Q_DECLARE_METATYPE(OrivexService::OrivexFeedback)
