import QtQuick
import Orivex.Theme

// WrapLayout flowing chips into rows (bottom-aligned), and KestrinTextView.
Rectangle {
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface1

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        width: parent.width - 2 * Theme.spacing4
        spacing: Theme.spacing4

        WrapLayout {
            width: parent.width
            horizontalSpacing: Theme.spacing2
            verticalSpacing: Theme.spacing2
            Repeater {
                model: ["Analyzing", "Searching records", "Summarizing", "Next steps", "Done", "Citations (3)", "Verified"]
                Rectangle {
                    required property string modelData
                    required property int index
                    implicitWidth: chip.implicitWidth + 2 * Theme.spacing3
                    implicitHeight: index === 1 ? 40 : 28
                    radius: Theme.radiusBorder2
                    color: Theme.palette.accentContainer1
                    Text {
                        id: chip
                        anchors.centerIn: parent
                        text: modelData
                        font: Theme.bodyScaleNeg1Semibold
                        color: Theme.palette.accent4
                    }
                }
            }
        }

        KestrinTextView {
            text: "Acme Corporation renewed its annual contract on March 3. The account owner is Dana Lee, and two open opportunities are due this quarter."
            font: Theme.bodyScale1Regular
            lineSpacing: 4
            foregroundColor: Theme.palette.onSurface2
            backgroundColor: Theme.palette.surfaceContainer1
        }
    }
}
