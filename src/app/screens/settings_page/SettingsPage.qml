import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The "Réglages" tab: one scrolling page of framed sections. It keeps no state of its own: each
// row shows its setting as the settings service publishes it and hands a choice to its setter;
// the media cache section and the memory panel have their own state objects.
Flickable {
    id: page

    readonly property AppSettingsService settings: AppServices.settings

    objectName: "settingsPage"
    contentHeight: content.implicitHeight + 48
    clip: true
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: content

        x: 24
        y: 24
        width: page.width - 48
        spacing: 16

        ColumnLayout {
            spacing: 4

            Text {
                objectName: "settingsTitle"
                text: "Paramètres"
                color: MireloApp.theme.onSurface
                font.pixelSize: 32
                font.weight: Font.ExtraBold
            }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "Personnalise le comportement de Mirelo."
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 15
            }
        }

        SettingsSection {
            Layout.fillWidth: true
            title: "Apparence"
            icon: Icons.brightness

            SettingsChoiceRow {
                objectName: "appearanceRow"
                Layout.fillWidth: true
                title: "Thème de l’application"
                description: "Système suit automatiquement le thème clair ou sombre configuré sur "
                             + Qt.platform.os.replace("windows", "Windows").replace("linux", "Linux")
                             .replace("osx", "macOS") + "."
                choices: [{ value: "auto", label: "Auto (jour/nuit)" },
                          { value: "dark", label: "Sombre" },
                          { value: "light", label: "Clair" },
                          { value: "system", label: "Système" }]
                currentValue: page.settings.appearanceMode
                onChosen: value => page.settings.setAppearanceMode(value)
            }
        }

        SettingsSection {
            Layout.fillWidth: true
            title: "Lecture"
            icon: Icons.playArrow

            SettingsChoiceRow {
                objectName: "resolutionRow"
                Layout.fillWidth: true
                title: "Résolution par défaut"
                description: "Utilisée à l’ouverture d’une nouvelle vidéo. La qualité reste modifiable dans le lecteur."
                choices: [{ value: 0, label: page.settings.resolutionLabel(0) },
                          { value: 360, label: page.settings.resolutionLabel(360) },
                          { value: 720, label: page.settings.resolutionLabel(720) },
                          { value: 1080, label: page.settings.resolutionLabel(1080) },
                          { value: 1440, label: page.settings.resolutionLabel(1440) },
                          { value: 2160, label: page.settings.resolutionLabel(2160) }]
                currentValue: page.settings.defaultResolution
                onChosen: value => page.settings.setDefaultResolution(value)
            }
        }

        SettingsSection {
            Layout.fillWidth: true
            title: "Recommandations"
            icon: Icons.language

            SettingsChoiceRow {
                objectName: "languageRow"
                Layout.fillWidth: true
                title: "Langue préférée des vidéos"
                description: "Favorise cette langue dans le Radar et dans l’ordre des résultats de recherche, sans masquer les autres langues."
                choices: AppServices.preferredLanguage.options
                valueKey: "code"
                currentValue: page.settings.preferredLanguage
                onChosen: value => page.settings.setPreferredLanguage(value)
            }
        }

        SettingsSection {
            Layout.fillWidth: true
            title: "Filtre contenu très jeune"
            icon: Icons.childCare

            SettingsChoiceRow {
                objectName: "youngAudienceRow"
                Layout.fillWidth: true
                title: "Chaînes / vidéos orientées très jeune"
                description: "Modéré masque surtout les contenus explicitement enfants, bébés, jouets ou comptines. Strict élargit le filtrage aux chaînes très fortement orientées jeune public. Le filtre s’applique aussi à Continuer à regarder, Continuer ce sujet et aux autres recommandations automatiques. Il se base sur les métadonnées textuelles, pas sur l’apparence des personnes."
                choices: [{ value: 0, label: "Désactivé" },
                          { value: 1, label: "Modéré" },
                          { value: 2, label: "Strict" }]
                currentValue: page.settings.youngAudienceFilterLevel
                onChosen: value => page.settings.setYoungAudienceFilterLevel(value)
            }
        }

        WindowsMediaCacheSettings {
            Layout.fillWidth: true
        }

        MemoryTransferSettings {
            Layout.fillWidth: true
        }

        SettingsSection {
            objectName: "navigationSection"
            Layout.fillWidth: true
            title: "Navigation"
            icon: Icons.dashboard

            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "La barre du bas mobile a été simplifiée à 5 onglets : Accueil, Recherche, Abos, Bibliothèque et Réglages. Historique, Favoris et Chaînes sont maintenant regroupés dans Bibliothèque pour un rendu plus lisible."
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 13
            }
        }
    }
}
