import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// A whole library list (history or favourites), most recent first, with removal and clearing.
Rectangle {
    id: page

    property alias list: libraryState.list
    property string emptyIcon

    objectName: "libraryPage"
    color: MireloApp.theme.screenBackground

    LibraryPageState {
        id: libraryState
    }

    function openVideo(video) {
        StackView.view.push(Qt.resolvedUrl("../video_player_page/VideoPlayerPage.qml"), { video: video });
    }

    PageHeader {
        id: header

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: libraryState.title
        canGoBack: page.StackView.view !== null && page.StackView.index > 0
        onBack: page.StackView.view.pop()

        IconButton {
            objectName: "clearAllButton"
            visible: libraryState.videos.count > 0
            glyph: "\ue872"
            tip: "Tout effacer"
            onClicked: confirmation.open()
        }
    }

    ColumnLayout {
        objectName: "emptyLibrary"
        anchors.centerIn: parent
        width: Math.min(480, parent.width - 32)
        visible: libraryState.videos.count === 0
        spacing: 10

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            text: page.emptyIcon
            size: 72
            color: MireloApp.theme.onSurfaceVariant
            opacity: 0.5
        }
        Text {
            objectName: "emptyTitle"
            Layout.alignment: Qt.AlignHCenter
            text: libraryState.emptyTitle
            color: MireloApp.theme.onSurface
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: libraryState.emptyMessage
            color: MireloApp.theme.onSurfaceVariant
            font.pixelSize: 15
        }
    }

    ListView {
        objectName: "libraryList"
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: libraryState.videos.count > 0
        clip: true
        spacing: 10
        model: libraryState.videos
        ScrollBar.vertical: ScrollBar {}
        delegate: VideoResultCard {
            id: card

            required video
            required statisticsLine
            required descriptionLine

            x: 16
            width: ListView.view.width - 32
            height: implicitHeight
            onTapped: page.openVideo(video)
            trailing: libraryState.canRemove ? removeButton : null

            Component {
                id: removeButton

                IconButton {
                    objectName: "removeButton"
                    glyph: "\ue5cd"
                    tip: "Supprimer de l'historique"
                    onClicked: libraryState.remove(card.video.id)
                }
            }
        }
    }

    Dialog {
        id: confirmation

        objectName: "clearDialog"
        anchors.centerIn: parent
        width: Math.min(440, page.width - 48)
        modal: true
        title: "Effacer " + libraryState.title + " ?"

        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: "Cette action supprimera cette liste uniquement sur cet appareil."
        }

        footer: DialogButtonBox {
            Button {
                objectName: "cancelClearButton"
                text: "Annuler"
                // Labels are shown as written, not in capitals.
                font.capitalization: Font.MixedCase
                flat: true
                onClicked: confirmation.close()
            }
            Button {
                objectName: "confirmClearButton"
                text: "Effacer"
                // Labels are shown as written, not in capitals.
                font.capitalization: Font.MixedCase
                flat: true
                onClicked: {
                    confirmation.close();
                    libraryState.clearAll();
                }
            }
        }
    }
}
