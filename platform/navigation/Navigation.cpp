/*
 * Translates the navigation enums to the exact strings used in page references, and page type
 * strings back to the enum. The forward switches are the single source of the spellings: the
 * reverse lookup calls them instead of keeping a second table, so the two directions cannot drift
 * apart.
 */
#include "navigation/Navigation.h"

namespace Kestrin {

QString rawValue(PageReferenceKeys key) {
    switch (key) {
    case PageReferenceKeys::PageType:
        return QStringLiteral("type");
    case PageReferenceKeys::Attributes:
        return QStringLiteral("attributes");
    case PageReferenceKeys::State:
        return QStringLiteral("state");
    case PageReferenceKeys::RecordId:
        return QStringLiteral("recordId");
    case PageReferenceKeys::ObjectAPIName:
        return QStringLiteral("objectApiName");
    case PageReferenceKeys::URL:
        return QStringLiteral("url");
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the result is then
    // a null QString.
    return {};
}

QString rawValue(PageReferenceTypes type) {
    switch (type) {
    case PageReferenceTypes::Record:
        return QStringLiteral("standard__recordPage");
    case PageReferenceTypes::Object:
        return QStringLiteral("standard__objectPage");
    case PageReferenceTypes::WebPage:
        return QStringLiteral("standard__webPage");
    case PageReferenceTypes::NamedPage:
        return QStringLiteral("standard__namedPage");
    case PageReferenceTypes::App:
        return QStringLiteral("standard__app");
    case PageReferenceTypes::Tab:
        return QStringLiteral("standard__navItemPage");
    }
    return {};
}

// Tries each listed type until its string matches exactly, case included: "standard__navItemPage"
// fails five comparisons and then yields Tab, while "standard__recordpage" yields nullopt. A new
// enumerator must be added to this list as well as to the switch, or its string is never
// recognised.
std::optional<PageReferenceTypes> pageReferenceType(const QString& value) {
    for (auto type : {PageReferenceTypes::Record, PageReferenceTypes::Object, PageReferenceTypes::WebPage,
                      PageReferenceTypes::NamedPage, PageReferenceTypes::App, PageReferenceTypes::Tab}) {
        if (rawValue(type) == value)
            return type;
    }
    return std::nullopt;
}

} // namespace Kestrin
