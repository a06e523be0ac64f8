import QtQuick
import QtQuick.Layouts
import Mirelo

// The media cache section: where the cache lives, its size limit, its size, and the old cache a
// move left in the default folder. Controls wait while the section measures the folders.
SettingsSection {
    id: section

    readonly property WindowsMediaCacheSettingsState cache: cacheState
    // Read by the confirmation when it answers yes.
    property var pendingDeletion: null
    // The page is built before it is first shown: the folders are measured once it is.
    property bool measured: false

    objectName: "mediaCacheSettings"
    title: "Cache média"
    icon: Icons.storage

    WindowsMediaCacheSettingsState {
        id: cacheState
    }

    function measureOnceShown() {
        if (visible && !measured) {
            measured = true;
            cacheState.reload();
        }
    }

    onVisibleChanged: measureOnceShown()
    Component.onCompleted: measureOnceShown()

    Text {
        Layout.fillWidth: true
        text: "Le cache accélère les relectures et les bascules HD. Il est maintenant limité automatiquement pour éviter de remplir le disque système."
        wrapMode: Text.Wrap
        color: MireloApp.theme.onSurfaceVariant
        font.pixelSize: 13
    }

    Text {
        Layout.topMargin: 4
        text: "Emplacement"
        color: MireloApp.theme.onSurface
        font.pixelSize: 15
        font.weight: Font.Bold
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: pathText.implicitHeight + 20
        radius: 10
        color: MireloApp.theme.surfaceContainerHighest

        TextEdit {
            id: pathText

            objectName: "cachePath"
            x: 12
            y: 10
            width: parent.width - 24
            text: cacheState.pathText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            color: MireloApp.theme.onSurface
            selectionColor: MireloApp.theme.primary
            selectedTextColor: MireloApp.theme.onPrimary
            font.pixelSize: 13
            font.family: "monospace"
        }
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8

        IconLabelButton {
            objectName: "changeCachePathButton"
            text: "Modifier le chemin"
            glyph: Icons.folder
            kind: "outlined"
            enabled: !cacheState.busy
            onClicked: pathDialog.show(cacheState.pathFieldText)
        }
        IconLabelButton {
            objectName: "resetCachePathButton"
            visible: cacheState.hasCustomPath
            text: "Revenir au chemin par défaut"
            glyph: Icons.restartAlt
            kind: "text"
            enabled: !cacheState.busy
            onClicked: cacheState.resetPath()
        }
    }

    SettingsChoiceRow {
        objectName: "cacheLimitRow"
        Layout.fillWidth: true
        Layout.topMargin: 4
        title: "Taille maximale"
        description: "Quand la limite est dépassée, les vidéos les moins récemment utilisées sont supprimées. La vidéo active est protégée."
        choices: cacheState.limitChoices
        currentValue: cacheState.limit
        enabled: !cacheState.busy
        onChosen: value => cacheState.chooseLimit(value)
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Text {
            objectName: "cacheSize"
            Layout.fillWidth: true
            text: cacheState.sizeText
            wrapMode: Text.Wrap
            color: MireloApp.theme.onSurface
            font.pixelSize: 14
            font.weight: Font.Bold
        }
        IconLabelButton {
            objectName: "clearCacheButton"
            text: "Vider le cache"
            glyph: Icons.cleaningServices
            kind: "outlined"
            enabled: !cacheState.busy
            onClicked: {
                section.pendingDeletion = () => cacheState.clearCurrentCache();
                deleteDialog.title = "Vider le cache média ?";
                deleteDialog.text = "Ferme d’abord toute vidéo en cours. Les vidéos mises en cache devront être retéléchargées lors de la prochaine lecture.";
                deleteDialog.open();
            }
        }
    }

    // The old default folder still holds files after a move: the orange card offers to free it.
    Rectangle {
        objectName: "oldCacheCard"
        Layout.fillWidth: true
        visible: cacheState.showsOldCache
        implicitHeight: oldCache.implicitHeight + 24
        radius: 12
        color: MireloApp.theme.dark ? "#3a2a12" : "#fff3e0"
        border.color: MireloApp.theme.dark ? "#b26a00" : "#ffb74d"

        ColumnLayout {
            id: oldCache

            x: 12
            y: 12
            width: parent.width - 24
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                MaterialIcon {
                    text: Icons.warning
                    size: 20
                    color: MireloApp.theme.dark ? "#ffb74d" : "#e65100"
                }
                Text {
                    objectName: "oldCacheSize"
                    Layout.fillWidth: true
                    text: cacheState.oldCacheText
                    wrapMode: Text.Wrap
                    color: MireloApp.theme.onSurface
                    font.pixelSize: 14
                    font.weight: Font.Bold
                }
            }
            TextEdit {
                Layout.fillWidth: true
                text: cacheState.defaultPath
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 12
            }
            IconLabelButton {
                objectName: "deleteOldCacheButton"
                text: "Supprimer cet ancien cache"
                glyph: Icons.deleteBin
                kind: "text"
                onClicked: {
                    section.pendingDeletion = () => cacheState.clearDefaultCache();
                    deleteDialog.title = cacheState.oldCacheDeletionTitle;
                    deleteDialog.text = "Cette opération libérera l’espace utilisé par l’ancien cache média. Le nouveau cache restera intact.";
                    deleteDialog.open();
                }
            }
        }
    }

    CachePathDialog {
        id: pathDialog

        example: cacheState.pathExample
        onChosen: path => cacheState.changePath(path)
    }

    ConfirmationDialog {
        id: deleteDialog

        objectName: "cacheDeletionDialog"
        acceptText: "Supprimer"
        onAnswered: yes => {
            const deletion = section.pendingDeletion;
            section.pendingDeletion = null;
            if (yes && deletion) {
                deletion();
            }
        }
    }
}
