import QtQuick
import Orivex.Theme
import Orivex.Components

// "marvane/recordInfo" and "marvane/recordLink": a loading skeleton, then the
// record card (title, object label, field rows), or the error line.
ComponentViewBase {
    id: root
    objectName: "recordInfoView"

    property RecordInfoModel model: null
    readonly property int state: model ? model.loadingState : 0
    readonly property bool loading: model && model.valid && !model.hasRecord && state === 0
    readonly property bool failed: model && (!model.valid || (!model.hasRecord && state !== 0))

    implicitWidth: 320
    implicitHeight: (model && !model.valid) ? 0 : body.implicitHeight

    Component.onCompleted: model = ComponentRouting.makeRecordInfo(component, viewProvider)

    Connections {
        target: root.model
        function onChanged() { _private.report() }
    }
    QtObject {
        id: _private
        function report() {
            if (!root.model || !root.model.valid)
                return
            // The model itself ignores a failure report while still loading.
            if (root.model.hasRecord)
                root.model.cardAppeared(root.formData)
            else
                root.model.failureShown(root.formData)
        }
    }
    onModelChanged: _private.report()

    Column {
        id: body
        width: root.width

        // Loading skeleton.
        Column {
            visible: root.loading
            width: parent.width
            spacing: Theme.spacing2
            topPadding: Theme.spacing3
            bottomPadding: Theme.spacing3
            Row {
                visible: root.model && root.model.showTitle
                x: Theme.spacing3
                spacing: Theme.spacing2
                Rectangle { width: 20; height: 20; radius: 10; color: Theme.palette.surfaceContainer3 }
                Rectangle { width: Math.max(0, body.width - 2 * Theme.spacing3 - 28 - 175); height: 16; radius: 8; color: Theme.palette.surfaceContainer3 }
            }
            Rectangle {
                visible: root.model && root.model.showTitle
                width: parent.width; height: 1; color: Theme.palette.border1
            }
            Repeater {
                model: [[20, 57], [16, 57], [16, 91], [16, 70]]
                delegate: Rectangle {
                    required property var modelData
                    x: Theme.spacing3
                    width: Math.max(0, body.width - Theme.spacing3 - modelData[1])
                    height: modelData[0]
                    radius: Theme.radiusBorder2
                    color: Theme.palette.surfaceContainer3
                }
            }
        }

        // The card.
        Rectangle {
            objectName: "recordCard"
            visible: root.model && root.model.hasRecord
            width: parent.width
            implicitHeight: card.implicitHeight
            radius: Theme.radiusBorder2
            color: Theme.palette.surfaceContainer1
            border.width: Theme.border1
            border.color: Theme.palette.border1
            Accessible.name: root.model ? root.model.title : ""

            Column {
                id: card
                width: parent.width
                Row {
                    visible: root.model && root.model.showTitle
                    x: Theme.spacing3
                    topPadding: Theme.spacing3
                    bottomPadding: Theme.spacing3
                    spacing: Theme.spacing2
                    RecordIcon {
                        iconUrl: root.model ? root.model.iconUrl : ""
                        iconColor: root.model ? root.model.iconColor : ""
                        imageSource: root.viewProvider && root.viewProvider.imageSource !== undefined
                                     ? root.viewProvider.imageSource : null
                        placeholderColor: Theme.palette.onSurface3
                    }
                    Text {
                        width: card.width - 2 * Theme.spacing3 - 28
                        text: root.model ? root.model.title : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.palette.onSurface1
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        Accessible.role: Accessible.Heading
                    }
                }
                Rectangle {
                    visible: root.model && root.model.showTitle
                    width: parent.width; height: Theme.border1; color: Theme.palette.border1
                }
                Column {
                    x: Theme.spacing3
                    width: parent.width - 2 * Theme.spacing3
                    topPadding: Theme.spacing3
                    bottomPadding: Theme.spacing3
                    spacing: Theme.spacing2
                    Text {
                        objectName: "recordTitle"
                        width: parent.width
                        text: root.model ? root.model.recordTitle : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Theme.palette.onSurface1
                        font.family: Theme.fontFamily
                        font.pixelSize: 20
                        font.weight: Font.Medium
                    }
                    Repeater {
                        model: root.model ? root.model.fields : []
                        delegate: Text {
                            required property var modelData
                            width: parent.width
                            text: modelData.label + ": " + modelData.value
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            color: Theme.palette.onSurface1
                            font.family: Theme.fontFamily
                            font.pixelSize: 16
                        }
                    }
                }
            }
        }

        Text {
            objectName: "recordError"
            visible: root.failed && root.model && root.model.valid
            width: parent.width
            text: Theme.localized("QX_ERROR_LOAD_RECORD_TEMP")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "red"
            font: Theme.bodyScaleBaseRegular
        }
    }
}
