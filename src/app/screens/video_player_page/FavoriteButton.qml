import QtQuick
import QtQuick.Controls
import Mirelo

// Adds the video to the favourites or takes it out; follows the favourites list.
Button {
    id: button

    required property VideoPlayerDetailsState details
    readonly property bool favorite: details.isFavorite

    objectName: "favoriteButton"
    leftPadding: 20
    rightPadding: 24
    background: Rectangle {
        implicitHeight: 44
        radius: 22
        color: button.hovered ? Qt.darker(MireloApp.theme.secondaryContainer, 1.05)
                              : MireloApp.theme.secondaryContainer
    }
    contentItem: Row {
        spacing: 8

        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            text: button.favorite ? Icons.favorite : Icons.favoriteBorder
            size: 20
            color: MireloApp.theme.onSecondaryContainer
        }
        Text {
            objectName: "favoriteLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: button.favorite ? "Retirer des favoris" : "Ajouter aux favoris"
            color: MireloApp.theme.onSecondaryContainer
            font.pixelSize: 14
            font.weight: Font.Medium
        }
    }
    onClicked: details.toggleFavorite()
}
