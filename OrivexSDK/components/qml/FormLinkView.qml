import QtQuick
import Orivex.Forms

// "marvane/formLink": the row that opens a secure form.
ComponentViewBase {
    id: root
    objectName: "formLinkView"
    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    ChatMessageFormData { id: ownFormData }
    Loader { id: loader; width: root.width }
    Component.onCompleted: {
        if (!OrivexFormsFactory.formViewModel(componentProperties))
            return
        loader.setSource("qrc:/Orivex/Forms/OrivexFormLink.qml",
                         { "title": OrivexFormsFactory.formLinkTitle(componentProperties),
                           "formData": root.formData ? root.formData : ownFormData })
    }
}
