import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mirelo

// The search tab: a search bar over YouTube and, below it, the first body state that applies.
Item {
    id: page

    readonly property alias pageState: searchState

    signal openVideo(videoItem video)

    objectName: "searchPage"

    SearchPageState {
        id: searchState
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
                text: "\ue8b6"
                color: MireloApp.theme.onSurfaceVariant
            }

            IconButton {
                id: clearButton

                objectName: "clearButton"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                visible: field.text !== ""
                glyph: "\ue14c"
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
                text: "\ue8b6"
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

        ColumnLayout {
            objectName: "errorPanel"
            anchors.centerIn: parent
            width: Math.min(520, parent.width - 32)
            visible: searchState.body === SearchPageState.Failed
            spacing: 12

            MaterialIcon {
                Layout.alignment: Qt.AlignHCenter
                text: "\ue2c1"
                size: 56
                color: MireloApp.theme.onSurfaceVariant
            }
            Text {
                objectName: "errorMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: searchState.errorMessage
                color: MireloApp.theme.onSurface
                font.pixelSize: 15
            }
            Button {
                objectName: "retryButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Réessayer"
                // Labels are shown as written, not in capitals.
                font.capitalization: Font.MixedCase
                icon.source: ""
                leftPadding: 44
                onClicked: page.startSearch()

                MaterialIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\ue5d5"
                    size: 20
                    color: parent.Material.foreground
                }
            }
        }

        ColumnLayout {
            objectName: "welcomePanel"
            anchors.centerIn: parent
            visible: searchState.body === SearchPageState.Welcome
            spacing: 10

            MaterialIcon {
                Layout.alignment: Qt.AlignHCenter
                text: "\ue8fa"
                size: 72
                color: MireloApp.theme.onSurfaceVariant
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Recherche YouTube"
                color: MireloApp.theme.onSurface
                font.pixelSize: 22
                font.weight: Font.Bold
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Saisis un titre, une chaîne ou un sujet."
                color: MireloApp.theme.onSurfaceVariant
                font.pixelSize: 15
            }
        }

        Text {
            objectName: "nothingFound"
            anchors.centerIn: parent
            width: Math.min(600, parent.width - 32)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: searchState.body === SearchPageState.NothingFound
            text: "Aucune vidéo trouvée pour « " + searchState.lastQuery + " »."
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 15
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
                delegate: VideoResultCard {
                    required video
                    required statisticsLine
                    required descriptionLine

                    x: 16
                    width: ListView.view.width - 32
                    height: implicitHeight
                    onTapped: page.openVideo(video)
                }
            }
        }
    }
}
