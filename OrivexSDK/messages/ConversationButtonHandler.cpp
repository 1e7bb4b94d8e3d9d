/*
 * Turns a button tap or a form submission on a chat row into a request to the row's conversation
 * or into a local effect. handleButtonAction() checks the row and its thread, then sends the four
 * answering actions through answer(), which ends in sendReply() or sendCancel(); other actions are
 * handled in its switch. handleFormSubmission() goes straight to sendReply(), and replyValues()
 * gathers what either path sends. The coroutines read what they need from the row before they
 * suspend; after a send they reach it only through a QPointer, because the row can be destroyed
 * meanwhile.
 */
#include "messages/ConversationButtonHandler.h"

#include "client/OrivexConversation.h"
#include "core/OriVexLocalization.h"
#include "data/OrivexRecordInfoViewModel.h"
#include "logging/Logger.h"
#include "messages/ConversationUIMessageViewModel.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <cmath>

namespace Orivex {

using namespace Qt::StringLiterals;
using OrivexService::AbstractRequestMessage;
using OrivexService::JSEncodableValue;
using OrivexService::SourceTypeMessage;

namespace {

// Matches the exact type and converts nothing: an absent key, a QVariantHash or a null gives
// nullopt. An empty map still comes back as a map, so callers that need content test isEmpty()
// themselves.
std::optional<QVariantMap> mapValue(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    if (value.metaType().id() == QMetaType::QVariantMap)
        return value.toMap();
    return std::nullopt;
}

// Declared ahead because deepConvertEntries() and deepConvert() call each other.
QVariant deepConvert(const QVariant& value, int depth);

// The entries of a string-keyed map or hash, converted, as a plain map.
template <typename Entries> QVariantMap deepConvertEntries(const Entries& entries, int depth) {
    QVariantMap rebuilt;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        rebuilt.insert(it.key(), deepConvert(it.value(), depth + 1));
    return rebuilt;
}

// Rebuilds a string-keyed map and every map nested in it (lists included),
// so the value carries plain maps only; deeper than the JSON bound it stops.
QVariant deepConvert(const QVariant& value, int depth) {
    // Top-level content starts at depth 0 and each nesting adds one, so containers at depths 0 to
    // maxDepth are rebuilt and anything below is returned as it is. For {a: {b: 1}} the outer map
    // is depth 0, the inner map depth 1, and the number 1 is returned at depth 2.
    if (depth > JSEncodableValue::maxDepth)
        return value;
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap:
        return deepConvertEntries(value.toMap(), depth);
    // A hash comes out as a QVariantMap, so its entries end up ordered by key.
    case QMetaType::QVariantHash:
        return deepConvertEntries(value.toHash(), depth);
    case QMetaType::QVariantList: {
        QVariantList rebuilt;
        for (const QVariant& item : value.toList())
            rebuilt.append(deepConvert(item, depth + 1));
        return rebuilt;
    }
    default:
        return value;
    }
}

// The actions that answer the row's message. handleButtonAction() routes these through answer(),
// so they never reach its switch; a type added here gets the disabling and the error toast along
// with it.
bool locksTheRow(OrivexActionType type) {
    return type == OrivexActionType::Confirm || type == OrivexActionType::Save ||
           type == OrivexActionType::Submit || type == OrivexActionType::Cancel;
}

// Every answer button of the row off while a send runs; copy and view-all
// keep working.
void setAnswerButtonsDisabled(ConversationUIMessageViewModel* row, bool disabled) {
    for (auto* button : row->actionButtons()) {
        if (button->actionType() == OrivexActionType::Copy ||
            button->actionType() == OrivexActionType::ViewAll)
            continue;
        button->setDisabled(disabled);
        // Only re-enabling clears the tapped mark; while a send runs, the tapped button keeps it.
        if (!disabled)
            button->setIsButtonTapped(false);
    }
}

// Missing content, missing properties, an absent key and a value that is not a string all give an
// empty string, so callers cannot tell these cases apart.
QString propertiesOf(const ConversationUIMessageViewModel& row, const QString& key) {
    const auto& content = row.messageContent();
    if (!content || !content->properties)
        return {};
    return stringProperty(*content->properties, key).value_or(QString());
}

} // namespace

