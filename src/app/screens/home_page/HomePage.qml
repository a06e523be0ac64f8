import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The home tab, the first thing drawn: the Radar's header at once, then, once the window has
// drawn its first frame, the Radar rails and the rails made from the library. Every card opens
// the player.
Flickable {
    id: page

    // Set once the window has drawn its first frame: the Radar is made afterwards.
    property bool backgroundBuildAllowed: false
    readonly property bool wide: width >= 800
    readonly property color forYouAccent: "#FF4E45"

    function openVideo(video) {
        Navigator.openVideo(video);
    }

    objectName: "homePage"
    contentHeight: content.implicitHeight + 48
    clip: true
    ScrollBar.vertical: ScrollBar {}

    onBackgroundBuildAllowedChanged: {
        if (backgroundBuildAllowed) {
            home.start();
        }
    }

    HomePageState {
        id: home
    }

    ColumnLayout {
        id: content

        x: 24
        y: 24
        width: page.width - 48
        spacing: 24

        RadarHeader {
            id: header

            Layout.fillWidth: true
            home: home
            wide: page.wide
        }

        RadarSection {
            objectName: "forYouSection"
            Layout.fillWidth: true
            title: "Pour toi maintenant"
            subtitle: home.interest === "Tous"
                      ? "Le meilleur mélange calculé localement pour cette session."
                      : "Sélection actuelle : " + home.interest + "."
            icon: Icons.radar
            accent: page.forYouAccent
            model: home.forYou
            wide: page.wide
            onOpenVideo: video => page.openVideo(video)
            onWhyRequested: (video, score, reasons, scoreParts) => whySheet.show(video, score, reasons, scoreParts)
            onOptionsRequested: (button, video, score, reasons, scoreParts) => radarOptions.show(button, video, score, reasons, scoreParts)
        }

        Rectangle {
            objectName: "radarLoadingCard"
            Layout.fillWidth: true
            implicitHeight: 72
            visible: home.loading && home.lanesEmpty
            radius: 16
            color: MireloApp.theme.surfaceContainerLow

            RowLayout {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 16

                BusyIndicator {
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 32
                    padding: 0
                    running: parent.parent.visible
                }
                Text {
                    Layout.fillWidth: true
                    text: "Le Radar mélange ton historique, tes favoris et de nouvelles pistes…"
                    color: MireloApp.theme.onSurfaceVariant
                    font.pixelSize: 15
                    wrapMode: Text.Wrap
                }
            }
        }

        Rectangle {
            objectName: "radarErrorCard"
            Layout.fillWidth: true
            implicitHeight: errorRow.implicitHeight + 32
            visible: home.errorText !== ""
            radius: 16
            color: MireloApp.theme.errorContainer

            RowLayout {
                id: errorRow

                anchors.fill: parent
                anchors.margins: 16
                spacing: 14

                MaterialIcon {
                    text: Icons.radar
                    size: 28
                    color: MireloApp.theme.onErrorContainer
                }
                Text {
                    Layout.fillWidth: true
                    text: home.errorText
                    color: MireloApp.theme.onErrorContainer
                    font.pixelSize: 15
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "radarRetryButton"
                    text: "Réessayer"
                    flat: true
                    font.capitalization: Font.MixedCase
                    onClicked: home.retry()
                }
            }
        }

        VideoSection {
            objectName: "continueWatchingSection"
            Layout.fillWidth: true
            title: "Continuer à regarder"
            subtitle: "Reprends exactement là où tu t’étais arrêté."
            model: home.continueWatching
            wide: page.wide
            onOpenVideo: video => page.openVideo(video)
        }

        RadarSection {
            objectName: "continueTopicSection"
            Layout.fillWidth: true
            title: "Continuer ce sujet"
            subtitle: "Même fil conducteur, sans répéter exactement ce que tu as déjà vu."
            icon: Icons.route
            accent: "#7CA8FF"
            model: home.continueTopic
            wide: page.wide
            onOpenVideo: video => page.openVideo(video)
            onWhyRequested: (video, score, reasons, scoreParts) => whySheet.show(video, score, reasons, scoreParts)
            onOptionsRequested: (button, video, score, reasons, scoreParts) => radarOptions.show(button, video, score, reasons, scoreParts)
        }

        RadarSection {
            objectName: "discoverySection"
            Layout.fillWidth: true
            title: "Quelque chose de différent"
            subtitle: "Des chaînes nouvelles, mais reliées à tes vrais centres d’intérêt."
            icon: Icons.explore
            accent: "#7FE0B8"
            model: home.discovery
            wide: page.wide
            onOpenVideo: video => page.openVideo(video)
            onWhyRequested: (video, score, reasons, scoreParts) => whySheet.show(video, score, reasons, scoreParts)
            onOptionsRequested: (button, video, score, reasons, scoreParts) => radarOptions.show(button, video, score, reasons, scoreParts)
        }

        VideoSection {
            objectName: "rediscoverSection"
            Layout.fillWidth: true
            title: "À redécouvrir"
            subtitle: "Des vidéos de ton propre historique qui ont disparu de ton écran depuis un moment."
            model: home.rediscover
            wide: page.wide
            onOpenVideo: video => page.openVideo(video)
        }

        VideoSection {
            objectName: "recentHistorySection"
            Layout.fillWidth: true
            title: "Vues récemment"
            subtitle: "Tes dernières vidéos regardées."
            model: home.recentHistory
            wide: page.wide
            onOpenVideo: video => page.openVideo(video)
        }

        VideoSection {
            objectName: "recentFavoritesSection"
            Layout.fillWidth: true
            title: "Favoris récents"
            subtitle: "Tes vidéos enregistrées."
            model: home.recentFavorites
            wide: page.wide
            onOpenVideo: video => page.openVideo(video)
        }

        // Centred in the space the header leaves.
        Item {
            objectName: "emptyHome"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(emptyPanel.implicitHeight,
                                             page.height - header.height - 24 * 3)
            visible: home.libraryEmpty

            StatusPanel {
                id: emptyPanel

                anchors.centerIn: parent
                width: Math.min(parent.width, 520)
                icon: Icons.radar
                iconSize: 96
                iconOpacity: 0.7
                title: "Ton Radar est encore vide"
                titleSize: 22
                message: "Recherche et regarde quelques vidéos. Le Radar apprendra uniquement à partir de ton historique et de tes favoris."
            }
        }
    }

    WhySheet {
        id: whySheet
    }

    // The options of the Radar card whose button was pressed.
    Menu {
        id: radarOptions

        property var video
        property int score
        property var reasons
        property var scoreParts

        function show(button, video, score, reasons, scoreParts) {
            radarOptions.video = video;
            radarOptions.score = score;
            radarOptions.reasons = reasons;
            radarOptions.scoreParts = scoreParts;
            const below = button.mapToItem(parent, 0, button.height);
            x = below.x + button.width - width;
            y = below.y;
            open();
        }

        objectName: "radarOptionsMenu"

        MenuItem {
            objectName: "whyMenuItem"
            text: "Pourquoi cette vidéo ?"
            onTriggered: whySheet.show(radarOptions.video, radarOptions.score, radarOptions.reasons,
                                       radarOptions.scoreParts)
        }
        MenuItem {
            objectName: "dismissMenuItem"
            text: "Pas maintenant"
            onTriggered: home.dismiss(radarOptions.video.id)
        }
        MenuItem {
            objectName: "reduceMenuItem"
            text: "Moins de cette chaîne"
            onTriggered: home.reduceAuthor(radarOptions.video.author)
        }
    }
}
