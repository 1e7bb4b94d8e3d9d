/*
 * Translates between component ids as text and the ComponentDefinition enum. One ordered list of
 * ids serves both directions: an id's place in the list is the number of its enumerator. Text is
 * looked up in a hash built from that list, and an enumerator indexes the list directly. Both
 * tables are built on first use and kept from then on.
 */
#include "typemapping/ComponentDefinition.h"

#include <QHash>
#include <QStringList>

namespace Orivex {

namespace {

// The order has to match the enum exactly, since nothing compares names: an id inserted in only
// one of the two shifts the meaning of those after it.
const QStringList& rawValues() {
    static const QStringList values = [] {
        QStringList list;
        for (const char* name : {"chatResponseStatus",
                                 "chatResponseProcessing",
                                 "chatResponseError",
                                 "list",
                                 "editText",
                                 "inputNumber",
                                 "datePicker",
                                 "timePicker",
                                 "dateTimePicker",
                                 "dateTimeStringPicker",
                                 "markdown",
                                 "recordInfo",
                                 "recordLink",
                                 "recordSelector",
                                 "email",
                                 "richText",
                                 "richLink",
                                 "attachment",
                                 "radioGroup",
                                 "selectSingleText",
                                 "selectSingleDateTime",
                                 "checkBox",
                                 "chatReset"})
            list.append(QStringLiteral("marvane/") + QLatin1String(name));
        // This id has another prefix, so it splits the loop in two to keep its place: 23 ids come
        // before it, and outputObject is 23.
        list.append(QStringLiteral("es_property_editors/outputObject"));
        for (const char* name : {"carousel", "webLink", "button", "form", "formLink"})
            list.append(QStringLiteral("marvane/") + QLatin1String(name));
        return list;
    }();
    return values;
}

} // namespace

std::optional<ComponentDefinition> componentDefinitionFromRawValue(const QString& rawValue) {
    static const QHash<QString, int> table = [] {
        QHash<QString, int> result;
        for (int i = 0; i < rawValues().size(); ++i)
            result.insert(rawValues().at(i), i);
        return result;
    }();
    const auto it = table.constFind(rawValue);
    if (it == table.cend())
        return std::nullopt;
    return static_cast<ComponentDefinition>(it.value());
}

// A number outside the list gives an empty string, not a failure.
QString rawValue(ComponentDefinition definition) {
    return rawValues().value(static_cast<int>(definition));
}

} // namespace Orivex
