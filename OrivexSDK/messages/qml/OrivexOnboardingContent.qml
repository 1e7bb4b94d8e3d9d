import QtQuick
import QtQuick.Controls
import Orivex.Theme

// The notice before first use (and again after a week): illustration,
// title, a two-paragraph summary and the "Got it" button that records the
// acceptance through the onboarding view model.
Item {
    id: root

    // The container's onboarding state (acceptOnboarding(date)); may be null.
    property var onboardingViewModel: null
    property real margin: 16

    signal accepted()

    QtObject {
        id: _private
        readonly property string summary: Theme.localized("QX_ONBOARDING_SUMMARY_INTRO") + "\n\n"
                                          + Theme.localized("QX_ONBOARDING_SUMMARY_REVIEW")
        function accept() {
            if (root.onboardingViewModel)
                root.onboardingViewModel.acceptOnboarding(new Date())
            root.accepted()
        }
    }

    objectName: "marvaneOnboarding"
    implicitWidth: 375
    implicitHeight: 640
    Accessible.role: Accessible.Grouping

    Flickable {
        id: scroller
        width: parent.width
        height: parent.height - confirm.height - 2 * Theme.spacing3 - (divider.visible ? 1 : 0)
        contentHeight: content.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: content
            width: scroller.width
            topPadding: 22
            OnboardingIllustration {
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 44
                height: Math.min(250, (parent.width - 44) * 180 / 250)
                Accessible.ignored: true
            }
            Item { width: 1; height: 32 }
            Column {
                objectName: "marvaneOnboardingText"
                x: root.margin
                width: parent.width - 2 * root.margin
                spacing: root.margin
                Accessible.role: Accessible.StaticText
                Accessible.name: title.text + ". " + summary.text
                Text {
                    id: title
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: Theme.localized("QX_BOT_ABOUT_TO_USE")
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: Theme.palette.onSurface1
                }
                Text {
                    id: summary
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: _private.summary
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    color: Theme.palette.onSurface1
                }
            }
        }
    }
    Rectangle {
        id: divider
        visible: root.width <= 375
        anchors.bottom: confirm.top
        anchors.bottomMargin: Theme.spacing3
        width: parent.width
        height: 1
        color: Theme.palette.border1
    }
    KeyboardButton {
        id: confirm
        objectName: "marvaneOnboardingConfirm"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacing3
        x: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        height: confirmText.implicitHeight + 8 + 14
        focusRadius: 20
        Accessible.name: confirmText.text
        onClicked: _private.accept()
        background: Rectangle {
            radius: 20
            color: Theme.palette.accent1
        }
        Text {
            id: confirmText
            anchors.centerIn: parent
            text: Theme.localized("QX_ONBOARDING_GOT_IT")
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 17
            font.bold: true
            color: Theme.palette.onAccent1
        }
    }
}
