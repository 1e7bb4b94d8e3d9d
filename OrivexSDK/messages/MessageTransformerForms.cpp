/*
 * Connects the form links in chat rows with the sheet that shows a form, and brings submission
 * results back to the rows. Binding a row fills its form data and installs callbacks on it; those
 * callbacks queue their sheet work on the event loop and reach the presenter and the transformer
 * through weak references. Later update messages change the same form data, so a secure form must
 * be bound before an update can find its row; until then the update stays pending. Pre-chat input
 * can outlive its row through the shared saved-data store, while secure input is kept out of it.
 */
#include "core/OriVexLocalization.h"
#include "messages/MessageTransformer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

namespace Orivex {

using namespace Qt::StringLiterals;
using OrivexService::ZorbForm;
using OrivexService::ZorbFormFieldOption;
using OrivexService::ZorbFormFieldType;
using OrivexService::ZorbFormType;

namespace {

// The mark sits on the form data itself, so it lasts exactly as long as the user's input does. An
// unset property reads as false, which makes a new form data count as unbound.
const char* const kBoundProperty = "_orivexFormLinkBound";

// The exact type check matters because value<ZorbForm>() would turn a missing or foreign value
// into a default form that callers could not tell from a real one.
std::optional<ZorbForm> formOf(const OrivexComponent& component) {
    const QVariant value = component.properties.value(u"form"_s);
    if (value.metaType() != QMetaType::fromType<ZorbForm>())
        return std::nullopt;
    return value.value<ZorbForm>();
}

// Runs `work` from the event loop, after the current call returns.
template <typename Work> void post(Work work) {
    // The context object is the application, so destroying a row or the transformer does not
    // cancel queued work. Whatever the work touches must therefore be captured weakly and checked
    // when it runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// Compares labels, not values, ignoring case and accepting either order: "NO" and "Yes" match,
// while "yes" and "0" do not because they come from different pairs. The localized pair is tried
// as well as the fixed ones.
bool isYesNoChoice(const QList<ZorbFormFieldOption>& options) {
    if (options.size() != 2)
        return false;
    static const QList<std::pair<QString, QString>> pairs = {
        {u"yes"_s, u"no"_s}, {u"true"_s, u"false"_s}, {u"1"_s, u"0"_s}, {u"y"_s, u"n"_s}};
    const QString a = options.at(0).label.toLower();
    const QString b = options.at(1).label.toLower();
    const QString yes = OriVexLocalization::lookup(u"QX_YES"_s).toLower();
    const QString no = OriVexLocalization::lookup(u"QX_NO"_s).toLower();
    if ((a == yes && b == no) || (a == no && b == yes))
        return true;
    return std::any_of(pairs.cbegin(), pairs.cend(), [&](const auto& pair) {
        return (a == pair.first && b == pair.second) || (a == pair.second && b == pair.first);
    });
}

std::optional<ZorbFormFieldOption> noOption(const QList<ZorbFormFieldOption>& options) {
    const QString no = OriVexLocalization::lookup(u"QX_NO"_s).toLower();
    for (const auto& option : options) {
        const QString label = option.label.toLower();
        if (label == u"false"_s || label == u"no"_s || label == u"0"_s || label == no)
            return option;
    }
    return std::nullopt;
}

} // namespace

// The key alone decides, whatever its value. Applying the update also needs a readable state and
// form id, so a message can count as an update here and still change no form.
bool MessageTransformer::isFormUpdateMessage(const OrivexMessage& message) {
    return message.properties.contains(u"formSubmissionState"_s);
}

// Looks through all form links of the message, while bindFormLink uses just the first. A link
// without a readable form is passed over.
bool MessageTransformer::isPreChatFormMessage(const OrivexMessage& message) {
    for (const auto& component : message.components) {
        if (component.definition != u"marvane/formLink"_s)
            continue;
        const auto form = formOf(component);
        if (form && form->type == ZorbFormType::preChat)
            return true;
    }
    return false;
}

// ---- submission updates --------------------------------------------------

void MessageTransformer::applyFormUpdates(const QList<OrivexMessage>& messages,
                                          const QList<ConversationUIMessage>& rows) {
    // Updates run in message order, so for one form a "submitting" followed by "success" ends as
    // success.
    for (const auto& message : messages) {
        if (message.properties.isEmpty())
            continue;
        const auto state = stringProperty(message.properties, u"formSubmissionState"_s);
        const auto formId = stringProperty(message.properties, u"formId"_s);
        if (!state || !formId)
            continue;
        // An update is applied once; the key changes when the update does.
        const QString key = contentHash(message) + u'|' + *state;
        // Replaying an old update would do harm: an "error" applied again on a later pass would
        // reopen a form the user has since submitted again.
        if (m_appliedFormUpdates.value(message.responseId) == key)
            continue;
        // Recorded only when a row was found, so an update that arrives ahead of its form is tried
        // again on the next pass.
        if (applyFormUpdate(*formId, *state, message, rows))
            m_appliedFormUpdates.insert(message.responseId, key);
    }
}

// The form id is compared with the response id of the row's message, not with the link's own
// "formId" property, and only secure forms match. An unknown state changes nothing but still
// returns true, so the caller records it as applied.
bool MessageTransformer::applyFormUpdate(const QString& formId, const QString& state,
                                         const OrivexMessage& update,
                                         const QList<ConversationUIMessage>& rows) {
    const auto it = std::find_if(rows.cbegin(), rows.cend(), [&](const ConversationUIMessage& row) {
        return row.viewModel && row.viewModel->formData()->isSecureForm() && row.viewModel->message() &&
               row.viewModel->message()->responseId == formId;
    });
    if (it == rows.cend())
        return false;
    const auto& logger = m_environment.logger;
    Kestrin::log(logger, Kestrin::LogLevel::info,
                 u"[FormUpdate] Found matching form by entry ID! Updating state to: "_s + state,
                 "orivex.messages");
    ChatMessageFormData* formData = it->viewModel->formData();
    if (state == u"submitting"_s) {
        formData->setSubmissionState(FormSubmissionState::submitting());
        Kestrin::log(logger, Kestrin::LogLevel::info,
                     u"Updated form entry "_s + formId + u" to submitting state"_s, "orivex.messages");
    } else if (state == u"success"_s) {
        formData->setSubmissionState(
            FormSubmissionState::success(stringProperty(update.properties, u"formSubmissionMessage"_s)));
        formData->setReadOnly(true);
        Kestrin::log(logger, Kestrin::LogLevel::info,
                     u"Updated form entry "_s + formId + u" to success state"_s, "orivex.messages");
    } else if (state == u"error"_s) {
        // A string list is taken as it is, even when empty. A variant list counts only if all its
        // entries are strings: "Bad date" together with the number 3 is dropped as a whole.
        QStringList errors;
        const QVariant value = update.properties.value(u"formSubmissionErrors"_s);
        if (value.metaType().id() == QMetaType::QStringList) {
            errors = value.toStringList();
        } else if (value.metaType().id() == QMetaType::QVariantList) {
            const QVariantList list = value.toList();
            bool allTexts = true;
            for (const auto& entry : list) {
                allTexts = allTexts && entry.metaType().id() == QMetaType::QString;
                errors.append(entry.toString());
            }
            if (!allTexts)
                errors.clear();
        }
        // A missing value, a value of another type, an empty variant list or a dropped one ends
        // here, so the user gets one general message instead of a form that reopens without a
        // reason.
        if (value.isNull() || (errors.isEmpty() && value.metaType().id() != QMetaType::QStringList))
            errors = {OriVexLocalization::lookup(u"QX_FORM_SUBMISSION_ERROR_MESSAGE"_s)};
        // Back to not submitted and editable, so the user can correct the input and send it again.
        formData->setSubmissionState(FormSubmissionState::notSubmitted());
        formData->setReadOnly(false);
        formData->setServerErrors(errors);
        Kestrin::log(logger, Kestrin::LogLevel::info,
                     u"Updated form entry "_s + formId + u" with "_s + QString::number(errors.size()) +
                         u" server errors - staying on form"_s,
                     "orivex.messages");
    }
    return true;
}

// ---- form links ----------------------------------------------------------

void MessageTransformer::bindFormLink(ConversationUIMessageViewModel* viewModel,
                                      const OrivexMessage& message) {
    // Only the first form link is bound, since a row has a single form data. A link lacking its
    // form or form id leaves the row unbound.
    const auto it =
        std::find_if(message.components.cbegin(), message.components.cend(),
                     [](const OrivexComponent& c) { return c.definition == u"marvane/formLink"_s; });
    if (it == message.components.cend())
        return;
    const auto form = formOf(*it);
    const auto formId = stringProperty(it->properties, u"formId"_s);
    if (!form || !formId)
        return;
    // Any type other than pre-chat is handled as secure, so a new form type is kept out of the
    // saved-data store by default.
    const bool isSecure = form->type != ZorbFormType::preChat;
    QString title = form->title.value_or(QString());
    if (title.isEmpty())
        title =
            OriVexLocalization::lookup(isSecure ? u"QX_SECURE_FORM_TITLE"_s : u"QX_PRE_CHAT_FORM_TITLE"_s);
    configureFormLinkData(viewModel, *it, title, *formId, *form, isSecure);
}

void MessageTransformer::configureFormLinkData(ConversationUIMessageViewModel* viewModel,
                                               const OrivexComponent& formLink, const QString& title,
                                               const QString& formId, const ZorbForm& form, bool isSecure) {
    ChatMessageFormData* formData = viewModel->formData();
    // A row that is bound again (its message changed) keeps the form data it
    // has, with the user's input; saved input only fills a fresh one.
    const bool firstBinding = !formData->property(kBoundProperty).toBool();
    formData->setProperty(kBoundProperty, true);
    formData->setIsSecureForm(isSecure);
    if (firstBinding && formData->data().isEmpty() && !isSecure) {
        if (const auto saved = m_savedFormData->value(formId))
            formData->setData(droppingMessageEntries(*saved));
    }
    if (isSecure) {
        // Works on a copy and writes back only on a difference, so binding a row again with
        // complete data does not set the data anew.
        QVariantMap data = formData->data();
        applyFormDefaults(form, data);
        if (data != formData->data())
            formData->setData(data);
    }
    // Sheet content is built once per form data; a row bound again keeps what it has.
    if (m_formViewFactory && !formData->contentForSheet())
        formData->setContentForSheet(m_formViewFactory(formLink, formData));

    // The callbacks may outlive the transformer, so its raw pointer may be used only after the
    // liveness check. The presenter reference is copied now: a presenter set later reaches these
    // callbacks only once the row is bound again.
    const std::weak_ptr<int> alive = m_alive;
    MessageTransformer* transformer = this;
    const QVariantMap linkValue = componentVariant(formLink);
    const std::weak_ptr<FormSheetPresenter> presenterRef = m_formSheetPresenter;
    const std::shared_ptr<SavedFormDataStore> saved = m_savedFormData;
    QPointer<ChatMessageFormData> data(formData);

    if (isSecure) {
        formData->onSubmissionStateChanged = [presenterRef](const FormSubmissionState& state) {
            post([presenterRef, state] {
                if (const auto presenter = presenterRef.lock())
                    presenter->setActiveFormSubmissionFlags(state.kind == SubmissionKind::Submitting,
                                                            state.kind == SubmissionKind::Success);
            });
        };
    }
    // Input is saved right away, before the queued work, while the form data is known to exist.
    // The completion runs after the sheet is cleared, and also when the transformer is gone.
    formData->onDismissModal = [alive, transformer, data, formId, saved](std::function<void()> completion) {
        // Only a submitted pre-chat form is kept; a secure form's input never is.
        if (data && !data->isSecureForm() && data->isPreChatFormSubmitted())
            saved->save(formId, data->data());
        post([alive, transformer, completion] {
            if (!alive.expired())
                transformer->clearActiveForm();
            if (completion)
                completion();
        });
    };
    const auto closeForm = [alive, transformer] {
        post([alive, transformer] {
            if (!alive.expired())
                transformer->clearActiveForm();
        });
    };
    if (isSecure) {
        formData->onCloseForm = closeForm;
        if (const auto presenter = this->presenter())
            presenter->setOnCloseActiveForm(closeForm);
    } else if (const auto presenter = this->presenter()) {
        // Removes the close action that a secure form bound earlier may have left on the
        // presenter.
        presenter->setOnCloseActiveForm({});
    }
    formData->onOpenModal = [presenterRef, data, linkValue, title] {
        post([presenterRef, data, linkValue, title] {
            const auto presenter = presenterRef.lock();
            if (!presenter || !data)
                return;
            // Secure and read-only are read at opening time, not at binding, so a form that has
            // succeeded meanwhile opens read-only.
            presenter->presentForm(data, linkValue, title, data->isSecureForm(), data->readOnly());
            // The presenter holds one close action and each binding overwrites it, so the opened
            // form has to put its own back.
            presenter->setOnCloseActiveForm(data->onCloseForm);
        });
    };
    formData->onDisplayRefreshNeeded = [alive, transformer] {
        post([alive, transformer] {
            if (!alive.expired() && transformer->onDisplayRefreshNeeded)
                transformer->onDisplayRefreshNeeded();
        });
    };
    // A pre-chat form is shown at once, but only the first time its row is
    // bound and only while it has not been submitted.
    if (!isSecure && firstBinding && !formData->isPreChatFormSubmitted()) {
        // Called directly rather than queued, so the form reaches the presenter before binding
        // returns.
        if (const auto presenter = this->presenter())
            presenter->presentForm(formData, linkValue, title, false, formData->readOnly());
    }
}

// Leaves each field of the form with an entry: a field without a default gets an empty string.
void MessageTransformer::applyFormDefaults(const ZorbForm& form, QVariantMap& data) {
    for (const auto& field : form.fields) {
        const auto it = data.constFind(field.identifier);
        // Non-empty text and values of other types are kept, so user input survives a new binding.
        // An empty string counts as unanswered and is filled again.
        if (it != data.constEnd() && (it->metaType().id() != QMetaType::QString || !it->toString().isEmpty()))
            continue;
        QString value;
        switch (field.type) {
        case ZorbFormFieldType::checkbox:
            if (field.options) {
                for (const auto& option : *field.options) {
                    // The option's own spelling is stored, so "False" stays "False".
                    if (option.value.toLower() == u"false"_s) {
                        value = option.value;
                        break;
                    }
                }
            }
            break;
        case ZorbFormFieldType::choiceList:
            // With "Yes" valued "1" and "No" valued "2", the default is "2": labels choose the
            // option, its value is stored. A list of three options gets no default.
            if (field.options && isYesNoChoice(*field.options)) {
                if (const auto no = noOption(*field.options))
                    value = no->value;
                else if (!field.options->isEmpty())
                    value = field.options->first().value;
            }
            break;
        case ZorbFormFieldType::datePicker:
            // The time is taken in UTC. Once stored it is no longer empty, so later bindings do
            // not move it.
            value = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
            break;
        default:
            break;
        }
        data.insert(field.identifier, value);
    }
}

// Returns a filtered copy and leaves the saved input as it was: "_message_x" is dropped, "name"
// stays. The prefix match is case-sensitive.
QVariantMap MessageTransformer::droppingMessageEntries(const QVariantMap& data) {
    QVariantMap result;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        if (!it.key().startsWith(u"_message_"_s))
            result.insert(it.key(), it.value());
    }
    return result;
}

void MessageTransformer::clearActiveForm() {
    // Uses the presenter set now, not the one captured at binding. The close action is emptied
    // too, so it cannot run for a form that is no longer shown.
    if (const auto presenter = this->presenter()) {
        presenter->clearActiveForm();
        presenter->setOnCloseActiveForm({});
    }
}

} // namespace Orivex
