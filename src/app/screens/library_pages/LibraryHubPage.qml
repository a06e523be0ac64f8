import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The library tab: three entry cards, then the first videos of the history and the favourites.
Flickable {
    id: page

    readonly property int columns: width >= 1100 ? 3 : width >= 720 ? 2 : 1
    readonly property int cardHeight: width >= 1100 ? 220 : width >= 720 ? 210 : 196

    objectName: "libraryHubPage"
    contentHeight: content.implicitHeight + 48
    clip: true
    ScrollBar.vertical: ScrollBar {}

    LibraryHubPageState {
        id: hub
    }

    ColumnLayout {
        id: content

        x: 24
        y: 24
        width: page.width - 48
        spacing: 12

        Text {
            objectName: "hubTitle"
            text: "Bibliothèque"
            color: MireloApp.theme.onSurface
            font.pixelSize: 32
            font.weight: Font.ExtraBold
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Retrouve rapidement ton historique, tes favoris et tes chaînes."
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 15
        }

        GridLayout {
            objectName: "hubCards"
            Layout.fillWidth: true
            Layout.topMargin: 8
            columns: page.columns
            columnSpacing: 12
            rowSpacing: 12

            LibraryHubCard {
                objectName: "historyCard"
                Layout.fillWidth: true
                Layout.preferredHeight: page.cardHeight
                icon: Icons.history
                title: "Historique"
                value: hub.historyCount
                description: hub.historyCount === 0 ? "Aucune vidéo lue pour le moment."
                                                    : "Tes vidéos récemment ouvertes."
                onTapped: Navigator.openScreen("history")
            }
            LibraryHubCard {
                objectName: "favoritesCard"
                Layout.fillWidth: true
                Layout.preferredHeight: page.cardHeight
                icon: Icons.favorite
                title: "Favoris"
                value: hub.favoritesCount
                description: hub.favoritesCount === 0 ? "Aucune vidéo en favori."
                                                      : "Tes vidéos enregistrées pour plus tard."
                onTapped: Navigator.openScreen("favorites")
            }
            LibraryHubCard {
                objectName: "channelsCard"
                Layout.fillWidth: true
                Layout.preferredHeight: page.cardHeight
                icon: Icons.videoLibrary
                title: "Chaînes"
                value: "Explorer"
                description: "Accède à tes chaînes personnelles et au catalogue."
                onTapped: Navigator.openScreen("channels")
            }
        }

        SectionHeader {
            objectName: "resumeSection"
            Layout.fillWidth: true
            Layout.topMargin: 12
            visible: hub.historyCount > 0
            title: "Reprendre vite"
            onSeeAll: Navigator.openScreen("history")
        }
        Repeater {
            model: hub.recentHistory
            delegate: VideoResultCard {
                required video
                required statisticsLine
                required descriptionLine

                objectName: "resumeCard"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                onTapped: Navigator.openVideo(video)
            }
        }

        SectionHeader {
            objectName: "favoritesSection"
            Layout.fillWidth: true
            Layout.topMargin: 12
            visible: hub.favoritesCount > 0
            title: "Favoris récents"
            onSeeAll: Navigator.openScreen("favorites")
        }
        Repeater {
            model: hub.recentFavorites
            delegate: VideoResultCard {
                required video
                required statisticsLine
                required descriptionLine

                objectName: "recentFavoriteCard"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                onTapped: Navigator.openVideo(video)
            }
        }
    }
}
