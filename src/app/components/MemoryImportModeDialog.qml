import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// Asks how to import the chosen memory file, with its summary. Every way of closing it answers
// once with `chosen`: "merge", "replace", or "" (the dialog dismissed or "Annuler").
Dialog {
    id: dialog

    required property MemoryTransferSettingsState transfer
    property string choice

    signal chosen(string mode)

    objectName: "memoryImportModeDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(520, (parent ? parent.width : 0) - 48)
    height: Math.min(implicitHeight, (parent ? parent.height : 0) - 48)
    modal: true
    title: "Importer cette mémoire ?"
    topPadding: 16

    onAboutToShow: choice = ""
    onClosed: chosen(choice)

    header: Item {
        implicitHeight: heading.implicitHeight + 24

        DialogHeading {
            id: heading

            x: 24
            y: 24
            width: parent.width - 48
            glyph: Icons.download
            title: dialog.title
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: parent.width
            spacing: 6

            Label {
                objectName: "candidateSource"
                Layout.fillWidth: true
                text: dialog.transfer.candidateSource
                wrapMode: Text.Wrap
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "candidateExportDate"
                Layout.fillWidth: true
                text: dialog.transfer.candidateExportDate
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "candidateCount"
                Layout.fillWidth: true
                text: dialog.transfer.candidateCount
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 10
                text: "Fusionner garde les blocs locaux absents de la sauvegarde. Pour les blocs présents des deux côtés, la sauvegarde importée devient la référence."
                wrapMode: Text.Wrap
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 13
            }
            Label {
                Layout.fillWidth: true
                text: "Remplacer efface d’abord la mémoire comportementale locale, puis restaure exactement cette sauvegarde."
                wrapMode: Text.Wrap
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 13
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "cancelImportButton"
            text: "Annuler"
            // Labels are shown as written, not in capitals.
            font.capitalization: Font.MixedCase
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "mergeButton"
            text: "Fusionner"
            font.capitalization: Font.MixedCase
            flat: true
            onClicked: {
                dialog.choice = "merge";
                dialog.close();
            }
        }
        Button {
            objectName: "replaceButton"
            text: "Remplacer"
            font.capitalization: Font.MixedCase
            highlighted: true
            onClicked: {
                dialog.choice = "replace";
                dialog.close();
            }
        }
    }
}
