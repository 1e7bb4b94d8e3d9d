import QtQuick
import QtTest
import Orivex.Container
import Orivex.Preview

// The developer settings' pickers show the value the settings hold, also a
// value set elsewhere that their list lacks.
Item {
    id: window
    width: 400
    height: 720
    visible: true

    OrivexChatPreview { id: preview }

    Loader {
        id: loader
        anchors.fill: parent
        active: preview.viewModel !== null
        sourceComponent: Component {
            ConversationUIContainer {
                viewModel: preview.viewModel
                enableDebugSettings: true
            }
        }
    }

    TestCase {
        name: "DeveloperSettings"
        when: windowShown && preview.ready

        function test_pickerShowsTheHeldValue() {
            const settings = preview.viewModel.debugSettings
            const before = settings.streamedMockName
            loader.item.openDeveloperSettings()
            const screen = findChild(loader.item, "orivex_developer_settings")
            tryCompare(screen, "opened", true)
            const picker = findChild(screen.contentItem, "debug_streamedMockName")
            verify(picker)

            settings.streamedMockName = "FlarionChunk"
            compare(picker.currentText, "FlarionChunk")
            settings.streamedMockName = "RecordedElsewhere"
            compare(picker.currentText, "RecordedElsewhere")
            compare(picker.count, 7)
            // Choosing from the list writes the choice back.
            picker.activated(picker.find("Message"))
            compare(settings.streamedMockName, "Message")
            compare(picker.count, 6)

            settings.streamedMockName = before
            screen.close()
        }
    }
}
