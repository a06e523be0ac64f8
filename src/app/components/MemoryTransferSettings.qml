import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Mirelo

// The memory panel of the settings page, in its own frame: exports the memory to a file and
// imports one. The state asks its questions; this view opens the matching dialog and hands the
// answer back.
Rectangle {
    id: panel

    readonly property MemoryTransferSettingsState transfer: transferState

    objectName: "memoryTransferSettings"
    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: MireloApp.theme.surfaceContainerLow
    border.color: MireloApp.theme.outlineVariant

    // The tab comes back into view: what was learned meanwhile counts too.
    onVisibleChanged: {
        if (visible) {
            transferState.refreshCount();
        }
    }

    MemoryTransferSettingsState {
        id: transferState

        onSaveFileRequested: file => {
            saveDialog.selectedFile = file;
            saveDialog.open();
        }
        onOpenFileRequested: openDialog.open()
        onImportModeRequested: modeDialog.open()
        onReplaceConfirmationRequested: replaceDialog.open()
        onImportFinished: text => resultDialog.show("Mémoire importée", text)
        onFailed: (title, message) => errorDialog.show(title, message)
    }

    ColumnLayout {
        id: column

        x: 20
        y: 20
        width: panel.width - 40
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Rectangle {
                implicitWidth: 44
                implicitHeight: 44
                radius: 12
                color: MireloApp.theme.primaryContainer

                MaterialIcon {
                    anchors.centerIn: parent
                    text: Icons.sync
                    color: MireloApp.theme.onPrimaryContainer
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    Layout.fillWidth: true
                    text: "Mémoire & transfert"
                    wrapMode: Text.Wrap
                    color: MireloApp.theme.onSurface
                    font.pixelSize: 17
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "memoryCount"
                    Layout.fillWidth: true
                    text: transferState.countText
                    wrapMode: Text.Wrap
                    color: MireloApp.theme.onSurfaceVariant
                    font.pixelSize: 13
                }
            }
            BusyIndicator {
                objectName: "memoryBusy"
                visible: transferState.busy
                running: visible
                implicitWidth: 28
                implicitHeight: 28
            }
        }

        Text {
            Layout.fillWidth: true
            text: "Transfère l’apprentissage de Mirelo entre Windows, Android et plus tard Linux : historique, favoris, reprises, habitudes du Radar, catégories et chaînes masquées."
            wrapMode: Text.Wrap
            color: MireloApp.theme.onSurface
            font.pixelSize: 14
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            MaterialIcon {
                Layout.alignment: Qt.AlignTop
                text: Icons.lock
                size: 18
                color: MireloApp.theme.onSurfaceVariant
            }
            Text {
                Layout.fillWidth: true
                text: "La connexion Google, les tokens OAuth, les secrets et les chemins de cache ne sont jamais inclus."
                wrapMode: Text.Wrap
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 13
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 10

            IconLabelButton {
                objectName: "exportMemoryButton"
                text: "Exporter la mémoire"
                glyph: Icons.upload
                kind: "filled"
                enabled: !transferState.busy
                onClicked: transferState.requestExport()
            }
            IconLabelButton {
                objectName: "importMemoryButton"
                text: "Importer une mémoire"
                glyph: Icons.download
                kind: "outlined"
                enabled: !transferState.busy
                onClicked: transferState.requestImport()
            }
        }

        Text {
            Layout.fillWidth: true
            text: "Format versionné V1, prévu pour servir de base à une future synchronisation automatique multi-appareils."
            wrapMode: Text.Wrap
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 12
            font.italic: true
        }
    }

    // The desktop's own dialogs where it offers them, Qt Quick's otherwise.
    FileDialog {
        id: saveDialog

        objectName: "exportFileDialog"
        title: "Exporter la mémoire"
        fileMode: FileDialog.SaveFile
        defaultSuffix: "json"
        nameFilters: ["Mémoire Mirelo (*.json)"]
        currentFolder: transferState.startFolder
        onAccepted: transferState.chooseExportFile(selectedFile)
        onRejected: transferState.cancel()
    }

    FileDialog {
        id: openDialog

        objectName: "importFileDialog"
        title: "Importer une mémoire"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Mémoire Mirelo (*.json *.mirelomemory)"]
        currentFolder: transferState.startFolder
        onAccepted: transferState.inspectImportFile(selectedFile)
        onRejected: transferState.cancel()
    }

    MemoryImportModeDialog {
        id: modeDialog

        transfer: transferState
        onChosen: mode => transferState.chooseImportMode(mode)
    }

    ConfirmationDialog {
        id: replaceDialog

        objectName: "replaceConfirmationDialog"
        title: "Remplacer la mémoire locale ?"
        text: "L’historique, les favoris, les reprises, les compteurs, les chaînes masquées et l’apprentissage du Radar présents sur cet appareil seront remplacés par la sauvegarde sélectionnée.\n\nLa connexion Google et les données OAuth ne sont pas touchées."
        acceptText: "Oui, remplacer"
        onAnswered: yes => transferState.answerReplace(yes)
    }

    NoticeDialog {
        id: resultDialog

        objectName: "memoryResultDialog"
        glyph: Icons.checkCircle
        buttonText: "OK"
    }

    NoticeDialog {
        id: errorDialog

        objectName: "memoryErrorDialog"
        glyph: Icons.error
        glyphColor: MireloApp.theme.error
        buttonText: "Fermer"
    }
}