ConversationButtonHandlingPtr ConversationButtonHandler::shared() {
    // A function-local static is created on first use, with thread-safe initialisation. One
    // instance can serve many rows because the class keeps no per-row state in fields; the row is
    // passed to each call.
    static const auto handler = std::make_shared<ConversationButtonHandler>();
    return handler;
}

QList<SourceTypeMessage> ConversationButtonHandler::replyValues(const ConversationUIMessageViewModel& row,
                                                                const QVariantMap& properties,
                                                                OrivexActionType actionType) {
    QList<SourceTypeMessage> values;
    if (actionType == OrivexActionType::Confirm) {
        const QVariant confirm = properties.value(u"confirm"_s);
        // Only a list of exactly this type is read. Anything else leaves the reply empty, which
        // sendReply() treats as nothing to send.
        if (confirm.metaType() != QMetaType::fromType<QList<SourceTypeMessage>>())
            return values;
        // Each entry is taken by copy, so rebuilding its value leaves the row's properties
        // untouched.
        for (SourceTypeMessage entry : confirm.value<QList<SourceTypeMessage>>()) {
            const QVariant content = entry.value.value();
            if (content.metaType().id() == QMetaType::QVariantMap) {
                // When the rebuilt map cannot be encoded, the entry keeps its original value and
                // is still sent.
                if (auto wrapped = JSEncodableValue::from(deepConvert(content, 0)))
                    entry.value = *wrapped;
            }
            values.append(std::move(entry));
        }
        return values;
    }
    const QVariantMap& data = row.formData()->data();
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        // Form data also holds entries of other types, such as the "recordAttributeInfo" map that
        // recordAttributeInfo() reads; those are passed over.
        if (it.value().metaType() == QMetaType::fromType<SourceTypeMessage>())
            values.append(it.value().value<SourceTypeMessage>());
    }
    return values;
}

std::optional<RecordAttributeInfo>
ConversationButtonHandler::recordAttributeInfo(const ConversationUIMessageViewModel& row) {
    const auto navigation = row.environment().navigation;
    const QVariant stored = row.formData()->data().value(u"recordAttributeInfo"_s);
    // The stored record wins only when it has a string id, a string objectType and the row has
    // navigation. Otherwise the search goes on to the message's components instead of giving up.
    if (stored.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap info = stored.toMap();
        const auto id = stringProperty(info, u"id"_s);
        const auto objectType = stringProperty(info, u"objectType"_s);
        if (id && objectType && navigation)
            return RecordAttributeInfo{*id, *objectType,
                                       stringProperty(info, u"label"_s).value_or(*objectType), navigation,
                                       mapValue(info, u"state"_s)};
    }
    const auto& message = row.message();
    if (!message)
        return std::nullopt;
    const OrivexComponent* component = nullptr;
    for (const auto& candidate : message->components) {
        // The search ends at the first match: if that component's value turns out unusable, later
        // ones are not tried and the result is nullopt.
        if (candidate.definition == u"marvane/recordInfo"_s) {
            component = &candidate;
            break;
        }
    }
    if (!component)
        return std::nullopt;
    const auto value = mapValue(component->properties, u"value"_s);
    if (!value || value->isEmpty())
        return std::nullopt;
    const auto objectInfo = mapValue(*value, u"kObjectInfo"_s);
    const auto id = stringProperty(*value, u"id"_s);
    // Both the object information and the record id are required, since the id sits beside
    // kObjectInfo in the value, not inside it.
    if (!objectInfo || objectInfo->isEmpty() || !id)
        return std::nullopt;
    const auto apiName = stringProperty(*objectInfo, u"apiName"_s);
    if (!apiName || !navigation)
        return std::nullopt;
    QVariantMap state;
    const auto draft = OrivexRecordInfoViewModel::draftFieldValuesText(mapValue(*value, u"data"_s));
    // No draft values: a JSON null in the page state, not a value the page
    // reference cannot encode.
    state.insert(u"draftFieldValues"_s, draft ? QVariant(*draft) : QVariant::fromValue(nullptr));
    // The label falls back to the API name. A value with id "7" and kObjectInfo {apiName:
    // "Account"} gives id "7", object type "Account" and label "Account".
    const QString label = stringProperty(*objectInfo, u"label"_s).value_or(*apiName);
    return RecordAttributeInfo{*id, *apiName, label, navigation, state};
}

