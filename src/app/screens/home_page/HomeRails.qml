import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// Everything of the home tab under its header: the Radar rails with their options menu and
// "why" sheet, the failure card, the library rails and the empty state.
ColumnLayout {
    id: rails

    required property HomePageState home
    // The home page: its width chooses the layout, its height centres the empty state.
    required property HomePage page

    spacing: 24

    RadarSection {
        objectName: "forYouSection"
        Layout.fillWidth: true
        title: "Pour toi maintenant"
        subtitle: rails.home.interest === "Tous"
                  ? "Le meilleur mélange calculé localement pour cette session."
                  : "Sélection actuelle : " + rails.home.interest + "."
        icon: Icons.radar
        accent: "#FF4E45"
        model: rails.home.forYou
        wide: rails.page.wide
        onOpenVideo: video => rails.page.openVideo(video)
        onWhyRequested: (video, score, reasons, scoreParts) => whySheet.show(video, score, reasons, scoreParts)
        onOptionsRequested: (button, video, score, reasons, scoreParts) => radarOptions.show(button, video, score, reasons, scoreParts)
    }

    Rectangle {
        objectName: "radarErrorCard"
        Layout.fillWidth: true
        implicitHeight: errorRow.implicitHeight + 32
        visible: rails.home.errorText !== ""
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
                text: rails.home.errorText
                color: MireloApp.theme.onErrorContainer
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "radarRetryButton"
                text: "Réessayer"
                flat: true
                font.capitalization: Font.MixedCase
                onClicked: rails.home.retry()
            }
        }
    }

    VideoSection {
        objectName: "continueWatchingSection"
        Layout.fillWidth: true
        title: "Continuer à regarder"
        subtitle: "Reprends exactement là où tu t’étais arrêté."
        model: rails.home.continueWatching
        wide: rails.page.wide
        onOpenVideo: video => rails.page.openVideo(video)
    }

    RadarSection {
        objectName: "continueTopicSection"
        Layout.fillWidth: true
        title: "Continuer ce sujet"
        subtitle: "Même fil conducteur, sans répéter exactement ce que tu as déjà vu."
        icon: Icons.route
        accent: "#7CA8FF"
        model: rails.home.continueTopic
        wide: rails.page.wide
        onOpenVideo: video => rails.page.openVideo(video)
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
        model: rails.home.discovery
        wide: rails.page.wide
        onOpenVideo: video => rails.page.openVideo(video)
        onWhyRequested: (video, score, reasons, scoreParts) => whySheet.show(video, score, reasons, scoreParts)
        onOptionsRequested: (button, video, score, reasons, scoreParts) => radarOptions.show(button, video, score, reasons, scoreParts)
    }

    VideoSection {
        objectName: "rediscoverSection"
        Layout.fillWidth: true
        title: "À redécouvrir"
        subtitle: "Des vidéos de ton propre historique qui ont disparu de ton écran depuis un moment."
        model: rails.home.rediscover
        wide: rails.page.wide
        onOpenVideo: video => rails.page.openVideo(video)
    }

    VideoSection {
        objectName: "recentHistorySection"
        Layout.fillWidth: true
        title: "Vues récemment"
        subtitle: "Tes dernières vidéos regardées."
        model: rails.home.recentHistory
        wide: rails.page.wide
        onOpenVideo: video => rails.page.openVideo(video)
    }

    VideoSection {
        objectName: "recentFavoritesSection"
        Layout.fillWidth: true
        title: "Favoris récents"
        subtitle: "Tes vidéos enregistrées."
        model: rails.home.recentFavorites
        wide: rails.page.wide
        onOpenVideo: video => rails.page.openVideo(video)
    }

    // Centred in the space the header leaves.
    Item {
        objectName: "emptyHome"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(emptyPanel.implicitHeight,
                                         rails.page.height - (rails.parent ? rails.parent.y : 0) - 48)
        visible: rails.home.libraryEmpty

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
            onTriggered: rails.home.dismiss(radarOptions.video.id)
        }
        MenuItem {
            objectName: "reduceMenuItem"
            text: "Moins de cette chaîne"
            onTriggered: rails.home.reduceAuthor(radarOptions.video.author)
        }
    }
}
