import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// Asks for the media cache folder. "Utiliser ce dossier" hands the field's text to `chosen`;
// any other way of closing it changes nothing.
Dialog {
    id: dialog

    property string example

    signal chosen(string path)

    // Opens with the field holding `path`.
    function show(path) {
        field.text = path;
        open();
    }

    objectName: "cachePathDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, (parent ? parent.width : 0) - 48)
    modal: true
    title: "Emplacement du cache"
    focus: true

    onOpened: field.forceActiveFocus()

    ColumnLayout {
        width: parent.width
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: dialog.example
            wrapMode: Text.Wrap
        }
        Label {
            Layout.topMargin: 4
            text: "Chemin du cache"
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: MireloApp.theme.primary
        }
        TextField {
            id: field

            objectName: "cachePathField"
            Layout.fillWidth: true
            selectByMouse: true
            onAccepted: useButton.clicked()
        }
        Label {
            Layout.fillWidth: true
            text: "Le changement ne copie pas les anciens fichiers. Ils pourront être supprimés séparément."
            wrapMode: Text.Wrap
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 12
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Annuler"
            // Labels are shown as written, not in capitals.
            font.capitalization: Font.MixedCase
            flat: true
            onClicked: dialog.close()
        }
        Button {
            id: useButton

            objectName: "useCachePathButton"
            text: "Utiliser ce dossier"
            font.capitalization: Font.MixedCase
            flat: true
            highlighted: true
            onClicked: {
                dialog.close();
                dialog.chosen(field.text);
            }
        }
    }
}