void ConversationButtonHandler::navigate(const ConversationUIMessageViewModel& row,
                                         const QVariantMap& attributes) {
    const auto& logger = row.environment().logger;
    const auto debug = [&](const QString& text) {
        if (logger)
            Kestrin::log(logger, Kestrin::LogLevel::debug, text, lcOrivexMessages());
    };
    const auto pageReference = mapValue(attributes, u"pageReference"_s);
    // The reference is checked from the outside in: pageReference, then its type, then its
    // attributes. Each gap has its own debug text, so the log tells which part was missing.
    if (!pageReference) {
        debug(u"Unable to obtain pageReference for NavigationAction"_s);
        return;
    }
    const auto type = stringProperty(*pageReference, u"type"_s);
    if (!type) {
        debug(u"Unable to obtain type of NavigationAction"_s);
        return;
    }
    const auto pageAttributes = mapValue(*pageReference, u"attributes"_s);
    if (!pageAttributes) {
        debug(u"Unable to obtain attributes for NavigationAction"_s);
        return;
    }
    // Without navigation in the row's environment, a complete reference is dropped without a log
    // entry.
    if (const auto navigation = row.environment().navigation)
        navigation->go(std::make_shared<Kestrin::PageReferenceDestination>(*type, *pageAttributes));
}

QCoro::Task<bool> ConversationButtonHandler::sendReply(ConversationUIMessageViewModel* row,
                                                       QVariantMap properties, OrivexActionType actionType) {
    // A missing id does not stop the reply; it goes out with an empty one.
    const QString replyTo = stringProperty(properties, u"inReplyToMessageId"_s).value_or(QString());
    QList<SourceTypeMessage> values = replyValues(*row, properties, actionType);
    // This test comes before the session check, so a reply with no values counts as accepted even
    // when the row has no session. answer() then puts the row into its answered state without any
    // request.
    if (values.isEmpty())
        co_return true;
    // The session is copied into the coroutine frame and the values are already gathered, so
    // nothing below reads the row once the send suspends.
    const auto session = row->environment().session;
    if (!session)
        co_return false;
    co_return co_await session->sendRequest(
        AbstractRequestMessage::Reply(OrivexService::OrivexReplyMessage(replyTo, std::move(values))),
        std::nullopt);
}

QCoro::Task<bool> ConversationButtonHandler::sendCancel(ConversationUIMessageViewModel* row,
                                                        QString inReplyToMessageId) {
    const auto session = row->environment().session;
    // Without a session the cancellation counts as refused, so answer() re-enables the buttons and
    // shows the error toast.
    if (!session)
        co_return false;
    OrivexService::OrivexCancelMessage cancel;
    cancel.inReplyToMessageId = std::move(inReplyToMessageId);
    co_return co_await session->sendRequest(AbstractRequestMessage::Cancel(std::move(cancel)), std::nullopt);
}

QCoro::Task<bool> ConversationButtonHandler::answer(ConversationUIMessageViewModel* row, Action action) {
    // Tracks the row across the send. The raw pointer must not be used after a co_await, as the
    // row may be gone by then.
    QPointer<ConversationUIMessageViewModel> self(row);
    // Copied up front because the catch block may run after the row has been destroyed.
    const Kestrin::LoggerPtr logger = row->environment().logger;
    // A QCoro task starts running at once, so the buttons are already off when the call returns to
    // the tap handler, before the send can suspend.
    setAnswerButtonsDisabled(row, true);
    bool accepted = false;
    try {
        // A cancellation carries only the id of the message it answers; the other three actions
        // send values chosen by replyValues().
        if (action.actionType == OrivexActionType::Cancel) {
            accepted = co_await sendCancel(row, propertiesOf(*row, u"inReplyToMessageId"_s));
        } else {
            const auto& content = row->messageContent();
            QVariantMap properties = content ? content->properties.value_or(QVariantMap()) : QVariantMap();
            accepted = co_await sendReply(row, std::move(properties), action.actionType);
        }
    } catch (const std::exception& error) {
        // An exception ends here and leaves accepted false, so a throwing send takes the same path
        // as a refused one.
        Kestrin::log(logger, Kestrin::LogLevel::warning,
                     u"Sending the answer failed: "_s + QString::fromUtf8(error.what()), lcOrivexMessages());
    }
    // With the row gone there is no state left to settle, but the caller still learns the outcome.
    if (!self)
        co_return accepted;
    if (accepted) {
        self->disableActionButtons();
    } else {
        // Undoes the disabling from before the send and clears the tapped marks, so the user can
        // try again.
        setAnswerButtonsDisabled(self, false);
        self->showToast(OriVexLocalization::lookup(u"QX_ERROR_GENERIC_SOMETHING"_s),
                        ToastStyle::Style::Error);
    }
    co_return accepted;
}

