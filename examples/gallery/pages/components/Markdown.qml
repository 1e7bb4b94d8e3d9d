import QtQuick
import Orivex.Theme
import Orivex.Components

// Markdown: headings, emphasis, lists, code and a link; raw HTML and a remote
// image are not rendered; a partial answer ends with the sparkle.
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

        ComponentView {
            width: parent.width
            component: ({
                id: "md1", definition: "marvane/markdown", subComponents: [],
                properties: {
                    value: "### Next steps\n\nHere is **what I found** for *Acme*:\n\n1. Call the buyer\n2. Send the "
                         + "`quote`\n\n- [Open the account](https://example.test/acme)\n- <b>raw html stays text</b>\n\n"
                         + "![remote](https://example.test/track.png)\n\n> Quoted note"
                }
            })
        }
        ComponentView {
            width: parent.width
            component: ({
                id: "md2", definition: "marvane/markdown", subComponents: [],
                properties: { value: "Still **thinking** about it", isPartialResult: true }
            })
        }
    }
}
