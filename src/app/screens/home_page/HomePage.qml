import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The home tab, the first thing drawn. The first frame holds only the Radar's header and its
// loading card; the choice chips and the rails (HomeRails.qml) are built once the window has
// drawn it, when the Radar starts working. Every card opens the player.
Flickable {
    id: page

    // Set once the window has drawn its first frame: the Radar is made afterwards.
    property bool backgroundBuildAllowed: false
    readonly property bool wide: width >= 800
    // The Radar has given its first feed.
    property bool feedTaken: false
    // Where the rails start in the page's content.
    readonly property real railsTop: content.y + rails.y

    function openVideo(video) {
        Navigator.openVideo(video);
    }

    function buildTheRest() {
        if (!backgroundBuildAllowed) {
            return;
        }
        home.start();
        rails.setSource(Qt.resolvedUrl("HomeRails.qml"), { home: home, page: page });
    }

    objectName: "homePage"
    contentHeight: content.implicitHeight + 48
    clip: true
    ScrollBar.vertical: ScrollBar {}

    onBackgroundBuildAllowedChanged: buildTheRest()
    Component.onCompleted: buildTheRest()

    HomePageState {
        id: home

        onFeedChanged: page.feedTaken = true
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
            choicesAllowed: page.backgroundBuildAllowed
            choicesNeeded: page.feedTaken
        }

        Rectangle {
            id: loadingCard

            objectName: "radarLoadingCard"
            Layout.fillWidth: true
            implicitHeight: 72
            visible: home.loading && home.lanesEmpty
            radius: 16
            color: MireloApp.theme.surfaceContainerLow

            // Built after the first frame, gone with the first feed.
            Loader {
                x: 8
                y: 8
                active: page.backgroundBuildAllowed && loadingCard.visible
                asynchronous: true
                sourceComponent: CardGlyphWarmUp {
                    color: loadingCard.color
                }
            }

            RowLayout {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 16

                Spinner {
                    size: 28
                    color: "#FF4E45"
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

        // A feed taken while the rails are still built finishes them at once: built in the
        // background, each of its cards would take a frame of its own.
        BackgroundLoader {
            id: rails

            objectName: "homeRails"
            Layout.fillWidth: true
            needed: page.feedTaken
        }
    }
}
