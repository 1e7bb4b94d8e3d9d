#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace Orivex {

// The host page a user is on. Built once from an attribute map; the page type
// and action always get a value (defaults follow whether a record id is known).
class OrivexPageContext {
public:
    OrivexPageContext(std::optional<QString> appName, QString objectApiName, const QVariantMap& attributes);

    const std::optional<QString>& appName() const { return m_appName; }
    const QString& objectApiName() const { return m_objectApiName; }
    const std::optional<QString>& recordId() const { return m_recordId; }
    const std::optional<QString>& pageType() const { return m_pageType; }
    const std::optional<QString>& actionName() const { return m_actionName; }
    const std::optional<QString>& pageName() const { return m_pageName; }

private:
    std::optional<QString> m_appName;
    QString m_objectApiName;
    std::optional<QString> m_recordId;
    std::optional<QString> m_pageType;
    std::optional<QString> m_actionName;
    std::optional<QString> m_pageName;
};

// Something that can tell the page the user is on; absent when there is none.
class OrivexPageContextProviding {
public:
    virtual ~OrivexPageContextProviding() = default;
    virtual std::optional<OrivexPageContext> pageContext() const = 0;
};

} // namespace Orivex
