import QtQuick
import Orivex.Theme
import Orivex.Components
import Orivex.Forms

// "marvane/recordInfo" and "marvane/recordLink": a loading skeleton, then the
// record card (header, name, field lines; a tap opens the record, a long
// press or the more button lists its actions in a sheet), or the error line.
// A component the builder cannot read shows the empty view.
ComponentViewBase {
    id: root
    objectName: "recordInfoView"

    property RecordInfoModel model: null
    readonly property int state: model ? model.loadingState : 0
    readonly property bool loading: model && model.valid && !model.hasRecord && state === 0
    readonly property bool failed: model && (!model.valid || (!model.hasRecord && state !== 0))

    // The actions sheet while it shows, else null.
    readonly property CompatibleSheet actionsSheet: _private.actionsSheet as CompatibleSheet
    SheetPresenter.onSheetClosed: _private.actionsSheet = null

    implicitWidth: 320
    implicitHeight: (model && !model.valid) ? 0 : body.implicitHeight

    // A streamed record reaches the card again as it completes (the last
    // record of a list is often cut inside its fields): the card follows the
    // component it is given, not only the first state it saw. Each record
    // joining the list gives every card of it a new count; the model takes
    // that in place (no new load, no skeleton), and the form data takes the
    // title of the new count.
    Component.onCompleted: {
        model = ComponentRouting.makeRecordInfo(component, viewProvider)
        _private.built = true
    }
    onComponentChanged: {
        if (!_private.built)
            return
        const title = model ? model.title : ""
        if (!model || !model.takeItem(component, viewProvider))
            model = ComponentRouting.makeRecordInfo(component, viewProvider)
        else if (model.title !== title)
            _private.report()
    }

    // A final component the builder cannot read: the empty view, which
    // completes the message's read-back (a partial one shows nothing yet).
    Loader {
        objectName: "failedBuilderEmptyView"
        active: root.model !== null && !root.model.valid && !root.isPartialResult
        sourceComponent: OrivexEmptyView {
            component: root.component
            formData: root.formData
        }
    }

    Connections {
        target: root.model
        function onChanged() { _private.report() }
    }
    QtObject {
        id: _private
        readonly property real padding: 12
        // The actions sheet presented from this card, while it shows.
        property QtObject actionsSheet: null
        property bool built: false
        readonly property string detailsText: {
            if (!root.model)
                return ""
            const parts = [root.model.rawRecordTitle]
            const rows = root.model.fields
            for (let i = 0; i < rows.length; ++i)
                parts.push(rows[i].label + ": " + rows[i].value)
            return parts.join(", ")
        }
        function open() {
            if (root.model)
                root.model.openRecord()
        }
        function showActions(showing) {
            if (showing && actionsSheet === null) {
                const provider = root.viewProvider
                actionsSheet = root.SheetPresenter.present(actionsSheetComponent, {
                    model: root.model,
                    imageSource: provider && provider.imageSource !== undefined ? provider.imageSource : null
                })
            } else if (!showing && actionsSheet !== null) {
                (actionsSheet as CompatibleSheet).isPresented = false
            }
        }
        function toggleActions() {
            showActions(actionsSheet === null)
        }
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
            objectName: "recordSkeleton"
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
            id: cardFrame
            objectName: "recordCard"
            visible: root.model && root.model.hasRecord
            width: parent.width
            implicitHeight: card.implicitHeight
            radius: Theme.radiusBorder2
            color: Theme.palette.surfaceContainer1
            border.width: Theme.border1
            border.color: Theme.palette.border1
            clip: true

            Column {
                id: card
                width: parent.width

                // Header: the object's icon and the heading, never cut.
                Item {
                    objectName: "record_info_header"
                    visible: root.model && root.model.showTitle
                    width: parent.width
                    height: visible ? header.implicitHeight + 2 * _private.padding : 0
                    Accessible.role: Accessible.Grouping
                    Row {
                        id: header
                        x: _private.padding
                        y: _private.padding
                        spacing: 8
                        OrivexRecordIcon {
                            iconUrl: root.model ? root.model.iconUrl : ""
                            iconColor: root.model ? root.model.iconColor : ""
                            fallbackSource: root.model ? root.model.fallbackImageSource : ""
                            stretchFallback: true
                            remoteNeedsColor: false
                            imageSource: root.viewProvider ? root.viewProvider.imageSource : null
                            placeholderColor: Theme.palette.onSurface3
                        }
                        Text {
                            objectName: "recordHeading"
                            width: card.width - 2 * _private.padding - 28
                            height: Math.max(20, implicitHeight)
                            // Only a card that shows its header follows the
                            // title: each record joining a list changes the
                            // title of every card of it.
                            text: root.model && root.model.showTitle ? root.model.title : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.palette.onSurface1
                            font.family: Theme.fontFamily
                            font.pixelSize: 16
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                    }
                }
                Rectangle {
                    visible: root.model && root.model.showTitle
                    width: parent.width
                    height: Theme.border1
                    color: Theme.palette.border1
                }

                // The field section: a tap (or Return or Space) opens the
                // record, a long press (or the more button, or the menu key)
                // the record's actions.
                Item {
                    id: fieldSection
                    objectName: "recordFieldSection"
                    width: parent.width
                    height: fields.implicitHeight
                    activeFocusOnTab: true
                    Accessible.name: name.text
                    Keys.onReturnPressed: _private.open()
                    Keys.onEnterPressed: _private.open()
                    Keys.onSpacePressed: _private.open()
                    Keys.onMenuPressed: _private.toggleActions()

                    Rectangle {
                        anchors.fill: parent
                        color: Theme.palette.surfaceContainer1
                        border.width: fieldSection.KeyboardFocus.visual ? 2 : 0
                        border.color: Theme.palette.accent1
                    }
                    MouseArea {
                        objectName: "recordTapArea"
                        anchors.fill: parent
                        pressAndHoldInterval: 500
                        onClicked: _private.open()
                        onPressAndHold: _private.toggleActions()
                    }

                    Column {
                        id: fields
                        x: _private.padding
                        width: parent.width - 2 * _private.padding
                        topPadding: _private.padding
                        bottomPadding: _private.padding
                        spacing: 8

                        Item {
                            width: parent.width
                            height: Math.max(24, name.implicitHeight)
                            Text {
                                id: name
                                objectName: "recordTitle"
                                width: parent.width - more.width + 10
                                text: root.model ? root.model.recordTitle : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: Theme.palette.onSurface1
                                font.family: Theme.fontFamily
                                font.pixelSize: 20
                                font.weight: Font.Medium
                                Accessible.ignored: true
                            }
                            OrivexMoreButton {
                                id: more
                                objectName: "recordMoreButton"
                                anchors.right: parent.right
                                anchors.rightMargin: -10
                                y: -10
                                showingMoreOptions: _private.actionsSheet !== null
                                // The sheet's own state decides: the button's flag may be stale
                                // once the sheet closed by Escape or its action.
                                onToggled: _private.toggleActions()
                                Accessible.ignored: true
                            }
                        }
                        Repeater {
                            model: root.model ? root.model.fields : []
                            delegate: Text {
                                required property var modelData
                                objectName: "recordField"
                                width: fields.width
                                height: Math.max(20, implicitHeight)
                                text: modelData.label + ": " + modelData.value
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 3
                                elide: Text.ElideRight
                                color: Theme.palette.onSurface1
                                font.family: Theme.fontFamily
                                font.pixelSize: 16
                                Accessible.ignored: true
                            }
                        }
                    }

                    // What assistive technologies see of the section: the
                    // details, the open element and the menu element.
                    Item {
                        objectName: "marvane_record_details"
                        anchors.fill: parent
                        Accessible.role: Accessible.StaticText
                        Accessible.name: _private.detailsText
                    }
                    Item {
                        objectName: "recordOpenElement"
                        anchors.fill: parent
                        Accessible.role: Accessible.Link
                        Accessible.name: Theme.localized("QX_ACCESSIBILITY_RECORD_DETAIL")
                        Accessible.description: Theme.localized("QX_ACCESSIBILITY_DOUBLE_TAP_OPEN")
                        Accessible.onPressAction: _private.open()
                    }
                    Item {
                        objectName: "recordMenuElement"
                        anchors.right: parent.right
                        width: 50
                        height: 50
                        Accessible.role: Accessible.Button
                        Accessible.name: Theme.localized("QX_ACCESSIBILITY_RECORD_MENU")
                        Accessible.description: Theme.localized("QX_ACCESSIBILITY_DOUBLE_TAP_ACTIVATE")
                        Accessible.onPressAction: _private.toggleActions()
                    }
                }
            }
        }

        // The record's actions in a bottom sheet, which exists only while
        // shown; where the card's holder presents sheets (SheetPresenter, the
        // chat's list), it is the holder's and stays while the list lets
        // this card go.
        Component {
            id: actionsSheetComponent
            RecordActionsSheet {}
        }

        Text {
            objectName: "recordError"
            visible: root.failed && root.model && root.model.valid
            width: parent.width
            text: Theme.localized("QX_ERROR_LOAD_RECORD_TEMP")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.error1
            font: Theme.bodyScaleBaseRegular
        }
    }
}
