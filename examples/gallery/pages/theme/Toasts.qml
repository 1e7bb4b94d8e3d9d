import QtQuick
import Orivex.Theme

// SharedUIToast in every style, one with an action text.
Rectangle {
    implicitWidth: 390
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing4

        SharedUIToast { width: parent.width; toastStyle: ToastStyle.Info; message: "Your transcript is being prepared." }
        SharedUIToast { width: parent.width; toastStyle: ToastStyle.InfoWithNoIcon; message: "Copied to clipboard." }
        SharedUIToast { width: parent.width; toastStyle: ToastStyle.Error; message: "We couldn't send your message. "; actionMessage: "Try again" }
        SharedUIToast { width: parent.width; toastStyle: ToastStyle.Success; message: "Thanks for your feedback!" }
        SharedUIToast { width: parent.width; toastStyle: ToastStyle.Warning; message: "The agent is taking longer than usual to answer." }
    }
}
