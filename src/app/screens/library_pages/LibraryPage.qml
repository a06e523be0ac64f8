import QtQuick
import QtQuick.Controls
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

    PageHeader {
        id: header

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: libraryState.title
        canGoBack: page.StackView.view !== null && page.StackView.index > 0
        onBack: Navigator.back()

        IconButton {
            objectName: "clearAllButton"
            visible: libraryState.videos.count > 0
            glyph: Icons.deleteBin
            tip: "Tout effacer"
            onClicked: confirmation.open()
        }
    }

    StatusPanel {
        objectName: "emptyLibrary"
        anchors.centerIn: parent
        width: Math.min(480, parent.width - 32)
        visible: libraryState.videos.count === 0
        icon: page.emptyIcon
        iconOpacity: 0.5
        title: libraryState.emptyTitle
        message: libraryState.emptyMessage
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
            onTapped: Navigator.openVideo(video)
            trailing: libraryState.canRemove ? removeButton : null

            Component {
                id: removeButton

                IconButton {
                    objectName: "removeButton"
                    glyph: Icons.close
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
