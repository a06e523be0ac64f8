import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The five-tab shell under every other screen. All five tabs live in one stack so that their
// state survives switching; only the selected one is visible.
Item {
    id: mainScreen

    property int selectedTab: 0
    // Set once the window has drawn its first frame: what that frame does not show is built
    // afterwards, so that start-up waits for nothing the user cannot see yet.
    property bool backgroundBuildAllowed: false
    // The window's size decides, not this screen's: a banner above it must not change the layout.
    readonly property bool wide: Window.width >= 1000 && Math.min(Window.width, Window.height) >= 700
    // Snack messages stay above the bottom navigation bar.
    readonly property real snackMessageInset: wide ? 0 : bottomBar.height
    readonly property var destinations: [
        { label: "Accueil", barLabel: "Accueil", icon: Icons.home },
        { label: "Recherche", barLabel: "Recherche", icon: Icons.search },
        { label: "Abonnements", barLabel: "Abos", icon: Icons.subscriptions },
        { label: "Bibliothèque", barLabel: "Bibliothèque", icon: Icons.videoLibrary },
        { label: "Réglages", barLabel: "Réglages", icon: Icons.settings }
    ]

    objectName: "mainScreen"

    // Screens above the main screen load their types when first opened, not with the main
    // screen. The player, the one most often opened, is read in the background.
    onBackgroundBuildAllowedChanged: {
        if (backgroundBuildAllowed) {
            Navigator.preload("player");
        }
    }

    function openVideo(video) {
        Navigator.openVideo(video);
    }

    // The screens above this one go on the stack it is the root of.
    Binding {
        target: Navigator
        property: "stack"
        value: mainScreen.StackView.view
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

        HomePage { backgroundBuildAllowed: mainScreen.backgroundBuildAllowed }
        MainScreenTab {
            source: "../search_page/SearchPage.qml"
            selected: tabs.currentIndex === 1
            backgroundBuildAllowed: mainScreen.backgroundBuildAllowed
        }
        MainScreenTab {
            source: "../subscriptions_page/SubscriptionsPage.qml"
            selected: tabs.currentIndex === 2
            backgroundBuildAllowed: mainScreen.backgroundBuildAllowed
        }
        MainScreenTab {
            source: "../library_pages/LibraryHubPage.qml"
            selected: tabs.currentIndex === 3
            backgroundBuildAllowed: mainScreen.backgroundBuildAllowed
        }
        MainScreenTab {
            id: settingsTab

            source: "../settings_page/SettingsPage.qml"
            selected: tabs.currentIndex === 4
            backgroundBuildAllowed: mainScreen.backgroundBuildAllowed
        }
    }

    // Only the narrow layout has a bottom bar: the wide one does not build it.
    Loader {
        id: bottomBar

        active: !mainScreen.wide
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        sourceComponent: BottomNavigationBar {
            destinations: mainScreen.destinations
            selectedIndex: mainScreen.selectedTab
            onDestinationSelected: index => mainScreen.selectedTab = index
        }
    }
}
