#pragma once

#include "messages/ConversationMessage.h"
#include "theme/ToastStyle.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Orivex {

// How one chat row is laid out around its content: the chat-status banner
// above a response, the utility row under it, the row's view-all sheet and
// toast request, and the delivery line of a message sent while a human
// agent was connected. Owned by the row's ConversationUIMessageViewModel,
// which keeps the values derived from the rest of the row up to date.
// UI thread only.
class MessagePresentationViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of a message view model")

    Q_PROPERTY(bool shouldShowChatStatus READ shouldShowChatStatus NOTIFY chatStatusChanged)
    Q_PROPERTY(QString chatStatusComponentTitle READ chatStatusComponentTitle NOTIFY chatStatusChanged)
    Q_PROPERTY(Orivex::MessageRow::NotificationStyle chatStatusComponentStyle READ chatStatusComponentStyle
                   NOTIFY chatStatusChanged)
    // The response draws only its chat-status banner: the banner is on and
    // the row has no text, no component and no action button to show.
    Q_PROPERTY(bool chatStatusOnly READ chatStatusOnly NOTIFY chatStatusChanged)

    Q_PROPERTY(bool showsUtilityRow READ showsUtilityRow NOTIFY utilityRowChanged)
    Q_PROPERTY(bool showsCopyButton READ showsCopyButton NOTIFY utilityRowChanged)

    Q_PROPERTY(bool sheetPresented READ sheetPresented WRITE setSheetPresented NOTIFY sheetPresentedChanged)
    // The view-all sheet's title: the form data's text value
    // "orivexModalTitle", empty when absent or not a text.
    Q_PROPERTY(QString viewAllTitle READ viewAllTitle NOTIFY viewAllTitleChanged)
    Q_PROPERTY(bool toastPresented READ toastPresented WRITE setToastPresented NOTIFY toastChanged)
    Q_PROPERTY(Orivex::ToastStyle::Style toastStyle READ toastStyle NOTIFY toastChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastChanged)

    Q_PROPERTY(QString utteranceDeliveryTimeStampStr READ deliveryTimeText NOTIFY deliveryChanged)
    Q_PROPERTY(QString utteranceDeliveryStatus READ deliveryStatusText NOTIFY deliveryChanged)
    // The delivery line shows: the message was written while a human agent
    // was connected and has a delivery time.
    Q_PROPERTY(bool showsDeliveryLine READ showsDeliveryLine NOTIFY deliveryChanged)

public:
    enum class DeliveryStatus { sending, sent, delivered, read, failed };

    explicit MessagePresentationViewModel(bool wasCreatedDuringHumanAgentMode, QObject* parent = nullptr);

    // ---- chat-status banner -----------------------------------------------
    bool shouldShowChatStatus() const { return m_shouldShowChatStatus; }
    void setShouldShowChatStatus(bool value);
    const QString& chatStatusComponentTitle() const { return m_chatStatusComponentTitle; }
    void setChatStatusComponentTitle(const QString& title);
    MessageRow::NotificationStyle chatStatusComponentStyle() const { return m_chatStatusComponentStyle; }
    void setChatStatusComponentStyle(MessageRow::NotificationStyle style);
    bool chatStatusOnly() const { return m_shouldShowChatStatus && !m_hasBody; }
    // Whether the row has a text, a component or an action button to show.
    void setHasBody(bool value);

    // ---- utility row ------------------------------------------------------
    bool showsUtilityRow() const { return m_showsUtilityRow; }
    bool showsCopyButton() const { return m_showsCopyButton; }
    void setUtilityRow(bool shows, bool showsCopyButton);

    // ---- sheet and toast --------------------------------------------------
    bool sheetPresented() const { return m_sheetPresented; }
    void setSheetPresented(bool value);
    const QString& viewAllTitle() const { return m_viewAllTitle; }
    // Takes the title from the row's form data values.
    void applyFormData(const QVariantMap& data);
    bool toastPresented() const { return m_toastPresented; }
    void setToastPresented(bool value);
    ToastStyle::Style toastStyle() const { return m_toastStyle; }
    const QString& toastMessage() const { return m_toastMessage; }
    // Sets the message and the style and raises the toast (announced even
    // when it was raised already: every call is a request of its own).
    void showToast(const QString& message, ToastStyle::Style style);

    // ---- delivery ---------------------------------------------------------
    // `read` sets the time and "QX_MESSAGE_READ"; `delivered` the time and
    // "QX_MESSAGE_DELIVERED" unless the message was read already; the other
    // statuses change nothing.
    void updateDeliveryStatus(DeliveryStatus status, qint64 timestampSeconds);
    // The time text "h:mm am" of `timestampSeconds` in local time.
    void setDeliveryTimestamp(qint64 timestampSeconds);
    // From the content properties: "isRead" true sets the read text;
    // otherwise "isDelivered" true sets the delivered text while none is set.
    void applyDeliveryProperties(const QVariantMap& properties);
    QString deliveryTimeText() const { return m_deliveryTime.value_or(QString()); }
    QString deliveryStatusText() const { return m_deliveryStatus.value_or(QString()); }
    const std::optional<QString>& utteranceDeliveryStatus() const { return m_deliveryStatus; }
    const std::optional<QString>& utteranceDeliveryTimeStampStr() const { return m_deliveryTime; }
    bool showsDeliveryLine() const;

Q_SIGNALS:
    void chatStatusChanged();
    void utilityRowChanged();
    void sheetPresentedChanged();
    void viewAllTitleChanged();
    void toastChanged();
    void deliveryChanged();

private:
    void setDeliveryStatusText(const QString& text);
    // Stores `value` in `field` and emits `changed` when that changes it.
    template <typename T> void assign(T& field, T value, void (MessagePresentationViewModel::*changed)());

    const bool m_wasCreatedDuringHumanAgentMode;
    bool m_shouldShowChatStatus = false;
    QString m_chatStatusComponentTitle;
    MessageRow::NotificationStyle m_chatStatusComponentStyle = MessageRow::NotificationStyle::GeneralMessage;
    bool m_hasBody = false;
    bool m_showsUtilityRow = false;
    bool m_showsCopyButton = false;
    bool m_sheetPresented = false;
    QString m_viewAllTitle;
    bool m_toastPresented = false;
    ToastStyle::Style m_toastStyle = ToastStyle::Style::Success;
    QString m_toastMessage;
    std::optional<QString> m_deliveryTime;
    std::optional<qint64> m_deliveryTimestamp; // the one m_deliveryTime shows
    std::optional<QString> m_deliveryStatus;
};

} // namespace Orivex
