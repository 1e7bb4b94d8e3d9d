import QtQuick
import QtQuick.Controls
import Orivex.Theme

// The full-screen cover of one attachment viewer: modal over the whole
// window, opened as soon as it exists, closed by Escape. The viewer is the
// content item. Owners create it with a Loader while it is to be shown and
// drop it on `closed`.
OrivexPopup {
    parent: Overlay.overlay
    visible: true
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape
}
