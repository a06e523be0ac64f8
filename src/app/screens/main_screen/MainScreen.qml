import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The five-tab shell under every other screen. All five tabs live in one stack so that their
// state survives switching; only the selected one is visible.
Item {
    id: mainScreen

    property int selectedTab: 0
    readonly property bool wide: width >= 1000 && Math.min(width, height) >= 700
    // Snack messages stay above the bottom navigation bar.
    readonly property real snackMessageInset: wide ? 0 : bottomBar.height
    readonly property var destinations: [
        { label: "Accueil", barLabel: "Accueil", icon: "\ue88a" },
        { label: "Recherche", barLabel: "Recherche", icon: "\ue8b6" },
        { label: "Abonnements", barLabel: "Abos", icon: "\ue064" },
        { label: "Bibliothèque", barLabel: "Bibliothèque", icon: "\ue04a" },
        { label: "Réglages", barLabel: "Réglages", icon: "\ue8b8" }
    ]

    objectName: "mainScreen"

    // Screens open above the main screen on the navigation stack.
    function openVideo(video) {
        StackView.view.push(playerScreen, { video: video });
    }

    function openScreen(screen) {
        StackView.view.push(screen);
    }

    Component {
        id: playerScreen

        VideoPlayerPage {}
    }

    Component {
        id: historyScreen

        HistoryPage {}
    }

    Component {
        id: favoritesScreen

        FavoritesPage {}
    }

    Component {
        id: channelsScreen

        ChannelsPage {}
    }

    Rectangle {
        anchors.fill: parent
        color: MireloApp.theme.screenBackground
    }

    NavigationRailBar {
        id: rail

        visible: mainScreen.wide
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        destinations: mainScreen.destinations
        selectedIndex: mainScreen.selectedTab
        onDestinationSelected: index => mainScreen.selectedTab = index
    }

    Rectangle {
        id: railDivider

        visible: mainScreen.wide
        anchors.left: rail.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: MireloApp.theme.divider
    }

    StackLayout {
        id: tabs

        objectName: "tabStack"
        anchors.left: mainScreen.wide ? railDivider.right : parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: mainScreen.wide ? parent.bottom : bottomBar.top
        currentIndex: mainScreen.selectedTab

        TabPlaceholder { title: "Accueil" }
        SearchPage {
            onOpenVideo: video => mainScreen.openVideo(video)
        }
        TabPlaceholder { title: "Abonnements" }
        LibraryHubPage {
            onOpenVideo: video => mainScreen.openVideo(video)
            onOpenHistory: mainScreen.openScreen(historyScreen)
            onOpenFavorites: mainScreen.openScreen(favoritesScreen)
            onOpenChannels: mainScreen.openScreen(channelsScreen)
        }
        TabPlaceholder { title: "Réglages" }
    }

    BottomNavigationBar {
        id: bottomBar

        visible: !mainScreen.wide
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        destinations: mainScreen.destinations
        selectedIndex: mainScreen.selectedTab
        onDestinationSelected: index => mainScreen.selectedTab = index
    }
}
