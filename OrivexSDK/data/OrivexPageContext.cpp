/*
 * Fills a page context from an attribute map and supplies defaults. The order of the steps
 * matters: the record id decides the default page type, which in turn decides the default action.
 */
#include "data/OrivexPageContext.h"

namespace Orivex {

namespace {
std::optional<QString> stringAttribute(const QVariantMap& attributes, const QString& key) {
    const QVariant value = attributes.value(key);
    // A number is treated as absent, not converted; an empty string counts as present.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}
} // namespace

OrivexPageContext::OrivexPageContext(std::optional<QString> appName, QString objectApiName,
                                     const QVariantMap& attributes)
    : m_appName(std::move(appName))
    , m_objectApiName(std::move(objectApiName)) {
    m_recordId = stringAttribute(attributes, QStringLiteral("recordId"));
    m_pageType = stringAttribute(attributes, QStringLiteral("pageType"));
    if (!m_pageType)
        m_pageType =
            m_recordId ? QStringLiteral("standard__recordPage") : QStringLiteral("standard__objectPage");
    m_actionName = stringAttribute(attributes, QStringLiteral("actionName"));
    // With no attributes the result is the object page and "home"; with just a record id it is the
    // record page and "view".
    if (!m_actionName)
        m_actionName = *m_pageType == QLatin1String("standard__objectPage") ? QStringLiteral("home")
                                                                            : QStringLiteral("view");
    m_pageName = stringAttribute(attributes, QStringLiteral("pageName"));
}

} // namespace Orivex
