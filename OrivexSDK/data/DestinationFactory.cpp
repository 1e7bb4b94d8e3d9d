/*
 * Turns page references and tapped URLs into navigation destinations. Both URL routes first write
 * the URL as page-reference JSON, then pass it to the text overload of create, which parses it and
 * calls the overload taking a type and maps. That last step picks the destination class, so checks
 * on ids and link schemes apply equally to links and to references from elsewhere. A null pointer
 * travels back through these steps unchanged, and linkDestination relies on it to move from the
 * record attempt to the web page.
 */
#include "data/DestinationFactory.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

namespace Orivex {

namespace {
using Kestrin::PageReferenceKeys;
using Kestrin::PageReferenceTypes;

// Checks the stored type before converting, because QVariant::toString would also turn a number
// into text. A missing key and a value of another type both give nullopt, while an empty string
// counts as present.
std::optional<QString> stringValue(const QVariantMap& map, PageReferenceKeys key) {
    const QVariant value = map.value(Kestrin::rawValue(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QString pageReferenceText(const QString& type, const QJsonObject& attributes) {
    QJsonObject reference;
    reference.insert(Kestrin::rawValue(PageReferenceKeys::PageType), type);
    reference.insert(Kestrin::rawValue(PageReferenceKeys::Attributes), attributes);
    return QString::fromUtf8(QJsonDocument(reference).toJson(QJsonDocument::Indented));
}

// For "/flarion/r/Account/001000000000000AAA/view" the groups are "Account", the 18-character id
// and "view". The function-local static compiles the pattern on first use and shares it
// afterwards.
const QRegularExpression& recordPathPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("\\/flarion\\/r\\/(.*)\\/([a-zA-Z0-9]{15,18})\\/(.*)"));
    return pattern;
}

// Needs 15 to 18 letters or digits straight after a slash: "/001000000000000AAA" yields its 18
// characters, while "/Account" with 7 does not match.
const QRegularExpression& recordIdPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\/([a-zA-Z0-9]{15,18})"));
    return pattern;
}
} // namespace

bool DestinationFactory::isOpenableLinkScheme(const QString& scheme) {
    const QString lower = scheme.toLower();
    return lower == QLatin1String("http") || lower == QLatin1String("https") ||
           lower == QLatin1String("mailto") || lower == QLatin1String("tel");
}

Kestrin::DestinationPtr DestinationFactory::create(const QString& pageReference,
                                                   std::optional<Kestrin::Org> org,
                                                   Kestrin::DestinationPtr original) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(pageReference.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return nullptr;
    const QJsonObject object = document.object();
    const QJsonValue type = object.value(Kestrin::rawValue(PageReferenceKeys::PageType));
    if (!type.isString())
        return nullptr;
    // Neither member is required. Attributes of another kind become an empty map, but state
    // becomes nullopt, so an absent state stays distinct from an empty state object.
    const QJsonValue attributes = object.value(Kestrin::rawValue(PageReferenceKeys::Attributes));
    const QJsonValue state = object.value(Kestrin::rawValue(PageReferenceKeys::State));
    return create(
        type.toString(), attributes.isObject() ? attributes.toObject().toVariantMap() : QVariantMap{},
        state.isObject() ? std::optional<QVariantMap>(state.toObject().toVariantMap()) : std::nullopt,
        std::move(org), std::move(original));
}

Kestrin::DestinationPtr DestinationFactory::create(const QString& type, const QVariantMap& attributes,
                                                   std::optional<QVariantMap> state,
                                                   std::optional<Kestrin::Org> org,
                                                   Kestrin::DestinationPtr original) {
    Kestrin::DestinationPtr destination;
    // An unrecognised type is treated as NamedPage, which has no case of its own and lands in
    // default. The destination there still receives the original type text, so nothing about the
    // unknown type is lost.
    switch (Kestrin::pageReferenceType(type).value_or(PageReferenceTypes::NamedPage)) {
    case PageReferenceTypes::Record:
        // Without a text record id the pointer stays null and the function returns null after the
        // switch. The object name is optional here, whereas the Object case cannot do without it.
        if (const auto recordId = stringValue(attributes, PageReferenceKeys::RecordId)) {
            destination = std::make_shared<Kestrin::Record>(
                *recordId, stringValue(attributes, PageReferenceKeys::ObjectAPIName), attributes, state,
                original);
        }
        break;
    case PageReferenceTypes::Object:
        if (const auto objectApiName = stringValue(attributes, PageReferenceKeys::ObjectAPIName))
            destination = std::make_shared<Kestrin::ObjectHome>(*objectApiName, attributes, state, original);
        break;
    case PageReferenceTypes::WebPage:
        if (const auto text = stringValue(attributes, PageReferenceKeys::URL)) {
            // Strict parsing rejects text that is not properly encoded, such as a path containing
            // a raw space. The scheme test then turns away valid URLs of other kinds, for example
            // ftp.
            const QUrl url(*text, QUrl::StrictMode);
            if (url.isValid() && isOpenableLinkScheme(url.scheme()))
                destination = std::make_shared<Kestrin::Link>(url, attributes, state, original);
        }
        break;
    default:
        destination = std::make_shared<Kestrin::PageReferenceDestination>(type, attributes, state, original);
        break;
    }
    if (!destination)
        return nullptr;
    // The wrapper is added only when an organisation is given, so callers without one receive the
    // plain destination and need not unwrap it.
    if (org)
        return std::make_shared<OrgDestinationWrapper>(destination, org);
    return destination;
}

Kestrin::DestinationPtr DestinationFactory::linkDestination(const QUrl& url) {
    if (auto record = recordPageDestination(url))
        return record;
    return webPageDestination(url);
}

Kestrin::DestinationPtr DestinationFactory::recordPageDestination(const QUrl& url) {
    const QString absolute = url.toString(QUrl::FullyEncoded);
    const QString recordType = Kestrin::rawValue(PageReferenceTypes::Record);
    // The longer pattern must be tried first: the id-only pattern also matches such a URL, and
    // would drop the object name and action.
    const auto full = recordPathPattern().match(absolute);
    if (full.hasMatch()) {
        QJsonObject attributes;
        attributes.insert(Kestrin::rawValue(PageReferenceKeys::RecordId), full.captured(2));
        attributes.insert(Kestrin::rawValue(PageReferenceKeys::ObjectAPIName), full.captured(1));
        attributes.insert(QStringLiteral("actionName"), full.captured(3));
        return create(pageReferenceText(recordType, attributes), std::nullopt, nullptr);
    }
    const auto idOnly = recordIdPattern().match(absolute);
    if (idOnly.hasMatch()) {
        QJsonObject attributes;
        attributes.insert(Kestrin::rawValue(PageReferenceKeys::RecordId), idOnly.captured(1));
        return create(pageReferenceText(recordType, attributes), std::nullopt, nullptr);
    }
    return nullptr;
}

Kestrin::DestinationPtr DestinationFactory::webPageDestination(const QUrl& url) {
    QJsonObject attributes;
    // The encoded form matters because create parses this text strictly; a space has to arrive as
    // %20 to be accepted.
    attributes.insert(Kestrin::rawValue(PageReferenceKeys::URL), url.toString(QUrl::FullyEncoded));
    return create(pageReferenceText(Kestrin::rawValue(PageReferenceTypes::WebPage), attributes), std::nullopt,
                  nullptr);
}

std::shared_ptr<Kestrin::QuickAction> makeQuickAction(QString actionName, QVariantMap attributes,
                                                      std::shared_ptr<const Kestrin::Record> target,
                                                      std::optional<Kestrin::Org>,
                                                      Kestrin::DestinationPtr original) {
    return std::make_shared<Kestrin::QuickAction>(std::move(actionName), std::move(attributes),
                                                  std::move(target), std::move(original));
}

std::optional<Kestrin::Org> org(const Kestrin::QuickAction&) {
    return std::nullopt;
}

} // namespace Orivex
