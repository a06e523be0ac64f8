import QtQuick
import Mirelo

// The small play icon and "Voir les vidéos" under a channel's title.
Row {
    spacing: 4

    MaterialIcon {
        anchors.verticalCenter: parent.verticalCenter
        text: Icons.playArrow
        size: 16
        color: MireloApp.theme.primary
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "Voir les vidéos"
        maximumLineCount: 1
        color: MireloApp.theme.onSurfaceVariant
        font.pixelSize: 13
    }
}