QCoro::Task<bool> ConversationButtonHandler::handleButtonAction(ConversationUIMessageViewModel* row,
                                                                Action action) {
    if (!row)
        co_return false;
    if (row->thread() != QThread::currentThread()) {
        Kestrin::log(row->environment().logger, Kestrin::LogLevel::warning,
                     u"Button action refused: called off the row's thread"_s, lcOrivexMessages());
        co_return false;
    }
    // Tested before the switch, so that these actions share the one path that disables and
    // restores the buttons.
    if (locksTheRow(action.actionType))
        co_return co_await answer(row, std::move(action));

    switch (action.actionType) {
    case OrivexActionType::Copy: {
        // Only the host's copier copies; without one the action does nothing.
        const OrivexCopyingPtr copier = row->environment().copier;
        const auto text = stringProperty(action.actionAttributes, u"copyText"_s);
        // The toast below is shown only when there was both a copier and a string to copy. An
        // empty "copyText" is still a string and passes this test.
        if (!copier || !text)
            co_return false;
        copier->copyToClipboard(*text);
        row->showToast(OriVexLocalization::lookup(u"QX_COPY_TOAST_TEXT"_s), ToastStyle::Style::Info);
        co_return true;
    }
    case OrivexActionType::Navigate:
        navigate(*row, action.actionAttributes);
        co_return true;
    case OrivexActionType::ViewAll: {
        // The sheet opens on the next turn of the event loop; the start time
        // is stamped now, for the list-view-load event.
        QTimer::singleShot(0, row, [self = QPointer(row)] {
            if (self)
                self->presentation()->setSheetPresented(true);
        });
        row->setPerfStartTime(std::round(double(QDateTime::currentMSecsSinceEpoch())));
        co_return true;
    }
    case OrivexActionType::EditRecord:
    case OrivexActionType::EditFullRecord: {
        const auto info = recordAttributeInfo(*row);
        // No usable record, or no navigation to open it with, means the edit is reported as not
        // handled.
        if (!info)
            co_return false;
        perform(action.actionType == OrivexActionType::EditRecord ? OrivexRecordOption::Edit
                                                                  : OrivexRecordOption::EditFullRecord,
                *info);
        co_return true;
    }
    case OrivexActionType::PerformQuickAction: {
        const auto utterance = stringProperty(action.actionAttributes, u"userUtterance"_s);
        const auto session = row->environment().session;
        if (!utterance || !session)
            co_return false;
        co_await session->sendUtterance(*utterance, std::nullopt);
        co_return true;
    }
    // Action types without a case above are reported as not handled.
    default:
        co_return false;
    }
}

QCoro::Task<bool> ConversationButtonHandler::handleFormSubmission(ConversationUIMessageViewModel* row,
                                                                  QVariantMap properties,
                                                                  OrivexActionType actionType) {
    if (!row)
        co_return false;
    if (row->thread() != QThread::currentThread()) {
        Kestrin::log(row->environment().logger, Kestrin::LogLevel::warning,
                     u"Form submission refused: called off the row's thread"_s, lcOrivexMessages());
        co_return false;
    }
    QPointer<ConversationUIMessageViewModel> self(row);
    const Kestrin::LoggerPtr logger = row->environment().logger;
    bool accepted = false;
    try {
        // The action type decides what is sent: Confirm takes the entries of the "confirm"
        // property, any other type takes the row's form data.
        accepted = co_await sendReply(row, std::move(properties), actionType);
    } catch (const std::exception& error) {
        Kestrin::log(logger, Kestrin::LogLevel::warning,
                     u"Sending the form failed: "_s + QString::fromUtf8(error.what()), lcOrivexMessages());
    }
    // The toast covers a refused send and a thrown one alike, and is skipped when the row was
    // destroyed during the send.
    if (self && !accepted)
        self->showToast(OriVexLocalization::lookup(u"QX_FORM_SUBMISSION_ERROR_MESSAGE"_s),
                        ToastStyle::Style::Error);
    co_return accepted;
}

} // namespace Orivex
