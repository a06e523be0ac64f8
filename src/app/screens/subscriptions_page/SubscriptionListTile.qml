import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// One subscribed channel as a list row; the whole row opens the channel.
ItemDelegate {
    id: tile

    required property subscriptionChannel channel

    objectName: "subscriptionTile"
    leftPadding: 16
    rightPadding: 12
    topPadding: 10
    bottomPadding: 10
    background: Rectangle {
        color: tile.hovered ? MireloApp.theme.surfaceContainer : "transparent"
    }
    // Ids inside make the content immediate; the row always shows it, so nothing is lost.
    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: 14

        SubscriptionAvatar {
            implicitWidth: 48
            implicitHeight: 48
            source: tile.channel.thumbnailUrl
            backdrop: tile.hovered ? MireloApp.theme.surfaceContainer : MireloApp.theme.screenBackground
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Text {
                objectName: "subscriptionTitle"
                Layout.fillWidth: true
                text: tile.channel.title
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: MireloApp.theme.onSurface
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            SeeVideosLine {}
        }
        MaterialIcon {
            text: Icons.chevronRight
            color: MireloApp.theme.onSurfaceVariant
        }
    }
}
