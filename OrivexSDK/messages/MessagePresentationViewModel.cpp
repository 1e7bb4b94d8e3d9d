/*
 * Holds the display state around one chat row's content and tells QML when it changes. Setters
 * compare the new value with the stored one and stay silent when nothing changed, so repeated
 * updates of a streamed row do not re-run bindings. Related values share one signal, so a handler
 * re-reads the whole group. Delivery data arrives either as content properties or as an explicit
 * status; both paths meet in the same time and status fields, where a read text is not replaced by
 * a delivered one.
 */
#include "messages/MessagePresentationViewModel.h"

#include "core/OriVexLocalization.h"

#include <QDateTime>

namespace Orivex {

using namespace Qt::StringLiterals;

MessagePresentationViewModel::MessagePresentationViewModel(bool wasCreatedDuringHumanAgentMode,
                                                           QObject* parent)
    : QObject(parent)
    , m_wasCreatedDuringHumanAgentMode(wasCreatedDuringHumanAgentMode) {}

// T is deduced from both `field` and `value`, so their types must match exactly. The field is
// stored before the signal, so handlers read the new value.
template <typename T>
void MessagePresentationViewModel::assign(T& field, T value,
                                          void (MessagePresentationViewModel::*changed)()) {
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

void MessagePresentationViewModel::setShouldShowChatStatus(bool value) {
    assign(m_shouldShowChatStatus, value, &MessagePresentationViewModel::chatStatusChanged);
}

void MessagePresentationViewModel::setChatStatusComponentTitle(const QString& title) {
    assign(m_chatStatusComponentTitle, title, &MessagePresentationViewModel::chatStatusChanged);
}

void MessagePresentationViewModel::setChatStatusComponentStyle(MessageRow::NotificationStyle style) {
    assign(m_chatStatusComponentStyle, style, &MessagePresentationViewModel::chatStatusChanged);
}

void MessagePresentationViewModel::setHasBody(bool value) {
    if (m_hasBody == value)
        return;
    // The body flag is visible only through chatStatusOnly, which stays false while the banner is
    // off. Raising the banner later emits the same signal, so no change is lost.
    m_hasBody = value;
    if (m_shouldShowChatStatus)
        Q_EMIT chatStatusChanged();
}

void MessagePresentationViewModel::setUtilityRow(bool shows, bool showsCopyButton) {
    if (m_showsUtilityRow == shows && m_showsCopyButton == showsCopyButton)
        return;
    // Both flags are stored before the single signal, so a handler never sees a half-updated pair.
    m_showsUtilityRow = shows;
    m_showsCopyButton = showsCopyButton;
    Q_EMIT utilityRowChanged();
}

void MessagePresentationViewModel::setSheetPresented(bool value) {
    assign(m_sheetPresented, value, &MessagePresentationViewModel::sheetPresentedChanged);
}

void MessagePresentationViewModel::applyFormData(const QVariantMap& data) {
    // Form data without the title clears an earlier one.
    assign(m_viewAllTitle, stringProperty(data, u"orivexModalTitle"_s).value_or(QString()),
           &MessagePresentationViewModel::viewAllTitleChanged);
}

void MessagePresentationViewModel::setToastPresented(bool value) {
    assign(m_toastPresented, value, &MessagePresentationViewModel::toastChanged);
}

void MessagePresentationViewModel::showToast(const QString& message, ToastStyle::Style style) {
    m_toastMessage = message;
    m_toastStyle = style;
    m_toastPresented = true;
    Q_EMIT toastChanged();
}

void MessagePresentationViewModel::setDeliveryStatusText(const QString& text) {
    // The explicit optional is needed for `assign` to deduce one type.
    assign(m_deliveryStatus, std::optional<QString>(text), &MessagePresentationViewModel::deliveryChanged);
}

void MessagePresentationViewModel::applyDeliveryProperties(const QVariantMap& properties) {
    if (boolProperty(properties, u"isRead"_s) == true)
        setDeliveryStatusText(OriVexLocalization::lookup(u"QX_MESSAGE_READ"_s));
    else if (boolProperty(properties, u"isDelivered"_s) == true && !m_deliveryStatus)
        setDeliveryStatusText(OriVexLocalization::lookup(u"QX_MESSAGE_DELIVERED"_s));
    // The time is taken whether or not a status flag was set.
    if (const auto seconds = int64Property(properties, u"timestamp"_s))
        setDeliveryTimestamp(*seconds);
}

void MessagePresentationViewModel::setDeliveryTimestamp(qint64 timestampSeconds) {
    // Every streamed update of a row carries the same timestamp; converting it
    // reads the system time zone, which costs more than the rest of the update.
    if (m_deliveryTimestamp == timestampSeconds && m_deliveryTime)
        return;
    m_deliveryTimestamp = timestampSeconds;
    const QDateTime time = QDateTime::fromSecsSinceEpoch(timestampSeconds).toLocalTime();
    // Hours 0 and 12 both show as 12: 00:05 gives "12:05 am", 13:07 gives "1:07 pm".
    const int hour12 = time.time().hour() % 12 == 0 ? 12 : time.time().hour() % 12;
    const QString text = QString::number(hour12) + u':' +
                         QStringLiteral("%1").arg(time.time().minute(), 2, 10, QLatin1Char('0')) + u' ' +
                         (time.time().hour() < 12 ? u"am"_s : u"pm"_s);
    // Different seconds within one minute give the same text and need no signal.
    if (m_deliveryTime == text)
        return;
    m_deliveryTime = text;
    Q_EMIT deliveryChanged();
}

void MessagePresentationViewModel::updateDeliveryStatus(DeliveryStatus status, qint64 timestampSeconds) {
    const QString read = OriVexLocalization::lookup(u"QX_MESSAGE_READ"_s);
    switch (status) {
    case DeliveryStatus::read:
        setDeliveryTimestamp(timestampSeconds);
        m_deliveryStatus = read;
        Q_EMIT deliveryChanged();
        break;
    case DeliveryStatus::delivered:
        // A late delivery notice leaves both the read text and its time as they are.
        if (m_deliveryStatus == read)
            return;
        setDeliveryTimestamp(timestampSeconds);
        m_deliveryStatus = OriVexLocalization::lookup(u"QX_MESSAGE_DELIVERED"_s);
        Q_EMIT deliveryChanged();
        break;
    default:
        break;
    }
}

bool MessagePresentationViewModel::showsDeliveryLine() const {
    return m_wasCreatedDuringHumanAgentMode && m_deliveryTime && !m_deliveryTime->isEmpty();
}

} // namespace Orivex
