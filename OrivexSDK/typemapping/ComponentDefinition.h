#pragma once

#include <QString>

#include <optional>

namespace Orivex {

// The 29 component ids, in their fixed order.
enum class ComponentDefinition {
    chatResponseStatus,
    chatResponseProcessing,
    chatResponseError,
    list,
    editText,
    inputNumber,
    datePicker,
    timePicker,
    dateTimePicker,
    dateTimeStringPicker,
    markdown,
    recordInfo,
    recordLink,
    recordSelector,
    email,
    richText,
    richLink,
    attachment,
    radioGroup,
    selectSingleText,
    selectSingleDateTime,
    checkBox,
    chatReset,
    outputObject,
    carousel,
    webLink,
    button,
    form,
    formLink,
};

inline constexpr int componentDefinitionCount = 29;

// Exact, case-sensitive whole-text match of an id ("marvane/richText",
// "es_property_editors/outputObject"); one hash probe.
std::optional<ComponentDefinition> componentDefinitionFromRawValue(const QString& rawValue);
QString rawValue(ComponentDefinition definition);

} // namespace Orivex
