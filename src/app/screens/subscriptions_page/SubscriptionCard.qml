import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mirelo

// One subscribed channel as a grid cell; the whole card opens the channel.
ItemDelegate {
    id: card

    required property subscriptionChannel channel

    objectName: "subscriptionCard"
    padding: 12
    background: Rectangle {
        radius: 16
        color: card.hovered ? MireloApp.theme.surfaceContainerHigh : MireloApp.theme.surfaceContainerLow
        border.color: MireloApp.theme.outlineVariant
        border.width: 1
    }
    // Ids inside make the content immediate; the card always shows it, so nothing is lost.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 8

        SubscriptionAvatar {
            readonly property real side: Math.max(32, Math.min(84, card.availableHeight - 72))

            Layout.alignment: Qt.AlignHCenter
            implicitWidth: side
            implicitHeight: side
            source: card.channel.thumbnailUrl
            backdrop: card.hovered ? MireloApp.theme.surfaceContainerHigh : MireloApp.theme.surfaceContainerLow
        }
        Text {
            objectName: "subscriptionTitle"
            Layout.fillWidth: true
            text: card.channel.title
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            color: MireloApp.theme.onSurface
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        SeeVideosLine {
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
