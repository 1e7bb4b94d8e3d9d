import QtQuick
import Orivex.Theme

// OrivexButton: both styles, tapped (selected title), disabled and pressed.
Rectangle {
    implicitWidth: 560
    implicitHeight: column.implicitHeight + 2 * Theme.spacing4
    color: Theme.palette.surface2

    component Model: OrivexActionButtonState {}

    Column {
        id: column
        x: Theme.spacing4
        y: Theme.spacing4
        spacing: Theme.spacing3

        Row {
            spacing: Theme.spacing2
            OrivexButton { title: "Submit"; viewModel: Model {} }
            OrivexButton {
                title: "Confirm"
                buttonStyle: OrivexButton.ButtonWithAccent1Background
                viewModel: Model {}
            }
            OrivexButton { title: "View all"; viewModel: Model { dragInProgress: true } }
        }
        Row {
            spacing: Theme.spacing2
            OrivexButton { title: "Submit"; selectedTitle: "Submitted"; viewModel: Model { isButtonTapped: true } }
            OrivexButton { title: "Cancel"; viewModel: Model { disabled: true } }
            OrivexButton {
                title: "Confirm"
                buttonStyle: OrivexButton.ButtonWithAccent1Background
                viewModel: Model { disabled: true }
            }
        }
    }
}
