import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// The Radar could not make its feed: what happened and "Réessayer".
Rectangle {
    id: card

    required property HomePageState home

    objectName: "radarErrorCard"
    implicitHeight: errorRow.implicitHeight + 32
    radius: 16
    color: MireloApp.theme.errorContainer

    RowLayout {
        id: errorRow

        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        MaterialIcon {
            text: Icons.radar
            size: 28
            color: MireloApp.theme.onErrorContainer
        }
        Text {
            Layout.fillWidth: true
            text: card.home.errorText
            color: MireloApp.theme.onErrorContainer
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "radarRetryButton"
            text: "Réessayer"
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: card.home.retry()
        }
    }
}
