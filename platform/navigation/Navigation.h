/*
 * Describes places a host can be asked to open and the interface that receives such requests. A
 * caller builds one of the Destination subclasses, wraps it in a DestinationPtr and passes it to
 * Navigation::go(). The pointer is to a const object, so holders share one destination without
 * changing it through that pointer. Each subclass can also hold an earlier destination, which
 * forms a chain that original() walks one step at a time.
 */
#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace Kestrin {

// Page-reference keys and types as the host's navigation names them.
enum class PageReferenceKeys { PageType, Attributes, State, RecordId, ObjectAPIName, URL };
QString rawValue(PageReferenceKeys key);

enum class PageReferenceTypes { Record, Object, WebPage, NamedPage, App, Tab };
std::optional<PageReferenceTypes> pageReferenceType(const QString& rawValue);
QString rawValue(PageReferenceTypes type);

// Declared ahead of its definition because original() returns the alias below, which must exist
// before the class body.
class Destination;
using DestinationPtr = std::shared_ptr<const Destination>;

// Where the host should navigate. `original` is the destination a wrapper
// stands for (or the one this destination was derived from).
class Destination {
public:
    // No kind tag is stored; having virtual functions is what lets a receiver tell the subclasses
    // apart with a dynamic cast.
    virtual ~Destination() = default;
    // Null when there is no earlier destination, so check before following the chain.
    virtual DestinationPtr original() const = 0;
};

class Record : public Destination {
public:
    // In the initialisers the inner name is the parameter and the outer one the member, so
    // `id(std::move(id))` moves the argument into the field.
    Record(QString id, std::optional<QString> type, QVariantMap attributes = {},
           std::optional<QVariantMap> state = std::nullopt, DestinationPtr original = nullptr)
        : id(std::move(id))
        , type(std::move(type))
        , attributes(std::move(attributes))
        , state(std::move(state))
        , m_original(std::move(original)) {}
    DestinationPtr original() const override { return m_original; }

    QString id;
    std::optional<QString> type;
    QVariantMap attributes;
    // Absent and empty are distinct: nullopt means no state was given, an empty map means one was
    // given without entries.
    std::optional<QVariantMap> state;

private:
    // A strong reference: the earlier destination lives at least as long as this one.
    DestinationPtr m_original;
};

class ObjectHome : public Destination {
public:
    ObjectHome(QString type, QVariantMap attributes = {}, std::optional<QVariantMap> state = std::nullopt,
               DestinationPtr original = nullptr)
        : type(std::move(type))
        , attributes(std::move(attributes))
        , state(std::move(state))
        , m_original(std::move(original)) {}
    DestinationPtr original() const override { return m_original; }

    QString type;
    QVariantMap attributes;
    std::optional<QVariantMap> state;

private:
    DestinationPtr m_original;
};

class Link : public Destination {
public:
    // Explicit because a lone QUrl is enough to call it, and would otherwise convert to a Link
    // silently.
    explicit Link(QUrl url, QVariantMap attributes = {}, std::optional<QVariantMap> state = std::nullopt,
                  DestinationPtr original = nullptr)
        : url(std::move(url))
        , attributes(std::move(attributes))
        , state(std::move(state))
        , m_original(std::move(original)) {}
    DestinationPtr original() const override { return m_original; }

    QUrl url;
    QVariantMap attributes;
    std::optional<QVariantMap> state;

private:
    DestinationPtr m_original;
};

class PageReferenceDestination : public Destination {
public:
    PageReferenceDestination(QString type, QVariantMap attributes = {},
                             std::optional<QVariantMap> state = std::nullopt,
                             DestinationPtr original = nullptr)
        : type(std::move(type))
        , attributes(std::move(attributes))
        , state(std::move(state))
        , m_original(std::move(original)) {}
    DestinationPtr original() const override { return m_original; }

    // Free text rather than a PageReferenceTypes value, so it can hold types the enum lacks;
    // pageReferenceType() returns nullopt for those.
    QString type;
    QVariantMap attributes;
    std::optional<QVariantMap> state;

private:
    DestinationPtr m_original;
};

class QuickAction : public Destination {
public:
    QuickAction(QString actionName, QVariantMap attributes = {},
                std::shared_ptr<const Record> target = nullptr, DestinationPtr original = nullptr)
        : actionName(std::move(actionName))
        , attributes(std::move(attributes))
        , target(std::move(target))
        , m_original(std::move(original)) {}
    DestinationPtr original() const override { return m_original; }

    QString actionName;
    QVariantMap attributes;
    // Null when the action was given no record; unlike the other destinations, this one has no
    // state of its own.
    std::shared_ptr<const Record> target;

private:
    DestinationPtr m_original;
};

// The host's navigation.
class Navigation {
public:
    virtual ~Navigation() = default;
    virtual void go(DestinationPtr to) = 0;
};

using NavigationPtr = std::shared_ptr<Navigation>;

// Keeps every destination it is sent to; for tests and the demo.
class RecordingNavigation : public Navigation {
public:
    // Appends in call order without filtering, so a repeated or null destination gets its own
    // entry, and each entry keeps its destination alive until removed.
    void go(DestinationPtr to) override { destinations.append(std::move(to)); }
    QList<DestinationPtr> destinations;
};

} // namespace Kestrin
