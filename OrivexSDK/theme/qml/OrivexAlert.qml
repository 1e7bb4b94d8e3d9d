import QtQuick
import QtQuick.Controls
import Orivex.Theme

// An alert: modal, it closes only through its own buttons, and through
// Escape as its cancel button does. A press outside it leaves it open and
// reaches nothing beneath. (Sheets and menus, plain OrivexPopups, close on a
// press outside.)
OrivexPopup {
    modal: true
    closePolicy: Popup.CloseOnEscape
}
