/*
 * Prepares an email draft for display, copying and reading aloud, and looks up its recipient when
 * the draft does not name one. Properties are first reduced to checked inputs, from which the
 * model is built. Its constructor either accepts the given "to" text or starts an asynchronous
 * record fetch, whose result later fills in name and address and emits the change signal. The text
 * getters are computed from the current fields on each call, so their result can differ before and
 * after that signal.
 */
#include "components/OrivexEmailViewModel.h"

#include "components/ComponentLinks.h"
#include "components/ComponentViewProvider.h"
#include "core/OriVexLocalization.h"
#include "forms/ComponentInputs.h"
#include "typemapping/RichTextPlainText.h"

#include <QPointer>
#include <QQmlEngine>

namespace Orivex {

namespace {

const QString& addressLabel() {
    // Looked up on first use and then kept for the life of the process.
    static const QString label = OriVexLocalization::localized(QStringLiteral("QX_EMAIL_ADDRESS"));
    return label;
}

const QString& subjectLabel() {
    static const QString label = OriVexLocalization::localized(QStringLiteral("QX_EMAIL_SUBJECT"));
    return label;
}

// A record field is itself a map with its content under "value"; a field that is missing or has
// another shape gives no text.
std::optional<QString> fieldText(const OrivexRecordRepresentation& record, const QString& field) {
    const QVariant entry = record.fields.value(field);
    if (entry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return ComponentInputs::stringProperty(entry.toMap(), QStringLiteral("value"));
}

} // namespace

OrivexEmailViewModel::OrivexEmailViewModel(Inputs inputs, OrivexDataProvidingPtr dataProvider,
                                           Kestrin::NavigationPtr navigation, QObject* parent)
    : QObject(parent)
    , m_body(std::move(inputs.body))
    , m_subject(std::move(inputs.subject))
    , m_showToxicity(inputs.showToxicity)
    , m_navigation(std::move(navigation))
    , m_recipientId(std::move(inputs.recipientId))
    , m_dataProvider(std::move(dataProvider))
    , m_isPartial(inputs.isPartial)
    , m_toField(std::move(inputs.toField)) {
    // A partial draft starts out as complete, so it shows no loading state; the recipient step
    // below still runs for it and may set the state again.
    if (m_isPartial)
        m_loadingState = OrivexLoadingState::Complete;
    // Must be set before the fetch, which picks the object type by this prefix. An id shorter than
    // three characters is taken whole and then matches no type.
    m_prefix = m_recipientId ? m_recipientId->left(3) : QString();
    if (!m_toField || m_toField->isEmpty())
        fetchRecipient();
    else
        m_loadingState = OrivexLoadingState::Complete;
}

std::optional<OrivexEmailViewModel::Inputs>
OrivexEmailViewModel::inputsFromProperties(const QVariantMap& properties) {
    Inputs inputs;
    inputs.body = ComponentInputs::stringProperty(properties, QStringLiteral("body"));
    inputs.subject = ComponentInputs::stringProperty(properties, QStringLiteral("subject"));
    inputs.recipientId = ComponentInputs::stringProperty(properties, QStringLiteral("recipientId"));
    inputs.toField = ComponentInputs::stringProperty(properties, QStringLiteral("toField"));
    const QVariant partial = properties.value(QStringLiteral("isPartialResult"));
    // Both flags need a real boolean. A missing "isContentSafe" therefore does not turn on the
    // toxicity notice; only an explicit false does.
    inputs.isPartial = partial.typeId() == QMetaType::Bool && partial.toBool();
    const QVariant safe = properties.value(QStringLiteral("isContentSafe"));
    inputs.showToxicity = safe.typeId() == QMetaType::Bool && !safe.toBool();
    const QVariant value = properties.value(QStringLiteral("value"));
    // The nested map is consulted only when the body or subject is missing at the top level. Once
    // it is, it fills just the gaps, so top-level values win; with both texts present, a recipient
    // given only in the nested map is not read.
    if ((!inputs.body || !inputs.subject) && value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        if (!inputs.body)
            inputs.body = ComponentInputs::stringProperty(map, QStringLiteral("body"));
        if (!inputs.subject)
            inputs.subject = ComponentInputs::stringProperty(map, QStringLiteral("subject"));
        if (!inputs.recipientId)
            inputs.recipientId = ComponentInputs::stringProperty(map, QStringLiteral("recipientId"));
        if (!inputs.toField)
            inputs.toField = ComponentInputs::stringProperty(map, QStringLiteral("toField"));
    }
    // A final draft needs both texts, though they may be empty; a partial one may still lack
    // either.
    if (!inputs.isPartial && (!inputs.body || !inputs.subject))
        return std::nullopt;
    return inputs;
}

void OrivexEmailViewModel::fetchRecipient() {
    static const QHash<QString, QString> supportedObjects{{QStringLiteral("003"), QStringLiteral("Contact")},
                                                          {QStringLiteral("00Q"), QStringLiteral("Lead")},
                                                          {QStringLiteral("005"), QStringLiteral("User")}};
    // Having nobody to look up, or nothing to look it up with, is not an error: the draft is shown
    // without a fetched recipient.
    if (!m_dataProvider || !m_recipientId) {
        m_loadingState = OrivexLoadingState::Complete;
        return;
    }
    // An id starting with "003" is requested as a Contact; a prefix outside the table ends in the
    // error state without any request.
    const auto it = supportedObjects.constFind(m_prefix);
    if (it == supportedObjects.cend()) {
        m_loadingState = OrivexLoadingState::Error;
        return;
    }
    runFetch(this, m_dataProvider, it.value(), *m_recipientId);
}

namespace {
const QStringList& recipientFields() {
    static const QStringList fields{QStringLiteral("Email"), QStringLiteral("Name")};
    return fields;
}
} // namespace

// Runs once per fetch, with no record when it failed. A record that lacks a name or address still
// counts as complete. The signal comes last, so listeners see the fields and the state together.
void OrivexEmailViewModel::applyRecipient(const std::optional<OrivexRecordRepresentation>& record) {
    if (record) {
        m_recipientName = fieldText(*record, QStringLiteral("Name"));
        m_emailAddress = fieldText(*record, QStringLiteral("Email"));
        m_loadingState = OrivexLoadingState::Complete;
    } else {
        m_loadingState = OrivexLoadingState::Error;
    }
    Q_EMIT changed();
}

// Static, with its arguments taken by value, because the coroutine can outlive both the caller's
// variables and the model. They are kept in the coroutine's own frame, and the guarded pointer
// turns null if the model is destroyed while the request is pending.
QCoro::Task<> OrivexEmailViewModel::runFetch(QPointer<OrivexEmailViewModel> self,
                                             OrivexDataProvidingPtr provider, QString objectType,
                                             QString recordId) {
    std::optional<OrivexRecordRepresentation> record;
    try {
        record = co_await provider->record(objectType, recordId, recipientFields(),
                                           OrivexCachePolicy::cacheAndNetwork, std::nullopt);
    } catch (...) {
    }
    // The model may have been deleted during the wait, so nothing of it is touched before this
    // check.
    if (self)
        self->applyRecipient(record);
}

// Prefers the fetched data over the draft's own "to" text. The result is the label, the name and
// the address in parentheses, or the label and address when there is no name. A name without an
// address is not enough and falls through to the "to" text.
std::optional<QString> OrivexEmailViewModel::formattedRecipient() const {
    if (m_recipientName && m_emailAddress)
        return addressLabel() + QLatin1Char(' ') + *m_recipientName + QStringLiteral(" (") + *m_emailAddress +
               QLatin1Char(')');
    if (m_emailAddress)
        return addressLabel() + QStringLiteral(" (") + *m_emailAddress + QLatin1Char(')');
    if (m_toField) {
        // Works on a copy, since the replacement edits the string in place and the stored text
        // must stay as received.
        QString text = *m_toField;
        return text.replace(QStringLiteral("ToAddress:"), addressLabel());
    }
    return std::nullopt;
}

std::optional<QString> OrivexEmailViewModel::formattedSubject() const {
    if (!m_subject)
        return std::nullopt;
    return subjectLabel() + QLatin1Char(' ') + *m_subject;
}

// The recipient line is left out when there is none, but the subject keeps its line even when
// empty. The body is copied with its markup as received, unlike in the readback text.
QString OrivexEmailViewModel::copyText() const {
    const QString tail =
        formattedSubject().value_or(QString()) + QLatin1Char('\n') + m_body.value_or(QString());
    if (const auto recipient = formattedRecipient())
        return *recipient + QLatin1Char('\n') + tail;
    return tail;
}

QString OrivexEmailViewModel::readbackText() const {
    // The lines as text, the body through the kit's rich-text parser.
    QStringList lines;
    if (const auto recipient = formattedRecipient())
        lines.append(*recipient);
    lines.append(formattedSubject().value_or(QString()));
    lines.append(richTextPlainText(m_body.value_or(QString())));
    return lines.join(QLatin1Char('\n'));
}

bool OrivexEmailViewModel::handleLink(const QString& url) const {
    return openContentLink(QUrl(url), m_navigation);
}

QObject* EmailDraftModels::make(const QVariantMap& properties, QObject* viewProvider) const {
    const auto inputs = OrivexEmailViewModel::inputsFromProperties(properties);
    // No logging here: the caller learns of unusable properties only through the null result.
    if (!inputs)
        return nullptr;
    auto* provider = qobject_cast<ComponentViewProvider*>(viewProvider);
    // The fallback stands in for a missing provider and lives only for this call, so the model is
    // given the data provider and navigation obtained from it, not the view provider itself.
    const ComponentViewProvider fallback;
    const ComponentViewProvider& effective = provider ? *provider : fallback;
    auto* model = new OrivexEmailViewModel(*inputs, effective.effectiveDataProvider(properties),
                                           effective.provider().navigation);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

} // namespace Orivex
