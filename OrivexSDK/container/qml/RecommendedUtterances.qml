import QtQuick
import Orivex.Theme

// The agent's suggested utterances above the input: a title, then one
// full-width chip per suggestion. A chip already tapped is dimmed; while an
// answer loads the chips lose their fill but still take taps. Each chip is a
// keyboard stop; Return, Enter or Space chooses it as a tap does.
Rectangle {
    id: root

    required property var utterances
    // Whether a suggestion text was tapped before.
    property var isInvoked: function (utterance) { return false }
    // An answer is loading.
    property bool loading: false

    signal chosen(string utterance)

    objectName: "marvane_recommended_action_list"
    Accessible.name: Theme.localized("QX_RECOMMENDED_ACTIONS")
    Accessible.role: Accessible.List
    implicitHeight: column.implicitHeight + 2 * Theme.spacing2
    height: visible ? implicitHeight : 0
    color: Theme.palette.surface1

    Column {
        id: column
        x: Theme.spacing3
        y: Theme.spacing2
        width: root.width - 2 * Theme.spacing3
        spacing: Theme.spacing2

        Text {
            objectName: "orivex_recommended_title"
            width: parent.width
            text: Theme.localized("QX_RECOMMENDED_ACTIONS")
            font: Theme.bodyScale1Regular
            color: Theme.palette.onSurface2
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
        }

        Repeater {
            model: root.utterances
            delegate: Rectangle {
                id: chip
                required property string modelData
                required property int index
                readonly property bool invoked: root.isInvoked(modelData)
                objectName: "orivex_recommended_utterance_" + index
                Accessible.name: modelData
                Accessible.description: Theme.localized("QX_ACCESSIBILITY_RECOMMENDED_ACTION")
                Accessible.role: Accessible.Button
                width: column.width
                height: 44
                radius: Theme.spacing3
                clip: true
                opacity: invoked ? 0.5 : 1.0
                color: root.loading ? Theme.palette.surface1 : Theme.palette.accent5

                Row {
                    x: Theme.spacing4
                    width: parent.width - 2 * Theme.spacing4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.spacing2
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        // The kit has no separate send image; the forward glyph stands in.
                        name: "utility/forward"
                        size: Theme.sizing5
                        color: Theme.palette.accent1
                    }
                    Text {
                        objectName: "orivex_recommended_utterance_text"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - Theme.sizing5 - parent.spacing
                        text: chip.modelData
                        font: Theme.bodyScale1Regular
                        color: Theme.palette.accent1
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.chosen(chip.modelData)
                }
                activeFocusOnTab: true
                Keys.onReturnPressed: (event) => { event.accepted = true; root.chosen(chip.modelData) }
                Keys.onEnterPressed: (event) => { event.accepted = true; root.chosen(chip.modelData) }
                Keys.onSpacePressed: (event) => { event.accepted = true; root.chosen(chip.modelData) }
                Accessible.onPressAction: root.chosen(chip.modelData)
                // Inside the chip, which clips what lies outside it; its
                // corners follow the chip's.
                FocusRing {
                    anchors.margins: 2
                    controlRadius: chip.radius - 5
                }
            }
        }
    }
}
