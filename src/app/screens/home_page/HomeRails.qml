import QtQuick
import QtQuick.Layouts
import Mirelo

// Everything of the home tab under its header: the Radar rails with their options menu and
// "why" sheet, the failure card, the library rails and the empty state.
ColumnLayout {
    id: rails

    required property HomePageState home
    // The home page: its width chooses the layout, its height centres the empty state.
    required property HomePage page
    // Set as the first feed's frame starts, is synchronized, then swapped. The window's signals
    // from the render thread come here queued: a swap told after the synchronization is that
    // frame's or a later one.
    property bool feedFrameStarted: false
    property bool feedFrameSynchronized: false
    property bool feedFrameSwapped: false

    // The "why" sheet and the cards' options menu are built when first asked for, not with the
    // rails.
    function showWhy(video, score, reasons, scoreParts) {
        whySheet.show(video, score, reasons, scoreParts);
    }

    function showOptions(button, video, score, reasons, scoreParts) {
        radarOptions.show(button, video, score, reasons, scoreParts);
    }

    // Whether the cards of a Radar rail after the first reach into the page's view, or the first
    // feed is on screen: the feed's frame makes only the cards the window shows, those below come
    // once it is drawn.
    function radarCardsWanted(section) {
        return rails.feedFrameSwapped || section.visible && section.placed
                && rails.page.railsTop + section.y + section.cardsTop
                   < rails.page.contentY + rails.page.height;
    }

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
        onWhyRequested: (video, score, reasons, scoreParts) => rails.showWhy(video, score, reasons, scoreParts)
        onOptionsRequested: (button, video, score, reasons, scoreParts) => rails.showOptions(button, video, score, reasons, scoreParts)
    }

    // Built only while there is a failure to tell.
    Loader {
        Layout.fillWidth: true
        active: rails.home.errorText !== ""
        visible: active
        Component.onCompleted: setSource(Qt.resolvedUrl("RadarErrorCard.qml"), { home: rails.home })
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
        cardsWanted: rails.radarCardsWanted(this)
        Layout.fillWidth: true
        title: "Continuer ce sujet"
        subtitle: "Même fil conducteur, sans répéter exactement ce que tu as déjà vu."
        icon: Icons.route
        accent: "#7CA8FF"
        model: rails.home.continueTopic
        wide: rails.page.wide
        onOpenVideo: video => rails.page.openVideo(video)
        onWhyRequested: (video, score, reasons, scoreParts) => rails.showWhy(video, score, reasons, scoreParts)
        onOptionsRequested: (button, video, score, reasons, scoreParts) => rails.showOptions(button, video, score, reasons, scoreParts)
    }

    RadarSection {
        objectName: "discoverySection"
        cardsWanted: rails.radarCardsWanted(this)
        Layout.fillWidth: true
        title: "Quelque chose de différent"
        subtitle: "Des chaînes nouvelles, mais reliées à tes vrais centres d’intérêt."
        icon: Icons.explore
        accent: "#7FE0B8"
        model: rails.home.discovery
        wide: rails.page.wide
        onOpenVideo: video => rails.page.openVideo(video)
        onWhyRequested: (video, score, reasons, scoreParts) => rails.showWhy(video, score, reasons, scoreParts)
        onOptionsRequested: (button, video, score, reasons, scoreParts) => rails.showOptions(button, video, score, reasons, scoreParts)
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

    // Centred in the space the header leaves; built only for an empty library.
    Item {
        objectName: "emptyHome"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(emptyPanel.implicitHeight,
                                         rails.page.height - (rails.parent ? rails.parent.y : 0) - 48)
        visible: rails.home.libraryEmpty

        Loader {
            id: emptyPanel

            anchors.centerIn: parent
            width: Math.min(parent.width, 520)
            active: rails.home.libraryEmpty
            Component.onCompleted: setSource(Qt.resolvedUrl("../../components/StatusPanel.qml"), {
                icon: Icons.radar,
                iconSize: 96,
                iconOpacity: 0.7,
                title: "Ton Radar est encore vide",
                titleSize: 22,
                message: "Recherche et regarde quelques vidéos. Le Radar apprendra uniquement à partir de ton historique et de tes favoris."
            })
        }
    }

    // Connected only while waited for: each signal of the render thread is queued here.
    Connections {
        target: rails.page.feedTaken && !rails.feedFrameSwapped ? rails.Window.window : null

        function onAfterAnimating() {
            rails.feedFrameStarted = true;
        }

        function onAfterSynchronizing() {
            rails.feedFrameSynchronized = rails.feedFrameStarted;
        }

        function onFrameSwapped() {
            rails.feedFrameSwapped = rails.feedFrameSynchronized;
        }
    }

    Loader {
        id: whySheet

        function show(video, score, reasons, scoreParts) {
            active = true;
            (item as WhySheet).show(video, score, reasons, scoreParts);
        }

        active: false
        visible: false
        source: "WhySheet.qml"
    }

    Loader {
        id: radarOptions

        function show(button, video, score, reasons, scoreParts) {
            active = true;
            (item as RadarOptionsMenu).show(button, video, score, reasons, scoreParts);
        }

        active: false
        visible: false
        source: "RadarOptionsMenu.qml"

        onLoaded: {
            item.parent = rails;
            item.whyRequested.connect(rails.showWhy);
            item.dismissRequested.connect(videoId => rails.home.dismiss(videoId));
            item.reduceRequested.connect(author => rails.home.reduceAuthor(author));
        }
    }
}
