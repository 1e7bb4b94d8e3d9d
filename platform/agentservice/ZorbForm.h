#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace OrivexService {

enum class ZorbFormType { preChat, secure };

// Raw values: "text", "textArea", "email", "phone", "number", "url",
// "checkbox", "choiceList", "multiSelect", "datePicker".
enum class ZorbFormFieldType {
    text,
    textArea,
    email,
    phone,
    number,
    url,
    checkbox,
    choiceList,
    multiSelect,
    datePicker
};

struct ZorbFormFieldOption {
    QString label; // shown
    QString value; // stored and sent

    bool operator==(const ZorbFormFieldOption&) const = default;
};

struct ZorbFormField {
    QString identifier;
    QString name;
    QString label;
    ZorbFormFieldType type = ZorbFormFieldType::text;
    int order = 0;
    bool isRequired = false;
    bool isHidden = false;
    int maxLength = 0; // 0: no limit
    std::optional<QString> placeholder;
    std::optional<QString> prefixText;
    std::optional<QString> dateFormat;
    std::optional<bool> isDateAndTime;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> minimumDate;
    std::optional<QDateTime> maximumDate;
    std::optional<QList<ZorbFormFieldOption>> options;
    std::optional<QString> keyboardType;    // platform keyboard type name, e.g. "emailAddress"
    std::optional<QString> textContentType; // platform text content type name, e.g. "telephoneNumber"

    bool operator==(const ZorbFormField&) const = default;
};

struct SecureFormTitle {
    QString title;

    bool operator==(const SecureFormTitle&) const = default;
};

struct SecureFormMetadata {
    SecureFormTitle formTitle;
    std::optional<SecureFormTitle> message;

    bool operator==(const SecureFormMetadata&) const = default;
};

// A form of the messaging channel, filled in before a conversation (pre-chat)
// or during it (secure). `title` and `description` may be set by the views.
struct ZorbForm {
    std::optional<QString> title;
    std::optional<QString> description;
    ZorbFormType type = ZorbFormType::preChat;
    QList<ZorbFormField> fields;
    std::optional<SecureFormMetadata> secureFormMetadata;

    bool operator==(const ZorbForm&) const = default;
};

QString zorbFormTypeRawValue(ZorbFormType type);
std::optional<ZorbFormType> zorbFormTypeFromRawValue(const QString& raw);
QString zorbFormFieldTypeRawValue(ZorbFormFieldType type);
std::optional<ZorbFormFieldType> zorbFormFieldTypeFromRawValue(const QString& raw);

} // namespace OrivexService

Q_DECLARE_METATYPE(OrivexService::ZorbForm)
Q_DECLARE_METATYPE(OrivexService::ZorbFormField)
Q_DECLARE_METATYPE(OrivexService::ZorbFormFieldOption)
