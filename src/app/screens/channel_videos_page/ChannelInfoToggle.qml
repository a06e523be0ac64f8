import QtQuick
import QtQuick.Controls
import Mirelo

// Opens and closes the channel's info panel.
ItemDelegate {
    id: toggle

    property bool expanded

    objectName: "infoToggle"
    implicitHeight: 40
    leftPadding: 12
    rightPadding: 12
    background: Rectangle {
        radius: 12
        color: toggle.hovered ? MireloApp.theme.surfaceContainer : "transparent"
    }
    contentItem: Row {
        spacing: 8

        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            text: toggle.expanded ? Icons.expandLess : Icons.expandMore
            size: 22
            color: MireloApp.theme.primary
        }
        Text {
            objectName: "infoToggleText"
            anchors.verticalCenter: parent.verticalCenter
            text: toggle.expanded ? "Masquer les infos" : "Infos de la chaîne"
            color: MireloApp.theme.primary
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
}
