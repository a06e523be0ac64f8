import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mirelo

// The search tab: a search bar over YouTube and, below it, the first body state that applies.
// The list asks for the next page of results when it is scrolled to its end; a YouTube address
// opens the video or the channel it names.
Item {
    id: page

    readonly property alias pageState: searchState

    objectName: "searchPage"

    SearchPageState {
        id: searchState
    }

    Connections {
        target: searchState

        function onVideoOpened(video) {
            Navigator.openVideo(video);
        }
        function onChannelOpened(channel) {
            Navigator.openChannel(channel);
        }
    }

    function startSearch() {
        if (searchState.query.trim() === "" || searchState.isSearching)
            return;
        field.focus = false;
        page.forceActiveFocus();
        searchState.search();
    }

    RowLayout {
        id: searchBar

        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(900, parent.width - 32)
        spacing: 10

        TextField {
            id: field

            objectName: "searchField"
            Layout.fillWidth: true
            implicitHeight: 52
            placeholderText: "Rechercher sur YouTube..."
            text: searchState.query
            onTextEdited: searchState.query = text
            onAccepted: page.startSearch()
            leftPadding: 48
            rightPadding: clearButton.visible ? 48 : 16
            color: MireloApp.theme.onSurface
            placeholderTextColor: MireloApp.theme.onSurfaceVariant
            background: Rectangle {
                radius: height / 2
                color: MireloApp.theme.textFieldFill
                border.color: field.activeFocus ? MireloApp.theme.primary : MireloApp.theme.textFieldBorder
                border.width: field.activeFocus ? 2 : 1
            }

            MaterialIcon {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: Icons.search
                color: MireloApp.theme.onSurfaceVariant
            }

            IconButton {
                id: clearButton

                objectName: "clearButton"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                visible: field.text !== ""
                glyph: Icons.clear
                tip: "Effacer"
                onClicked: searchState.clear()
            }
        }

        RoundButton {
            id: searchButton

            objectName: "searchButton"
            implicitWidth: 52
            implicitHeight: 52
            enabled: !searchState.isSearching
            highlighted: true
            Material.background: MireloApp.theme.primary
            ToolTip.text: "Rechercher"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            contentItem: MaterialIcon {
                text: Icons.search
                color: searchButton.enabled ? MireloApp.theme.onPrimary : MireloApp.theme.outline
            }
            onClicked: page.startSearch()
        }
    }

    Item {
        id: body

        anchors.top: searchBar.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            objectName: "searchingIndicator"
            anchors.centerIn: parent
            visible: searchState.body === SearchPageState.Searching
            running: visible
        }

        StatusPanel {
            objectName: "errorPanel"
            anchors.centerIn: parent
            width: Math.min(520, parent.width - 32)
            visible: searchState.body === SearchPageState.Failed
            spacing: 12
            icon: Icons.cloudOff
            iconSize: 56
            message: searchState.errorMessage
            messageColor: MireloApp.theme.onSurface
            actionText: searchState.canRetry ? "Réessayer" : ""
            onActionTriggered: page.startSearch()
        }

        StatusPanel {
            objectName: "welcomePanel"
            anchors.centerIn: parent
            visible: searchState.body === SearchPageState.Welcome
            icon: Icons.youtubeSearchedFor
            title: "Recherche YouTube"
            titleSize: 22
            message: "Saisis un titre, une chaîne ou un sujet."
        }

        StatusPanel {
            objectName: "nothingFound"
            anchors.centerIn: parent
            width: Math.min(600, parent.width - 32)
            visible: searchState.body === SearchPageState.NothingFound
            message: "Aucune vidéo trouvée pour « " + searchState.lastQuery + " »."
        }

        ColumnLayout {
            anchors.fill: parent
            visible: searchState.body === SearchPageState.Results
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 10

                Text {
                    objectName: "resultsHeader"
                    Layout.fillWidth: true
                    text: "Résultats pour « " + searchState.lastQuery + " »"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: MireloApp.theme.onSurface
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                BusyIndicator {
                    objectName: "refreshIndicator"
                    implicitWidth: 24
                    implicitHeight: 24
                    visible: searchState.isSearching
                    running: visible
                }
            }

            ListView {
                id: resultList

                objectName: "resultList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 10
                model: searchState.results
                ScrollBar.vertical: ScrollBar {}
                // Set while a page asked at the end of the list loads or has failed: the row
                // that tells it is kept in view until the list is moved by hand.
                property bool followsFooter: false

                onAtYEndChanged: loadMoreAtEnd()
                onContentHeightChanged: loadMoreAtEnd()
                onMovementStarted: followsFooter = false
                onCountChanged: followsFooter = false

                function loadMoreAtEnd() {
                    if (!atYEnd || count === 0)
                        return;
                    searchState.loadNextPage();
                    if (searchState.results.isLoading)
                        followsFooter = true;
                }

                footer: Item {
                    property real shownHeight: 0

                    objectName: "resultsFooter"
                    width: resultList.width
                    height: moreIndicator.visible ? 64
                          : moreFailure.visible ? moreFailure.implicitHeight + 32 : 12
                    onHeightChanged: {
                        if (height > shownHeight && resultList.followsFooter)
                            Qt.callLater(resultList.positionViewAtEnd);
                        shownHeight = height;
                    }

                    BusyIndicator {
                        id: moreIndicator

                        objectName: "moreIndicator"
                        anchors.centerIn: parent
                        implicitWidth: 36
                        implicitHeight: 36
                        visible: searchState.results.isLoading
                        running: visible
                    }
                    StatusPanel {
                        id: moreFailure

                        objectName: "moreFailure"
                        anchors.centerIn: parent
                        width: Math.min(520, parent.width - 32)
                        visible: searchState.results.errorText !== "" && !moreIndicator.visible
                        spacing: 8
                        icon: Icons.cloudOff
                        iconSize: 32
                        message: searchState.results.errorText
                        messageColor: MireloApp.theme.onSurface
                        actionText: "Réessayer"
                        onActionTriggered: searchState.retryNextPage()
                    }
                }
                delegate: VideoResultCard {
                    required video
                    required statisticsLine
                    required descriptionLine

                    x: 16
                    width: ListView.view.width - 32
                    height: implicitHeight
                    onTapped: Navigator.openVideo(video)
                }
            }
        }
    }
}
