#pragma once

#include "navigation/Navigation.h"
#include "user/User.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace Orivex {

// A destination that names the organisation it belongs to.
class OrgDestination {
public:
    virtual ~OrgDestination() = default;
    virtual std::optional<Kestrin::Org> org() const = 0;
};

// A destination carried together with its organisation; to the navigation it
// stands for `original`.
class OrgDestinationWrapper : public Kestrin::Destination, public OrgDestination {
public:
    OrgDestinationWrapper(Kestrin::DestinationPtr original, std::optional<Kestrin::Org> org)
        : m_original(std::move(original))
        , m_org(std::move(org)) {}
    Kestrin::DestinationPtr original() const override { return m_original; }
    std::optional<Kestrin::Org> org() const override { return m_org; }

private:
    Kestrin::DestinationPtr m_original;
    std::optional<Kestrin::Org> m_org;
};

// Page references and tapped links to navigation destinations. A null
// pointer means no destination; nothing throws.
class DestinationFactory {
public:
    // Schemes a link may have to become a web-page destination.
    static bool isOpenableLinkScheme(const QString& scheme);

    // A page-reference JSON object: "type", "attributes" (else empty) and
    // "state" (else absent).
    static Kestrin::DestinationPtr create(const QString& pageReference, std::optional<Kestrin::Org> org,
                                          Kestrin::DestinationPtr original);
    static Kestrin::DestinationPtr create(const QString& type, const QVariantMap& attributes,
                                          std::optional<QVariantMap> state, std::optional<Kestrin::Org> org,
                                          Kestrin::DestinationPtr original);

    // The record page of a platform record URL, else the web page.
    static Kestrin::DestinationPtr linkDestination(const QUrl& url);
    static Kestrin::DestinationPtr recordPageDestination(const QUrl& url);
    static Kestrin::DestinationPtr webPageDestination(const QUrl& url);
};

// QuickAction with an organisation argument; the organisation is not kept.
std::shared_ptr<Kestrin::QuickAction> makeQuickAction(QString actionName, QVariantMap attributes,
                                                      std::shared_ptr<const Kestrin::Record> target,
                                                      std::optional<Kestrin::Org> org,
                                                      Kestrin::DestinationPtr original);
// A quick action names no organisation.
std::optional<Kestrin::Org> org(const Kestrin::QuickAction& action);

} // namespace Orivex
