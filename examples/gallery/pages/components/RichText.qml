import QtQuick
import Orivex.Theme
import Orivex.Components

// Rich text with a heading, styled runs, a link, lists and a bordered table;
// below it a streaming answer cut inside its table, and a flagged answer.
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
                id: "rt1", definition: "marvane/richText", subComponents: [],
                properties: {
                    value: "<h3>Quarterly summary</h3><p>Revenue for <b>Acme &amp; Sons</b> grew by <i>12&nbsp;%</i>; "
                         + "see <a href='https://example.test/report'>the report</a>.</p>"
                         + "<ol><li>Close the <u>open</u> deals</li><li>Review the pipeline</li></ol>"
                         + "<ul><li>North<ul><li>Oslo</li></ul></li></ul>"
                         + "<table style='border: 1px solid'><tr><td><b>Account</b></td><td><b>Amount</b></td></tr>"
                         + "<tr><td>Acme</td><td>1,200</td></tr><tr><td>Globex</td><td>980</td></tr></table>"
                         + "<p>H<sub>2</sub>O and x<sup>2</sup>, <s>old</s> new, a &lt; b.</p>"
                }
            })
        }
        ComponentView {
            width: parent.width
            component: ({
                id: "rt2", definition: "marvane/richText", subComponents: [],
                properties: {
                    value: "<p>Streaming answer before its table</p><table><tr><td>cell one</td><td>cell tw",
                    isPartialResult: true
                }
            })
        }
        ComponentView {
            width: parent.width
            component: ({
                id: "rt3", definition: "marvane/richText", subComponents: [],
                properties: { value: "A reply the service flagged.", isContentSafe: false }
            })
        }
    }
}
